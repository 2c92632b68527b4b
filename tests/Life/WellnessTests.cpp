/*
 * Checks the wellness records, the day and week figures worked out from them, how they are saved,
 * and the exact prompt sent for an insight. The small builders make records at Berlin wall-clock
 * times, and the fixture hands a fresh agent the shared store, preferences and a settable clock.
 * Most tests replace a list through a setter and then read a figure. The saving tests instead make
 * a second agent on the same store, so that what they read has been through the stored form. No
 * engine is contacted, because the agent's ask function answers from the fixture.
 */
#include "Tessaly/Life/HealthWellnessAgent.h"

#include "System/Foundation/Cancellation.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIError.h"
#include "Tessaly/AI/LLMError.h"
#include "tests/AI/Caught.h"
#include "tests/Secretary/SecretaryFixture.h"

#include <cmath>

namespace wellness_tests {

using secretary_fixture::berlin;

// Times are given as Berlin wall-clock time in 2024 and returned in UTC, so 6 May 10:00 becomes
// 08:00 UTC. Day limits in the tests are Berlin midnights, which makes 23:55 and 00:05 fall on
// different days.
QDateTime wellnessAt(int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(2024, month, day), QTime(hour, minute), berlin()).toUTC();
}

WaterLog water(double amount, QDateTime date) {
    WaterLog log;
    log.amount = amount;
    log.date = std::move(date);
    return log;
}

// Bedtime is counted back from waking: waking on 6 May at 06:00 after 7 hours gives a bedtime of 5
// May at 23:00. The duration is stored as given, not worked out from the two times.
SleepLog night(QDateTime wake, double hours, SleepQuality quality = SleepQuality::good) {
    SleepLog log;
    log.wakeTime = wake;
    log.bedtime = wake.addSecs(-qRound64(hours * 3600));
    log.duration = hours;
    log.quality = quality;
    return log;
}

MoodEntry mood(MoodLevel level, QDateTime date, QString notes = {}) {
    MoodEntry entry;
    entry.mood = level;
    entry.energy = WellnessEnergyLevel::moderate;
    entry.date = std::move(date);
    entry.notes = std::move(notes);
    return entry;
}

// Stress is the one figure where lower is better, so (5, 5, 1) is the best check-in and (1, 1, 5)
// the worst.
WellnessCheckIn checkIn(int physical, int clarity, int stress, QDateTime date) {
    WellnessCheckIn c;
    c.physicalFeeling = physical;
    c.mentalClarity = clarity;
    c.stressLevel = stress;
    c.date = std::move(date);
    return c;
}

// The store on the fixture's store, preferences and clock (Monday 6 May 2024, 10:00 in
// Berlin); the engine is a fake that records every ask.
struct WellnessTest : secretary_fixture::SecretaryFixture {
    // Kept in the order asked, so asked[0] belongs to a test's first insight and asked[1] to its
    // second.
    QList<CorvaneAIClient::Request> asked;
    // While set, the fake throws this instead of answering.
    std::exception_ptr failure;
    // Assigning a new agent stands for a restart: the new one starts from what is in the store,
    // not from the old one's lists.
    std::unique_ptr<HealthWellnessAgent> agent;

    void SetUp() override {
        SecretaryFixture::SetUp();
        // The agent is built from the base fixture's store, preferences and clock, so the base
        // setup has to run first.
        agent = make();
    }
    // With false, the stored lists are there as soon as the agent is made. With true, the agent
    // starts out loading and its lists fill in later.
    std::unique_ptr<HealthWellnessAgent> make(bool inBackground = false) {
        return std::make_unique<HealthWellnessAgent>(
            store, preferences, clockFunction(),
            [this](CorvaneAIClient::Request request) -> QCoro::Task<CorvaneAIResponse> {
                // Recorded before the failure is thrown, so a failed ask is counted too.
                asked << request;
                if (failure) std::rethrow_exception(failure);
                CorvaneAIResponse response;
                // The spaces at both ends show whether the answer reaches the caller untouched.
                response.text = QStringLiteral(" Drink water. ");
                co_return response;
            },
            nullptr, inBackground);
    }
};

}  // namespace wellness_tests
using namespace wellness_tests;

TEST(WellnessRecords, StrictStoredFormAndSettings) {
    const MoodEntry entry = mood(MoodLevel::great, wellnessAt(5, 6, 9));
    const QJsonObject object = ts::json::toJsonValue(entry).value().toObject();
    // The object is wrapped in an array because the agent stores whole lists; one bad entry makes
    // the decoding of the list fail.
    auto decodes = [](QJsonObject o) {
        return ts::json::decode<QList<MoodEntry>>(QJsonDocument(QJsonArray{o}).toJson()).has_value();
    };
    EXPECT_TRUE(decodes(object));
    QJsonObject lower = object;
    // The stored mood names are case-sensitive, so a lower-case one is refused and not matched
    // loosely.
    lower.insert("mood", "great");
    EXPECT_FALSE(decodes(lower));
    QJsonObject noTriggers = object;
    // A missing key is an error even though this entry has no triggers to store; it isn't read as
    // an empty list.
    noTriggers.remove("triggers");
    EXPECT_FALSE(decodes(noTriggers));
    EXPECT_TRUE(ts::json::encode(water(0.5, wellnessAt(5, 6, 9))).value().contains("\"amount\":0.5"));

    ts::Preferences prefs(QDir(ts::test::homeFolder()).filePath(QStringLiteral("w.json")));
    struct Case {
        const char* what;
        std::optional<QVariantMap> stored;
        double water, sleep, interval;
        bool breaks;
    } cases[] = {
        {"absent", std::nullopt, 8, 8, 3600, true},
        {"sleep only", QVariantMap{{"sleepTarget", 7}}, 8, 7, 3600, true},
        {"wrong types", QVariantMap{{"waterGoal", "10"}, {"breakEnabled", 0}, {"sleepTarget", true}}, 8, 8, 3600, true},
        {"all", QVariantMap{{"waterGoal", 6.5}, {"sleepTarget", 9}, {"breakInterval", 1800}, {"breakEnabled", false}},
         6.5, 9, 1800, false},
    };
    // The cases share one preferences file, so each sets or removes the whole map first and
    // nothing leaks from the case before. Each value falls back on its own: "sleep only" reads 7
    // and keeps the other defaults. A value of the wrong type isn't converted: the text "10"
    // doesn't become a goal of 10, nor 0 a false.
    for (const Case& c : cases) {
        if (c.stored)
            prefs.set(WellnessSettings::key, *c.stored);
        else
            prefs.remove(WellnessSettings::key);
        const WellnessSettings s = WellnessSettings::read(prefs);
        EXPECT_EQ(s.waterGoal, c.water) << c.what;
        EXPECT_EQ(s.sleepTarget, c.sleep) << c.what;
        EXPECT_EQ(s.breakInterval, c.interval) << c.what;
        EXPECT_EQ(s.breakEnabled, c.breaks) << c.what;
    }
}

TEST_F(WellnessTest, DayAndWeekFigures) {
    // Last night: the latest that ended today or yesterday; tomorrow's is passed over.
    struct Night {
        const char* what;
        QList<SleepLog> logs;
        std::optional<double> hours;
    } nights[] = {
        {"today and yesterday", {night(wellnessAt(5, 5, 7), 6), night(wellnessAt(5, 6, 6), 7)}, 7},
        {"two days ago only", {night(wellnessAt(5, 4, 7), 6)}, std::nullopt},
        {"tomorrow and yesterday", {night(wellnessAt(5, 7, 6), 9), night(wellnessAt(5, 5, 7), 6)}, 6},
    };
    for (const Night& n : nights) {
        agent->setSleepLogs(n.logs);
        const auto last = agent->lastNightSleep();
        // An absent night is compared as nullopt, so it can't be mistaken for a night of zero
        // hours.
        EXPECT_EQ(last ? std::optional<double>(last->duration) : std::nullopt, n.hours) << n.what;
    }

    // Water: days with logs only, over the 7 whole days before today; a glass logged today
    // leaves the average as it was.
    agent->setWaterLogs({water(4, wellnessAt(5, 5, 8)), water(6, wellnessAt(5, 3, 12))});
    // Two days have logs, so the average is (4 + 6) / 2 = 5, not 10 / 7.
    EXPECT_EQ(agent->weeklyWaterAverage(), 5.0);
    agent->logWater(1);
    EXPECT_EQ(agent->weeklyWaterAverage(), 5.0);
    EXPECT_EQ(agent->todayWaterTotal(), 1);
    agent->setWaterLogs({water(3, wellnessAt(5, 6, 8))});
    // An average of 0 alone doesn't tell whether there was anything to average; this does.
    EXPECT_FALSE(agent->hasWeeklyWater());
    EXPECT_EQ(agent->weeklyWaterAverage(), 0);
    // 29 April is the earliest of the seven days before 6 May. Its two glasses are added up first
    // and count as one day, 3 / 1 = 3. The glass at 23:55 the evening before falls just outside.
    agent->setWaterLogs({water(2, wellnessAt(4, 29, 0, 5)), water(1, wellnessAt(4, 29, 23))});
    EXPECT_EQ(agent->weeklyWaterAverage(), 3.0);
    agent->setWaterLogs({water(2, wellnessAt(4, 28, 23, 55))});
    EXPECT_EQ(agent->weeklyWaterAverage(), 0);

    // Across the clock change of 27 October: whole calendar days, whatever their length.
    clock = QDateTime(QDate(2024, 10, 30), QTime(10, 0), berlin());
    // The window runs from 23 to 29 October. Seven times 24 hours back from midnight on the 30th
    // would start at 01:00 on the 23rd, because one day had 25 hours, and would lose the glass at
    // 00:30, giving 4. Letting in the glass of the 22nd would give (5 + 9) / 2 = 7.
    agent->setWaterLogs({water(4, wellnessAt(10, 23, 10, 30)), water(1, wellnessAt(10, 23, 0, 30)),
                         water(9, wellnessAt(10, 22, 23, 30))});
    EXPECT_EQ(agent->weeklyWaterAverage(), 5.0);
    clock = QDateTime(QDate(2024, 5, 6), QTime(10, 0), berlin());

    agent->setSleepLogs({});
    agent->setMoodEntries({});
    // With nothing logged, sleep averages 0 but mood averages 3.0, the middle of its five steps.
    EXPECT_EQ(agent->averageSleep7(), 0);
    EXPECT_EQ(agent->weeklyMoodAverage(), 3.0);
    agent->setSleepLogs(
        {night(wellnessAt(5, 6, 6), 7), night(wellnessAt(5, 6, 14), 1), night(wellnessAt(4, 20, 7), 9)});
    EXPECT_EQ(agent->averageSleep7(), 4.0);  // two nights of the same day count twice
    // The entry of 1 April is too old to count, so the average is that of great and low alone.
    // Yesterday's great mood must not be taken for today's.
    agent->setMoodEntries({mood(MoodLevel::great, wellnessAt(5, 5, 9)), mood(MoodLevel::low, wellnessAt(5, 6, 9)),
                           mood(MoodLevel::bad, wellnessAt(4, 1, 9))});
    EXPECT_EQ(agent->weeklyMoodAverage(), 3.5);
    EXPECT_EQ(agent->todaysMood()->mood, MoodLevel::low);
}

// The expected scores fit (physical + clarity + 6 - stress) / 15 as a percentage: (4, 3, 2) gives
// 11 / 15, or 73, and the worst check-in 3 / 15, or 20. A score of 0 therefore means that there is
// no check-in today.
TEST_F(WellnessTest, WellnessScoreFromTodaysLastCheckIn) {
    EXPECT_EQ(agent->wellnessScore(), 0);
    struct Case {
        int physical, clarity, stress, score;
    } cases[] = {{5, 5, 1, 100}, {3, 3, 3, 60}, {4, 3, 2, 73}, {1, 1, 5, 20}};
    for (const Case& c : cases) {
        agent->setCheckIns({checkIn(c.physical, c.clarity, c.stress, wellnessAt(5, 6, 8))});
        EXPECT_EQ(agent->wellnessScore(), c.score) << c.physical << c.clarity << c.stress;
    }
    // The second of today's two check-ins decides, giving 60 and not 100; yesterday's is passed
    // over although it stands last in the list.
    agent->setCheckIns({checkIn(5, 5, 1, wellnessAt(5, 6, 7)), checkIn(3, 3, 3, wellnessAt(5, 6, 8)),
                        checkIn(1, 1, 5, wellnessAt(5, 5, 9))});
    EXPECT_EQ(agent->wellnessScore(), 60);
    agent->setCheckIns({checkIn(5, 5, 1, wellnessAt(5, 5, 23, 59))});
    EXPECT_EQ(agent->wellnessScore(), 0);
}

TEST_F(WellnessTest, ChangesSaveAndUndecodableListsAreKeptAside) {
    // The first record is good and the second lacks its date, which shows that the list is refused
    // as a whole and the good half isn't loaded alone.
    QJsonArray damaged{ts::json::toJsonValue(water(1, wellnessAt(5, 6, 8))).value()};
    QJsonObject second = ts::json::toJsonValue(water(2, wellnessAt(5, 6, 9))).value().toObject();
    second.remove("date");
    damaged.append(second);
    const QByteArray bytes = QJsonDocument(damaged).toJson(QJsonDocument::Compact);
    store.setData(bytes, HealthWellnessAgent::waterKey);
    agent = make();
    EXPECT_TRUE(agent->waterLogs().isEmpty());
    // The copy is compared byte for byte: it is the stored data itself, not a list encoded again.
    EXPECT_EQ(stored(HealthWellnessAgent::waterKey + QStringLiteral(".unreadable")), bytes);

    EXPECT_TRUE(agent->logWater(0.5));
    EXPECT_FALSE(agent->logWater(std::nan("")));
    EXPECT_FALSE(agent->logWater(HUGE_VAL));
    // The refused NaN and infinity left no entry behind, and the first accepted glass replaced the
    // damaged list under the normal key. Its date comes from the agent's clock.
    const auto saved = ts::json::decode<QList<WaterLog>>(stored(HealthWellnessAgent::waterKey));
    ASSERT_EQ(saved->size(), 1);
    EXPECT_EQ(saved->at(0).amount, 0.5);
    EXPECT_EQ(saved->at(0).date, clock);

    // Only today's last log goes; with none of today nothing is saved.
    agent->setWaterLogs({water(1, wellnessAt(5, 6, 8)), water(2, wellnessAt(5, 6, 9)), water(3, wellnessAt(5, 5, 9))});
    // The 2 goes, being the last of today's in list order, although yesterday's 3 comes after it.
    // That leaves 1 and 3.
    EXPECT_TRUE(agent->removeLastWaterToday());
    ASSERT_EQ(agent->waterLogs().size(), 2);
    EXPECT_EQ(agent->waterLogs()[1].amount, 3);
    agent->setWaterLogs({water(3, wellnessAt(5, 5, 9))});
    // The empty array is a marker: had the failed removal saved anyway, the glass still in memory
    // would have been written over it.
    store.setData(QByteArray("[]"), HealthWellnessAgent::waterKey);
    EXPECT_FALSE(agent->removeLastWaterToday());
    EXPECT_EQ(stored(HealthWellnessAgent::waterKey), QByteArray("[]"));

    // The duration is waking time minus bedtime as it comes: 23:00 to 06:30 gives 7.5, and a
    // waking time before bedtime gives -2, neither refused nor turned positive.
    agent->logSleep(wellnessAt(5, 5, 23), wellnessAt(5, 6, 6, 30), SleepQuality::good);
    agent->logSleep(wellnessAt(5, 6, 8), wellnessAt(5, 6, 6), SleepQuality::poor);
    EXPECT_EQ(agent->sleepLogs()[0].duration, 7.5);
    EXPECT_EQ(agent->sleepLogs()[1].duration, -2);
    agent->addMoodEntry(mood(MoodLevel::good, clock));
    agent->addCheckIn(checkIn(4, 4, 2, clock));
    store.flush();
    agent = make();
    EXPECT_EQ(agent->sleepLogs().size(), 2);
    EXPECT_EQ(agent->moodEntries().size(), 1);
    EXPECT_EQ(agent->wellnessCheckIns().size(), 1);
}

TEST_F(WellnessTest, ChangesWhileTheListsAreReadInTheBackgroundLandOnTopOfThem) {
    const WaterLog morning = water(1, wellnessAt(5, 6, 8));
    store.setData(ts::json::encode(QList<WaterLog>{morning, water(2, wellnessAt(5, 5, 9))}).value(),
                  HealthWellnessAgent::waterKey);
    store.setData(ts::json::encode(QList<MoodEntry>{mood(MoodLevel::low, wellnessAt(5, 5, 9))}).value(),
                  HealthWellnessAgent::moodKey);
    const QByteArray storedWater = stored(HealthWellnessAgent::waterKey);
    agent = make(true);
    // The checks before the drain only mean something while the read is still pending, so the test
    // stops here if it isn't.
    ASSERT_TRUE(agent->isLoading());
    EXPECT_TRUE(agent->waterLogs().isEmpty());

    // Logged before the read is back: nothing is written over what was not read yet.
    EXPECT_TRUE(agent->logWater(0.5));
    agent->addMoodEntry(mood(MoodLevel::good, clock));
    EXPECT_EQ(stored(HealthWellnessAgent::waterKey), storedWater);

    ts::test::drainWorkers();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !agent->isLoading(); }));
    // Two stored glasses and the new one make three. Today's total is 1 + 0.5, without yesterday's
    // 2. Entries made while loading go after the stored ones, which is why the new mood is at
    // index 1.
    EXPECT_EQ(agent->waterLogs().size(), 3);
    EXPECT_EQ(agent->todayWaterTotal(), 1.5);
    ASSERT_EQ(agent->moodEntries().size(), 2);
    EXPECT_EQ(agent->moodEntries()[1].mood, MoodLevel::good);

    // Undone today's glass goes, the others stay; what is kept is the lists with the changes.
    EXPECT_TRUE(agent->removeLastWaterToday());
    store.flush();
    // This agent reads at once, so its lists show what was really written. The morning glass is
    // recognised by its id, which survives the round trip.
    agent = make();
    EXPECT_EQ(agent->waterLogs().size(), 2);
    EXPECT_EQ(agent->waterLogs()[0].id, morning.id);
    EXPECT_EQ(agent->moodEntries().size(), 2);
}

TEST_F(WellnessTest, InsightPromptIsSentExactly) {
    EXPECT_EQ(ts::test::run(agent->generateInsight()), QStringLiteral(" Drink water. "));
    const QString tail = QStringLiteral(
        "/100\n\nProvide:\n1. Overall wellness assessment (2-3 sentences)\n2. Top pattern noticed (correlation between "
        "sleep/mood/water)\n3. One specific action to improve this week\n4. Energy optimization tip based on their "
        "data\n5. A wellness micro-challenge for today\n\nBe specific to their data. No generic health advice.");
    ASSERT_EQ(asked.size(), 1);
    // With no data the debt is the full target, 8 - 0 = 8.0, and the mood average is its default
    // of 3.0. The tail begins right after the score.
    EXPECT_EQ(asked[0].prompt,
              QString(QStringLiteral("Analyze this wellness data and provide personalized insights:\n\n"
                                     "WATER: Today 0.0/8 glasses, Weekly avg: 0.0\n\nSLEEP (last 7 "
                                     "nights):\nNo data\nWeekly avg: 0.0h, Target: 8h, Debt: 8.0h\n\n"
                                     "MOOD (last 14 days):\nNo data\nWeekly mood avg: 3.0/5\n\n"
                                     "WELLNESS SCORE: 0") +
                      tail));
    EXPECT_EQ(asked[0].system, HealthWellnessAgent::insightSystemText);
    EXPECT_EQ(asked[0].maxOutputTokens, 8192);

    // 20 moods: the last 14 in list order; a long sleep leaves no debt.
    QList<MoodEntry> moods;
    // The last mood is at 09:00 on 6 May and each earlier one an hour before the next. The last 14
    // are i = 6 to 19, so the oldest one sent is 13 hours earlier, on 5 May at 8:00 PM.
    for (int i = 0; i < 20; ++i)
        moods << mood(i == 19 ? MoodLevel::great : MoodLevel::okay, wellnessAt(5, 6, 9).addSecs(-3600 * (19 - i)),
                      i == 19 ? QStringLiteral("Sunny") : QString());
    agent->setMoodEntries(moods);
    agent->setSleepLogs({night(wellnessAt(5, 6, 7), 9, SleepQuality::excellent)});
    // Today's 3 glasses appear only as today's figure; the weekly average of 6.0 comes from 3 May
    // alone.
    agent->setWaterLogs({water(3, wellnessAt(5, 6, 8)), water(6, wellnessAt(5, 3, 8))});
    agent->setCheckIns({checkIn(4, 3, 2, wellnessAt(5, 6, 8))});
    ts::test::run(agent->generateInsight());
    const QString prompt = asked[1].prompt;
    // Nine hours against a target of eight gives a debt of 0.0, not -1.0. The character before PM
    // is a narrow no-break space, so an ordinary space there would fail the match.
    EXPECT_TRUE(
        prompt.contains(QStringLiteral("WATER: Today 3.0/8 glasses, Weekly avg: 6.0\n\nSLEEP (last 7 nights):\n"
                                       "May 6, 2024: 9.0h (Excellent)\nWeekly avg: 9.0h, Target: 8h, Debt: "
                                       "0.0h\n\nMOOD (last 14 days):\nMay 5, 2024, 8:00\u202fPM: Okay (energy: "
                                       "Moderate)\n")))
        << prompt.toStdString();
    // The dash and note follow only a mood that has notes.
    EXPECT_TRUE(
        prompt.contains(QStringLiteral("May 6, 2024, 9:00\u202fAM: Great (energy: Moderate) \u2014 Sunny\n"
                                       "Weekly mood avg: 3.1/5\n\nWELLNESS SCORE: 73/100")))
        << prompt.toStdString();
    EXPECT_EQ(prompt.count(QStringLiteral("(energy: ")), 14);

    failure = std::make_exception_ptr(CorvaneAIError::allFailed({QStringLiteral("Groq: API key rejected")}));
    // The engine's own error type reaches the caller as an LLMError, and the agent is no longer
    // processing after a failure.
    const auto error = caughtFrom(agent->generateInsight()).as<LLMError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), LLMError::Kind::allProvidersFailed);
    EXPECT_FALSE(agent->isProcessing());
}
