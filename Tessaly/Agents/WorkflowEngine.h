#pragma once
// The one store of the multi-step AI workflows: every workflow (the sixteen built-in
// templates and the user's own), the history of finished runs, newest first, and the run
// in progress. Both lists are JSON arrays in the protected store ("smart_workflows",
// "workflow_history"); the preference "smart_workflow_template_version" names the
// catalogue the stored list was built with, and an older one (or an empty list) is
// rebuilt at start with the user's workflows kept after the templates.
//
// Stored bytes that do not decode are kept under "<key>.unreadable" before anything is
// written over them. The shared engine reads on a worker; a change made meanwhile waits
// for the read and is applied over what it brings.
#include "System/Foundation/Cancellation.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/Agents/WorkflowRecords.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Platform/BackgroundLoad.h"
#include "Tessaly/Platform/SecureStore.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <functional>
#include <optional>

class DocumentDraftManager;
class SecretaryManager;
class SecureStore;
namespace ts {
class Preferences;
}

class WorkflowEngine : public QObject {
    Q_OBJECT
public:
    inline static const QString storageKey = QStringLiteral("smart_workflows");
    inline static const QString historyKey = QStringLiteral("workflow_history");
    inline static const QString templateVersionKey = QStringLiteral("smart_workflow_template_version");
    static constexpr int templateVersion = 3;
    static constexpr int historyLimit = 50;

    using Ask = std::function<QCoro::Task<CorvaneAIResponse>(CorvaneAIClient::Request, ts::CancellationToken)>;
    using Sleep = std::function<QCoro::Task<void>(int msecs, ts::CancellationToken)>;

    // What a run reads and writes beyond the two lists. Unset functions give nothing
    // (an empty profile, no signals); an unset sleep waits on the event loop.
    struct Services {
        Ask ask;
        SecretaryManager* secretary = nullptr;
        DocumentDraftManager* drafts = nullptr;
        std::function<UserProfile()> profile;
        // The hub's work findings as lines, refreshed first when stale.
        std::function<QString()> workSignals;
        // The hub's context lines for AI prompts.
        std::function<QString()> attention;
        std::function<QDateTime()> clock;
        Sleep sleep;
    };

    static WorkflowEngine& shared();
    // Without a store nothing is read or written. `background`: reads go to a worker.
    WorkflowEngine(Services services, SecureStore* store, ts::Preferences& preferences, bool background = false,
                   QObject* parent = nullptr);

    const QList<Workflow>& workflows() const { return m_workflows; }
    QList<Workflow> templates() const;
    QList<Workflow> userWorkflows() const;
    const QList<WorkflowExecution>& executionHistory() const { return m_history; }
    const std::optional<WorkflowExecution>& activeExecution() const { return m_activeExecution; }
    bool isExecuting() const { return m_isExecuting; }
    bool isLoading() const { return m_load.isLoading(); }

    // Puts the workflow before every other (a new or copied one), or at the position
    // (a deletion taken back), and saves.
    void insertWorkflow(const Workflow& workflow, qsizetype position = 0);
    // Removes every workflow with the id, the others keeping their order, and saves.
    void deleteWorkflows(const QUuid& id);

    // False when nothing was written (no store, a read still out, the key refused).
    // The catalogue alone is derived: a quit does not wait for it.
    bool saveWorkflows(SecureStore::Change change = SecureStore::Change::entered);
    void saveHistory();

    // Runs the steps in order and returns the finished run, recorded at the front of the
    // history (a completed run trims the history to 50). A failed step records the run as
    // failed and throws WorkflowError::stepFailed; a cancellation, checked before every
    // step and honoured while the AI answers or a delay waits, records it as cancelled
    // with the steps finished so far and throws ts::CancelledError.
    QCoro::Task<WorkflowExecution> runWorkflow(Workflow workflow, QHash<QString, QString> inputs,
                                               ts::CancellationToken cancel = {});

    // The catalogue: templates 1 to 10 built anew on each call, 11 to 16 once per run of
    // the application.
    static QList<Workflow> catalogue();
    static const QList<Workflow>& extendedTemplates();
    // Replaces every workflow with the catalogue and saves.
    void builtInWorkflows();

    // For tests: the variables a run starts with for these inputs.
    QHash<QString, QString> variables(const QHash<QString, QString>& inputs);

Q_SIGNALS:
    void workflowsChanged();
    void historyChanged();
    // isExecuting or activeExecution changed.
    void executionChanged();
    // After each of the above.
    void changed();
    // A read on the worker was published.
    void loaded();

private:
    struct Read {
        std::optional<QList<Workflow>> workflows;
        std::optional<QList<WorkflowExecution>> history;
    };
    static Read readStored(SecureStore& store);
    void loadStoredState();
    void publish(Read read);
    void applyRead(Read read);
    // After a read: the catalogue check (the first time only) and the signals.
    void finishLoad();
    void refreshTemplates();
    // Applies a change, saves what it touched (after the read when one is out) and announces it.
    void change(const std::function<void()>& apply, bool workflows, bool history);
    void recordExecution(const WorkflowExecution& execution, bool trim);
    void setRunning(std::optional<WorkflowExecution> execution);
    // Records the run with its end status (completed ones trim the history) and ends it.
    void endRun(WorkflowExecution& execution, ExecutionStatus status);

    QCoro::Task<StepResult> executeStep(WorkflowStep step, QHash<QString, QString> variables,
                                        ts::CancellationToken cancel);
    QCoro::Task<QString> askAI(WorkflowStep step, QString filledPrompt, ts::CancellationToken cancel);
    QString saveDocument(const WorkflowStep& step, const QString& filled, const QHash<QString, QString>& variables);
    QDateTime now() const;

    Services m_services;
    SecureStore* m_store;
    ts::Preferences& m_preferences;
    bool m_background;
    BackgroundLoad m_load;
    QList<Workflow> m_workflows;
    QList<WorkflowExecution> m_history;
    std::optional<WorkflowExecution> m_activeExecution;
    bool m_isExecuting = false;
    bool m_templatesChecked = false;
};

namespace workflow_run {
// The longest wait of a delay step: what a timer of int milliseconds takes (about 24.8 days).
inline constexpr double maxDelaySeconds = 2'147'483.647;
// How a delay step reads its prompt: the whole text a finite decimal number of seconds
// from 0, a larger number than maxDelaySeconds being that longest wait; anything else is
// one second. What it returns is what the step waits and reports.
double delaySeconds(const QString& prompt);
// The seconds as the step reports them: "1.0", "2.5".
QString secondsText(double seconds);
}  // namespace workflow_run
