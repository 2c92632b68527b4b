// A dose reminder reaches the desktop notification server: python3-dbusmock's
// notification daemon on a private session bus started for this test.
#include "Tessaly/Organizer/MedicationStore.h"

#include "System/Foundation/Calendar.h"
#include "System/Notifications/NotificationCenter.h"
#include "System/Preferences/Preferences.h"
#include "tests/Design/StoreFixture.h"
#include "tests/Support/NotificationServer.h"

#include <gtest/gtest.h>

using namespace ts::notifications;

TEST(MedicationReminderDelivery, ADoseDueInAFewSecondsReachesTheNotificationServer) {
    ts::test::NotificationServer server(QStringLiteral("medication-reminder-test"));
    server.start();
    if (!server.isRunning()) TS_PEER_MISSING("dbus-daemon and python3-dbusmock");

    design_test::ProtectedStore protectedStore;
    // The application's clock: a few seconds before the dose's minute.
    QDateTime clock = QDateTime::currentDateTimeUtc();
    QDateTime minute = clock.addSecs(60 - clock.time().second());
    minute = minute.addMSecs(-minute.time().msec());
    clock = minute.addSecs(-3);
    NotificationCenter center(NotificationCenter::Options{NotificationCenter::defaultFolder(), nullptr,
                                                          [&clock] { return clock; }, server.address(),
                                                          &protectedStore.protection});
    NotificationCenter::setSharedForTesting(&center);
    ts::Preferences::standard().set(QStringLiteral("notifications.authorizationStatus"), QStringLiteral("authorized"));
    QStringList delivered;
    QObject::connect(&center, &NotificationCenter::delivered, [&](const QString& id) { delivered << id; });

    MedicationStore meds(true, &protectedStore.store);
    Medication medication;
    medication.name = QStringLiteral("Metformin");
    const ts::DateComponents local = ts::Calendar::components(minute);
    medication.times = {{local.hour, local.minute}};
    meds.upsert(medication);
    const QString id = QStringLiteral("tessaly.med.0.0");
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
    EXPECT_EQ(calls[0].summary, QStringLiteral("Medication · ") + doseTimeText(local.hour, local.minute, minute));
    EXPECT_EQ(calls[0].body, QStringLiteral("Time for your medication. Open Tessaly to mark taken."));
    // It repeats daily.
    EXPECT_EQ(center.nextFireDate(id), ts::Calendar::addDays(minute, 1));
    NotificationCenter::setSharedForTesting(nullptr);
}
