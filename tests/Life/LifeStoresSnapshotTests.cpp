// The life snapshot and its pillar scores fed by the real habit, wellness, health-data
// and life-admin stores over a seeded week.
#include "System/Health/HealthStore.h"
#include "Tessaly/Documents/WorkSignal.h"
#include "Tessaly/Life/HabitTracker.h"
#include "Tessaly/Life/HealthDataService.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/LifeAnalyzer.h"
#include "Tessaly/Life/LifeSnapshot.h"
#include "tests/Secretary/SecretaryFixture.h"

#include <QSignalSpy>

namespace life_stores_tests {

// Finishes at once with a default response, so the agents built here get no answer from a real
// engine.
QCoro::Task<CorvaneAIResponse> noEngine(CorvaneAIClient::Request) { co_return CorvaneAIResponse{}; }

// The four stores on the fixture's protected store and clock (Monday 6 May 2024, 10:00
// in Berlin).
struct LifeStoresTest : secretary_fixture::SecretaryFixture {
    // Members are destroyed in reverse order. health is declared last because it is built on
    // source and on the wellness agent, so it goes before both.
    std::unique_ptr<HabitTracker> habits;
    std::unique_ptr<HealthWellnessAgent> wellness;
    std::unique_ptr<LifeAdminAgent> admin;
    ts::health::SampleHealthStore source;
    std::unique_ptr<HealthDataService> health;

    void SetUp() override {
        // The base runs first, since the agents below are constructed with its store, preferences
        // and clock.
        SecretaryFixture::SetUp();
        habits =
            std::make_unique<HabitTracker>(store, clockFunction(), &noEngine, [] { return HabitTracker::Profile{}; });
        wellness = std::make_unique<HealthWellnessAgent>(store, preferences, clockFunction(), &noEngine);
        admin = std::make_unique<LifeAdminAgent>(store, clockFunction(), &noEngine, [] { return QString(); });
        health = std::make_unique<HealthDataService>(source, preferences, wellness.get(), clockFunction());
    }
    // Moves by whole calendar days and then sets the hour. Negative days lie ahead: daysAgo(-3, 9)
    // is 9:00 three days from now. daysAgo(0, 20) is later today than the clock's 10:00.
    QDateTime daysAgo(int days, int hour) const {
        return ts::Calendar::setTime(ts::Calendar::addDays(clock, -days), hour, 0);
    }
    // Reads the stores afresh on each call. Trips, goals and journal stay unset and so count as
    // empty.
    LifeSnapshot snapshot() {
        LifeInputs inputs;
        inputs.habits = &habits->reading();
        inputs.wellness = &wellness->reading();
        inputs.health = health.get();
        inputs.lifeAdmin = &admin->reading();
        inputs.clock = clock;
        return makeLifeSnapshot(clock, inputs);
    }
};

}  // namespace life_stores_tests
using namespace life_stores_tests;

// Runs three weeks through the same stores and compares the rounded pillar scores with sums done
// by hand. Each pass must remove what it added, or the next week would be averaged with leftovers.
TEST_F(LifeStoresTest, ASeededWeekScoresByThePillarTable) {
    using Pillar = LifeAnalyzer::Pillar;
    struct Week {
        const char* what;
        double sleepHours;
        MoodLevel mood;
        double glasses;
        int secondHabitEvery;  // the second habit is done every n-th day of the last 30
        int health, habitsPillar;
    } weeks[] = {
        // 25 − (8 − 6.5) × 4 − (3.5 − 3) × 5 − (1 − 4/8) × 5 = 14; (1 + 0.5) / 2 × 25 = 18.75
        {"short nights, okay moods, half the water", 6.5, MoodLevel::okay, 4, 2, 14, 19},
        // nothing to deduct; (1 + 1) / 2 × 25
        {"a good week", 8, MoodLevel::good, 8, 1, 25, 25},
        // sleep and mood deductions capped at 10 each, water at 5
        {"a bad week", 3, MoodLevel::bad, 0.5, 30, 0, 13},
    };
    for (const Week& w : weeks) {
        SCOPED_TRACE(w.what);
        Habit walk, read;
        walk.name = QStringLiteral("Walk");
        read.name = QStringLiteral("Read");
        ASSERT_FALSE(habits->addHabit(walk));
        ASSERT_FALSE(habits->addHabit(read));
        QList<SleepLog> nights;
        QList<MoodEntry> moods;
        QList<WaterLog> water;
        // Walk is done on 31 days, today included, so its rate is 1 and the second habit alone
        // moves the habits pillar.
        for (int i = 0; i <= 30; ++i) habits->toggleCompletion(walk.id, daysAgo(i, 20));
        // A step of 2 gives days 1, 3 to 29, which is 15 of 30, or 0.5. A step of 30 gives only
        // day 1: (1 + 1/30) / 2 × 25 = 12.9, rounded to 13.
        for (int i = 1; i <= 30; i += w.secondHabitEvery) habits->toggleCompletion(read.id, daysAgo(i, 21));
        for (int i = 0; i < 7; ++i) {
            // Each night ends at 7:00 and starts the wanted hours earlier: 6.5 hours begin at
            // 0:30, 8 hours at 23:00 the evening before. The last one ends this morning, before
            // the clock's 10:00.
            wellness->logSleep(daysAgo(i, 7).addSecs(-qRound64(w.sleepHours * 3600)), daysAgo(i, 7),
                               SleepQuality::good);
            MoodEntry entry;
            entry.mood = w.mood;
            entry.date = daysAgo(i, 9);
            wellness->addMoodEntry(entry);
            // logWater() takes no date, so past days are added by writing the whole list back with
            // one more entry.
            wellness->setWaterLogs(wellness->waterLogs() +
                                   QList<WaterLog>{{QUuid::createUuid(), w.glasses, daysAgo(i, 8)}});
        }

        const LifeSnapshot s = snapshot();
        ASSERT_EQ(s.habits.size(), 2);
        EXPECT_EQ(s.sleepByDay.size(), 7);
        // Seven equal days average to the same number, and 4, 8 and 0.5 are exact in binary, so
        // plain equality works.
        EXPECT_EQ(s.waterAverage7, w.glasses);
        const LifeAnalyzer::PillarScores scores = LifeAnalyzer::pillarScores(s, {});
        // In the bad week the deductions are 10, 10 and (1 − 0.5/8) × 5 = 4.69, which leaves 0.31
        // and rounds to 0.
        EXPECT_EQ(scores.value(Pillar::health), w.health);
        EXPECT_EQ(scores.value(Pillar::habits), w.habitsPillar);
        // With no bills, subscriptions or other admin entries these two pillars keep their full
        // 25.
        EXPECT_EQ(scores.value(Pillar::money), 25);
        EXPECT_EQ(scores.value(Pillar::admin), 25);

        habits->deleteHabit(walk.id);
        habits->deleteHabit(read.id);
        wellness->setSleepLogs({});
        wellness->setMoodEntries({});
        wellness->setWaterLogs({});
    }
}

TEST_F(LifeStoresTest, TheSnapshotCopiesTheStoresAndTheReadersAnnounceChanges) {
    Habit walk;
    walk.name = QStringLiteral("Walk");
    walk.frequency = HabitFrequency::weekends;  // not due on a Monday
    ASSERT_FALSE(habits->addHabit(walk));
    // One and two days before Monday are Sunday and Saturday, the two days this habit is due, so
    // they make a streak of 2 although today is not done.
    habits->toggleCompletion(walk.id, daysAgo(1, 9));
    habits->toggleCompletion(walk.id, daysAgo(2, 9));

    Bill rent;
    rent.name = QStringLiteral("Rent");
    rent.amount = 900;
    rent.dueDate = daysAgo(-3, 9);
    rent.isRecurring = true;
    rent.autoPay = true;
    ASSERT_FALSE(admin->addBill(rent));
    Subscription music;
    music.name = QStringLiteral("Music");
    music.amount = 10;
    music.billingCycle = SubscriptionCycle::weekly;
    // A copy that differs from Music in status alone, so the status must be the reason it is left
    // out of the snapshot.
    Subscription trial = music;
    trial.status = SubscriptionStatus::trial;
    ASSERT_FALSE(admin->addSubscription(music));
    ASSERT_FALSE(admin->addSubscription(trial));
    Warranty tv;
    tv.productName = QStringLiteral("TV");
    tv.expiryDate = daysAgo(-20, 12);
    admin->addWarranty(tv);

    source.quantities = {{ts::health::Quantity::stepCount, 7000, daysAgo(1, 12), daysAgo(1, 13)}};
    preferences.set(HealthDataService::enabledKey, true);
    // run() has to finish the sync before the snapshot is taken, because the steps reach it
    // through the service and not from source directly.
    ts::test::run(health->sync(true));

    const LifeSnapshot s = snapshot();
    ASSERT_EQ(s.habits.size(), 1);
    EXPECT_EQ(s.habits[0].streak, 2);
    EXPECT_FALSE(s.habits[0].dueToday);
    EXPECT_FALSE(s.habits[0].doneToday);
    EXPECT_EQ(s.habits[0].completedDays.size(), 2);
    ASSERT_EQ(s.bills.size(), 1);
    EXPECT_EQ(s.bills[0].id, rent.id);
    EXPECT_TRUE(s.bills[0].autoPay);
    ASSERT_EQ(s.subscriptions.size(), 1);  // the trial is not active
    EXPECT_EQ(s.subscriptions[0].name, QStringLiteral("Music"));
    // Weekly 10 is 10 × 52 / 12, about 43.33 a month. Counting a month as four weeks would give
    // exactly 40 and fail here.
    EXPECT_GT(s.subscriptions[0].monthlyCost, 40);
    ASSERT_EQ(s.warranties.size(), 1);
    EXPECT_EQ(s.stepsByDay.value(ts::Calendar::startOfDay(daysAgo(1, 12))), 7000);
    EXPECT_EQ(s.sleepTarget, 8);

    // Registered readers pass their store's changes on.
    LifeReaders readers;
    // Each call takes the reader and the object whose signal announces its changes. For health
    // both are the same object.
    readers.setHabits(&habits->reading(), habits.get());
    readers.setWellness(&wellness->reading(), wellness.get());
    readers.setHealth(health.get(), health.get());
    readers.setLifeAdmin(&admin->reading(), admin.get());
    // The spy starts after registration, since registering announces a change too and would
    // inflate the count.
    QSignalSpy changes(&readers, &LifeReaders::storeChanged);
    habits->toggleCompletion(walk.id, clock);
    ASSERT_TRUE(wellness->logWater(1));
    admin->markBillPaid(rent.id);
    health->disconnect();
    // Four actions, one on each store. The check is a lower bound because one action may announce
    // more than once.
    EXPECT_GE(changes.size(), 4);
    EXPECT_EQ(readers.habits(), &habits->reading());
}
