/*
 * Builds life snapshots with hand-picked daily figures, runs BurnoutAssessment::assess on them
 * with meeting hours and late nights, and compares score, level, drivers and suggestion with fixed
 * expectations. Day series are laid out backwards from one fixed moment, so a value's distance
 * from that day decides whether it counts as recent or as baseline. The first test walks a table
 * of cases through assess; the second probes the window edges directly and then the suggestion
 * text of the levels. A missing measure and a measure of zero are different inputs throughout.
 */
#include "Tessaly/ChiefOfStaff/BurnoutAssessment.h"
#include "tests/Life/LifeFixture.h"

#include <gtest/gtest.h>

namespace burnout_test {

using life_test::at;
using Level = BurnoutAssessment::Level;

namespace {

// Noon, so that stepping back whole days lands well inside the wanted date before it is cut to the
// start of the day.
const QDateTime kNow = at(2026, 3, 10, 12);

// Values on the days `firstBack`, `firstBack` + 1, ... before today.
DaySeries daysBack(std::initializer_list<double> values, int firstBack = 0) {
    DaySeries s;
    int back = firstBack;
    // The first value lands on the nearest day and later ones go further into the past:
    // daysBack({10, 20}, 7) puts 10 seven days back and 20 eight days back. A firstBack of -1
    // starts at tomorrow.
    for (double v : values) s.insert(ts::Calendar::startOfDay(kNow.addDays(-back++)), v);
    return s;
}

}  // namespace

TEST(BurnoutAssessment, ScoresLevelsAndDrivers) {
    life_test::ZoneScope zone;
    // Ten to twelve days back lies outside the recent week and inside the baseline window, so
    // these values set what is usual without mixing into the recent average.
    const DaySeries hrvBaseline = daysBack({100, 100, 100}, 10);
    const DaySeries rhrBaseline = daysBack({60, 60}, 20);
    // The first series is taken by value, so the merge leaves the caller's untouched. The days
    // used here do not overlap (0 to 2 against 10 to 12 or 20 to 21), so no value replaces
    // another.
    auto with = [](DaySeries a, const DaySeries& b) {
        a.insert(b);
        return a;
    };
    struct Case {
        const char* name;
        std::function<void(LifeSnapshot&)> setUp;
        // No value means not measured, which is not the same as 0: meetings alone give unknown,
        // while the same kind of case with 0 late nights gets a score.
        std::optional<double> meetings;
        std::optional<int> lateNights;
        int score;
        Level level;
        // Compared as a list, so the order of the drivers is part of the expectation.
        QStringList drivers;
    } cases[] = {
        {"meetings alone are too little data", [](LifeSnapshot&) {}, 16, {}, 0, Level::unknown, {}},
        {"16 meeting hours and 3 late nights",
         [](LifeSnapshot&) {},
         16,
         3,
         41,
         Level::moderate,
         {"16 h of meetings this week", "3 late nights online in 2 weeks"}},
        {"10 hours cost nothing but count", [](LifeSnapshot&) {}, 10, 2, 8, Level::low, {}},
        {"two sleep entries add nothing",
         [](LifeSnapshot& s) {
             // Two entries are too few to be used. The score is 100 with or without them, so the
             // proof is the missing sleep driver: two hours a night would be far below target.
             s.sleepByDay = daysBack({2, 2});
         },
         25,
         7,
         100,
         Level::high,
         {"25 h of meetings this week", "7 late nights online in 2 weeks"}},
        {"sleep above target: no points, still possible",
         [](LifeSnapshot& s) {
             // Sleep stands in for the missing late nights as a second measure. It adds no points
             // but raises the total that could be reached: 22.6 h of meetings alone with 0 late
             // nights gives 60, here it gives 42.
             s.sleepByDay = daysBack({9, 9, 9});
         },
         22.6,
         {},
         42,
         Level::moderate,
         {"23 h of meetings this week"}},
        {"a score of exactly 35 is moderate",
         [](LifeSnapshot&) {},
         17.35,
         0,
         35,
         Level::moderate,
         {"17 h of meetings this week"}},
        {"60 is high", [](LifeSnapshot&) {}, 22.6, 0, 60, Level::high, {"23 h of meetings this week"}},
        {"recent heart values without a baseline are skipped",
         [](LifeSnapshot& s) {
             // Every value lies in the last three days, so there is nothing older to compare with.
             // The result stays the 41 of the case with the same meetings and nights.
             s.hrvByDay = daysBack({50, 50, 50});
             s.restingHRByDay = daysBack({90, 90, 90});
         },
         16,
         3,
         41,
         Level::moderate,
         {"16 h of meetings this week", "3 late nights online in 2 weeks"}},
        {"equal points keep the order of evaluation",
         [](LifeSnapshot& s) {
             // Ten meeting hours add no points, so mood and late nights are left. Mood comes first
             // in the drivers although it is passed in no special place, which fixes the tie
             // order.
             s.moodByDay = daysBack({2, 2, 2});
         },
         10,
         7,
         44,
         Level::moderate,
         {"Mood averaging 2.0/5", "7 late nights online in 2 weeks"}},
        {"everything at its maximum",
         [&](LifeSnapshot& s) {
             // Six hours against a target of 8 gives the 2.0 h; below, 75 against 100 gives 25%
             // and 66 against 60 gives 6 bpm.
             s.sleepByDay = daysBack({6, 6, 6, 6, 6, 6, 6});
             s.hrvByDay = with(daysBack({75, 75, 75}), hrvBaseline);
             s.restingHRByDay = with(daysBack({66, 66, 66}), rhrBaseline);
             s.moodByDay = daysBack({2, 2, 2});
         },
         25,
         7,
         100,
         Level::high,
         {"25 h of meetings this week", "2.0 h short on sleep each night",
          "Heart rate variability 25% below your usual", "Resting heart rate up 6 bpm", "Mood averaging 2.0/5",
          "7 late nights online in 2 weeks"}},
    };
    for (const Case& c : cases) {
        LifeSnapshot s = LifeSnapshot::empty(kNow);
        c.setUp(s);
        const BurnoutAssessment a = BurnoutAssessment::assess(s, c.meetings, c.lateNights, kNow);
        EXPECT_EQ(a.score, c.score) << c.name;
        EXPECT_EQ(a.level, c.level) << c.name;
        EXPECT_EQ(a.drivers, c.drivers) << c.name;
        // An unknown level must come with no advice, and every other level with some.
        EXPECT_EQ(a.suggestion.isEmpty(), c.level == Level::unknown) << c.name;
    }
}

TEST(BurnoutAssessment, WindowsAndSuggestions) {
    life_test::ZoneScope zone;
    const QDateTime today = ts::Calendar::startOfDay(kNow);
    // Recent: today and the six days before; baseline: the 30 days before those.
    DaySeries series = daysBack({1, 1, 1, 1, 1, 1, 1});
    // Seven days back is counted on both sides: it is the eighth recent value and also part of the
    // baseline.
    series.insert(daysBack({10}, 7));
    series.insert(daysBack({20}, 36));
    // The 1000s are markers just outside the windows. Day 36 still counts and day 37 does not, so
    // the baseline is (10 + 20) / 2 = 15; one marker let in would push it into the hundreds.
    series.insert(daysBack({1000}, 37));
    series.insert(daysBack({1000}, -1));  // tomorrow
    EXPECT_EQ(BurnoutAssessment::recentValues(series, 7, today).size(), 8) << "from today - 7 days on";
    EXPECT_EQ(*BurnoutAssessment::baseline(series, today), 15);
    // Days 0 to 2 are all recent, so the baseline is absent rather than 0.
    EXPECT_FALSE(BurnoutAssessment::baseline(daysBack({1, 2, 3}), today).has_value());

    LifeSnapshot s = LifeSnapshot::empty(kNow);
    // These inputs reach low, moderate and high in turn: the table above gives 41 for 16 h with 3
    // nights and 100 for 25 h with 7.
    EXPECT_EQ(BurnoutAssessment::assess(s, 10, 0, kNow).suggestion,
              QStringLiteral("You're in a sustainable rhythm. Keep protecting sleep and focus time."));
    EXPECT_EQ(BurnoutAssessment::assess(s, 16, 3, kNow).suggestion,
              QStringLiteral("Keep tomorrow lighter: one fewer meeting, a real lunch break, and a walk."));
    EXPECT_EQ(BurnoutAssessment::assess(s, 25, 7, kNow).suggestion,
              QStringLiteral("Plan a recovery evening: stop work by 6 pm, no screens after 10, and protect 8 hours "
                             "of sleep."));
    EXPECT_EQ(ts::rawValue(Level::unknown), QStringLiteral("Not enough data"));
}

}  // namespace burnout_test
