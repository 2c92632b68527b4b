/*
 * Runs coroutines that wait on sleepFor and a CancellationToken, and checks how each wait ends: by
 * its timer, by a cancel that throws CancelledError, or while the event loop settles after it
 * stopped. A helper turns the first two endings into text the tests can compare.
 */
#include "System/Foundation/Cancellation.h"
#include "System/Lifecycle/TerminationSignals.h"
#include "tests/Support/TestSupport.h"

#include <QCoro/QCoroFuture>
#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

using namespace ts;

namespace {
// The token is taken by value, so the coroutine frame holds its own copy across the wait; callers
// pass temporaries.
QCoro::Task<QString> waitAndReport(int msecs, CancellationToken token) {
    try {
        co_await sleepFor(msecs, token);
        co_return QStringLiteral("finished");
    } catch (const CancelledError&) {
        co_return QStringLiteral("cancelled");
    }
}
}  // namespace

TEST(Cancellation, CancelWakesTheWaitAndThrowsCancelledError) {
    CancellationSource source;
    QTimer::singleShot(20, [&] { source.cancel(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(test::run(waitAndReport(10000, source.token())), QStringLiteral("cancelled"));
    // Far below the 10 seconds of the wait, so only a real wake-up passes.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_THROW(source.token().check(), CancelledError);
}

TEST(Cancellation, UncancelledWaitFinishes) {
    CancellationSource source;
    EXPECT_EQ(test::run(waitAndReport(5, source.token())), QStringLiteral("finished"));
    EXPECT_EQ(test::run(waitAndReport(5, CancellationToken())), QStringLiteral("finished"));
    int calls = 0;
    // A second cancel must not run the callback again.
    source.token().onCancel([&] { ++calls; });
    source.cancel();
    source.cancel();
    EXPECT_EQ(calls, 1);
}

// The event loop stopped while one coroutine waited on a timer and another on a worker:
// settling lets both finish, so their frames are freed.
TEST(Cancellation, WaitsDueAsTheLoopStopsFinishWhenItSettles) {
    bool timerDone = false;
    bool workerDone = false;
    // The closure holds the captures, not the coroutine frame, so it must outlive the task it
    // starts.
    const auto afterTimer = [&]() -> QCoro::Task<void> {
        co_await sleepFor(0);
        timerDone = true;
    };
    const auto afterWorker = [&]() -> QCoro::Task<void> {
        QFuture<int> work = QtConcurrent::run([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            return 1;
        });
        co_await work;
        workerDone = true;
    };
    QCoro::Task<void> first = afterTimer();
    QCoro::Task<void> second = afterWorker();
    // Both coroutines have started but are suspended, as nothing has run the event loop yet.
    EXPECT_FALSE(timerDone || workerDone);
    settleAfterQuit(5000);
    EXPECT_TRUE(timerDone);
    EXPECT_TRUE(workerDone);
}
