#include "Tessaly/Design/Screens/QuietTurn.h"

#include "Tessaly/Design/Screens/FirstFrame.h"

#include <QCoreApplication>
#include <QTimer>
#include <ctime>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

std::chrono::nanoseconds processorTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Work of the UI thread: processor time, which only working makes pass.
void work(std::chrono::nanoseconds length) {
    const auto end = processorTime() + length;
    volatile unsigned spin = 0;
    while (processorTime() < end) spin = spin + 1;
}

// A pass of posted events, as one turn of the event loop delivers them.
void pass() { QCoreApplication::sendPostedEvents(); }

}  // namespace

class QuietTurn : public testing::Test {
protected:
    void SetUp() override { ts::design::setQuietTurnBudget(std::chrono::milliseconds(2)); }
    void TearDown() override {
        ts::design::setQuietTurnBudget(std::chrono::microseconds(0));
        pass();
        pass();
    }
};

// A step runs in the next pass unless the UI thread worked past the budget in that pass
// before its turn; then it waits for a quiet pass, at most four passes, and never once its
// context is gone. Without a budget it runs in the next pass, busy or not.
TEST_F(QuietTurn, StepsWaitForAQuietPassBoundedAndDropWithTheirContext) {
    QObject context;
    int ran = 0;

    ts::design::inQuietTurn(&context, [&] { ++ran; });
    EXPECT_EQ(ran, 0) << "not in the caller's pass";
    pass();
    EXPECT_EQ(ran, 1) << "a quiet pass runs it";

    // Work queued ahead of the step, in the same pass.
    QTimer::singleShot(0, &context, [] { work(4ms); });
    ts::design::inQuietTurn(&context, [&] { ++ran; });
    pass();
    EXPECT_EQ(ran, 1) << "the pass had worked 4 ms when the step's turn came";
    pass();
    EXPECT_EQ(ran, 2) << "the next, quiet pass runs it";

    // Under the budget, the step runs in that pass.
    QTimer::singleShot(0, &context, [] { work(200us); });
    ts::design::inQuietTurn(&context, [&] { ++ran; });
    pass();
    EXPECT_EQ(ran, 3);

    // Every pass busy: a job that queues itself again ahead of the step each pass.
    bool busy = true;
    std::function<void()> busyPass = [&] {
        work(3ms);
        if (busy) QTimer::singleShot(0, &context, busyPass);
    };
    QTimer::singleShot(0, &context, busyPass);
    ts::design::inQuietTurn(&context, [&] { ++ran; });
    int passes = 0;
    while (ran == 3 && passes < 10) {
        pass();
        ++passes;
    }
    busy = false;
    EXPECT_EQ(ran, 4);
    EXPECT_EQ(passes, 5) << "four passes deferred, then run in a busy pass";
    pass();

    // The context goes while the step waits.
    auto gone = std::make_unique<QObject>();
    QTimer::singleShot(0, &context, [] { work(4ms); });
    ts::design::inQuietTurn(gone.get(), [&] { ran += 100; });
    pass();
    gone.reset();
    ts::design::inQuietTurn(nullptr, [&] { ran += 100; });
    for (int i = 0; i < 6; ++i) pass();
    EXPECT_EQ(ran, 4) << "nothing runs for a context that is gone";

    // No budget: the next pass, however busy.
    ts::design::setQuietTurnBudget(0us);
    QTimer::singleShot(0, &context, [] { work(4ms); });
    ts::design::inQuietTurn(&context, [&] { ++ran; });
    pass();
    EXPECT_EQ(ran, 5);
}

// The gate results from other threads pass once the window is up: a quiet pass, never the
// caller's; a pass already busy when the turn comes hands it on to the next.
TEST_F(QuietTurn, ResultsAfterTheFirstFrameWaitForAQuietPass) {
    QObject context;
    int ran = 0;
    ts::design::afterPendingFirstFrameInQuietTurn(&context, [&] { ++ran; });
    EXPECT_EQ(ran, 0);
    pass();
    EXPECT_EQ(ran, 1);

    QTimer::singleShot(0, &context, [] { work(4ms); });
    ts::design::afterPendingFirstFrameInQuietTurn(&context, [&] { ++ran; });
    pass();
    EXPECT_EQ(ran, 1) << "the pass had worked 4 ms";
    pass();
    EXPECT_EQ(ran, 2);

    // The plain form runs it at once, busy or not.
    ts::design::afterPendingFirstFrame(&context, [&] { ++ran; });
    EXPECT_EQ(ran, 3);
}
