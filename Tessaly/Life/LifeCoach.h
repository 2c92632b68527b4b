#pragma once
// What the coach screens compute without widgets: the texts and order of the Plan
// segment, the goal detail's stepper and the records it makes, the life-plan prompt, and
// the autopilot's one-at-a-time apply with its status line.
#include "Tessaly/Documents/WorkSignal.h"
#include "Tessaly/Life/HabitRecords.h"
#include "Tessaly/Life/LifeAnalyzer.h"
#include "Tessaly/Life/LifeAutopilot.h"
#include "Tessaly/Life/LifeGoal.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>

namespace LifeCoach {

// ---- Plan segment and goals list --------------------------------------------------------
// By target date, earliest first; equal dates keep their order.
QList<LifeGoal> goalsByTargetDate(QList<LifeGoal> goals);
QString onTrackText(bool onTrack);
// "Update this week's numbers for N goal(s) — about 2 minutes".
QString checkInSubtitle(int due);
// "N entries · intentions, gratitude & reflections", or the empty-journal line.
QString journalSubtitle(int entries);
// "Manage goals" up to three goals, else "All N goals".
QString goalsLinkText(int count);
// "46% · due Mar 10, 2026".
QString progressCaption(const LifeGoal& goal);
// "Health · 25% · due Mar 10, 2026".
QString areaCaption(const LifeGoal& goal);

// ---- goal detail ------------------------------------------------------------------------
// target / 20 rounded half away from zero, at least 1.
int stepperStep(double target);
// "3 / 12 km": both truncated toward zero.
QString stepperLabel(const KeyResult& result);
// current / target within 0…1; 0 for a target of 0 or less.
double keyResultShare(const KeyResult& result);
SecretaryTask taskForWeeklyAction(const QString& action, const QString& goalTitle, const QDateTime& now);
// Named by the first 60 characters of the text; daily, no reminder.
Habit habitForSupportingHabit(const QString& text, const QString& goalTitle, const QDateTime& now);

// ---- life insights ------------------------------------------------------------------------
extern const QString lifeCoachSystemText;
// Urgent: high priority, due now; otherwise medium without due date. Personal.
SecretaryTask taskForSignal(const WorkSignal& signal, const QDateTime& now);
QString lifePlanPrompt(const LifeAnalyzer::PillarScores& pillars, const QList<WorkSignal>& signals,
                       const QList<LifeCorrelation>& correlations, const QList<LifeGoal>& goals, const QDateTime& now);

// The AI life plan: a headline over timed recommendations.
struct PlanRecommendation {
    QString action;
    QString evidence;
    QString timing;
    bool operator==(const PlanRecommendation&) const = default;
};
struct LifePlan {
    QString headline;
    QList<PlanRecommendation> recommendations;
};
// Asks the work-insights generator with a prompt and a system text; throws its errors.
using LifePlanRequest = std::function<QCoro::Task<LifePlan>(QString prompt, QString system)>;
// The application's generator; until one is installed the request fails with "not available".
LifePlanRequest& lifePlanRequest();

// ---- autopilot ------------------------------------------------------------------------------
// "Nothing to schedule right now.", "N reminder(s) scheduled." (with how many did not fit),
// or the notifications hint.
QString autopilotStatus(int planned, int added);
// The plans that were added (the first `added`), by date, equal dates in planner order.
QList<LifeAutopilot::Plan> scheduledPlans(const QList<LifeAutopilot::Plan>& plans, int added);

// Runs one apply at a time: an apply asked for while one runs is run again afterwards with
// the switches as they are then, so the last switch change always decides what is pending.
class AutopilotApplier : public QObject {
    Q_OBJECT
public:
    using Planner = std::function<QList<LifeAutopilot::Plan>()>;
    using Scheduler = std::function<QCoro::Task<int>(QList<LifeAutopilot::Plan>, bool requestPermission)>;
    AutopilotApplier(Planner planner, Scheduler scheduler, QObject* parent = nullptr);

    void apply();
    bool isRunning() const { return m_running; }
    const QList<LifeAutopilot::Plan>& upcoming() const { return m_upcoming; }
    const QString& status() const { return m_status; }

Q_SIGNALS:
    void applied();

private:
    QCoro::Task<> run();
    Planner m_planner;
    Scheduler m_scheduler;
    bool m_running = false;
    bool m_again = false;
    QList<LifeAutopilot::Plan> m_upcoming;
    QString m_status;
};

}  // namespace LifeCoach
