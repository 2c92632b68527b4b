// What the life areas grid reads of the medications and the chores: today's doses, a
// supply that runs out within its refill lead, due chores and chores long past due.
#include "Tessaly/Organizer/MedicationStore.h"
#include "Tessaly/Organizer/OrganizerAreaReadings.h"
#include "Tessaly/Sources/SourceHub.h"
#include "tests/Organizer/MedicationFixture.h"

#include <gtest/gtest.h>

using organizer_test::at;
using organizer_test::medication;

namespace {
// Weekdays count from Sunday as 1, so Wednesday is 4. QDate::dayOfWeek() counts from Monday and
// would give 3.
const QList<int> monWedFri{2, 4, 6};
}

// A supply runs out when the days it lasts are no more than the refill lead, so equality counts: 0
// days against a lead of 0 is marked. Without dose times there is no daily use to divide by, and
// without a tracked supply nothing to divide, so neither is marked.
TEST(OrganizerAreaReadings, MedicationsRunningOutWithinTheirRefillLead) {
    organizer_test::ZoneScope zone;
    const QDateTime now = at(2025, 3, 5, 8);  // a Wednesday
    // Works on its own copy of the medication and sets the two values on which the cases differ.
    const auto with = [](Medication m, int refillDays, bool active = true) {
        m.refillDays = refillDays;
        m.active = active;
        return m;
    };
    const struct {
        const char* name;
        QList<Medication> meds;
        // In the order stored, doses today, running out.
        LifeAreaReadings::Medications expected;
    } cases[] = {
        {"nothing stored", {}, {0, 0, false}},
        {"supply 0, one daily time", {with(medication("A", {{8, 0}}, {}, 0), 0)}, {1, 1, true}},
        {"supply 0 without dose times", {with(medication("A", {}, {}, 0), 5)}, {1, 0, false}},
        {"supply not tracked", {with(medication("A", {{8, 0}}), 30)}, {1, 1, false}},
        // 20 / (2 × 3/7) = 23.3 days.
        {"20 doses, MWF twice, refill 23",
         {with(medication("A", {{8, 0}, {20, 0}}, monWedFri, 20), 23)},
         {1, 2, false}},
        {"20 doses, MWF twice, refill 24", {with(medication("A", {{8, 0}, {20, 0}}, monWedFri, 20), 24)}, {1, 2, true}},
        {"inactive and running out", {with(medication("A", {{8, 0}}, {}, 1), 3, false)}, {1, 0, true}},
        {"as needed and running out",
         {[&] {
             // Being taken as needed changes neither reading: the 8:00 time still counts as a dose
             // of today, and 2 doses at one a day last 2 days, which equals the lead.
             Medication m = with(medication("A", {{8, 0}}, {}, 2), 2);
             m.asNeeded = true;
             return m;
         }()},
         {1, 1, true}},
        {"doses of today only",
         {with(medication("A", {{8, 0}, {20, 0}}, {}, 100), 1), with(medication("B", {{9, 0}}, {1}, 100), 1)},
         {2, 2, false}},
    };
    // The inactive case keeps two readings apart: the medication still counts as stored and as
    // running out, but has no dose today. In the last case the second medication is for Sundays,
    // so on this Wednesday just the two doses of the first count.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LifeAreaReadings::Medications got = OrganizerAreaReadings::medications(c.meds, now);
        // Compared one by one, so a failure tells which reading is off.
        EXPECT_EQ(got.stored, c.expected.stored);
        EXPECT_EQ(got.dosesToday, c.expected.dosesToday);
        EXPECT_EQ(got.runningOut, c.expected.runningOut);
    }
}

// Due goes by calendar days, not by elapsed hours: the weekly chore done on the 5th at 21:00 is
// due on the 12th at 10:00, although seven full days have not passed. The mark for long past due
// comes later, and is there after 9 days.
TEST(OrganizerAreaReadings, ChoresDueAndLongPastDue) {
    organizer_test::ZoneScope zone;
    const QDateTime now = at(2025, 3, 12, 10);
    // An empty lastDone means never done. Such a chore is due at once but gets no mark, as there
    // is no date to count from.
    const auto chore = [](ChoreFrequency frequency, std::optional<QDateTime> lastDone) {
        Chore c;
        c.title = QStringLiteral("Chore");
        c.frequency = frequency;
        c.lastDone = std::move(lastDone);
        return c;
    };
    const struct {
        const char* name;
        QList<Chore> chores;
        LifeAreaReadings::Chores expected;
    } cases[] = {
        {"nothing stored", {}, {0, 0, false}},
        {"weekly, done 7 days ago", {chore(ChoreFrequency::weekly, at(2025, 3, 5, 21))}, {1, 1, false}},
        {"weekly, done 9 days ago", {chore(ChoreFrequency::weekly, at(2025, 3, 3, 8))}, {1, 1, true}},
        {"daily, done today", {chore(ChoreFrequency::daily, at(2025, 3, 12, 7))}, {1, 0, false}},
        {"never done: due, no mark", {chore(ChoreFrequency::daily, std::nullopt)}, {1, 1, false}},
        {"none due",
         {chore(ChoreFrequency::monthly, at(2025, 3, 2, 9)), chore(ChoreFrequency::biweekly, at(2025, 3, 1))},
         {2, 0, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LifeAreaReadings::Chores got = OrganizerAreaReadings::chores(c.chores, now);
        EXPECT_EQ(got, c.expected);
    }
}

// The grid reads the stores it is given, leaves the rest as it was, and hears of their
// changes; only enabled calendar sources count toward the next 14 days.
TEST(OrganizerAreaReadings, ReadsTheGivenStoresAndHearsTheirChanges) {
    organizer_test::ZoneScope zone;
    const QDateTime now = at(2025, 3, 5, 8);
    MedicationStore meds(false);
    SourceHub sources(false);
    OrganizerReads reads;
    reads.medications = &meds;
    reads.sources = &sources;
    // Declared after the stores, so it is destroyed before them.
    QObject context;
    int changes = 0;
    OrganizerAreaReadings::observe(reads, &context, [&] { ++changes; });

    LifeAreaReadings readings;
    // No list store is handed over, so this number has to come through both steps of reading
    // untouched.
    readings.lists = 7;
    OrganizerAreaReadings::read(reads, now, readings);
    EXPECT_EQ(readings.medications.stored, 0);
    EXPECT_EQ(readings.lists, 7);

    meds.setMeds({medication("A", {{8, 0}})});
    // At least one call, since a single change may be announced more than once.
    EXPECT_GE(changes, 1);
    const int afterMeds = changes;
    DataSource calendar;
    calendar.kind = SourceKind::calendar;
    DataSource off = calendar;
    // The copy above took the calendar's id along. Without a new one, the items of the disabled
    // source would belong to the enabled calendar.
    off.id = QUuid::createUuid();
    off.enabled = false;
    DataSource feed;
    sources.setSources({calendar, off, feed});
    EXPECT_GT(changes, afterMeds);
    // Puts the number of days into the id, so two items of the same source stay distinct.
    const auto item = [&](const DataSource& source, int days) {
        SourceItem i;
        i.sourceID = source.id;
        i.id = source.id.toString() + QString::number(days);
        i.date = now.addDays(days);
        return i;
    };
    // Just the first item counts: the second lies beyond 14 days, the third belongs to the
    // disabled calendar, and the last comes from a source whose kind was left at its default.
    sources.setItems({item(calendar, 3), item(calendar, 20), item(off, 2), item(feed, 1)});

    OrganizerAreaReadings::read(reads, now, readings);
    EXPECT_EQ(readings.medications, (LifeAreaReadings::Medications{1, 1, false}));
    // Disabled sources are part of this total, unlike in the event count below.
    EXPECT_EQ(readings.sources, 3);
    EXPECT_EQ(readings.calendarEvents14, 1);
}
