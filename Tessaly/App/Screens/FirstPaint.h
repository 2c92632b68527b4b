#pragma once
// Start-up timing: with TESSALY_EXIT_AFTER_FIRST_PAINT set, the application quits as
// soon as the window has painted for the first time; with TESSALY_EXIT_AFTER_TODAY_CONTENT
// set, once the Today dashboard has painted its cards; with TESSALY_EXIT_AFTER_LISTS_LOADED
// set, once the secretary's lists have been read (benchmarks of the cold start).
#include <latch>
#include <memory>
#include <thread>

class QDBusConnection;
class QString;
class QThread;
class QWidget;
class SecretaryManager;

namespace ts::app {

// The font database (fontconfig's set-up and the list of installed fonts, a good part of
// the first frame's work) fills on a worker started here while the window is built; the
// symbol font is loaded there, with the sidebar's symbols. A first use of fonts on the UI
// thread before it is done waits for it under the database's own lock. The worker is
// waited for when the returned handle goes.
using FontWorker = std::unique_ptr<QThread, void (*)(QThread*)>;
class FontconfigSetUp;
FontWorker startFontWorker(FontconfigSetUp* fontconfig = nullptr);
// The worker first takes fontconfig's answers and the symbols' outlines the last start kept,
// or makes them and keeps them; this keeps what was answered and outlined since (the app
// calls it after the first frame, on a worker).
void keepFontAnswersAndOutlines();

// fontconfig's own set-up (reading its configuration and font cache, most of the font
// database's cost) needs no application object: it starts first thing, and the font
// worker waits for it rather than doing it again. When no font worker takes it over (the
// process leaves early: help, a refused argument, a hand-over), finishing it also frees
// what fontconfig set up.
class FontconfigSetUp {
public:
    FontconfigSetUp();
    ~FontconfigSetUp() { finish(); }
    FontconfigSetUp(const FontconfigSetUp&) = delete;
    FontconfigSetUp& operator=(const FontconfigSetUp&) = delete;
    // Waits for the set-up; before exit(), which runs no destructor of this frame.
    void finish();
    // Waits, before the UI thread's first use of fonts, until fontconfig is set up and,
    // once a font worker has taken the set-up over, until it has listed the installed
    // fonts. A use that comes earlier does that work again or in the worker's place, all
    // of it on the UI thread.
    void awaitReady() { (m_listedByWorker ? m_listed : m_ready)->wait(); }

private:
    friend FontWorker startFontWorker(FontconfigSetUp* fontconfig);
    std::shared_ptr<std::latch> m_ready = std::make_shared<std::latch>(1);
    std::shared_ptr<std::latch> m_listed = std::make_shared<std::latch>(1);
    bool m_listedByWorker = false;
    std::jthread m_thread;
    bool m_handedOver = false;
};

// Sizes the created window's backing store now and has a thread of its own map its memory
// in, so the first paint writes into pages that are there rather than taking a page fault
// for each (a fresh backing store of a large window costs thousands of them). Called
// before the show, whose build of the first screen gives that thread its head start.
// Only on the platforms whose backing store holds its image once sized.
void prefaultBackingStore(QWidget& window);
// Whether the named platform's backing store makes its image when it is sized (X11's and
// the offscreen one's). Wayland's makes its buffer at the first paint and has no paint
// device before it.
bool backingStoreHoldsImageOnceSized(const QString& platform);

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

bool exitAfterTodayContentRequested();
// Ends the process once the Today dashboard in `window` shows its content
// (SecretaryDashboardView::showsContent()) and each of its cards has been painted since
// it was built, writing the line "today's content" then (no tear-down follows). A window
// that opens on another section writes "no Today screen" to the standard error at its
// first paint and ends with status 1.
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
