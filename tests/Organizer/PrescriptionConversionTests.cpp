// A reviewed label towards a medication: dose times, dose words, supply and course end.
#include "Tessaly/Organizer/PrescriptionParser.h"
#include "tests/Life/LifeFixture.h"

#include <gtest/gtest.h>

using life_test::at;
using TimeOfDay = PrescriptionDraft::TimeOfDay;

namespace {

// Keeps the order of the list, so the cases below also show whether the result is sorted. Hours
// are not padded and minutes are, as in 8:00.
QString timesText(const QList<DoseTime>& times) {
    QStringList out;
    for (const DoseTime& t : times) out << QStringLiteral("%1:%2").arg(t.hour).arg(t.minute, 2, 10, QLatin1Char('0'));
    return out.join(QLatin1Char(' '));
}

}  // namespace

TEST(PrescriptionConversion, DoseTimesFromSlotsIntervalsAndCounts) {
    struct Case {
        const char* what;
        std::function<void(PrescriptionDraft&)> setup;
        int wake, bed;
        const char* times;
    };
    // The first entries show what wins over what: as needed gives no times even with a count of 2,
    // and named slots do without a count. Four doses are spread from waking to bedtime and lose
    // their minutes: from 8 to 22 they are 14 / 3 hours apart, so 12:40 and 17:20 become 12:00 and
    // 17:00. With bedtime at 8 as well, the span counts as one hour, and 8:00, 8:20, 8:40 and 9:00
    // are cut the same way.
    const Case cases[] = {
        {"as needed",
         [](auto& d) {
             d.asNeeded = true;
             d.timesPerDay.value = 2;
         },
         8, 22, ""},
        {"morning and bedtime slots",
         [](auto& d) {
             d.slots = {TimeOfDay::bedtime, TimeOfDay::morning};
         },
         8, 22, "8:00 22:00"},
        {"noon and evening whatever the day",
         [](auto& d) {
             // Noon and evening are fixed at 13:00 and 19:00 even for a day from 5 to 20, whereas
             // bedtime follows the hour passed in.
             d.slots = {TimeOfDay::evening, TimeOfDay::noon};
         },
         5, 20, "13:00 19:00"},
        {"every 6 hours from 7, sorted", [](auto& d) { d.everyHours = 6; }, 7, 22, "1:00 7:00 13:00 19:00"},
        {"every 8 hours from 8", [](auto& d) { d.everyHours = 8; }, 8, 22, "0:00 8:00 16:00"},
        {"every 24 hours falls to the count",
         [](auto& d) {
             // An interval of 24 hours is left to the daily count, and one dose without a time of
             // day falls on waking.
             d.everyHours = 24;
             d.timesPerDay.value = 1;
         },
         8, 22, "8:00"},
        {"no count", [](auto&) {}, 8, 22, ""},
        {"a count of 0", [](auto& d) { d.timesPerDay.value = 0; }, 8, 22, ""},
        {"once in the evening",
         [](auto& d) {
             d.timesPerDay.value = 1;
             d.timeOfDay = TimeOfDay::evening;
         },
         8, 22, "19:00"},
        {"once at bedtime",
         [](auto& d) {
             d.timesPerDay.value = 1;
             d.timeOfDay = TimeOfDay::bedtime;
         },
         8, 23, "23:00"},
        {"twice from 14, unsorted", [](auto& d) { d.timesPerDay.value = 2; }, 14, 22, "14:00 2:00"},
        {"three with food",
         [](auto& d) {
             d.timesPerDay.value = 3;
             d.withFood = true;
         },
         7, 22, "7:00 13:00 19:00"},
        {"three without food", [](auto& d) { d.timesPerDay.value = 3; }, 7, 22, "7:00 13:00 19:00"},
        {"three without food from 9", [](auto& d) { d.timesPerDay.value = 3; }, 9, 22, "9:00 15:00 21:00"},
        {"four spread", [](auto& d) { d.timesPerDay.value = 4; }, 8, 22, "8:00 12:00 17:00 22:00"},
        {"bedtime at wake-up spans an hour", [](auto& d) { d.timesPerDay.value = 4; }, 8, 8, "8:00 8:00 8:00 9:00"},
    };
    for (const Case& c : cases) {
        PrescriptionDraft d;
        c.setup(d);
        EXPECT_EQ(timesText(PrescriptionParser::doseTimes(d, c.wake, 0, c.bed, 0)), QString::fromUtf8(c.times))
            << c.what;
    }
}

TEST(PrescriptionConversion, DoseText) {
    struct Case {
        double amount;
        const char* form;
        const char* text;
    };
    // A half is written ½ and stays singular, 1.5 takes a plural, mL takes none, and an empty form
    // falls back on dose.
    for (const Case& c : {Case{0.5, "tablet", "½ tablet"}, Case{2, "mL", "2 mL"}, Case{1.5, "capsule", "1.5 capsules"},
                          Case{2, "", "2 doses"}, Case{1, "", "1 dose"}, Case{0.5, "", "½ dose"}}) {
        PrescriptionDraft d;
        d.unitsPerDose.value = c.amount;
        d.form = QString::fromUtf8(c.form);
        EXPECT_EQ(PrescriptionParser::doseText(d), QString::fromUtf8(c.text)) << c.text;
    }
}

TEST(PrescriptionConversion, MedicationSupplyAfterTheFillCourseEndAndWeekday) {
    life_test::ZoneScope zone;
    const QDateTime start = at(2025, 3, 5, 10);  // a Wednesday
    PrescriptionDraft d;
    d.name.value = QStringLiteral("Amoxicillin");
    d.strength.value = QStringLiteral("500mg");
    d.form = QStringLiteral("tablet");
    d.timesPerDay.value = 2;
    d.quantity.value = 30;
    d.patient = QStringLiteral("Jane Doe");
    d.rxNumber = QStringLiteral("RX-1");
    d.directions = QStringLiteral("TAKE 1 TABLET BY MOUTH TWICE DAILY");
    d.warnings = {QStringLiteral("Take with water"), QStringLiteral("May cause drowsiness")};
    // Not in order: the medication must keep the list as given.
    const QList<DoseTime> times{{20, 0}, {8, 0}};

    struct Case {
        const char* what;
        std::optional<QDateTime> filled;
        std::optional<int> supply;
    };
    // Two doses a day of one tablet: filled on 28 February, five calendar days before the start,
    // 30 - 5 * 2 = 20 remain, although fewer than five full days have passed. After 100 days the
    // sum would be negative, and the full 30 is expected, as it is for a fill after the start or
    // no fill date.
    for (const Case& c : {Case{"filled 5 days before", at(2025, 2, 28, 18), 20},
                          Case{"filled 100 days before", at(2024, 11, 25, 9), 30},
                          Case{"filled after the start", at(2025, 3, 6, 9), 30}, Case{"no fill date", {}, 30}}) {
        PrescriptionDraft draft = d;
        draft.filled = c.filled;
        EXPECT_EQ(PrescriptionParser::medication(draft, times, {}, start).supply, c.supply) << c.what;
    }

    const Medication m = PrescriptionParser::medication(d, times, {}, start);
    EXPECT_EQ(m.name, QStringLiteral("Amoxicillin"));
    EXPECT_EQ(m.dose, QStringLiteral("500mg · 1 tablet"));
    EXPECT_EQ(m.person, QStringLiteral("Jane Doe"));
    EXPECT_EQ(m.times, times);
    EXPECT_EQ(m.notes, QStringLiteral("Take with water\nMay cause drowsiness"));
    EXPECT_FALSE(m.end);
    EXPECT_FALSE(m.asNeeded);
    ASSERT_TRUE(m.prescription);
    EXPECT_EQ(m.prescription->directions, QStringLiteral("Take 1 Tablet By Mouth Twice Daily"));
    EXPECT_EQ(m.prescription->rxNumber, QStringLiteral("RX-1"));
    // A person passed in goes before the patient on the label.
    EXPECT_EQ(PrescriptionParser::medication(d, times, QStringLiteral("Sam"), start).person, QStringLiteral("Sam"));

    PrescriptionDraft course = d;
    course.strength.value.clear();
    course.weekly = true;
    course.durationDays.value = 7;
    const Medication weekly = PrescriptionParser::medication(course, times, {}, start);
    EXPECT_EQ(weekly.dose, QStringLiteral("1 tablet"));
    // Weekly without a named day takes the weekday of the start; counting from Sunday as 1,
    // Wednesday is 4.
    EXPECT_EQ(weekly.weekdays, QList<int>{4});
    // The start counts as the first day, so 7 days from the 5th end on the 11th, and a course of
    // one day ends on the 5th itself.
    EXPECT_EQ(weekly.end, life_test::day(2025, 3, 11));
    course.durationDays.value = 1;
    EXPECT_EQ(PrescriptionParser::medication(course, times, {}, start).end, life_test::day(2025, 3, 5));

    PrescriptionDraft asNeeded;
    asNeeded.asNeeded = true;
    // The times passed in are dropped for an as-needed medicine, and with no quantity the supply
    // stays unset.
    const Medication prn = PrescriptionParser::medication(asNeeded, times, {}, start);
    EXPECT_TRUE(prn.times.isEmpty());
    EXPECT_EQ(prn.asNeeded, true);
    EXPECT_EQ(prn.refillDays, 7);
    EXPECT_FALSE(prn.supply);
}
