#pragma once
// Start-up timing: with TESSALY_EXIT_AFTER_FIRST_PAINT set, the application quits as
// soon as the window has painted for the first time; with TESSALY_EXIT_AFTER_TODAY_CONTENT
// set, once the Today dashboard has painted its cards; with TESSALY_EXIT_AFTER_LISTS_LOADED
// set, once the secretary's lists have been read (benchmarks of the cold start).

class QDBusConnection;
class QString;
class QWidget;
class SecretaryManager;

namespace ts::app {

// Whether a global menu shows the menu bars outside their windows: a registrar of them on
// the session bus. Qt asks the bus for it, on the UI thread, when the first menu bar is
// made; asked on the worker that connects the bus at the start instead, the answer is at
// hand by then. Unknown when the bus did not answer.
enum class GlobalMenu { unknown, absent, present };
GlobalMenu askWhetherGlobalMenuShows(const QDBusConnection& bus);
// Before the main window's menu bar is made: with no global menu, menu bars stay in their
// windows from now on (what Qt would decide too, after asking the bus on this thread);
// otherwise Qt asks, as it always does.
void placeMenuBars(GlobalMenu answer);

bool exitAfterFirstPaintRequested();
// Ends the process once `window` has finished its first paint, writing the line
// "first paint" to the standard output then (no tear-down follows).
void exitAfterFirstPaint(QWidget& window);

// Whether every command centre shown in `window` shows the day's brief rather than the
// line it shows before one ("Getting your day ready…").
bool commandCentreShowsBrief(const QWidget& window);

bool exitAfterTodayContentRequested();
// Ends the process once the Today dashboard in `window` shows its content
// (SecretaryDashboardView::showsContent()), each of its cards has been painted since it
// was built and its command centre has painted the day's brief, writing the line "today's
// content" then (no tear-down follows). A window that opens on another section writes "no
// Today screen" to the standard error at its first paint and ends with status 1.
void exitAfterTodayContent(QWidget& window);

bool exitAfterListsLoadedRequested();
// Writes "lists loaded" once `secretary` has published its lists (at once when it is not
// loading) and the event loop has come round again after the work their arrival started;
// then, once that work has settled (the Today dashboard's content painted among it, when
// the window opens on Today), "longest stall 12 ms" (the longest wait of the UI
// thread's event loop since `window`'s first paint, which tells whether the window stayed
// responsive while the lists loaded), and quits.
void exitAfterListsLoaded(SecretaryManager& secretary, QWidget& window);

}  // namespace ts::app
