/*
 * Pins down the arithmetic of LifeAnalyzer: pillar scores, the last-week window, mood correlations
 * and the sentence that describes one. Small helpers build day series, signals and habits around
 * one fixed moment, kNow, and a LifeSnapshot carries the series and habits into the scoring and
 * correlation functions. Signals are passed beside the snapshot and affect the scores alone. Tests
 * that work with days create a ZoneScope before anything else.
 */
#include "Tessaly/Life/LifeAnalyzer.h"
#include "tests/Life/LifeFixture.h"

#include <gtest/gtest.h>

namespace analyzer_test {

using life_test::at;
using life_test::day;
using Pillar = LifeAnalyzer::Pillar;

namespace {

const QDateTime kNow = at(2026, 3, 10, 12);

// The value on each of the `count` days before today.
DaySeries lastDays(std::initializer_list<double> values) {
    DaySeries s;
    // Starts at 1, so today has no value and the first number belongs to yesterday, 9 March. The
    // arguments run from newest to oldest, while keys() of the result runs from oldest to newest.
    int back = 1;
    for (double v : values) s.insert(ts::Calendar::startOfDay(kNow.addDays(-back++)), v);
    return s;
}

WorkSignal signal(WorkSignal::Area area, WorkSignal::Severity severity) {
    // The counter gives signals differing texts, s1, s2 and so on, also within one repeat() call.
    static int n = 0;
    return {area, severity, QStringLiteral("s%1").arg(++n), QString(), std::nullopt};
}

QList<WorkSignal> repeat(int count, WorkSignal::Area area, WorkSignal::Severity severity) {
    QList<WorkSignal> out;
    for (int i = 0; i < count; ++i) out << signal(area, severity);
    return out;
}

// The rate and the completed days are not tied to each other: the scoring test sets the rate
// alone, and the correlation test depends on the days.
LifeSnapshot::HabitInfo habit(const QString& name, double rate, DaySet done = {}) {
    LifeSnapshot::HabitInfo h;
    h.id = QUuid::createUuid();
    h.name = name;
    h.rate30 = rate;
    h.completedDays = std::move(done);
    return h;
}

}  // namespace

TEST(LifeAnalyzer, PillarScores) {
    life_test::ZoneScope zone;
    using A = WorkSignal::Area;
    using V = WorkSignal::Severity;
    // A full pillar is 25. Missing health data costs nothing, while having no habits gives 18. Two
    // habits at 0.5 give 12.5, shown as 13. Water at 3.2, 0.4 of a goal of 8, costs 3 points. Four
    // money watches cost 3 apiece, 25 - 12 = 13, and a pillar stops at 0 however many signals
    // there are.
    struct Case {
        const char* name;
        std::function<void(LifeSnapshot&)> setUp;
        QList<WorkSignal> signals;
        int health, habits, money, admin;
    } cases[] = {
        {"empty", [](LifeSnapshot&) {}, {}, 25, 18, 25, 25},
        {"14.225 shows 14",
         [](LifeSnapshot& s) {
             s.sleepByDay = lastDays({6.4, 6.4, 6.4});
             s.moodByDay = lastDays({3, 3});
             s.waterAverage7 = 5;
         },
         {},
         14,
         18,
         25,
         25},
        {"full sleep deduction", [](LifeSnapshot& s) { s.sleepByDay = lastDays({5}); }, {}, 15, 18, 25, 25},
        {"full mood deduction", [](LifeSnapshot& s) { s.moodByDay = lastDays({1}); }, {}, 15, 18, 25, 25},
        {"water at 0.4 of the goal", [](LifeSnapshot& s) { s.waterAverage7 = 3.2; }, {}, 22, 18, 25, 25},
        {"no bonus above target",
         [](LifeSnapshot& s) {
             s.sleepByDay = lastDays({10});
             s.moodByDay = lastDays({5});
             s.waterAverage7 = 12;
         },
         {},
         25,
         18,
         25,
         25},
        {"sleep older than the week costs nothing",
         [](LifeSnapshot& s) {
             // The first number is yesterday's, so the 2 belongs to the ninth day back, outside
             // the week.
             s.sleepByDay = lastDays({9, 9, 9, 9, 9, 9, 9, 9, 2});
         },
         {},
         25,
         18,
         25,
         25},
        {"habit rates round half away from zero",
         [](LifeSnapshot& s) {
             s.habits = {habit("A", 0.5), habit("B", 0.5)};
         },
         {},
         25,
         13,
         25,
         25},
        {"four money watches", [](LifeSnapshot&) {}, repeat(4, A::money, V::watch), 25, 18, 13, 25},
        {"money below zero", [](LifeSnapshot&) {}, repeat(1, A::money, V::urgent) + repeat(6, A::money, V::watch), 25,
         18, 0, 25},
        {"money info is free", [](LifeSnapshot&) {}, repeat(3, A::money, V::info), 25, 18, 25, 25},
        {"admin counts people and admin", [](LifeSnapshot&) {},
         repeat(4, A::people, V::watch) + repeat(3, A::admin, V::urgent) + repeat(2, A::admin, V::info), 25, 18, 25, 0},
        {"two people, one admin", [](LifeSnapshot&) {},
         repeat(2, A::people, V::watch) + repeat(1, A::admin, V::urgent) + repeat(2, A::health, V::urgent), 25, 18, 25,
         13},
    };
    for (const Case& c : cases) {
        LifeSnapshot s = LifeSnapshot::empty(kNow);
        c.setUp(s);
        const LifeAnalyzer::PillarScores scores = LifeAnalyzer::pillarScores(s, c.signals);
        // Compared as a list, so all four pillars have to be present, and in this order, even when
        // nothing was deducted.
        EXPECT_EQ(scores.keys(), (QList<Pillar>{Pillar::health, Pillar::habits, Pillar::money, Pillar::admin}));
        EXPECT_EQ(scores.value(Pillar::health), c.health) << c.name;
        EXPECT_EQ(scores.value(Pillar::habits), c.habits) << c.name;
        EXPECT_EQ(scores.value(Pillar::money), c.money) << c.name;
        EXPECT_EQ(scores.value(Pillar::admin), c.admin) << c.name;
    }
    // The sum for an empty snapshot is 25 + 18 + 25 + 25.
    EXPECT_EQ(LifeAnalyzer::totalScore(LifeAnalyzer::pillarScores(LifeSnapshot::empty(kNow), {})), 93);
    EXPECT_EQ(LifeAnalyzer::totalScore({}), 0);
    EXPECT_EQ(ts::rawValue(Pillar::admin), QStringLiteral("Admin"));
}

TEST(LifeAnalyzer, LastWeekRunsFromTheStartOfTheDayAWeekAgoToNow) {
    life_test::ZoneScope zone;
    // The window opens with the start of 3 March. Counting 7 × 24 hours back from noon would open
    // it at noon that day and miss a value keyed to the day's start.
    const DaySeries series{{day(2026, 3, 2), 1},    // eight days back: out
                           {day(2026, 3, 3), 2},    // the same weekday a week ago: in
                           {day(2026, 3, 10), 3},   // today: in
                           {day(2026, 3, 11), 4}};  // tomorrow: out
    QList<double> values = LifeAnalyzer::lastWeekValues(series, kNow);
    // Sorted here so that the check does not depend on the order in which the values are returned.
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (QList<double>{2, 3}));
}

TEST(LifeAnalyzer, MoodCorrelations) {
    life_test::ZoneScope zone;
    const DaySeries six = lastDays({4, 4, 4, 3.2, 3.2, 3.2});
    const QList<QDateTime> days = six.keys();  // oldest first: the 3.2 days, then the 4 days
    // firstThree is named for its place in the lastDays() call; by date these are the newest days.
    // Mood averages 4 on them and 3.2 on the others, so "stretch" gets 4 - 3.2 = 0.8 and
    // "doomscroll" gets -0.8.
    const DaySet firstThree{days[3], days[4], days[5]}, lastThree{days[0], days[1], days[2]};

    LifeSnapshot s = LifeSnapshot::empty(kNow);
    s.moodByDay = six;
    s.habits = {habit("stretch", 0.5, firstThree), habit("doomscroll", 0.5, lastThree),
                habit("brush", 1, DaySet(six.keyBegin(), six.keyEnd()))};
    // The arguments are a window of 60 days, at least 3 days on either side, and a difference of
    // at least 0.3 in either direction.
    QList<LifeCorrelation> found = moodCorrelations(s, 60, 3, 0.3);
    ASSERT_EQ(found.size(), 2) << "a habit done on every day has no without side";
    EXPECT_EQ(found[0].factor, QStringLiteral("you complete stretch"));
    EXPECT_NEAR(found[0].difference, 0.8, 1e-9);
    EXPECT_EQ(found[1].factor, QStringLiteral("you complete doomscroll")) << "equal magnitudes keep their order";
    EXPECT_EQ(found[1].withCount, 3);
    EXPECT_EQ(found[1].withoutCount, 3);

    // The window needs twice the minimum days: five are too few.
    LifeSnapshot five = s;
    five.moodByDay.remove(days[0]);
    EXPECT_TRUE(moodCorrelations(five, 60, 3, 0.3).isEmpty());
    EXPECT_TRUE(moodCorrelations(s, 4, 3, 0.3).isEmpty()) << "days older than the window are left out";

    // A difference of exactly 0.3 counts, either way; sleep, steps and workouts are factors too.
    LifeSnapshot exact = LifeSnapshot::empty(kNow);
    // In doubles 3.3 - 3 comes out slightly below 0.3, so a bare comparison of that difference
    // with the limit would drop both factors.
    exact.moodByDay = lastDays({3.3, 3.3, 3.3, 3, 3, 3});
    const QList<QDateTime> d = exact.moodByDay.keys();
    // Two of the three low-mood days have no sleep entry, yet the factor is found with a minimum
    // of 3 days a side, so a day without a record counts as one under 7 hours. The steps work the
    // same way, and 8000 itself is enough.
    exact.sleepByDay = {{d[3], 7}, {d[4], 7.5}, {d[5], 8}, {d[0], 6.9}};
    exact.stepsByDay = {{d[0], 8000}, {d[1], 9000}, {d[2], 12000}};
    // Two workout days are fewer than the minimum of 3, so this factor is missing from the result.
    exact.workoutDays = {d[3], d[4]};
    found = moodCorrelations(exact, 60, 3, 0.3);
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].factor, QStringLiteral("you sleep 7+ hours"));
    EXPECT_NEAR(found[0].difference, 0.3, 1e-9);
    EXPECT_EQ(found[1].factor, QStringLiteral("you walk 8,000+ steps"));
    EXPECT_NEAR(found[1].difference, -0.3, 1e-9);
    EXPECT_TRUE(moodCorrelations(exact, 60, 3, 0.31).isEmpty());
}

TEST(LifeAnalyzer, CorrelationSentence) {
    // The sign picks the word and the size is printed without it, to one decimal: -0.46 becomes
    // "0.5 points lower". A difference of zero does not count as higher, so it reads "lower".
    struct Case {
        LifeCorrelation c;
        const char* text;
    } cases[] = {
        {{QStringLiteral("you work out"), -0.46, 5, 12},
         "Your mood is 0.5 points lower on days you work out (5 vs 12 days)."},
        {{QStringLiteral("you complete Read"), 0.8, 3, 3},
         "Your mood is 0.8 points higher on days you complete Read (3 vs 3 days)."},
        {{QStringLiteral("you sleep 7+ hours"), 0, 4, 4},
         "Your mood is 0.0 points lower on days you sleep 7+ hours (4 vs 4 days)."},
    };
    for (const Case& c : cases) EXPECT_EQ(c.c.summary(), QString::fromUtf8(c.text));
}

}  // namespace analyzer_test
