/*
 * Computes a first window frame and a minimum size as plain arithmetic on the sizes given, without
 * touching a window.
 */
#include "Tessaly/App/WindowAdaptations.h"

#include <algorithm>

namespace ts::app {

std::optional<QRectF> requestedWindowFrame(double windowWidth, QSizeF screen, std::optional<QRectF> available) {
    if (windowWidth >= kLargeWindowWidth) return std::nullopt;
    const double h = std::min(std::max(0.9 * screen.height(), 960.0), 1200.0);
    // A 1920 × 1080 screen gives h = 972 and then w = min(1766.4, 1555.2) = 1555.2.
    const double w = std::min(std::max(0.92 * screen.width(), 1680.0), std::max(1.6 * h, 1540.0));
    QRectF frame(30, 30, w, h);
    if (!available || available->isEmpty()) return frame;
    frame.setSize(frame.size().boundedTo(available->size()));
    // The offset of 30 shrinks to the room left over, so a frame as wide as the area starts at its
    // left edge.
    const double x = available->left() + std::min(30.0, available->width() - frame.width());
    const double y = available->top() + std::min(30.0, available->height() - frame.height());
    frame.moveTo(x, y);
    return frame;
}

QSizeF minimumWindowSize(QSizeF available) {
    const QSizeF wanted(kMinimumWindowWidth, kMinimumWindowHeight);
    return available.isEmpty() ? wanted : wanted.boundedTo(available);
}

}  // namespace ts::app
