/*
 * Checks the rules of lifeSignals() against exact expected signals, with many inputs placed on a
 * threshold or one step beside it. Tables of cases go to check(), which starts from an empty
 * snapshot at the fixed instant kNow, lets the case fill in a few fields and compares the returned
 * list by position. The helpers build day series, bills and habits, and their defaults keep other
 * rules quiet. Snapshots are filled by hand, so derived fields such as the weekly averages must be
 * set along with the series they belong to. The last test mixes several rules to check the order
 * of the list.
 */
#include "Tessaly/Life/LifeSignals.h"
#include "tests/Life/LifeFixture.h"

#include <gtest/gtest.h>

namespace signals_test {

using life_test::at;
using A = WorkSignal::Area;
using V = WorkSignal::Severity;

namespace {

// Noon leaves room on both sides: one second earlier and one hour later are still 10 March, while
// 23 hours later is already 11:00 on the 11th.
const QDateTime kNow = at(2026, 3, 10, 12);

// The first value goes to the most recent day and each further one a day earlier. With firstBack
// 1, {7, 6.5, 7.5} lands on 9, 8 and 7 March; firstBack 0 starts at today.
DaySeries lastDays(std::initializer_list<double> values, int firstBack = 1) {
    DaySeries s;
    int back = firstBack;
    for (double v : values) s.insert(ts::Calendar::startOfDay(kNow.addDays(-back++)), v);
    return s;
}

// Callers pass series whose days don't overlap, 1 to 3 days back and from 9 days back, so no day
// has two competing values.
DaySeries merged(DaySeries a, const DaySeries& b) {
    a.insert(b);
    return a;
}

LifeSnapshot::BillInfo bill(const char* name, double amount, QDateTime due, bool autoPay = false) {
    return {QString::fromUtf8(name), amount, due, autoPay, QUuid::createUuid()};
}

// The default rate of 0.5 lies above the 40% limit, so a habit made for a streak case does not
// also raise the low-rate signal.
LifeSnapshot::HabitInfo habit(const char* name, int streak, bool due, bool done, double rate = 0.5) {
    LifeSnapshot::HabitInfo h;
    h.id = QUuid::createUuid();
    h.name = QString::fromUtf8(name);
    h.streak = streak;
    h.dueToday = due;
    h.doneToday = done;
    h.rate30 = rate;
    return h;
}

// setUp changes only the fields its case is about. expected must still list everything
// lifeSignals() returns, in order, because an extra signal from another rule fails the case too.
struct Case {
    const char* name;
    std::function<void(LifeSnapshot&)> setUp;
    QList<WorkSignal> expected;
};

void check(const std::initializer_list<Case>& cases) {
    life_test::ZoneScope zone;
    for (const Case& c : cases) {
        LifeSnapshot s = LifeSnapshot::empty(kNow);
        c.setUp(s);
        const QList<WorkSignal> found = lifeSignals(s);
        EXPECT_EQ(found.size(), c.expected.size()) << c.name;
        // A wrong count does not stop the case: the pairs both lists have are still compared, and
        // the smaller size keeps the index in range for both.
        for (int i = 0; i < std::min(found.size(), c.expected.size()); ++i) {
            // The title is compared first by itself, so a failure shows at once whether the wrong
            // signal came or only its details differ.
            EXPECT_EQ(found[i].title, c.expected[i].title) << c.name;
            EXPECT_EQ(found[i], c.expected[i]) << c.name << ": " << found[i].detail.toStdString();
        }
    }
}

}  // namespace

TEST(LifeSignals, Bills) {
    check({
        {"an overdue bill on autopay is quiet",
         [](LifeSnapshot& s) { s.bills = {bill("Rent", 900, kNow.addDays(-1), true)}; },
         {}},
        {"one overdue bill",
         [](LifeSnapshot& s) { s.bills = {bill("Rent", 900, kNow.addDays(-1))}; },
         {{A::money, V::urgent, "1 overdue bill", "Rent", "Pay Rent"}}},
        {"two overdue bills",
         [](LifeSnapshot& s) {
             // One second past due is enough to be overdue. Both bills share one signal, with the
             // names joined in list order.
             s.bills = {bill("Rent", 900, kNow.addDays(-1)), bill("Power", 60, kNow.addSecs(-1))};
         },
         {{A::money, V::urgent, "2 overdue bills", "Rent · Power", "Pay Rent, Power"}}},
        {"due now is this week, due in exactly 7 days is not",
         [](LifeSnapshot& s) {
             // Seven days are 604,800 seconds, and the window excludes its end, so Later is left
             // out. Auto is inside the window but on autopay. That leaves 1,234.40 + 10 = 1,244.40
             // for two bills.
             s.bills = {bill("Water", 1234.4, kNow), bill("Phone", 10, kNow.addSecs(604'799)),
                        bill("Later", 10, kNow.addSecs(604'800)), bill("Auto", 10, kNow.addDays(1), true)};
         },
         {{A::money, V::watch, "2 bills due this week", "$1,244.40 total, not on autopay.",
           "Schedule payments for this week's bills"}}},
    });
}

TEST(LifeSignals, SubscriptionsTrialsAndRenewals) {
    using Sub = LifeSnapshot::SubscriptionInfo;
    check({
        {"a trial beats the renewal; 9.99 renews quietly; the cost is summed",
         [](LifeSnapshot& s) {
             // Films has both a renewal and a trial end tomorrow, yet gives only the trial signal.
             // News renews in two days but costs less than 10. Both count in the sum: 2 × 9.99 =
             // 19.98 a month, 239.76 a year.
             s.subscriptions = {Sub{"Films", 9.99, kNow.addDays(1), kNow.addDays(1)},
                                Sub{"News", 9.99, kNow.addDays(2), std::nullopt}};
         },
         {{A::money, V::urgent, "Films trial ends tomorrow", "Cancel now if you don't want to be charged.",
           "Keep or cancel Films before trial ends"},
          {A::money, V::info, "Subscriptions cost $19.98/month", "$239.76 a year across 2.", std::nullopt}}},
        {"10.00 renews with a signal; a renewal 3 days out does not",
         [](LifeSnapshot& s) {
             // Three days are 259,200 seconds. Gym is one second inside and Cloud exactly on the
             // limit, so the far dearer Cloud gives no renewal signal but still counts in the
             // monthly total.
             s.subscriptions = {Sub{"Gym", 10.00, kNow.addSecs(259'199), std::nullopt},
                                Sub{"Cloud", 1250, kNow.addSecs(259'200), std::nullopt}};
         },
         {{A::money, V::watch, "Gym renews soon", "$10.00/month.", "Review whether to keep Gym"},
          {A::money, V::info, "Subscriptions cost $1,260.00/month", "$15,120.00 a year across 2.", std::nullopt}}},
        {"free subscriptions cost nothing",
         [](LifeSnapshot& s) {
             s.subscriptions = {Sub{"Free", 0, std::nullopt, std::nullopt}};
         },
         {}},
    });
}

TEST(LifeSignals, WarrantiesDatesAndPacking) {
    using Dated = LifeSnapshot::DatedItem;
    using Trip = LifeSnapshot::TripInfo;
    check({
        {"warranty within 30 days",
         [](LifeSnapshot& s) {
             // Phone expires exactly 30 days out, which is already outside the window, and Old has
             // expired, so neither is reported.
             s.warranties = {Dated{"Laptop", kNow.addDays(3), 30}, Dated{"Phone", kNow.addDays(30), 30},
                             Dated{"Old", kNow.addDays(-1), 30}};
         },
         {{A::admin, V::watch, "Laptop warranty expires in 3 days", "Check for faults while you're still covered.",
           "Check Laptop before warranty expires"}}},
        {"lead days 0 and 1 mean one day ahead, 5 five",
         [](LifeSnapshot& s) {
             // A lead of 0 is treated as 1, so Anniversary at 23 hours is reported while Too far
             // at 25 hours is not. Later stands exactly on its five-day lead and is excluded, as
             // with the other windows.
             s.importantDates = {Dated{"Anniversary", kNow.addSecs(23 * 3600), 0},
                                 Dated{"Too far", kNow.addSecs(25 * 3600), 1}, Dated{"Birthday", kNow.addDays(4), 5},
                                 Dated{"Later", kNow.addDays(5), 5}};
         },
         {{A::people, V::watch, "Anniversary tomorrow", "Plan ahead.", "Prepare for Anniversary"},
          {A::people, V::watch, "Birthday in 4 days", "Plan ahead.", "Prepare for Birthday"}}},
        {"packing 50% is enough, 49% is not",
         [](LifeSnapshot& s) {
             // Lisbon and Oslo leave at the same moment, so only the packing share separates them.
             // Rome has nothing packed but is too far away to matter yet.
             s.trips = {Trip{"Lisbon", kNow.addDays(3), 0.5}, Trip{"Oslo", kNow.addDays(3), 0.49},
                        Trip{"Rome", kNow.addDays(8), 0}};
         },
         {{A::admin, V::watch, "Oslo trip in 3 days", "Packing 49% done.", "Finish packing for Oslo"}}},
    });
}

TEST(LifeSignals, Habits) {
    check({
        {"streaks of 3 or more at risk, only when due and not done",
         [](LifeSnapshot& s) {
             // Each quiet habit misses one condition: Read has a streak of only 2, Yoga is not due
             // and Walk is already done.
             s.habits = {habit("Read", 2, true, false), habit("Run", 3, true, false), habit("Yoga", 9, false, false),
                         habit("Walk", 9, true, true)};
         },
         {{A::habits, V::watch, "Keep your 3-day Run streak", "Not done yet today.", "Do Run today"}}},
        {"rates above 0 and below 0.4 are low",
         [](LifeSnapshot& s) {
             // A rate of exactly 0 is left out, unlike a low one, and 0.4 itself is not below the
             // limit.
             s.habits = {habit("Floss", 0, false, false, 0.39), habit("Never", 0, false, false, 0),
                         habit("Some", 0, false, false, 0.4)};
         },
         {{A::habits, V::info, "1 habit is below 40%", "Floss — consider making them smaller.", std::nullopt}}},
        {"two low habits",
         [](LifeSnapshot& s) {
             s.habits = {habit("Floss", 0, false, false, 0.1), habit("Journal", 0, false, false, 0.2)};
         },
         {{A::habits, V::info, "2 habits are below 40%", "Floss · Journal — consider making them smaller.",
           std::nullopt}}},
    });
}

TEST(LifeSignals, HealthRules) {
    check({
        {"two short nights are not enough",
         [](LifeSnapshot& s) {
             s.sleepByDay = lastDays({4, 4});
         },
         {}},
        {"a mean of exactly 7.0 against 8 is fine",
         [](LifeSnapshot& s) {
             // The three nights average (7 + 6.5 + 7.5) / 3 = 7.0, and the target stays at the
             // empty snapshot's 8.
             s.sleepByDay = lastDays({7, 6.5, 7.5});
             s.sleepAverage7 = 7.0;
         },
         {}},
        {"6.9 is short",
         [](LifeSnapshot& s) {
             // The target of 8.9 shows up as 8h in the text: the fraction is cut off, not rounded.
             s.sleepTarget = 8.9;
             s.sleepByDay = lastDays({6.9, 6.9, 6.9});
             s.sleepAverage7 = 6.9;
         },
         {{A::health, V::watch, "Averaging 6.9h sleep", "Below your 8h target this week.",
           "Set a wind-down reminder for tonight"}}},
        {"two values the week before give no mood signal",
         [](LifeSnapshot& s) {
             // The second series starts 9 days back, so it falls wholly in the week before. Moods
             // fell from 4 to 2, but two earlier values are too few to compare with.
             s.moodByDay = merged(lastDays({2, 2, 2}), lastDays({4, 4}, 9));
         },
         {}},
        {"a drop of exactly 0.5",
         [](LifeSnapshot& s) {
             // The means are 3.0 and 3.5. A drop of exactly 0.5 counts, so this limit is
             // inclusive.
             s.moodByDay = merged(lastDays({3, 3, 3}), lastDays({3.5, 3.5, 3.5}, 9));
         },
         {{A::health, V::watch, "Mood is down this week", "3.0 vs 3.5 last week (out of 5).",
           "Plan something restorative this week"}}},
        {"no water logged", [](LifeSnapshot& s) { s.waterAverage7 = 0; }, {}},
        {"hydration at half the goal",
         [](LifeSnapshot& s) { s.waterAverage7 = 4; },
         {{A::health, V::info, "Hydration at 50% of goal", "7-day average.", std::nullopt}}},
        {"three step days are not enough",
         [](LifeSnapshot& s) {
             s.stepsByDay = lastDays({100, 100, 100});
         },
         {}},
        {"2,999.5 steps are a watch",
         [](LifeSnapshot& s) {
             // The mean is 11,998 / 4 = 2,999.5. It stays under 3,000 and is printed as 2,999,
             // again without rounding up.
             s.stepsByDay = lastDays({2999, 3000, 2999, 3000});
         },
         {{A::health, V::watch, "Averaging 2,999 steps a day", "Last 4 days of health data.",
           "Take a 20-minute walk today"}}},
        {"4,000 steps are information",
         [](LifeSnapshot& s) {
             // Starting at 0 makes today one of the five days. The mean is 16,001 / 5 = 3,200.2,
             // high enough for info instead of watch.
             s.stepsByDay = lastDays({4000, 4000, 4000, 4000, 1}, 0);
         },
         {{A::health, V::info, "Averaging 3,200 steps a day", "Last 5 days of health data.",
           "Take a 20-minute walk today"}}},
    });
}

TEST(LifeSignals, MostSevereFirstInTheOrderMade) {
    life_test::ZoneScope zone;
    LifeSnapshot s = LifeSnapshot::empty(kNow);
    s.importantDates = {{QStringLiteral("Party"), kNow.addSecs(3600), 1}};  // rule 6, watch
    // One habit can raise two signals: its streak of 5 is at risk today and its rate of 0.2 is
    // low.
    s.habits = {habit("Run", 5, true, false, 0.2)};                         // rules 7 watch, 8 info
    s.bills = {bill("Rent", 900, kNow.addDays(-1))};                        // rule 1, urgent
    QStringList titles;
    for (const WorkSignal& sig : lifeSignals(s)) titles << sig.title;
    // The two watch signals keep the order of their rules, Party before Run, and the info signal
    // comes last.
    EXPECT_EQ(titles,
              (QStringList{"1 overdue bill", "Party in 1 hour", "Keep your 5-day Run streak", "1 habit is below 40%"}));
}

}  // namespace signals_test
