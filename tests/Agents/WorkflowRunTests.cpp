#include "System/Foundation/Formatters.h"
#include "Tessaly/AI/LLMError.h"
#include "tests/Agents/WorkflowFixture.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace workflow_fixture;
using ts::test::makeMeeting;
using ts::test::makeTask;

namespace workflow_run_tests {

struct WorkflowRunTest : WorkflowFixture {
    // The version number and the one stored workflow are written before makeEngine(), so the
    // engine built here starts with both already in place. A test that wants other stored values
    // has to write them before an engine is made.
    void SetUp() override {
        WorkflowFixture::SetUp();
        preferences.set(WorkflowEngine::templateVersionKey, qint64(3));
        put(QList<Workflow>{userWorkflow(QStringLiteral("Kept"))}, WorkflowEngine::storageKey);
        makeEngine();
    }
    // A workflow of the steps, run with the inputs; the request each AI step sent.
    Outcome runSteps(QList<WorkflowStep> steps, QHash<QString, QString> inputs = {}) {
        return run(userWorkflow(QStringLiteral("Flow"), std::move(steps)), std::move(inputs));
    }
    static QString output(const Outcome& o, int i) {
        return o.execution ? o.execution->stepResults.value(i).output.value_or(QStringLiteral("<none>"))
                           : QStringLiteral("<failed>");
    }
};

// Checks the placeholder values the engine works out itself. The dates are chosen around the
// fixture's clock: day 1 is past, day 6 is the current day and day 8 is still to come.
TEST_F(WorkflowRunTest, AutomaticVariablesFromTheUsersData) {
    QList<SecretaryTask> tasks;
    // With "Late" added below there are 41 tasks, more than the 30 lines expected in
    // pending_tasks. "Late" comes last, so it can't push Task 0 to Task 29 out of the first 30.
    for (int i = 0; i < 40; ++i) tasks << makeTask(QStringLiteral("Task %1").arg(i));
    tasks[0].dueDate = at(8, 9, 0);
    tasks << makeTask(QStringLiteral("Late"), TaskPriority::low, TaskCategory::general, at(1, 9, 0));
    secretary->addTasks(tasks);
    secretary->addMeeting(makeMeeting(QStringLiteral("Standup"), at(6, 11, 30)));
    // A meeting on the next day, there to prove that the meetings value stops at the current day:
    // only "Standup" may appear in it.
    secretary->addMeeting(makeMeeting(QStringLiteral("Tomorrow"), at(7, 11, 30)));

    // An empty profile gives a single space; an input named "date" is overwritten.
    const QHash<QString, QString> vars = engine->variables(
        {{QStringLiteral("date"), QStringLiteral("typed")}, {QStringLiteral("topic"), QStringLiteral("AI")}});
    EXPECT_EQ(vars[QStringLiteral("user_name")], QStringLiteral(" "));
    EXPECT_EQ(vars[QStringLiteral("user_headline")], QString());
    EXPECT_EQ(vars[QStringLiteral("topic")], QStringLiteral("AI"));
    EXPECT_EQ(vars[QStringLiteral("date")],
              ts::Formatters::dateTime(clock, ts::DateStyle::Complete, ts::TimeStyle::Short));
    EXPECT_NE(vars[QStringLiteral("date")], QStringLiteral("typed"));
    const QStringList pending = vars[QStringLiteral("pending_tasks")].split(u'\n');
    ASSERT_EQ(pending.size(), 30);
    EXPECT_EQ(pending[0],
              QStringLiteral("- Task 0 (due ") + ts::Formatters::date(at(8, 9, 0), ts::DateStyle::Abbreviated) + u')');
    // The thirtieth line, index 29, is the last one kept. This task has no due date, so its line
    // ends after the title, without the bracketed part that Task 0 has.
    EXPECT_EQ(pending[29], QStringLiteral("- Task 29"));
    EXPECT_EQ(vars[QStringLiteral("overdue")], QStringLiteral("- Late"));
    EXPECT_EQ(vars[QStringLiteral("meetings")],
              QStringLiteral("- Standup at ") + ts::Formatters::time(at(6, 11, 30), ts::TimeStyle::Short));
    EXPECT_EQ(vars[QStringLiteral("work_signals")], workSignals);
    EXPECT_EQ(vars[QStringLiteral("attention")], attention);

    // The profile changes after the engine was made, so the prompt below proves that it is read
    // when the run starts. With "Ada" and an empty last name the joining space stays, which gives
    // "Ada /Engineer".
    profile.firstName = QStringLiteral("Ada");
    profile.headline = QStringLiteral("Engineer");
    const Outcome o = runSteps({step(WorkflowStepType::aiGenerate, QStringLiteral("{user_name}/{user_headline}"))});
    ASSERT_EQ(ai.requests.size(), 1);
    EXPECT_EQ(ai.requests[0].prompt, QStringLiteral("Ada /Engineer"));
}

TEST_F(WorkflowRunTest, EachAIKindSendsItsPromptAndSystemText) {
    // One AI step and what must reach the client for it. expectedSystem is optional because no
    // system prompt and a blank one differ: an empty text on aiGenerate sends none, while two
    // spaces are sent as they are.
    struct Case {
        WorkflowStepType type;
        QString system;
        QString expectedPrompt;
        std::optional<QString> expectedSystem;
    };
    const QString own = QStringLiteral("Own system");
    // An own system text replaces the built-in one for aiAnalyze and extractActions, but not for
    // aiSummarize, which keeps its fixed text and also puts an instruction and a blank line before
    // the prompt.
    const std::vector<Case> cases{
        {WorkflowStepType::aiGenerate, {}, "Do {x}", std::nullopt},
        {WorkflowStepType::aiGenerate, own, "Do {x}", own},
        {WorkflowStepType::aiGenerate, QStringLiteral("  "), "Do {x}", QStringLiteral("  ")},
        {WorkflowStepType::aiAnalyze,
         {},
         "Do {x}",
         QStringLiteral("Analyze the following content thoroughly and provide structured insights.")},
        {WorkflowStepType::aiAnalyze, own, "Do {x}", own},
        {WorkflowStepType::aiSummarize, own, "Summarize the following concisely:\n\nDo {x}",
         QStringLiteral("You are an expert summarizer. Be concise but complete.")},
        {WorkflowStepType::aiTransform,
         {},
         "Do {x}",
         QStringLiteral("Transform the input as requested. Maintain quality and accuracy.")},
        {WorkflowStepType::translate,
         {},
         "Do {x}",
         QStringLiteral("Translate accurately. Preserve structure and return only the translation.")},
        {WorkflowStepType::extractActions,
         {},
         "Do {x}",
         QStringLiteral("Extract every action item, owner, deadline, priority, and source reference as a clear "
                        "checklist.")},
        {WorkflowStepType::extractActions, own, "Do {x}", own},
    };
    for (const Case& c : cases) {
        ai.requests.clear();
        // The system prompt is sent as written, never filled.
        const Outcome o = runSteps({step(c.type, QStringLiteral("Do {x}\u0007"), c.system)});
        // The prompt was written as "Do {x}" plus the control character U+0007. The expected text
        // lacks that character, so cleaning removed it, while {x} stays because no input has that
        // name. The step type is added to the message since a loop failure wouldn't otherwise tell
        // which row broke.
        ASSERT_EQ(ai.requests.size(), 1) << ts::rawValue(c.type).toStdString();
        const CorvaneAIClient::Request& r = ai.requests[0];
        EXPECT_EQ(r.prompt, c.expectedPrompt) << ts::rawValue(c.type).toStdString();
        EXPECT_EQ(r.system, c.expectedSystem) << ts::rawValue(c.type).toStdString();
        // The remaining request options don't depend on the kind of step. Provider, model,
        // temperature and effort stay unset, so the client is left to choose them.
        EXPECT_FALSE(r.writing);
        EXPECT_EQ(r.task, CorvaneAITask::standard);
        EXPECT_FALSE(r.provider);
        EXPECT_FALSE(r.model);
        EXPECT_TRUE(r.allowFailover);
        EXPECT_EQ(r.maxOutputTokens, 8192);
        EXPECT_FALSE(r.temperature);
        EXPECT_FALSE(r.effort);
        EXPECT_TRUE(r.attachments.isEmpty());
        EXPECT_EQ(output(o, 0), ai.answer);
    }
}

TEST_F(WorkflowRunTest, AStepThatFailsEndsTheRunAndIsRecorded) {
    // A prompt that cleans down to nothing asks nothing.
    Outcome o = runSteps(
        {step(WorkflowStepType::aiAnalyze, QStringLiteral("\u200B<script"), {}, QStringLiteral("Company Research")),
         step(WorkflowStepType::createTask, QStringLiteral("Never"))});
    // The zero-width space and the unfinished tag leave an empty prompt, and the step fails before
    // a request is made. The failure reads the same as for an unreadable answer.
    EXPECT_TRUE(ai.requests.isEmpty());
    EXPECT_EQ(o.error, QStringLiteral("Step 'Company Research' failed: ") + LLMError::unreadableAnswerText());
    ASSERT_EQ(engine->executionHistory().size(), 1);
    const WorkflowExecution& failed = engine->executionHistory()[0];
    EXPECT_EQ(failed.status, ExecutionStatus::failed);
    // Only the failing step has a result, with an error and no output. The createTask step after
    // it never ran, which the empty task list below confirms.
    ASSERT_EQ(failed.stepResults.size(), 1);
    EXPECT_EQ(failed.stepResults[0].error, LLMError::unreadableAnswerText());
    EXPECT_FALSE(failed.stepResults[0].output);
    EXPECT_TRUE(failed.completedAt);
    EXPECT_TRUE(secretary->tasks().isEmpty());
    EXPECT_FALSE(engine->isExecuting());
    EXPECT_FALSE(engine->activeExecution());

    // An engine error arrives in the user's words of the bridged error.
    ai.error = std::make_exception_ptr(LLMError::networkUnavailable());
    o = runSteps({step(WorkflowStepType::aiGenerate, QStringLiteral("Go"), {}, QStringLiteral("Draft"))});
    EXPECT_EQ(o.error, QStringLiteral("Step 'Draft' failed: ") + LLMError::networkUnavailable().errorDescription());
    // Both failed runs are in storage, so a failure is saved just as a finished run is.
    EXPECT_EQ(storedHistory()->size(), 2);
}

TEST_F(WorkflowRunTest, OutputsChainIntoLaterSteps) {
    int n = 0;
    // The answers are numbered by call, "out0 {date}" then "out1 {date}". The text {date} is put
    // in on purpose: it names a variable that has a value, so a second round of filling would
    // replace it and show up in the prompts below.
    ai.reply = [&](const CorvaneAIClient::Request&) { return QStringLiteral("out%1 {date}").arg(n++); };
    const Outcome o = runSteps(
        {step(WorkflowStepType::aiGenerate, QStringLiteral("{contact_name} first")),
         step(WorkflowStepType::aiGenerate, QStringLiteral("A={step_0_output} B={previous_output}")),
         step(WorkflowStepType::aiGenerate, QStringLiteral("{step_0_output}|{step_1_output}|{previous_output}"))});
    ASSERT_EQ(ai.requests.size(), 3);
    // A placeholder without a value reaches the AI as written; an inserted output is not filled again.
    EXPECT_EQ(ai.requests[0].prompt, QStringLiteral("{contact_name} first"));
    // In the second step the first step is also the previous one, so both placeholders give out0.
    // In the third they part: step_0_output is still out0, while step_1_output and previous_output
    // are out1.
    EXPECT_EQ(ai.requests[1].prompt, QStringLiteral("A=out0 {date} B=out0 {date}"));
    EXPECT_EQ(ai.requests[2].prompt, QStringLiteral("out0 {date}|out1 {date}|out1 {date}"));
    ASSERT_TRUE(o.execution);
    EXPECT_EQ(o.execution->status, ExecutionStatus::completed);
    EXPECT_EQ(o.execution->stepResults.size(), 3);
    EXPECT_EQ(o.execution->workflowName, QStringLiteral("Flow"));
}

TEST_F(WorkflowRunTest, SaveDocumentTitlesAndContent) {
    const QString long150 = QString(150, u'x');
    // A saveDocument step takes its title from its prompt. afterAI tells whether an AI step runs
    // first, and that decides the content: the AI's answer if there is one, else the filled prompt
    // itself.
    struct Case {
        QString prompt;
        bool afterAI;
        QString title;
        QString content;
    };
    ai.answer = QStringLiteral("The **report** body");
    // A prompt of white space falls back to "Workflow Result", and 150 characters are cut to 100.
    // In the last row {topic} is filled before the text serves as both title and content.
    const std::vector<Case> cases{
        {QStringLiteral(" \n\t"), true, QStringLiteral("Workflow Result"), ai.answer},
        {long150, true, QString(100, u'x'), ai.answer},
        {QStringLiteral("Report \u2014 {topic}"), false, QStringLiteral("Report \u2014 Tea"),
         QStringLiteral("Report \u2014 Tea")},
    };
    for (const Case& c : cases) {
        QList<WorkflowStep> steps;
        if (c.afterAI) steps << step(WorkflowStepType::aiGenerate, QStringLiteral("Write"));
        steps << step(WorkflowStepType::saveDocument, c.prompt);
        const Outcome o = runSteps(steps, {{QStringLiteral("topic"), QStringLiteral("Tea")}});
        // The save step is the last one, at index 1 after an AI step and index 0 without one. It
        // reports the final title, after the fallback or the cut.
        EXPECT_EQ(output(o, int(steps.size()) - 1), QStringLiteral("Saved to Documents: ") + c.title);
        ASSERT_FALSE(drafts->drafts().isEmpty());
        // Drafts from earlier rows are still there, so reading the first one also relies on the
        // newest draft standing in front.
        const DocumentDraft& d = drafts->drafts().first();
        EXPECT_EQ(d.title, c.title);
        EXPECT_EQ(d.content, c.content);
        EXPECT_EQ(d.category, QStringLiteral("Workflow"));
        EXPECT_EQ(d.status, DocumentStatus::draft);
        EXPECT_FALSE(d.templateId);
        EXPECT_EQ(d.outputFormat, QStringLiteral("PDF Document"));
        EXPECT_EQ(d.documentStyle, QStringLiteral("Professional"));
        EXPECT_EQ(d.version, 1);
        EXPECT_EQ(d.wordCount, c.content.split(u' ').size());
        EXPECT_EQ(d.createdAt, clock);
        // The draft has its own file beside the index.
        EXPECT_TRUE(QFile::exists(QDir(drafts->draftsDirectory()).filePath(DocumentDraftManager::draftFileName(d.id))));
    }
}

TEST_F(WorkflowRunTest, TasksAndRemindersAreAdded) {
    const Outcome o = runSteps({step(WorkflowStepType::createTask, QStringLiteral("Submit to {company}")),
                                step(WorkflowStepType::createReminder, QStringLiteral("Follow up {company}"))},
                               {{QStringLiteral("company"), QStringLiteral("Contoso")}});
    EXPECT_EQ(output(o, 0), QStringLiteral("Task created: Submit to Contoso"));
    EXPECT_EQ(output(o, 1), QStringLiteral("Reminder set: Follow up Contoso"));

    ASSERT_EQ(secretary->tasks().size(), 1);
    const SecretaryTask& t = secretary->tasks()[0];
    EXPECT_EQ(t.title, QStringLiteral("Submit to Contoso"));
    EXPECT_EQ(t.priority, TaskPriority::medium);
    EXPECT_EQ(t.category, TaskCategory::general);
    // One check for three fields: it fails if the due date or the description is set or the task
    // is already done. The step has only a title to give.
    EXPECT_FALSE(t.dueDate || t.description || t.isCompleted);
    EXPECT_EQ(storedTasks()->size(), 1);

    ASSERT_EQ(secretary->reminders().size(), 1);
    const SecretaryReminder& r = secretary->reminders()[0];
    EXPECT_EQ(r.title, QStringLiteral("Follow up Contoso"));
    // 86400 seconds is one day, counted from the fixture's clock and not from the real time, so
    // the comparison can be exact.
    EXPECT_EQ(r.reminderDate, clock.addSecs(86400));
    EXPECT_EQ(r.repeatInterval, RepeatInterval::none);
    EXPECT_FALSE(r.notes || r.isCompleted);
    EXPECT_FALSE(stored(SecretaryManager::remindersKey).isEmpty());
    const auto pending = center->pendingNotificationRequests();
    ASSERT_EQ(pending.size(), 1);
    // The notification carries the reminder's own id as text, which ties the two together. Its
    // title is fixed, and the reminder's title becomes the body.
    EXPECT_EQ(pending[0].identifier, ts::json::uuidText(r.id));
    EXPECT_EQ(pending[0].content.title, QStringLiteral("Reminder"));
    EXPECT_EQ(pending[0].content.body, QStringLiteral("Follow up Contoso"));
}

TEST_F(WorkflowRunTest, DelaysReadTheirSeconds) {
    // Prompt, milliseconds asked for, and reported text. Text that isn't a finite number of zero
    // or more falls back to one second; " 2" does too, because of its leading space. Zero is valid
    // and still asks for a wait of 0. 1e9 seconds would be 1e12 milliseconds, beyond INT_MAX
    // (2147483647), so it is held there, while 2147483 seconds still fits.
    const std::vector<std::tuple<const char*, int, const char*>> cases{
        {"2.5", 2500, "Waited 2.5 seconds"},
        {"abc", 1000, "Waited 1.0 seconds"},
        {" 2", 1000, "Waited 1.0 seconds"},
        {"-1", 1000, "Waited 1.0 seconds"},
        {"1e400", 1000, "Waited 1.0 seconds"},
        {"nan", 1000, "Waited 1.0 seconds"},
        {"3", 3000, "Waited 3.0 seconds"},
        {"0", 0, "Waited 0.0 seconds"},
        // Beyond the longest wait a timer takes: that wait, and it is what the step reports.
        {"1e9", INT_MAX, "Waited 2147483.647 seconds"},
        {"1e20", INT_MAX, "Waited 2147483.647 seconds"},
        {"2147483.647", INT_MAX, "Waited 2147483.647 seconds"},
        {"2147483", 2147483000, "Waited 2147483.0 seconds"},
    };
    for (const auto& [prompt, msecs, text] : cases) {
        sleeps.clear();
        const Outcome o = runSteps({step(WorkflowStepType::delay, QString::fromUtf8(prompt))});
        // The longest wait is nearly 25 days, so the test compares the wait that was requested,
        // not time passed. Comparing the whole list also proves that the step slept exactly once.
        EXPECT_EQ(sleeps, QList<int>{msecs}) << prompt;
        EXPECT_EQ(output(o, 0), QString::fromUtf8(text)) << prompt;
    }
}

// A conditional step looks for its text in the previous output, ignoring case, and reports the
// result. Later steps run either way, even after "Condition not met: skipping".
TEST_F(WorkflowRunTest, ConditionsNeverSkip) {
    ai.answer = QStringLiteral("The budget is APPROVED.");
    Outcome o = runSteps({step(WorkflowStepType::aiGenerate, QStringLiteral("Check")),
                          step(WorkflowStepType::conditional, QStringLiteral("Approved")),
                          step(WorkflowStepType::aiGenerate, QStringLiteral("Then {previous_output}"))});
    EXPECT_EQ(output(o, 1), QStringLiteral("Condition met: proceeding"));
    // The condition's own message is now the previous output, so the step after it no longer gets
    // the AI's answer through {previous_output}.
    EXPECT_EQ(ai.requests.last().prompt, QStringLiteral("Then Condition met: proceeding"));

    o = runSteps({step(WorkflowStepType::aiGenerate, QStringLiteral("Check")),
                  step(WorkflowStepType::conditional, QStringLiteral("rejected")),
                  step(WorkflowStepType::createTask, QStringLiteral("After: {previous_output}"))});
    EXPECT_EQ(output(o, 1), QStringLiteral("Condition not met: skipping"));
    EXPECT_EQ(output(o, 2), QStringLiteral("Task created: After: Condition not met: skipping"));
}

TEST_F(WorkflowRunTest, HistoryKeepsFiftyCompletedRuns) {
    const Workflow empty = userWorkflow(QStringLiteral("Empty"));
    // A workflow without steps completes at once, which makes it a cheap way to fill the history.
    // 51 runs are one more than the limit of 50.
    for (int i = 0; i < 51; ++i) run(empty);
    EXPECT_EQ(engine->executionHistory().size(), 50);
    ASSERT_TRUE(storedHistory());
    EXPECT_EQ(storedHistory()->size(), 50);
    EXPECT_TRUE(engine->executionHistory()[0].stepResults.isEmpty());
    EXPECT_EQ(engine->executionHistory()[0].status, ExecutionStatus::completed);

    // A failure goes in front without a trim; the next completed run trims.
    ai.error = std::make_exception_ptr(LLMError::invalidResponse());
    runSteps({step(WorkflowStepType::aiGenerate, QStringLiteral("x"))});
    EXPECT_EQ(engine->executionHistory().size(), 51);
    EXPECT_EQ(engine->executionHistory()[0].status, ExecutionStatus::failed);
    // The history goes from 51 to 52 with this run and is then cut to 50, so two old entries leave
    // and the failure moves to index 1. ai.error is still set, but a workflow without steps asks
    // the AI nothing.
    const QUuid newest = run(empty).execution->id;
    EXPECT_EQ(engine->executionHistory().size(), 50);
    EXPECT_EQ(engine->executionHistory()[0].id, newest);
    EXPECT_EQ(engine->executionHistory()[1].status, ExecutionStatus::failed);
}

TEST_F(WorkflowRunTest, AStopDuringADelayIsRecordedAsCancelled) {
    // Held delays don't finish by themselves, so the cancellation is what ends this run.
    holdDelays = true;
    ts::CancellationSource source;
    bool wasExecuting = false;
    // Runs while the delay step is under way, the moment to see that the engine reports an active
    // execution. The cancel is posted through the event loop, so it arrives after this callback
    // has returned and the wait has begun.
    onDelay = [&] {
        wasExecuting = engine->isExecuting() && engine->activeExecution().has_value();
        QTimer::singleShot(0, [&] { source.cancel(); });
    };
    const Outcome o =
        run(userWorkflow(QStringLiteral("Stopped"), {step(WorkflowStepType::createTask, QStringLiteral("First")),
                                                     step(WorkflowStepType::delay, QStringLiteral("30")),
                                                     step(WorkflowStepType::createTask, QStringLiteral("Never"))}),
            {}, source.token());
    EXPECT_TRUE(wasExecuting);
    EXPECT_TRUE(o.cancelled);
    EXPECT_FALSE(engine->isExecuting());
    EXPECT_FALSE(engine->activeExecution());
    ASSERT_EQ(engine->executionHistory().size(), 1);
    const WorkflowExecution& e = engine->executionHistory()[0];
    EXPECT_EQ(e.status, ExecutionStatus::cancelled);
    EXPECT_EQ(e.workflowName, QStringLiteral("Stopped"));
    // The interrupted delay leaves no result; only the finished step before it is recorded. Its
    // task isn't taken back either, as the count below shows.
    ASSERT_EQ(e.stepResults.size(), 1);
    EXPECT_EQ(e.stepResults[0].output, QStringLiteral("Task created: First"));
    EXPECT_TRUE(e.completedAt);
    EXPECT_EQ(storedHistory(), engine->executionHistory());
    EXPECT_EQ(secretary->tasks().size(), 1);

    // Stopped before it starts: nothing runs, the stop is recorded.
    const Outcome early =
        run(userWorkflow(QStringLiteral("Early"), {step(WorkflowStepType::createTask, QStringLiteral("No"))}), {},
            source.token());
    // The token comes from the source cancelled above, so it is already stopped when this run
    // begins. The task count stays at 1.
    EXPECT_TRUE(early.cancelled);
    EXPECT_EQ(secretary->tasks().size(), 1);
    EXPECT_EQ(engine->executionHistory()[0].workflowName, QStringLiteral("Early"));
    EXPECT_TRUE(engine->executionHistory()[0].stepResults.isEmpty());
}

TEST_F(WorkflowRunTest, ARunChangesNoWorkflow) {
    // A copy, so that the later comparison sets the workflow from before the run against the
    // engine's current one. This is the "Kept" workflow stored in SetUp.
    const Workflow before = engine->workflows()[0];
    const Outcome o = run(before);
    ASSERT_TRUE(o.execution);
    EXPECT_EQ(o.execution->workflowId, before.id);
    EXPECT_EQ(o.execution->startedAt, clock);
    EXPECT_EQ(engine->workflows()[0], before);
    // The execution handed to the caller and the one at the front of the history must agree in
    // full, not just in id.
    EXPECT_EQ(engine->executionHistory()[0], *o.execution);
}

}  // namespace workflow_run_tests
