#include "System/Foundation/Cancellation.h"
#include "tests/Support/TestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace ts;

namespace {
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
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_THROW(source.token().check(), CancelledError);
}

TEST(Cancellation, UncancelledWaitFinishes) {
    CancellationSource source;
    EXPECT_EQ(test::run(waitAndReport(5, source.token())), QStringLiteral("finished"));
    EXPECT_EQ(test::run(waitAndReport(5, CancellationToken())), QStringLiteral("finished"));
    int calls = 0;
    source.token().onCancel([&] { ++calls; });
    source.cancel();
    source.cancel();
    EXPECT_EQ(calls, 1);
}
