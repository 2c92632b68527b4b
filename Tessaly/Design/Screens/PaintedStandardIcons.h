#pragma once
// The application's style: the platform's, except that the icons its windows ask for as
// they are built (the menu bar's overflow chevron, a search field's clear button) are
// painted instead of read from image files. Reading one makes Qt load every image-format
// plug-in (and the libraries they need) on the UI thread. The control with the keyboard
// focus, and the current row of a focused list, are ringed however the focus came (the
// platform's ring shows only after a Tab, and faintly). A scroll area with the focus (a
// section's page, a text editor) is ringed over its content, which covers its own paint.
#include <QProxyStyle>

namespace ts::design {

class PaintedStandardIcons : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ts::design
