/*
 * Drives ReminderSyncService through its switch, with a scripted access prompt and a scripted sync
 * run, and reads back what it publishes: authorization, last sync and last error. Switching on
 * stores the setting, asks for access and, once granted, starts the run. The outcome may arrive
 * later, so the tests wait for it before they check the rest.
 */
#include "System/Preferences/Preferences.h"
#include "Tessaly/Sync/ReminderSyncService.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace reminder_sync_service_tests {

// Members are initialised in this order, so preferences, grant and asked exist before the service
// that uses them. The prompt reads grant when it is called, which lets a test choose the answer
// after construction.
struct ReminderSyncServiceTest : testing::Test {
    ts::Preferences preferences{QDir(ts::test::homeFolder()).filePath(QStringLiteral("preferences.json"))};
    bool grant = false;
    int asked = 0;
    ReminderSyncService service{preferences, [this]() -> QCoro::Task<bool> {
                                    ++asked;
                                    co_return grant;
                                }};
};

TEST_F(ReminderSyncServiceTest, SwitchingOnAsksForAccessAndReportsARefusal) {
    EXPECT_FALSE(service.isEnabled());  // absent means off
    service.setSyncEnabled(true);
    ASSERT_TRUE(ts::test::waitUntil([&] { return service.lastError().has_value(); }));
    EXPECT_EQ(*service.lastError(), QStringLiteral("Reminders access wasn't granted."));
    EXPECT_TRUE(preferences.boolValue(ReminderSyncService::enabledKey, false));  // stored before asking
    EXPECT_FALSE(service.isAuthorized());

    // Off changes nothing else: the error and the switch's history stay.
    service.setSyncEnabled(false);
    EXPECT_EQ(preferences.boolValue(ReminderSyncService::enabledKey), std::optional<bool>(false));
    EXPECT_TRUE(service.lastError().has_value());
    EXPECT_EQ(asked, 1);
}

TEST_F(ReminderSyncServiceTest, AGrantedSwitchRunsOneSyncWhoseOutcomeIsPublished) {
    int runs = 0;
    service.setSyncRun([&](ReminderSyncService& s) -> QCoro::Task<void> {
        ++runs;
        s.recordSync(QDateTime(QDate(2024, 5, 6), QTime(10, 0), Qt::UTC));
        co_return;
    });
    // Recorded first so that the completed sync has an error to clear.
    service.recordError(QStringLiteral("earlier failure"));
    grant = true;
    service.setSyncEnabled(true);
    ASSERT_TRUE(ts::test::waitUntil([&] { return runs == 1; }));
    EXPECT_TRUE(service.isAuthorized());
    EXPECT_TRUE(service.lastSync().has_value());
    EXPECT_FALSE(service.lastError().has_value());  // a completed sync clears it

    service.setSyncEnabled(false);
    ts::test::run(service.syncNow());  // no sync while switched off
    EXPECT_EQ(runs, 1);
}

}  // namespace reminder_sync_service_tests
