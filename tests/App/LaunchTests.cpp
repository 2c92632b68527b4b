/*
 * Drives start-up, scene changes and the delegate's housekeeping with hooks that log the name of
 * each step, then compares that log with an expected list. A list checked before settle() holds
 * the steps that ran inside the call itself, and one checked after it also holds the steps put off
 * to a later turn of the event loop. The log keeps growing across calls, so clearLog() separates
 * one stage from the next. Moving a settle() or a clearLog() therefore changes what a test proves.
 */
#include "System/BackgroundTasks/BackgroundTaskScheduler.h"
#include "System/Lifecycle/ApplicationLifecycle.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/App/AppDelegate.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Platform/TSAppLogger.h"
#include "tests/App/AppTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
using apptest::pendingFile;
using apptest::settle;

// Collects log lines for as long as it lives. The sink holds a pointer to this object, so it must
// not be copied or moved, and the destructor has to take the sink away or a later log line would
// write into a dead object.
struct LogCapture {
    QStringList lines;
    LogCapture() {
        TSAppLogger::setSinkForTesting([this](TSAppLogger::Level, const QString& line) { lines.append(line); });
    }
    ~LogCapture() { TSAppLogger::setSinkForTesting({}); }
};

}  // namespace

TEST(LaunchSequence, RunsInOrderAndErasesFirstWhenAsked) {
    ts::Preferences prefs(QDir(ts::test::homeFolder()).filePath(QStringLiteral("prefs.json")));
    prefs.set(QStringLiteral("corvane.eraseOnNextLaunch"), true);
    prefs.set(QStringLiteral("hasCompletedOnboarding"), true);
    AppHooks hooks;
    // The step gets a real body here, so the wipe empties the same preferences the launch reads.
    // The hook still logs its name, which is how the order below can include it.
    hooks.set(step::eraseAllData, [&] { prefs.removeAll(); });
    AppRouter router;
    LogCapture log;
    TessalyApp app(prefs, hooks, router);
    app.init();
    // There is no settle() before this check: all seven steps run inside init(), the erase ahead
    // of the others.
    EXPECT_EQ(hooks.callLog(), (QStringList{step::eraseAllData, step::migrateDocumentLibrary, step::configureAIHost,
                                            step::installUncaughtExceptionHandler, step::loadCrashLogs,
                                            step::startMetrics, step::logAppInitialized}));
    EXPECT_EQ(log.lines.count(QStringLiteral("[general] App initialized")), 1);
    EXPECT_FALSE(prefs.contains(QStringLiteral("corvane.eraseOnNextLaunch")));
    // The wipe took the onboarding flag with it: the cover shows at the first appearance.
    EXPECT_TRUE(app.rootContentAppeared());
    // Closing the cover writes the onboarding flag back, and the second launch below depends on
    // it.
    app.onboardingDisappeared();
    EXPECT_EQ(prefs.boolValue(QStringLiteral("hasCompletedOnboarding")), true);

    // A second launch on the same preferences: the erase flag is gone and onboarding is done, so
    // neither the wipe nor the cover may come back.
    hooks.clearLog();
    TessalyApp next(prefs, hooks, router);
    next.init();
    EXPECT_FALSE(hooks.callLog().contains(step::eraseAllData));
    EXPECT_FALSE(next.rootContentAppeared());
    settle();
    EXPECT_TRUE(hooks.callLog().contains(step::refreshCatalogs));
    EXPECT_TRUE(hooks.callLog().contains(step::refreshConnections));
}

TEST(LaunchSequence, ScenePhasesAndMenuCommands) {
    ts::Preferences prefs(QDir(ts::test::homeFolder()).filePath(QStringLiteral("prefs.json")));
    AppHooks hooks;
    AppRouter router;
    TessalyApp app(prefs, hooks, router);

    app.scenePhaseChanged(ts::ScenePhase::inactive);
    settle();
    EXPECT_EQ(hooks.callLog(), QStringList{step::recordLastActive});

    hooks.clearLog();
    app.scenePhaseChanged(ts::ScenePhase::background);
    // Four steps must have run by the time the call returns; only the autopilot step is left for a
    // later turn.
    EXPECT_EQ(hooks.callLog(), (QStringList{step::recordLastActive, step::scheduleRoutineRefresh,
                                            step::scheduleSourceRefresh, step::scheduleDigest}));
    settle();
    EXPECT_EQ(hooks.callLog().last(), step::rescheduleAutopilot);

    hooks.clearLog();
    app.scenePhaseChanged(ts::ScenePhase::active);
    // The lock check comes first and within the call, before the event loop can turn.
    EXPECT_EQ(hooks.callLog(), QStringList{step::checkAutoLock});
    settle();
    EXPECT_EQ(hooks.callLog(), (QStringList{step::checkAutoLock, step::rescheduleAutopilot, step::syncHealth}));

    router.setSelectedTab(TessalyTab::life);
    app.goCommand(RootSection::tasks);
    settle();
    EXPECT_EQ(router.section(), RootSection::tasks);
    // The command changes the section and leaves the tab chosen above as it was.
    EXPECT_EQ(router.selectedTab(), TessalyTab::life);

    // The spy has to be connected before the command, since the post is counted without letting
    // the event loop turn.
    QSignalSpy posted(&ts::app::NotificationCenter::shared(), &ts::app::NotificationCenter::posted);
    TessalyApp::openSettingsCommand();
    ASSERT_EQ(posted.count(), 1);
    EXPECT_EQ(posted.first().first().toString(), QStringLiteral("corvane.openSettings"));
}

TEST(AppDelegate, RegistersTheThreeTasksAndRunsHousekeeping) {
    ts::BackgroundTaskScheduler scheduler(pendingFile());
    ts::ApplicationLifecycle lifecycle;
    AppHooks hooks;
    LogCapture log;
    AppDelegate delegate(scheduler, lifecycle, hooks);
    EXPECT_TRUE(delegate.didFinishLaunching());
    EXPECT_EQ(scheduler.registeredIdentifiers(), (QStringList{QStringLiteral("app.tessaly.Tessaly.jobalerts"),
                                                              QStringLiteral("app.tessaly.Tessaly.routines"),
                                                              QStringLiteral("app.tessaly.Tessaly.sources")}));
    // Only the widget handler is installed before didFinishLaunching() returns; logging, tracking
    // and clean-up follow after settle().
    EXPECT_EQ(hooks.callLog(), QStringList{step::installWidgetIntentHandler});
    settle();
    EXPECT_EQ(hooks.callLog(),
              (QStringList{step::installWidgetIntentHandler, step::logAppLaunched, step::trackAppLaunched,
                           step::cleanExportsFolder, step::registerPrivateNotificationCategory}));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("[general] App launched")));

    hooks.clearLog();
    lifecycle.raiseMemoryWarning();
    // Two warnings arrive before the loop turns, and each must clear the cache: they are not
    // merged into one.
    lifecycle.raiseMemoryWarning();
    settle();
    EXPECT_EQ(hooks.callLog().count(step::clearURLCache), 2);
    EXPECT_EQ(log.lines.count(QStringLiteral("[performance] Memory warning - clearing caches")), 2);

    hooks.clearLog();
    delegate.didEnterBackground();
    settle();
    EXPECT_EQ(hooks.callLog(), (QStringList{step::scheduleJobAlerts, step::logAppBackgrounded,
                                            step::trackAppBackgrounded, step::saveCrashLogs}));
    hooks.clearLog();
    delegate.willTerminate();
    // Checked without settle(), so the queue must be cleared before willTerminate() returns.
    EXPECT_EQ(hooks.callLog(), QStringList{step::clearAnalyticsQueue});

    // A task whose handler is not installed yet completes without success.
    ts::BackgroundTask* task = scheduler.fireForTesting(AppDelegate::jobAlertsIdentifier());
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->completion(), false);
}

TEST(AppDelegate, SourcesIdentifierFollowsTheBundleIdentifier) {
    // The domain belongs to the whole process, so it is put back at the end. The checks between
    // are EXPECT, which carry on after a failure and so still reach that line.
    const QString saved = QCoreApplication::organizationDomain();
    QCoreApplication::setOrganizationDomain(QString());
    EXPECT_EQ(AppDelegate::sourcesIdentifier(), QStringLiteral("app.tessaly.Tessaly.sources"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("org.example.Other"));
    EXPECT_EQ(AppDelegate::sourcesIdentifier(), QStringLiteral("org.example.Other.sources"));
    // Still under the other domain: this identifier stays fixed while the sources one changes with
    // it.
    EXPECT_EQ(AppDelegate::jobAlertsIdentifier(), QStringLiteral("app.tessaly.Tessaly.jobalerts"));
    QCoreApplication::setOrganizationDomain(saved);
}
