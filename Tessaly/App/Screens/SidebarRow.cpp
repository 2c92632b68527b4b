/*
 * Draws and drives one checkable navigation row by hand instead of leaving it to the widget style.
 * The constructor fixes the section, and with it the object name, text and accessible name.
 * setMetrics later supplies the scales that sizeHint and paintEvent both read, so those two have
 * to agree on font and symbol sizes or the content no longer fits the height. The checked state
 * picks the colours, and the key handler turns Return into a click and the arrows into focus
 * moves.
 */
#include "Tessaly/App/Screens/SidebarRow.h"

#include "Tessaly/App/SectionTint.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/SymbolTable.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

SidebarRow::SidebarRow(RootSection section, QWidget* parent) : QAbstractButton(parent), m_section(section) {
    setObjectName(QStringLiteral("sidebar.") + ts::rawValue(section));
    setText(ts::displayText(section));
    setAccessibleName(ts::displayText(section));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// updateGeometry makes the layout ask sizeHint again and update repaints; without the first, a new
// scale would be drawn at the old row height.
void SidebarRow::setMetrics(double zoom, double iconScale, double fontScale, ts::design::FontDesign design) {
    m_zoom = zoom;
    m_iconScale = iconScale;
    m_fontScale = fontScale;
    m_design = design;
    updateGeometry();
    update();
}

QSize SidebarRow::sizeHint() const {
    const QFontMetricsF fm(ts::design::designFont(15 * m_fontScale, QFont::Medium, m_design));
    // The taller of text line and symbol sets the height. At scale 1 the symbol asks for 18 × 1.2
    // = 21.6, so with the 20 points of padding the row is at least 42 high.
    const double content = std::max(fm.height(), 18 * m_iconScale * 1.2);
    return QSize(int(std::lround(200 * m_zoom)), int(std::lround(content + 20 * m_zoom)));
}

void SidebarRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool selected = isChecked();
    if (selected) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        p.fillPath(path, ts::design::readableFill(sectionTint(m_section), Qt::white));
    }
    if (hasFocus()) {
        // Inside the row, so it shows on the tint as on the sidebar.
        p.setPen(QPen(selected ? QColor(Qt::white) : palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        // A 2-wide pen on an inset of 2 stays clear of the widget's edge, and the radius shrinks
        // by the same 2 so the ring runs parallel to the fill.
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), kCornerRadius - 2, kCornerRadius - 2);
    }
    const double padX = 12 * m_zoom;
    const double spacing = 12 * m_zoom;
    const double symbolFrame = 28 * m_iconScale;
    const QColor symbolColor = selected ? QColor(Qt::white) : ts::design::secondaryLabel(palette());
    const QColor titleColor = selected ? QColor(Qt::white) : ts::design::primaryLabel(palette());

    const QRectF symbolRect(padX, 0, symbolFrame, height());
    ts::design::drawSymbol(p, symbolRect, ts::symbolName(m_section), 18 * m_iconScale, symbolColor);

    // The title shrinks to 0.8 of its size before it is elided.
    const double left = padX + symbolFrame + spacing;
    // At scale 1 the title starts at 12 + 28 + 12 = 52, which leaves it 136 of a 200-wide row. The
    // clamp keeps a very narrow row from giving a negative width.
    const QRectF titleRect(left, 0, std::max(0.0, width() - left - padX), height());
    QFont font = ts::design::designFont(15 * m_fontScale, QFont::Medium, m_design);
    const QFontMetricsF full(font);
    if (full.horizontalAdvance(text()) > titleRect.width())
        font = ts::design::designFont(15 * m_fontScale * 0.8, QFont::Medium, m_design);
    p.setFont(font);
    p.setPen(titleColor);
    p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(font).elidedText(text(), Qt::ElideRight, titleRect.width()));
}

void SidebarRow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: click(); return;
    // Focus follows the tab order, and the checked row stays as it was until a click.
    case Qt::Key_Down: focusNextChild(); return;
    case Qt::Key_Up: focusPreviousChild(); return;
    default: QAbstractButton::keyPressEvent(event);
    }
}

#include "moc_SidebarRow.cpp"
