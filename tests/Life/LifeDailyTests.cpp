/*
 * Tests the daily view of a life snapshot by building snapshots, work signals, journal entries and
 * goals in memory and comparing what is derived from them. The tests go from the parts to the
 * whole: the one-line focus, the coming items, the ranking, set-aside history and dismissal of
 * actions, and last makeLifeTodayState, which joins these results. History and dismissals are
 * plain values handed from call to call, so later steps in those tests depend on earlier ones.
 * Tests that rely on local days or formatted amounts hold a ZoneScope, and the time is an
 * argument, not read from the clock.
 */
#include "Tessaly/Life/LifeDaily.h"
#include "tests/Life/LifeFixture.h"

#include <gtest/gtest.h>

namespace daily_test {

using life_test::at;
using life_test::day;
using A = WorkSignal::Area;
using V = WorkSignal::Severity;
using namespace LifeDailyFocus;

namespace {

// at() names Berlin itself, so this constant has the right zone although it is built before any
// test sets up its ZoneScope.
const QDateTime kNow = at(2026, 3, 10, 9);

// Due and done are separate flags, so a habit can be done on a day when it is not due. The streak
// is taken as given and not worked out from any history.
LifeSnapshot::HabitInfo habit(const char* name, int streak, bool due, bool done) {
    LifeSnapshot::HabitInfo h;
    h.id = QUuid::createUuid();
    h.name = QString::fromUtf8(name);
    h.streak = streak;
    h.dueToday = due;
    h.doneToday = done;
    return h;
}

// Every call makes a new random id, so a test that needs the id has to read it back from the
// snapshot. The fixed 42.5 is what later shows as $42.50.
LifeSnapshot::BillInfo bill(const char* name, QDateTime due, bool autoPay = false) {
    return {QString::fromUtf8(name), 42.5, due, autoPay, QUuid::createUuid()};
}

// The id of a signal is built from its area and title, as in Health|Two. Two signals of one area
// therefore need different titles to be told apart.
WorkSignal sig(A area, V severity, const char* title, std::optional<QString> task = std::nullopt) {
    return {area, severity, QString::fromUtf8(title), QStringLiteral("detail"), task};
}

}  // namespace

// Only one line wins, so several cases hold data for more than one to pin down the order between
// them.
TEST(LifeDaily, FocusLine) {
    life_test::ZoneScope zone;
    using Sub = LifeSnapshot::SubscriptionInfo;
    // The text carries the habit's name, and the mood line needs a habit of that name in the
    // snapshot that is still open. Renaming only one side would break the mood cases.
    const LifeCorrelation walkLifts{QStringLiteral("you complete Walk"), 0.6, 4, 4};
    struct Case {
        const char* name;
        std::function<void(LifeSnapshot&)> setUp;
        QList<LifeCorrelation> correlations;
        bool entry;
        int hour;
        Focus focus;
    } cases[] = {
        {"autopay is never overdue; due now is not yet",
         [](LifeSnapshot& s) {
             // Rent is nine days late but on autopay, and Power is due at the very second of kNow.
             // With neither overdue and no entry yet, hour 11 gives the morning wording; the last
             // case gives the afternoon one at hour 12.
             s.bills = {bill("Rent", kNow.addDays(-9), true), bill("Power", kNow)};
         },
         {},
         false,
         11,
         {"sun.max.fill", "Start with a 30-second morning check-in."}},
        {"overdue bill",
         [](LifeSnapshot& s) { s.bills = {bill("Rent", kNow.addSecs(-1))}; },
         {},
         true,
         9,
         {"exclamationmark.circle.fill", "Pay Rent today — it's overdue."}},
        {"trial ending now",
         [](LifeSnapshot& s) {
             // Late comes first in the list but ends 172,800 seconds, exactly two days, from now.
             // Films ends now and is named, so list order does not decide.
             s.subscriptions = {Sub{"Late", 5, {}, kNow.addSecs(172'800)}, Sub{"Films", 5, {}, kNow}};
         },
         {},
         true,
         9,
         {"hourglass", "Decide on Films — the free trial ends soon."}},
        {"longest streak at risk, first on ties",
         [](LifeSnapshot& s) {
             // Walk has the longest streak but is already done, so nothing is at risk there. Run
             // and Yoga tie at 5 and the earlier one is named.
             s.habits = {habit("Read", 2, true, false), habit("Run", 5, true, false), habit("Yoga", 5, true, false),
                         habit("Walk", 9, true, true)};
         },
         {},
         true,
         9,
         {"flame.fill", "Protect your 5-day Run streak today."}},
        {"mood lift",
         [](LifeSnapshot& s) { s.habits = {habit("Walk", 1, true, false)}; },
         {walkLifts},
         true,
         9,
         {"heart.text.square.fill", "Walk tends to lift your mood — make time for it today."}},
        {"only the first positive correlation is tried",
         [](LifeSnapshot& s) {
             // The negative entry for Read is passed over and Walk is the first positive one, but
             // Walk is done. The search ends there: the later positive entry for Read is not used,
             // although Read is open. The open habit also loses to the sleep line.
             s.habits = {habit("Walk", 1, true, true), habit("Read", 1, true, false)};
             // The mean is taken over recorded nights: (5 + 5.4) / 2 = 5.2. The missing 8 March
             // does not count as zero.
             s.sleepByDay = {{day(2026, 3, 9), 5}, {day(2026, 3, 7), 5.4}};
         },
         {{QStringLiteral("you complete Read"), -0.5, 4, 4},
          walkLifts,
          {QStringLiteral("you complete Read"), 0.4, 4, 4}},
         true,
         9,
         {"moon.zzz.fill", "You've averaged 5.2h sleep lately — plan an earlier night."}},
        {"a mean exactly one hour short is fine",
         [](LifeSnapshot& s) {
             // The night of 1 March is too old to count, so the mean is 7. With it the mean would
             // be 16 / 3, about 5.3, low enough to suspect the sleep line.
             s.sleepByDay = {{day(2026, 3, 9), 7}, {day(2026, 3, 8), 7}, {day(2026, 3, 1), 2}};
         },
         {},
         true,
         9,
         {"sparkles", "Everything's on track today. Nice work."}},
        {"one habit left",
         [](LifeSnapshot& s) {
             // Walk is not due, so it is not left over. A streak of 0 leaves nothing to protect,
             // which lets the count line through, here in the singular.
             s.habits = {habit("Read", 0, true, false), habit("Walk", 0, false, false)};
         },
         {},
         true,
         9,
         {"checklist", "1 habit left today — you've got this."}},
        {"two habits left",
         [](LifeSnapshot& s) {
             s.habits = {habit("Read", 0, true, false), habit("Walk", 0, true, false)};
         },
         {},
         true,
         9,
         {"checklist", "2 habits left today — you've got this."}},
        {"afternoon without a check-in",
         [](LifeSnapshot&) {},
         {},
         false,
         12,
         {"sun.max.fill", "Take 30 seconds to check in — how's today going?"}},
    };
    for (const Case& c : cases) {
        // A new empty snapshot per case keeps data from leaking into the next one. The hour is a
        // separate argument and does not follow s.now, which stays at 09:00.
        LifeSnapshot s = LifeSnapshot::empty(kNow);
        c.setUp(s);
        EXPECT_EQ(focus(s, c.correlations, c.entry, c.hour), c.focus) << c.name;
    }
}

// Covers both edges of the window, the order of items that fall at the same moment, and the texts
// built for the different kinds.
TEST(LifeDaily, ComingUpItems) {
    life_test::ZoneScope zone;
    using Sub = LifeSnapshot::SubscriptionInfo;
    using Dated = LifeSnapshot::DatedItem;
    using Trip = LifeSnapshot::TripInfo;
    LifeSnapshot s = LifeSnapshot::empty(kNow);
    const QDateTime same = kNow.addDays(2);
    // Auto is dropped because autopay bills are not chased once past. Horizon is exactly seven
    // days out and is dropped too, so the end of the window is exclusive. Old stays at 21 days
    // late: an unpaid bill does not age out here.
    s.bills = {bill("Auto", kNow.addDays(-1), true), bill("Now", kNow),
               bill("Horizon", kNow.addDays(7)),     bill("Old", kNow.addDays(-21)),
               bill("Yesterday", kNow.addDays(-1)),  bill("Same", same)};
    // Films has both a renewal and a trial end inside the window but yields only the trial item.
    // The trial of News ends after nine days, outside the window, so its renewal shows instead.
    // Gone lies a minute in the past and yields nothing, unlike a late bill.
    s.subscriptions = {Sub{"Films", 12.5, kNow.addDays(1), same}, Sub{"News", 1234.5, kNow.addDays(3), kNow.addDays(9)},
                       Sub{"Gone", 3, kNow.addSecs(-60), kNow.addSecs(-60)}};
    s.importantDates = {Dated{"Birthday", kNow.addDays(4), 30}};
    s.warranties = {Dated{"Laptop", same.addSecs(3600), 30}};
    // Trips look further ahead than the seven days passed in: Oslo at ten days is listed, Rome at
    // fifteen is not.
    s.trips = {Trip{"Lisbon", same.addSecs(3600), 0.4}, Trip{"Oslo", kNow.addDays(10), 1},
               Trip{"Rome", kNow.addDays(15), 0}};

    QStringList ids;
    const QList<LifeComingUpItem> items = comingUp(s, 7);
    for (const auto& item : items) ids << item.id;
    const LifeSnapshot::BillInfo& old = s.bills[3];
    // Items run by time. At equal times the bill comes before the trial and the warranty before
    // the trip, so a change to the order of kinds would show here.
    EXPECT_EQ(ids, (QStringList{"bill-" + ts::json::uuidText(old.id), "bill-" + ts::json::uuidText(s.bills[4].id),
                                "bill-" + ts::json::uuidText(s.bills[1].id),
                                "bill-" + ts::json::uuidText(s.bills[5].id), "trial-Films", "warranty-Laptop",
                                "trip-Lisbon", "renew-News", "date-Birthday", "trip-Oslo"}));
    EXPECT_TRUE(items[0].overdue);
    EXPECT_TRUE(items[1].overdue);
    EXPECT_FALSE(items[2].overdue) << "due exactly now";
    EXPECT_EQ(items[0].kind, LifeComingUpItem::Kind::bill);
    EXPECT_EQ(items[0].billID, old.id);
    EXPECT_EQ(items[0].detail, QStringLiteral("$42.50"));
    EXPECT_EQ(items[4].title, QStringLiteral("Films trial ends"));
    EXPECT_EQ(items[4].detail, QStringLiteral("Keep or cancel"));
    EXPECT_EQ(items[7].title, QStringLiteral("News renews"));
    EXPECT_EQ(items[7].detail, QStringLiteral("$1,234.50/mo"));  // as the bill beside it: the currency, grouped
    EXPECT_EQ(items[6].detail, QStringLiteral("Packing 40%"));
    EXPECT_EQ(items[6].title, QStringLiteral("Trip to Lisbon"));
    EXPECT_EQ(items[5].title, QStringLiteral("Laptop warranty ends"));
    EXPECT_TRUE(comingUp(LifeSnapshot::empty(kNow), 7).isEmpty());
}

TEST(LifeDaily, NextActionsAndSmallerFirstSteps) {
    const QList<WorkSignal> signals{
        sig(A::money, V::watch, "2 bills due this week"), sig(A::health, V::info, "Hydration at 50% of goal"),
        sig(A::habits, V::urgent, "Keep your streak"), sig(A::tasks, V::watch, "2 bills due this week"),
        sig(A::people, V::watch, "Birthday tomorrow", QStringLiteral("Prepare for Birthday"))};
    // Urgent comes first, the watch signals keep their given order, and the info signal is
    // dropped. The two signals titled "2 bills due this week" become one even though their areas
    // differ, so the title alone decides what is a duplicate.
    const QList<WorkSignal> ranked = actions(signals);
    QStringList titles;
    for (const auto& a : ranked) titles << a.title;
    EXPECT_EQ(titles, (QStringList{"Keep your streak", "2 bills due this week", "Birthday tomorrow"}));

    // Digits and punctuation drop out and letters become lower case, so "Pay 2 bills!" and "Pay 3
    // bills" would share one history although their ids differ.
    EXPECT_EQ(actionKey(sig(A::money, V::watch, "Pay 2 bills!")), QStringLiteral("Money|pay bills"));
    // The dash separates words instead of joining them, and letters outside ASCII are kept and
    // lowered too.
    EXPECT_EQ(actionKey(sig(A::admin, V::watch, "Café—Übung 3x")), QStringLiteral("Life Admin|café übung x"));

    // Three set-asides within 14 days rewrite an action and move it behind the others.
    ActionHistory history;
    const WorkSignal birthday = ranked[2];
    const WorkSignal money = ranked[1];
    history = recordSetAside(birthday, history, kNow.addDays(-20));
    history = recordSetAside(money, history, kNow.addDays(-40));
    // Recording also prunes. Seen from two days ago, the money moment is 38 days old and goes,
    // while the birthday one from day -20 is 18 days old and stays.
    history = recordSetAside(birthday, history, kNow.addDays(-2));
    history = recordSetAside(birthday, history, kNow.addDays(-1));
    EXPECT_FALSE(history.contains(actionKey(money))) << "moments older than 30 days go when one is recorded";
    // The moment from 20 days ago is still stored but lies outside the 14 days that count, which
    // leaves those of two days ago and yesterday.
    EXPECT_EQ(recentSetAsideCount(birthday, history, kNow), 2);
    history = recordSetAside(sig(A::people, V::watch, "Birthday, tomorrow!"), history, kNow);
    EXPECT_EQ(recentSetAsideCount(birthday, history, kNow), 3) << "punctuation shares the history";

    // The count has to survive being written out and read back, since the steps below are built
    // from the decoded history.
    history = decodeActionHistory(encodeActionHistory(history));
    EXPECT_EQ(recentSetAsideCount(birthday, history, kNow), 3);
    const QList<WorkSignal> steps = smallerFirstSteps(ranked, history, kNow);
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[2].title, QStringLiteral("Birthday tomorrow"));
    EXPECT_EQ(steps[2].detail, QStringLiteral("Set aside 3 times lately — here's a smaller first step."));
    // The prefix goes before the suggested task when there is one; the loop below shows the title
    // used when there is none.
    EXPECT_EQ(steps[2].suggestedTask, QStringLiteral("Quick 5-minute version: Prepare for Birthday"));
    // Title and area stay as they were, so the rewritten action keeps its id and a dismissal
    // stored under that id still matches.
    EXPECT_EQ(steps[2].id(), birthday.id());

    struct Step {
        A area;
        const char* prefix;
    } prefixes[] = {{A::money, "Schedule 10 minutes for: "}, {A::admin, "Schedule 10 minutes for: "},
                    {A::health, "One small step: "},         {A::habits, "2-minute version: "},
                    {A::projects, "5-minute start: "},       {A::documents, "5-minute start: "}};
    for (const Step& p : prefixes)
        EXPECT_EQ(smallerStep(sig(p.area, V::watch, "Title")), QString::fromUtf8(p.prefix) + QStringLiteral("Title"));

    // Input of the wrong shape or type gives an empty history, so a damaged value costs the counts
    // but does not fail the caller.
    for (const char* bad : {"", "[]", "{\"k\":[\"x\"]}", "{\"k\":3}", "not json"})
        EXPECT_TRUE(decodeActionHistory(QString::fromUtf8(bad)).isEmpty()) << bad;
}

// The stored text is a day line followed by the dismissed ids, one per line in the order they were
// dismissed.
TEST(LifeDaily, DismissalsLastUntilLocalMidnight) {
    life_test::ZoneScope zone;
    const QList<WorkSignal> list{sig(A::money, V::watch, "One"), sig(A::health, V::watch, "Two"),
                                 sig(A::habits, V::watch, "Three")};
    const QDateTime late = at(2026, 3, 10, 23, 59);
    QString stored = dismiss(QString(), list[1].id(), late);
    stored = dismiss(stored, list[0].id(), late);
    EXPECT_EQ(stored, QStringLiteral("2026-03-10\nHealth|Two\nMoney|One"));
    // The last argument caps the list. Two of the three are dismissed, so one is left even with
    // room for four.
    EXPECT_EQ(undismissedActions(list, dismissedActionKeys(stored, late), 4), QList<WorkSignal>{list[2]});

    const QDateTime afterMidnight = at(2026, 3, 11, 0, 0);
    // One minute later the day line no longer matches, so the stored ids stop counting without
    // anything having to clear them.
    EXPECT_TRUE(dismissedActionKeys(stored, afterMidnight).isEmpty());
    EXPECT_EQ(undismissedActions(list, dismissedActionKeys(stored, afterMidnight), 2), list.mid(0, 2));
    // The first dismissal of a new day starts the text afresh, so ids from earlier days do not
    // pile up.
    EXPECT_EQ(dismiss(stored, list[2].id(), afterMidnight), QStringLiteral("2026-03-11\nHabits|Three"));
    EXPECT_EQ(dayKey(at(2026, 3, 10, 23, 30), QTimeZone::utc()), QStringLiteral("2026-03-10"));
    // 00:30 in Berlin on 11 March is 23:30 UTC on 10 March, so the key follows the zone passed in
    // and not that of the time itself.
    EXPECT_EQ(dayKey(at(2026, 3, 11, 0, 30), QTimeZone::utc()), QStringLiteral("2026-03-10"))
        << "UTC is an hour behind";
}

// A seeded week, with every field worked out by hand.
TEST(LifeDaily, TodayStateOfASeededWeek) {
    life_test::ZoneScope zone;
    const QDateTime now = at(2026, 3, 10, 16);
    LifeSnapshot s = LifeSnapshot::empty(now);
    s.habits = {habit("Read", 4, true, false), habit("Walk", 1, true, true), habit("Yoga", 0, false, true)};
    // The entries of 9 and 10 March average to (7 + 6) / 2 = 6.5, while 2 March is more than a
    // week back.
    s.sleepByDay = {{day(2026, 3, 2), 4}, {day(2026, 3, 9), 7}, {day(2026, 3, 10), 6}};
    s.sleepAverage7 = 6.5;  // the wellness figure, passed on as it is
    s.bills = {bill("Water", at(2026, 3, 12))};
    s.trips = {{QStringLiteral("Yesterday"), at(2026, 3, 9, 10), 1},
               {QStringLiteral("Later"), at(2026, 3, 15), 0},
               {QStringLiteral("Tonight"), at(2026, 3, 10, 20), 0.5}};

    auto entry = [](QDate date, std::function<void(JournalEntry&)> fill) {
        JournalEntry e;
        e.date = ts::Calendar::dateAt(date, 0, 0, 0, life_test::berlin());
        fill(e);
        return e;
    };
    // The entries fill different fields on purpose: a mood, a reflection or a gratitude alone
    // makes a day count as checked in.
    const QList<JournalEntry> journal{
        entry(QDate(2026, 3, 10),
              [](JournalEntry& e) {
                  e.mood = MoodLevel::good;
                  e.intention = QStringLiteral("Deep work");
              }),
        entry(QDate(2026, 3, 9), [](JournalEntry& e) { e.reflection = QStringLiteral("ok"); }),
        entry(QDate(2026, 3, 8), [](JournalEntry& e) { e.mood = MoodLevel::low; }),
        entry(QDate(2026, 3, 6), [](JournalEntry& e) { e.gratitude = QStringLiteral("sun"); }),
        entry(QDate(2026, 3, 3), [](JournalEntry& e) { e.gratitude = QStringLiteral("rain"); }),
    };

    auto goal = [&](double current, std::optional<QDateTime> checkIn) {
        LifeGoal g = LifeGoal::blank(at(2026, 3, 1));
        g.targetDate = at(2026, 3, 21);
        g.keyResults = {KeyResult{QUuid::createUuid(), QStringLiteral("Pages"), current, 10, QStringLiteral("p")}};
        g.lastCheckIn = checkIn;
        return g;
    };
    // Elapsed share 9.17 / 20 days = 0.46: 0.4 + 0.1 keeps up, 0.3 + 0.1 does not.
    const QList<LifeGoal> goals{goal(4, at(2026, 3, 8)), goal(3, std::nullopt)};

    const QList<WorkSignal> signals{
        sig(A::money, V::watch, "1 bill due this week"), sig(A::health, V::info, "Hydration at 50% of goal"),
        sig(A::habits, V::watch, "Keep your 4-day Read streak"), sig(A::people, V::watch, "Mum's birthday in 2 days"),
        sig(A::tasks, V::urgent, "3 overdue tasks")};

    const LifeTodayState state = makeLifeTodayState(s, {}, signals, journal, goals);
    // 10, 9 and 8 March follow each other and 7 March has no entry, so the run stops at three.
    EXPECT_EQ(state.streak, 3);
    // Gaps are allowed in this set, unlike in the streak. 3 March is left out because the seven
    // days ending today begin on 4 March.
    EXPECT_EQ(state.checkInDays, (DaySet{day(2026, 3, 6), day(2026, 3, 8), day(2026, 3, 9), day(2026, 3, 10)}));
    EXPECT_TRUE(state.morningDone);
    EXPECT_FALSE(state.eveningDone);
    EXPECT_TRUE(state.isEvening);
    EXPECT_EQ(state.todayMood, MoodLevel::good);
    EXPECT_EQ(state.todayIntention, QStringLiteral("Deep work"));
    EXPECT_EQ(state.focus, (Focus{"flame.fill", "Protect your 4-day Read streak today."}));
    // Yesterday's trip is gone, and the rest is sorted by time although Later was entered before
    // Tonight.
    ASSERT_EQ(state.comingUp.size(), 3);
    EXPECT_EQ(state.comingUp[0].title, QStringLiteral("Trip to Tonight"));
    EXPECT_EQ(state.comingUp[1].title, QStringLiteral("Water"));
    EXPECT_EQ(state.comingUp[2].title, QStringLiteral("Trip to Later"));
    QStringList actionTitles;
    for (const auto& a : state.actions) actionTitles << a.title;
    EXPECT_EQ(actionTitles, (QStringList{"3 overdue tasks", "1 bill due this week", "Keep your 4-day Read streak",
                                         "Mum's birthday in 2 days"}));
    // Yoga is done but not due, so it counts in neither figure; Read and Walk are due and only
    // Walk is done.
    EXPECT_EQ(state.habitsDue, 2);
    EXPECT_EQ(state.habitsDone, 1);
    EXPECT_EQ(state.goalsActive, 2);
    EXPECT_EQ(state.goalsOnTrack, 1);
    // The first goal was checked in on 8 March, two days ago. The second never was, so its time
    // runs from its creation on 1 March, more than seven days back.
    EXPECT_EQ(state.goalCheckInsDue, 1);
    EXPECT_EQ(state.sleepAverage7, 6.5);
    EXPECT_FALSE(state.stepsAverage7.has_value()) << "no data is absent, not 0";
    ASSERT_TRUE(state.nextTrip.has_value());
    EXPECT_EQ(state.nextTrip->destination, QStringLiteral("Tonight"));

    // 14:59 is not evening yet; an empty journal gives nothing done.
    LifeSnapshot early = s;
    early.now = at(2026, 3, 10, 14, 59);
    const LifeTodayState before = makeLifeTodayState(early, {}, {}, {}, {});
    EXPECT_FALSE(before.isEvening);
    EXPECT_EQ(before.streak, 0);
    EXPECT_FALSE(before.todayMood.has_value());
    EXPECT_TRUE(before.todayIntention.isEmpty());
    // There is no entry for the day here either, yet the streak at risk still wins over the
    // reminder to check in.
    EXPECT_EQ(before.focus.icon, QStringLiteral("flame.fill"));
    EXPECT_EQ(LifeTodayState().focus.text, QStringLiteral("Everything's on track today."));
}

}  // namespace daily_test
