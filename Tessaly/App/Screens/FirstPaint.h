#pragma once
// Start-up timing: with TESSALY_EXIT_AFTER_FIRST_PAINT set, the application quits as
// soon as the window has painted for the first time (benchmarks of the cold start).
class QWidget;

namespace ts::app {

bool exitAfterFirstPaintRequested();
// Quits the application once `window` has finished its first paint, writing the line
// "first paint" to the standard output then (before the quit's tear-down).
void exitAfterFirstPaint(QWidget& window);

}  // namespace ts::app
