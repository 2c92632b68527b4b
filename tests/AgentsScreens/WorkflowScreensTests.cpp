/*
 * Drives the workflow hub, detail, execution and creation widgets and checks both what they show
 * and what the engine then holds. A test first prepares an engine, either with the built-in
 * catalogue or with a hand-made list, then builds a view on it and works through clicks, key
 * presses or the view's own methods. Changes made through the screens are read back from the
 * engine and, in several tests, from the stored copy as well. Runs finish through the event loop,
 * so those tests wait on a visible condition before they check results. Widgets inside a view are
 * often looked up by object name, which makes those names part of what is tested.
 */
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/Agents/Screens/WorkflowViews.h"
#include "Tessaly/Agents/WorkflowModels.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Design/SymbolTable.h"
#include "tests/Agents/WorkflowFixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

using namespace workflow_fixture;

namespace workflow_screens_tests {

// Adds to the base fixture what the screen tests need: two ways to get an engine, a lookup by
// template name, and builders for executions and step results with fixed values, so that the
// expected texts can be written out literally.
struct WorkflowScreensTest : WorkflowFixture {
    // The catalogue as a first start builds it.
    WorkflowEngine& catalogueEngine() { return makeEngine(); }
    // Only the given workflows, stored at the current catalogue version.
    WorkflowEngine& engineWith(const QList<Workflow>& workflows) {
        // The list and its version are written before the engine is made, so it starts from them.
        // A test that writes to the store after this point has to run the store's reloaders, as
        // the history test does.
        put(workflows, WorkflowEngine::storageKey);
        // The 3 is a literal and has to move together with the engine's catalogue version. Callers
        // count on nothing being added to their list: one expects exactly A, T, B, C, D after an
        // undo, another exactly two catalogue rows.
        preferences.set(WorkflowEngine::templateVersionKey, qint64(3));
        return makeEngine();
    }
    // Returns a copy of the first template with this name, so the caller's value doesn't change
    // when the engine's list does. A name that isn't found marks the test as failed but lets it go
    // on with a default workflow.
    static Workflow templateNamed(WorkflowEngine& e, const QString& name) {
        for (const Workflow& w : e.templates())
            if (w.name == name) return w;
        // A fatal ASSERT contains a plain return and can't be used in a function that returns a
        // value, so the failure is recorded here and an empty workflow is returned separately.
        ADD_FAILURE() << "no template " << name.toStdString();
        return {};
    }
    // Shows the view and handles the pending events, because isVisible() on a child is false until
    // its window is shown. Tests that check visibility or send keys to a list call this first.
    template <typename View>
    static void show(View& view, int width = 620, int height = 860) {
        view.resize(width, height);
        view.show();
        QApplication::processEvents();
    }
    // Builds a run with a fixed UTC start, so the duration depends on the seconds alone: 3 sets
    // the end 3000 ms later, 0.04 sets it 40 ms later. Without seconds the end stays unset, which
    // is how a run still in progress is represented.
    static WorkflowExecution execution(ExecutionStatus status, std::optional<double> seconds,
                                       const QString& name = QStringLiteral("Run")) {
        WorkflowExecution e;
        e.workflowName = name;
        e.status = status;
        e.startedAt = QDateTime(QDate(2024, 5, 6), QTime(9, 0), Qt::UTC);
        if (seconds) e.completedAt = e.startedAt.addMSecs(qint64(*seconds * 1000));
        return e;
    }
    // Output and error are optionals because the detail view treats a missing text and an empty
    // one differently: QString() means present but empty, std::nullopt means there was none.
    static StepResult result(const QString& name, ExecutionStatus status, std::optional<QString> output,
                             std::optional<QString> error = std::nullopt) {
        StepResult r;
        r.stepName = name;
        r.status = status;
        r.output = std::move(output);
        r.error = std::move(error);
        r.duration = 12.36;
        return r;
    }
};

TEST_F(WorkflowScreensTest, TheHubListsTemplatesByCategory) {
    WorkflowEngine& e = catalogueEngine();
    WorkflowHubView hub(e, QStringLiteral("Tools"));
    show(hub);
    // The tester stays connected to the model while it lives, so later changes are checked too. In
    // Fatal mode an inconsistency ends the whole test program instead of failing one expectation.
    QAbstractItemModelTester tester(hub.catalogueModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QStringList sections;
    for (WorkflowCategory c : hub.catalogueModel()->sections()) sections << ts::rawValue(c);
    // The order matters as well as the content. General is a category too, but it has no section
    // here because a category without templates gets no header.
    EXPECT_EQ(sections, (QStringList{"Career", "Secretary", "Productivity", "Writing", "Networking", "Documents",
                                     "Finance", "Legal"}));
    int cards = 0;
    for (int row = 0; row < hub.catalogueModel()->rowCount(); ++row) {
        const QModelIndex i = hub.catalogueModel()->index(row);
        // Headers and cards are rows of one flat model, so the headers are skipped before
        // counting.
        if (i.data(WorkflowCatalogueModel::IsHeaderRole).toBool()) continue;
        ++cards;
        EXPECT_TRUE(i.data(WorkflowCatalogueModel::IsTemplateRole).toBool());
    }
    EXPECT_EQ(cards, 16);
    // Both empty states on a first start.
    ts::test::saveScreenshot(hub, QStringLiteral("workflow-hub-templates"));
    // A page that isn't the current tab reports its children as not visible, so the tab is
    // switched before its empty state is checked.
    hub.tabs()->setCurrentIndex(WorkflowHubView::mineTab);
    EXPECT_TRUE(hub.mineEmptyState()->isVisible());
    EXPECT_FALSE(hub.mineList()->isVisible());
    hub.tabs()->setCurrentIndex(WorkflowHubView::historyTab);
    EXPECT_TRUE(hub.historyEmptyState()->isVisible());

    // A run that ends while History shows comes up on top.
    const Workflow empty = userWorkflow(QStringLiteral("Just finished"));
    run(empty);
    EXPECT_TRUE(hub.historyList()->isVisible());
    EXPECT_EQ(hub.historyModel()->index(0).data(ExecutionHistoryModel::NameRole), QStringLiteral("Just finished"));

    // Every symbol the screens draw resolves.
    QStringList symbols{"flowchart",
                        "plus.circle.fill",
                        "gearshape.2",
                        "clock.arrow.circlepath",
                        "arrow.right.circle",
                        "chevron.right",
                        "text.badge.plus",
                        "play.fill",
                        "stop.fill",
                        "doc.on.doc",
                        "exclamationmark.triangle",
                        "xmark",
                        "checkmark",
                        "plus.circle",
                        "chevron.up",
                        "chevron.down",
                        "trash"};
    // The list above holds names written out by hand. Template icons, category symbols and step
    // type symbols are collected from the data and the enums, so a newly added one is checked
    // without a change here.
    for (const Workflow& w : e.templates()) symbols << w.icon;
    for (WorkflowCategory c : ts::allCases<WorkflowCategory>()) symbols << ts::symbolName(c);
    for (WorkflowStepType t : ts::allCases<WorkflowStepType>()) symbols << ts::symbolName(t);
    for (const QString& s : symbols) EXPECT_TRUE(ts::design::hasMaterialIcon(s)) << s.toStdString();
}

// One plain workflow is copied twice to vary one thing at a time: the second has been run three
// times and is filed under Career, the third is a template and belongs in the catalogue instead of
// the user's list.
TEST_F(WorkflowScreensTest, RowsAndCardsReadTheirCounts) {
    Workflow once = userWorkflow(QStringLiteral("Once"), {step(WorkflowStepType::delay, QStringLiteral("1"))});
    Workflow ran = once;
    // Copying keeps the id, so each copy gets a new one to remain a separate workflow in the
    // engine.
    ran.id = QUuid::createUuid();
    ran.name = QStringLiteral("Ran");
    ran.runCount = 3;
    ran.category = WorkflowCategory::career;
    // Copied from the first workflow and not from the second, so it keeps the General category and
    // a run count of zero.
    Workflow tmpl = once;
    tmpl.id = QUuid::createUuid();
    tmpl.isTemplate = true;
    WorkflowEngine& e = engineWith({once, ran, tmpl});
    WorkflowHubView hub(e, {});
    QAbstractItemModelTester tester(hub.mineModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto mine = [&](int row, int role) { return hub.mineModel()->index(row).data(role).toString(); };
    // The number is put in front of a fixed word, so a single step reads "1 steps". A run count of
    // 0 gives an empty text, while 3 gives "×3".
    EXPECT_EQ(mine(0, UserWorkflowListModel::DetailRole), QStringLiteral("1 steps \u2022 General"));
    EXPECT_EQ(mine(0, UserWorkflowListModel::RunCountRole), QString());
    EXPECT_EQ(mine(1, UserWorkflowListModel::DetailRole), QStringLiteral("1 steps \u2022 Career"));
    EXPECT_EQ(mine(1, UserWorkflowListModel::RunCountRole), QStringLiteral("\u00D73"));
    hub.selectTab(WorkflowHubView::mineTab);
    show(hub);
    ts::test::saveScreenshot(hub, QStringLiteral("workflow-hub-mine"));
    // Fatal, because the next line reads row 1. Only the third workflow is a template, so there is
    // a single section.
    ASSERT_EQ(hub.catalogueModel()->rowCount(), 2);  // the General header and its card
    EXPECT_EQ(hub.catalogueModel()->index(1).data(WorkflowCatalogueModel::StepsTextRole), QStringLiteral("1 steps"));
}

TEST_F(WorkflowScreensTest, DeletingFromMyWorkflowsRemovesExactlyTheRowsAndUndoes) {
    QList<Workflow> four;
    for (const char* name : {"A", "B", "C", "D"}) four << userWorkflow(QString::fromLatin1(name));
    Workflow tmpl = userWorkflow(QStringLiteral("T"));
    tmpl.isTemplate = true;
    // The template sits between A and B on purpose, so rows in the user's list differ from
    // positions in the engine: B is row 1 but position 2, D is row 3 but position 4. Rows 3 and 1
    // must remove D and B; taken as engine positions they would remove C and T.
    WorkflowEngine& e = engineWith({four[0], tmpl, four[1], four[2], four[3]});
    QWidget window;
    // The undo stack is made on the window and the hub is placed inside that same window, before
    // anything is deleted. The window is also the hub's parent and deletes it at the end of the
    // test.
    QUndoStack* undo = ts::design::makeUndoStack(&window);
    auto* hub = new WorkflowHubView(e, {}, &window);
    hub->selectTab(WorkflowHubView::mineTab);
    show(window);

    // The rows are passed in descending order, which differs from the order in which the list
    // shows them.
    hub->deleteMine({3, 1});
    QStringList left;
    for (const Workflow& w : e.workflows()) left << w.name;
    EXPECT_EQ(left, (QStringList{"A", "T", "C"}));
    EXPECT_EQ(storedWorkflows(), e.workflows());
    // A single undo brings back both rows, each at its old place: B returns between T and C, and D
    // to the end.
    undo->undo();
    left.clear();
    for (const Workflow& w : e.workflows()) left << w.name;
    EXPECT_EQ(left, (QStringList{"A", "T", "B", "C", "D"}));

    // The Delete key removes the selected rows; the last one brings the empty state.
    hub->mineList()->setFocus();
    // Selects the four user workflows. The template isn't a row of this list and therefore isn't
    // part of the deletion.
    hub->mineList()->selectAll();
    QTest::keyClick(hub->mineList(), Qt::Key_Delete);
    EXPECT_TRUE(e.userWorkflows().isEmpty());
    EXPECT_TRUE(hub->mineEmptyState()->isVisible());
    ts::test::saveScreenshot(*hub, QStringLiteral("workflow-hub-mine-empty"));
}

// Stores one run for each status, then checks the text, colour and duration of its row and opens
// the first one.
TEST_F(WorkflowScreensTest, HistoryRowsShowStatusAndDuration) {
    WorkflowEngine& e = engineWith({});
    struct Case {
        ExecutionStatus status;
        std::optional<double> seconds;
        QColor colour;
        QString duration;
    };
    // Durations are shown with one decimal: 12.36 becomes "12.4s", 0.04 becomes "0.0s" and 3
    // becomes "3.0s". The running case has no end time, so its text is empty, which is different
    // from "0.0s".
    const std::vector<Case> cases{
        {ExecutionStatus::completed, 12.36, ts::design::systemGreen(), QStringLiteral("12.4s")},
        {ExecutionStatus::failed, 0.04, ts::design::systemRed(), QStringLiteral("0.0s")},
        {ExecutionStatus::cancelled, 3, ts::design::systemOrange(), QStringLiteral("3.0s")},
        {ExecutionStatus::running, std::nullopt, ts::design::systemBlue(), QString()},
    };
    QList<WorkflowExecution> history;
    // The status text doubles as the workflow name, which tells the rows apart in the screenshot.
    for (const Case& c : cases) history << execution(c.status, c.seconds, ts::rawValue(c.status));
    put(history, WorkflowEngine::historyKey);
    // The engine was made before the history was written, so the new list reaches it through the
    // reloaders.
    store.runReloaders();
    ASSERT_EQ(e.executionHistory().size(), 4);
    WorkflowHubView hub(e, {});
    QAbstractItemModelTester tester(hub.historyModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Row i is compared with case i, so this also checks that the stored order is kept, with the
    // first stored run on top.
    for (int i = 0; i < 4; ++i) {
        const QModelIndex row = hub.historyModel()->index(i);
        EXPECT_EQ(row.data(ExecutionHistoryModel::StatusTextRole), ts::rawValue(cases[size_t(i)].status));
        EXPECT_EQ(row.data(ExecutionHistoryModel::StatusColorRole).value<QColor>(), cases[size_t(i)].colour);
        EXPECT_EQ(row.data(ExecutionHistoryModel::DurationTextRole).toString(), cases[size_t(i)].duration);
    }
    hub.selectTab(WorkflowHubView::historyTab);
    show(hub);
    ts::test::saveScreenshot(hub, QStringLiteral("workflow-hub-history"));
    hub.openExecution(0);
    // This check must pass before the static_cast on the next line is valid.
    ASSERT_TRUE(qobject_cast<ExecutionDetailView*>(hub.pushedPage()));
    EXPECT_EQ(static_cast<ExecutionDetailView*>(hub.pushedPage())->execution(), history[0]);
}

// The placeholders in a workflow's prompts decide which fields the detail shows. Four workflows
// cover several keys, a key with an underscore, no keys at all, and the filling in of samples.
TEST_F(WorkflowScreensTest, TheDetailAsksForTheInputsOfItsPrompts) {
    WorkflowEngine& e = catalogueEngine();
    WorkflowDetailView content(templateNamed(e, QStringLiteral("Content Creation Pipeline")), e);
    // The keys are expected in alphabetical order, and the labels and placeholders below are
    // compared in that same order.
    EXPECT_EQ(content.inputKeys(), (QStringList{"audience", "format", "tone", "topic"}));
    QStringList labels, placeholders;
    for (const QString& key : content.inputKeys()) {
        labels << content.findChild<QLabel*>(QStringLiteral("label_") + key)->text();
        placeholders << content.inputField(key)->placeholderText();
    }
    EXPECT_EQ(labels, (QStringList{"Audience", "Format", "Tone", "Topic"}));
    EXPECT_EQ(placeholders, (QStringList{"Enter audience...", "Enter format...", "Enter tone...", "Enter topic..."}));
    ASSERT_TRUE(content.templateButton());

    WorkflowDetailView job(templateNamed(e, QStringLiteral("Job Application Package")), e);
    // The object name keeps the raw key, while the shown texts turn the underscore into a space:
    // job_description becomes "Job Description" in the label and "job description" in the
    // placeholder.
    EXPECT_EQ(job.findChild<QLabel*>(QStringLiteral("label_job_description"))->text(),
              QStringLiteral("Job Description"));
    EXPECT_EQ(job.inputField(QStringLiteral("job_description"))->placeholderText(),
              QStringLiteral("Enter job description..."));

    WorkflowDetailView briefing(templateNamed(e, QStringLiteral("Daily Executive Briefing")), e);
    // With no input to ask for, the section isn't created at all, so the pointer is null.
    EXPECT_FALSE(briefing.inputsSection());

    // Samples fill only the empty fields; a key missing from the table gets a made-up one.
    WorkflowDetailView due(userWorkflow(QStringLiteral("Due"), {step(WorkflowStepType::createTask,
                                                                     QStringLiteral("{due_date} {topic} {tone}"))}),
                           e);
    // Only topic and tone are typed in, and due_date is left empty. The single space in tone
    // counts as filled, so the samples must leave it alone.
    QTest::keyClicks(due.inputField(QStringLiteral("topic")), QStringLiteral("Mine"));
    QTest::keyClicks(due.inputField(QStringLiteral("tone")), QStringLiteral(" "));
    due.useSampleInputs();
    EXPECT_EQ(due.inputs().value(QStringLiteral("due_date")), QStringLiteral("Sample due date"));
    EXPECT_EQ(due.inputField(QStringLiteral("due_date"))->text(), QStringLiteral("Sample due date"));
    EXPECT_EQ(due.inputs().value(QStringLiteral("topic")), QStringLiteral("Mine"));
    EXPECT_EQ(due.inputs().value(QStringLiteral("tone")), QStringLiteral(" "));
    // After the first call no field is empty, so a second call has nothing to change.
    const auto before = due.inputs();
    due.useSampleInputs();
    EXPECT_EQ(due.inputs(), before);

    content.useSampleInputs();
    // This key has an entry in the sample table; a key without one would have read "Sample
    // format".
    EXPECT_EQ(content.inputs().value(QStringLiteral("format")), QStringLiteral("LinkedIn article"));
    show(content);
    ts::test::saveScreenshot(content, QStringLiteral("workflow-detail-template"));
}

TEST_F(WorkflowScreensTest, RunShowsTheResultOrTheError) {
    WorkflowEngine& e = engineWith({});
    ai.answer = QStringLiteral("A **bold** plan");
    WorkflowDetailView view(
        userWorkflow(QStringLiteral("Plan"),
                     {step(WorkflowStepType::aiGenerate, QStringLiteral("Plan {topic}"), {}, QStringLiteral("Draft"))}),
        e);
    show(view);
    QTest::keyClicks(view.inputField(QStringLiteral("topic")), QStringLiteral("launch"));
    view.runButton()->click();
    // The click only starts the run. The sheet appears when the run has ended, so the test has to
    // keep the event loop going until then.
    ASSERT_TRUE(ts::test::waitUntil([&] { return view.resultSheet() != nullptr; }));
    // The typed value has replaced the placeholder in the request: "Plan {topic}" with "launch"
    // becomes "Plan launch".
    EXPECT_EQ(ai.requests.last().prompt, QStringLiteral("Plan launch"));
    EXPECT_FALSE(view.errorLabel()->isVisible());
    EXPECT_TRUE(view.runButton()->isVisible());
    auto* detail = view.resultSheet()->findChild<ExecutionDetailView*>();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->execution().stepResults[0].output, ai.answer);
    view.resultSheet()->findChild<QPushButton*>(QStringLiteral("done"))->click();
    // The sheet goes away through the event loop, so its end is waited for. It also has to be gone
    // before the failing run, or the later check for no sheet would prove nothing.
    ASSERT_TRUE(ts::test::waitUntil([&] { return view.resultSheet() == nullptr; }));
    // The result outlives the sheet that showed it.
    EXPECT_TRUE(view.executionResult());

    // A failing step: its text in the error box, no sheet.
    ai.error = std::make_exception_ptr(LLMError::invalidResponse());
    view.runButton()->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view.isRunning(); }));
    // The message names the step and then gives the error's own text, so the step name "Draft" set
    // above shows up here.
    EXPECT_EQ(view.errorLabel()->text(), QStringLiteral("Step 'Draft' failed: ") + LLMError::unreadableAnswerText());
    EXPECT_TRUE(view.errorLabel()->isVisible());
    EXPECT_FALSE(view.resultSheet());
    ts::test::saveScreenshot(view, QStringLiteral("workflow-detail-failed"));
}

TEST_F(WorkflowScreensTest, StopKeepsWhatWasDone) {
    WorkflowEngine& e = engineWith({});
    // The run has to be still inside its delay step when Stop is clicked, so the delay is held
    // open instead of ending by itself.
    holdDelays = true;
    WorkflowDetailView view(
        userWorkflow(QStringLiteral("Slow"), {step(WorkflowStepType::createTask, QStringLiteral("T")),
                                              step(WorkflowStepType::delay, QStringLiteral("60"))}),
        e);
    show(view);
    // The zero timer lets the click arrive from the event loop, after the call that began the
    // delay has returned, and not from within it. The button is the timer's context object, so no
    // click is delivered once it is gone. The hook is set before the run starts, or the delay
    // would begin without it.
    onDelay = [&] { QTimer::singleShot(0, view.stopButton(), &QPushButton::click); };
    view.runButton()->click();
    // click() has returned while the run is still going, so Stop is already visible before any
    // waiting.
    EXPECT_TRUE(view.stopButton()->isVisible());
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view.isRunning(); }));
    EXPECT_EQ(view.errorLabel()->text(), WorkflowDetailView::stoppedMessage);
    EXPECT_TRUE(view.runButton()->isVisible());
    EXPECT_FALSE(view.stopButton()->isVisible());
    EXPECT_FALSE(view.resultSheet());
    ASSERT_EQ(e.executionHistory().size(), 1);
    EXPECT_EQ(e.executionHistory()[0].status, ExecutionStatus::cancelled);
    // The finished task step is kept, and the interrupted delay adds no result of its own, hence
    // one result out of two steps.
    EXPECT_EQ(e.executionHistory()[0].stepResults.size(), 1);
}

TEST_F(WorkflowScreensTest, UseAsTemplateCopiesFirst) {
    WorkflowEngine& e = catalogueEngine();
    const Workflow tmpl = templateNamed(e, QStringLiteral("Vendor Comparison"));
    WorkflowDetailView view(tmpl, e);
    // The second click copies the template again. It neither reuses the first copy nor copies that
    // copy, so both names end in a single "(Copy)".
    view.templateButton()->click();
    view.templateButton()->click();
    const QList<Workflow> mine = e.userWorkflows();
    ASSERT_EQ(mine.size(), 2);
    // A new copy goes to the front of the engine's whole list, ahead of the templates.
    EXPECT_EQ(e.workflows()[0].id, mine[0].id);
    for (const Workflow& copy : mine) {
        EXPECT_EQ(copy.name, QStringLiteral("Vendor Comparison (Copy)"));
        EXPECT_FALSE(copy.isTemplate);
        EXPECT_NE(copy.id, tmpl.id);
        EXPECT_EQ(copy.steps, tmpl.steps);
    }
    // The newest copy comes first. Equal times are accepted because both clicks can fall within
    // the same clock tick.
    EXPECT_GE(mine[0].createdAt, mine[1].createdAt);
    EXPECT_EQ(storedWorkflows(), e.workflows());
    // A copy is no longer a template, so its own detail doesn't offer the button.
    WorkflowDetailView copyView(mine[0], e);
    EXPECT_FALSE(copyView.templateButton());
}

TEST_F(WorkflowScreensTest, ExecutionDetailShowsEachStep) {
    // The four steps cover an output with Markdown, an empty output, neither output nor error, and
    // an error that is present but empty.
    WorkflowExecution run = execution(ExecutionStatus::failed, 12.36);
    run.stepResults = {result(QStringLiteral("Research"), ExecutionStatus::completed, QStringLiteral("Found *it*")),
                       result(QStringLiteral("Empty"), ExecutionStatus::completed, QString()),
                       result(QStringLiteral("Quiet"), ExecutionStatus::cancelled, std::nullopt),
                       result(QStringLiteral("Broke"), ExecutionStatus::failed, std::nullopt, QString())};
    ExecutionDetailView view(run, QStringLiteral("Workflows"));
    show(view);
    const auto block = [&](int i) { return view.findChild<QWidget*>(QStringLiteral("stepResult_%1").arg(i)); };
    EXPECT_TRUE(block(0)->findChild<QLabel*>(QStringLiteral("stepOutput")));
    // The output is rendered from Markdown, so *it* arrives in the label as an italic tag.
    EXPECT_TRUE(block(0)->findChild<QLabel*>(QStringLiteral("stepOutput"))->text().contains(u"<i>it</i>"));
    EXPECT_FALSE(block(1)->findChild<QLabel*>(QStringLiteral("stepOutput")));
    EXPECT_FALSE(block(2)->findChild<QWidget*>(QStringLiteral("stepError")));
    // An empty error still shows its box, as plain text.
    ASSERT_TRUE(block(3)->findChild<QWidget*>(QStringLiteral("stepError")));
    EXPECT_EQ(block(3)->findChild<QLabel*>(QStringLiteral("stepErrorText"))->textFormat(), Qt::PlainText);
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("totalTime"))->text(), QStringLiteral("12.4 seconds"));
    const QStringList colours{ts::design::systemGreen().name(), ts::design::systemGreen().name(),
                              ts::design::systemOrange().name(), ts::design::systemRed().name()};
    // Completed and failed steps get a symbol in their badge. The cancelled one shows its number
    // counted from one, so the step at index 2 reads "3".
    const QStringList marks{"checkmark", "checkmark", "3", "xmark"};
    for (int i = 0; i < 4; ++i) {
        // QColor::name() gives the colour as hex text, which is looked for inside the badge's
        // style sheet text.
        EXPECT_TRUE(block(i)->findChild<QLabel*>(QStringLiteral("stepStatus"))->styleSheet().contains(colours[i])) << i;
        EXPECT_EQ(block(i)->findChild<QWidget*>(QStringLiteral("stepBadge"))->accessibleName(), marks[i]) << i;
    }
    ts::test::saveScreenshot(view, QStringLiteral("workflow-execution"));

    view.copyAllButton()->click();
    // The copy holds the raw Markdown and not the rendered text. Steps without an output are left
    // out, while an empty output still gives its heading, so two of the four steps appear, joined
    // by a rule.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("## Research\n\nFound *it*\n\n---\n\n## Empty\n\n"));

    // Nothing to copy: the clipboard stays as it was.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    WorkflowExecution quiet = execution(ExecutionStatus::running, std::nullopt);
    quiet.stepResults = {result(QStringLiteral("Quiet"), ExecutionStatus::running, std::nullopt)};
    ExecutionDetailView none(quiet);
    none.copyAll();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    // A run without an end time has no total, so the label isn't created.
    EXPECT_FALSE(none.findChild<QLabel*>(QStringLiteral("totalTime")));
    EXPECT_EQ(none.findChild<QLabel*>(QStringLiteral("runStatus"))->text(), QStringLiteral("Running"));
}

// Goes through the whole form: the shortcut opens it, steps are added, deleted and reordered, and
// the saved workflow is compared field by field.
TEST_F(WorkflowScreensTest, CreationBuildsAWorkflowStepByStep) {
    WorkflowEngine& e = catalogueEngine();
    WorkflowHubView hub(e, {});
    show(hub);
    QTest::keySequence(&hub, QKeySequence::New);
    ASSERT_TRUE(ts::test::waitUntil([&] { return hub.createSheet() != nullptr; }));
    CreateWorkflowView& sheet = *hub.createSheet();
    QAbstractItemModelTester stepsTester(sheet.steps(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    QTest::keyClicks(sheet.nameField(), QStringLiteral("Mine"));
    // Save needs a name and at least one step. The name alone leaves it disabled, the first step
    // enables it, and deleting that step disables it again.
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    sheet.categoryPicker()->setCurrentIndex(sheet.categoryPicker()->findText(QStringLiteral("Legal")));

    // Fills in the step form in an order that shows when Add becomes available: not with a name
    // alone, only once a prompt is there too. The ASSERT returns from this lambda and not from the
    // test, so the test would go on after a failure here.
    const auto addStep = [&](const QString& name, WorkflowStepType type, const QString& prompt,
                             const QString& system = {}) {
        sheet.openAddStep();
        AddStepView* add = sheet.addStepSheet();
        ASSERT_TRUE(add);
        EXPECT_FALSE(add->addButton()->isEnabled());
        QTest::keyClicks(add->nameField(), name);
        EXPECT_FALSE(add->addButton()->isEnabled());
        // Typed before the type is chosen, because choosing a type can hide this field.
        if (!system.isEmpty()) add->systemPromptEditor()->setPlainText(system);
        add->typePicker()->setCurrentIndex(add->typePicker()->findText(ts::rawValue(type)));
        // isVisibleTo() tells whether the section would show within the form, even if the form
        // itself isn't on screen yet.
        EXPECT_EQ(add->systemPromptSection()->isVisibleTo(add), workflow_forms::takesSystemPrompt(type));
        add->promptEditor()->setPlainText(prompt);
        EXPECT_TRUE(add->addButton()->isEnabled());
        add->addButton()->click();
    };
    addStep(QStringLiteral("One"), WorkflowStepType::aiAnalyze, QStringLiteral("{topic}"), QStringLiteral("Sys"));
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    sheet.deleteSteps({0});
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    EXPECT_EQ(sheet.stepCount()->text(), QStringLiteral("0"));

    addStep(QStringLiteral("One"), WorkflowStepType::aiGenerate, QStringLiteral("a"));
    addStep(QStringLiteral("Two"), WorkflowStepType::createTask, QStringLiteral("b"));
    // The summarizer hides the system prompt; what was typed there is still stored.
    addStep(QStringLiteral("Three"), WorkflowStepType::aiSummarize, QStringLiteral("c"), QStringLiteral("Hidden"));
    EXPECT_EQ(sheet.stepCount()->text(), QStringLiteral("3"));
    ts::test::saveScreenshot(sheet, QStringLiteral("workflow-create"));
    sheet.stepList()->setCurrentIndex(sheet.steps()->index(2));
    // Two clicks move the third step to the top: One, Two, Three becomes One, Three, Two and then
    // Three, One, Two. The current row has to follow the moved step, or the second click would
    // move another one. The numbers come from the new positions.
    sheet.findChild<QPushButton*>(QStringLiteral("moveStepUp"))->click();
    sheet.findChild<QPushButton*>(QStringLiteral("moveStepUp"))->click();
    QStringList order;
    for (int row = 0; row < 3; ++row)
        order << sheet.steps()->index(row).data(WorkflowStepListModel::NumberRole).toString() + u':' +
                     sheet.steps()->index(row).data(WorkflowStepListModel::NameRole).toString();
    EXPECT_EQ(order, (QStringList{"1:Three", "2:One", "3:Two"}));

    sheet.saveButton()->click();
    // A saved workflow goes to the front of the list, before the catalogue's templates.
    const Workflow saved = e.workflows()[0];
    EXPECT_EQ(saved.name, QStringLiteral("Mine"));
    EXPECT_EQ(saved.category, WorkflowCategory::legal);
    // The form was given no icon or colour, so these are the values it fills in by itself.
    EXPECT_EQ(saved.icon, QStringLiteral("gearshape.2"));
    EXPECT_EQ(saved.color, QStringLiteral("blue"));
    EXPECT_EQ(saved.runCount, 0);
    EXPECT_TRUE(saved.requiredInputs.isEmpty());
    EXPECT_FALSE(saved.isTemplate);
    ASSERT_EQ(saved.steps.size(), 3);
    EXPECT_EQ(saved.steps[0].name, QStringLiteral("Three"));
    EXPECT_EQ(saved.steps[0].systemPrompt, QStringLiteral("Hidden"));
    EXPECT_FALSE(saved.steps[0].isOptional);
    EXPECT_EQ(storedWorkflows()->at(0).steps, saved.steps);
    hub.selectTab(WorkflowHubView::mineTab);
    EXPECT_EQ(hub.mineModel()->index(0).data(UserWorkflowListModel::NameRole), QStringLiteral("Mine"));
}

TEST_F(WorkflowScreensTest, LinksOpenTheHubsScreens) {
    WorkflowEngine& e = catalogueEngine();
    // Run before the hub exists, so /history/0 has an entry to open.
    run(userWorkflow(QStringLiteral("Ran once")));
    WorkflowHubView hub(e, {});
    show(hub);
    hub.openPath(QStringLiteral("/mine"));
    EXPECT_EQ(hub.tabs()->currentIndex(), int(WorkflowHubView::mineTab));
    // The number counts cards from zero and leaves out the header rows, which share the model with
    // them.
    hub.openPath(QStringLiteral("/template/8"));
    auto* detail = qobject_cast<WorkflowDetailView*>(hub.pushedPage());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->workflow().name, QStringLiteral("Proposal Builder"));  // the ninth card in category order
    // Opened while the template's detail is still pushed: the new page takes its place and the tab
    // changes to History as well.
    hub.openPath(QStringLiteral("/history/0"));
    // The local name hides the fixture's execution() helper for the rest of this test.
    auto* execution = qobject_cast<ExecutionDetailView*>(hub.pushedPage());
    ASSERT_TRUE(execution);
    EXPECT_EQ(execution->execution().workflowName, QStringLiteral("Ran once"));
    EXPECT_EQ(hub.tabs()->currentIndex(), int(WorkflowHubView::historyTab));
    hub.openPath(QStringLiteral("/new"));
    EXPECT_TRUE(hub.createSheet());
}

TEST_F(WorkflowScreensTest, CancelStoresNothing) {
    WorkflowEngine& e = engineWith({});
    CreateWorkflowView sheet(e);
    QTest::keyClicks(sheet.nameField(), QStringLiteral("Mine"));
    // Appended directly to the step model. With a name and a step the form has what Save asks for,
    // so an empty list afterwards is due to Cancel and not to an incomplete form.
    sheet.steps()->append(step(WorkflowStepType::delay, QStringLiteral("1")));
    sheet.findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    EXPECT_TRUE(e.userWorkflows().isEmpty());
    EXPECT_EQ(storedWorkflows(), e.workflows());
}

}  // namespace workflow_screens_tests
