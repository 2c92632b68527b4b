// The health data section: its three states, the summary line and the sleep line.
#include "System/Foundation/Calendar.h"
#include "System/Health/HealthStore.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Connections/Screens/HealthSection.h"
#include "Tessaly/Life/HealthDataService.h"
#include "tests/ConnectionsScreens/ScreenHelpers.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace connections_test;

namespace {

using State = AppleHealthSection::State;

}  // namespace

TEST(HealthSection, ThreeStates) {
    ts::Preferences prefs(QDir(ts::test::homeFolder()).filePath(QStringLiteral("health-states.json")));
    // Set to true so that the unavailable state below cannot be explained by a preference that is
    // switched off.
    prefs.set(HealthDataService::enabledKey, true);

    // No health data on this computer: unavailable, whatever the preference says.
    HealthDataService linux(ts::health::HealthStore::shared(), prefs);
    AppleHealthSection unavailable(linux);
    EXPECT_EQ(unavailable.state(), State::unavailable);
    EXPECT_FALSE(shown(unavailable.connectButton()));
    EXPECT_FALSE(shown(unavailable.errorLabel()));

    // With data: connected per the preference, then stopped, then connected again.
    ts::health::SampleHealthStore store;
    // A fixed noon, used for the sample, the service's clock and therefore the averages, so the
    // result does not depend on the day of the run.
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
    // This setting is shared by the process, and the last line of the test hands back a
    // default-constructed zone.
    ts::Calendar::setDefaultTimeZone(QTimeZone::utc());
    store.quantities << ts::health::QuantitySample{ts::health::Quantity::stepCount, 8432, now.addSecs(-3600),
                                                   now.addSecs(-1800)};
    // The service gets the same preferences as the one above, still enabled, so the section starts
    // out connected without asking for access.
    HealthDataService health(store, prefs, nullptr, [now] { return now; });
    AppleHealthSection section(health);
    EXPECT_EQ(section.state(), State::connected);
    EXPECT_TRUE(shown(section.menuButton()));
    EXPECT_EQ(section.summaryLabel()->text(), QString());  // nothing read yet

    section.stopUsing();
    // Stopping writes the choice to the preferences as well, as checked below, so it outlasts this
    // section.
    EXPECT_EQ(section.state(), State::notConnected);
    EXPECT_TRUE(shown(section.connectButton()));
    EXPECT_FALSE(prefs.boolValue(HealthDataService::enabledKey, false));

    section.connectButton()->click();
    // Connecting reads the store asynchronously. The sync time is set once the read is over, and
    // the summary text depends on it.
    ts::test::waitUntil([&] { return health.lastSync().has_value(); }, 30000);
    EXPECT_EQ(section.state(), State::connected);
    // Checks the wording around the number and leaves the average itself open.
    EXPECT_TRUE(section.summaryLabel()->text().contains(QStringLiteral(" steps/day · synced ")))
        << section.summaryLabel()->text().toStdString();
    // The store holds steps and no sleep samples, so there are no added nights to report and the
    // line stays hidden.
    EXPECT_FALSE(shown(section.nightsLabel()));
    ts::test::saveScreenshot(section, QStringLiteral("health-section-connected"));

    // A failed connect shows the service's error in orange, still not connected.
    section.stopUsing();
    // Set after stopUsing(), so that the attempt starts from the unconnected state and a refusal
    // has to leave it there.
    store.failAuthorization = true;
    section.connectHealth();
    ts::test::waitUntil([&] { return health.lastError().has_value(); }, 30000);
    EXPECT_EQ(section.state(), State::notConnected);
    EXPECT_TRUE(shown(section.errorLabel()));
    EXPECT_EQ(section.errorLabel()->text(), *health.lastError());
    ts::Calendar::setDefaultTimeZone(QTimeZone());
}

TEST(HealthSection, SummaryAndSleepLines) {
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
    // The locale is passed in because it decides the digit grouping: "8,432" needs the English
    // separator.
    const QString en = QStringLiteral("en_US");
    // Fractions are cut, not rounded: 8432.9 steps give 8,432, and 95.5 minutes below give 95.
    EXPECT_EQ(AppleHealthSection::summaryLine(8432.9, false, 0, std::nullopt, now, en), "8,432 steps/day");
    EXPECT_EQ(AppleHealthSection::summaryLine(std::nullopt, true, 95.5, std::nullopt, now, en),
              "95 workout min this week");
    // The flag decides whether workouts are mentioned, not the minutes: 95.5 with false gives no
    // text. With no steps and no sync either, the line is empty.
    EXPECT_EQ(AppleHealthSection::summaryLine(std::nullopt, false, 95.5, std::nullopt, now, en), "");
    // The parts are joined with a middle dot in a fixed order, and 300 seconds become "5 minutes
    // ago".
    EXPECT_EQ(AppleHealthSection::summaryLine(12000, true, 30, now.addSecs(-300), now, en),
              "12,000 steps/day · 30 workout min this week · synced 5 minutes ago");

    // Zero gives an empty line instead of "0 nights", and one night takes the singular.
    EXPECT_EQ(AppleHealthSection::nightsLine(0), "");
    EXPECT_EQ(AppleHealthSection::nightsLine(1), "Added 1 night of sleep you hadn't logged.");
    EXPECT_EQ(AppleHealthSection::nightsLine(2), "Added 2 nights of sleep you hadn't logged.");
}
