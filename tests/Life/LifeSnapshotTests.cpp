/*
 * Checks how makeLifeSnapshot() turns readers, goals and journal entries into one LifeSnapshot,
 * and how LifeReaders tracks registered stores. Stores owns in-memory readers, and inputs() hands
 * out pointers to them, so a Stores object must outlive the LifeInputs made from it. One large
 * test seeds each store with values that tell similar rules apart, then checks the result field by
 * field. Smaller tests cover the check-in flags of today, empty or absent readers, and the
 * announcing and dropping of a store.
 */
#include "Tessaly/Life/LifeSnapshot.h"
#include "tests/Life/LifeFixture.h"

#include <gtest/gtest.h>

namespace snapshot_test {

using life_test::at;
using life_test::day;

namespace {

struct Stores {
    InMemoryHabits habits;
    InMemoryWellness wellness;
    InMemoryHealthSeries health;
    InMemoryLifeAdmin admin;
    InMemoryTrips trips;
    // The result points into this object and must not be used after it is gone. Goals and journal
    // have no reader and are moved in by value.
    LifeInputs inputs(QList<LifeGoal> goals = {}, QList<JournalEntry> journal = {}) {
        LifeInputs in{&habits, &wellness, &health, &admin, &trips, std::move(goals), std::move(journal), {}};
        in.clock = at(2026, 3, 10, 9);
        return in;
    }
};

// An empty string or an absent number stands for a part of the entry that was not filled in; the
// check-in flags depend on exactly that.
JournalEntry entry(QDateTime date, QString intention, std::optional<double> sleep, QString reflection) {
    JournalEntry e;
    e.date = date;
    e.intention = std::move(intention);
    e.sleepHours = sleep;
    e.reflection = std::move(reflection);
    return e;
}

}  // namespace

TEST(LifeSnapshot, CopiesTheStoresByTheirRules) {
    life_test::ZoneScope zone;
    Stores s;
    const QDateTime now = at(2026, 3, 10, 9);

    // Mood: great and low on one day give 3.5, in the local day (23:30 is still the 9th).
    s.wellness.moods = {{MoodLevel::great, at(2026, 3, 9, 8)}, {MoodLevel::low, at(2026, 3, 9, 23, 30)}};
    // Two sleeps on one day separate the daily sum from the average: the day holds 6.5 + 1.5 =
    // 8.0, while the average over two logs is 8.0 / 2 = 4.0.
    s.wellness.sleep = {{at(2026, 3, 9, 7), 6.5}, {at(2026, 3, 9, 15), 1.5}};
    s.wellness.sleepTarget = 7.5;
    s.wellness.waterAverage = 5;
    s.wellness.waterGoal = 9;

    const QUuid read = QUuid::createUuid(), walk = QUuid::createUuid();
    s.habits.habits = {{read, QStringLiteral("Read")}, {walk, QStringLiteral("Walk")}};
    // The completion from 2025 shows that old days are kept, and the one at 22:00 that times are
    // reduced to their day. Only Read has one on 10 March, so only Read is done today.
    s.habits.completionList = {
        {read, at(2025, 1, 2)}, {read, at(2026, 3, 1, 22)}, {read, at(2026, 3, 10, 8)}, {walk, at(2026, 3, 9)}};
    // Due state, streaks and rates come from the reader and are not worked out again: Read gets a
    // streak of 4 although its completed days are not consecutive.
    s.habits.dueToday = {walk};
    s.habits.streaks = {{read, 4}};
    s.habits.rates = {{walk, 0.5}};

    using Cycle = LifeAdminReading::Cycle;
    // Costs are brought to a month: weekly 10 × 52 / 12, about 43.33, and quarterly 30 / 3 = 10. A
    // lifetime purchase stays in the list but costs 0 a month.
    s.admin.subscriptions = {{QStringLiteral("Weekly"), 10, Cycle::weekly, {}, {}},
                             {QStringLiteral("Quarterly"), 30, Cycle::quarterly, at(2026, 3, 11), {}},
                             {QStringLiteral("Forever"), 99, Cycle::lifetime, {}, {}}};
    // Mug has no expiry date, so it gets no entry. Laptop receives a lead of 30 days, which the
    // reader does not supply.
    s.admin.warrantyList = {{QStringLiteral("Laptop"), at(2026, 4, 1)}, {QStringLiteral("Mug"), std::nullopt}};
    s.admin.dates = {{QStringLiteral("Birthday"), at(2026, 3, 12), 5}};
    s.admin.billList = {{QUuid::createUuid(), QStringLiteral("Rent"), 900, at(2026, 3, 1), false}};
    const auto trip = [](QString destination, QDateTime start, int packing, int packed) {
        TripReading::Trip t;
        t.destination = std::move(destination);
        t.startDate = std::move(start);
        t.packingItems = packing;
        t.packedItems = packed;
        return t;
    };
    // Lisbon has 3 of 4 items packed, 0.75. Oslo has no items at all and must give 0 instead of a
    // division by zero.
    s.trips.tripList = {trip(QStringLiteral("Lisbon"), at(2026, 3, 12), 4, 3),
                        trip(QStringLiteral("Oslo"), at(2026, 5, 1), 0, 0)};
    s.health.steps = {{day(2026, 3, 9), 4000}};
    s.health.workouts = {day(2026, 3, 8)};

    // The goal from 8 days ago is due for a check-in, the one made at now is not. Its key result
    // stands at 5 of 10, hence 0.5; a goal without key results gives 0.
    LifeGoal due = LifeGoal::blank(now.addDays(-8));
    due.keyResults = {KeyResult{QUuid::createUuid(), QStringLiteral("km"), 5, 10, QStringLiteral("km")}};
    // Only the sleep hours are filled in. They make the morning check-in but do not enter
    // sleepByDay, which holds just the wellness logs of the 9th.
    JournalEntry today = entry(day(2026, 3, 10), QString(), 7.0, QString());
    today.morningAt = at(2026, 3, 10, 7);
    // This entry has both halves, but it belongs to yesterday, so it adds an evening time without
    // setting the evening flag of today.
    JournalEntry before = entry(day(2026, 3, 9), QStringLiteral("Focus"), {}, QStringLiteral("Good day"));
    before.eveningAt = at(2026, 3, 9, 21);

    const LifeSnapshot snap = makeLifeSnapshot(now, s.inputs({due, LifeGoal::blank(now)}, {today, before}));

    EXPECT_EQ(snap.now, now);
    EXPECT_EQ(snap.moodByDay, (DaySeries{{day(2026, 3, 9), 3.5}}));
    EXPECT_EQ(snap.sleepByDay, (DaySeries{{day(2026, 3, 9), 8.0}}));
    // The week's average is per night, the nap one of them, as the wellness screen counts it.
    EXPECT_EQ(snap.sleepAverage7, 4.0);
    EXPECT_EQ(snap.sleepTarget, 7.5);
    EXPECT_EQ(snap.waterAverage7, 5);
    EXPECT_EQ(snap.waterGoal, 9);

    // An assertion, not an expectation, because the lines below index into the list.
    ASSERT_EQ(snap.habits.size(), 2);
    EXPECT_EQ(snap.habits[0].completedDays, (DaySet{day(2025, 1, 2), day(2026, 3, 1), day(2026, 3, 10)}));
    EXPECT_EQ(snap.habits[0].streak, 4);
    EXPECT_TRUE(snap.habits[0].doneToday);
    EXPECT_FALSE(snap.habits[0].dueToday);
    EXPECT_TRUE(snap.habits[1].dueToday);
    EXPECT_FALSE(snap.habits[1].doneToday);
    EXPECT_EQ(snap.habits[1].rate30, 0.5);

    ASSERT_EQ(snap.subscriptions.size(), 3);
    // 520 / 12 has no exact binary form, so the comparison allows for rounding.
    EXPECT_DOUBLE_EQ(snap.subscriptions[0].monthlyCost, 10.0 * 52 / 12);
    EXPECT_DOUBLE_EQ(snap.subscriptions[1].monthlyCost, 10);
    EXPECT_EQ(snap.subscriptions[1].renewal, at(2026, 3, 11));
    EXPECT_EQ(snap.subscriptions[2].monthlyCost, 0);
    EXPECT_EQ(snap.warranties, (QList<LifeSnapshot::DatedItem>{{QStringLiteral("Laptop"), at(2026, 4, 1), 30}}));
    EXPECT_EQ(snap.importantDates.at(0).leadDays, 5);
    EXPECT_EQ(snap.bills.size(), 1);
    EXPECT_EQ(snap.trips.at(0).packingProgress, 0.75);
    EXPECT_EQ(snap.trips.at(1).packingProgress, 0);
    EXPECT_EQ(snap.goalsProgress, (QList<double>{0.5, 0}));
    EXPECT_EQ(snap.goalsCheckInDue, 1);
    EXPECT_EQ(snap.stepsByDay.size(), 1);
    EXPECT_EQ(snap.workoutDays.size(), 1);
    EXPECT_EQ(snap.morningCheckIns, QList<QDateTime>{at(2026, 3, 10, 7)});
    EXPECT_EQ(snap.eveningCheckIns, QList<QDateTime>{at(2026, 3, 9, 21)});
    EXPECT_TRUE(snap.morningDoneToday) << "sleep hours alone make the morning check-in";
    EXPECT_FALSE(snap.eveningDoneToday);
}

TEST(LifeSnapshot, TodaysCheckInFlags) {
    life_test::ZoneScope zone;
    const QDateTime now = at(2026, 3, 10, 20);
    struct Case {
        const char* name;
        QList<JournalEntry> journal;
        bool morning, evening;
    } cases[] = {
        {"no entry", {}, false, false},
        {"yesterday only", {entry(day(2026, 3, 9), QStringLiteral("x"), 8.0, QStringLiteral("y"))}, false, false},
        {"reflection only", {entry(day(2026, 3, 10), QString(), {}, QStringLiteral("y"))}, false, true},
        {"intention only", {entry(day(2026, 3, 10), QStringLiteral("x"), {}, QString())}, true, false},
    };
    for (const Case& c : cases) {
        // No readers and no clock are set, so the journal and the now argument alone decide the
        // flags.
        LifeInputs in;
        in.journal = c.journal;
        const LifeSnapshot snap = makeLifeSnapshot(now, in);
        EXPECT_EQ(snap.morningDoneToday, c.morning) << c.name;
        EXPECT_EQ(snap.eveningDoneToday, c.evening) << c.name;
    }
}

TEST(LifeSnapshot, EmptyStoresGiveTheEmptySnapshot) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Stores s;
    // Targets are settings, not logs: they must reach the snapshot even when nothing has been
    // logged. Values other than the default 8 make that visible.
    s.wellness.sleepTarget = 7;
    s.wellness.waterGoal = 10;
    LifeSnapshot expected = LifeSnapshot::empty(now);
    expected.sleepTarget = 7;
    expected.waterGoal = 10;
    EXPECT_EQ(makeLifeSnapshot(now, s.inputs()), expected);
    // Without a wellness reader the targets fall back to those of empty(), 8 hours and 8 glasses.
    EXPECT_EQ(makeLifeSnapshot(now, LifeInputs{}), LifeSnapshot::empty(now)) << "absent readers are empty stores";
    EXPECT_EQ(LifeSnapshot::empty(now).sleepTarget, 8);
    EXPECT_EQ(LifeSnapshot::empty(now).waterGoal, 8);
}

// A store with the changed() signal the readers listen to.
class FakeStore : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // A Q_OBJECT class defined in a .cpp file needs the .moc include at the end of that file;
    // without it the signal has no definition to link to.
    void changed();
};

TEST(LifeReaders, RegisteredReadersPassOnChangesAndGoWithTheirStore) {
    LifeReaders readers;
    int changes = 0;
    QObject::connect(&readers, &LifeReaders::storeChanged, [&] { ++changes; });
    InMemoryHabits habits;
    {
        // The inner scope destroys the store before the habits reader. The reader pointer would
        // still be valid, so the drop checked below follows the store object.
        FakeStore store;
        readers.setHabits(&habits, &store);
        EXPECT_EQ(readers.habits(), &habits);
        Q_EMIT store.changed();
        // Registering counts as a change itself: one from setHabits() and one from the store's
        // signal.
        EXPECT_EQ(changes, 2);
    }
    EXPECT_EQ(readers.habits(), nullptr) << "a destroyed store is dropped";
    EXPECT_EQ(readers.wellness(), nullptr);
}

}  // namespace snapshot_test

#include "LifeSnapshotTests.moc"
