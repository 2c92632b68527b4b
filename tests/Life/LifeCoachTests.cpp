#include "System/LanguageModel/FakeLanguageModel.h"
#include "Tessaly/Life/LifeCoach.h"
#include "tests/Life/LifeFixture.h"
#include "tests/Support/TestSupport.h"

#include <QCoro/QCoroTimer>
#include <gtest/gtest.h>

using namespace LifeCoach;

namespace {

// A goal whose progress is `p` (one key result of 100), made at `created`, due at `target`.
LifeGoal coachGoal(double p, const QDateTime& created, const QDateTime& target, const QString& title = {}) {
    LifeGoal g;
    g.title = title;
    g.createdAt = created;
    g.targetDate = target;
    KeyResult kr;
    kr.current = p * 100;
    kr.target = 100;
    g.keyResults = {kr};
    return g;
}

// The number goes into both the identifier and the title, so a test can read the resulting order
// from the titles. The body stays empty.
LifeAutopilot::Plan coachPlan(int n, const QDateTime& date) {
    return {QStringLiteral("tessaly.autopilot.p%1").arg(n), QStringLiteral("Plan %1").arg(n), {}, date};
}

}  // namespace

// Progress is compared with the share of time gone, with some slack: half way through, 0.45 passes
// and 0.35 doesn't. After the target date the goal should be nearly complete, so 0.85 is behind
// and 0.95 isn't. A span of zero or less can't be divided by, so there only full progress counts.
// A goal whose creation lies ahead has no time gone and is on track at 0.
TEST(LifeCoach, OnTrackFollowsTheElapsedShareOfTheSpan) {
    life_test::ZoneScope zone;
    const QDateTime now = life_test::at(2026, 3, 20);
    const struct {
        const char* name;
        double progress;
        QDateTime created, target;
        bool onTrack;
    } cases[] = {
        {"half way, 0.45", 0.45, now.addDays(-10), now.addDays(10), true},
        {"half way, 0.35", 0.35, now.addDays(-10), now.addDays(10), false},
        {"no span, 0.99", 0.99, now.addDays(-3), now.addDays(-3), false},
        {"no span, 1", 1.0, now.addDays(-3), now.addDays(-3), true},
        {"target before creation, 1", 1.0, now, now.addDays(-1), true},
        {"past target, 0.85", 0.85, now.addDays(-20), now.addDays(-1), false},
        {"past target, 0.95", 0.95, now.addDays(-20), now.addDays(-1), true},
        {"created in the future", 0.0, now.addDays(1), now.addDays(10), true},
        {"created now, three months", 0.0, now, now.addMonths(3), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LifeGoal g = coachGoal(c.progress, c.created, c.target);
        EXPECT_EQ(g.isOnTrack(now), c.onTrack);
        EXPECT_EQ(onTrackText(g.isOnTrack(now)), c.onTrack ? u"On track" : u"Behind");
    }
}

TEST(LifeCoach, PlanSegmentTexts) {
    life_test::ZoneScope zone;
    EXPECT_EQ(checkInSubtitle(1), u"Update this week's numbers for 1 goal — about 2 minutes");
    EXPECT_EQ(checkInSubtitle(2), u"Update this week's numbers for 2 goals — about 2 minutes");
    // With no entries the line is an invitation and not a count of 0.
    EXPECT_EQ(journalSubtitle(0), u"Your check-ins collect here");
    EXPECT_EQ(journalSubtitle(1), u"1 entries · intentions, gratitude & reflections");
    // Up to three goals the link has a general text; from four on it gives the number, with digits
    // grouped.
    EXPECT_EQ(goalsLinkText(3), u"Manage goals");
    EXPECT_EQ(goalsLinkText(4), u"All 4 goals");
    EXPECT_EQ(goalsLinkText(1200), u"All 1,200 goals");

    // 0.456 is rounded to 46%, where truncation would give 45%.
    LifeGoal g = coachGoal(0.456, life_test::at(2026, 1, 1), life_test::at(2026, 3, 10));
    EXPECT_EQ(progressCaption(g), u"46% · due Mar 10, 2026");
    g.area = LifeGoal::Area::health;
    g.keyResults.first().current = 25;
    EXPECT_EQ(areaCaption(g), u"Health · 25% · due Mar 10, 2026");

    // Earliest target first; equal dates keep the store's order.
    const QDateTime d = life_test::at(2026, 6, 1);
    // Two goals share a date, so the sort has to be stable; an unstable one could swap "tie 1" and
    // "tie 2".
    const QList<LifeGoal> goals{
        coachGoal(0, d, d.addDays(9), QStringLiteral("late")), coachGoal(0, d, d.addDays(3), QStringLiteral("tie 1")),
        coachGoal(0, d, d.addDays(1), QStringLiteral("first")), coachGoal(0, d, d.addDays(3), QStringLiteral("tie 2"))};
    QStringList order;
    for (const LifeGoal& goal : goalsByTargetDate(goals)) order << goal.title;
    EXPECT_EQ(order, (QStringList{"first", "tie 1", "tie 2", "late"}));
}

TEST(LifeCoach, StepperStepsByATwentiethAndShowsWholeNumbers) {
    const struct {
        double target;
        // A step is a twentieth of the target, rounded with halves going up and then held between
        // 1 and 1,000,000,000. 50 / 20 = 2.5 gives 3, 30 / 20 = 1.5 gives 2 and 10 / 20 = 0.5
        // gives 1. Zero and negative targets get 1, so the stepper still moves. The upper bound is
        // applied before the conversion to int, which 1e300 wouldn't fit.
        int step;
    } steps[] = {{100, 5}, {10, 1}, {50, 3}, {30, 2}, {0, 1}, {-100, 1}, {1e300, 1'000'000'000}};
    for (const auto& s : steps) EXPECT_EQ(stepperStep(s.target), s.step) << s.target;

    KeyResult kr;
    kr.current = 2.7;
    kr.target = 12;
    kr.unit = QStringLiteral("km");
    // The label truncates 2.7 to 2, while the bar below it uses the full value.
    EXPECT_EQ(stepperLabel(kr), u"2 / 12 km");
    EXPECT_DOUBLE_EQ(keyResultShare(kr), 2.7 / 12);
    kr.current = 40;  // past the target the bar stays full
    EXPECT_DOUBLE_EQ(keyResultShare(kr), 1.0);
    // A target of 0 gives an empty bar and not a division by zero.
    kr.target = 0;
    EXPECT_DOUBLE_EQ(keyResultShare(kr), 0.0);
}

TEST(LifeCoach, RecordsMadeFromAPlanAndFromASignal) {
    const QDateTime now = life_test::at(2026, 3, 10, 9);
    // The spaces around the action are there to show that the title is taken as it stands, without
    // trimming.
    const SecretaryTask task = taskForWeeklyAction(QStringLiteral(" Run 5 km "), QStringLiteral("Half marathon"), now);
    EXPECT_FALSE(task.id.isNull());
    EXPECT_EQ(task.title, u" Run 5 km ");
    EXPECT_EQ(task.description, std::optional<QString>(QStringLiteral("Goal: Half marathon")));
    // 518,400 seconds is 6 × 86,400, so the task is due six days after it is made.
    EXPECT_EQ(task.dueDate, std::optional<QDateTime>(now.addSecs(518'400)));
    EXPECT_EQ(task.priority, TaskPriority::medium);
    EXPECT_EQ(task.category, TaskCategory::personal);
    EXPECT_FALSE(task.isCompleted);
    EXPECT_TRUE(task.tags.isEmpty() && task.attachments.isEmpty());
    EXPECT_EQ(task.createdAt, now);

    // 80 user-perceived characters of two code points each: the name keeps 60 of them.
    QString text;
    // An e followed by a combining accent is one character to the reader but two QChars. Counting
    // QChars would keep only 30 such characters, and an odd limit would cut an accent off its
    // letter. Sixty whole characters are 120 QChars, hence left(120) below.
    for (int i = 0; i < 80; ++i) text += QStringLiteral("e\u0301");
    const Habit habit = habitForSupportingHabit(text, QStringLiteral("Half marathon"), now);
    EXPECT_EQ(habit.name, text.left(120));
    EXPECT_EQ(habit.goalDescription, u"Supports: Half marathon");
    EXPECT_EQ(habit.category, HabitCategory::productivity);
    EXPECT_EQ(habit.frequency, HabitFrequency::daily);
    // A daily habit made this way has no chosen weekdays, target value or reminder; those fields
    // stay empty and aren't filled with guesses.
    EXPECT_TRUE(habit.scheduledDays.isEmpty());
    EXPECT_FALSE(habit.targetValue);
    EXPECT_FALSE(habit.reminderTime);
    EXPECT_EQ(habit.icon, u"checkmark.circle");
    EXPECT_EQ(habit.colorName, u"blue");
    EXPECT_EQ(habit.createdAt, now);

    // The last field, the suggested action, becomes the task's title, and the detail becomes its
    // description. The signal's own title, "Bill due", isn't used in either.
    WorkSignal signal{WorkSignal::Area::money, WorkSignal::Severity::urgent, QStringLiteral("Bill due"),
                      QStringLiteral("Rent tomorrow"), QStringLiteral(" Pay rent ")};
    SecretaryTask urgent = taskForSignal(signal, now);
    EXPECT_EQ(urgent.title, u" Pay rent ");
    EXPECT_EQ(urgent.description, std::optional<QString>(QStringLiteral("Rent tomorrow")));
    // Urgency sets both fields: an urgent signal is due at once with high priority. The same
    // signal at `watch`, checked below, gets no due date and medium priority.
    EXPECT_EQ(urgent.dueDate, std::optional<QDateTime>(now));
    EXPECT_EQ(urgent.priority, TaskPriority::high);
    EXPECT_EQ(urgent.category, TaskCategory::personal);
    signal.severity = WorkSignal::Severity::watch;
    const SecretaryTask watch = taskForSignal(signal, now);
    EXPECT_FALSE(watch.dueDate);
    EXPECT_EQ(watch.priority, TaskPriority::medium);
}

TEST(LifeCoach, LifePlanPromptIsExact) {
    life_test::ZoneScope zone;
    using P = LifeAnalyzer::Pillar;
    // The scores are written here in another order than the prompt has them: it names Health,
    // Habits, Money and Admin in that order.
    const LifeAnalyzer::PillarScores pillars{{P::admin, 15}, {P::health, 20}, {P::money, 25}, {P::habits, 10}};
    const QDateTime now = life_test::at(2026, 3, 20);
    // With nothing to report, the signals get a sentence of their own, while the other two
    // headings stay with nothing after the colon and space.
    EXPECT_EQ(lifePlanPrompt(pillars, {}, {}, {}, now),
              u"LIFE SCORE PILLARS (0-25): Health 20, Habits 10, Money 25, Admin 15\nSIGNALS:\nNo open risks "
              u"detected.\nMOOD CORRELATIONS: \nGOALS: ");

    const QList<WorkSignal> signals{{WorkSignal::Area::health, WorkSignal::Severity::watch,
                                     QStringLiteral("Short sleep"), QStringLiteral("6.1 h average"), std::nullopt}};
    // The expected prompt calls summary() on these and doesn't repeat its wording, so this test
    // fixes only where the summaries go and the single space between them.
    const QList<LifeCorrelation> correlations{{QStringLiteral("you work out"), 0.5, 5, 12},
                                              {QStringLiteral("you sleep 7+ hours"), -0.4, 6, 10}};
    // Half of Run's twenty days have gone and it stands at 50%, so it is on track. Save is past
    // its target date at 20% and so behind.
    const QList<LifeGoal> goals{coachGoal(0.5, now.addDays(-10), now.addDays(10), QStringLiteral("Run")),
                                coachGoal(0.2, now.addDays(-20), now.addDays(-1), QStringLiteral("Save"))};
    EXPECT_EQ(lifePlanPrompt(pillars, signals, correlations, goals, now),
              QStringLiteral("LIFE SCORE PILLARS (0-25): Health 20, Habits 10, Money 25, Admin 15\nSIGNALS:\n- "
                             "[Health · WATCH] Short sleep: 6.1 h average\nMOOD CORRELATIONS: ") +
                  correlations[0].summary() + u' ' + correlations[1].summary() +
                  QStringLiteral("\nGOALS: Run 50% (on track); Save 20% (behind)"));
}

TEST(LifeCoach, AutopilotStatusAndWhatIsListed) {
    // The arguments are the number planned and the number added. 70 and 60 leave 10 that didn't
    // fit, but 3 and 0 is read as missing permission, not as a lack of room.
    EXPECT_EQ(autopilotStatus(0, 0), u"Nothing to schedule right now.");
    EXPECT_EQ(autopilotStatus(1, 1), u"1 reminder scheduled.");
    EXPECT_EQ(autopilotStatus(2, 2), u"2 reminders scheduled.");
    EXPECT_EQ(autopilotStatus(70, 60), u"60 reminders scheduled. 10 more did not fit.");
    EXPECT_EQ(autopilotStatus(3, 0), u"Allow notifications for Tessaly in your desktop settings to use Autopilot.");

    // Only the added plans (the first ones) are listed, by date, ties in planner order.
    const QDateTime d = life_test::at(2026, 3, 20, 20);
    // The list is cut to the added count before it is sorted. Plan 3 has the earliest date but is
    // fourth in planner order, so with a count of 3 it must not appear; sorting first would show
    // it and drop Plan 0.
    const QList<LifeAutopilot::Plan> plans{coachPlan(0, d.addDays(2)), coachPlan(1, d), coachPlan(2, d),
                                           coachPlan(3, d.addDays(-1))};
    QStringList shown;
    for (const auto& p : scheduledPlans(plans, 3)) shown << p.title;
    EXPECT_EQ(shown, (QStringList{"Plan 1", "Plan 2", "Plan 0"}));
    EXPECT_TRUE(scheduledPlans(plans, 0).isEmpty());
}

// Applies asked for while one runs never overlap; the last one runs with the newest
// switches, so a switch turned off during a run leaves nothing of its kind.
TEST(LifeCoach, AutopilotAppliesOneAtATimeAndRerunsWithTheNewestSwitches) {
    // Stands for the user's switches. The planning function reads it when it is called, so each
    // run sees the value of that moment.
    bool on = true;
    int running = 0, most = 0;
    QList<int> scheduledCounts;
    LifeCoach::AutopilotApplier applier(
        [&on] {
            return on ? QList<LifeAutopilot::Plan>{coachPlan(1, QDateTime::currentDateTimeUtc())}
                      : QList<LifeAutopilot::Plan>{};
        },
        [&](QList<LifeAutopilot::Plan> plans, bool permission) -> QCoro::Task<int> {
            EXPECT_TRUE(permission);
            // Counts the runs in progress and keeps the highest number seen. Two overlapping runs
            // would leave 2 in `most`, because the count goes down only after the wait.
            most = std::max(most, ++running);
            // The wait suspends the run and hands control back to the caller, so the later apply
            // calls arrive while the first one is still going.
            QCoro::Task<> wait = QCoro::sleepFor(std::chrono::milliseconds(40));
            co_await std::move(wait);
            --running;
            scheduledCounts << int(plans.size());
            co_return int(plans.size());
        });
    int applied = 0;
    QObject::connect(&applier, &LifeCoach::AutopilotApplier::applied, [&] { ++applied; });
    // The first run plans at once, while the switch is on, so its count is 1. The two calls after
    // the change find it running and merge into a single rerun, which plans again with the switch
    // off and counts 0. Three calls thus make two runs.
    applier.apply();
    on = false;
    applier.apply();
    applier.apply();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !applier.isRunning(); }));
    EXPECT_EQ(most, 1);
    EXPECT_EQ(scheduledCounts, (QList<int>{1, 0}));
    // The signal comes once for the whole series, so a listener isn't shown the outcome of a run
    // that newer switches have replaced.
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(applier.status(), u"Nothing to schedule right now.");
    EXPECT_TRUE(applier.upcoming().isEmpty());

    // Seventy plans, sixty fit: the sixty are listed by date.
    LifeCoach::AutopilotApplier many(
        [] {
            QList<LifeAutopilot::Plan> plans;
            // Plan i lies i hours before 1 April, so planner order is the reverse of date order.
            // The first sixty, 0 to 59, are kept, and listed by date they run from Plan 59 to Plan
            // 0. Plans 60 to 69 are earlier still but must not show up.
            for (int i = 0; i < 70; ++i) plans << coachPlan(i, life_test::at(2026, 4, 1).addSecs(-3600 * i));
            return plans;
        },
        [](QList<LifeAutopilot::Plan> plans, bool) -> QCoro::Task<int> {
            // Mimics a full scheduler by returning the limit. It finishes without suspending, so
            // this also covers a run that is over as soon as it starts.
            co_return std::min<int>(LifeAutopilot::kMaximumRequests, int(plans.size()));
        });
    many.apply();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !many.isRunning(); }));
    EXPECT_EQ(many.status(), u"60 reminders scheduled. 10 more did not fit.");
    ASSERT_EQ(many.upcoming().size(), 60);
    EXPECT_EQ(many.upcoming().first().title, u"Plan 59");
    EXPECT_EQ(many.upcoming().last().title, u"Plan 0");
}

// The application's life-plan request is the work-insights generator: the device's own
// model answers here, with the coach's role ahead of the fixed guidance.
TEST(LifeCoach, TheLifePlanRequestAsksTheWorkInsightsGenerator) {
    ts::ScopedFakeLanguageModel model;
    // The reply is the JSON the generator has to decode: a headline and a list of recommendations
    // with action, evidence and timing.
    model->answer(QStringLiteral(R"({"headline":"Steady.","recommendations":[{"action":"Walk","evidence":)"
                                 R"("Steps are low","timing":"This week"}]})"));
    QCoro::Task<LifeCoach::LifePlan> asking =
        LifeCoach::lifePlanRequest()(QStringLiteral("SIGNALS: none"), LifeCoach::lifeCoachSystemText);
    const LifeCoach::LifePlan plan = ts::test::run(std::move(asking));
    EXPECT_EQ(plan.headline, QStringLiteral("Steady."));
    EXPECT_EQ(plan.recommendations, (QList<LifeCoach::PlanRecommendation>{{"Walk", "Steps are low", "This week"}}));
    // Exactly one request shows that the answer came from the fake model and that the first reply
    // was accepted without asking again.
    ASSERT_EQ(model->requests.size(), 1);
    // The coach's role must come first, with one space before the general guidance. Only the start
    // is compared, so the rest of the guidance can change without breaking this test.
    EXPECT_TRUE(model->requests[0].instructions.startsWith(LifeCoach::lifeCoachSystemText +
                                                           QStringLiteral(" Recommend the highest-leverage")));
}
