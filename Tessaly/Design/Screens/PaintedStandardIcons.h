#pragma once
// The application's style: the platform's, except that the icons a window asks for as
// it is built (the menu bar's overflow chevron) are painted instead of read from image
// files. Reading one makes Qt load every image-format plug-in (and the libraries they
// need) before the first paint.
#include <QProxyStyle>

namespace ts::design {

class PaintedStandardIcons : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace ts::design
