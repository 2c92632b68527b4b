// The background task scheduler: requests that replace each other and survive a
// restart, the refresh pattern, budgets, and state that cannot be read.
#include "System/BackgroundTasks/BackgroundTaskScheduler.h"
#include "tests/Support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The schedulers keep one handler and one pending request for an identifier, which is why a single
// one is enough for these tests.
const QString kId = QStringLiteral("app.tessaly.Tessaly.sources");

// Worked out at each call, so the path comes from the home folder in force while the test runs.
// Schedulers made in the same test share this file.
QString pendingFile() { return QDir(ts::test::homeFolder()).filePath(QStringLiteral("bg/pending.json")); }

}  // namespace

// Three schedulers open the same file in turn, like three runs of the application. The first
// leaves a request an hour ahead, the second finds it and replaces it with an overdue one, and the
// third launches that.
TEST(BackgroundTasks, RequestsReplaceEachOtherPersistAndCatchUp) {
    QDateTime soon = QDateTime::currentDateTimeUtc().addSecs(3600);
    {
        ts::BackgroundTaskScheduler scheduler(pendingFile());
        QString error;
        // Registration has to come before submission: an identifier without a handler is refused
        // with an error text.
        EXPECT_FALSE(scheduler.submit({kId, soon}, &error));  // nothing registered yet
        EXPECT_FALSE(error.isEmpty());
        ASSERT_TRUE(scheduler.registerTask(kId, [](ts::BackgroundTask*) {}));
        EXPECT_FALSE(scheduler.registerTask(kId, [](ts::BackgroundTask*) {}));
        // Both submissions succeed, but the second takes the place of the first, so one request
        // with the date `soon` is left.
        EXPECT_TRUE(scheduler.submit({kId, soon.addSecs(60)}));
        EXPECT_TRUE(scheduler.submit({kId, soon}));
        ASSERT_EQ(scheduler.pendingRequests().size(), 1);
        EXPECT_EQ(scheduler.pendingRequests().first().earliestBeginDate, soon);
    }
    // A request due while the application was not running launches at the next start.
    {
        ts::BackgroundTaskScheduler scheduler(pendingFile());
        ASSERT_EQ(scheduler.pendingRequests().size(), 1);
        // The date has to survive the file to the millisecond; one stored in whole seconds would
        // normally differ here.
        EXPECT_EQ(scheduler.pendingRequests().first().earliestBeginDate.toMSecsSinceEpoch(), soon.toMSecsSinceEpoch());
        scheduler.registerTask(kId, [](ts::BackgroundTask*) {});
        // This scheduler is never started, so the overdue request stays in the file for the next
        // one.
        ASSERT_TRUE(scheduler.submit({kId, QDateTime::currentDateTimeUtc().addSecs(-5)}));
    }
    ts::BackgroundTaskScheduler scheduler(pendingFile());
    int launches = 0;
    scheduler.registerTask(kId, [&](ts::BackgroundTask* task) {
        ++launches;
        EXPECT_TRUE(task->isAppRefresh());
        task->setTaskCompleted(true);
    });
    // Started after registration, so that the overdue request finds its handler.
    scheduler.start();
    ASSERT_TRUE(ts::test::waitUntil([&] { return launches == 1; }, 2000));
    EXPECT_TRUE(scheduler.pendingRequests().isEmpty());
    // A launch uses up the request in the file too; one left there would launch again at the next
    // start.
    EXPECT_TRUE(ts::BackgroundTaskScheduler(pendingFile()).pendingRequests().isEmpty());
}

TEST(BackgroundTasks, UnreadableStateIsKeptAside) {
    // No scheduler has made the folder yet, and opening a file for writing does not create it.
    QDir().mkpath(QFileInfo(pendingFile()).path());
    QFile file(pendingFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{not json");
    file.close();
    ts::BackgroundTaskScheduler scheduler(pendingFile());
    EXPECT_TRUE(scheduler.pendingRequests().isEmpty());
    EXPECT_TRUE(QFile::exists(pendingFile() + QStringLiteral(".unreadable")));
}

// The next request is submitted before the work begins, so a run that is cut short still has a
// successor.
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
                // Held work sleeps for 10 seconds, longer than the waits below, so it can end in
                // time only through the token.
                if (holdWork) co_await ts::sleepFor(10000, token);
            });
    });

    // A processing task is no refresh: it is completed as failed at once, and neither callback
    // runs.
    auto* plain = scheduler.fireForTesting(kId, ts::BackgroundTask::Kind::processing);
    EXPECT_EQ(plain->completion(), false);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(scheduler.pendingRequests().isEmpty());

    QPointer<ts::BackgroundTask> done = scheduler.fireForTesting(kId);
    std::optional<bool> result;
    // Connected after firing, so the test relies on completion arriving later; a signal sent
    // inside fireForTesting would be missed.
    QObject::connect(done, &ts::BackgroundTask::completed, [&](bool ok) { result = ok; });
    ASSERT_TRUE(ts::test::waitUntil([&] { return result.has_value(); }, 2000));
    EXPECT_EQ(result, true);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("submit"), QStringLiteral("work")}));
    EXPECT_EQ(scheduler.pendingRequests().size(), 1);

    holdWork = true;
    // Without the reset the result of the first run would satisfy the last wait at once.
    result.reset();
    auto* held = scheduler.fireForTesting(kId);
    QObject::connect(held, &ts::BackgroundTask::completed, [&](bool ok) { result = ok; });
    // Two calls come from the first run and two from this one, so at four the work has been
    // entered and expiry interrupts it.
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
        // The task pointer is captured by value because the parameter is gone by the time the
        // expiration handler runs. Nothing else completes the task, so `expired` can be set only
        // by the budget running out.
        task->setExpirationHandler([&expired, task] {
            expired = true;
            task->setTaskCompleted(false);
        });
    });
    scheduler.fireForTesting(kId);
    EXPECT_TRUE(ts::test::waitUntil([&] { return expired; }, 2000));
}
