/*
 * Checks the dose calculations, which take medications, logs and a moment as plain values and need
 * no store. The tests go from the doses that fall on a day, through the status of one dose, to the
 * run-out date and the grouping of medications into reminder slots. Most are tables whose rows sit
 * on either side of a limit, with the row's label printed on failure. The day tests hold a zone
 * scope for their whole length, because their expected times depend on the Berlin clock changes.
 */
#include "Tessaly/Organizer/MedEngine.h"

#include "tests/Organizer/MedicationFixture.h"

#include <gtest/gtest.h>

using organizer_test::at;
using Kind = MedEngine::DoseStatus::Kind;

namespace med_engine_tests {

using organizer_test::medication;

// One row of the day table: the medication, any moment within the day asked about, and the doses
// expected in time order.
struct DayCase {
    const char* what;
    Medication medication;
    QDateTime day;
    QList<QDateTime> expected;
};

}  // namespace med_engine_tests

using namespace med_engine_tests;

TEST(MedEngine, DosesOfADayFollowStartEndWeekdaysAndTheClockChanges) {
    // Must outlive the doses and the comparisons below, which rely on Berlin time.
    const organizer_test::ZoneScope zone;
    const QDateTime monday = at(2025, 3, 3, 12);  // a Monday
    Medication startsTonight = medication("a", {{8, 0}, {20, 0}});
    // The start is compared by date, so the 8:00 dose is listed although the medication starts at
    // 18:00.
    startsTonight.start = at(2025, 3, 3, 18);
    Medication endsToday = medication("b", {{8, 0}});
    // The end is inclusive by date as well: an end at 0:05 still leaves the 8:00 dose of that day.
    endsToday.end = at(2025, 3, 3, 0, 5);
    Medication endedYesterday = medication("c", {{8, 0}});
    endedYesterday.end = at(2025, 3, 2, 23, 59);
    Medication startsTomorrow = medication("d", {{8, 0}});
    startsTomorrow.start = at(2025, 3, 4, 0, 0);
    Medication inactive = medication("e", {{8, 0}});
    inactive.active = false;
    Medication asNeeded = medication("f", {{8, 0}});
    // Being as needed doesn't hide a dose from the day's list.
    asNeeded.asNeeded = true;

    // Weekdays count from 1 for Sunday, so {2, 4, 6} is Monday, Wednesday and Friday, and an empty
    // list means every day. Doses come out sorted by time whatever order they were stored in. An
    // impossible time such as 25:00 or 8:61 is dropped without losing the valid ones beside it.
    // The clock-change rows expect UTC values, which name one instant even where the local time is
    // missing or occurs twice.
    const DayCase cases[] = {
        {"starts later today", startsTonight, monday, {at(2025, 3, 3, 8), at(2025, 3, 3, 20)}},
        {"ends today", endsToday, monday, {at(2025, 3, 3, 8)}},
        {"ended yesterday", endedYesterday, monday, {}},
        {"starts tomorrow", startsTomorrow, monday, {}},
        {"inactive", inactive, monday, {}},
        {"as needed still listed", asNeeded, monday, {at(2025, 3, 3, 8)}},
        {"Sundays only, on a Sunday", medication("g", {{9, 0}}, {1}), at(2025, 3, 2, 12), {at(2025, 3, 2, 9)}},
        {"Sundays only, on a Monday", medication("g", {{9, 0}}, {1}), monday, {}},
        {"Mon/Wed/Fri on a Monday", medication("h", {{9, 0}}, {2, 4, 6}), monday, {at(2025, 3, 3, 9)}},
        {"stored late first", medication("i", {{20, 0}, {8, 0}}), monday, {at(2025, 3, 3, 8), at(2025, 3, 3, 20)}},
        {"a time the calendar cannot place", medication("j", {{25, 0}, {8, 61}, {7, 0}}), monday, {at(2025, 3, 3, 7)}},
        // 02:00 -> 03:00 in Berlin: the next existing time.
        {"spring forward",
         medication("k", {{2, 30}}),
         at(2025, 3, 30, 12),
         {QDateTime(QDate(2025, 3, 30), QTime(1, 0), Qt::UTC)}},
        // 03:00 -> 02:00: the first 02:30 (still summer time).
        {"fall back",
         medication("l", {{2, 30}}),
         at(2025, 10, 26, 12),
         {QDateTime(QDate(2025, 10, 26), QTime(0, 30), Qt::UTC)}},
    };
    for (const DayCase& c : cases) {
        QList<QDateTime> got;
        for (const MedEngine::Dose& dose : MedEngine::doses(c.day, {c.medication})) got << dose.scheduled;
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(MedEngine, DosesAtTheSameMomentKeepListOrder) {
    const organizer_test::ZoneScope zone;
    // Stored with the late time first, so the result shows that moments are sorted before list
    // order breaks the tie at 8:00.
    const Medication first = medication("First", {{20, 0}, {8, 0}});
    const Medication second = medication("Second", {{8, 0}});
    const Medication third = medication("Third", {{7, 30}});
    QStringList order;
    for (const MedEngine::Dose& dose : MedEngine::doses(at(2025, 3, 3), {first, second, third}))
        order << dose.medication.name + QLatin1Char('@') +
                     QString::number(dose.scheduled.toTimeZone(organizer_test::berlin()).time().hour());
    // Third is last in the list but first in time. At 8:00 First stays ahead of Second, so the
    // sort has to be stable.
    EXPECT_EQ(order, (QStringList{"Third@7", "First@8", "Second@8", "First@20"}));
}

TEST(MedEngine, StatusDecidesByTheLogThenByAnHourEitherSide) {
    const QUuid id = QUuid::createUuid();
    const QDateTime dose = at(2025, 3, 3, 8);
    const QDateTime taken = at(2025, 3, 3, 8, 10);
    const struct {
        const char* what;
        QList<DoseLog> logs;
        QDateTime now;
        MedEngine::DoseStatus expected;
    } cases[] = {
        {"an hour before", {}, dose.addSecs(-3600), MedEngine::DoseStatus::of(Kind::due)},
        {"just before the hour", {}, dose.addSecs(-3601), MedEngine::DoseStatus::of(Kind::upcoming)},
        {"an hour after", {}, dose.addSecs(3600), MedEngine::DoseStatus::of(Kind::due)},
        {"just past the hour", {}, dose.addSecs(3601), MedEngine::DoseStatus::of(Kind::missed)},
        {"taken, 59 s off",
         {{id, dose.addSecs(59), taken, false}},
         dose.addSecs(7200),
         MedEngine::DoseStatus::taken(taken)},
        {"taken, 60 s off",
         {{id, dose.addSecs(-60), taken, false}},
         dose.addSecs(7200),
         MedEngine::DoseStatus::of(Kind::missed)},
        {"another medication", {{QUuid::createUuid(), dose, taken, false}}, dose, MedEngine::DoseStatus::of(Kind::due)},
        {"skipped wins over a taken time", {{id, dose, taken, true}}, dose, MedEngine::DoseStatus::of(Kind::skipped)},
        {"neither taken nor skipped",
         {{id, dose, std::nullopt, false}},
         dose.addSecs(-7200),
         MedEngine::DoseStatus::of(Kind::upcoming)},
        {"the first matching log decides",
         {{id, dose.addSecs(30), std::nullopt, true}, {id, dose, taken, false}},
         dose,
         MedEngine::DoseStatus::of(Kind::skipped)},
    };
    for (const auto& c : cases) EXPECT_EQ(MedEngine::status(id, dose, c.logs, c.now), c.expected) << c.what;
}

TEST(MedEngine, RunOutDatesAndRefillsFollowTheDosesPerDay) {
    const QDateTime now = at(2025, 3, 3, 10);
    // Takes the medication by value, so each row gets its own changed copy.
    const auto supplied = [](Medication m, std::optional<int> supply, int refillDays = 7) {
        m.supply = supply;
        m.refillDays = refillDays;
        return m;
    };
    const struct {
        const char* what;
        Medication medication;
        std::optional<QDateTime> runOut;
        bool refill;
    } cases[] = {
        {"14, twice a day", supplied(medication("a", {{8, 0}, {20, 0}}), 14), now.addDays(7), true},
        {"15, twice a day", supplied(medication("a", {{8, 0}, {20, 0}}), 15), now.addSecs(7 * 86400 + 43200), false},
        {"6, once on Mon/Wed/Fri", supplied(medication("b", {{8, 0}}, {2, 4, 6}), 6), now.addDays(14), false},
        {"0 runs out at once", supplied(medication("c", {{8, 0}}), 0, 0), now, true},
        {"no times", supplied(medication("d", {}), 10), std::nullopt, false},
        {"untracked", supplied(medication("e", {{8, 0}}), std::nullopt), std::nullopt, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.medication.runOutDate(now), c.runOut) << c.what;
        EXPECT_EQ(MedEngine::needsRefill(c.medication, now), c.refill) << c.what;
    }
    // The same supply as the first row, which did need a refill, so the inactive flag alone makes
    // the difference.
    Medication inactive = supplied(medication("f", {{8, 0}, {20, 0}}), 14);
    inactive.active = false;
    EXPECT_FALSE(MedEngine::needsRefill(inactive, now));
}

TEST(MedEngine, ReminderSlotsGroupActiveMedicationsByTimeAndDays) {
    Medication metformin = medication("Metformin", {{8, 0}, {20, 0}});
    metformin.dose = QStringLiteral("500 mg");
    Medication ended = medication("Statin", {{8, 0}});
    // An end date long past doesn't remove a medication from the slots; being inactive does.
    ended.end = at(2024, 1, 1);
    // The days are given unsorted and must come out as {2, 4}, so that the order in which they
    // were stored can't split a slot.
    Medication weekdays = medication("Vitamin D", {{8, 0}}, {4, 2});
    Medication inactive = medication("Old", {{8, 0}});
    inactive.active = false;
    Medication early = medication("Thyroid", {{6, 45}});

    // Medications share a slot only when both time and days agree, which gives two slots at 8:00,
    // the every-day one first. A label is the name, followed by the dose if there is one.
    const QList<MedEngine::Slot> slots = MedEngine::reminderSlots({metformin, ended, weekdays, inactive, early});
    const QList<MedEngine::Slot> expected{
        {{6, 45}, {}, {"Thyroid"}},
        {{8, 0}, {}, {"Metformin 500 mg", "Statin"}},
        {{8, 0}, {2, 4}, {"Vitamin D"}},
        {{20, 0}, {}, {"Metformin 500 mg"}},
    };
    EXPECT_EQ(slots, expected);
}
