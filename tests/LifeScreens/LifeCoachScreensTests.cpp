/*
 * Drives the Life coach screens (plan list, goals and their editor, goal detail, insights, weekly
 * review, autopilot) by clicking their buttons, then checks both what the widgets show and what
 * the fixture's stores hold. The AI and scheduling calls are coroutines handed to a screen or its
 * applier, so a test chooses the answer, the failure or the delay. Such work can finish on a later
 * turn of the event loop, so the tests wait on a condition before they assert. Goal dates are
 * counted from f.now, which makes elapsed shares exact. The last test pushes the screens over a
 * hub and saves pictures.
 */
#include "System/Preferences/Preferences.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Life/Screens/LifeCoachViews.h"
#include "Tessaly/Life/Screens/LifeHubViews.h"
#include "tests/LifeScreens/LifeScreensFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

using namespace life_screens_test;

namespace {

// A goal at progress `p` (one key result of 100), due `days` after `created`.
LifeGoal screenGoal(const QString& title, double p, const QDateTime& created, int days) {
    // The single key result carries the progress: p = 0.45 stores 45 of 100. A test that needs a
    // plan to fill the key results has to clear this one first, because a plan leaves a filled
    // list as it is.
    LifeGoal g;
    g.title = title;
    g.createdAt = created;
    g.targetDate = created.addDays(days);
    KeyResult kr;
    kr.title = QStringLiteral("Progress");
    kr.current = p * 100;
    kr.target = 100;
    g.keyResults = {kr};
    return g;
}

// The engine answers the plan as JSON after `delay`.
GoalPlanAsk planAnswer(const QString& json, std::chrono::milliseconds delay = {}) {
    // QCoro tasks start running when called, so without a delay the answer is ready before the
    // call returns; with one, the coroutine is suspended and the caller sees the screen at work.
    // json is read after the wait from the closure, not from the coroutine frame, so the callable
    // has to stay alive until then.
    return [json, delay](CorvaneAIClient::Request) -> QCoro::Task<CorvaneAIResponse> {
        if (delay.count() > 0) {
            QCoro::Task<> wait = QCoro::sleepFor(delay);
            co_await std::move(wait);
        }
        CorvaneAIResponse r;
        r.text = json;
        co_return r;
    };
}

// The tests count and name these entries: three key results, four milestones, the action "Buy
// shoes", the habit "Stretch 10 minutes". The first key result comes first on purpose of the
// stepping checks, which expect its target of 21 and its unit km. Change an entry here and those
// expectations change too.
const char* kPlanJson = R"({"keyResults":[{"title":"Long run","target":21,"unit":"km"},
 {"title":"Runs per week","target":3,"unit":"runs"},{"title":"Race weight","target":72,"unit":"kg"}],
 "milestones":["10 km","15 km","18 km","Race day"],"weeklyActions":["Book a track session","Buy shoes"],
 "habits":["Stretch 10 minutes"],"obstacles":["Rainy weekends"]})";

}  // namespace

// The list is built once without goals and once with three; after that only the stores change, and
// the same `plan` object has to follow them. Rows are fetched again through goalRows() after a
// change rather than kept, since an update may replace the buttons.
TEST(LifePlanList, GoalsDueCheckInAndJournalRows) {
    Fixture f;
    LifePlanList empty(f.context());
    EXPECT_FALSE(empty.checkInButton());
    EXPECT_TRUE(empty.goalRows().isEmpty());
    EXPECT_EQ(empty.goalsLink()->objectName(), u"firstGoal");
    EXPECT_EQ(empty.journalLabel()->subtitleLabel()->text(), u"Your check-ins collect here");

    // Three goals: all shown, nearest target first, then "Manage goals"; one is due for its check-in.
    f.goals.setGoals({screenGoal(QStringLiteral("C"), 0.1, f.now.addDays(-10), 40),
                      screenGoal(QStringLiteral("A"), 0.45, f.now.addDays(-10), 20),
                      screenGoal(QStringLiteral("B"), 0.35, f.now.addDays(-3), 20)});
    LifePlanList plan(f.context());
    // Days left decide the order, not the order of insertion: A has 20 - 10 = 10 days to go, B 20
    // - 3 = 17 and C 40 - 10 = 30.
    ASSERT_EQ(plan.goalRows().size(), 3);
    const auto titleOf = [](QPushButton* row) { return row->findChild<QLabel*>(QStringLiteral("goalTitle"))->text(); };
    const auto markOf = [](QPushButton* row) { return row->findChild<QLabel*>(QStringLiteral("trackMark"))->text(); };
    EXPECT_EQ(titleOf(plan.goalRows()[0]), u"A");
    EXPECT_EQ(titleOf(plan.goalRows()[1]), u"B");
    EXPECT_EQ(titleOf(plan.goalRows()[2]), u"C");
    // The mark compares progress with the share of time gone. A is at 0.45 with 10 of 20 days gone
    // (0.5), so a small lag still counts as on track; C is at 0.1 with 10 of 40 days gone (0.25)
    // and is behind.
    EXPECT_EQ(markOf(plan.goalRows()[0]), u"On track");
    EXPECT_EQ(markOf(plan.goalRows()[2]), u"Behind");
    EXPECT_EQ(plan.goalsLink()->text(), u"Manage goals");
    ASSERT_TRUE(plan.checkInButton());
    // A and C were created ten days before f.now and B three days before, which fits the count of
    // 2. D below is one day old and leaves that count unchanged.
    EXPECT_EQ(plan.checkInLabel()->subtitleLabel()->text(),
              u"Update this week's numbers for 2 goals — about 2 minutes");

    // A fourth goal: still three rows, and the link counts them all.
    QList<LifeGoal> four = f.goals.goals();
    // D is due in 99 days, later than the other three, so it is the goal left out of the three
    // rows.
    four << screenGoal(QStringLiteral("D"), 0, f.now.addDays(-1), 100);
    f.goals.setGoals(four);
    EXPECT_EQ(plan.goalRows().size(), 3);
    EXPECT_EQ(plan.goalsLink()->text(), u"All 4 goals");
    EXPECT_EQ(plan.checkInLabel()->subtitleLabel()->text(),
              u"Update this week's numbers for 2 goals — about 2 minutes");
    // Keeping just the first stored goal checks the singular wording, "1 goal" instead of "goals".
    QList<LifeGoal> one = f.goals.goals().mid(0, 1);
    f.goals.setGoals(one);
    EXPECT_EQ(plan.checkInLabel()->subtitleLabel()->text(), u"Update this week's numbers for 1 goal — about 2 minutes");

    f.journal.update(f.now, [](JournalEntry& e) { e.intention = QStringLiteral("Walk"); });
    EXPECT_EQ(plan.journalLabel()->subtitleLabel()->text(), u"1 entries · intentions, gratitude & reflections");

    // Every goal row opens the goals list.
    int opened = 0;
    QObject::connect(&plan, &LifePlanList::openGoalsRequested, [&] { ++opened; });
    plan.goalRows().first()->click();
    // The link emits the same signal as a row, so one click on each gives 2.
    plan.goalsLink()->click();
    EXPECT_EQ(opened, 2);
}

TEST(LifeGoals, EditorAddsDeleteUndoesAndTheListFollows) {
    Fixture f;
    QWidget window;
    // The stack belongs to the window and the view is the window's child, which is how
    // undoStack(view) finds it further down. The fixture is declared before the window, so the
    // stores outlive the screens that use them.
    ts::design::makeUndoStack(&window);
    auto* view = new LifeGoalsView(f.context(), &window);
    // The window is never shown in this test, so isVisible() would be false for everything.
    // isVisibleTo(view) tells whether the widget would show if the view did.
    EXPECT_TRUE(view->emptyState()->isVisibleTo(view));

    // Cancel adds nothing; Save needs a visible character and keeps the title as typed.
    GoalEditor* editor = view->addGoal();
    EXPECT_EQ(editor->areaPicker()->currentText(), u"Growth");
    EXPECT_EQ(editor->areaPicker()->count(), 6);
    EXPECT_EQ(editor->datePicker()->minimumDate(), f.now.date());
    editor->titleField()->setText(QStringLiteral("Run"));
    editor->cancelButton()->click();
    EXPECT_TRUE(f.goals.goals().isEmpty());

    // addGoal() is called again because the cancelled editor is finished; each round works on the
    // editor that call returns.
    editor = view->addGoal();
    editor->titleField()->setText(QStringLiteral("   \t"));
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    editor->titleField()->setText(QStringLiteral("  Run a half marathon "));
    editor->areaPicker()->setCurrentText(QStringLiteral("Health"));
    ASSERT_TRUE(editor->saveButton()->isEnabled());
    editor->saveButton()->click();
    ASSERT_EQ(f.goals.goals().size(), 1);
    EXPECT_EQ(f.goals.goals()[0].title, u"  Run a half marathon ");
    EXPECT_EQ(f.goals.goals()[0].area, LifeGoal::Area::health);
    EXPECT_FALSE(view->emptyState()->isVisibleTo(view));
    EXPECT_EQ(view->model()->rowCount(), 1);

    // Put straight into the store, this goal lands behind the one the editor added, so index 0 is
    // still the half marathon. Deleting row 0 must leave "Save", and undo must bring the same
    // goal, by id, back to index 0 rather than to the end.
    f.goals.upsert(screenGoal(QStringLiteral("Save"), 0.25, f.now, 90));
    const QUuid first = f.goals.goals()[0].id;
    view->deleteRows({0});
    ASSERT_EQ(f.goals.goals().size(), 1);
    EXPECT_EQ(f.goals.goals()[0].title, u"Save");
    QUndoStack* undo = ts::design::undoStack(view);
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->undoText(), u"Delete Goal");
    undo->undo();
    ASSERT_EQ(f.goals.goals().size(), 2);
    EXPECT_EQ(f.goals.goals()[0].id, first);
    undo->redo();
    EXPECT_EQ(f.goals.goals().size(), 1);
}

TEST(LifeGoalDetail, StepsTicksAndCopiesThePlanOnlyIntoEmptyLists) {
    Fixture f;
    LifeGoal goal = screenGoal(QStringLiteral("Half marathon"), 0, f.now, 90);
    // Without this the goal would keep its "Progress" key result and the plan would not fill that
    // list. It also explains the empty section headers before the first plan. The goal has to be
    // in the store before the view is built, as the view gets just its id.
    goal.keyResults.clear();
    f.goals.upsert(goal);
    LifeGoalDetailView view(f.context(), goal.id, planAnswer(QString::fromUtf8(kPlanJson)));
    EXPECT_EQ(view.sectionHeaders(), QStringList{});
    EXPECT_EQ(view.planButton()->text(), u"Build My Plan with AI");

    view.planButton()->click();
    // Starting a plan sets isWorking() before the click returns, so this wait cannot pass before
    // the work has begun.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view.isWorking(); }));
    const LifeGoal& filled = f.goals.goals()[0];
    ASSERT_EQ(filled.keyResults.size(), 3);
    EXPECT_EQ(filled.milestones.size(), 4);
    EXPECT_EQ(filled.keyResults[0].current, 0);
    EXPECT_EQ(view.sectionHeaders(),
              (QStringList{"Key Results", "Milestones", "This Week", "Supporting Habits", "Obstacles to Plan For"}));
    EXPECT_EQ(view.planButton()->text(), u"Refresh AI Plan");

    // Stepping: a target of 21 steps by 1, below 0 stores 0.
    const QUuid kr = filled.keyResults[0].id;
    // The value goes from 0 to 1, back to 0, and the second step down stays at 0 instead of
    // storing -1.
    view.stepUp(kr)->click();
    EXPECT_EQ(f.goals.goals()[0].keyResults[0].current, 1);
    view.stepDown(kr)->click();
    view.stepDown(kr)->click();
    EXPECT_EQ(f.goals.goals()[0].keyResults[0].current, 0);
    EXPECT_EQ(view.stepperLabel(kr)->text(), u"0 / 21 km");
    view.milestoneButton(QStringLiteral("10 km"))->click();
    EXPECT_TRUE(f.goals.goals()[0].completedMilestones.contains(QStringLiteral("10 km")));

    // A second plan leaves the key results and milestones as they are.
    const QList<KeyResult> before = f.goals.goals()[0].keyResults;
    // The same answer arrives again: appending would give six key results and eight milestones,
    // and replacing could lose the user's counts. The expected lists stay at three and four.
    view.planButton()->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view.isWorking(); }));
    EXPECT_EQ(f.goals.goals()[0].keyResults, before);
    EXPECT_EQ(f.goals.goals()[0].milestones.size(), 4);

    // An action becomes one task, a habit one habit; each button then stays disabled.
    view.actionButton(QStringLiteral("Buy shoes"))->click();
    ASSERT_EQ(f.secretary.tasks().size(), 1);
    EXPECT_EQ(f.secretary.tasks()[0].description, std::optional<QString>(QStringLiteral("Goal: Half marathon")));
    EXPECT_FALSE(view.actionButton(QStringLiteral("Buy shoes"))->isEnabled());
    // A direct call gets past the disabled button, so this checks that addTask() itself refuses an
    // action that was already added.
    view.addTask(QStringLiteral("Buy shoes"));
    EXPECT_EQ(f.secretary.tasks().size(), 1);
    view.habitButton(QStringLiteral("Stretch 10 minutes"))->click();
    ASSERT_EQ(f.habits.habits().size(), 1);
    EXPECT_EQ(f.habits.habits()[0].goalDescription, u"Supports: Half marathon");
    EXPECT_FALSE(view.habitButton(QStringLiteral("Stretch 10 minutes"))->isEnabled());

    // Deleted elsewhere: "Goal Not Found".
    f.goals.deleteAtOffsets({0});
    // The view is not told about the deletion; it has to notice the store's change and swap its
    // content.
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("goalNotFound")));
}

// Steps, ticked milestones, added tasks and edits made from a goal's screens go on the
// window's undo stack and are undone, saved, after the screen has closed.
TEST(LifeGoalDetail, ChangesAreUndoneAfterTheScreenCloses) {
    Fixture f;
    LifeGoal goal = screenGoal(QStringLiteral("Half marathon"), 0.2, f.now, 90);
    goal.milestones = {QStringLiteral("10 km"), QStringLiteral("Race day")};
    f.goals.upsert(goal);
    // A copy of the goal as stored, taken before the first change. After the undos the goal must
    // equal it in full, not just in the field that was stepped.
    const LifeGoal before = f.goals.goals().first();
    UndoWindow window;
    auto* view = window.open<LifeGoalDetailView>(f.context(), goal.id, planAnswer(QString::fromUtf8(kPlanJson)));
    const QUuid kr = before.keyResults.first().id;
    view->stepUp(kr)->click();
    // The new value is read from the store instead of being written out, so the test does not
    // depend on the step size for a target of 100. The redo below must reach this same value.
    const double stepped = f.goals.goals().first().keyResults.first().current;
    ASSERT_GT(stepped, before.keyResults.first().current);
    EXPECT_EQ(window.undoText(), u"Undo Change Key Result");
    view->milestoneButton(QStringLiteral("10 km"))->click();
    EXPECT_EQ(window.undoText(), u"Undo Check Milestone");
    view->planButton()->click();  // the plan's weekly actions; the goal's lists stay
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view->isWorking(); }));
    ASSERT_TRUE(view->actionButton(QStringLiteral("Buy shoes")));
    view->actionButton(QStringLiteral("Buy shoes"))->click();
    EXPECT_EQ(window.undoText(), u"Undo Add Task");
    ASSERT_EQ(f.secretary.tasks().size(), 1);
    // From here on the undo commands have to work on the stores alone, because the view that
    // pushed them is gone.
    window.closeScreen();

    // Undo runs backwards: task, milestone, key result. Three undos for three edits also show that
    // fetching the plan put no entry of its own on the stack; one would have sat between the
    // milestone and the task.
    window.stack->undo();
    EXPECT_TRUE(f.secretary.tasks().isEmpty());
    window.stack->undo();
    EXPECT_FALSE(f.goals.goals().first().completedMilestones.contains(QStringLiteral("10 km")));
    window.stack->undo();
    EXPECT_EQ(f.goals.goals().first(), before);
    // A second store opened over the same file sees what was saved, so this fails if undo changed
    // just the copy in memory.
    EXPECT_EQ(LifeGoalStore(f.goals.path(), f.s.protection).goals().first(), before);
    // One redo brings back the key result's step alone. Saving the editor below then pushes a new
    // command, and QUndoStack drops the redo entries for the milestone and the task.
    window.stack->redo();
    EXPECT_EQ(f.goals.goals().first().keyResults.first().current, stepped);

    auto* editor = window.open<GoalEditor>(f.goals.goals().first(), f.goals, f.now);
    editor->titleField()->setText(QStringLiteral("Full marathon"));
    editor->saveButton()->click();
    EXPECT_EQ(window.undoText(), u"Undo Edit Goal");
    window.stack->undo();
    EXPECT_EQ(f.goals.goals().first().title, u"Half marathon");
}

// A plan that arrives after its screen closed still fills the goal, and touches no screen.
TEST(LifeGoalDetail, ALatePlanFillsTheGoalWithoutItsScreen) {
    Fixture f;
    LifeGoal goal = screenGoal(QStringLiteral("Run"), 0, f.now, 90);
    goal.keyResults.clear();
    f.goals.upsert(goal);
    auto* view = new LifeGoalDetailView(f.context(), goal.id,
                                        planAnswer(QString::fromUtf8(kPlanJson), std::chrono::milliseconds(30)));
    // The answer takes 30 ms, so the view is deleted while the request is still pending. The check
    // on isWorking() makes sure of that; had the plan already arrived, the test would prove
    // nothing about late answers.
    view->buildPlan();
    EXPECT_TRUE(view->isWorking());
    delete view;
    // With the view gone, the store is the place left to see the plan arrive. It belongs to the
    // fixture and so outlives the request.
    ASSERT_TRUE(ts::test::waitUntil([&] { return f.goals.goals()[0].keyResults.size() == 3; }));
    EXPECT_EQ(f.goals.goals()[0].milestones.size(), 4);
}

TEST(LifeGoalDetail, AFailedPlanShowsTheGoalsAlert) {
    Fixture f;
    LifeGoal goal = screenGoal(QStringLiteral("Run"), 0, f.now, 90);
    f.goals.upsert(goal);
    // An answer that holds no JSON takes the failure path: error() is set, an alert shows the same
    // text, and Ok clears the error and leaves the button ready for another try. The goal's key
    // results must come through unchanged.
    LifeGoalDetailView view(f.context(), goal.id, planAnswer(QStringLiteral("no json here")));
    view.show();
    view.buildPlan();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view.isWorking(); }));
    ASSERT_TRUE(view.error());
    auto* alert = view.findChild<QMessageBox*>(QStringLiteral("alert"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowTitle(), u"Goals");
    EXPECT_EQ(alert->text(), *view.error());
    alert->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(view.error());
    EXPECT_TRUE(view.planButton()->isEnabled());
    EXPECT_EQ(f.goals.goals()[0].keyResults, goal.keyResults);
}

// One view goes through a failed request and then a good one. The fake reads `fail` through a
// reference, so flipping the flag between clicks changes the next answer without building a new
// view.
TEST(LifeInsights, PromptAddedTasksAndAFailingPlan) {
    Fixture f;
    QString prompt, system;
    bool fail = false;
    LifeInsightsView view(f.context(), [&](QString p, QString s) -> QCoro::Task<LifeCoach::LifePlan> {
        // Both texts are stored before the throw, so the prompt can be checked even though that
        // request fails. The exception travels inside the task and comes out where the view awaits
        // it.
        prompt = p;
        system = s;
        if (fail) throw ts::UserFacingError(QStringLiteral("The engine is offline."));
        co_return LifeCoach::LifePlan{
            QStringLiteral("Sleep first"),
            {{QStringLiteral("Lights out at 23:00"), QStringLiteral("Mood +0.5"), QStringLiteral("Tonight")}}};
    });
    EXPECT_EQ(view.moodRows(), QStringList{});
    EXPECT_EQ(view.sectionHeaders(), (QStringList{"What Lifts Your Mood", "AI Life Coach"}));

    fail = true;
    view.show();
    view.planButton()->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view.isWorking(); }));
    // No signals, correlations or goals.
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("LIFE SCORE PILLARS (0-25): Health ")));
    // With nothing recorded, the signals part carries a sentence of its own, while the
    // correlations and goals parts end in just their label and a space. That trailing space is
    // part of the expected text.
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("\nSIGNALS:\nNo open risks detected.\nMOOD CORRELATIONS: \nGOALS: ")))
        << prompt.toStdString();
    EXPECT_EQ(system, LifeCoach::lifeCoachSystemText);
    auto* alert = view.findChild<QMessageBox*>(QStringLiteral("alert"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowTitle(), u"Life Insights");
    EXPECT_EQ(alert->text(), u"The engine is offline.");
    alert->button(QMessageBox::Ok)->click();
    // After a failure the button is still there to try again. Once a plan has arrived the view has
    // no such button, and planButton() returns null.
    ASSERT_TRUE(view.planButton());
    EXPECT_TRUE(view.planButton()->isEnabled());

    fail = false;
    view.planButton()->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return view.plan().has_value(); }));
    EXPECT_FALSE(view.planButton());
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("planHeadline"))->text(), u"Sleep first");

    // Two signals with the same area and title share one mark.
    const WorkSignal urgent{WorkSignal::Area::money, WorkSignal::Severity::urgent, QStringLiteral("Rent"),
                            QStringLiteral("Due tomorrow"), QStringLiteral("Pay rent")};
    view.addSuggestedTask(urgent);
    view.addSuggestedTask(urgent);
    // The second call with the same signal adds nothing, and urgent severity becomes high task
    // priority.
    ASSERT_EQ(f.secretary.tasks().size(), 1);
    EXPECT_EQ(f.secretary.tasks()[0].priority, TaskPriority::high);
}

TEST(LifeWeeklyReview, StartWorkingReviewAndDelete) {
    Fixture f;
    bool fail = true;
    LifeWeeklyReviewView view(f.context(), [&]() -> QCoro::Task<AIWeeklyReview> {
        // The wait keeps the request pending when click() returns, which lets the test see the
        // loading page. Without it the coroutine could finish inside the click. `fail` is read
        // after the wait, so it must not change while a request is running.
        QCoro::Task<> wait = QCoro::sleepFor(std::chrono::milliseconds(10));
        co_await std::move(wait);
        if (fail) throw ts::UserFacingError(QStringLiteral("No AI provider is set up."));
        co_return AIWeeklyReview{QStringLiteral("A steady week."),
                                 {},
                                 {QStringLiteral("Sleep")},
                                 {QStringLiteral("Ship it")},
                                 QStringLiteral("Walk daily")};
    });
    EXPECT_EQ(view.descriptionLabel()->text(),
              u"Reflect on progress and choose a few grounded priorities for next week.");
    view.createButton()->click();
    EXPECT_EQ(view.states()->currentWidget(), view.loadingState());
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view.isLoading(); }));
    // Here a failure is written into the start page's description, in place of the usual
    // invitation, and not into an alert.
    EXPECT_EQ(view.descriptionLabel()->text(), u"No AI provider is set up.");

    fail = false;
    view.createButton()->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view.isLoading(); }));
    ASSERT_EQ(view.states()->currentWidget(), view.reviewState());
    QStringList headers;
    // Sections without a header are skipped. "Wins" is expected although the answer's list of wins
    // is empty, so an empty list keeps its heading, and the copied text below keeps it too.
    for (auto* s : view.reviewState()->findChildren<life_ui::ListSection*>())
        if (s->header()) headers << s->header()->text();
    EXPECT_EQ(headers, (QStringList{"This Week", "Wins", "Needs Attention", "Next Week", "Wellbeing"}));
    auto* summary = view.reviewState()->findChild<QLabel*>(QStringLiteral("reviewSummary"));
    EXPECT_TRUE(summary->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Copy puts the review's plain text on the clipboard.
    view.reviewState()->findChild<QPushButton*>(QStringLiteral("copyGenerated"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              u"A steady week.\n\nWins:\n\nNeeds attention:\n\u2022 Sleep\n\nNext week:\n\u2022 Ship it\n\n"
              u"Wellbeing: Walk daily");
    view.reviewState()->findChild<QPushButton*>(QStringLiteral("deleteGenerated"))->click();
    // Deleting leads back to the first page with its usual text; the message from the first,
    // failed attempt must not reappear.
    EXPECT_EQ(view.states()->currentWidget(), view.states()->widget(0));
    EXPECT_EQ(view.descriptionLabel()->text(),
              u"Reflect on progress and choose a few grounded priorities for next week.");
}

// A review that comes back after its screen closed is dropped without touching the screen.
TEST(LifeWeeklyReview, ALateReviewLeavesAClosedScreenAlone) {
    Fixture f;
    bool answered = false;
    auto* view = new LifeWeeklyReviewView(f.context(), [&]() -> QCoro::Task<AIWeeklyReview> {
        QCoro::Task<> wait = QCoro::sleepFor(std::chrono::milliseconds(20));
        co_await std::move(wait);
        answered = true;
        co_return AIWeeklyReview{QStringLiteral("Late."), {}, {}, {}, {}};
    });
    view->createReview();
    delete view;
    // `answered` is a local captured by reference, so the test has to stay here until the
    // coroutine has set it. The extra processEvents() then runs whatever was queued for the
    // deleted screen; the test passes if nothing touches it.
    ASSERT_TRUE(ts::test::waitUntil([&] { return answered; }));
    QCoreApplication::processEvents();
}

TEST(LifeAutopilotScreen, SwitchesRunOneApplyAndListWhatWasAdded) {
    Fixture f;
    int planned = 1;
    QList<int> runs;
    // The first function builds the plans and the second stands in for the scheduler: it notes how
    // many plans it was given and reports how many it took, at most 60. Each entry in `runs` is
    // therefore one completed call, which is what the waits count.
    auto* applier = new LifeCoach::AutopilotApplier(
        [&] {
            // Higher numbers are due earlier: Reminder 0 is 70 days away, Reminder 59 is 11 and
            // Reminder 69 is 1. The list thus goes out latest first, so the screen has to sort it
            // for display.
            QList<LifeAutopilot::Plan> plans;
            for (int i = 0; i < planned; ++i)
                plans << LifeAutopilot::Plan{QStringLiteral("tessaly.autopilot.%1").arg(i),
                                             QStringLiteral("Reminder %1").arg(i),
                                             {},
                                             f.now.addDays(70 - i)};
            // A missing preference counts as on, through the default of true; just a stored false
            // empties the plans.
            if (!f.s.preferences.boolValue(LifeAutopilot::kStreaksKey, true)) plans.clear();
            return plans;
        },
        [&](QList<LifeAutopilot::Plan> plans, bool) -> QCoro::Task<int> {
            QCoro::Task<> wait = QCoro::sleepFor(std::chrono::milliseconds(10));
            co_await std::move(wait);
            runs << int(plans.size());
            co_return std::min(60, int(plans.size()));
        });
    LifeAutopilotView view(f.context(), applier);
    view.show();
    // The first run starts without a click, and its end shows as the status text appearing. Later
    // waits cannot use that, since the text is already there; they count runs, and also check
    // isRunning() because `runs` grows before the applier has taken in the result.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view.statusLabel()->text().isEmpty(); }));
    EXPECT_EQ(view.statusLabel()->text(), u"1 reminder scheduled.");
    EXPECT_TRUE(view.scheduledSection()->isVisibleTo(&view));

    planned = 70;
    view.updateButton()->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !applier->isRunning() && runs.size() == 2; }));
    // 70 planned and 60 taken leaves 10. The ones taken are the first 60 handed over, Reminder 0
    // to 59, so the earliest of them is Reminder 59; sorting before scheduling would have put
    // Reminder 69 on top.
    EXPECT_EQ(view.statusLabel()->text(), u"60 reminders scheduled. 10 more did not fit.");
    // Only the sixty added are listed, earliest first.
    EXPECT_EQ(view.scheduledList()->model()->rowCount(), 60);
    EXPECT_EQ(view.scheduledList()->model()->index(0, 0).data().toString(), u"Reminder 59");

    // Turned off: the preference is stored and the next run schedules nothing.
    view.toggle(LifeAutopilot::kStreaksKey)->setChecked(false);
    EXPECT_FALSE(f.s.preferences.boolValue(LifeAutopilot::kStreaksKey, true));
    // Unticking the switch starts the third run by itself, with no click on the update button. The
    // scheduler is still called, with an empty list, and the 0 it returns gives this message and
    // hides the list.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !applier->isRunning() && runs.size() == 3; }));
    EXPECT_EQ(view.statusLabel()->text(), u"Nothing to schedule right now.");
    EXPECT_FALSE(view.scheduledSection()->isVisibleTo(&view));
}

// Each link opens its screen; the screens pushed over the hub show what their fakes answer.
// Pictures of them, to look at.
TEST(LifeCoachScreens, LinksOpenTheirScreensAndPushedScreensShowTheirAnswers) {
    Fixture f;
    AppRouter router;
    QWidget root;
    // The hub is a child of root because openLifeLink() is given root and the router, not the hub,
    // and has to reach the hub from there.
    auto* hub = new LifeHubView(f.context(), &root);
    LifeGoal goal = screenGoal(QStringLiteral("Run a half marathon"), 0.3, f.now.addDays(-30), 90);
    goal.why = QStringLiteral("Feel strong at 40.");
    f.goals.setGoals({goal, screenGoal(QStringLiteral("Save an emergency fund"), 0.7, f.now.addDays(-40), 60),
                      screenGoal(QStringLiteral("Read 12 books"), 0.1, f.now.addDays(-60), 300)});
    root.resize(760, 900);
    root.show();
    hub->resize(760, 900);

    // A segment link changes the content inside the hub, whereas the links in the table below put
    // a screen on top of it. That is why this one is checked through segmentContent() and those
    // through topScreen().
    ASSERT_TRUE(openLifeLink(QUrl(QStringLiteral("tessaly://life/plan")), router, &root));
    EXPECT_TRUE(qobject_cast<LifePlanList*>(hub->segmentContent()));
    QCoreApplication::processEvents();
    ts::test::saveScreenshot(*hub, QStringLiteral("life-plan"));

    const struct {
        const char* link;
        const char* screen;
    } links[] = {{"tessaly://life/goals", "LifeGoalsView"},
                 {"tessaly://life/review", "LifeWeeklyReviewView"},
                 {"tessaly://life/insights", "LifeInsightsView"},
                 {"tessaly://life/autopilot", "LifeAutopilotView"}};
    for (const auto& l : links) {
        SCOPED_TRACE(l.link);
        ASSERT_TRUE(openLifeLink(QUrl(QString::fromUtf8(l.link)), router, &root));
        ASSERT_TRUE(hub->topScreen());
        EXPECT_EQ(hub->topScreen()->objectName(), QLatin1String(l.screen));
    }

    // QUuid writes braces by default; the link carries the bare id.
    ASSERT_TRUE(openLifeLink(QUrl(QStringLiteral("tessaly://life/goals/") + goal.id.toString(QUuid::WithoutBraces)),
                             router, &root));
    auto* detail = qobject_cast<LifeGoalDetailView*>(hub->topScreen());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->goalId(), goal.id);

    // Pictures of the screens with answers from fakes.
    auto* planned = new LifeGoalDetailView(f.context(), goal.id, planAnswer(QString::fromUtf8(kPlanJson)));
    hub->push(planned, goal.title);
    // This goal already has a key result but no milestones, so the plan fills the milestones and
    // leaves the key result alone. With both lists present, all five sections appear.
    planned->buildPlan();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !planned->isWorking(); }));
    planned->addTask(QStringLiteral("Buy shoes"));
    // The rebuilt sections show on the next turn of the event loop.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !planned->sectionHeaders().isEmpty(); }));
    EXPECT_EQ(hub->topScreen(), planned);
    EXPECT_EQ(planned->sectionHeaders(),
              (QStringList{"Key Results", "Milestones", "This Week", "Supporting Habits", "Obstacles to Plan For"}));
    EXPECT_FALSE(planned->actionButton(QStringLiteral("Buy shoes"))->isEnabled());
    ts::test::saveScreenshot(*hub, QStringLiteral("life-goal-detail"));

    auto* insights = new LifeInsightsView(f.context(), [](QString, QString) -> QCoro::Task<LifeCoach::LifePlan> {
        co_return LifeCoach::LifePlan{
            QStringLiteral("Protect your sleep and the rest follows"),
            {{QStringLiteral("Lights out by 23:00 on weeknights"),
              QStringLiteral("Your mood is higher on days after 7+ hours of sleep."), QStringLiteral("This week")},
             {QStringLiteral("Walk 20 minutes after lunch"), QStringLiteral("Steps are below your usual level."),
              QStringLiteral("Daily")}}};
    });
    hub->push(insights, QStringLiteral("Life Insights"));
    insights->getLifePlan();
    ASSERT_TRUE(ts::test::waitUntil([&] { return insights->plan().has_value(); }));
    // The rebuilt sections show on a later turn of the event loop, as the plan's above.
    EXPECT_TRUE(
        ts::test::waitUntil([&] { return insights->sectionHeaders().contains(QStringLiteral("AI Life Coach")); }));
    EXPECT_EQ(hub->topScreen(), insights);
    ts::test::saveScreenshot(*hub, QStringLiteral("life-insights"));

    // The three dates, 11 hours, 5 days and 2 days ahead, are not in order. The scheduler takes
    // everything it is given, so the status names 3 reminders and no remainder.
    auto* applier = new LifeCoach::AutopilotApplier(
        [&f] {
            return QList<LifeAutopilot::Plan>{{QStringLiteral("tessaly.autopilot.streak"),
                                               QStringLiteral("Keep your 12-day Stretch streak"),
                                               {},
                                               f.now.addSecs(11 * 3600)},
                                              {QStringLiteral("tessaly.autopilot.review"),
                                               QStringLiteral("Sunday weekly review"),
                                               {},
                                               f.now.addDays(5)},
                                              {QStringLiteral("tessaly.autopilot.trial"),
                                               QStringLiteral("Music trial ends tomorrow"),
                                               {},
                                               f.now.addDays(2)}};
        },
        [](QList<LifeAutopilot::Plan> plans, bool) -> QCoro::Task<int> { co_return int(plans.size()); });
    auto* autopilot = new LifeAutopilotView(f.context(), applier);
    hub->push(autopilot, QStringLiteral("Life Autopilot"));
    ASSERT_TRUE(ts::test::waitUntil([&] { return !autopilot->statusLabel()->text().isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(hub->topScreen(), autopilot);
    EXPECT_EQ(autopilot->scheduledList()->model()->rowCount(), 3);
    EXPECT_EQ(autopilot->statusLabel()->text(), QStringLiteral("3 reminders scheduled."));
    ts::test::saveScreenshot(*hub, QStringLiteral("life-autopilot"));
}
