#include "Tessaly/Design/Screens/FirstFrame.h"

#include "System/Foundation/WorkerPool.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <memory>
#include <gtest/gtest.h>

// Work waits for the window's first paint, runs right after it, runs at once afterwards,
// and is dropped with its context.
TEST(FirstFrame, WorkWaitsForTheFirstPaintOfTheWindow) {
    QWidget window;
    auto* child = new QWidget(&window);
    int early = 0, late = 0, dropped = 0;
    auto context = std::make_unique<QObject>();
    ts::design::afterFirstFrame(child, &window, [&] { ++early; });
    ts::design::afterFirstFrame(&window, context.get(), [&] { ++dropped; });
    context.reset();
    EXPECT_FALSE(ts::design::hasPaintedFirstFrame(child));
    QCoreApplication::processEvents();
    EXPECT_EQ(early, 0) << "nothing painted yet";

    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return early == 1; }, 5000));
    EXPECT_TRUE(ts::design::hasPaintedFirstFrame(child));
    ts::design::afterFirstFrame(child, &window, [&] { ++late; });
    EXPECT_EQ(late, 1) << "at once after the first frame";
    QTest::qWait(20);
    EXPECT_EQ(early, 1);
    EXPECT_EQ(dropped, 0);
}

// Work for "after the first frame, if one is awaited": at once when none is, after the
// awaited window's first paint when one is, and released when that window goes unpainted.
TEST(FirstFrame, PendingWorkWaitsOnlyWhileAWindowAwaitsItsFirstFrame) {
    int ran = 0;
    QObject context;
    ts::design::afterPendingFirstFrame(&context, [&] { ++ran; });
    EXPECT_EQ(ran, 1) << "no window awaits a frame: at once";

    {
        auto window = std::make_unique<QWidget>();
        ts::design::afterFirstFrame(window.get(), window.get(), [] {});
        ts::design::afterPendingFirstFrame(&context, [&] { ++ran; });
        QCoreApplication::processEvents();
        EXPECT_EQ(ran, 1) << "the window has not painted";
        window->resize(200, 100);
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ran == 2; }, 5000));
        ts::design::afterPendingFirstFrame(&context, [&] { ++ran; });
        EXPECT_EQ(ran, 3) << "painted: at once again";
    }

    {
        auto unpainted = std::make_unique<QWidget>();
        ts::design::afterFirstFrame(unpainted.get(), unpainted.get(), [] {});
        auto dropped = std::make_unique<QObject>();
        ts::design::afterPendingFirstFrame(&context, [&] { ++ran; });
        ts::design::afterPendingFirstFrame(dropped.get(), [&] { ran += 100; });
        dropped.reset();
        unpainted.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ran == 4; }, 5000)) << "released with the window";
        QTest::qWait(20);
        EXPECT_EQ(ran, 4) << "work of a context that is gone never runs";
        ts::design::afterPendingFirstFrame(&context, [&] { ++ran; });
        EXPECT_EQ(ran, 5);
    }
}

// The work a first frame releases runs one item a turn of the event loop: what the first
// item queues runs before the second item.
TEST(FirstFrame, ReleasedWorkRunsOneItemATurn) {
    auto window = std::make_unique<QWidget>();
    QStringList order;
    QObject context;
    ts::design::afterFirstFrame(window.get(), &context, [&] {
        order << QStringLiteral("first");
        QTimer::singleShot(0, &context, [&] { order << QStringLiteral("queued by the first"); });
    });
    ts::design::afterFirstFrame(window.get(), &context, [&] { order << QStringLiteral("second"); });
    window->resize(200, 100);
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 3; }, 5000));
    EXPECT_EQ(order,
              (QStringList{QStringLiteral("first"), QStringLiteral("queued by the first"), QStringLiteral("second")}));
}

namespace {

// Whether a read for `store` is made and handed over in the first turn after it is asked for.
bool handedOverInTheNextTurn(QObject& store) {
    bool published = false;
    ts::readOnWorker(
        &store, [] { return 7; }, [&](QObject&, int) { published = true; });
    ts::workerPool().waitForDone();
    QCoreApplication::processEvents();
    return published;
}

}  // namespace

// A store's read that comes back while the window's first frame is awaited is handed over
// after that frame's paint, not ahead of it; with no frame awaited, as soon as it comes.
TEST(FirstFrame, ReadsComeAfterTheAwaitedFirstFrame) {
    ts::setFirstFrameGate(&ts::design::afterPendingFirstFrame);
    QObject store;
    {
        QWidget window;
        window.resize(200, 100);
        ts::design::awaitFirstFrame(&window);
        bool paintedFirst = false, published = false;
        // The result is on the main thread's queue before the window's paint is.
        ts::readOnWorker(
            &store, [] { return 7; },
            [&](QObject&, int) {
                paintedFirst = ts::design::hasPaintedFirstFrame(&window);
                published = true;
            });
        ts::workerPool().waitForDone();
        window.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return published; }, 5000));
        EXPECT_TRUE(paintedFirst) << "handed over ahead of the first paint";
    }
    EXPECT_TRUE(handedOverInTheNextTurn(store)) << "no frame awaited: in the first turn after it came";
    ts::setFirstFrameGate(nullptr);
}

// Reads asked for while held start only on the release; one whose owner is gone by then
// is never made; once released, reads start at once.
TEST(FirstFrame, HeldReadsStartOnTheRelease) {
    std::atomic<int> reads = 0;
    QList<int> published;
    QObject store;
    auto gone = std::make_unique<QObject>();
    bool goneRead = false;
    ts::holdReads();
    for (int i = 1; i <= 3; ++i)
        ts::readOnWorker(
            &store,
            [i, &reads] {
                ++reads;
                return i;
            },
            [&](QObject&, int value) { published.append(value); });
    ts::readOnWorker(
        gone.get(),
        [&goneRead] {
            goneRead = true;
            return 0;
        },
        [](QObject&, int) {});
    gone.reset();
    ts::workerPool().waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(reads, 0) << "a held read was made";

    ts::releaseHeldReads();
    ASSERT_TRUE(QTest::qWaitFor([&] { return published.size() == 3; }, 5000));
    QList<int> sorted = published;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (QList<int>{1, 2, 3}));
    ts::workerPool().waitForDone();
    EXPECT_FALSE(goneRead) << "read for an owner that is gone";

    EXPECT_TRUE(handedOverInTheNextTurn(store)) << "a read after the release was held";
}
