/*
 * Runs the day planner on small made-up days and compares the result with expected text, one line
 * per block. Work items and meetings go in through a plan object that holds the arguments of one
 * call; the call gives back blocks, items left over and a note, which the helpers flatten into
 * string lists. Times are fixed, so the clock of the machine plays no part. The planner reads
 * start and end hours in the calendar's default time zone, which is shared state: a test that
 * places blocks sets it first and resets it at its end.
 */
#include "System/Foundation/Calendar.h"
#include "Tessaly/ChiefOfStaff/DayPlanner.h"

#include <gtest/gtest.h>

using Chronotype = DayPlannerSettings::Chronotype;
using DayPlanner::Fixed;

namespace day_planner_tests {

namespace {

// The shared test day. The identifier check further down depends on this date: 09:00 UTC on it is
// 1714986000 seconds since the epoch.
QDateTime at(int hour, int minute = 0, int second = 0) {
    return QDateTime(QDate(2024, 5, 6), QTime(hour, minute, second), Qt::UTC);
}

// The title is the id in upper case, so a block line shows "A" where the unscheduled list shows
// "a", and a mix-up of title and id would fail the comparison.
WorkItem item(const char* id, int priority, WorkItemSource source = WorkItemSource::task,
              std::optional<QDateTime> due = std::nullopt) {
    return WorkItem{QString::fromLatin1(id), QString::fromLatin1(id).toUpper(), {}, due, source, priority, false};
}

Fixed meeting(const char* title, QDateTime start, QDateTime end) {
    return Fixed{QString::fromLatin1(title), std::move(start), std::move(end)};
}

// Arguments of one planner call, with defaults for an ordinary day: now is 08:00, an hour before
// work starts at 9, so the first block can begin at 09:00 sharp. A case names just the arguments
// it changes, but they are positional, so the order of the constructor's parameters must stay.
struct Plan {
    Plan(QDateTime now = at(8), QList<Fixed> fixed = {}, QList<WorkItem> items = {}, int start = 9, int end = 17,
         std::optional<double> sleep = {}, Chronotype chronotype = Chronotype::neutral)
        : now(now), fixed(fixed), items(items), start(start), end(end), sleep(sleep), chronotype(chronotype) {}
    QDateTime now;
    QList<Fixed> fixed;
    QList<WorkItem> items;
    int start, end;
    std::optional<double> sleep;
    Chronotype chronotype;
    // The same moment serves as the day to plan and as the current time. The fixed 8 is the number
    // of hours that sleep is measured against: 5.0 hours give a factor of 5 / 8 = 0.625.
    DayPlan operator()() const { return DayPlanner::plan(now, now, fixed, items, start, end, sleep, 8, chronotype); }
};

// "<kind> <hh:mm>-<hh:mm> <title>" per block, in UTC.
QStringList lines(const DayPlan& plan) {
    QStringList out;
    for (const PlanBlock& b : plan.blocks)
        out << ts::rawValue(b.kind) + u' ' + b.start.toUTC().toString(QStringLiteral("HH:mm")) + u'-' +
                   b.end.toUTC().toString(QStringLiteral("HH:mm")) + u' ' + b.title;
    return out;
}

QStringList ids(const QList<WorkItem>& items) {
    QStringList out;
    for (const WorkItem& i : items) out << i.id;
    return out;
}

// Keeps the default zone at UTC for one scope, so that hour 9 means 09:00 in the expected lines.
// Resetting in the destructor also covers a failed ASSERT, which returns from the test early.
struct UtcZone {
    UtcZone() { ts::Calendar::setDefaultTimeZone(QTimeZone::utc()); }
    ~UtcZone() { ts::Calendar::setDefaultTimeZone(QTimeZone()); }
};

}  // namespace

TEST(DayPlanner, PlacesWorkIntoTheGapsBetweenMeetings) {
    UtcZone zone;
    struct Case {
        const char* name;
        Plan plan;
        QStringList blocks;
        QStringList unscheduled = {};
    };
    // Priority sets the length of a block: 1 gives 30 minutes, 2 gives 45 and 3 gives 60. A
    // follow-up gets 20 whatever its priority.
    const QList<WorkItem> one{item("a", 1)};
    const QList<WorkItem> four3{item("a", 3), item("b", 3), item("c", 3), item("d", 3)};
    // Rules to keep in mind when changing a case. A start is rounded up to the next quarter hour,
    // so 20 seconds past 10:15 already means 10:30. Ten minutes are left free after a meeting
    // unless the block would then no longer fit. Two blocks of 45 or 60 minutes are followed by a
    // break, two of 30 are not. In the capacity case the work placed before "g" comes to 4 x 60 +
    // 2 x 45 = 330 minutes; another 45 is too much, but the 30 of "p1" still fit.
    const QList<Case> cases{
        {"an end hour not after the start", {at(8), {}, one, 9, 9, 5.0}, {}},
        {"cursor 10:07", {at(10, 7), {}, one}, {"focus 10:15-10:45 A"}},
        {"cursor 10:15:00", {at(10, 15), {}, one}, {"focus 10:15-10:45 A"}},
        {"cursor 10:15:20", {at(10, 15, 20), {}, one}, {"focus 10:30-11:00 A"}},
        {"settle-in after a meeting",
         {at(8), {meeting("M2", at(11), at(12)), meeting("M1", at(9), at(10))}, one},
         {"meeting 09:00-10:00 M1", "focus 10:10-10:40 A", "meeting 11:00-12:00 M2"}},
        {"a short gap keeps its start",
         {at(8), {meeting("M1", at(9), at(10)), meeting("M2", at(10, 30), at(12))}, one},
         {"meeting 09:00-10:00 M1", "focus 10:00-10:30 A", "meeting 10:30-12:00 M2"}},
        {"an early meeting",
         {at(7), {meeting("Early", at(8), at(9, 30))}, one},
         {"meeting 08:00-09:30 Early", "focus 09:40-10:10 A"}},
        {"10- and 15-minute gaps",
         {at(8),
          {meeting("M1", at(9), at(10)), meeting("M2", at(10, 10), at(11)), meeting("M3", at(11, 15), at(17))},
          {item("f", 0, WorkItemSource::followUp)}},
         {"meeting 09:00-10:00 M1", "meeting 10:10-11:00 M2", "meeting 11:15-17:00 M3"},
         {"f"}},
        {"a break before the third long block",
         {at(8), {}, four3},
         {"focus 09:00-10:00 A", "focus 10:00-11:00 B", "breakTime 11:00-11:10 Break", "focus 11:10-12:10 C",
          "focus 12:10-13:10 D"}},
        {"a follow-up takes 20 minutes",
         {at(8), {}, {item("f", 3, WorkItemSource::followUp)}},
         {"focus 09:00-09:20 F"}},
        {"no room for the break: the block follows directly",
         {at(8), {meeting("Late", at(11, 5), at(17))}, {item("a", 2), item("b", 2), item("c", 1)}},
         {"focus 09:00-09:45 A", "focus 09:45-10:30 B", "focus 10:30-11:00 C", "meeting 11:05-17:00 Late"}},
        {"a short night",
         {at(8), {}, four3, 9, 17, 5.0},
         {"focus 09:00-10:00 A", "focus 10:00-11:00 B", "breakTime 11:00-11:10 Break", "focus 11:10-12:10 C"},
         {"d"}},
        {"a capacity skip, then a shorter fit",
         {at(8),
          {},
          {item("p1", 1), item("a", 3), item("b", 3), item("c", 3), item("d", 3), item("e", 2), item("f", 2),
           item("g", 2)}},
         {"focus 09:00-10:00 A", "focus 10:00-11:00 B", "breakTime 11:00-11:10 Break", "focus 11:10-12:10 C",
          "focus 12:10-13:10 D", "breakTime 13:10-13:20 Break", "focus 13:20-14:05 E", "focus 14:05-14:50 F",
          "breakTime 14:50-15:00 Break", "focus 15:00-15:30 P1"},
         {"g"}},
        {"earlier due first, undated last",
         {at(8),
          {},
          {item("none", 1), item("late", 1, WorkItemSource::task, at(20)),
           item("soon", 1, WorkItemSource::task, at(12))}},
         {"focus 09:00-09:30 SOON", "focus 09:30-10:00 LATE", "focus 10:00-10:30 NONE"}},
        {"a whole day booked",
         {at(8), {meeting("All day", at(9), at(17))}, one},
         {"meeting 09:00-17:00 All day"},
         {"a"}},
    };
    for (const Case& c : cases) {
        // The planner runs here, not when the table is built, so the zone set at the top of the
        // test is in force for each case.
        const DayPlan plan = c.plan();
        EXPECT_EQ(lines(plan), c.blocks) << c.name;
        EXPECT_EQ(ids(plan.unscheduled), c.unscheduled) << c.name;
    }

    // With no working hours the result equals a default plan: even the meeting and the short-night
    // note are left out.
    const DayPlan empty = Plan{at(8), {meeting("M", at(9), at(10))}, one, 9, 9, 5.0}();
    EXPECT_EQ(empty, DayPlan{});

    const DayPlan shortNight = Plan{at(8), {}, {item("a", 3)}, 9, 17, 5.0}();
    EXPECT_EQ(shortNight.note,
              QStringLiteral("You slept 5.0 h, so today's plan is lighter, with demanding work at your best hours."));
    // The energy of a block is taken at its start hour, here 9, and scaled by the sleep factor of
    // 0.625.
    EXPECT_NEAR(shortNight.blocks[0].energy, DayPlanner::energy(Chronotype::neutral, 9, 0.625), 1e-12);
    // The counterpart to the short night: 7.5 / 8 = 0.9375 brings no note, and all four hours of
    // work fit, where 5 hours of sleep left "d" out.
    const DayPlan fineNight = Plan{at(8), {}, four3, 9, 17, 7.5}();
    EXPECT_TRUE(fineNight.note.isEmpty());
    EXPECT_TRUE(fineNight.unscheduled.isEmpty());
    EXPECT_NEAR(fineNight.blocks[0].energy, DayPlanner::energy(Chronotype::neutral, 9, 0.9375), 1e-12);

    // Identifiers and sources.
    const DayPlan named = Plan{at(8), {meeting("Sync", at(9), at(10))}, four3}();
    // A meeting has no source item, so its id is made of the kind, the start in seconds and the
    // title. A work block uses the id of its item instead.
    EXPECT_EQ(named.blocks[0].id, QStringLiteral("meeting|1714986000.0|Sync"));
    EXPECT_FALSE(named.blocks[0].sourceID);
    EXPECT_EQ(named.blocks[1].id, QStringLiteral("focus|a"));
    EXPECT_EQ(named.blocks[1].sourceID, QStringLiteral("a"));
    const auto breakBlock = std::find_if(named.blocks.begin(), named.blocks.end(),
                                         [](const PlanBlock& b) { return b.kind == PlanBlock::Kind::breakTime; });
    // Has to stop the test on failure, because the iterator is dereferenced below.
    ASSERT_NE(breakBlock, named.blocks.end());
    EXPECT_EQ(breakBlock->id, QStringLiteral("break|") + staffDayKey(breakBlock->start));
    EXPECT_EQ(breakBlock->energy, 0);
}

TEST(DayPlanner, DemandingWorkGoesWhereTheEnergyIsHighest) {
    UtcZone zone;
    // A free hour in the morning and one in the late afternoon.
    const Plan base{at(8), {meeting("Middle", at(10), at(16))}, {item("deep", 2)}};
    // The free times are 09:00-10:00 and, after ten minutes of settling in, 16:10-17:00. The
    // 45-minute item fits into both, so energy alone decides between them.
    Plan morning = base, evening = base, light = base;
    morning.chronotype = Chronotype::morning;
    evening.chronotype = Chronotype::evening;
    light.items = {item("easy", 1)};
    light.chronotype = Chronotype::evening;
    EXPECT_EQ(lines(morning()).value(0), QStringLiteral("focus 09:00-09:45 DEEP"));
    // Index 1, since the meeting from 10:00 comes first in the list. value() gives an empty string
    // when the index is out of range, so a missing block fails the comparison without ending the
    // run.
    EXPECT_EQ(lines(evening()).value(1), QStringLiteral("focus 16:10-16:55 DEEP"));
    EXPECT_EQ(lines(light()).value(0), QStringLiteral("focus 09:00-09:30 EASY"));  // below 2: the earliest gap
}

TEST(DayPlanner, EnergyFollowsTheChronotype) {
    struct Case {
        Chronotype type;
        double hour, factor, energy;
    };
    // The factor multiplies the curve and the result is capped at 1: 0.85 x 0.625 = 0.53125, while
    // 0.95 x 2 = 1.9 becomes 1.0.
    const QList<Case> cases{
        {Chronotype::morning, 9.5, 1, 0.95}, {Chronotype::neutral, 10.5, 1, 0.85},
        {Chronotype::evening, 17, 1, 0.85},  {Chronotype::neutral, 14, 1, 0.2743},
        {Chronotype::morning, 14, 1, 0.235}, {Chronotype::evening, 9, 1, 0.3218},
        {Chronotype::neutral, 3, 1, 0.35},   {Chronotype::neutral, 10.5, 0.625, 0.5313},
        {Chronotype::morning, 9.5, 2, 1.0},
    };
    for (const Case& c : cases) EXPECT_NEAR(DayPlanner::energy(c.type, c.hour, c.factor), c.energy, 1e-4) << c.hour;
    // An hour that is not a number must give 0, as a NaN score would compare false with
    // everything, itself included.
    EXPECT_EQ(DayPlanner::energy(Chronotype::neutral, std::nan(""), 1), 0);
}

TEST(DayPlanner, AStartHourInADaylightSavingGapMovesToTheNextTime) {
    const QTimeZone berlin("Europe/Berlin");
    ts::Calendar::setDefaultTimeZone(berlin);
    // On this date Berlin clocks jump from 02:00 to 03:00, so the start hour of 2 does not exist.
    // Now is noon of the day before, which keeps the current time from pushing the start later.
    const QDateTime day(QDate(2024, 3, 31), QTime(12, 0), berlin);
    const QDateTime before(QDate(2024, 3, 30), QTime(12, 0), berlin);
    const DayPlan plan = DayPlanner::plan(day, before, {}, {item("a", 1)}, 2, 5, std::nullopt, 8, Chronotype::neutral);
    ASSERT_EQ(plan.blocks.size(), 1);
    EXPECT_EQ(plan.blocks[0].start, QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::UTC));  // 03:00 local
    ts::Calendar::setDefaultTimeZone(QTimeZone());
    // The key is the time in seconds with a decimal part: 500 milliseconds become ".5", and a
    // whole second still ends in ".0".
    EXPECT_EQ(staffDayKey(QDateTime::fromMSecsSinceEpoch(1'715'000'400'500, Qt::UTC)), QStringLiteral("1715000400.5"));
    EXPECT_EQ(staffDayKey(QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)), QStringLiteral("1700000000.0"));
}

}  // namespace day_planner_tests
