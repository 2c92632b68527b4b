// A habit reminder reaches the desktop notification server: python3-dbusmock's
// notification daemon on a private session bus started for this test.
#include "Tessaly/Life/HabitTracker.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/Calendar.h"
#include "System/Keychain/Keychain.h"
#include "System/Notifications/NotificationCenter.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/SecureStore.h"
#include "tests/Support/NotificationServer.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace ts::notifications;

TEST(HabitReminderDelivery, AReminderDueInAFewSecondsReachesTheNotificationServer) {
    ts::test::NotificationServer server(QStringLiteral("habit-reminder-test"));
    server.start();
    if (!server.isRunning()) TS_PEER_MISSING("dbus-daemon and python3-dbusmock");

    const QString home = ts::test::homeFolder();
    ts::Preferences preferences{QDir(home).filePath(QStringLiteral("config/preferences.json"))};
    ts::Keychain keychain{std::make_shared<ts::MemoryKeychainBackend>()};
    ts::FileProtection protection{keychain, QStringLiteral("app.test.dataprotection")};
    SecureStore store{QDir(home).filePath(QStringLiteral("data/SecureData")), preferences, protection,
                      [](auto, auto) {}};

    // The application's clock: a few seconds before the habit's minute.
    QDateTime clock = QDateTime::currentDateTimeUtc();
    QDateTime minute = clock.addSecs(60 - clock.time().second());
    minute = minute.addMSecs(-minute.time().msec());
    clock = minute.addSecs(-3);
    NotificationCenter center(NotificationCenter::Options{NotificationCenter::defaultFolder(), nullptr,
                                                          [&clock] { return clock; }, server.address(), &protection});
    NotificationCenter::setSharedForTesting(&center);
    ts::Preferences::standard().set(QStringLiteral("notifications.authorizationStatus"), QStringLiteral("authorized"));
    QStringList delivered;
    QObject::connect(&center, &NotificationCenter::delivered, [&](const QString& id) { delivered << id; });

    HabitTracker tracker(
        store, [&clock] { return clock; },
        [](CorvaneAIClient::Request) -> QCoro::Task<CorvaneAIResponse> { co_return CorvaneAIResponse{}; });
    Habit habit;
    habit.name = QStringLiteral("Stretch");
    habit.frequency = HabitFrequency::weekdays;
    habit.reminderTime = minute;
    ASSERT_FALSE(tracker.addHabit(habit));
    const QString id = QStringLiteral("habit_") + ts::json::uuidText(habit.id);
    ASSERT_EQ(center.nextFireDate(id), minute);

    const auto before = server.notifyCalls().size();
    center.deliverDueNotifications();
    EXPECT_TRUE(delivered.isEmpty());  // not yet
    clock = minute;
    center.deliverDueNotifications();
    ASSERT_TRUE(ts::test::waitUntil([&] { return delivered.contains(id); }));
    ASSERT_TRUE(ts::test::waitUntil([&] { return server.notifyCalls().size() > before; }));
    const auto calls = server.notifyCalls().mid(before);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].summary, QStringLiteral("Stretch"));
    EXPECT_EQ(calls[0].body, HabitTracker::reminderBody);
    // It repeats: the next one is a day later, weekend or not.
    EXPECT_EQ(center.nextFireDate(id), ts::Calendar::addDays(minute, 1));
    NotificationCenter::setSharedForTesting(nullptr);
}
