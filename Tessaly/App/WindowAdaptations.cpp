#include "Tessaly/App/WindowAdaptations.h"

#include <algorithm>

namespace ts::app {

std::optional<QRectF> requestedWindowFrame(double windowWidth, QSizeF screen) {
    if (windowWidth >= kLargeWindowWidth) return std::nullopt;
    const double h = std::min(std::max(0.9 * screen.height(), 960.0), 1200.0);
    const double w = std::min(std::max(0.92 * screen.width(), 1680.0), std::max(1.6 * h, 1540.0));
    return QRectF(30, 30, w, h);
}

}  // namespace ts::app
