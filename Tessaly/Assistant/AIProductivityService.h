#pragma once
// The AI productivity engines the assistant calls: the create-item tool and the log of
// what it created, action plans (planner, store, execution), the second-opinion judge,
// task scoring and cross-area conflict checks.
#include "System/Foundation/Json.h"
#include "System/LanguageModel/LanguageModel.h"
#include "Tessaly/Assistant/AssistantRecords.h"
#include "Tessaly/Navigation/TessalyTab.h"
#include "Tessaly/Platform/SealedRecordFile.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <functional>
#include <optional>

class SecretaryManager;
class SecureStore;
namespace ts {
class FileProtection;
}
enum class TaskPriority;
class CorvaneAIClient;
namespace ts::calendar {
class CalendarStore;
}

// One item the assistant created (the same fields as the record a message keeps).
using AssistantPerformedAction = AssistantActionRecord;

// The items the assistant created since the engine last took them.
class AssistantActionLog : public QObject {
    Q_OBJECT
public:
    static AssistantActionLog& shared();
    using QObject::QObject;

    const QList<AssistantPerformedAction>& actions() const { return m_actions; }
    void append(AssistantPerformedAction action);
    // Empties the log and returns what it held.
    QList<AssistantPerformedAction> takeAll();
    qsizetype activeCount() const;

Q_SIGNALS:
    void changed();

private:
    QList<AssistantPerformedAction> m_actions;
};

// The create-item tool: a task or a reminder in the secretary store.
class TessalyActionTool {
public:
    static constexpr int kMaximumItemsPerRequest = 10;
    static constexpr int kMaximumDays = 365;
    static constexpr int kDueHour = 9;  // items due on a later day are due at 9:00

    struct Arguments {
        QString kind;
        QString title;
        int daysFromNow = 0;
        QString priority;
    };

    TessalyActionTool(SecretaryManager& secretary, AssistantActionLog& log);

    // Creates the item and answers with a short confirmation (or why nothing was created).
    QString call(const Arguments& arguments);
    // When an item of `days` days from now is due: 9:00 on that day; today, an hour from now.
    static QDateTime dueDate(const QDateTime& now, int days);
    // The tool as the on-device model sees it.
    ts::LanguageModelTool languageModelTool();

private:
    SecretaryManager& m_secretary;
    AssistantActionLog& m_log;
};

// Adds a task (with the priority) or a reminder (with its notification) due then; its id.
QUuid addSecretaryItem(SecretaryManager& secretary, bool reminder, const QString& title, const QDateTime& due,
                       TaskPriority priority);

// Deletes a created item: a reminder (with its notification) or a task.
void undoAssistantAction(const QString& kind, const QUuid& itemID, SecretaryManager& secretary);

// ---- action plans ------------------------------------------------------------------

struct PlanStep {
    QUuid id;
    QString title;
    TessalyTab tab = TessalyTab::assistant;
    int dueOffsetDays = 0;
    bool createTask = true;
    bool createReminder = false;
    bool addToCalendar = false;
    int estimatedMinutes = 30;
    QList<QUuid> dependsOn;
    bool operator==(const PlanStep&) const = default;
};
TS_JSON_FIELDS(PlanStep, id, title, tab, dueOffsetDays, createTask, createReminder, addToCalendar, estimatedMinutes,
               dependsOn)

struct PlanPhase {
    QString name;
    QList<PlanStep> steps;
    bool operator==(const PlanPhase&) const = default;
};
TS_JSON_FIELDS(PlanPhase, name, steps)

struct ActionPlan {
    QUuid id;
    QString title;
    QString goal;
    int confidence = 70;
    QStringList evidence;
    QList<PlanPhase> phases;
    std::optional<QDateTime> deadline;
    TessalyTab tab = TessalyTab::assistant;
    QDateTime createdAt;
    std::optional<QDateTime> executedAt;
    bool operator==(const ActionPlan&) const = default;
};
TS_JSON_FIELDS(ActionPlan, id, title, goal, confidence, evidence, phases, deadline, tab, createdAt, executedAt)

struct ActionPlanRequest {
    QString goal;
    std::optional<QDateTime> deadline;
    TessalyTab tab = TessalyTab::assistant;
    QString context;  // the user's private data the plan may draw on
};

// The planner's and the judge's reply records, read strictly.
struct RawStep {
    QString title;
    std::optional<QString> tab;
    std::optional<int> dueOffsetDays;
    std::optional<bool> createTask;
    std::optional<bool> createReminder;
    std::optional<bool> addToCalendar;
    std::optional<int> estimatedMinutes;
    std::optional<QList<QUuid>> dependsOn;
};
TS_JSON_FIELDS(RawStep, title, tab, dueOffsetDays, createTask, createReminder, addToCalendar, estimatedMinutes,
               dependsOn)

struct RawPhase {
    QString name;
    QList<RawStep> steps;
};
TS_JSON_FIELDS(RawPhase, name, steps)

struct RawPlan {
    QString title;
    QString goal;
    std::optional<int> confidence;
    std::optional<QStringList> evidence;
    QList<RawPhase> phases;
};
TS_JSON_FIELDS(RawPlan, title, goal, confidence, evidence, phases)

struct RawJudge {
    int score = 0;
    QStringList issues;
    QString improved;
    std::optional<int> confidence;
};
TS_JSON_FIELDS(RawJudge, score, issues, improved, confidence)

// The text from the first "{" through the last "}", or nothing.
std::optional<QString> cutJSONObject(const QString& text);

class ActionPlanner {
public:
    explicit ActionPlanner(CorvaneAIClient& engine, std::function<QDateTime()> clock = {});
    // Never fails: without a readable answer it gives its own three-phase plan.
    QCoro::Task<ActionPlan> makePlan(ActionPlanRequest request);
    // The plan of a decoded reply.
    ActionPlan convert(const RawPlan& raw, const ActionPlanRequest& request) const;
    ActionPlan fallbackPlan(const ActionPlanRequest& request) const;

private:
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }
    CorvaneAIClient& m_engine;
    std::function<QDateTime()> m_clock;
};

// The plans the assistant built, kept sealed in "Assistant/actionPlans.json" (an older
// plain file is still read; one that does not decode is kept aside).
class ActionPlanStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaximumPlans = 50;
    static ActionPlanStore& shared();
    // Sealed with `protection` (the standard one unless given); `reloads` runs the reload
    // after a restore.
    ActionPlanStore(QString filePath, SecretaryManager& secretary, ts::calendar::CalendarStore* calendar,
                    QObject* parent = nullptr, ts::FileProtection* protection = nullptr,
                    SecureStore* reloads = nullptr);

    const QList<ActionPlan>& plans() const { return m_plans; }
    // Adds (or replaces by id) and saves.
    void add(const ActionPlan& plan);
    // Writes the plans; a failure is logged.
    void save();
    // Creates the steps' tasks, reminders and calendar blocks; one result line per item.
    QStringList execute(const ActionPlan& plan);

Q_SIGNALS:
    void changed();

private:
    void load();
    void reload();
    SealedRecordFile m_file;
    SecretaryManager& m_secretary;
    ts::calendar::CalendarStore* m_calendar;
    QList<ActionPlan> m_plans;
};

struct JudgeVerdict {
    QUuid id;
    int score = 0;
    QStringList issues;
    QString improved;
    int confidence = 0;
    std::optional<QString> judgeProvider;
    bool operator==(const JudgeVerdict&) const = default;
};

class JudgeEngine {
public:
    explicit JudgeEngine(CorvaneAIClient& engine);
    // Always gives a verdict; a failed review scores 0 and keeps the draft.
    QCoro::Task<JudgeVerdict> review(QString request, QString draft, QString criteria = {});

private:
    CorvaneAIClient& m_engine;
};

// ---- task scoring and conflicts ---------------------------------------------------

struct TaskEvaluation {
    QString title;
    int score = 0;  // 0…100
    QString recommendation;
};
// The pending tasks, scored on urgency, impact, effort and goal fit, best first.
QList<TaskEvaluation> evaluatePendingTasks(SecretaryManager& secretary, const QDateTime& now);

struct CrossTabIssue {
    QString title;
    QString detail;
    TessalyTab tab = TessalyTab::today;
};

class SecretaryAgentEngine {
public:
    // Overlapping meetings in the next seven days, overdue tasks, meetings during a
    // reminder and days with more tasks due than fit.
    static QList<CrossTabIssue> detectCrossTabIssues(SecretaryManager& secretary, const QDateTime& now);
};

QString crossTabIssuesReport(const QList<CrossTabIssue>& issues);
