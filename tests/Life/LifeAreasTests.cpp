// The life areas grid's tiles: the status line and attention mark of every area from the
// today state, the snapshot and the readings of the other roles' stores.
#include "Tessaly/Life/LifeAreas.h"

#include <QSet>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The zone is passed to the code under test explicitly, so day counts such as "in 1 day" don't
// depend on the machine that runs the tests.
const QTimeZone utc = QTimeZone::utc();
const QDateTime now(QDate(2026, 3, 4), QTime(9, 30), utc);  // a Wednesday

// The three data arguments of LifeAreas::sections kept together, so a table row can change one
// field and leave the others at their defaults. A default-built Inputs stands for a user who has
// stored nothing.
struct Inputs {
    LifeTodayState today;
    LifeSnapshot snapshot;
    LifeAreaReadings readings;
};

// Builds the whole grid again on each call and searches it for the area, so a change made to `in`
// between two calls is seen by the second. A missing tile is recorded as a non-fatal failure,
// since a fatal gtest assertion can't be used in a function that returns a value. The caller then
// goes on with an empty tile.
LifeAreaTile tileOf(const Inputs& in, LifeArea area) {
    for (const LifeAreaSection& section : LifeAreas::sections(in.today, in.snapshot, in.readings, now, utc))
        for (const LifeAreaTile& tile : section.tiles)
            if (tile.area == area) return tile;
    ADD_FAILURE() << "no tile " << LifeAreas::key(area).toStdString();
    return {};
}

// Sets just the two fields the Travel line is tested with; `start` may be an invalid date. The
// line counts calendar days, not spans of 24 hours: from 09:30, 5 hours later is 14:30 the same
// day and reads "today", while 16 hours later is 01:30 on the next date and reads "in 1 day". A
// start in the past or no start also reads "today".
LifeSnapshot::TripInfo trip(const QString& destination, const QDateTime& start) {
    LifeSnapshot::TripInfo t;
    t.destination = destination;
    t.start = start;
    return t;
}

}  // namespace

// Nothing stored and the hub not yet refreshed: every tile shows its fixed text, in the
// four sections in order, and only Wellness can need attention (a sleep target over 9 h).
TEST(LifeAreas, AllEmptyShowsEveryFallbackText) {
    Inputs in;
    const QList<LifeAreaSection> sections = LifeAreas::sections(in.today, in.snapshot, in.readings, now, utc);
    QStringList titles;
    // Titles and status lines are collected in grid order and compared in one go, so a missing,
    // added or moved tile fails as well as a changed text.
    QList<QPair<QString, QString>> lines;
    QSet<QString> symbolsSeen;
    for (const LifeAreaSection& section : sections) {
        titles << section.title;
        for (const LifeAreaTile& tile : section.tiles) {
            lines.append({tile.title, tile.status});
            EXPECT_FALSE(tile.needsAttention) << tile.title.toStdString();
            EXPECT_FALSE(tile.symbol.isEmpty());
        }
    }
    EXPECT_EQ(titles, (QStringList{"Health & Habits", "Home & Money", "Organize", "Connected"}));
    const QList<QPair<QString, QString>> expected{
        {"Medications", "Reminders & refills"},
        {"Habits", "None due today"},
        {"Wellness", "Log mood & sleep"},
        {"Life Admin", "All clear"},
        {"Travel", "No trips planned"},
        {"Budget Planner", "50/30/20 or every dollar planned"},
        {"Weekend", "Ideas that fit the weather & budget"},
        {"Autopilot", "Trial, renewal & streak reminders"},
        {"Renewals", "Passports, licences, policies"},
        {"Recurring Charges", "Find subscriptions in a statement"},
        {"Calendars", "Subscribe by link"},
        {"Chores", "Fair turns for the household"},
        {"Where Is It?", "Find important things fast"},
        {"Lists", QStringLiteral("Groceries, packing, moving\u2026")},
        {"Sources & Links", "Feeds, pages, apps"},
        {"Email & Calendars", "Connect email & calendars"},
        {"Social & Digital", "Import or connect accounts"},
    };
    EXPECT_EQ(lines, expected);

    // Without sleep data the average counts as 8 h: a target of 9 is fine, 9.5 is not.
    in.snapshot.sleepTarget = 9;
    // The mark needs a shortfall of more than one hour: 9 - 8 = 1 leaves it off, 9.5 - 8 = 1.5
    // sets it.
    EXPECT_FALSE(tileOf(in, LifeArea::wellness).needsAttention);
    in.snapshot.sleepTarget = 9.5;
    EXPECT_TRUE(tileOf(in, LifeArea::wellness).needsAttention);
    // The mark and the text are decided apart: the assumed 8 h can set the mark, but it is never
    // shown as a measured average.
    EXPECT_EQ(tileOf(in, LifeArea::wellness).status, QStringLiteral("Log mood & sleep"));
}

// Each row changes an empty Inputs and gives the line and mark expected for one area. Where a rule
// has a limit, rows sit on both sides of it, so moving a limit in the code should fail one row and
// not its neighbour.
TEST(LifeAreas, StatusLinesAndAttentionFromWhatIsStored) {
    using Change = std::function<void(Inputs&)>;
    const struct {
        const char* name;
        LifeArea area;
        Change change;
        const char* status;
        bool attention;
    } cases[] = {
        {"medications, none today", LifeArea::medications,
         [](Inputs& i) {
             // Two medications stored but no dose today: the stored count alone replaces the fixed
             // text "Reminders & refills" with a count, even when that count is 0.
             i.readings.medications = {2, 0, false};
         },
         "0 doses today", false},
        {"medications running out", LifeArea::medications,
         [](Inputs& i) {
             // The mark comes from the last field, the flag for running out. The line still shows
             // just the doses, with the same plural noun for one.
             i.readings.medications = {1, 1, true};
         },
         "1 doses today", true},
        {"habits", LifeArea::habits,
         [](Inputs& i) {
             // Due is set first here, but the line puts done before due: "2/4".
             i.today.habitsDue = 4;
             i.today.habitsDone = 2;
         },
         "2/4 done today", false},
        {"sleep 6.5 against 8", LifeArea::wellness,
         [](Inputs& i) {
             // 8 - 6.5 = 1.5 hours short, over the one-hour allowance, so the tile is marked.
             i.today.sleepAverage7 = 6.5;
             i.snapshot.sleepTarget = 8;
         },
         "6.5 h sleep", true},
        {"sleep 6.5 against 7.5", LifeArea::wellness,
         [](Inputs& i) {
             // 7.5 - 6.5 is exactly one hour, which is still allowed; the comparison has to be
             // strict.
             i.today.sleepAverage7 = 6.5;
             i.snapshot.sleepTarget = 7.5;
         },
         "6.5 h sleep", false},
        {"one overdue bill", LifeArea::lifeAdmin, [](Inputs& i) { i.readings.overdueBills = 1; }, "1 overdue bill",
         true},
        {"two overdue bills", LifeArea::lifeAdmin, [](Inputs& i) { i.readings.overdueBills = 2; }, "2 overdue bills",
         true},
        {"three coming up", LifeArea::lifeAdmin, [](Inputs& i) { i.today.comingUp.resize(3); }, "3 coming up", false},
        {"trip later today", LifeArea::travel,
         [](Inputs& i) { i.today.nextTrip = trip("Lisbon", now.addSecs(5 * 3600)); }, "Lisbon today", false},
        {"trip tomorrow", LifeArea::travel,
         [](Inputs& i) { i.today.nextTrip = trip("Lisbon", now.addSecs(16 * 3600)); }, "Lisbon in 1 day", false},
        {"trip in five days", LifeArea::travel, [](Inputs& i) { i.today.nextTrip = trip("Lisbon", now.addDays(5)); },
         "Lisbon in 5 days", false},
        {"trip under way", LifeArea::travel, [](Inputs& i) { i.today.nextTrip = trip("Lisbon", now.addDays(-2)); },
         "Lisbon today", false},
        {"trip without a start", LifeArea::travel, [](Inputs& i) { i.today.nextTrip = trip("Lisbon", {}); },
         "Lisbon today", false},
        {"renewals due", LifeArea::renewals,
         [](Inputs& i) {
             // With renewals stored, the number needing attention decides the line: 2 gives "2 due
             // soon", and none, as in the next row, gives "All current". The total of 3 isn't
             // shown.
             i.readings.renewalsStored = 3;
             i.readings.renewalsNeedingAttention = 2;
         },
         "2 due soon", true},
        {"renewals all current", LifeArea::renewals, [](Inputs& i) { i.readings.renewalsStored = 3; }, "All current",
         false},
        {"one calendar event", LifeArea::calendars, [](Inputs& i) { i.readings.calendarEvents14 = 1; },
         "1 events in 2 weeks", false},
        {"chores none due", LifeArea::chores,
         [](Inputs& i) {
             // As with medications, having chores at all switches the line to a count, so nothing
             // due reads "0 due now" and not the fixed text.
             i.readings.chores = {2, 0, false};
         },
         "0 due now", false},
        {"chores overdue", LifeArea::chores,
         [](Inputs& i) {
             // One chore due and the overdue flag set. The flag brings the mark, while the line
             // gives the due count.
             i.readings.chores = {2, 1, true};
         },
         "1 due now", true},
        {"one list", LifeArea::lists, [](Inputs& i) { i.readings.lists = 1; }, "1 list", false},
        {"two lists", LifeArea::lists, [](Inputs& i) { i.readings.lists = 2; }, "2 lists", false},
        {"sources", LifeArea::sources, [](Inputs& i) { i.readings.sources = 4; }, "4 connected", false},
        {"one reply waiting", LifeArea::emailCalendars,
         [](Inputs& i) {
             // One waiting reply changes the line but isn't enough for the mark; the next row
             // shows that five are.
             i.readings.connections.mailConnected = true;
             i.readings.connections.needsReply = 1;
         },
         "1 reply waiting", false},
        {"five replies waiting", LifeArea::emailCalendars,
         [](Inputs& i) {
             i.readings.connections.mailConnected = true;
             i.readings.connections.needsReply = 5;
         },
         "5 replies waiting", true},
        {"inbox under control", LifeArea::emailCalendars,
         [](Inputs& i) { i.readings.connections.mailConnected = true; }, "Inbox under control", false},
        {"meetings without mail", LifeArea::emailCalendars,
         [](Inputs& i) {
             // Meeting hours are shown when the calendar is authorized and mail isn't connected.
             // The divisor is 60.0 because 150 / 60 in integers would give 2 and lose the half
             // hour.
             i.readings.connections.calendarAuthorized = true;
             i.readings.connections.meetingHours = 150 / 60.0;
         },
         "2.5 h meetings this week", false},
        {"replies without mail still mark", LifeArea::emailCalendars,
         [](Inputs& i) { i.readings.connections.needsReply = 6; }, "Connect email & calendars", true},
        {"social, 3 late nights", LifeArea::social,
         [](Inputs& i) {
             // Three late nights in the period stay unmarked and four in the next row are marked.
             // The action count is the same in both rows, so it can't be what sets the mark.
             i.readings.connections.socialData = true;
             i.readings.connections.socialActions30 = 42;
             i.readings.connections.lateNights14 = 3;
         },
         "42 actions \u00b7 30 days", false},
        {"social, 4 late nights", LifeArea::social,
         [](Inputs& i) {
             i.readings.connections.socialData = true;
             i.readings.connections.socialActions30 = 42;
             i.readings.connections.lateNights14 = 4;
         },
         "42 actions \u00b7 30 days", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Inputs for each row, so no row sees what an earlier one changed.
        Inputs in;
        c.change(in);
        const LifeAreaTile tile = tileOf(in, c.area);
        // The expected texts are plain char strings and some hold a middle dot, so they have to be
        // decoded as UTF-8 before the comparison.
        EXPECT_EQ(tile.status, QString::fromUtf8(c.status));
        EXPECT_EQ(tile.needsAttention, c.attention);
    }
}

// Steps are truncated and grouped by the locale, with no middle dot when alone; both parts
// join with one; a value that is no whole number in range shows no steps.
TEST(LifeAreas, WellnessLineOfSleepAndSteps) {
    // 8432.9 becomes 8432, not 8433. The locale is an argument, so the grouping sign can be tested
    // without changing a global setting.
    EXPECT_EQ(LifeAreas::wellnessText(std::nullopt, 8432.9, QStringLiteral("en_US")),
              QStringLiteral("8,432 steps/day"));
    EXPECT_EQ(LifeAreas::wellnessText(std::nullopt, 8432.9, QStringLiteral("de_DE")),
              QStringLiteral("8.432 steps/day"));
    // Sleep is shown with one decimal: 6.54 reads 6.5.
    EXPECT_EQ(LifeAreas::wellnessText(6.54, 8432.9, QStringLiteral("en_US")),
              QStringLiteral("6.5 h sleep \u00b7 8,432 steps/day"));
    // Converting NaN or an out-of-range double to an integer is undefined in C++, so the steps
    // must be checked before they are truncated. Here the sleep part is left alone, without a
    // trailing dot.
    EXPECT_EQ(LifeAreas::wellnessText(6.5, std::numeric_limits<double>::quiet_NaN(), QStringLiteral("en_US")),
              QStringLiteral("6.5 h sleep"));
    // 1e12 is dropped as out of range, and with no sleep value either, the line falls back to the
    // fixed text.
    EXPECT_EQ(LifeAreas::wellnessText(std::nullopt, 1e12, QStringLiteral("en_US")), QStringLiteral("Log mood & sleep"));
}
