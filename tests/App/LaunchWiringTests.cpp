// Every step the shell runs into another subsystem is connected by wireAppHooks, unless
// its owner is on the one list below of owners not built yet. The list shrinks as
// owners land: a listed step that is connected fails too, so the list stays true.
#include "System/BackgroundTasks/BackgroundTaskScheduler.h"
#include "System/Lifecycle/ApplicationLifecycle.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/App/AppDelegate.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/AppWiring.h"
#include "Tessaly/App/Screens/ContentView.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/ChiefOfStaff/SurfaceServices.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Life/HabitTracker.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Settings/TSAccessibility.h"
#include "tests/App/AppTestSupport.h"

#include <QDir>
#include <QMimeData>
#include <QSet>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Steps whose owners are not built yet.
const QSet<QString>& ownersNotBuiltYet() {
    static const QSet<QString> steps{// shared response cache
                                     step::clearURLCache};
    return steps;
}

// Runs every sequence of the shell on hooks with nothing installed and returns the
// steps it ran into other subsystems, in order, once each.
QStringList stepsTheShellRuns() {
    using apptest::settle;
    AppHooks hooks;
    ts::Preferences prefs(QDir(ts::test::homeFolder()).filePath(QStringLiteral("wiring-prefs.json")));
    prefs.set(QStringLiteral("corvane.eraseOnNextLaunch"), true);
    AppRouter router;
    TessalyApp app(prefs, hooks, router);
    app.init();
    app.rootContentAppeared();
    for (auto phase : {ts::ScenePhase::background, ts::ScenePhase::active, ts::ScenePhase::inactive})
        app.scenePhaseChanged(phase);
    settle();

    ts::BackgroundTaskScheduler scheduler(apptest::pendingFile());
    ts::ApplicationLifecycle lifecycle;
    AppDelegate delegate(scheduler, lifecycle, hooks);
    delegate.didFinishLaunching();
    lifecycle.raiseMemoryWarning();
    delegate.didEnterBackground();
    settle();
    delegate.willTerminate();
    for (const QString& id : scheduler.registeredIdentifiers()) scheduler.fireForTesting(id);

    TSAccessibility accessibility(prefs);
    DisplaySettingsManager display(prefs, accessibility);
    ContentView view(router, display, prefs, hooks);
    view.show();
    settle();
    view.handleOpenFile(QDir(ts::test::homeFolder()).filePath(QStringLiteral("a.pdf")));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/b.pdf"))});
    view.handleFileDrop(&mime);
    settle();

    QStringList steps;
    for (const QString& step : hooks.unwiredCalls())
        if (!steps.contains(step)) steps.append(step);
    return steps;
}

}  // namespace

TEST(LaunchWiring, EveryStepIsConnectedUnlessItsOwnerIsNotBuiltYet) {
    const QStringList steps = stepsTheShellRuns();
    ASSERT_GE(steps.size(), 20);  // the sequences ran
    AppHooks wired;
    wireAppHooks(wired);
    for (const QString& step : steps) {
        if (ownersNotBuiltYet().contains(step))
            EXPECT_FALSE(wired.isWired(step)) << step.toStdString() << " is connected: take it off the list";
        else
            EXPECT_TRUE(wired.isWired(step)) << step.toStdString() << " is not connected";
    }
    for (const QString& step : ownersNotBuiltYet())
        EXPECT_TRUE(steps.contains(step)) << step.toStdString() << " is listed but the shell never runs it";
}

TEST(LaunchWiring, WidgetIntentsReachTheWellnessAndHabitStores) {
    AppHooks wired;
    wireAppHooks(wired);
    wired.run(step::installWidgetIntentHandler);
    WidgetIntentServices& services = widgetIntentServices();
    ASSERT_TRUE(services.logWater && services.activeHabits && services.isHabitCompleted &&
                services.toggleHabitCompletion);
    const auto before = HealthWellnessAgent::shared().waterLogs().size();
    services.logWater(1);
    EXPECT_EQ(HealthWellnessAgent::shared().waterLogs().size(), before + 1);
    EXPECT_EQ(services.activeHabits().size(), HabitTracker::shared().activeHabits().size());
}
