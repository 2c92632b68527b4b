/*
 * Checks the built-in checklist templates and the resets that untick a list once a new week or
 * month has begun. The first tests cover the templates' text, the lists made from them and the
 * first weekday of two locales. The rest put a ticked list into a ListStore, run the resets at
 * chosen moments and read the stored list back by its id. How many items remain shows whether a
 * reset took place.
 */
#include "System/Foundation/Calendar.h"
#include "Tessaly/Organizer/ListStore.h"

#include "tests/Organizer/OrganizerFixture.h"

namespace periodic_tests {

using organizer_fixture::local;

TEST(PeriodicTemplates, TheFiveTemplatesAreExact) {
    QStringList rows;
    // Each template is joined into one string, so a changed word, icon, period or item order shows
    // up in a single comparison.
    for (const OrganizerList::PeriodicTemplate& t : OrganizerList::periodicTemplates())
        rows << t.name + " | " + t.icon + " | " + t.period + " | " + t.items.join(", ");
    EXPECT_EQ(rows,
              (QStringList{
                  "Weekly reset | arrow.clockwise | week | Laundry, Change bed sheets, Clear the fridge, Take out "
                  "recycling, Water plants, Plan meals, Review the week ahead",
                  "Monthly home check | house | month | Test smoke alarms, Clean fridge & oven, Check filters, "
                  "Pay & review bills, Back up phone photos, Check car tyres & fluids",
                  "Before a holiday (home) | suitcase | none | Empty the fridge, Unplug appliances, Pause "
                  "deliveries, Timer lights on, Water plants, Lock windows & doors, Take out bins",
                  "Doctor's appointment | stethoscope | none | List symptoms and when they started, Current "
                  "medications & doses, Questions to ask, Insurance card / ID, Bring someone if helpful",
                  "Car care | car | month | Tyre pressure, Oil & coolant, Wipers & washer fluid, Lights, Clean "
                  "inside, Check documents & insurance dates",
              }));
}

// Case and trailing spaces count: "car care" and "Car care " find nothing.
TEST(PeriodicTemplates, AListIsMadeOnlyFromAnExactName) {
    const QDateTime at = local(2024, 5, 8, 10);
    const auto car = OrganizerList::templateNamed("Car care", at);
    ASSERT_TRUE(car);
    EXPECT_EQ(car->items.size(), 6);
    EXPECT_EQ(car->remaining(), 6);
    EXPECT_EQ(car->resetPeriod, QStringLiteral("month"));
    // The moment of creation counts as the last reset, so a new list first falls due in the period
    // after it.
    EXPECT_EQ(car->lastReset, at);
    EXPECT_EQ(car->updated, at);
    EXPECT_EQ(car->icon, QStringLiteral("car"));
    EXPECT_FALSE(car->resetsDaily);
    // The template says "none", but the list made from it has no period at all.
    EXPECT_FALSE(OrganizerList::templateNamed("Doctor's appointment", at)->resetPeriod);
    for (const char* name : {"car care", "Car care ", "Leaving the house"})
        EXPECT_FALSE(OrganizerList::templateNamed(name, at)) << name;

    const auto again = OrganizerList::templateNamed("Car care", at);
    EXPECT_NE(again->id, car->id);
    // Items need ids of their own as well; each of the six is compared with each of the other
    // list's six.
    for (const OrganizerList::Item& item : again->items)
        for (const OrganizerList::Item& other : car->items) EXPECT_NE(item.id, other.id);
}

TEST(PeriodicTemplates, WeeksBeginOnTheLocalesFirstDay) {
    // Days are numbered from Sunday: 1 is Sunday and 2 is Monday.
    EXPECT_EQ(ts::Calendar::firstWeekday("en_US"), 1);
    EXPECT_EQ(ts::Calendar::firstWeekday("de_DE"), 2);
}

struct PeriodicResetTest : organizer_fixture::OrganizerFixture {
    std::unique_ptr<ListStore> lists;
    // The base is set up first because the store and clock handed to ListStore belong to it.
    void SetUp() override {
        OrganizerFixture::SetUp();
        lists = std::make_unique<ListStore>(&store, false, clockUtc());
    }
    // Stores a fully ticked list and returns a copy. Later resets change the stored list and not
    // this copy, so tests use its id to look up the current state. The name must be an exact
    // template name, as the result is dereferenced unchecked.
    OrganizerList ticked(const char* name, QDateTime made) {
        OrganizerList list = *OrganizerList::templateNamed(QString::fromUtf8(name), made);
        for (OrganizerList::Item& item : list.items) item.done = true;
        lists->upsert(list);
        return list;
    }
    // The id must be in the store, since the search result is dereferenced without a check. The
    // reference points into the store's own list, so copy it to keep a state across another run.
    const OrganizerList& byId(const QUuid& id) {
        return *std::find_if(lists->lists().begin(), lists->lists().end(),
                             [&](const OrganizerList& l) { return l.id == id; });
    }
    // Moves the clock and passes the same instant, so both agree. A firstWeekday of 0 leaves the
    // choice to the default locale.
    void runAt(QDateTime at, int firstWeekday) {
        clock = at;
        lists->applyPeriodicResets(at.toUTC(), {}, firstWeekday);
    }
};

TEST_F(PeriodicResetTest, AWeeklyListClearsOnTheFirstRunOfTheNextWeek) {
    // Wednesday 8 May 2024; the next week begins on Sunday 12 (Sunday first) or Monday 13.
    for (int first : {1, 2}) {
        const OrganizerList weekly = ticked("Weekly reset", local(2024, 5, 8, 10));
        runAt(local(2024, 5, 11, 23), first);
        EXPECT_EQ(byId(weekly.id).remaining(), 0) << first;
        runAt(local(2024, 5, 12, 9), first);
        // Sunday 12 May opens a new week only if weeks start on Sunday: then the seven items are
        // open again, otherwise none.
        EXPECT_EQ(byId(weekly.id).remaining(), first == 1 ? 7 : 0) << first;
        runAt(local(2024, 5, 13, 9), first);
        EXPECT_EQ(byId(weekly.id).remaining(), 7) << first;
        // A copy, so that the next run can be compared with the state before it.
        const OrganizerList cleared = byId(weekly.id);
        EXPECT_EQ(cleared.lastReset, local(2024, 5, first == 1 ? 12 : 13, 9));
        // A second run in that week changes nothing.
        runAt(local(2024, 5, 14, 9), first);
        EXPECT_EQ(byId(weekly.id), cleared) << first;
        lists->deleteList(weekly);
    }
}

TEST_F(PeriodicResetTest, MonthlyListsClearInTheNextMonthAndOthersNever) {
    // Half an hour into May, and later a minute before its end: months must be counted in local
    // time to keep both in May.
    const OrganizerList monthly = ticked("Monthly home check", local(2024, 5, 1, 0, 30));
    const OrganizerList holiday = ticked("Before a holiday (home)", local(2024, 1, 1));
    OrganizerList odd = *OrganizerList::templateNamed("Weekly reset", local(2024, 1, 1));
    // Periods are matched with case, so "Week" is not a known one. Six of seven items still open
    // means that the single tick was kept.
    odd.resetPeriod = QStringLiteral("Week");
    odd.items[0].done = true;
    lists->upsert(odd);
    OrganizerList future = ticked("Car care", local(2024, 5, 1));
    // A last reset later than the run is not due and must not be pulled back to the present.
    future.lastReset = local(2024, 9, 1);
    lists->upsert(future);

    runAt(local(2024, 5, 31, 23, 59), 1);
    EXPECT_EQ(byId(monthly.id).remaining(), 0);
    runAt(local(2024, 6, 1, 0, 0), 1);
    EXPECT_EQ(byId(monthly.id).remaining(), 6);
    EXPECT_EQ(byId(holiday.id).remaining(), 0);
    EXPECT_EQ(byId(odd.id).remaining(), 6);
    EXPECT_EQ(byId(future.id).remaining(), 0);
    EXPECT_EQ(byId(future.id).lastReset, local(2024, 9, 1));

    // The resets must be written to storage, not just made in memory.
    const auto saved = ts::json::decode<QList<OrganizerList>>(stored(ListStore::key));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, lists->lists());
}

// A missing last reset counts as due. A due list with nothing ticked gets a new stamp too.
TEST_F(PeriodicResetTest, ADueListWithoutTicksOrLastResetIsStillStamped) {
    OrganizerList never = *OrganizerList::templateNamed("Weekly reset", local(2024, 5, 1));
    never.lastReset.reset();
    never.items[2].done = true;
    lists->upsert(never);
    OrganizerList clean = *OrganizerList::templateNamed("Monthly home check", local(2024, 4, 3));
    lists->upsert(clean);

    runAt(local(2024, 5, 8, 7, 5), 2);
    EXPECT_EQ(byId(never.id).remaining(), 7);
    EXPECT_EQ(byId(never.id).lastReset, local(2024, 5, 8, 7, 5));
    EXPECT_EQ(byId(clean.id).lastReset, local(2024, 5, 8, 7, 5));
    EXPECT_EQ(byId(clean.id).updated, local(2024, 5, 8, 7, 5));
}

// The order matters: the German week starts on Monday and leaves the ticks on Sunday 12 May, so
// the same moment can be run again with the American week, which clears them.
TEST_F(PeriodicResetTest, WithoutAWeekdayTheDefaultLocaleSetsTheWeek) {
    const OrganizerList weekly = ticked("Weekly reset", local(2024, 5, 8, 10));
    ts::Calendar::setDefaultLocale("de_DE");
    runAt(local(2024, 5, 12, 9), 0);
    EXPECT_EQ(byId(weekly.id).remaining(), 0);
    ts::Calendar::setDefaultLocale("en_US");
    runAt(local(2024, 5, 12, 9), 0);
    EXPECT_EQ(byId(weekly.id).remaining(), 7);
}

}  // namespace periodic_tests
