#pragma once
// The application's window as main() builds it, over a preference file of the test's
// own, shown at 1280 × 800 in the regular size class.
#include "System/Foundation/WorkerPool.h"
#include "System/Lifecycle/TerminationSignals.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/AppWiring.h"
#include "Tessaly/App/Screens/ContentView.h"
#include "Tessaly/App/Screens/MainWindow.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/Screens/FirstFrame.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Settings/TSAccessibility.h"
#include "tests/App/AppTestSupport.h"

#include <QDir>
#include <QTest>
#include <optional>

namespace apptest {

struct Window {
    ts::Preferences prefs{QDir(ts::test::homeFolder()).filePath(QStringLiteral("prefs.json"))};
    TSAccessibility accessibility{prefs};
    DisplaySettingsManager display{prefs, accessibility};
    AppHooks hooks;
    AppRouter router;
    TessalyApp app{prefs, hooks, router};
    ContentView* view = new ContentView(router, display, prefs, hooks);
    MainWindow window{app, view};

    Window() {
        view->setSizeClass(ts::design::SizeClass::regular);
        window.resize(1280, 800);
        window.show();
        settle();
    }
};

// The application as main() builds it, wired to the shared stores, with its window shown
// at 1280 × 860.
struct WiredWindow {
    TessalyApp app;
    std::optional<MainWindow> window;

    explicit WiredWindow(ts::Preferences& prefs) : app(prefs, wiredHooks(), AppRouter::shared()) {
        ts::setFirstFrameGate(&ts::design::afterPendingFirstFrame);
        app.init();
        window.emplace(app);
        window->resize(1280, 860);
        window->show();
    }
    // Ends as main() does: what the window's work left waiting (a coroutine on a timer of
    // its own) settles once the window is gone.
    ~WiredWindow() {
        window.reset();
        ts::settleAfterQuit();
    }
    WiredWindow(const WiredWindow&) = delete;
    WiredWindow& operator=(const WiredWindow&) = delete;
    bool exposed() { return QTest::qWaitForWindowExposed(&*window); }

    static AppHooks& wiredHooks() {
        AppHooks& hooks = AppHooks::shared();
        wireAppHooks(hooks);
        return hooks;
    }
};

}  // namespace apptest
