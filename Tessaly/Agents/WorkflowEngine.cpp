/*
 * Keeps a list of workflows and a history of their runs, and carries out a run one step after
 * another. runWorkflow() builds a table of named texts, passes it to executeStep() for each step
 * and puts the text a step produced back into the table for later steps. A run that completes,
 * fails or is cancelled ends in endRun(), which records it in the history. Inserts, deletions and
 * new history entries go through change(), which defers to m_load during a load and otherwise
 * applies, saves and signals. Loading replaces the lists with the stored ones, and the first load
 * also decides whether the built-in catalogue is rebuilt.
 */
#include "Tessaly/Agents/WorkflowEngine.h"

#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"
#include "System/Foundation/WorkerPool.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/Documents/DocumentDraftManager.h"
#include "Tessaly/Documents/WorkSignal.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Platform/StoredValue.h"
#include "Tessaly/Platform/TextSanitizer.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QElapsedTimer>
#include <climits>
#include <cmath>
#include <limits>

WorkflowEngine& WorkflowEngine::shared() {
    // Built on the first call and never deleted, so the engine is not torn down during static
    // destruction at exit.
    static auto* instance =
        new WorkflowEngine(Services{
                               [](CorvaneAIClient::Request request, ts::CancellationToken cancel) {
                                   return LLMClient::shared().core().ask(std::move(request), std::move(cancel));
                               },
                               &SecretaryManager::shared(),
                               &DocumentDraftManager::shared(),
                               [] { return ProfileManager::shared().profile(); },
                               [] {
                                   // The refresh comes before the read, so the signals are taken
                                   // after the hub has had its chance to renew stale data.
                                   TessalyIntelligenceHub& hub = TessalyIntelligenceHub::shared();
                                   hub.refreshIfStale();
                                   return signalLines(hub.workSignals());
                               },
                               [] { return TessalyIntelligenceHub::shared().assistantContext(); },
                               {},
                               {},
                           },
                           &SecureStore::shared(), ts::Preferences::standard(), true);
    return *instance;
}

WorkflowEngine::WorkflowEngine(Services services, SecureStore* store, ts::Preferences& preferences, bool background,
                               QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_store(store),
      m_preferences(preferences),
      m_background(background) {
    loadStoredState();
    // The store keeps this callback and may call it after the engine is gone. QPointer turns null
    // when the QObject is destroyed, so a late reload does nothing.
    if (m_store)
        m_store->registerReloader([guard = QPointer<WorkflowEngine>(this)] {
            if (guard) guard->loadStoredState();
        });
}

// An injected clock takes precedence, and without one the time is the current UTC time. Run times,
// drafts, tasks and reminders take their timestamps from here.
QDateTime WorkflowEngine::now() const {
    return m_services.clock ? m_services.clock() : QDateTime::currentDateTimeUtc();
}

QList<Workflow> WorkflowEngine::templates() const {
    QList<Workflow> out;
    for (const Workflow& w : m_workflows)
        if (w.isTemplate) out << w;
    return out;
}

QList<Workflow> WorkflowEngine::userWorkflows() const {
    QList<Workflow> out;
    for (const Workflow& w : m_workflows)
        if (!w.isTemplate) out << w;
    return out;
}

// ---- stored state -----------------------------------------------------------------------------

WorkflowEngine::Read WorkflowEngine::readStored(SecureStore& store) {
    // Works on the store alone and touches no engine member, so it can run away from the engine's
    // thread. Each key is read by itself: one that yields nothing leaves the other's result
    // usable.
    return Read{loadStoredValue<QList<Workflow>>(storageKey, store),
                loadStoredValue<QList<WorkflowExecution>>(historyKey, store)};
}

void WorkflowEngine::loadStoredState() {
    // Without a store there is nothing to wait for. An empty Read leaves the lists alone, and
    // finishLoad() still brings in the catalogue and sends the signals.
    if (!m_store) {
        publish(Read{});
        return;
    }
    // The reading callback captures this plain pointer instead of the engine, so it does not
    // depend on the engine's lifetime.
    SecureStore* store = m_store;
    m_load.read(
        this, m_background, [store] { return readStored(*store); },
        [](WorkflowEngine& self, Read read) { self.applyRead(std::move(read)); },
        [background = m_background](WorkflowEngine& self, bool changedMeanwhile) {
            // change() returns before its saves when m_load keeps an edit, so edits made during
            // the load are written here, both lists together.
            if (changedMeanwhile) {
                self.saveWorkflows();
                self.saveHistory();
            }
            self.finishLoad();
            if (background) Q_EMIT self.loaded();
        });
}

void WorkflowEngine::publish(Read read) {
    applyRead(std::move(read));
    finishLoad();
}

void WorkflowEngine::applyRead(Read read) {
    // A key that holds nothing, or bytes that did not decode, keeps the list as it is.
    if (read.workflows) m_workflows = std::move(*read.workflows);
    if (read.history) m_history = std::move(*read.history);
}

void WorkflowEngine::finishLoad() {
    // Only the first read decides on the catalogue; later reloads replace the lists only.
    if (!m_templatesChecked) {
        m_templatesChecked = true;
        refreshTemplates();
    }
    // Sent after the catalogue check, so listeners that read the lists now see the final contents
    // of this load.
    Q_EMIT workflowsChanged();
    Q_EMIT historyChanged();
    Q_EMIT changed();
}

// Rebuilds the built-in entries when the list is empty or was stored under an older catalogue
// version. A missing version reads as 0. On a rebuild, templates are replaced by the current
// catalogue and entries that are not templates are carried over behind it.
void WorkflowEngine::refreshTemplates() {
    const qint64 version = m_preferences.integerValue(templateVersionKey, 0);
    if (!m_workflows.isEmpty() && version >= templateVersion) return;
    // Must be taken first, because builtInWorkflows() overwrites the whole list and the user's own
    // entries would be lost.
    const QList<Workflow> own = userWorkflows();
    builtInWorkflows();
    m_workflows.append(own);
    // The version names what is stored: a list the store refused (its key could not be
    // read) is rebuilt again at the next start.
    const auto change = own.isEmpty() ? SecureStore::Change::derived : SecureStore::Change::entered;
    if (saveWorkflows(change)) m_preferences.set(templateVersionKey, qint64(templateVersion));
}

void WorkflowEngine::builtInWorkflows() { m_workflows = catalogue(); }

// Returns false when nothing was handed to the store, and otherwise what the store answers.
// refreshTemplates() relies on this to decide whether the catalogue version may be recorded.
bool WorkflowEngine::saveWorkflows(SecureStore::Change change) {
    // Nothing is written before the stored list is back: it would replace what was not read.
    if (!m_store || m_load.isLoading()) return false;
    // Encoded when the store writes, off the UI thread: the first start's catalogue is
    // saved while the window's first frame is drawn.
    return m_store->setEncodedData(
        [workflows = m_workflows] {
            QString error;
            std::optional<QByteArray> bytes = ts::json::encode(workflows, &error);
            if (!bytes) ts::detail::logEncodingFailure(storageKey, error);
            return bytes;
        },
        storageKey, change);
}

void WorkflowEngine::saveHistory() {
    // The same rule as for workflows: writing during a load could replace a stored history that
    // has not been read yet.
    if (!m_store || m_load.isLoading()) return;
    saveStoredValue(m_history, historyKey, *m_store);
}

// The one route for edits to either list. The flags name which lists the edit touches, and so
// which are saved and signalled. Saving comes before the signals.
void WorkflowEngine::change(const std::function<void()>& apply, bool workflows, bool history) {
    // When m_load keeps the edit, this call neither applies, saves nor signals it. The callable
    // may therefore run after the caller has returned, so it must capture its arguments by value,
    // as the callers here do.
    if (m_load.keep(apply)) return;
    apply();
    if (workflows) saveWorkflows();
    if (history) saveHistory();
    if (workflows) Q_EMIT workflowsChanged();
    if (history) Q_EMIT historyChanged();
    Q_EMIT changed();
}

void WorkflowEngine::insertWorkflow(const Workflow& workflow, qsizetype position) {
    // The position is clamped inside the callable, against the list as it is when the edit is
    // applied. With three workflows, -1 inserts at 0 and 99 inserts at 3.
    change([this, workflow,
            position] { m_workflows.insert(std::clamp<qsizetype>(position, 0, m_workflows.size()), workflow); },
           true, false);
}

void WorkflowEngine::deleteWorkflows(const QUuid& id) {
    // An id that matches nothing removes nothing, yet the list is still saved and signalled.
    change([this, id] { m_workflows.removeIf([&](const Workflow& w) { return w.id == id; }); }, true, false);
}

void WorkflowEngine::recordExecution(const WorkflowExecution& execution, bool trim) {
    change(
        [this, execution, trim] {
            // Newest first, so shrinking the list from its end drops the oldest runs.
            m_history.prepend(execution);
            if (trim && m_history.size() > historyLimit) m_history.resize(historyLimit);
        },
        false, true);
}

void WorkflowEngine::endRun(WorkflowExecution& execution, ExecutionStatus status) {
    // A stopped run keeps what its finished steps produced.
    execution.status = status;
    execution.completedAt = now();
    // Trimming happens on completed runs. Failed and cancelled runs are added without shortening
    // the history, which can then exceed historyLimit until a later run completes.
    recordExecution(execution, status == ExecutionStatus::completed);
    // Cleared after recording, so a listener told that the run has ended finds it in the history
    // already, unless a load is holding the edit back.
    setRunning(std::nullopt);
}

// Updates the flag and the execution together before signalling, so listeners never see one
// without the other. An empty optional means that no run is active.
void WorkflowEngine::setRunning(std::optional<WorkflowExecution> execution) {
    m_isExecuting = execution.has_value();
    m_activeExecution = std::move(execution);
    Q_EMIT executionChanged();
    Q_EMIT changed();
}

// ---- the run ----------------------------------------------------------------------------------

QHash<QString, QString> WorkflowEngine::variables(const QHash<QString, QString>& inputs) {
    // Starts from the caller's inputs and inserts the built-in names on top, so an input called
    // "date" is overwritten. The values are gathered once, at the start of the run, and do not
    // follow changes made by its steps.
    QHash<QString, QString> vars = inputs;
    const UserProfile profile = m_services.profile ? m_services.profile() : UserProfile{};
    vars.insert(QStringLiteral("user_name"), profile.firstName + u' ' + profile.lastName);
    vars.insert(QStringLiteral("user_headline"), profile.headline);
    vars.insert(QStringLiteral("date"), ts::Formatters::dateTime(now(), ts::DateStyle::Complete, ts::TimeStyle::Short));
    QStringList pending, overdue, meetings;
    if (SecretaryManager* secretary = m_services.secretary) {
        for (const SecretaryTask& task : secretary->pendingTasks(30)) {
            QString line = QStringLiteral("- ") + task.title;
            if (task.dueDate)
                line +=
                    QStringLiteral(" (due ") + ts::Formatters::date(*task.dueDate, ts::DateStyle::Abbreviated) + u')';
            pending << line;
        }
        for (const SecretaryTask& task : secretary->overdueTasks()) overdue << QStringLiteral("- ") + task.title;
        for (const Meeting& meeting : secretary->todayMeetings())
            meetings << QStringLiteral("- ") + meeting.title + QStringLiteral(" at ") +
                            ts::Formatters::time(meeting.startTime, ts::TimeStyle::Short);
    }
    // The three lists are inserted even when there is no secretary or nothing to show. Their names
    // then stand for empty text instead of being absent from the table.
    vars.insert(QStringLiteral("pending_tasks"), pending.join(u'\n'));
    vars.insert(QStringLiteral("overdue"), overdue.join(u'\n'));
    vars.insert(QStringLiteral("meetings"), meetings.join(u'\n'));
    vars.insert(QStringLiteral("work_signals"), m_services.workSignals ? m_services.workSignals() : QString());
    vars.insert(QStringLiteral("attention"), m_services.attention ? m_services.attention() : QString());
    return vars;
}

// The parameters are taken by value because the coroutine outlives the call expression and still
// needs them after each suspension. A failed step or a stop is reported by an exception, after the
// run has been recorded.
QCoro::Task<WorkflowExecution> WorkflowEngine::runWorkflow(Workflow workflow, QHash<QString, QString> inputs,
                                                           ts::CancellationToken cancel) {
    WorkflowExecution execution;
    execution.workflowId = workflow.id;
    execution.workflowName = workflow.name;
    execution.status = ExecutionStatus::running;
    execution.startedAt = now();
    // The active execution is a copy made before the first step, so results appended below do not
    // show up in it. They reach the history through endRun().
    setRunning(execution);
    QHash<QString, QString> vars = variables(inputs);

    for (qsizetype i = 0; i < workflow.steps.size(); ++i) {
        const WorkflowStep step = workflow.steps[i];
        // Checked before every step, so a stop requested between steps keeps the next one from
        // starting. A step that throws CancelledError sets the same flag, and both cases end in
        // the block below.
        bool cancelled = cancel.isCancelled();
        StepResult result;
        if (!cancelled) {
            try {
                QCoro::Task<StepResult> running = executeStep(step, vars, cancel);
                result = co_await std::move(running);
            } catch (const ts::CancelledError&) {
                cancelled = true;
            }
        }
        if (cancelled) {
            endRun(execution, ExecutionStatus::cancelled);
            throw ts::CancelledError();
        }
        // Appended before the status check, so a failed step appears in the history with its
        // error. A step interrupted by a stop adds no result.
        execution.stepResults.append(result);
        if (result.status == ExecutionStatus::failed) {
            endRun(execution, ExecutionStatus::failed);
            throw WorkflowError::stepFailed(step.name, result.error.value_or(QStringLiteral("Unknown error")));
        }
        if (result.output) {
            // Indexes start at 0: the first step's text is stored as step_0_output, the second's
            // as step_1_output. previous_output holds the latest text, so a step without output
            // leaves the earlier one in place. Before any step has produced text, it holds
            // whatever the caller passed under that name.
            vars.insert(QStringLiteral("step_%1_output").arg(i), *result.output);
            vars.insert(QStringLiteral("previous_output"), *result.output);
        }
    }
    endRun(execution, ExecutionStatus::completed);
    co_return execution;
}

namespace {

// Rethrows the stored exception to recover its type. The handlers are tried in order, so a
// user-facing error gives its own message before the general std::exception text is considered.
QString errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const ts::UserFacingError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// The system text an AI kind sends: its own when set, else the kind's.
std::optional<QString> systemText(const WorkflowStep& step) {
    const auto own = [&](const char* fallback) -> std::optional<QString> {
        return step.systemPrompt.isEmpty() ? QString::fromUtf8(fallback) : step.systemPrompt;
    };
    switch (step.type) {
    case WorkflowStepType::aiGenerate:
        // This kind has no default text: without a prompt of its own the request carries no system
        // text at all.
        return step.systemPrompt.isEmpty() ? std::nullopt : std::optional<QString>(step.systemPrompt);
    case WorkflowStepType::aiAnalyze:
        return own("Analyze the following content thoroughly and provide structured insights.");
    // Fixed text: the step's own systemPrompt is not consulted for this kind.
    case WorkflowStepType::aiSummarize: return QStringLiteral("You are an expert summarizer. Be concise but complete.");
    case WorkflowStepType::aiTransform: return own("Transform the input as requested. Maintain quality and accuracy.");
    case WorkflowStepType::translate:
        return own("Translate accurately. Preserve structure and return only the translation.");
    case WorkflowStepType::extractActions:
        return own("Extract every action item, owner, deadline, priority, and source reference as a clear checklist.");
    default: return std::nullopt;
    }
}

}  // namespace

QCoro::Task<QString> WorkflowEngine::askAI(WorkflowStep step, QString filledPrompt, ts::CancellationToken cancel) {
    const QString prompt = step.type == WorkflowStepType::aiSummarize
                               ? QStringLiteral("Summarize the following concisely:\n\n") + filledPrompt
                               : filledPrompt;
    CorvaneAIClient::Request request;
    // Sanitised after the placeholders are filled, so text from inputs, tasks and earlier steps is
    // covered as well as the step's own prompt.
    request.prompt = sanitizeUserText(prompt);
    // Nothing is sent for an empty prompt. The exception becomes a failed step in executeStep().
    if (request.prompt.isEmpty()) throw LLMError::invalidResponse();
    request.system = systemText(step);
    request.writing = false;
    request.task = CorvaneAITask::standard;
    request.allowFailover = true;
    request.maxOutputTokens = 8192;
    if (!m_services.ask) throw LLMError::notConfigured();
    // A local copy lives in this coroutine's frame, which keeps the callable and its captures
    // alive while the request is suspended.
    const Ask ask = m_services.ask;
    QCoro::Task<CorvaneAIResponse> asking = ask(std::move(request), cancel);
    const CorvaneAIResponse response = co_await std::move(asking);
    co_return response.text;
}

// The caller must have checked m_services.drafts, since it is dereferenced here without a test.
QString WorkflowEngine::saveDocument(const WorkflowStep& step, const QString& filled,
                                     const QHash<QString, QString>& variables) {
    // The test looks at the prompt before filling: a blank one gives the default title, any other
    // gives its filled text. The cut is at 100 graphemes, so a combined character or emoji is not
    // split.
    const QString title =
        ts::graphemePrefix(step.prompt.trimmed().isEmpty() ? QStringLiteral("Workflow Result") : filled, 100);
    DocumentDraft draft;
    draft.title = title;
    // Saves the latest step output. When the table has no previous_output, the filled prompt
    // becomes the content as well as the source of the title.
    draft.content = variables.value(QStringLiteral("previous_output"), filled);
    draft.category = QStringLiteral("Workflow");
    draft.status = DocumentStatus::draft;
    draft.createdAt = now();
    draft.modifiedAt = draft.createdAt;
    draft.version = 1;
    draft.recount();
    m_services.drafts->addDraft(draft);
    return QStringLiteral("Saved to Documents: ") + title;
}

// Turns an ordinary failure of an AI request or a delay into a result with status failed, while a
// stop leaves as CancelledError. runWorkflow() depends on that difference to choose between the
// two endings.
QCoro::Task<StepResult> WorkflowEngine::executeStep(WorkflowStep step, QHash<QString, QString> variables,
                                                    ts::CancellationToken cancel) {
    // QElapsedTimer measures elapsed time apart from the date and time, so the duration does not
    // depend on the injected clock.
    QElapsedTimer timer;
    timer.start();
    std::optional<QString> output;
    std::optional<QString> error;
    const QString filled = workflow_text::fillPlaceholders(step.prompt, variables);
    const QDateTime at = now();

    if (isAIStep(step.type)) {
        std::exception_ptr failure;
        try {
            QCoro::Task<QString> asking = askAI(step, filled, cancel);
            output = co_await std::move(asking);
        } catch (const ts::CancelledError&) {
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        // An engine that gave up because the run was stopped reports the stop.
        if (failure && cancel.isCancelled()) throw ts::CancelledError();
        if (failure) error = errorText(LLMError::bridge(failure));
    } else {
        switch (step.type) {
        case WorkflowStepType::saveDocument:
            // A missing service fails the step with a message, which in turn ends the run.
            if (m_services.drafts)
                output = saveDocument(step, filled, variables);
            else
                error = QStringLiteral("Documents are not available.");
            break;
        case WorkflowStepType::createTask:
            if (SecretaryManager* secretary = m_services.secretary) {
                SecretaryTask task;
                task.id = QUuid::createUuid();
                task.title = filled;
                task.priority = TaskPriority::medium;
                task.category = TaskCategory::general;
                task.createdAt = at;
                secretary->addTask(task);
                output = QStringLiteral("Task created: ") + filled;
            } else {
                error = QStringLiteral("Tasks are not available.");
            }
            break;
        case WorkflowStepType::createReminder:
            if (SecretaryManager* secretary = m_services.secretary) {
                SecretaryReminder reminder;
                reminder.id = QUuid::createUuid();
                reminder.title = filled;
                // 86400 seconds is 24 hours after the step began, so a step run on Monday at 09:00
                // UTC sets the reminder for Tuesday at 09:00 UTC.
                reminder.reminderDate = at.addSecs(86400);
                reminder.repeatInterval = RepeatInterval::none;
                reminder.createdAt = at;
                secretary->addReminder(reminder);  // saves and schedules its notification
                output = QStringLiteral("Reminder set: ") + filled;
            } else {
                error = QStringLiteral("Reminders are not available.");
            }
            break;
        case WorkflowStepType::delay: {
            const double seconds = workflow_run::delaySeconds(step.prompt);
            // Rounds to whole milliseconds and caps the value before narrowing to int, where a
            // larger number would not fit. 1.5 seconds becomes 1500.
            const int msecs = int(std::min<long long>(std::llround(seconds * 1000), INT_MAX));
            // Held in a local so that the callable outlives the wait. Without an injected sleep,
            // ts::sleepFor() does the waiting and receives the same cancellation token.
            const Sleep sleep = m_services.sleep ? m_services.sleep : Sleep([](int ms, ts::CancellationToken token) {
                return ts::sleepFor(ms, std::move(token));
            });
            std::exception_ptr failure;
            try {
                QCoro::Task<void> waiting = sleep(msecs, cancel);
                co_await std::move(waiting);
            } catch (const ts::CancelledError&) {
                throw;
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure)
                error = errorText(failure);
            else
                output = QStringLiteral("Waited ") + workflow_run::secondsText(seconds) + QStringLiteral(" seconds");
            break;
        }
        case WorkflowStepType::conditional: {
            // Both sides are lowered, so the match ignores case: the prompt "Urgent" is found in
            // "two urgent replies". A missing previous_output counts as empty text.
            const QString previous = variables.value(QStringLiteral("previous_output")).toLower();
            output = previous.contains(step.prompt.toLower()) ? QStringLiteral("Condition met: proceeding")
                                                              : QStringLiteral("Condition not met: skipping");
            break;
        }
        // Any other kind does nothing and completes with neither output nor error, so
        // previous_output stays as it was.
        default: break;
        }
    }

    StepResult result;
    result.stepName = step.name;
    // The error alone decides the status, and a result carries either an error or an output, never
    // both.
    result.status = error ? ExecutionStatus::failed : ExecutionStatus::completed;
    if (error)
        result.error = error;
    else
        result.output = output;
    result.duration = double(timer.nsecsElapsed()) / 1e9;
    co_return result;
}

namespace workflow_run {

double delaySeconds(const QString& prompt) {
    const std::optional<double> seconds = ts::parseDouble(prompt);
    // Text that is not a number, a non-finite value or a negative one falls back to one second
    // instead of failing the step. Zero is accepted and means no wait.
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0) return 1.0;
    // Negative zero is not below 0 and so passes the check above. Adding 0.0 turns it into plain
    // zero and leaves other values unchanged.
    return std::min(*seconds, maxDelaySeconds) + 0.0;  // no "-0.0"
}

QString secondsText(double seconds) {
    // Whole numbers below 1e16 in size get a fixed ".0", so 5 gives "5.0". Others use the shortest
    // form that reads back as the same value, so 2.5 gives "2.5".
    if (std::isfinite(seconds) && seconds == std::trunc(seconds) && std::fabs(seconds) < 1e16)
        return QString::number(seconds, 'f', 0) + QStringLiteral(".0");
    return QString::number(seconds, 'g', QLocale::FloatingPointShortest);
}

}  // namespace workflow_run
