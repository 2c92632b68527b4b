/*
 * Turns model replies and organiser data into tasks, plans, verdicts and lists of conflicts. A
 * tool call creates an item and records it in the action log, whose count of live entries limits
 * further calls. The planner and the judge both ask the engine, cut a JSON object out of the reply
 * and fill in or clamp its values; a failed request or unusable reply gives a fallback, while
 * cancellation is rethrown. The plan store keeps the plans in a file and executes one with the
 * same item helper and due-date rule as the tool.
 */
#include "Tessaly/Assistant/AIProductivityService.h"

#include "System/Calendar/CalendarStore.h"
#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Paths/Paths.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/Assistant/AssistantPrompts.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/TSAppLogger.h"
#include "Tessaly/Platform/TextSanitizer.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

// ---- log and tool --------------------------------------------------------------------

AssistantActionLog& AssistantActionLog::shared() {
    // Created on first use and not deleted, so the log stays reachable while other objects are
    // torn down at exit.
    static auto* instance = new AssistantActionLog;
    return *instance;
}

void AssistantActionLog::append(AssistantPerformedAction action) {
    m_actions.append(std::move(action));
    Q_EMIT changed();
}

// The list is swapped out before the signal, so a slot that reads the log during changed already
// finds it empty. Taking the entries also brings activeCount back to 0, and with it the tool's
// limit. An empty log sends no signal.
QList<AssistantPerformedAction> AssistantActionLog::takeAll() {
    QList<AssistantPerformedAction> taken;
    taken.swap(m_actions);
    if (!taken.isEmpty()) Q_EMIT changed();
    return taken;
}

// Entries marked as undone do not count, so each one frees a place under the tool's limit.
qsizetype AssistantActionLog::activeCount() const {
    return std::count_if(m_actions.begin(), m_actions.end(), [](const auto& a) { return !a.undone; });
}

// The identifier is made here and returned, so that a caller can record it and later undo the item
// with it. The priority applies to tasks alone; a reminder ignores it.
QUuid addSecretaryItem(SecretaryManager& secretary, bool reminder, const QString& title, const QDateTime& due,
                       TaskPriority priority) {
    const QUuid id = QUuid::createUuid();
    if (reminder) {
        SecretaryReminder r;
        r.id = id;
        r.title = title;
        r.reminderDate = due;
        r.createdAt = secretary.now();
        secretary.addReminder(r);
    } else {
        SecretaryTask t;
        t.id = id;
        t.title = title;
        t.dueDate = due;
        t.priority = priority;
        t.createdAt = secretary.now();
        secretary.addTask(t);
    }
    return id;
}

TessalyActionTool::TessalyActionTool(SecretaryManager& secretary, AssistantActionLog& log)
    : m_secretary(secretary), m_log(log) {}

// Out-of-range days are clamped first. Zero means one hour from now: 14:10 gives 15:10. Any other
// count gives kDueHour on the target day; starting from the beginning of today keeps the current
// time of day out of the result, so a 1 asked for in the morning or at night means the same hour
// tomorrow.
QDateTime TessalyActionTool::dueDate(const QDateTime& now, int days) {
    days = std::clamp(days, 0, kMaximumDays);
    if (days == 0) return now.addSecs(3600);
    const QDateTime day = ts::Calendar::addDays(ts::Calendar::startOfDay(now), days);
    return ts::Calendar::setTime(day, kDueHour, 0);
}

// The returned sentence is the tool's answer to the model, so a refusal is worded text and not an
// error. Both refusals come before anything is created. Words are matched leniently: " High "
// counts as high, an unknown priority as medium, and a kind other than reminder as a task.
QString TessalyActionTool::call(const Arguments& arguments) {
    const QString title = arguments.title.trimmed();
    if (title.isEmpty()) return QStringLiteral("Not created: the title was empty.");
    if (m_log.activeCount() >= kMaximumItemsPerRequest)
        return QStringLiteral("Not created: too many items in one request. Ask the user to confirm.");
    const QDateTime now = m_secretary.now();
    const QDateTime due = dueDate(now, arguments.daysFromNow);
    const QString when = ts::Formatters::dateTime(due, ts::DateStyle::Abbreviated, ts::TimeStyle::Short);
    const bool reminder = arguments.kind.trimmed().compare(u"reminder", Qt::CaseInsensitive) == 0;
    const QString priority = arguments.priority.trimmed().toLower();
    const QUuid itemID = addSecretaryItem(m_secretary, reminder, title, due,
                                          priority == u"high"  ? TaskPriority::high
                                          : priority == u"low" ? TaskPriority::low
                                                               : TaskPriority::medium);
    // Recorded once the item has been added, with the itemID that undoAssistantAction needs to
    // delete it. The kind must stay the exact word "reminder" for reminders, because the undo
    // compares against it.
    m_log.append(AssistantPerformedAction{QUuid::createUuid(),
                                          reminder ? QStringLiteral("reminder") : QStringLiteral("task"), title, due,
                                          itemID, false});
    if (reminder) return QStringLiteral("Created reminder “%1” for %2.").arg(title, when);
    return QStringLiteral("Created task “%1” due %2.").arg(title, when);
}

ts::LanguageModelTool TessalyActionTool::languageModelTool() {
    using V = ts::GenerationValueType;
    ts::GenerationSchema schema;
    schema.typeName = QStringLiteral("CreateItemArguments");
    // The guides describe the allowed values to the model, but call does not rely on them: the
    // days are clamped again and other words fall back to defaults.
    schema.properties = {
        {QStringLiteral("kind"),
         QStringLiteral("task or reminder"),
         V::string(),
         {ts::GenerationGuide::anyOf({QStringLiteral("task"), QStringLiteral("reminder")})}},
        {QStringLiteral("title"), QStringLiteral("Short title of the item"), V::string(), {}},
        {QStringLiteral("daysFromNow"),
         QStringLiteral("Days from today, 0 for today"),
         V::integer(),
         {ts::GenerationGuide::range(0, kMaximumDays)}},
        {QStringLiteral("priority"),
         QStringLiteral("low, medium or high"),
         V::string(),
         {ts::GenerationGuide::anyOf({QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high")})}},
    };
    ts::LanguageModelTool tool;
    tool.name = QStringLiteral("createItem");
    tool.description = QStringLiteral("Creates a task or a reminder in the user's organiser.");
    tool.arguments = schema;
    // The closure holds this, so the tool object has to outlive every LanguageModelTool made from
    // it. A reply with a title alone becomes a medium task due in an hour; a missing title becomes
    // empty, which call refuses.
    tool.call = [this](ts::GeneratedContent content) -> QCoro::Task<QString> {
        Arguments a;
        a.kind = content.optionalValue<QString>(QStringLiteral("kind")).value_or(QStringLiteral("task"));
        a.title = content.optionalValue<QString>(QStringLiteral("title")).value_or(QString());
        a.daysFromNow = int(content.optionalValue<qint64>(QStringLiteral("daysFromNow")).value_or(0));
        a.priority = content.optionalValue<QString>(QStringLiteral("priority")).value_or(QStringLiteral("medium"));
        co_return call(a);
    };
    return tool;
}

// A kind other than "reminder" is deleted as a task, so the word and the identifier must come from
// the same entry.
void undoAssistantAction(const QString& kind, const QUuid& itemID, SecretaryManager& secretary) {
    if (kind == u"reminder")
        secretary.deleteReminder(itemID);
    else
        secretary.deleteTask(itemID);
}

// ---- planner -------------------------------------------------------------------------

std::optional<QString> cutJSONObject(const QString& text) {
    // Takes everything from the first opening to the last closing brace, which drops prose or a
    // code fence around the object. From "Sure: {"a":{"b":1}} done" it returns {"a":{"b":1}};
    // searching for the last brace is what keeps the nested object whole. Whether the cut is valid
    // JSON is left to the decoder that the callers run next.
    const qsizetype open = text.indexOf(u'{');
    const qsizetype close = text.lastIndexOf(u'}');
    if (open < 0 || close < open) return std::nullopt;
    return text.mid(open, close - open + 1);
}

namespace {

// "career  hub" -> "Career  Hub": each word's first letter upper case, the rest lower.
QString titleCased(const QString& text) {
    // White space alone starts a new word, so "to-do" becomes "To-do".
    QString out = text.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            start = true;
        } else if (start) {
            c = c.toUpper();
            start = false;
        }
    }
    return out;
}

}  // namespace

ActionPlanner::ActionPlanner(CorvaneAIClient& engine, std::function<QDateTime()> clock)
    : m_engine(engine), m_clock(std::move(clock)) {}

// Fills in what a reply may leave out. The deadline and the plan's tab come from the request and
// not from the model, and the identifiers and the creation time are made here, so a reply cannot
// set them.
ActionPlan ActionPlanner::convert(const RawPlan& raw, const ActionPlanRequest& request) const {
    ActionPlan plan;
    plan.id = QUuid::createUuid();
    plan.title = raw.title;
    plan.goal = raw.goal;
    plan.deadline = request.deadline;
    plan.tab = request.tab;
    // A missing confidence counts as 70, while a stated 140 becomes 100 and a −5 becomes 0.
    plan.confidence = raw.confidence ? std::clamp(*raw.confidence, 0, 100) : 70;
    for (const QString& e : raw.evidence.value_or(QStringList{}))
        if (!e.isEmpty()) plan.evidence << e;
    for (const RawPhase& rawPhase : raw.phases) {
        PlanPhase phase{rawPhase.name, {}};
        for (const RawStep& s : rawPhase.steps) {
            PlanStep step;
            step.id = QUuid::createUuid();
            step.title = s.title;
            // Title casing evens out the letter case the model used before the name is looked up;
            // an unknown or missing name falls back to the tab of the request.
            step.tab = s.tab ? ts::enumFromRaw<TessalyTab>(titleCased(*s.tab)).value_or(request.tab) : request.tab;
            // Missing, zero and negative offsets all become 0, which dueDate later turns into one
            // hour after the plan is executed.
            step.dueOffsetDays = s.dueOffsetDays && *s.dueOffsetDays >= 1 ? *s.dueOffsetDays : 0;
            step.createTask = s.createTask.value_or(true);
            step.createReminder = s.createReminder.value_or(false);
            step.addToCalendar = s.addToCalendar.value_or(false);
            // No estimate gives 30 minutes, and anything below 6 gives 5, so zero and negative
            // values do not get through.
            step.estimatedMinutes = !s.estimatedMinutes ? 30 : *s.estimatedMinutes < 6 ? 5 : *s.estimatedMinutes;
            step.dependsOn = s.dependsOn.value_or(QList<QUuid>{});
            phase.steps << step;
        }
        plan.phases << phase;
    }
    plan.createdAt = now();
    return plan;
}

// Builds a fixed plan of three steps, due after 0, 1 and 7 days, without asking the engine. Its
// confidence of 40 lies below the 70 that convert assumes for a reply that states none. A blank
// goal is replaced, so the step titles do not end in nothing.
ActionPlan ActionPlanner::fallbackPlan(const ActionPlanRequest& request) const {
    const QString goal = request.goal.trimmed().isEmpty() ? QStringLiteral("Plan my week") : request.goal.trimmed();
    const auto step = [&](const char* title, int days, int minutes) {
        PlanStep s;
        s.id = QUuid::createUuid();
        s.title = QString::fromUtf8(title).arg(goal);
        s.tab = request.tab;
        s.dueOffsetDays = days;
        s.estimatedMinutes = minutes;
        return s;
    };
    ActionPlan plan;
    plan.id = QUuid::createUuid();
    plan.title = goal;
    plan.goal = goal;
    plan.confidence = 40;
    plan.deadline = request.deadline;
    plan.tab = request.tab;
    plan.phases = {
        PlanPhase{QStringLiteral("Clarify"), {step("Write down what done looks like for: %1", 0, 15)}},
        PlanPhase{QStringLiteral("Act"), {step("Do the first concrete step towards: %1", 1, 45)}},
        PlanPhase{QStringLiteral("Review"), {step("Review progress on: %1", 7, 15)}},
    };
    plan.createdAt = now();
    return plan;
}

// A reply without braces, JSON that does not decode and an error from the engine all end in
// fallbackPlan, so the caller gets a plan in each of these cases and the log tells the last two
// apart. The request is taken by value because it is needed again after the suspension.
QCoro::Task<ActionPlan> ActionPlanner::makePlan(ActionPlanRequest request) {
    CorvaneAIClient::Request ask;
    ask.prompt = sanitizeUserText(assistant::prompts::planRequest(request.goal, request.context, request.deadline));
    ask.system = assistant::prompts::planSystem();
    try {
        const CorvaneAIResponse response = co_await m_engine.ask(ask);
        if (const auto cut = cutJSONObject(response.text)) {
            QString error;
            if (const auto raw = ts::json::decode<RawPlan>(cut->toUtf8(), &error)) co_return convert(*raw, request);
            TSAppLogger::shared().logWarning(QStringLiteral("Plan reply did not decode: ") + error,
                                             TSAppLogger::Category::ai);
        }
    } catch (const ts::CancelledError&) {
        // Has to stand before the catch-all, or a cancelled request would still deliver a fallback
        // plan.
        throw;
    } catch (...) {
        TSAppLogger::shared().logWarning(
            QStringLiteral("Plan request failed: ") + LLMError::shortReason(std::current_exception()),
            TSAppLogger::Category::ai);
    }
    co_return fallbackPlan(request);
}

// ---- plan store ------------------------------------------------------------------------

ActionPlanStore& ActionPlanStore::shared() {
    static auto* instance =
        new ActionPlanStore(QDir(ts::paths::dataFolder()).filePath(QStringLiteral("Assistant/actionPlans.json")),
                            SecretaryManager::shared(), &ts::calendar::CalendarStore::shared(), nullptr,
                            &ts::FileProtection::standard(), &SecureStore::shared());
    return *instance;
}

ActionPlanStore::ActionPlanStore(QString filePath, SecretaryManager& secretary, ts::calendar::CalendarStore* calendar,
                                 QObject* parent, ts::FileProtection* protection, SecureStore* reloads)
    : QObject(parent),
      m_file(std::move(filePath), protection ? *protection : ts::FileProtection::standard(),
             QStringLiteral("ActionPlanStore"), TSAppLogger::Category::ai),
      m_secretary(secretary),
      m_calendar(calendar) {
    // Loaded without a signal, since nothing can be connected to an object under construction. The
    // callback registered next goes through reload, which does emit changed.
    load();
    m_file.reloadWhenReadable(this, reloads, [this] { reload(); });
}

void ActionPlanStore::reload() {
    load();
    Q_EMIT changed();
}

// The reader's return value tells the file object whether the bytes decoded. If decoding fails or
// the reader is not called, plans stays unset and the list becomes empty: loading replaces what
// was in memory and does not merge with it.
void ActionPlanStore::load() {
    std::optional<QList<ActionPlan>> plans;
    m_file.read([&](const QByteArray& bytes) {
        plans = ts::json::decode<QList<ActionPlan>>(bytes);
        return plans.has_value();
    });
    m_plans = plans.value_or(QList<ActionPlan>());
}

// A plan whose id is already stored replaces the old one and moves to the front. Trimming cuts
// from the back, so the plans that were added longest ago are dropped first.
void ActionPlanStore::add(const ActionPlan& plan) {
    m_plans.removeIf([&](const ActionPlan& p) { return p.id == plan.id; });
    m_plans.prepend(plan);
    if (m_plans.size() > kMaximumPlans) m_plans.resize(kMaximumPlans);
    Q_EMIT changed();
    save();
}

// The encoder's result and its error text are both passed on, so a failed encoding is left to
// m_file.write and not handled here.
void ActionPlanStore::save() {
    QString error;
    const auto bytes = ts::json::encode(m_plans, &error);
    m_file.write(bytes, error);
}

// Task, reminder and calendar event are independent of one another, so a step adds between zero
// and three lines, in plan order. A calendar failure becomes a line of its own and the remaining
// steps still run. executedAt is written but not consulted, so whether a plan may run again is up
// to the caller.
QStringList ActionPlanStore::execute(const ActionPlan& plan) {
    QStringList lines;
    // Read once, so that all steps count their days from the same moment.
    const QDateTime now = m_secretary.now();
    for (const PlanPhase& phase : plan.phases)
        for (const PlanStep& step : phase.steps) {
            const int days = std::max(0, step.dueOffsetDays);
            const QDateTime due = TessalyActionTool::dueDate(now, days);
            if (step.createTask) {
                // Goes straight to the helper and past the action log, so a plan's items do not
                // use up the tool's limit.
                addSecretaryItem(m_secretary, false, step.title, due, TaskPriority::medium);
                lines << QStringLiteral("Task: ") + step.title;
            }
            if (step.createReminder) {
                addSecretaryItem(m_secretary, true, step.title, due, TaskPriority::medium);
                lines << QStringLiteral("Reminder: ") + step.title;
            }
            if (step.addToCalendar) {
                std::optional<ts::calendar::CalendarInfo> calendar =
                    m_calendar ? m_calendar->defaultCalendarForNewEvents() : std::nullopt;
                // Stands as the reason when there is no calendar; with one, saveEvent is given the
                // string to report its own.
                QString error = QStringLiteral("no calendar");
                bool saved = false;
                if (calendar) {
                    ts::calendar::Event event;
                    event.calendarIdentifier = calendar->identifier;
                    event.title = step.title;
                    event.startDate = due;
                    // The floor of 5 minutes keeps the end after the start even for a plan that
                    // did not pass through convert. The product is computed in 64 bits.
                    event.endDate = due.addSecs(qint64(std::max(5, step.estimatedMinutes)) * 60);
                    event.notes = QStringLiteral("Planned by Tessaly · ") + plan.title;
                    saved = m_calendar->saveEvent(event, &error);
                }
                lines << (saved
                              ? QString(QStringLiteral("Calendar: ") + step.title)
                              : QString(QStringLiteral("Failed: ") + step.title + QStringLiteral(" (") + error + u')'));
            }
        }
    // The argument is const, so the mark goes on the stored plan with the same id. A plan that is
    // not in the list is executed all the same but leaves no mark.
    for (ActionPlan& p : m_plans)
        if (p.id == plan.id) p.executedAt = now;
    save();
    return lines;
}

// ---- judge ---------------------------------------------------------------------------

JudgeEngine::JudgeEngine(CorvaneAIClient& engine) : m_engine(engine) {}

// The caller gets its draft back when the review brings nothing usable: the verdict then has a
// score and a confidence of 0, no issues, and the draft as the improved text. The strings are
// taken by value because the draft is needed after the suspension.
QCoro::Task<JudgeVerdict> JudgeEngine::review(QString request, QString draft, QString criteria) {
    CorvaneAIClient::Request ask;
    ask.prompt = sanitizeUserText(assistant::prompts::judgeRequest(request, draft, criteria));
    ask.system = assistant::prompts::judgeSystem();
    ask.task = CorvaneAITask::critical;
    // Declared outside the try block so that the last return can use it: it names the real
    // provider if a reply came but held no record, and stays "AI" if the request itself failed.
    QString provider = QStringLiteral("AI");
    try {
        const CorvaneAIResponse response = co_await m_engine.ask(ask);
        provider = response.answeredBy();
        if (const auto cut = cutJSONObject(response.text))
            if (const auto raw = ts::json::decode<RawJudge>(cut->toUtf8())) {
                JudgeVerdict verdict;
                verdict.id = QUuid::createUuid();
                verdict.score = std::clamp(raw->score, 0, 100);
                for (const QString& issue : raw->issues)
                    if (!issue.isEmpty()) verdict.issues << issue;
                // An empty improvement stands for no change, so the draft is passed through.
                verdict.improved = raw->improved.isEmpty() ? draft : raw->improved;
                verdict.confidence = raw->confidence ? std::clamp(*raw->confidence, 0, 100) : 70;
                verdict.judgeProvider = provider;
                co_return verdict;
            }
        TSAppLogger::shared().logWarning(QStringLiteral("Review reply held no record"), TSAppLogger::Category::ai);
    } catch (const ts::CancelledError&) {
        throw;
    } catch (...) {
        TSAppLogger::shared().logWarning(
            QStringLiteral("Review failed: ") + LLMError::shortReason(std::current_exception()),
            TSAppLogger::Category::ai);
    }
    co_return JudgeVerdict{QUuid::createUuid(), 0, {}, draft, 0, provider};
}

// ---- scoring and conflicts ---------------------------------------------------------------

QList<TaskEvaluation> evaluatePendingTasks(SecretaryManager& secretary, const QDateTime& now) {
    // Adds up urgency, impact, effort and fit for each pending task; the sentence explains the
    // urgency part alone. The sums run from 10 + 8 + 5 + 5 = 28 to 45 + 35 + 12 + 8 = 100, so the
    // weights already fill the scale, and the clamp takes effect only if one of them is raised.
    QList<TaskEvaluation> out;
    const QList<SecretaryTask>& tasks = secretary.tasks();
    // The positions are indexes into the task list above, so the secretary must not be changed
    // while the loop runs.
    const QList<qsizetype>& pending = secretary.pendingTaskPositions();
    out.reserve(pending.size());
    for (const qsizetype at : pending) {
        const SecretaryTask& task = tasks[at];
        int urgency = 20;
        QString why = QStringLiteral("Schedule it for later this week.");
        if (task.dueDate) {
            const int days = ts::Calendar::daysBetween(now, *task.dueDate);
            // Compares the moment and comes before the day count, so a task due at 9:00 is overdue
            // at 10:00 the same day and not "due today". From 3 to 14 days ahead none of the
            // branches applies, and the starting 20 with its text remains.
            if (*task.dueDate < now) {
                urgency = 45;
                why = QStringLiteral("Overdue — do it today or drop it.");
            } else if (days == 0) {
                urgency = 40;
                why = QStringLiteral("Due today — do it first.");
            } else if (days <= 2) {
                urgency = 30;
                why = QStringLiteral("Due soon — block time for it.");
            } else if (days > 14) {
                urgency = 10;
                why = QStringLiteral("Not urgent — park it.");
            }
        }
        const int impact = task.priority == TaskPriority::urgent   ? 35
                           : task.priority == TaskPriority::high   ? 28
                           : task.priority == TaskPriority::medium ? 18
                                                                   : 8;
        // A description of more than 200 characters is taken as a sign of larger work and earns
        // fewer points.
        const int effort = task.description && task.description->size() > 200 ? 5 : 12;
        const int fit = task.category == TaskCategory::deadline || task.category == TaskCategory::work ? 8 : 5;
        // An overdue work task of medium priority without a description gets 45 + 18 + 12 + 8 =
        // 83.
        out << TaskEvaluation{task.title, std::clamp(urgency + impact + effort + fit, 0, 100), why};
    }
    // Stable, so tasks with equal scores keep the order of the pending positions.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
    return out;
}

// Looks at the seven days from now, with now included and the horizon itself left out. The issues
// come in a fixed order: overlapping meetings, reminders during a meeting, overdue tasks,
// overloaded days. The overdue check is the one that looks back before now.
QList<CrossTabIssue> SecretaryAgentEngine::detectCrossTabIssues(SecretaryManager& secretary, const QDateTime& now) {
    QList<CrossTabIssue> issues;
    const QDateTime horizon = now.addDays(7);
    QList<Meeting> meetings;
    // A meeting that has already begun is left out as well, because its start lies before now.
    for (const Meeting& m : secretary.meetings())
        if (m.status != MeetingStatus::cancelled && m.startTime >= now && m.startTime < horizon) meetings << m;
    std::sort(meetings.begin(), meetings.end(), [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
    // Relies on the sort above, as each meeting is compared with the next one to start. The
    // duration is in seconds: 3600 from 10:00 ends at 11:00, so a meeting at 10:59 overlaps and
    // one at 11:00 does not.
    for (qsizetype i = 0; i + 1 < meetings.size(); ++i) {
        const QDateTime end = meetings[i].startTime.addSecs(qint64(meetings[i].duration));
        if (meetings[i + 1].startTime < end)
            issues << CrossTabIssue{QStringLiteral("Overlapping meetings"),
                                    meetings[i].title + QStringLiteral(" overlaps ") + meetings[i + 1].title + u' ' +
                                        ts::Formatters::dateTime(meetings[i + 1].startTime, ts::DateStyle::Abbreviated,
                                                                 ts::TimeStyle::Short),
                                    TessalyTab::today};
    }
    for (const SecretaryReminder& r : secretary.reminders()) {
        if (r.isCompleted || r.reminderDate < now || r.reminderDate >= horizon) continue;
        // A reminder at the very start of a meeting counts, one at its end does not. One that
        // falls into two overlapping meetings gives two issues.
        for (const Meeting& m : std::as_const(meetings))
            if (r.reminderDate >= m.startTime && r.reminderDate < m.startTime.addSecs(qint64(m.duration)))
                issues << CrossTabIssue{QStringLiteral("Reminder during a meeting"),
                                        r.title + QStringLiteral(" goes off during ") + m.title, TessalyTab::today};
    }
    // The count is checked first because first() must not be called on an empty list.
    if (const qsizetype overdue = secretary.overdueTaskCount(); overdue > 0)
        issues << CrossTabIssue{
            QStringLiteral("Overdue tasks"),
            QString::number(overdue) +
                (overdue == 1 ? QStringLiteral(" task is overdue: ") : QStringLiteral(" tasks are overdue, oldest: ")) +
                secretary.overdueTasks(1).first().title,
            TessalyTab::today};
    // The map is ordered by date, so overloaded days are reported from the earliest on.
    QMap<QDate, int> dueByDay;
    // The due time is moved into the calendar's time zone before its date is taken; otherwise a
    // task stored in UTC could be counted on the neighbouring day.
    for (const SecretaryTask& t : secretary.tasks())
        if (!t.isCompleted && t.dueDate && *t.dueDate >= now && *t.dueDate < horizon)
            ++dueByDay[t.dueDate->toTimeZone(ts::Calendar::defaultTimeZone()).date()];
    // Six tasks on a day pass and seven are reported. The date is formatted from noon, well away
    // from either midnight.
    for (auto it = dueByDay.cbegin(); it != dueByDay.cend(); ++it)
        if (it.value() > 6)
            issues << CrossTabIssue{
                QStringLiteral("Overloaded day"),
                QString::number(it.value()) + QStringLiteral(" tasks due on ") +
                    ts::Formatters::withSkeleton(ts::Calendar::dateAt(it.key(), 12, 0), QStringLiteral("EEEMMMd")),
                TessalyTab::today};
    return issues;
}

// The first line carries its own line break and join adds another, which leaves a blank line
// before the list. One issue reads "1 thing", two read "2 things".
QString crossTabIssuesReport(const QList<CrossTabIssue>& issues) {
    if (issues.isEmpty()) return QStringLiteral("No conflicts found for the coming week. You're clear.");
    QStringList lines{QStringLiteral("I found %1 thing%2 to sort out this week:\n")
                          .arg(issues.size())
                          .arg(issues.size() == 1 ? QString() : QStringLiteral("s"))};
    for (const CrossTabIssue& issue : issues)
        lines << QStringLiteral("- **") + issue.title + QStringLiteral("** — ") + issue.detail;
    return lines.join(u'\n');
}

#include "moc_AIProductivityService.cpp"
