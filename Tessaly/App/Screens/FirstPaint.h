#pragma once
// Start-up timing: with TESSALY_EXIT_AFTER_FIRST_PAINT set, the application quits as
// soon as the window has painted for the first time; with TESSALY_EXIT_AFTER_LISTS_LOADED
// set, once the secretary's lists have been read (benchmarks of the cold start).
class QWidget;
class SecretaryManager;

namespace ts::app {

bool exitAfterFirstPaintRequested();
// Ends the process once `window` has finished its first paint, writing the line
// "first paint" to the standard output then (no tear-down follows).
void exitAfterFirstPaint(QWidget& window);

bool exitAfterListsLoadedRequested();
// Quits once `secretary` has published its lists (at once when it is not loading) and
// the event loop has come round again after the work their arrival started, writing
// "lists loaded" and the longest wait of the UI thread's event loop from now until then
// ("longest stall 12 ms"), which tells whether the window stayed responsive.
void exitAfterListsLoaded(SecretaryManager& secretary);

}  // namespace ts::app
