// A habit reminder reaches the desktop notification server: python3-dbusmock's
// notification daemon on a private session bus started for this test.
#include "Tessaly/Life/HabitTracker.h"

#include "System/Foundation/Calendar.h"
#include "tests/Design/StoreFixture.h"
#include "tests/Support/MinuteAheadDelivery.h"

#include <gtest/gtest.h>

TEST(HabitReminderDelivery, AReminderDueInAFewSecondsReachesTheNotificationServer) {
    ts::test::NotificationServer server(QStringLiteral("habit-reminder-test"));
    server.start();
    if (!server.isRunning()) TS_PEER_MISSING("dbus-daemon and python3-dbusmock");
    design_test::ProtectedStore protectedStore;
    ts::test::MinuteAheadDelivery delivery(server, protectedStore.protection);

    HabitTracker tracker(
        protectedStore.store, [&delivery] { return delivery.clock; },
        [](CorvaneAIClient::Request) -> QCoro::Task<CorvaneAIResponse> { co_return CorvaneAIResponse{}; });
    Habit habit;
    habit.name = QStringLiteral("Stretch");
    habit.frequency = HabitFrequency::weekdays;
    habit.reminderTime = delivery.minute;
    ASSERT_FALSE(tracker.addHabit(habit));
    const QString id = QStringLiteral("habit_") + ts::json::uuidText(habit.id);
    ASSERT_EQ(delivery.center.nextFireDate(id), delivery.minute);

    const auto calls = delivery.deliverAtMinute(id);
    ASSERT_TRUE(calls);
    ASSERT_EQ(calls->size(), 1);
    EXPECT_EQ(calls->first().summary, QStringLiteral("Stretch"));
    EXPECT_EQ(calls->first().body, HabitTracker::reminderBody);
    // It repeats: the next one is a day later, weekend or not.
    EXPECT_EQ(delivery.center.nextFireDate(id), ts::Calendar::addDays(delivery.minute, 1));
}
