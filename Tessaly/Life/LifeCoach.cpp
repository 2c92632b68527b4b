/*
 * Computes the coach screens' texts, task and habit records, AI plan request and autopilot status
 * without any widgets. Most of it is free functions that return a value and store nothing, so
 * saving a new task or habit is left to the caller. Two parts hold state: lifePlanRequest() keeps
 * one replaceable request for the whole program, and AutopilotApplier keeps the outcome of its
 * last run. The applier plans, schedules, repeats if asked meanwhile, then updates its list and
 * status before it emits applied().
 */
#include "Tessaly/Life/LifeCoach.h"

#include "System/Foundation/Errors.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"
#include "Tessaly/Documents/AIWorkInsights.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace LifeCoach {

QList<LifeGoal> goalsByTargetDate(QList<LifeGoal> goals) {
    std::stable_sort(goals.begin(), goals.end(),
                     [](const LifeGoal& a, const LifeGoal& b) { return a.targetDate < b.targetDate; });
    return goals;
}

QString onTrackText(bool onTrack) { return onTrack ? QStringLiteral("On track") : QStringLiteral("Behind"); }

QString checkInSubtitle(int due) {
    return QStringLiteral("Update this week's numbers for %1 goal%2 — about 2 minutes")
        .arg(due)
        .arg(due == 1 ? QString() : QStringLiteral("s"));
}

QString journalSubtitle(int entries) {
    if (entries <= 0) return QStringLiteral("Your check-ins collect here");
    return QString::number(entries) + QStringLiteral(" entries · intentions, gratitude & reflections");
}

QString goalsLinkText(int count) {
    if (count <= 3) return QStringLiteral("Manage goals");
    return QStringLiteral("All ") + ts::Formatters::decimal(count, 0) + QStringLiteral(" goals");
}

QString progressCaption(const LifeGoal& goal) {
    return ts::Formatters::percent(goal.progress()) + QStringLiteral(" · due ") +
           ts::Formatters::date(goal.targetDate, ts::DateStyle::Abbreviated);
}

QString areaCaption(const LifeGoal& goal) {
    return ts::rawValue(goal.area) + QStringLiteral(" · ") + progressCaption(goal);
}

// A target of 250 gives 12.5 and so a step of 13; a target of 8 gives 0.4, which becomes 1. The
// cap comes before the cast because converting a double outside int's range is undefined.
int stepperStep(double target) {
    const double step = std::round(target / 20);  // halves away from zero
    if (!std::isfinite(step) || step < 1) return 1;
    return step > 1e9 ? 1'000'000'000 : int(step);
}

namespace {
// Works on the double without a cast to int, so large values print in full. Infinity and NaN get
// symbols of their own.
QString wholeNumber(double v) {
    if (!std::isfinite(v)) return v > 0 ? QStringLiteral("∞") : v < 0 ? QStringLiteral("-∞") : QStringLiteral("–");
    return QString::number(std::trunc(v), 'f', 0);
}
}  // namespace

QString stepperLabel(const KeyResult& result) {
    QString text = wholeNumber(result.current) + QStringLiteral(" / ") + wholeNumber(result.target);
    if (!result.unit.isEmpty()) text += u' ' + result.unit;
    return text;
}

double keyResultShare(const KeyResult& result) {
    // Written as a negation so that a NaN target also gives 0. Going past the target is capped: 15
    // of 12 is 1.25 and returns 1.
    if (!(result.target > 0)) return 0;
    const double share = result.current / result.target;
    return std::isnan(share) ? 0 : std::clamp(share, 0.0, 1.0);
}

SecretaryTask taskForWeeklyAction(const QString& action, const QString& goalTitle, const QDateTime& now) {
    SecretaryTask task;
    task.id = QUuid::createUuid();
    task.title = action;
    task.description = QStringLiteral("Goal: ") + goalTitle;
    // 518,400 seconds are six days of 24 hours.
    task.dueDate = now.addSecs(518'400);
    task.priority = TaskPriority::medium;
    task.category = TaskCategory::personal;
    task.createdAt = now;
    return task;
}

Habit habitForSupportingHabit(const QString& text, const QString& goalTitle, const QDateTime& now) {
    Habit habit;
    habit.id = QUuid::createUuid();
    // Cuts by whole visible characters, so an emoji or accented letter at the limit is not split.
    habit.name = ts::graphemePrefix(text, 60);
    habit.goalDescription = QStringLiteral("Supports: ") + goalTitle;
    habit.category = HabitCategory::productivity;
    habit.frequency = HabitFrequency::daily;
    habit.icon = QStringLiteral("checkmark.circle");
    habit.colorName = QStringLiteral("blue");
    habit.createdAt = now;
    return habit;
}

// The header's extern declaration makes this const visible to other files; without it the name
// would be local to this one.
const QString lifeCoachSystemText = QStringLiteral(
    "You are a supportive, practical life coach for a busy professional. Favour small, high-leverage changes and "
    "use the mood correlations when relevant.");

SecretaryTask taskForSignal(const WorkSignal& signal, const QDateTime& now) {
    SecretaryTask task;
    task.id = QUuid::createUuid();
    task.title = signal.suggestedTask.value_or(QString());
    task.description = signal.detail;
    const bool urgent = signal.severity == WorkSignal::Severity::urgent;
    if (urgent) task.dueDate = now;
    task.priority = urgent ? TaskPriority::high : TaskPriority::medium;
    task.category = TaskCategory::personal;
    task.createdAt = now;
    return task;
}

// The text is joined with + rather than arg(), so a "%1" inside a goal title stays as typed. Empty
// lists leave their heading with nothing after it.
QString lifePlanPrompt(const LifeAnalyzer::PillarScores& pillars, const QList<WorkSignal>& signals,
                       const QList<LifeCorrelation>& correlations, const QList<LifeGoal>& goals, const QDateTime& now) {
    QStringList pillarLines;
    for (auto it = pillars.begin(); it != pillars.end(); ++it)
        pillarLines << ts::displayText(it.key()) + u' ' + QString::number(it.value());
    QStringList summaries;
    for (const LifeCorrelation& c : correlations) summaries << c.summary();
    QStringList goalLines;
    for (const LifeGoal& g : goals)
        goalLines << g.title + u' ' + ts::Formatters::percent(g.progress()) + QStringLiteral(" (") +
                         (g.isOnTrack(now) ? QStringLiteral("on track") : QStringLiteral("behind")) + u')';
    return QStringLiteral("LIFE SCORE PILLARS (0-25): ") + pillarLines.join(QStringLiteral(", ")) +
           QStringLiteral("\nSIGNALS:\n") + signalLines(signals) + QStringLiteral("\nMOOD CORRELATIONS: ") +
           summaries.join(u' ') + QStringLiteral("\nGOALS: ") + goalLines.join(QStringLiteral("; "));
}

LifePlanRequest& lifePlanRequest() {
    // The lambda captures nothing and takes its strings by value, so a call still waiting for its
    // answer does not depend on the stored function, which may be replaced in the meantime. Errors
    // from the generator reach whoever awaits the task.
    static LifePlanRequest request = [](QString prompt, QString system) -> QCoro::Task<LifePlan> {
        QCoro::Task<AIWorkInsights> asking = generateWorkInsights(std::move(prompt), std::move(system));
        const AIWorkInsights insights = co_await std::move(asking);
        LifePlan plan;
        plan.headline = insights.headline;
        for (const AIWorkRecommendation& r : insights.recommendations)
            plan.recommendations.append({r.action, r.evidence, r.timing});
        co_return plan;
    };
    return request;
}

// Plans with none added are read as missing permission. With 65 planned and 60 added the text is
// "60 reminders scheduled. 5 more did not fit."
QString autopilotStatus(int planned, int added) {
    if (planned <= 0) return QStringLiteral("Nothing to schedule right now.");
    if (added <= 0) return QStringLiteral("Allow notifications for Tessaly in your desktop settings to use Autopilot.");
    QString text = QString::number(added) + (added == 1 ? QStringLiteral(" reminder") : QStringLiteral(" reminders")) +
                   QStringLiteral(" scheduled.");
    if (const int left = planned - added; left > 0)
        text += u' ' + QString::number(left) + QStringLiteral(" more did not fit.");
    return text;
}

QList<LifeAutopilot::Plan> scheduledPlans(const QList<LifeAutopilot::Plan>& plans, int added) {
    // Cut before sorting, because the scheduler takes plans in planner order, not by date. A
    // negative length would make mid() return the whole list, hence the max.
    QList<LifeAutopilot::Plan> shown = plans.mid(0, std::max(0, added));
    std::stable_sort(shown.begin(), shown.end(),
                     [](const LifeAutopilot::Plan& a, const LifeAutopilot::Plan& b) { return a.date < b.date; });
    return shown;
}

AutopilotApplier::AutopilotApplier(Planner planner, Scheduler scheduler, QObject* parent)
    : QObject(parent), m_planner(std::move(planner)), m_scheduler(std::move(scheduler)) {}

void AutopilotApplier::apply() {
    if (m_running) {
        m_again = true;
        return;
    }
    // Set before run(), which may call the planner before it returns.
    m_running = true;
    run();
}

QCoro::Task<> AutopilotApplier::run() {
    QPointer<AutopilotApplier> self(this);
    // Copied into the coroutine, since the applier and its member may be destroyed while the
    // scheduler is still working.
    Scheduler scheduler = m_scheduler;
    QList<LifeAutopilot::Plan> plans;
    int added = 0;
    do {
        // Cleared before planning, so an apply() that arrives during the wait sets it again and
        // causes another round with fresh plans. However many arrive, one extra round covers them.
        m_again = false;
        plans = m_planner();
        QCoro::Task<int> scheduling = scheduler(plans, true);
        added = co_await std::move(scheduling);
        // The applier was deleted during the wait, so no member may be touched from here on.
        if (!self) co_return;
    } while (m_again);
    // Cleared before the signal, so a slot that calls apply() starts a new run instead of setting
    // a flag that no loop would read.
    m_running = false;
    m_upcoming = scheduledPlans(plans, added);
    m_status = autopilotStatus(int(plans.size()), added);
    Q_EMIT applied();
}

}  // namespace LifeCoach

#include "moc_LifeCoach.cpp"
