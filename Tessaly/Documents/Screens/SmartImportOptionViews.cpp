/*
 * Builds the small widgets of an options screen: a value over a caption, a tinted badge, and two
 * buttons that paint themselves. The first two lay out child labels, while the chip and the card
 * draw everything in paintEvent from the text kept in QAbstractButton and their own icon and
 * description. Their sizeHint and paintEvent use the same paddings and fonts, so a change to one
 * needs the same change in the other. Selection is a flag set through setSelected, separate from
 * the button's checked state.
 */
#include "SmartImportOptionViews.h"

#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/SymbolTable.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace ts::design;

namespace {

// The symbol font and pen are undone on return, so callers keep their own painter state. The
// symbol sits at the left of the box, centred vertically.
void drawSymbol(QPainter& painter, const QString& symbol, const QRectF& box, double size, const QColor& color) {
    painter.save();
    painter.setFont(symbolFont(size));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, materialIconName(symbol));
    painter.restore();
}

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& outline) {
    QPainterPath path;
    // The half-pixel inset keeps a 1-pixel outline inside the rectangle: for a width of 100 the
    // path runs from 0.5 to 99.5 and the line covers 0 to 100. On the bare rectangle the outer
    // half would be cut off at the widget's edge.
    path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(path, fill);
    // A fully transparent outline means fill only, and the painter's pen is then left as it was.
    if (outline.alpha() > 0) {
        painter.setPen(QPen(outline, 1));
        painter.drawPath(path);
    }
}

}  // namespace

StatItem::StatItem(const QString& value, const QString& label, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_value = plainTextLabel(value, TextStyle::title3, QFont::DemiBold);
    m_value->setObjectName(QStringLiteral("statValue"));
    m_value->setAlignment(Qt::AlignHCenter);
    auto* caption = plainTextLabel(label, TextStyle::caption);
    caption->setAlignment(Qt::AlignHCenter);
    QPalette secondary = caption->palette();
    secondary.setColor(QPalette::WindowText, secondaryLabel(palette()));
    caption->setPalette(secondary);
    // The labels were made without a parent; adding them to this widget's layout gives them one,
    // and with it an owner.
    column->addWidget(m_value);
    column->addWidget(caption);
}

void StatItem::setValue(const QString& value) { m_value->setText(value); }
QString StatItem::value() const { return m_value->text(); }

FormatBadge::FormatBadge(const QString& icon, const QString& label, const QColor& color, QWidget* parent)
    : QWidget(parent), m_color(color) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(4);
    auto* symbol = new SymbolLabel(icon, this);
    // pixelSize() is -1 for a font whose size was set in points, and 20 is used then.
    symbol->setPointSize(textStyleFont(TextStyle::title3).pixelSize() > 0 ? textStyleFont(TextStyle::title3).pixelSize()
                                                                          : 20);
    symbol->setColor(color);
    auto* caption = plainTextLabel(label, TextStyle::caption2);
    caption->setAlignment(Qt::AlignHCenter);
    QPalette secondary = caption->palette();
    secondary.setColor(QPalette::WindowText, secondaryLabel(palette()));
    caption->setPalette(secondary);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(caption);
}

void FormatBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the tint is painted here, at a tenth of the badge colour's opacity; the symbol and
    // caption are child widgets and appear on top.
    fillRounded(painter, rect(), 8, ts::design::withAlpha(m_color, 0.1), Qt::transparent);
}

FormatOptionChip::FormatOptionChip(const QString& icon, const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label);
}

// Only the look changes here, and no signal is sent. A click does not call this, so whoever
// handles the click has to.
void FormatOptionChip::setSelected(bool selected) {
    m_selected = selected;
    update();
}

// Padding, a square icon box as high as the text line, a gap of 6, the text and padding again.
// With a line height of 16 and text 60 wide this is 12 + 16 + 6 + 60 + 12 = 106 by 32.
QSize FormatOptionChip::sizeHint() const {
    const QFontMetrics metrics(textStyleFont(TextStyle::caption));
    return {12 + metrics.height() + 6 + metrics.horizontalAdvance(text()) + 12, metrics.height() + 16};
}

void FormatOptionChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Colours are read from the palette at each paint, so a repaint after a palette change picks
    // up the new ones.
    const QColor fill = m_selected ? systemBlue() : palette().color(QPalette::Base);
    const QColor ink = m_selected ? QColor(Qt::white) : primaryLabel(palette());
    // A radius of half the height makes the ends full half circles, 16 for a chip 32 high.
    fillRounded(painter, rect(), height() / 2.0, fill,
                m_selected ? QColor(Qt::transparent) : ts::design::withAlpha(systemGray(), 0.3));
    const QFont font = textStyleFont(TextStyle::caption);
    const QFontMetrics metrics(font);
    const QRectF iconBox(12, 0, metrics.height(), height());
    drawSymbol(painter, m_icon, iconBox, metrics.height(), ink);
    painter.setFont(font);
    painter.setPen(ink);
    // The 18 is the gap of 6 plus the right padding of 12. In a chip 106 wide the icon box ends at
    // 28, so the text starts at 34 and gets exactly its 60.
    painter.drawText(QRectF(iconBox.right() + 6, 0, width() - iconBox.right() - 18, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
        painter.setPen(QPen(ts::design::withAlpha(systemBlue(), 0.6), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0, height() / 2.0);
    }
}

StyleOptionCard::StyleOptionCard(const QString& icon, const QString& title, const QString& description, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_description(description) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    setAccessibleDescription(description);
    // The card stretches sideways with its layout, but its height stays at what sizeHint gives.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StyleOptionCard::setSelected(bool selected) {
    m_selected = selected;
    update();
}

QSize StyleOptionCard::sizeHint() const {
    const QFontMetrics symbol(symbolFont(18));
    const QFontMetrics title(textStyleFont(TextStyle::subheadline, QFont::Medium));
    const QFontMetrics caption(textStyleFont(TextStyle::caption2));
    // Room for the symbol row, the title and two description lines, even when the description is
    // shorter. With a title height of 20 and a caption spacing of 15 this is 12 + 22 + 6 + 20 + 6
    // + 30 + 12 = 108.
    return {200, 12 + 22 + 6 + title.height() + 6 + 2 * caption.lineSpacing() + 12};
}

void StyleOptionCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = m_selected ? systemBlue() : palette().color(QPalette::Base);
    fillRounded(painter, rect(), 12, fill,
                m_selected ? QColor(Qt::transparent) : ts::design::withAlpha(systemGray(), 0.2));
    const QRectF inner = QRectF(rect()).adjusted(12, 12, -12, -12);
    drawSymbol(painter, m_icon, QRectF(inner.left(), inner.top(), 24, 22), 18, m_selected ? Qt::white : systemBlue());
    if (m_selected)
        drawSymbol(painter, QStringLiteral("checkmark.circle.fill"), QRectF(inner.right() - 20, inner.top(), 22, 22),
                   18, Qt::white);
    const QFont titleFont = textStyleFont(TextStyle::subheadline, QFont::Medium);
    const QFontMetrics titleMetrics(titleFont);
    // From here y is the top of the next text row. With those same heights the title starts at 40
    // and the description at 66, ending at 96, which leaves the bottom padding of 12.
    double y = inner.top() + 22 + 6;
    painter.setFont(titleFont);
    painter.setPen(m_selected ? QColor(Qt::white) : primaryLabel(palette()));
    painter.drawText(QRectF(inner.left(), y, inner.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(text(), Qt::ElideRight, int(inner.width())));
    y += titleMetrics.height() + 6;
    // The description in at most two lines, the second one elided.
    const QFont captionFont = textStyleFont(TextStyle::caption2);
    const QFontMetrics caption(captionFont);
    painter.setFont(captionFont);
    painter.setPen(m_selected ? ts::design::withAlpha(Qt::white, 0.8) : secondaryLabel(palette()));
    QString rest = m_description;
    // A description that fits on the first line leaves rest empty, which ends the loop after one
    // pass.
    for (int line = 0; line < 2 && !rest.isEmpty(); ++line) {
        QString shown = rest;
        if (line == 0) {
            // The longest run of whole words that fits.
            int cut = int(rest.size());
            while (caption.horizontalAdvance(rest.left(cut)) > inner.width()) {
                // Steps back one space at a time: if "Clean and simple layout" is too wide, cut
                // goes from 23 to 16, then to 9 for "Clean and". Searching from cut - 1 skips the
                // space just tried, so the loop always advances.
                const int space = int(rest.lastIndexOf(u' ', cut - 1));
                // With no earlier space to break at, the first word stays whole although it is too
                // wide.
                if (space <= 0) break;
                cut = space;
            }
            shown = rest.left(cut);
            // Trimming drops the space at the break, which would otherwise indent the second line.
            rest = rest.mid(cut).trimmed();
        } else {
            shown = caption.elidedText(rest, Qt::ElideRight, int(inner.width()));
            rest.clear();
        }
        painter.drawText(QRectF(inner.left(), y, inner.width(), caption.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, shown);
        y += caption.lineSpacing();
    }
    if (hasFocus()) {
        // The ring turns white on a selected card, since blue would not show against the blue
        // fill. It is inset by 1 so that its 2-pixel line stays within the widget.
        painter.setPen(QPen(ts::design::withAlpha(m_selected ? QColor(Qt::white) : systemBlue(), 0.6), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
}

#include "moc_SmartImportOptionViews.cpp"
