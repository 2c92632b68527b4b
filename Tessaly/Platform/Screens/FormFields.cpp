/*
 * Creates two ready-styled widgets for forms, each owned by the parent passed in.
 */
#include "Tessaly/Platform/Screens/FormFields.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QLabel>
#include <QLineEdit>

QLineEdit* secureField(const QString& name, const QString& placeholder, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    return field;
}

QLabel* footerLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Markup in the text is shown as typed instead of being interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(ts::design::designFont(12));
    QPalette palette = label->palette();
    // The secondary colour is worked out from the label's own palette before that palette is
    // changed, so it follows the current theme.
    palette.setColor(QPalette::WindowText, ts::design::secondaryLabel(palette));
    label->setPalette(palette);
    return label;
}
