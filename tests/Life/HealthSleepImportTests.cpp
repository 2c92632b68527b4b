/*
 * Covers the way from raw health samples to sleep logs and daily series. Sleep samples are first
 * reduced to asleep intervals, these are joined into one night per wake day, and each night is
 * added to the wellness agent unless its day already has a log. The health service runs that
 * import as part of a sync, next to its series for steps, heart rate variability, mindful minutes
 * and workouts. The last tests therefore look at the service's own values and at the agent's logs
 * together.
 */
#include "Tessaly/Life/HealthSleepImport.h"

#include "System/Health/HealthStore.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Life/HealthDataService.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Platform/DataNotices.h"
#include "tests/Secretary/SecretaryFixture.h"

namespace sleep_import_tests {

using HealthSleepImport::Interval;
using HealthSleepImport::Night;
using secretary_fixture::berlin;
namespace health = ts::health;

// Berlin wall time in 2024 as a UTC instant, so hours between two results are real elapsed hours,
// also over a clock change.
QDateTime sleepAt(int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(2024, month, day), QTime(hour, minute), berlin()).toUTC();
}

// Berlin midnight, the form in which a night names its wake day and a series its days.
QDateTime dayOf(int month, int day) { return sleepAt(month, day, 0); }

// The agent shares the fixture's store, preferences and clock, so logs it writes can be read back
// with stored(). Its engine only gives empty answers, as no test here asks it anything.
struct SleepImportTest : secretary_fixture::SecretaryFixture {
    std::unique_ptr<HealthWellnessAgent> wellness;
    void SetUp() override {
        SecretaryFixture::SetUp();
        wellness = std::make_unique<HealthWellnessAgent>(
            store, preferences, clockFunction(),
            [](CorvaneAIClient::Request) -> QCoro::Task<CorvaneAIResponse> { co_return CorvaneAIResponse{}; });
    }
};

}  // namespace sleep_import_tests
using namespace sleep_import_tests;

TEST_F(SleepImportTest, NightsAreTheUnionOfTheirIntervals) {
    // Bedtime is the earliest start, wake the latest end, and hours the time covered by at least
    // one interval. Overlap counts once: 23:00 to 06:00 with 23:30 to 06:30 is 7.5 hours and not
    // 14. Gaps do not count: 23:00 to 06:00 plus 10:30 to 12:00 is 8.5 hours, although 13 lie
    // between bedtime and wake. The end of an interval picks its day, so one ending at 12:00
    // belongs to that day and one ending at 18:30 to the next.
    struct Case {
        const char* what;
        QList<Interval> intervals;
        QList<Night> nights;
    } cases[] = {
        {"two pieces across midnight",
         {{sleepAt(5, 1, 23, 30), sleepAt(5, 2, 2)}, {sleepAt(5, 2, 2, 10), sleepAt(5, 2, 7)}},
         {{dayOf(5, 2), sleepAt(5, 1, 23, 30), sleepAt(5, 2, 7), 2.5 + 4 + 5.0 / 6}}},
        {"phone and watch overlapping",
         {{sleepAt(5, 1, 23), sleepAt(5, 2, 6)}, {sleepAt(5, 1, 23, 30), sleepAt(5, 2, 6, 30)}},
         {{dayOf(5, 2), sleepAt(5, 1, 23), sleepAt(5, 2, 6, 30), 7.5}}},
        {"one inside the other, in any order",
         {{sleepAt(5, 2, 1), sleepAt(5, 2, 3)},
          {sleepAt(5, 1, 22), sleepAt(5, 2, 6)},
          {sleepAt(5, 2, 5), sleepAt(5, 2, 7)}},
         {{dayOf(5, 2), sleepAt(5, 1, 22), sleepAt(5, 2, 7), 9}}},
        {"an afternoon nap is left out", {{sleepAt(5, 2, 13), sleepAt(5, 2, 14, 30)}}, {}},
        {"a late-morning nap joins that day's night",
         {{sleepAt(5, 1, 23), sleepAt(5, 2, 6)}, {sleepAt(5, 2, 10, 30), sleepAt(5, 2, 12)}},
         {{dayOf(5, 2), sleepAt(5, 1, 23), sleepAt(5, 2, 12), 8.5}}},
        {"sleep ending in the evening counts for the next day",
         {{sleepAt(5, 2, 16), sleepAt(5, 2, 18, 30)}, {sleepAt(5, 2, 19), sleepAt(5, 2, 20)}},
         {{dayOf(5, 3), sleepAt(5, 2, 16), sleepAt(5, 2, 20), 3.5}}},
        {"55 minutes are dropped, 60 pass",
         {{sleepAt(5, 1, 2), sleepAt(5, 1, 2, 55)}, {sleepAt(5, 2, 3), sleepAt(5, 2, 4)}},
         {{dayOf(5, 2), sleepAt(5, 2, 3), sleepAt(5, 2, 4), 1}}},
        {"ends at or before their start",
         {{sleepAt(5, 2, 3), sleepAt(5, 2, 3)}, {sleepAt(5, 2, 4), sleepAt(5, 2, 3)}},
         {}},
        // Berlin's clock goes back at 03:00 on 27 October: 23:00 to 07:00 is nine hours.
        {"a night over the clock change",
         {{sleepAt(10, 26, 23), sleepAt(10, 27, 7)}},
         {{dayOf(10, 27), sleepAt(10, 26, 23), sleepAt(10, 27, 7), 9}}},
    };
    for (const Case& c : cases) {
        const QList<Night> nights = HealthSleepImport::nights(c.intervals);
        // The sizes must agree before the loop indexes both lists; a mismatch ends the test here.
        ASSERT_EQ(nights.size(), c.nights.size()) << c.what;
        for (qsizetype i = 0; i < nights.size(); ++i) {
            EXPECT_EQ(nights[i].wakeDay, c.nights[i].wakeDay) << c.what;
            EXPECT_EQ(nights[i].bedtime, c.nights[i].bedtime) << c.what;
            EXPECT_EQ(nights[i].wake, c.nights[i].wake) << c.what;
            // Hours such as 4 + 5/6 have no exact binary form, so they are compared with a small
            // tolerance.
            EXPECT_NEAR(nights[i].hours, c.nights[i].hours, 1e-9) << c.what;
        }
    }

    // Only asleep values count.
    const QList<health::CategorySample> samples{{health::sleep::inBed, sleepAt(5, 1, 22), sleepAt(5, 2, 7)},
                                                {health::sleep::awake, sleepAt(5, 2, 3), sleepAt(5, 2, 4)},
                                                {health::sleep::asleepDeep, sleepAt(5, 2, 1), sleepAt(5, 2, 2)},
                                                {health::sleep::asleepREM, sleepAt(5, 2, 2), sleepAt(5, 2, 3)},
                                                {9, sleepAt(5, 2, 4), sleepAt(5, 2, 5)}};
    // Time in bed, time awake and the value 9 are dropped. The two remaining intervals touch at
    // 02:00 but stay separate, since joining them is left to nights().
    EXPECT_EQ(HealthSleepImport::asleepIntervals(samples),
              (QList<Interval>{{sleepAt(5, 2, 1), sleepAt(5, 2, 2)}, {sleepAt(5, 2, 2), sleepAt(5, 2, 3)}}));
}

TEST_F(SleepImportTest, ImportAddsNewNightsOnceWithAQualityByHours) {
    // The hours sit on and just under the limits: 8.0 is excellent and 7.99 good, 5.0 is poor and
    // 4.99 terrible. Every span is eight hours long, so the quality and the duration must come
    // from the hours field and not from bedtime and wake.
    const QList<Night> nights{
        {dayOf(4, 28), sleepAt(4, 27, 23), sleepAt(4, 28, 7), 8.0},
        {dayOf(4, 29), sleepAt(4, 28, 23), sleepAt(4, 29, 7), 7.99},
        {dayOf(4, 30), sleepAt(4, 29, 23), sleepAt(4, 30, 7), 6.0},
        {dayOf(5, 1), sleepAt(4, 30, 23), sleepAt(5, 1, 7), 5.0},
        {dayOf(5, 2), sleepAt(5, 1, 23), sleepAt(5, 2, 7), 4.99},
        {dayOf(5, 3), sleepAt(5, 2, 23), sleepAt(5, 3, 7), 10},
    };
    wellness->logSleep(sleepAt(5, 2, 22), sleepAt(5, 3, 5), SleepQuality::poor);  // by hand: that day is taken
    EXPECT_EQ(HealthSleepImport::importNights(nights, *wellness), 5);
    const QList<SleepLog>& logs = wellness->sleepLogs();
    ASSERT_EQ(logs.size(), 6);
    const QList<SleepQuality> qualities{SleepQuality::excellent, SleepQuality::good, SleepQuality::fair,
                                        SleepQuality::poor, SleepQuality::terrible};
    // The log made by hand stays at index 0 and the imported nights follow in the order given,
    // hence the shift by one.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(logs[i + 1].quality, qualities[i]) << i;
        EXPECT_NEAR(logs[i + 1].duration, nights[i].hours, 1e-6);
        EXPECT_EQ(logs[i + 1].wakeTime, nights[i].wake);
    }
    EXPECT_EQ(ts::json::decode<QList<SleepLog>>(stored(HealthWellnessAgent::sleepKey))->size(), 6);
    // Every wake day has a log by now, so importing the same nights again adds nothing. This is
    // what lets each sync pass the same nights in again.
    EXPECT_EQ(HealthSleepImport::importNights(nights, *wellness), 0);
}

TEST_F(SleepImportTest, LinuxHasNoHealthDataAndSyncsDoNothing) {
    health::HealthStore& none = health::HealthStore::shared();
    EXPECT_FALSE(none.isHealthDataAvailable());
    EXPECT_EQ(none.authorizationState(), health::AuthorizationState::unavailable);
    HealthDataService service(none, preferences, wellness.get(), clockFunction());
    // Sets the switch directly, as if a connection had been made, so it is the missing health data
    // that stops even a forced sync.
    preferences.set(HealthDataService::enabledKey, true);
    ts::test::run(service.sync(true));
    EXPECT_FALSE(service.lastSync());
    EXPECT_TRUE(service.stepsByDay().isEmpty());
    EXPECT_FALSE(service.averageSteps7());
    ts::test::run(service.connect());
    EXPECT_EQ(service.lastError(), QStringLiteral("Health data isn't available on this computer."));
}

TEST_F(SleepImportTest, SyncReadsSeriesAndImportsNights) {
    health::SampleHealthStore source;
    using Q = health::Quantity;
    // Steps of one day are added up, 4000 + 2000 = 6000, while heart rate variability is averaged,
    // 40 and 50 giving 45. The sample of 0 steps creates no day for 5 May.
    source.quantities = {{Q::stepCount, 4000, sleepAt(5, 6, 8), sleepAt(5, 6, 9)},
                         {Q::stepCount, 2000, sleepAt(5, 6, 9), sleepAt(5, 6, 9, 30)},
                         {Q::stepCount, 0, sleepAt(5, 5, 9), sleepAt(5, 5, 10)},
                         {Q::stepCount, 9000, sleepAt(4, 28, 12), sleepAt(4, 28, 13)},  // before the week
                         {Q::heartRateVariability, 40, sleepAt(5, 5, 3), sleepAt(5, 5, 3)},
                         {Q::heartRateVariability, 50, sleepAt(5, 5, 4), sleepAt(5, 5, 4)}};
    source.categories = {
        {health::Category::mindfulSession, {0, sleepAt(5, 4, 8), sleepAt(5, 4, 8, 10)}},
        {health::Category::mindfulSession, {0, sleepAt(5, 4, 20), sleepAt(5, 4, 20, 5)}},
        {health::Category::sleepAnalysis, {health::sleep::asleepCore, sleepAt(5, 5, 23), sleepAt(5, 6, 6)}},
        {health::Category::sleepAnalysis,
         {health::sleep::asleepUnspecified, sleepAt(5, 5, 23, 30), sleepAt(5, 6, 6, 30)}}};
    source.workoutList = {{sleepAt(4, 29, 11, 0), 1800}, {sleepAt(4, 29, 9), 3600}};  // 6 d 23 h and 7 d 1 h ago
    HealthDataService service(source, preferences, wellness.get(), clockFunction());

    ts::test::run(service.sync(true));  // not connected: nothing
    EXPECT_FALSE(service.lastSync());
    // Connecting asks for permission once and then syncs by itself, which is why the last sync is
    // already set below.
    ts::test::run(service.connect());
    EXPECT_EQ(service.lastError(), std::nullopt);
    EXPECT_EQ(source.authorizationRequests, 1);
    EXPECT_EQ(service.lastSync(), clock);
    EXPECT_EQ(service.stepsByDay(), (HealthDataService::DaySeries{{dayOf(4, 28), 9000}, {dayOf(5, 6), 6000}}));
    // 28 April is in the series but outside the seven days, and days without steps are not counted
    // as zero: 6000 over one day and not over seven.
    EXPECT_EQ(service.averageSteps7(), 6000);
    EXPECT_EQ(service.hrvByDay(), (HealthDataService::DaySeries{{dayOf(5, 5), 45}}));
    EXPECT_TRUE(service.restingHRByDay().isEmpty());
    EXPECT_EQ(service.mindfulByDay(), (HealthDataService::DaySeries{{dayOf(5, 4), 15}}));
    EXPECT_EQ(service.workoutDays(), (QSet<QDateTime>{dayOf(4, 29)}));
    // The seven days are counted back from the present moment, 6 May 10:00, and not by calendar
    // day. The workout at 11:00 on 29 April is inside and gives 1800 s = 30 minutes; the one at
    // 09:00 is outside, though both fall on the same workout day.
    EXPECT_EQ(service.workoutMinutes7(), 30);
    EXPECT_EQ(service.importedNights(), 1);
    ASSERT_EQ(wellness->sleepLogs().size(), 1);
    EXPECT_EQ(wellness->sleepLogs()[0].duration, 7.5);  // phone and watch: the union

    // Throttled within 15 minutes unless forced; failing reads keep or clear their series.
    clock = clock.addSecs(600);
    // Ten minutes have passed, so the unforced sync returns without reading and the last sync
    // stays ten minutes old. The forced one does read, and it moves the time forward even though
    // quantities and categories fail.
    source.failQuantities = source.failCategories = true;
    ts::test::run(service.sync(false));
    EXPECT_EQ(service.lastSync(), clock.addSecs(-600));
    ts::test::run(service.sync(true));
    EXPECT_EQ(service.lastSync(), clock);
    EXPECT_EQ(service.stepsByDay().size(), 2);    // kept
    EXPECT_TRUE(service.hrvByDay().isEmpty());    // cleared
    EXPECT_EQ(service.mindfulByDay().size(), 1);  // kept
    EXPECT_EQ(service.importedNights(), 1);       // kept
    EXPECT_EQ(wellness->sleepLogs().size(), 1);

    // Disconnecting clears the steps, the workouts and the time of the last sync, but the mindful
    // series stays.
    service.disconnect();
    EXPECT_FALSE(service.isConnected());
    EXPECT_TRUE(service.stepsByDay().isEmpty());
    EXPECT_TRUE(service.workoutDays().isEmpty());
    EXPECT_EQ(service.workoutMinutes7(), 0);
    EXPECT_FALSE(service.lastSync());
    EXPECT_EQ(service.mindfulByDay().size(), 1);
}

// Nights whose write the disk refuses are not reported as added.
TEST_F(SleepImportTest, NightsTheDiskRefusesAreNotReportedAsAdded) {
    // Attached to the store so that the test can count the writes the disk refused.
    DataNotices notices;
    store.setNotices(notices);
    wellness->logWater(1);  // the folder and the data key exist
    // A write still under way could otherwise land while the folder is being moved.
    store.waitForWrites();
    const QString folder = store.directory();
    const QString away = folder + QStringLiteral(".away");
    ASSERT_TRUE(QDir().rename(folder, away));
    ts::test::writeFileBytes(folder, "not a folder");  // every write in it fails now

    health::SampleHealthStore source;
    source.categories = {
        {health::Category::sleepAnalysis, {health::sleep::asleepCore, sleepAt(5, 5, 23), sleepAt(5, 6, 6)}}};
    HealthDataService service(source, preferences, wellness.get(), clockFunction());
    ts::test::run(service.connect());
    // The night was read and handed over, but it counts as imported only if its log could be
    // written. The refusal shows up in the notices, and the sync still records its time.
    EXPECT_EQ(service.importedNights(), 0);
    EXPECT_GE(notices.refusedWrites(), 1u);
    EXPECT_EQ(service.lastSync(), clock) << "the sync itself ended";
    // The plain file holds the folder's name, so it has to go before the real folder can be moved
    // back.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(away, folder));
}
