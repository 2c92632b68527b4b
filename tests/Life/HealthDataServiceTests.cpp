/*
 * Follows connect() through its three outcomes: no health data, a refused request and a granted
 * one. None of them throws to the caller; the result is read from lastError() and isConnected().
 */
#include "System/Health/HealthStore.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Life/HealthDataService.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// A health store with data, whose request succeeds or fails as the test says.
class ScriptedHealthStore : public ts::health::HealthStore {
public:
    bool fails = false;
    // Counts refused requests as well, so the final 2 shows that a refusal does not stop the next
    // connect() from asking again.
    int requests = 0;
    bool isHealthDataAvailable() const override { return true; }
    QCoro::Task<void> requestReadAuthorization() override {
        ++requests;
        if (fails) throw ts::UserFacingError(QStringLiteral("The request was refused."));
        co_return;
    }
};

}  // namespace

TEST(HealthDataService, ConnectStatesOnAndOffThisComputer) {
    ts::Preferences prefs(QDir(ts::test::homeFolder()).filePath(QStringLiteral("p.json")));

    HealthDataService linux(ts::health::HealthStore::shared(), prefs);
    EXPECT_FALSE(linux.isHealthDataAvailable());
    ts::test::run(linux.connect());
    EXPECT_EQ(linux.lastError(), QStringLiteral("Health data isn't available on this computer."));
    EXPECT_FALSE(linux.isConnected());

    ScriptedHealthStore store;
    store.fails = true;
    HealthDataService service(store, prefs);
    ts::test::run(service.connect());
    EXPECT_EQ(service.lastError(), QStringLiteral("Couldn't connect to health data: The request was refused."));
    // Both services share these preferences, so this also shows that neither failed attempt stored
    // the switch.
    EXPECT_FALSE(prefs.contains(HealthDataService::enabledKey));

    // A later success must clear the old message as well as connect.
    store.fails = false;
    ts::test::run(service.connect());
    EXPECT_EQ(service.lastError(), std::nullopt);
    EXPECT_TRUE(service.isConnected());
    EXPECT_EQ(store.requests, 2);
}
