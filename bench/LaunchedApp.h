#pragma once
// The application object as main() builds it over a data folder seeded with sample tasks
// and reminders: the hooks wired, the stores reading in the background. The window is the
// bench's, as each times its appearance its own way.
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/AppWiring.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/Life/AppRouter.h"
#include "bench/SeededFolder.h"
#include "bench/TimedApplication.h"

#include <QElapsedTimer>
#include <memory>

namespace bench {

inline std::unique_ptr<TessalyApp> launchOverSeededFolder(int tasks, int reminders, unsigned seed) {
    seedDataFolder(tasks, reminders, seed);
    ts::Preferences::standard().set(QString::fromLatin1(TessalyApp::kHasCompletedOnboardingKey), true);
    ts::FileProtection::standard().setLoadInBackground(true);
    SecretaryManager::setLoadInBackground(true);
    ChiefOfStaff::setLoadInBackground(true);
    AppHooks& hooks = AppHooks::shared();
    wireAppHooks(hooks);
    auto tessaly = std::make_unique<TessalyApp>(ts::Preferences::standard(), hooks, AppRouter::shared());
    tessaly->init();
    return tessaly;
}

// Until the secretary's lists are in, and what their arrival set off has run.
inline void untilListsAreIn() {
    QElapsedTimer waited;
    waited.start();
    while (SecretaryManager::shared().isLoading() && waited.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    longestEvent([] {}, 3000);
}

// Shows the window as the launch sequence does, active, and waits for the lists.
inline void showUntilListsAreIn(QWidget& window, TessalyApp& tessaly) {
    window.show();
    tessaly.rootContentAppeared();
    QApplication::setActiveWindow(&window);
    untilListsAreIn();
}

}  // namespace bench
