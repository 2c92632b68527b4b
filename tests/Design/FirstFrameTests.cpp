#include "Tessaly/Design/Screens/FirstFrame.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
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
