// A dose reminder reaches the desktop notification server: python3-dbusmock's
// notification daemon on a private session bus started for this test.
#include "Tessaly/Organizer/MedicationStore.h"

#include "System/Foundation/Calendar.h"
#include "tests/Design/StoreFixture.h"
#include "tests/Support/MinuteAheadDelivery.h"

#include <gtest/gtest.h>

TEST(MedicationReminderDelivery, ADoseDueInAFewSecondsReachesTheNotificationServer) {
    ts::test::NotificationServer server(QStringLiteral("medication-reminder-test"));
    server.start();
    // Without a running server nothing could receive the reminder, so the rest can't be checked.
    if (!server.isRunning()) TS_PEER_MISSING("dbus-daemon and python3-dbusmock");
    design_test::ProtectedStore protectedStore;
    ts::test::MinuteAheadDelivery delivery(server, protectedStore.protection);

    MedicationStore meds(true, &protectedStore.store);
    Medication medication;
    medication.name = QStringLiteral("Metformin");
    // The dose takes its hour and minute from the moment the delivery helper waits for, so the
    // reminder's next firing falls exactly on it.
    const ts::DateComponents local = ts::Calendar::components(delivery.minute);
    medication.times = {{local.hour, local.minute}};
    meds.upsert(medication);
    // The first number is the slot and the second the weekday, with 0 for every day.
    const QString id = QStringLiteral("tessaly.med.0.0");
    // Checked before waiting, so a scheduling error shows up here and not as a missing
    // notification.
    ASSERT_EQ(delivery.center.nextFireDate(id), delivery.minute);

    const auto calls = delivery.deliverAtMinute(id);
    ASSERT_TRUE(calls);
    // One slot must give exactly one notification, even though the trigger repeats.
    ASSERT_EQ(calls->size(), 1);
    EXPECT_EQ(calls->first().summary,
              QStringLiteral("Medication · ") + doseTimeText(local.hour, local.minute, delivery.minute));
    EXPECT_EQ(calls->first().body, QStringLiteral("Time for your medication. Open Tessaly to mark taken."));
    // It repeats daily.
    EXPECT_EQ(delivery.center.nextFireDate(id), ts::Calendar::addDays(delivery.minute, 1));
}
