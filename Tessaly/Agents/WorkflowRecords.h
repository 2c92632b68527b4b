#pragma once
// The records of the multi-step AI workflows: a workflow with its ordered steps and
// declared inputs, the record of one run with a result per step, the status shared by
// runs and steps, and the error a run raises. Stored lists are strict JSON: a missing
// required key or an unknown raw value makes the whole list unreadable.
#include "System/Foundation/Errors.h"
#include "System/Foundation/Json.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

enum class WorkflowCategory {
    career,
    secretary,
    productivity,
    writing,
    networking,
    documents,
    finance,
    legal,
    general
};

// The symbol is the one the hub, the detail and the creation screens show beside it.
template <>
struct ts::EnumTable<WorkflowCategory> {
    using E = WorkflowCategory;
    static constexpr std::array cases{
        EnumCase<E>{E::career, "Career", "Career", "briefcase"},
        EnumCase<E>{E::secretary, "Secretary", "Secretary", "person.crop.rectangle"},
        EnumCase<E>{E::productivity, "Productivity", "Productivity", "gauge.with.dots.needle.33percent"},
        EnumCase<E>{E::writing, "Writing", "Writing", "doc.text"},
        EnumCase<E>{E::networking, "Networking", "Networking", "person.3"},
        EnumCase<E>{E::documents, "Documents", "Documents", "doc.text"},
        EnumCase<E>{E::finance, "Finance", "Finance", "dollarsign.circle"},
        EnumCase<E>{E::legal, "Legal", "Legal", "building.columns"},
        EnumCase<E>{E::general, "General", "General", "gearshape"},
    };
};

enum class WorkflowStepType {
    aiGenerate,
    aiAnalyze,
    aiSummarize,
    aiTransform,
    translate,
    extractActions,
    saveDocument,
    createTask,
    createReminder,
    delay,
    conditional
};

template <>
struct ts::EnumTable<WorkflowStepType> {
    using E = WorkflowStepType;
    static constexpr std::array cases{
        EnumCase<E>{E::aiGenerate, "AI Generate", "AI Generate", "wand.and.stars"},
        EnumCase<E>{E::aiAnalyze, "AI Analyze", "AI Analyze", "magnifyingglass"},
        EnumCase<E>{E::aiSummarize, "AI Summarize", "AI Summarize", "text.justify.leading"},
        EnumCase<E>{E::aiTransform, "AI Transform", "AI Transform", "arrow.triangle.2.circlepath"},
        EnumCase<E>{E::translate, "Translate", "Translate", "globe"},
        EnumCase<E>{E::extractActions, "Action Items", "Action Items", "checklist.checked"},
        EnumCase<E>{E::saveDocument, "Save to Documents", "Save to Documents", "folder.badge.plus"},
        EnumCase<E>{E::createTask, "Create Task", "Create Task", "checklist"},
        EnumCase<E>{E::createReminder, "Create Reminder", "Create Reminder", "bell"},
        EnumCase<E>{E::delay, "Delay", "Delay", "clock"},
        EnumCase<E>{E::conditional, "Conditional", "Conditional", "arrow.triangle.branch"},
    };
};

// The six kinds that ask the AI.
bool isAIStep(WorkflowStepType type);

enum class WorkflowInputType { text, multiline, number, date };

template <>
struct ts::EnumTable<WorkflowInputType> {
    using E = WorkflowInputType;
    static constexpr std::array cases{
        EnumCase<E>{E::text, "text"},
        EnumCase<E>{E::multiline, "multiline"},
        EnumCase<E>{E::number, "number"},
        EnumCase<E>{E::date, "date"},
    };
};

enum class ExecutionStatus { running, completed, failed, cancelled };

template <>
struct ts::EnumTable<ExecutionStatus> {
    using E = ExecutionStatus;
    static constexpr std::array cases{
        EnumCase<E>{E::running, "Running", "Running"},
        EnumCase<E>{E::completed, "Completed", "Completed"},
        EnumCase<E>{E::failed, "Failed", "Failed"},
        EnumCase<E>{E::cancelled, "Cancelled", "Cancelled"},
    };
};

// The status colour every screen shows: running blue, completed green, failed red,
// cancelled orange.
QColor statusColor(ExecutionStatus status);

struct WorkflowStep {
    using StepType = WorkflowStepType;

    QUuid id = QUuid::createUuid();
    QString name;
    StepType type = StepType::aiGenerate;
    QString prompt;
    QString systemPrompt;  // empty when the step has none
    bool isOptional = false;

    static WorkflowStep make(QString name, StepType type, QString prompt, QString systemPrompt = {});
    bool operator==(const WorkflowStep&) const = default;
};
TS_JSON_FIELDS(WorkflowStep, id, name, type, prompt, systemPrompt, isOptional)

struct WorkflowInput {
    using InputType = WorkflowInputType;

    QUuid id = QUuid::createUuid();
    QString key;
    QString label;
    QString placeholder;
    bool isRequired = false;
    InputType inputType = InputType::text;

    bool operator==(const WorkflowInput&) const = default;
};
TS_JSON_FIELDS(WorkflowInput, id, key, label, placeholder, isRequired, inputType)

struct Workflow {
    QUuid id = QUuid::createUuid();
    QString name;
    QString description;
    QString icon = QStringLiteral("gearshape.2");
    QString color = QStringLiteral("blue");
    WorkflowCategory category = WorkflowCategory::general;
    bool isTemplate = false;
    bool isEnabled = true;
    QList<WorkflowStep> steps;
    QList<WorkflowInput> requiredInputs;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    std::optional<QDateTime> lastRunAt;
    qint64 runCount = 0;

    // The tint of `color`, matched exactly: blue for any name not in the table.
    QColor displayColor() const;
    bool operator==(const Workflow&) const = default;
};
TS_JSON_FIELDS(Workflow, id, name, description, icon, color, category, isTemplate, isEnabled, steps, requiredInputs,
               createdAt, lastRunAt, runCount)

struct StepResult {
    QUuid id = QUuid::createUuid();
    QString stepName;
    ExecutionStatus status = ExecutionStatus::completed;
    std::optional<QString> output;
    std::optional<QString> error;
    double duration = 0;  // seconds

    bool operator==(const StepResult&) const = default;
};
TS_JSON_FIELDS(StepResult, id, stepName, status, output, error, duration)

struct WorkflowExecution {
    QUuid id = QUuid::createUuid();
    QUuid workflowId;
    QString workflowName;  // as the workflow was named when it ran
    ExecutionStatus status = ExecutionStatus::running;
    QList<StepResult> stepResults;
    QDateTime startedAt = QDateTime::currentDateTimeUtc();
    std::optional<QDateTime> completedAt;

    bool operator==(const WorkflowExecution&) const = default;
};
TS_JSON_FIELDS(WorkflowExecution, id, workflowId, workflowName, status, stepResults, startedAt, completedAt)

// What a run raises; the message is the text the screens show.
class WorkflowError : public ts::UserFacingError {
public:
    enum class Kind { stepFailed, invalidInput, cancelled };

    static WorkflowError stepFailed(const QString& stepName, const QString& message) {
        return WorkflowError(Kind::stepFailed,
                             QStringLiteral("Step '") + stepName + QStringLiteral("' failed: ") + message);
    }
    static WorkflowError invalidInput(const QString& key) {
        return WorkflowError(Kind::invalidInput, QStringLiteral("Missing required input: ") + key);
    }
    static WorkflowError cancelled() {
        return WorkflowError(Kind::cancelled, QStringLiteral("Workflow was cancelled"));
    }

    Kind kind() const noexcept { return m_kind; }
    QString errorDescription() const { return message(); }

private:
    WorkflowError(Kind kind, QString text) : ts::UserFacingError(std::move(text)), m_kind(kind) {}
    Kind m_kind;
};

namespace workflow_text {

// The names of the variables a run fills by itself.
const QStringList& reservedKeys();
// Whether the key is filled by the run: a reserved name or an earlier step's output.
bool isAutomaticKey(const QString& key);
// The keys the user types for the workflow: every placeholder of its prompts and system
// prompts that the run does not fill, once each, in ascending text order.
QStringList inputKeys(const Workflow& workflow);
// Each placeholder of the text whose key has a value, replaced by it in one pass: an
// inserted value is never read for placeholders again. Others stay as written.
QString fillPlaceholders(const QString& text, const QHash<QString, QString>& values);
// "job_description" -> "Job Description".
QString inputLabel(const QString& key);
// "job_description" -> "job description".
QString spacedKey(const QString& key);

}  // namespace workflow_text
