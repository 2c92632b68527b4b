/*
 * Makes one QLabel owned by `parent`, with the colour set through the palette's WindowText role
 * rather than a style sheet, and hands it back unplaced.
 */
#include "Tessaly/Platform/Screens/ScreenText.h"

QLabel* screenLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent,
                    Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setWordWrap(true);
    label->setFont(font);
    if (color.isValid()) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color);
        label->setPalette(pal);
    }
    return label;
}
