/*
 * A proxy style that paints a few standard icons itself and adds a focus ring to what the base
 * style draws. Buttons, boxes, sliders and line edits are ringed after the base has painted them;
 * list rows and controls under a style sheet get the ring in place of the base's focus frame.
 * Scroll areas take another path: polish installs an event filter, which creates an overlay child
 * on the first focus and then keeps its size and visibility in step.
 */
#include "Tessaly/Design/Screens/PaintedStandardIcons.h"

#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

namespace ts::design {

namespace {

// Two chevrons pointing right (or down), in the text colour.
QIcon paintedExtensionChevron(bool down, const QColor& color) {
    // Drawing uses 16 by 16 logical units; the pixmap holds 32 by 32 pixels with a device pixel
    // ratio of 2, so the icon stays sharp on dense displays.
    constexpr int side = 16, scale = 2;
    QPixmap pixmap(side * scale, side * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Turns the right-pointing shape clockwise within the same square: (x, y) lands on (16 - y,
    // x). The chevron (4, 4), (8, 8), (4, 12) becomes (12, 4), (8, 8), (4, 4), which points down.
    if (down) {
        p.translate(side, 0);
        p.rotate(90);
    }
    p.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const qreal x : {4.0, 9.0}) {
        QPainterPath chevron;
        chevron.moveTo(x, 4);
        chevron.lineTo(x + 4, 8);
        chevron.lineTo(x, 12);
        p.drawPath(chevron);
    }
    // Painting has to end before the pixmap is copied into the icon.
    p.end();
    return QIcon(pixmap);
}

// A line edit's clear button: a cross in a filled circle, in the placeholder text's colour.
QIcon paintedClearButton(const QColor& color) {
    constexpr int side = 16, scale = 2;
    QPixmap pixmap(side * scale, side * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    drawSymbol(p, QRectF(0, 0, side, side), u"xmark.circle", side, color);
    p.end();
    return QIcon(pixmap);
}

}  // namespace

QIcon PaintedStandardIcons::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
        // The colour is fixed into the picture, so after a palette change the icon must be asked
        // for again.
        const QPalette palette = widget ? widget->palette() : QPalette();
        return paintedExtensionChevron(icon == SP_ToolBarVerticalExtensionButton, palette.color(QPalette::ButtonText));
    }
    if (icon == SP_LineEditClearButton) {
        const QPalette palette = widget ? widget->palette() : QPalette();
        return paintedClearButton(palette.color(QPalette::PlaceholderText));
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}

namespace {
// The focused control's ring, over what the platform drew.
void ringFocused(QPainter* painter, const QStyleOption* option, const QWidget* widget) {
    // Both the option and the widget must report the focus; a control painted without a widget
    // gets no ring.
    if (!painter || !option || !(option->state & QStyle::State_HasFocus) || !widget || !widget->hasFocus()) return;
    paintFocusRing(*painter, QRectF(option->rect).adjusted(1, 1, -1, -1), option->palette, false, 4);
}
}  // namespace

void PaintedStandardIcons::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                       const QWidget* widget) const {
    // The base paints first, since it would otherwise cover the ring.
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton || element == CE_CheckBox || element == CE_RadioButton)
        ringFocused(painter, option, widget);
}

void PaintedStandardIcons::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                              QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ToolButton || control == CC_ComboBox || control == CC_SpinBox || control == CC_Slider)
        ringFocused(painter, option, widget);
}

void PaintedStandardIcons::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                         const QWidget* widget) const {
    // State_Item together with the view check singles out an item's focus frame. Returning early
    // replaces the base's frame instead of doubling it, and paintFocusRing is told whether the row
    // is selected.
    if (element == PE_FrameFocusRect && option && painter && (option->state & State_Item) &&
        qobject_cast<const QAbstractItemView*>(widget)) {
        paintFocusRing(*painter, QRectF(option->rect).adjusted(1, 1, -1, -1), option->palette,
                       option->state & State_Selected);
        return;
    }
    // A style other than this one on the widget means the call was forwarded. Controls that use
    // this style directly are ringed by the other overrides and would be ringed twice without that
    // test. The ring follows the widget's whole rectangle, as the frame asked for may be smaller.
    if (element == PE_FrameFocusRect && painter && widget && widget->style() != this && widget->hasFocus()) {
        // A control under a style sheet: the sheet's style paints it and asks only for this
        // frame, a faint one, where the ring belongs.
        paintFocusRing(*painter, QRectF(widget->rect()).adjusted(1, 1, -1, -1), widget->palette(), false, 4);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // A line edit paints its panel as a primitive, so its ring is added here and not in
    // drawControl.
    if (element == PE_PanelLineEdit) ringFocused(painter, option, widget);
}

namespace {

constexpr const char* kScrollRingName = "focusRing";

// The ring of a scroll area with the focus, laid over its viewport and scroll bars. A list
// rings its current row instead.
class ScrollAreaRing : public QWidget {
public:
    explicit ScrollAreaRing(QWidget* area) : QWidget(area) {
        setObjectName(QString::fromLatin1(kScrollRingName));
        // The overlay covers the whole area, so without this it would take the clicks and wheel
        // turns meant for the content.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), palette(), false, 4);
    }
};

// Item views are scroll areas by inheritance, so they have to be ruled out explicitly.
bool ringsAsAScrollArea(const QObject* object) {
    return qobject_cast<const QAbstractScrollArea*>(object) && !qobject_cast<const QAbstractItemView*>(object);
}

// The class has no Q_OBJECT, so the name is what identifies the ring; no other direct child of an
// area may use it. Looking at direct children only avoids picking up the ring of a scroll area
// nested inside.
ScrollAreaRing* ringOf(const QWidget* area) {
    return area->findChild<ScrollAreaRing*>(QString::fromLatin1(kScrollRingName), Qt::FindDirectChildrenOnly);
}

}  // namespace

void PaintedStandardIcons::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // Polishing the same widget again is harmless: Qt moves an already installed filter instead of
    // adding a second.
    if (ringsAsAScrollArea(widget)) widget->installEventFilter(this);
}

void PaintedStandardIcons::unpolish(QWidget* widget) {
    // Undoes both traces of this style, the filter and the overlay, before another style takes
    // over. Deleting is a no-op when the area never had the focus.
    if (ringsAsAScrollArea(widget)) {
        widget->removeEventFilter(this);
        delete ringOf(widget);
    }
    QProxyStyle::unpolish(widget);
}

bool PaintedStandardIcons::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn || type == QEvent::FocusOut || type == QEvent::Resize) {
        auto* area = static_cast<QWidget*>(watched);
        ScrollAreaRing* ring = ringOf(area);
        // Created on the first focus only; until then, resizes and focus losses find no ring and
        // do nothing.
        if (type == QEvent::FocusIn && !ring) ring = new ScrollAreaRing(area);
        if (ring) {
            ring->setGeometry(area->rect());
            // Visibility follows the actual focus and not the event type, so a resize of an
            // unfocused area leaves the ring hidden.
            if (area->hasFocus()) {
                ring->raise();
                ring->show();
            } else {
                ring->hide();
            }
        }
    }
    return QProxyStyle::eventFilter(watched, event);
}

}  // namespace ts::design
