#pragma once
// The window's minimum size and first frame: a window narrower than 1480 points asks
// for a frame derived from its screen. Both are kept inside the screen's available
// area, so a small screen never gets a title bar or a bottom edge it cannot reach.
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace ts::app {

// Small enough for half of a 1366 × 768 screen less a panel and a title bar: below 700
// points wide the sidebar gives way to tabs.
inline constexpr double kMinimumWindowWidth = 680;
inline constexpr double kMinimumWindowHeight = 520;
inline constexpr double kLargeWindowWidth = 1480;

// H = min(max(0.9 × sh, 960), 1200); W = min(max(0.92 × sw, 1680), max(1.6 × H, 1540));
// at origin (30, 30). Nothing when the window is already 1480 points wide or more.
// With an available area, the frame is shrunk to fit it and moved inside it.
std::optional<QRectF> requestedWindowFrame(double windowWidth, QSizeF screen,
                                           std::optional<QRectF> available = std::nullopt);

// 680 × 520, or less where the available area is smaller.
QSizeF minimumWindowSize(QSizeF available);

}  // namespace ts::app
