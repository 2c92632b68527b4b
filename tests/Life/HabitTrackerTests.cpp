/*
 * Exercises the habit tracker against a store, a settable clock and a fake engine: due days,
 * stored form, streaks, rates, toggling, reminders and the prompts sent for coaching and
 * suggestions. Most tests put habits or completions straight into the tracker and then ask for a
 * figure, with the clock deciding which day is today. Tests of persistence go through the store
 * instead: they write or flush it, build a second tracker on it with make() and compare what that
 * one reads. The engine records requests before it answers or throws, so prompts and failures are
 * both checked without a network.
 */
#include "Tessaly/Life/HabitTracker.h"

#include "System/Foundation/Cancellation.h"
#include "Tessaly/AI/CorvaneAIError.h"
#include "Tessaly/AI/LLMError.h"
#include "tests/AI/Caught.h"
#include "tests/Secretary/SecretaryFixture.h"

#include <QSignalSpy>
#include <algorithm>
#include <random>

namespace habit_tests {

using secretary_fixture::berlin;

// Takes Berlin wall time and returns the same instant in UTC: habitAt(2024, 5, 6) is 5 May 22:00
// UTC, since Berlin is two hours ahead in summer. Expected dates must therefore be built here and
// not from a plain UTC midnight.
QDateTime habitAt(int year, int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), berlin()).toUTC();
}

// The id is left as Habit makes it, and the tests count on two habits having different ids,
// because completions are matched to a habit by id alone.
Habit habit(QString name, HabitFrequency frequency = HabitFrequency::daily, QList<int> days = {}) {
    Habit h;
    h.name = std::move(name);
    h.frequency = frequency;
    h.scheduledDays = std::move(days);
    return h;
}

// Cuts the time down to the start of the day, the same form toggleCompletion() stores, so
// completions made here and toggled ones are comparable.
HabitCompletion done(const Habit& h, const QDateTime& date) {
    HabitCompletion c;
    c.habitId = h.id;
    c.date = ts::Calendar::startOfDay(date);
    return c;
}

// The tracker on the fixture's store and clock (Monday 6 May 2024, 10:00 in Berlin);
// the engine is a fake that records every ask.
struct HabitTest : secretary_fixture::SecretaryFixture {
    // Grows over a whole test and is not reset between asks, so asked[2] is the third request
    // whichever method made it.
    QList<CorvaneAIClient::Request> asked;
    // While set, the fake rethrows it for each ask, after the request has been recorded.
    std::exception_ptr failure;
    // Handed to the tracker through a callback, so a test can change it between two asks without
    // building a new tracker.
    HabitTracker::Profile profile{QStringLiteral("Staff Engineer"), 12};
    std::unique_ptr<HabitTracker> tracker;

    // The base must be set up first, because make() passes its store and clock on to the tracker.
    void SetUp() override {
        SecretaryFixture::SetUp();
        tracker = make();
    }
    // Builds a further tracker on the same store, which is how the tests act out a restart. With
    // inBackground the lists are not there yet when it returns, and isLoading() is true until they
    // are.
    std::unique_ptr<HabitTracker> make(bool inBackground = false) {
        return std::make_unique<HabitTracker>(
            store, clockFunction(),
            [this](CorvaneAIClient::Request request) -> QCoro::Task<CorvaneAIResponse> {
                asked << request;
                if (failure) std::rethrow_exception(failure);
                CorvaneAIResponse response;
                response.text = QStringLiteral("Keep going.\n");
                co_return response;
            },
            [this] { return profile; }, nullptr, inBackground);
    }
    // Completions of the habit on each of `count` days ending `lastDaysAgo` days before today.
    QList<HabitCompletion> run(const Habit& h, int count, int lastDaysAgo = 0) const {
        QList<HabitCompletion> out;
        // Counts down so that the list is oldest first, an order the coaching prompt shows. With
        // today at 6 May, run(h, 3, 1) takes i = 3, 2, 1 and gives 3, 4 and 5 May.
        for (int i = lastDaysAgo + count - 1; i >= lastDaysAgo; --i) out << done(h, ts::Calendar::addDays(clock, -i));
        return out;
    }
};

}  // namespace habit_tests
using namespace habit_tests;

TEST(HabitRecords, DueDaysAndStrictStoredForm) {
    // Weekdays run from 1 for Sunday to 7 for Saturday, so weekdays are 2 to 6 and weekends 1 and
    // 7. Scheduled days may be unordered and repeated, as in {4, 1, 4}, and a custom habit without
    // days is never due.
    struct Case {
        Habit habit;
        QList<int> dueOn;
    } cases[] = {
        {habit("d"), {1, 2, 3, 4, 5, 6, 7}},
        {habit("w", HabitFrequency::weekdays), {2, 3, 4, 5, 6}},
        {habit("e", HabitFrequency::weekends), {1, 7}},
        {habit("c", HabitFrequency::custom, {4, 1, 4}), {1, 4}},
        {habit("none", HabitFrequency::custom), {}},
    };
    for (const Case& c : cases) {
        QList<int> due;
        for (int weekday = 1; weekday <= 7; ++weekday)
            if (c.habit.isDue(weekday)) due << weekday;
        EXPECT_EQ(due, c.dueOn) << c.habit.name.toStdString();
    }

    Habit h = habit("Read");
    // A colour name that is not recognised reads as blue, while a recognised one comes back
    // unchanged.
    h.colorName = QStringLiteral("Red");
    EXPECT_EQ(h.color(), QStringLiteral("blue"));
    h.colorName = QStringLiteral("mint");
    EXPECT_EQ(h.color(), QStringLiteral("mint"));

    // Optional fields without a value are left out of the JSON, and a record lacking them still
    // decodes. The loop below shows the opposite for isArchived and unit, whose absence rejects
    // the record.
    const QByteArray bytes = ts::json::encode(QList<Habit>{h}).value();
    EXPECT_FALSE(bytes.contains("targetValue"));
    EXPECT_FALSE(bytes.contains("reminderTime"));
    ASSERT_TRUE(ts::json::decode<QList<Habit>>(bytes));
    const QJsonObject object = QJsonDocument::fromJson(bytes).array().first().toObject();
    // Wraps the object in an array because habits are stored as a list; one bad record makes the
    // whole list fail to decode.
    auto decodes = [](QJsonObject o) {
        return ts::json::decode<QList<Habit>>(QJsonDocument(QJsonArray{o}).toJson()).has_value();
    };
    for (const char* key : {"isArchived", "unit"}) {
        QJsonObject without = object;
        without.remove(QString::fromLatin1(key));
        EXPECT_FALSE(decodes(without)) << key;
    }
    // The stored category must match its raw text exactly, including capitals and the space.
    for (const auto& [raw, good] : {std::pair{"Self Care", true}, {"self care", false}, {"SelfCare", false}}) {
        QJsonObject o = object;
        o.insert("category", QString::fromLatin1(raw));
        EXPECT_EQ(decodes(o), good) << raw;
    }

    // A completion may carry notes but must carry a value, so removing that key is enough to
    // reject it.
    QJsonObject completion = ts::json::toJsonValue(done(h, habitAt(2024, 5, 1))).value().toObject();
    completion.insert("notes", QString());
    EXPECT_TRUE(ts::json::decode<QList<HabitCompletion>>(QJsonDocument(QJsonArray{completion}).toJson()));
    completion.remove("value");
    EXPECT_FALSE(ts::json::decode<QList<HabitCompletion>>(QJsonDocument(QJsonArray{completion}).toJson()));
}

TEST_F(HabitTest, StreaksAcrossMonthEndsAndClockChanges) {
    // Monday 1 April 2024: summer time began on Sunday 31 March, and March ended.
    clock = QDateTime(QDate(2024, 4, 1), QTime(10, 0), berlin());
    const Habit h = habit("Walk");
    // A missing today does not break the streak, since the day is not over: four days ending
    // yesterday still count 4. Once yesterday is missing as well the streak is 0, however long the
    // run before it. The last row has more days than the limit and stops at maxCurrentStreak.
    struct Case {
        const char* what;
        QList<HabitCompletion> completions;
        int current;
    } cases[] = {
        {"today and four days before", run(h, 5), 5},
        {"four days before, not yet today", run(h, 4, 1), 4},
        {"today only", run(h, 1), 1},
        {"all but yesterday and today", run(h, 10, 2), 0},
        {"none", {}, 0},
        {"4,000 days", run(h, 4000), HabitTracker::maxCurrentStreak},
    };
    // setCompletions() replaces the list, so no row sees the completions of the one before.
    for (const Case& c : cases) {
        tracker->setCompletions(c.completions);
        EXPECT_EQ(tracker->currentStreak(h.id), c.current) << c.what;
    }

    auto on = [&](int month, int day) { return done(h, habitAt(2024, month, day, 9)); };
    // The longest run is found by calendar day, whatever the order and with a repeated day counted
    // once: 1, 2, 2, 3 and 5 March give 3. Days of 23 or 25 hours are still neighbours, so 30
    // March, 31 March and 1 April make 3, which beats the 2 days in October.
    struct Longest {
        const char* what;
        QList<HabitCompletion> completions;
        int longest;
    } longest[] = {
        {"1, 2, 3, 5, 6 March shuffled", {on(3, 5), on(3, 1), on(3, 3), on(3, 6), on(3, 2)}, 3},
        {"a day stored twice", {on(3, 1), on(3, 2), on(3, 2), on(3, 3), on(3, 5)}, 3},
        {"one", {on(3, 1)}, 1},
        {"none", {}, 0},
        {"over both clock changes and a month end", {on(3, 30), on(3, 31), on(4, 1), on(10, 26), on(10, 27)}, 3},
        {"across the year's end", {on(12, 30), on(12, 31), done(h, habitAt(2025, 1, 1, 8))}, 3},
    };
    for (const Longest& c : longest) {
        tracker->setCompletions(c.completions);
        EXPECT_EQ(tracker->longestStreak(h.id), c.longest) << c.what;
    }
}

TEST_F(HabitTest, CompletionRatesOverTheirWindow) {
    const Habit daily = habit("Daily");
    const Habit weekdays = habit("Weekdays", HabitFrequency::weekdays);
    const Habit neverDue = habit("Never", HabitFrequency::custom);
    // 6 May 2024 is a Monday; the 30 days before run from 6 April.
    QList<HabitCompletion> weekends;
    // Collects the ten weekend days between 6 April and 5 May, on which a weekday habit is not
    // due.
    for (int i = 1; i <= 30; ++i) {
        const QDateTime day = ts::Calendar::addDays(clock, -i);
        if (ts::Calendar::weekday(day) == 1 || ts::Calendar::weekday(day) == 7) weekends << done(weekdays, day);
    }
    // The rate divides completions by the days the habit was due in the window before today.
    // Completions on days it was not due count too, so ten weekend completions over twenty due
    // weekdays give 0.5. A completion today also counts, which could lift 31 over 30 above one,
    // hence the cap. With no due day, or a window of 0, the rate is 0.
    struct Case {
        const char* what;
        Habit habit;
        QList<HabitCompletion> completions;
        int window;
        double rate;
    } cases[] = {
        {"every day and today, capped", daily, run(daily, 31), 30, 1.0},
        {"today only", daily, run(daily, 1), 30, 1.0 / 30},
        {"never", daily, {}, 30, 0},
        {"weekday habit done on weekends", weekdays, weekends, 30, 10.0 / 20},  // 6 April to 5 May
        {"never due", neverDue, run(neverDue, 10), 30, 0},
        {"window of 0", daily, run(daily, 5), 0, 0},
        {"week", daily, run(daily, 3, 1), 7, 3.0 / 7},
    };
    for (const Case& c : cases) {
        tracker->setCompletions(c.completions);
        EXPECT_DOUBLE_EQ(tracker->completionRate(c.habit, c.window), c.rate) << c.what;
    }
}

TEST_F(HabitTest, TodaysFractionAndPerfectDays) {
    // With nothing due the fraction is a full 1, but such a day does not add to the streak of
    // perfect days.
    EXPECT_TRUE(tracker->habitsDueToday().isEmpty());
    EXPECT_EQ(tracker->todayCompletionFraction(), 1);
    EXPECT_EQ(tracker->perfectDayStreak(), 0);

    // Only a and b are due on this Monday, so the other two must not enter today's fraction.
    Habit a = habit("A"), b = habit("B"), archived = habit("Old"), weekend = habit("W", HabitFrequency::weekends);
    archived.isArchived = true;
    tracker->setHabits({a, b, archived, weekend});
    EXPECT_EQ(tracker->habitsDueToday().size(), 2);  // Monday: the weekend habit and the archived one are not
    tracker->setCompletions(run(a, 4) + run(b, 4));
    EXPECT_EQ(tracker->todayCompletionFraction(), 1);
    // The weekend habit was never done: the streak stops at Sunday.
    EXPECT_EQ(tracker->perfectDayStreak(), 1);

    // Without the weekend habit the same completions make every day from 3 to 6 May perfect, which
    // gives 4; on 2 May neither habit was done.
    tracker->setHabits({a, b});
    EXPECT_EQ(tracker->perfectDayStreak(), 4);
    // b is now done on 3, 4 and 5 May but not today. One of two due habits gives 0.5, and the
    // unfinished today is passed over without ending the streak, which leaves the three days
    // before it.
    tracker->setCompletions(run(a, 4) + run(b, 3, 1));
    EXPECT_EQ(tracker->todayCompletionFraction(), 0.5);
    EXPECT_EQ(tracker->perfectDayStreak(), 3);

    // A weekend habit alone, done on the last three weekends: 6 on the following Monday.
    tracker->setHabits({weekend});
    // Days on which nothing is due neither add to the streak nor end it. The 21 days back to 15
    // April hold three weekends, so the count reaches 6 across the weekdays between them.
    QList<HabitCompletion> weekends;
    for (int i = 1; i <= 21; ++i) {
        const QDateTime day = ts::Calendar::addDays(clock, -i);
        if (weekend.isDue(ts::Calendar::weekday(day))) weekends << done(weekend, day);
    }
    tracker->setCompletions(weekends);
    EXPECT_EQ(tracker->perfectDayStreak(), 6);
    // No day is ever due here, so no missed day can stop the search backwards; it must still end,
    // and with 0.
    tracker->setHabits({habit("never", HabitFrequency::custom)});
    EXPECT_EQ(tracker->perfectDayStreak(), 0);
}

TEST_F(HabitTest, TogglingDeletingAndStoring) {
    const Habit walk = habit("Walk");
    ASSERT_FALSE(tracker->addHabit(walk));
    // The spy starts after the add, so it sees the toggles alone. Completing a day emits the event
    // and undoing it does not, which leaves one event after two toggles.
    QSignalSpy events(tracker.get(), &HabitTracker::significantEvent);

    // Toggling works on the day and not on the time: 18:40 is stored as midnight of 6 May, and
    // 07:05 of the same day finds that completion and removes it.
    tracker->toggleCompletion(walk.id, habitAt(2024, 5, 6, 18, 40));
    ASSERT_EQ(tracker->completions().size(), 1);
    EXPECT_EQ(tracker->completions()[0].date, habitAt(2024, 5, 6));
    EXPECT_EQ(tracker->completions()[0].value, 1);
    EXPECT_TRUE(tracker->isCompleted(walk.id, habitAt(2024, 5, 6, 23, 59)));
    tracker->toggleCompletion(walk.id, habitAt(2024, 5, 6, 7, 5));
    EXPECT_TRUE(tracker->completions().isEmpty());
    EXPECT_EQ(events.size(), 1);
    // Undoing the last completion writes an empty list and does not remove the key.
    EXPECT_EQ(stored(HabitTracker::completionsKey), QByteArray("[]"));

    // An id that belongs to no habit is accepted as well. Its completion serves below to show that
    // deleting a habit touches nothing but its own.
    const QUuid stranger = QUuid::createUuid();
    tracker->toggleCompletion(stranger, clock);
    tracker->toggleCompletion(walk.id, clock);
    EXPECT_EQ(tracker->completions().size(), 2);

    // JSON has no infinity, so the habit cannot be encoded. addHabit() returns an error in that
    // case and the habit does not stay in the list; an empty result means success.
    Habit bad = habit("Bad");
    bad.targetValue = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(tracker->addHabit(bad));
    EXPECT_EQ(tracker->habits().size(), 1);

    // A restart reads both lists back; deleting removes the habit, its completions and reminder.
    store.flush();
    tracker = make();
    EXPECT_EQ(tracker->habits().size(), 1);
    EXPECT_EQ(tracker->completions().size(), 2);
    // Adding a habit with a reminder time schedules the reminder too, without a separate call to
    // scheduleReminder().
    Habit reminded = habit("Stretch");
    reminded.reminderTime = habitAt(2024, 5, 6, 7, 30);
    ASSERT_FALSE(tracker->addHabit(reminded));
    EXPECT_EQ(center->pendingNotificationRequests().size(), 1);
    tracker->deleteHabit(walk.id);
    tracker->deleteHabit(reminded.id);
    EXPECT_TRUE(tracker->habits().isEmpty());
    ASSERT_EQ(tracker->completions().size(), 1);
    EXPECT_EQ(tracker->completions()[0].habitId, stranger);
    EXPECT_TRUE(center->pendingNotificationRequests().isEmpty());
    EXPECT_EQ(ts::json::decode<QList<Habit>>(stored(HabitTracker::habitsKey))->size(), 0);
}

TEST_F(HabitTest, UndecodableHabitsAreKeptAsideAndReloadsFillTheLists) {
    QJsonObject object = ts::json::toJsonValue(habit("Read")).value().toObject();
    // isArchived is a required key, so without it the stored list cannot be decoded.
    object.remove("isArchived");
    const QByteArray damaged = QJsonDocument(QJsonArray{object}).toJson(QJsonDocument::Compact);
    store.setData(damaged, HabitTracker::habitsKey);
    const Habit walk = habit("Walk");
    store.setData(ts::json::encode(run(walk, 2)).value(), HabitTracker::completionsKey);
    // The two lists are read independently: the damaged habits come up empty while the completions
    // load and still give a streak. The damaged bytes are copied unchanged under a second key, so
    // a later write of the habits does not lose them.
    tracker = make();
    EXPECT_TRUE(tracker->habits().isEmpty());
    EXPECT_EQ(tracker->completions().size(), 2);
    EXPECT_EQ(tracker->currentStreak(walk.id), 2);
    EXPECT_EQ(stored(HabitTracker::habitsKey + QStringLiteral(".unreadable")), damaged);

    // Running the reloaders makes the living tracker read its lists again, so the repaired habits
    // appear without a restart.
    store.setData(ts::json::encode(QList<Habit>{walk}).value(), HabitTracker::habitsKey);
    store.runReloaders();
    ASSERT_EQ(tracker->habits().size(), 1);
    EXPECT_EQ(tracker->habits()[0].name, QStringLiteral("Walk"));
}

TEST_F(HabitTest, ChangesWhileTheListsAreReadInTheBackgroundLandOnTopOfThem) {
    const Habit walk = habit("Walk"), read = habit("Read");
    store.setData(ts::json::encode(QList<Habit>{walk, read}).value(), HabitTracker::habitsKey);
    store.setData(ts::json::encode(run(walk, 3, 1) + run(read, 2, 1)).value(), HabitTracker::completionsKey);
    const QByteArray storedHabits = stored(HabitTracker::habitsKey);
    // The lists are in the store already, yet the tracker must look empty at first. Its changes
    // below have to be remembered and applied after the read, since writing the near-empty list at
    // once would destroy the stored habits.
    tracker = make(true);
    ASSERT_TRUE(tracker->isLoading());
    EXPECT_TRUE(tracker->habits().isEmpty());

    // Before the read is back: today's walk done, a habit added, one deleted. Nothing is
    // written over what was not read yet.
    const Habit swim = habit("Swim");
    tracker->toggleCompletion(walk.id, clock);
    ASSERT_FALSE(tracker->addHabit(swim));
    tracker->deleteHabit(read.id);
    EXPECT_EQ(stored(HabitTracker::habitsKey), storedHabits);

    // Finished workers are not enough, because the tracker still has to take up what they read;
    // isLoading() drops once it has.
    ts::test::drainWorkers();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !tracker->isLoading(); }));
    QStringList names;
    for (const Habit& h : tracker->habits()) names << h.name;
    // A new habit goes to the front, so Swim precedes the stored Walk. Read is gone although it
    // was deleted before the tracker had loaded it, and its two completions went with it.
    EXPECT_EQ(names, (QStringList{"Swim", "Walk"}));
    EXPECT_EQ(tracker->completions().size(), 4);  // the walk's three days and today
    EXPECT_EQ(tracker->currentStreak(walk.id), 4);
    EXPECT_FALSE(tracker->isCompleted(read.id, ts::Calendar::addDays(clock, -1)));

    // What is kept is the lists with the changes on them.
    store.flush();
    tracker = make();
    EXPECT_EQ(tracker->habits().size(), 2);
    EXPECT_EQ(tracker->completions().size(), 4);
    EXPECT_TRUE(tracker->isCompleted(walk.id, clock));
}

TEST_F(HabitTest, RemindersRingDailyWhateverTheWeekdays) {
    // The reminder repeats every day at its minute: a weekday habit is reminded on weekends
    // too, as its record says.
    const QDateTime saturday = habitAt(2024, 5, 11);
    struct Case {
        Habit habit;
    } cases[] = {{habit("d")},
                 {habit("w", HabitFrequency::weekdays)},
                 {habit("e", HabitFrequency::weekends)},
                 {habit("c", HabitFrequency::custom, {3})}};
    for (Case c : cases) {
        // Only the hour and minute matter, taken as Berlin wall time. 07:30 in January is 06:30
        // UTC; a trigger that kept the UTC time would ring at 08:30 in May.
        c.habit.reminderTime = habitAt(2024, 1, 15, 7, 30);  // winter time; fires at 07:30 in summer too
        const auto request = HabitTracker::reminderRequest(c.habit);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->identifier, "habit_" + ts::json::uuidText(c.habit.id));
        EXPECT_EQ(request->content.title, c.habit.name);
        EXPECT_EQ(request->content.body, HabitTracker::reminderBody);
        ASSERT_TRUE(request->trigger);
        EXPECT_TRUE(request->trigger->repeats);
        // Asked from Saturday at midnight, the next ring is that same morning, also for the
        // weekday habit and the one scheduled on Tuesdays.
        EXPECT_EQ(ts::notifications::nextFireDate(*request->trigger, saturday), habitAt(2024, 5, 11, 7, 30))
            << c.habit.name.toStdString();
    }

    Habit h = habit("Journal");
    // A goal description takes the place of the standard reminder text in the body.
    h.goalDescription = QStringLiteral("Three lines before bed");
    EXPECT_FALSE(HabitTracker::reminderRequest(h));  // no reminder time: nothing
    tracker->scheduleReminder(h);
    EXPECT_TRUE(center->pendingNotificationRequests().isEmpty());
    h.reminderTime = habitAt(2024, 5, 6, 21, 15);
    tracker->scheduleReminder(h);
    // The identifier comes from the habit's id, so scheduling again replaces the pending reminder.
    // One request remains, with the later minute.
    h.reminderTime = habitAt(2024, 5, 6, 21, 45);
    tracker->scheduleReminder(h);
    const auto pending = center->pendingNotificationRequests();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].content.body, h.goalDescription);
    EXPECT_EQ(pending[0].trigger->minute, 45);
}

TEST_F(HabitTest, CoachingAndSuggestionPromptsAreSentExactly) {
    Habit walk = habit("Walk");
    walk.goalDescription = QStringLiteral("Move more");
    walk.category = HabitCategory::selfCare;
    EXPECT_EQ(ts::test::run(tracker->habitCoaching(walk)), QStringLiteral("Keep going.\n"));
    ASSERT_EQ(asked.size(), 1);
    const QString provide = QStringLiteral(
        "\n\nProvide:\n1. Performance assessment (2 sentences)\n2. What's working well\n3. One specific improvement "
        "suggestion\n4. Motivational insight based on their data\n5. A micro-challenge for the next 7 days\n\nKeep it "
        "concise, specific, and encouraging. No generic advice.");
    // Without completions the streaks and the rate are written as zeros and the recent list as
    // None. The category appears as its raw text and not as the name of the enum value.
    EXPECT_EQ(asked[0].prompt, QString(QStringLiteral("Provide personalized coaching for this habit:\n\nHABIT: Walk\n"
                                                      "CATEGORY: Self Care\nGOAL: Move more\nFREQUENCY: Daily\nCURRENT "
                                                      "STREAK: 0 days\nLONGEST STREAK: 0 days\n30-DAY COMPLETION RATE: "
                                                      "0%\nRECENT COMPLETIONS (last 14): None") +
                                       provide));
    EXPECT_EQ(asked[0].system, HabitTracker::coachingSystemText);
    EXPECT_EQ(asked[0].task, CorvaneAITask::standard);
    EXPECT_EQ(asked[0].maxOutputTokens, 8192);
    EXPECT_TRUE(asked[0].allowFailover);
    EXPECT_FALSE(asked[0].writing);

    // 20 completions, made oldest first: the last 14 made, in that order.
    tracker->setCompletions(run(walk, 20));
    // The run covers 17 April to 6 May. Twenty completions over thirty due days are 66.7 percent,
    // rounded to 67, and the last fourteen begin on 23 April.
    ts::test::run(tracker->habitCoaching(walk));
    EXPECT_TRUE(asked[1].prompt.contains(
        QStringLiteral("CURRENT STREAK: 20 days\nLONGEST STREAK: 20 days\n30-DAY COMPLETION RATE: 67%\nRECENT "
                       "COMPLETIONS (last 14): Apr 23, 2024, Apr 24, 2024, Apr 25, 2024, Apr 26, 2024, Apr 27, 2024, "
                       "Apr 28, 2024, Apr 29, 2024, Apr 30, 2024, May 1, 2024, May 2, 2024, May 3, 2024, May 4, "
                       "2024, May 5, 2024, May 6, 2024\n")))
        << asked[1].prompt.toStdString();

    Habit old = habit("Old");
    old.isArchived = true;
    // The only habit is archived, so the prompt treats the list as having none; later Old is again
    // missing beside Walk and Read.
    tracker->setHabits({old});
    profile = {};
    ts::test::run(tracker->suggestHabits());
    const QString suggestTail = QStringLiteral(
        "\n\nFor each suggestion, provide:\n- Habit name\n- Why it matters for their career stage\n- Recommended "
        "frequency\n- How to start small (2-minute version)\n- Expected impact after 30 days\n\nFocus on habits that "
        "compound over time and differentiate top performers.");
    EXPECT_EQ(asked[2].prompt, QString(QStringLiteral("Suggest 5 high-impact habits for this professional:\n\nROLE: \n"
                                                      "EXPERIENCE: 0 years\nCURRENT HABITS: None tracked yet") +
                                       suggestTail));
    EXPECT_EQ(asked[2].system, HabitTracker::suggestionsSystemText);
    profile = {QStringLiteral("Nurse"), 3};
    tracker->setHabits({walk, old, habit("Read")});
    ts::test::run(tracker->suggestHabits());
    EXPECT_EQ(asked[3].prompt, QString(QStringLiteral("Suggest 5 high-impact habits for this professional:\n\nROLE: "
                                                      "Nurse\nEXPERIENCE: 3 years\nCURRENT HABITS: Walk, Read") +
                                       suggestTail));

    // Failures: an LLMError, never an answer, and the flag down afterwards.
    failure = std::make_exception_ptr(CorvaneAIError::notConfigured());
    // The engine's own error type is turned into an LLMError of the same kind, so callers have one
    // type to handle.
    const auto error = caughtFrom(tracker->habitCoaching(walk)).as<LLMError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), LLMError::Kind::notConfigured);
    EXPECT_FALSE(tracker->isProcessing());
    // Cancellation keeps its type and is not turned into an LLMError, so a caller can tell it from
    // a failed ask.
    failure = std::make_exception_ptr(ts::CancelledError());
    EXPECT_TRUE(caughtFrom(tracker->suggestHabits()).as<ts::CancelledError>());
    EXPECT_FALSE(tracker->isProcessing());
}
