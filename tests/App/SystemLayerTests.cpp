#include "System/BackgroundTasks/BackgroundTaskScheduler.h"
#include "System/Lifecycle/ApplicationLifecycle.h"
#include "System/Paths/Paths.h"
#include "System/SingleInstance/SingleInstance.h"
#include "tests/App/AppTestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <csignal>
#include <future>

namespace {
using apptest::pendingFile;
using apptest::settle;
const QString kId = QStringLiteral("app.tessaly.Tessaly.sources");
}  // namespace

TEST(BackgroundTasks, RequestsReplaceEachOtherPersistAndCatchUp) {
    QDateTime soon = QDateTime::currentDateTimeUtc().addSecs(3600);
    {
        ts::BackgroundTaskScheduler scheduler(pendingFile());
        QString error;
        EXPECT_FALSE(scheduler.submit({kId, soon}, &error));  // nothing registered yet
        EXPECT_FALSE(error.isEmpty());
        ASSERT_TRUE(scheduler.registerTask(kId, [](ts::BackgroundTask*) {}));
        EXPECT_FALSE(scheduler.registerTask(kId, [](ts::BackgroundTask*) {}));
        EXPECT_TRUE(scheduler.submit({kId, soon.addSecs(60)}));
        EXPECT_TRUE(scheduler.submit({kId, soon}));
        ASSERT_EQ(scheduler.pendingRequests().size(), 1);
        EXPECT_EQ(scheduler.pendingRequests().first().earliestBeginDate, soon);
    }
    // A request due while the application was not running launches at the next start.
    {
        ts::BackgroundTaskScheduler scheduler(pendingFile());
        ASSERT_EQ(scheduler.pendingRequests().size(), 1);
        EXPECT_EQ(scheduler.pendingRequests().first().earliestBeginDate.toMSecsSinceEpoch(), soon.toMSecsSinceEpoch());
        scheduler.registerTask(kId, [](ts::BackgroundTask*) {});
        ASSERT_TRUE(scheduler.submit({kId, QDateTime::currentDateTimeUtc().addSecs(-5)}));
    }
    ts::BackgroundTaskScheduler scheduler(pendingFile());
    int launches = 0;
    scheduler.registerTask(kId, [&](ts::BackgroundTask* task) {
        ++launches;
        EXPECT_TRUE(task->isAppRefresh());
        task->setTaskCompleted(true);
    });
    scheduler.start();
    ASSERT_TRUE(ts::test::waitUntil([&] { return launches == 1; }, 2000));
    EXPECT_TRUE(scheduler.pendingRequests().isEmpty());
    EXPECT_TRUE(ts::BackgroundTaskScheduler(pendingFile()).pendingRequests().isEmpty());
}

TEST(BackgroundTasks, UnreadableStateIsKeptAside) {
    QDir().mkpath(QFileInfo(pendingFile()).path());
    QFile file(pendingFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{not json");
    file.close();
    ts::BackgroundTaskScheduler scheduler(pendingFile());
    EXPECT_TRUE(scheduler.pendingRequests().isEmpty());
    EXPECT_TRUE(QFile::exists(pendingFile() + QStringLiteral(".unreadable")));
}

TEST(BackgroundTasks, RefreshPatternSubmitsFirstAndCompletesByCancellation) {
    ts::BackgroundTaskScheduler scheduler(pendingFile());
    QStringList calls;
    bool holdWork = false;
    scheduler.registerTask(kId, [&](ts::BackgroundTask* task) {
        ts::runRefreshTask(
            task,
            [&] {
                calls << QStringLiteral("submit");
                scheduler.submit({kId, QDateTime::currentDateTimeUtc().addSecs(10800)});
            },
            [&](ts::CancellationToken token) -> QCoro::Task<void> {
                calls << QStringLiteral("work");
                if (holdWork) co_await ts::sleepFor(10000, token);
            });
    });

    auto* plain = scheduler.fireForTesting(kId, ts::BackgroundTask::Kind::processing);
    EXPECT_EQ(plain->completion(), false);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(scheduler.pendingRequests().isEmpty());

    QPointer<ts::BackgroundTask> done = scheduler.fireForTesting(kId);
    std::optional<bool> result;
    QObject::connect(done, &ts::BackgroundTask::completed, [&](bool ok) { result = ok; });
    ASSERT_TRUE(ts::test::waitUntil([&] { return result.has_value(); }, 2000));
    EXPECT_EQ(result, true);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("submit"), QStringLiteral("work")}));
    EXPECT_EQ(scheduler.pendingRequests().size(), 1);

    holdWork = true;
    result.reset();
    auto* held = scheduler.fireForTesting(kId);
    QObject::connect(held, &ts::BackgroundTask::completed, [&](bool ok) { result = ok; });
    ts::test::waitUntil([&] { return calls.size() == 4; }, 2000);
    scheduler.expireForTesting(kId);
    ASSERT_TRUE(ts::test::waitUntil([&] { return result.has_value(); }, 2000));
    EXPECT_EQ(result, false);
}

TEST(BackgroundTasks, TasksPastTheirBudgetAreExpired) {
    ts::BackgroundTaskScheduler scheduler(pendingFile());
    scheduler.setTimeBudget(20);
    bool expired = false;
    scheduler.registerTask(kId, [&](ts::BackgroundTask* task) {
        task->setExpirationHandler([&expired, task] {
            expired = true;
            task->setTaskCompleted(false);
        });
    });
    scheduler.fireForTesting(kId);
    EXPECT_TRUE(ts::test::waitUntil([&] { return expired; }, 2000));
}

TEST(Lifecycle, PhasesFromApplicationStateAndWindows) {
    using ts::ScenePhase;
    EXPECT_EQ(ts::ApplicationLifecycle::phaseFor(Qt::ApplicationActive, true), ScenePhase::active);
    EXPECT_EQ(ts::ApplicationLifecycle::phaseFor(Qt::ApplicationInactive, true), ScenePhase::inactive);
    EXPECT_EQ(ts::ApplicationLifecycle::phaseFor(Qt::ApplicationHidden, true), ScenePhase::background);
    EXPECT_EQ(ts::ApplicationLifecycle::phaseFor(Qt::ApplicationActive, false), ScenePhase::background);

    ts::ApplicationLifecycle lifecycle;
    lifecycle.setPhaseForTesting(ScenePhase::active);
    QSignalSpy background(&lifecycle, &ts::ApplicationLifecycle::didEnterBackground);
    QSignalSpy foreground(&lifecycle, &ts::ApplicationLifecycle::willEnterForeground);
    QSignalSpy phases(&lifecycle, &ts::ApplicationLifecycle::phaseChanged);
    lifecycle.setPhaseForTesting(ScenePhase::inactive);
    lifecycle.setPhaseForTesting(ScenePhase::background);
    lifecycle.setPhaseForTesting(ScenePhase::background);
    lifecycle.setPhaseForTesting(ScenePhase::active);
    EXPECT_EQ(phases.count(), 3);
    EXPECT_EQ(background.count(), 1);
    EXPECT_EQ(foreground.count(), 1);
}

TEST(SingleInstance, ASecondStartHandsItsArgumentsOver) {
    const QString folder = QDir(ts::test::homeFolder()).filePath(QStringLiteral("run"));
    ts::SingleInstance first(folder);
    QSignalSpy received(&first, &ts::SingleInstance::messagesReceived);
    ASSERT_EQ(first.claim({}), ts::SingleInstance::Role::primary);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ts::SingleInstance second(folder);
    EXPECT_FALSE(second.becomePrimary());
    const QStringList messages{QStringLiteral("tessaly://assistant?q=hi"), QStringLiteral("/tmp/a b.tespack")};
    auto forwarded = std::async(std::launch::async, [&] { return ts::SingleInstance(folder).forward(messages); });
    ASSERT_TRUE(ts::test::waitUntil([&] { return received.count() == 1; }, 5000));
    EXPECT_TRUE(forwarded.get());
    EXPECT_EQ(received.first().first().toStringList(), messages);
}

TEST(SingleInstance, RefusesAFolderOfAnotherModeItCannotNarrowAndNarrowsItsOwn) {
    const QString folder = QDir(ts::test::homeFolder()).filePath(QStringLiteral("wide"));
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ts::SingleInstance instance(folder);
    EXPECT_TRUE(instance.folderIsPrivate());
    struct stat st {};
    ::stat(QFile::encodeName(folder).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const QString link = QDir(ts::test::homeFolder()).filePath(QStringLiteral("link"));
    QFile::link(folder, link);
    EXPECT_FALSE(ts::SingleInstance(link).folderIsPrivate());  // a symbolic link is not the folder itself
}

TEST(SingleInstance, TheProgramForwardsALinkToTheRunningInstance) {
    const QString program = apptest::tessalyProgram();
    ASSERT_TRUE(QFile::exists(program));
    ts::SingleInstance running(QDir(ts::test::homeFolder()).filePath(QStringLiteral("run")));
    QSignalSpy received(&running, &ts::SingleInstance::messagesReceived);
    ASSERT_TRUE(running.becomePrimary());
    QProcess second;
    second.start(program, {QStringLiteral("tessaly://assistant?q=hi")});
    ASSERT_TRUE(ts::test::waitUntil([&] { return received.count() == 1; }, 10000));
    ASSERT_TRUE(ts::test::waitUntil([&] { return second.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(received.first().first().toStringList(), QStringList{QStringLiteral("tessaly://assistant?q=hi")});
}

TEST(SingleInstance, AHandOverTooLargeForTheRunningInstanceSaysSoAtOnce) {
    const QString program = apptest::tessalyProgram();
    ASSERT_TRUE(QFile::exists(program));
    ts::SingleInstance running(QDir(ts::test::homeFolder()).filePath(QStringLiteral("run")));
    QSignalSpy received(&running, &ts::SingleInstance::messagesReceived);
    ASSERT_TRUE(running.becomePrimary());
    // Three links of 100 KB each: one argument may not exceed 128 KB.
    QStringList links;
    for (int i = 0; i < 3; ++i) links << QStringLiteral("tessaly://today?n=") + QString(100 * 1024, u'a');
    EXPECT_FALSE(ts::SingleInstance::fitsHandOver(links));
    EXPECT_TRUE(ts::SingleInstance::fitsHandOver(links.mid(0, 2)));

    QElapsedTimer elapsed;
    elapsed.start();
    QProcess second;
    second.start(program, links);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_LT(elapsed.elapsed(), 4000);  // no waiting for an instance that never takes it
    EXPECT_NE(second.exitCode(), 0);
    const QString err = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("too large"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("another instance is running"))) << err.toStdString();
    settle();
    EXPECT_EQ(received.count(), 0);
}

// Logout, `systemctl --user stop` and Ctrl-C quit the application and the reminder agent
// through their event loops (so what waits to be written is flushed), instead of
// ending them where they stand.
TEST(Termination, TheProgramAndTheReminderAgentQuitCleanlyOnTheSignals) {
    const QString program = apptest::tessalyProgram();
    ASSERT_TRUE(QFile::exists(program));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALY_KEYCHAIN"), QStringLiteral("memory"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    struct Case {
        bool agent;
        int signal;
    } cases[] = {{false, SIGTERM}, {false, SIGHUP}, {true, SIGTERM}, {true, SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE((c.agent ? "agent, signal " : "application, signal ") + std::to_string(c.signal));
        QProcess running;
        running.setProcessEnvironment(env);
        running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        running.start(program, c.agent ? QStringList{QStringLiteral("--notifier")} : QStringList{});
        ASSERT_TRUE(running.waitForStarted());
        if (c.agent) {
            const QString agentLock =
                QDir(ts::paths::dataFolder()).filePath(QStringLiteral("Notifications/agent.lock"));
            ASSERT_TRUE(ts::test::waitUntil([&] { return QFile::exists(agentLock); }, 20000));
            QFile::remove(agentLock);
        } else {
            // The running instance confirms a hand-over once its event loop runs.
            const ts::SingleInstance probe;
            ASSERT_TRUE(ts::test::waitUntil([&] { return QFile::exists(probe.socketPath()); }, 20000));
            ASSERT_TRUE(ts::test::waitUntil([&] { return probe.forward({}); }, 20000));
        }
        ::kill(pid_t(running.processId()), c.signal);
        ASSERT_TRUE(running.waitForFinished(20000));
        EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(running.exitCode(), 0);
    }
}
