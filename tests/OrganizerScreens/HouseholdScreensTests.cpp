// The household screens driven through their named controls: the Planner's modes, Quick
// Add, the chore chart and its editors, the checklists and the shared-import sheet.
#include "Tessaly/Design/Screens/ShareDialog.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Life/Screens/LifeScreenParts.h"
#include "Tessaly/Organizer/HouseholdRows.h"
#include "Tessaly/Organizer/ListStore.h"
#include "Tessaly/Organizer/OrganizerShareLink.h"
#include "Tessaly/Organizer/Screens/ChoreEditors.h"
#include "Tessaly/Organizer/Screens/ChoresView.h"
#include "Tessaly/Organizer/Screens/HouseholdScreenParts.h"
#include "Tessaly/Organizer/Screens/ListsViews.h"
#include "Tessaly/Organizer/Screens/OrganizerTasksRoot.h"
#include "Tessaly/Organizer/Screens/QuickAddSheet.h"
#include "Tessaly/Organizer/Screens/SharedImportSheet.h"
#include "tests/Organizer/OrganizerFixture.h"
#include "tests/OrganizerScreens/ScreenTestHelpers.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QUndoStack>

using organizer_fixture::local;

namespace household_test {

// Points keep the default of the type; a test that needs another effort sets it afterwards.
// Without lastDone the chore counts as never done and is due at once.
Chore chore(const QString& title, ChoreFrequency frequency, QStringList assignees = {},
            std::optional<QDateTime> lastDone = std::nullopt) {
    Chore c;
    c.title = title;
    c.frequency = frequency;
    c.assignees = std::move(assignees);
    c.lastDone = lastDone;
    return c;
}

// The share dialog a screen opened last.
const ts::design::ShareContent* sharedContent(QWidget& screen) {
    // The pointer leads into the dialog's own content and is good for as long as that dialog
    // lives. It is null when the screen has opened no dialog, so the tests assert it before the
    // first use.
    const auto dialogs = screen.findChildren<ts::design::ShareDialog*>();
    return dialogs.isEmpty() ? nullptr : &dialogs.last()->content();
}

}  // namespace household_test

using namespace household_test;
using namespace organizer_screens_test;

// The stores and the clock live in the fixture, and the screens under test work on these same
// objects. A test can change a store directly and expect an open screen to follow, or read the
// store after pressing a control.
struct HouseholdScreens : organizer_fixture::OrganizerFixture {
    ChoreStore chores{nullptr};
    ListStore lists{nullptr, false, clockUtc()};
    QDateTime now() const { return clock.toUTC(); }
    // The function reads the clock at the time of the call. A test that moves the clock forward is
    // therefore seen by screens that were built earlier.
    std::function<QDateTime()> nowFunction() {
        return [this] { return now(); };
    }
    void SetUp() override {
        OrganizerFixture::SetUp();
        // Set after the base set-up so that this time stands. It is a Wednesday morning in Berlin,
        // 08:00 in UTC, and the weekday names and due dates expected below are counted from it.
        clock = QDateTime(QDate(2024, 5, 8), QTime(10, 0), secretary_fixture::berlin());
    }
};

// ---- Planner ----------------------------------------------------------------------------------

TEST_F(HouseholdScreens, PlannerModesFollowTheSharedPreference) {
    SecretaryManager secretary(store, clockFunction());
    // The planner puts this widget into its stack, which becomes its parent and deletes it, so the
    // test does not.
    auto* tasks = new QLabel(QStringLiteral("all tasks"));
    tasks->setObjectName(QStringLiteral("tasksContent"));
    // The stored mode has to go before the planner is built, since the first check is about a
    // start without one.
    preferences.remove(OrganizerTasksRoot::modeKey);
    OrganizerTasksRoot planner(preferences, tasks, nullptr, &secretary);
    auto* stack = named<QStackedWidget>(planner, QStringLiteral("plannerContent"));
    // Reads the buttons anew at each call, in mode order, so one comparison shows both which
    // segment is chosen and that no second one is.
    const auto checked = [&] {
        QList<bool> out;
        for (int i = 0; i < 4; ++i) out << named<QPushButton>(planner, QStringLiteral("mode.%1").arg(i))->isChecked();
        return out;
    };
    // A first launch shows Tasks, selected.
    EXPECT_EQ(stack->currentWidget(), tasks);
    EXPECT_EQ(checked(), (QList<bool>{true, false, false, false}));
    // A stored number outside the modes shows Tasks with no segment chosen.
    preferences.set(OrganizerTasksRoot::modeKey, qint64(7));
    // The planner was not rebuilt or told to refresh: it follows a change of the preference made
    // elsewhere.
    EXPECT_EQ(stack->currentWidget(), tasks);
    EXPECT_EQ(checked(), (QList<bool>{false, false, false, false}));
    // Timebox is stored as 2, the number the Finance section reads as its third mode.
    named<QPushButton>(planner, QStringLiteral("mode.2"))->click();
    // The click writes the preference as well as switching the page, so the other reader of this
    // number sees the new mode.
    EXPECT_EQ(preferences.integerValue(OrganizerTasksRoot::modeKey), 2);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("plannerTimebox"));

    // Chronotypes change the picker only.
    auto* windows = named<QWidget>(planner, QStringLiteral("energyWindows"));
    // The rows are compared by their accessible names, which lets the check after the click cover
    // the content of the windows and not just their number.
    const auto windowTexts = [&] {
        QStringList out;
        for (QWidget* row : windows->findChildren<QWidget*>(QStringLiteral("plannerRow"))) out << row->accessibleName();
        return out;
    };
    const QStringList before = windowTexts();
    EXPECT_EQ(before.size(), 3);
    EXPECT_EQ(planner.chronotype(), QStringLiteral("Morning Lark"));
    named<QPushButton>(planner, QStringLiteral("chronotype.2"))->click();
    EXPECT_EQ(planner.chronotype(), QStringLiteral("Night Owl"));
    EXPECT_EQ(windowTexts(), before);

    // The chart reads the week's tasks: with none due it says nothing is logged; then each
    // day's share of its due tasks done, cut to whole percents, and a dash for a day with none.
    planner.showMode(3);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("plannerProgress"));
    auto* chart = named<PlannerProgressChart>(planner, QStringLiteral("progressChart"));
    EXPECT_FALSE(chart->hasData());
    // isHidden() tells whether the widget itself was hidden, which works although the planner has
    // not been shown yet. isVisible() would be false for any widget in it at this point.
    EXPECT_FALSE(named<QWidget>(planner, QStringLiteral("progressEmpty"))->isHidden());
    // Adds one task that was due the given number of days before the clock's day, done or open.
    const auto due = [&](int daysAgo, bool done) {
        SecretaryTask task = ts::test::makeTask(QStringLiteral("Task"));
        task.dueDate = clock.toUTC().addDays(-daysAgo);
        task.isCompleted = done;
        secretary.addTask(task);
    };
    // Two of three done is 66.67 percent, and the label cuts that to 66 rather than rounding it to
    // 67.
    for (bool done : {true, true, false}) due(0, done);
    // Two days before Wednesday is Monday. One open task makes its share 0%, which is different
    // from the dash of a day without tasks.
    due(2, false);
    // Nine days back is Apr 29, a Monday as well. If it were counted by weekday, Monday would read
    // 50% instead of 0%.
    due(9, true);  // before the week
    QStringList figures;
    // A sample without a fraction stands for a day on which nothing was due; testing it first
    // keeps the dash apart from a true zero.
    for (const auto& sample : chart->samples())
        figures << sample.label + u' ' +
                       (sample.fraction ? PlannerProgressChart::percentText(*sample.fraction) : QStringLiteral("—"));
    // The week is the seven days that end today, May 2 to May 8, and not a calendar week. The
    // samples are read right after the tasks were added, so the chart must have followed the
    // manager by itself.
    EXPECT_EQ(figures, (QStringList{"Thu —", "Fri —", "Sat —", "Sun —", "Mon 0%", "Tue —", "Today 66%"}));
    EXPECT_TRUE(named<QWidget>(planner, QStringLiteral("progressEmpty"))->isHidden());
    planner.resize(720, 560);
    planner.show();
    snap(planner, QStringLiteral("planner-progress"));
    planner.showMode(1);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("plannerMatrix"));
    snap(planner, QStringLiteral("planner-matrix"));
    preferences.remove(OrganizerTasksRoot::modeKey);
}

// ---- Quick Add --------------------------------------------------------------------------------

TEST_F(HouseholdScreens, QuickAddPreviewsAndAddsTasksAndReminders) {
    SecretaryManager secretary(store, clockFunction());
    QuickAddSheet sheet(&secretary, nowFunction());
    auto* text = named<QLineEdit>(sheet, QStringLiteral("quickAddText"));
    auto* add = named<QPushButton>(sheet, QStringLiteral("quickAddAdd"));
    auto* preview = named<QWidget>(sheet, QStringLiteral("quickAddPreview"));
    auto* summary = named<QLabel>(sheet, QStringLiteral("previewSummary"));
    auto* addedSection = named<QWidget>(sheet, QStringLiteral("addedSection"));

    // Spaces alone count as no text, so they must not enable the button or show a preview.
    text->setText(QStringLiteral("   "));
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(shown(preview));
    EXPECT_FALSE(shown(addedSection));

    text->setText(QStringLiteral("buy milk"));
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(shown(preview));
    EXPECT_EQ(named<QLabel>(sheet, QStringLiteral("previewTitle"))->text(), QStringLiteral("buy milk"));
    EXPECT_EQ(summary->text(), QStringLiteral("No date — added to your list"));
    add->click();
    ASSERT_EQ(secretary.tasks().size(), 1);
    // A phrase without a date gives a task with no due date, medium priority and no reminder. The
    // loop below starts from this one task and zero reminders.
    EXPECT_FALSE(secretary.tasks()[0].dueDate);
    EXPECT_EQ(secretary.tasks()[0].priority, TaskPriority::medium);
    EXPECT_TRUE(secretary.reminders().isEmpty());
    EXPECT_EQ(sheet.added(), QStringList{QStringLiteral("buy milk")});
    // The field is emptied after adding, so the next phrase can be typed at once.
    EXPECT_TRUE(text->text().isEmpty());

    const struct {
        const char* phrase;
        // The count runs on through the cases. A date without a time adds no reminder, "at 3pm"
        // adds the first, the repeating phrase the second, and the tag alone leaves it at 2.
        int reminders;            // reminders after the phrase
        // A phrase that repeats but names no time gets 09:00, as the plants on Friday do. Empty
        // means that the case adds no reminder.
        std::optional<QTime> at;  // the new reminder's local time
        // The title comes first, stripped of the date words. A phrase that is nothing but a tag
        // has no words left for a title, so the tag text itself serves as one.
        const char* lineStart;
    } cases[] = {
        {"Post the letter tomorrow", 0, std::nullopt, "Post the letter — "},
        {"Call mom tomorrow at 3pm", 1, QTime(15, 0), "Call mom — "},
        {"Water plants every friday", 2, QTime(9, 0), "Water plants — "},
        {"#home", 2, std::nullopt, "#home — #home"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phrase);
        const qsizetype tasks = secretary.tasks().size();
        text->setText(QString::fromUtf8(c.phrase));
        // Return in the field has to do the same as the Add button, which the first phrase used.
        QTest::keyClick(text, Qt::Key_Return);
        EXPECT_EQ(secretary.tasks().size(), tasks + 1);
        ASSERT_EQ(secretary.reminders().size(), c.reminders);
        // The newest line is at the front of added(), while the manager's tasks are read from the
        // back for the newest.
        EXPECT_TRUE(sheet.added().first().startsWith(QString::fromUtf8(c.lineStart)))
            << sheet.added().first().toStdString();
        if (c.at) {
            // The stored moment is converted to Berlin time before the comparison, because the
            // phrase means local time.
            EXPECT_EQ(secretary.reminders().last().reminderDate.toTimeZone(secretary_fixture::berlin()).time(), *c.at);
            // The notification carries the reminder's id without braces and in upper case. Code
            // that looks up the request by id has to use the same spelling.
            EXPECT_EQ(center->pendingNotificationRequests().last().identifier,
                      secretary.reminders().last().id.toString(QUuid::WithoutBraces).toUpper());
        }
    }
    // Index 1 is the letter, after the milk at 0: it has a due date although it got no reminder.
    EXPECT_TRUE(secretary.tasks()[1].dueDate);
    EXPECT_EQ(secretary.reminders()[1].repeatInterval, RepeatInterval::weekly);
    EXPECT_EQ(secretary.tasks().last().tags, QStringList{QStringLiteral("home")});

    // The same phrase twice: two tasks, two equal lines, newest first.
    for (int i = 0; i < 2; ++i) {
        text->setText(QStringLiteral("buy milk"));
        add->click();
    }
    // One task from the first phrase, four from the table and two from this loop. The repeated
    // phrase is neither merged nor refused.
    EXPECT_EQ(secretary.tasks().size(), 7);
    EXPECT_EQ(sheet.added().mid(0, 2), (QStringList{"buy milk", "buy milk"}));
    EXPECT_EQ(sheet.added().size(), 7);
    EXPECT_TRUE(shown(addedSection));
    sheet.resize(520, 520);
    sheet.show();
    // This phrase is typed and not added; it fills the preview for the picture with a repeat, a
    // time, a tag and a priority.
    text->setText(QStringLiteral("Pay rent every 1st at 9am #home !high"));
    snap(sheet, QStringLiteral("quick-add"));
}

TEST_F(HouseholdScreens, QuickAddIsUndoneFromTheWindow) {
    SecretaryManager secretary(store, clockFunction());
    QWidget window;
    // The stack belongs to the window and is not passed to the sheet. The sheet has the window as
    // its parent, and that is the link between the two.
    QUndoStack* undo = ts::design::makeUndoStack(&window);
    auto* sheet = new QuickAddSheet(&secretary, nowFunction(), &window);
    named<QLineEdit>(*sheet, QStringLiteral("quickAddText"))->setText(QStringLiteral("Call mom tomorrow at 3pm"));
    // This phrase creates a task and a reminder in one add, which makes it a test of whether both
    // go back together.
    EXPECT_TRUE(sheet->add());
    ASSERT_EQ(secretary.reminders().size(), 1);
    // A single undo has to remove both records; with one step for each, the reminder or the task
    // would still be there.
    undo->undo();
    EXPECT_TRUE(secretary.tasks().isEmpty());
    EXPECT_TRUE(secretary.reminders().isEmpty());
    // Redo brings back the pair, again in one step.
    undo->redo();
    EXPECT_EQ(secretary.tasks().size(), 1);
    EXPECT_EQ(secretary.reminders().size(), 1);
}

// ---- Chores -----------------------------------------------------------------------------------

TEST_F(HouseholdScreens, ChoreSectionsAndDetailLines) {
    const QDateTime at = now();
    const struct {
        const char* title;
        ChoreFrequency frequency;
        // Days are counted by the calendar, not in hours. The chore done yesterday at 23:00 is due
        // again at 10:00, eleven hours later, and a weekly one done on May 1 at 18:00 is due on
        // the morning of May 8.
        std::optional<QDateTime> lastDone;
        bool due;
        // The next date is the last day done plus the period: May 2 plus 7 days and Apr 9 plus 30
        // days both give Thu, May 9. Overdue days count from that date, so a daily chore done on
        // May 6 was due on May 7 and is 1 day late.
        const char* detail;
        // One day late is not yet a warning, two days are.
        bool warning;
    } cases[] = {
        {"never", ChoreFrequency::daily, std::nullopt, true, "Sam's turn · Daily · due today", false},
        {"today", ChoreFrequency::daily, local(2024, 5, 8, 8), false, "Sam's turn · Daily · next Thu, May 9", false},
        {"yesterday", ChoreFrequency::daily, local(2024, 5, 7, 23), true, "Sam's turn · Daily · due today", false},
        {"two days", ChoreFrequency::daily, local(2024, 5, 6, 12), true, "Sam's turn · Daily · 1d overdue", false},
        {"three days", ChoreFrequency::daily, local(2024, 5, 5, 12), true, "Sam's turn · Daily · 2d overdue", true},
        {"weekly seven", ChoreFrequency::weekly, local(2024, 5, 1, 18), true, "Sam's turn · Weekly · due today", false},
        {"weekly six", ChoreFrequency::weekly, local(2024, 5, 2, 9), false, "Sam's turn · Weekly · next Thu, May 9",
         false},
        {"monthly 30", ChoreFrequency::monthly, local(2024, 4, 8, 9), true, "Sam's turn · Monthly · due today", false},
        {"monthly 29", ChoreFrequency::monthly, local(2024, 4, 9, 9), false, "Sam's turn · Monthly · next Thu, May 9",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const Chore one = chore(QString::fromUtf8(c.title), c.frequency, {QStringLiteral("Sam")}, c.lastDone);
        const household::ChoreSplit split = household::splitChores({one}, at);
        // The one chore is in the due part or it is not, so the size of that list answers the
        // question.
        EXPECT_EQ(split.due.size(), c.due ? 1 : 0);
        // choreRows() is told by its caller whether the rows are due; it is given the expected
        // value here, so the text is checked apart from the split.
        const QList<HouseholdRow> rows = household::choreRows({one}, c.due, at);
        EXPECT_EQ(rows[0].detail, QString::fromUtf8(c.detail));
        EXPECT_EQ(rows[0].warning, c.warning);
        EXPECT_EQ(rows[0].symbol, c.due ? QStringLiteral("circle") : QStringLiteral("checkmark.circle"));
    }
    // With nobody assigned the line says "Anyone" and drops the "'s turn" wording.
    EXPECT_EQ(household::choreDetail(chore(QStringLiteral("x"), ChoreFrequency::weekly), true, at),
              QStringLiteral("Anyone · Weekly · due today"));

    // Coming up is sorted by the next due day; due now keeps the stored order.
    const QList<Chore> mixed{chore(QStringLiteral("b"), ChoreFrequency::weekly, {}, local(2024, 5, 7)),
                             chore(QStringLiteral("late"), ChoreFrequency::daily, {}, local(2024, 5, 1)),
                             chore(QStringLiteral("a"), ChoreFrequency::daily, {}, local(2024, 5, 8)),
                             chore(QStringLiteral("new"), ChoreFrequency::daily)};
    // The stored order is b, late, a, new. Weekly b was done on May 7 and comes back on May 14,
    // daily a on May 9, so a moves ahead of b. In the due part "late" stays ahead of "new" because
    // it was stored first.
    const household::ChoreSplit split = household::splitChores(mixed, at);
    QStringList upcoming, due;
    for (const Chore& c : split.upcoming) upcoming << c.title;
    for (const Chore& c : split.due) due << c.title;
    EXPECT_EQ(upcoming, (QStringList{"a", "b"}));
    EXPECT_EQ(due, (QStringList{"late", "new"}));

    HouseholdRowsModel model;
    // The tester aborts if a change of rows breaks the model's contract. The three calls go from
    // rows to other rows and then to none, which covers replacing and emptying.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(household::choreRows(split.due, true, at));
    model.setRows(household::choreRows(split.upcoming, false, at));
    model.setRows({});
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(HouseholdScreens, ChoresScreenTicksCreditsAndPassesTheTurn) {
    // Built over an empty store on purpose. The checks that follow change the store without
    // calling the view, so it has to keep itself up to date.
    ChoresView view(&chores, nowFunction());
    auto* intro = named<QWidget>(view, QStringLiteral("choresIntro"));
    auto* members = named<QPushButton>(view, QStringLiteral("membersButton"));
    QAction* shareChart = named<QAction>(view, QStringLiteral("shareChart"));
    QAction* sendChores = named<QAction>(view, QStringLiteral("sendChores"));
    // An empty household: the intro with "Add Members", no share entries.
    EXPECT_TRUE(shown(intro));
    EXPECT_EQ(members->text(), QStringLiteral("Add Members"));
    EXPECT_FALSE(shareChart->isVisible());
    EXPECT_FALSE(sendChores->isVisible());
    chores.setMembers({QStringLiteral("Mum"), QStringLiteral("Dad"), QStringLiteral("Kim")});
    EXPECT_EQ(members->text(), QStringLiteral("Edit Members"));
    // Members alone do not end the introduction; it goes away with the first chores.
    EXPECT_TRUE(shown(intro));

    // The assignees take the order of the members, Mum, Dad, Kim, and that order is the rotation
    // the ticks below go through.
    Chore dishes = chore(QStringLiteral("Dishes"), ChoreFrequency::daily, chores.members());
    dishes.points = 3;
    Chore bins = chore(QStringLiteral("Bins"), ChoreFrequency::weekly, {QStringLiteral("Dad")});
    Chore plants = chore(QStringLiteral("Plants"), ChoreFrequency::weekly);
    // update() also takes a chore the store does not know yet and adds it at the end.
    chores.update(dishes);
    chores.update(bins);
    chores.update(plants);
    EXPECT_FALSE(shown(intro));
    EXPECT_TRUE(shareChart->isVisible());
    EXPECT_TRUE(sendChores->isVisible());
    auto* due = named<QListView>(view, QStringLiteral("dueChores"));
    auto* upcoming = named<QListView>(view, QStringLiteral("upcomingChores"));
    auto* effort = named<QWidget>(view, QStringLiteral("effortList"));
    // None of the three was ever done, so they are all due and keep the stored order.
    EXPECT_EQ(column(due), (QStringList{"Dishes", "Bins", "Plants"}));
    // The list lies two levels inside the section that is hidden, heading included, while nobody
    // has earned a point.
    EXPECT_FALSE(shown(effort->parentWidget()->parentWidget()));

    // Space ticks the current chore as whoever's turn it is.
    due->setCurrentIndex(due->model()->index(0, 0));
    press(due, Qt::Key_Space);
    // The tick records Mum, who was at index 0, and moves the turn on to Dad at index 1.
    ASSERT_EQ(chores.chores()[0].history.size(), 1);
    EXPECT_EQ(chores.chores()[0].history.last().who, QStringLiteral("Mum"));
    EXPECT_EQ(chores.chores()[0].rotationIndex, 1);
    // Done at the present time, a daily chore is next due tomorrow and so changes lists at once.
    EXPECT_EQ(column(upcoming), QStringList{"Dishes"});
    EXPECT_TRUE(shown(effort->parentWidget()->parentWidget()));
    // Members without points are listed too. Dad and Kim are level at 0 and stand in member order.
    EXPECT_EQ(column(named<QListView>(view, QStringLiteral("effortList"))), (QStringList{"Mum", "Dad", "Kim"}));
    EXPECT_EQ(column(named<QListView>(view, QStringLiteral("effortList")), HouseholdRowsModel::DetailRole),
              (QStringList{"3 pt", "0 pt", "0 pt"}));

    // Ticking it again early credits again.
    view.markDone(*view.choreAt(false, 0));
    // The first argument of choreAt() picks the list: false is coming up, true is due now. Dad was
    // next in turn, so the second tick is his and the turn moves on to Kim.
    EXPECT_EQ(chores.chores()[0].history.size(), 2);
    EXPECT_EQ(chores.chores()[0].history.last().who, QStringLiteral("Dad"));

    // One assignee: no "Done by"; three: all three, and the turn passes after the one named.
    QMenu* single = view.rowMenu(*view.choreAt(true, 0), &view);
    // The first due row is now Bins, with Dad as its one assignee. A choice of who did it would
    // offer nothing, so no entry has a submenu.
    for (QAction* a : single->actions()) EXPECT_FALSE(a->menu());
    QMenu* three = view.rowMenu(*view.choreAt(false, 0), &view);
    QMenu* doneBy = nullptr;
    for (QAction* a : three->actions())
        if (a->menu()) doneBy = a->menu();
    // Asserted because the lines after it use the submenu, and the search leaves it null when no
    // entry has one.
    ASSERT_TRUE(doneBy);
    QStringList names;
    for (QAction* a : doneBy->actions()) names << a->text();
    EXPECT_EQ(names, (QStringList{"Done by Mum", "Done by Dad", "Done by Kim"}));
    // It is Kim's turn, at index 2, when Mum is named. The turn follows the person credited, so it
    // goes to Dad at index 1; moving on from Kim would have given 0.
    doneBy->actions()[0]->trigger();
    EXPECT_EQ(chores.chores()[0].history.last().who, QStringLiteral("Mum"));
    EXPECT_EQ(chores.chores()[0].rotationIndex, 1);

    // Nobody assigned: "Someone", the turn unchanged.
    view.markDone(*view.choreAt(true, 1));
    // The second due row is Plants, which has index 2 in the store. The credit needs a name even
    // without assignees.
    EXPECT_EQ(chores.chores()[2].history.last().who, QStringLiteral("Someone"));
    EXPECT_EQ(chores.chores()[2].rotationIndex, 0);
    // Sorted by points, highest first: Mum has two ticks of 3, Dad has one, "Someone" has the
    // plants and Kim has none. A name that is no member still gets a row.
    EXPECT_EQ(column(named<QListView>(view, QStringLiteral("effortList"))),
              (QStringList{"Mum", "Dad", "Someone", "Kim"}));

    // The chart shares as text; a link too long leaves only the chart.
    view.shareChart();
    ASSERT_TRUE(sharedContent(view));
    EXPECT_TRUE(sharedContent(view)->text.startsWith(QStringLiteral("Household chores — week of ")));
    view.sendChores();
    EXPECT_TRUE(sharedContent(view)->text.contains(QStringLiteral("tessaly://chores?d=")));
    // Sixty titles with 150 letters apiece make more than 9000 characters, which is past what the
    // link may hold.
    for (int i = 0; i < 60; ++i)
        chores.update(chore(QStringLiteral("Chore %1 ").arg(i) + QString(150, u'x'), ChoreFrequency::weekly));
    // The text has no such limit, so the two share entries are shown or hidden separately.
    EXPECT_TRUE(shareChart->isVisible());
    EXPECT_FALSE(sendChores->isVisible());
    view.resize(560, 900);
    view.show();
    // Takes the sixty long chores off again from the end, so the picture shows the three real
    // ones.
    for (int i = 0; i < 60; ++i) chores.deleteChore(chores.chores().last());
    snap(view, QStringLiteral("chores"));
}

TEST_F(HouseholdScreens, ChoreDeleteIsUndoneInPlace) {
    QWidget window;
    // The window gets its undo stack here, and the screen is then created as its child.
    QUndoStack* undo = ts::design::makeUndoStack(&window);
    auto* view = new ChoresView(&chores, nowFunction(), &window);
    for (const char* title : {"A", "B", "C"}) chores.update(chore(QString::fromLatin1(title), ChoreFrequency::daily));
    auto* due = named<QListView>(*view, QStringLiteral("dueChores"));
    // The middle row is chosen because a chore put back at either end would then show up as a
    // wrong order.
    due->setCurrentIndex(due->model()->index(1, 0));
    press(due, Qt::Key_Delete);
    EXPECT_EQ(column(due), (QStringList{"A", "C"}));
    // The chore has to return to its old place, not to the end of the store as a new one would.
    undo->undo();
    EXPECT_EQ(column(due), (QStringList{"A", "B", "C"}));
}

TEST_F(HouseholdScreens, APushedScreensWindowUndoesWithTheKeyboard) {
    QWidget root;
    // The first call builds the screen through the function it is given. The second uses the same
    // parent and name without such a function, so it has to return the open window and build
    // nothing.
    QDialog* window = household_ui::openScreenWindow(&root, QStringLiteral("choresWindow"), QStringLiteral("Chores"),
                                                     [&] { return new ChoresView(&chores, nowFunction()); });
    EXPECT_EQ(household_ui::openScreenWindow(&root, QStringLiteral("choresWindow"), QStringLiteral("Chores"), {}),
              window);
    chores.update(chore(QStringLiteral("Bins"), ChoreFrequency::weekly));
    auto* due = named<QListView>(*window, QStringLiteral("dueChores"));
    due->setCurrentIndex(due->model()->index(0, 0));
    press(due, Qt::Key_Delete);
    EXPECT_TRUE(chores.chores().isEmpty());
    // This test makes no undo stack of its own, so the shortcut works only if opening the window
    // has provided one.
    press(due, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(chores.chores().size(), 1);
    window->close();
}

TEST_F(HouseholdScreens, ChoreEditorRules) {
    chores.setMembers({QStringLiteral("Mum"), QStringLiteral("Dad"), QStringLiteral("Kim")});
    ChoresView view(&chores, nowFunction());
    ChoreEditor* editor = view.newChore();
    // A new chore starts with the whole household in the rotation and a weekly repeat.
    EXPECT_EQ(editor->chore().assignees, (QStringList{"Mum", "Dad", "Kim"}));
    EXPECT_EQ(editor->chore().frequency, ChoreFrequency::weekly);
    EXPECT_EQ(named<QLabel>(*editor, QStringLiteral("editorTitle"))->text(), QStringLiteral("New Chore"));
    auto* title = named<QLineEdit>(*editor, QStringLiteral("choreTitle"));
    auto* save = named<QPushButton>(*editor, QStringLiteral("save"));
    auto* points = named<QSpinBox>(*editor, QStringLiteral("choreEffort"));
    auto* effort = named<QLabel>(*editor, QStringLiteral("effortLabel"));
    EXPECT_FALSE(save->isEnabled());
    // The title is trimmed for this check alone. The heading and the stored chore keep the spaces
    // as typed.
    title->setText(QStringLiteral("   "));
    EXPECT_FALSE(save->isEnabled());
    title->setText(QStringLiteral("  Dishes "));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(named<QLabel>(*editor, QStringLiteral("editorTitle"))->text(), QStringLiteral("  Dishes "));
    EXPECT_EQ(effort->text(), QStringLiteral("Effort: 1 point"));
    // The box cuts values to its range of 1 to 5, so 0 becomes 1 and 9 becomes 5. The label has to
    // follow, with "point" for 1 and "points" above it.
    points->setValue(0);
    EXPECT_EQ(points->value(), 1);
    points->setValue(9);
    EXPECT_EQ(points->value(), 5);
    EXPECT_EQ(effort->text(), QStringLiteral("Effort: 5 points"));
    points->setValue(3);
    named<QComboBox>(*editor, QStringLiteral("choreRepeats"))->setCurrentIndex(2);
    // Off and on again: to the end of the rotation.
    named<QCheckBox>(*editor, QStringLiteral("member.Mum"))->setChecked(false);
    named<QCheckBox>(*editor, QStringLiteral("member.Mum"))->setChecked(true);
    // Unticking takes Mum out of the front of the list and ticking appends her. The order of the
    // ticks is thus the order of turns, and it is saved as such.
    EXPECT_EQ(editor->chore().assignees, (QStringList{"Dad", "Kim", "Mum"}));
    save->click();
    ASSERT_EQ(chores.chores().size(), 1);
    EXPECT_EQ(chores.chores()[0].title, QStringLiteral("  Dishes "));
    EXPECT_EQ(chores.chores()[0].points, 3);
    EXPECT_EQ(chores.chores()[0].frequency, ChoreFrequency::biweekly);
    EXPECT_EQ(chores.chores()[0].assignees, (QStringList{"Dad", "Kim", "Mum"}));

    // Cancel drops the copy.
    ChoreEditor* again = view.editChore(chores.chores()[0]);
    // The editor works on its own copy of the chore, so the typed title must not reach the store
    // before Save.
    named<QLineEdit>(*again, QStringLiteral("choreTitle"))->setText(QStringLiteral("Changed"));
    named<QPushButton>(*again, QStringLiteral("cancel"))->click();
    EXPECT_EQ(chores.chores()[0].title, QStringLiteral("  Dishes "));

    // Without members: only the hint, and the chore keeps its assignees.
    chores.setMembers({});
    ChoreEditor* hinted = view.editChore(chores.chores()[0]);
    EXPECT_TRUE(hinted->findChild<QLabel*>(QStringLiteral("noMembersHint")));
    EXPECT_TRUE(hinted->findChildren<QCheckBox*>().isEmpty());
    // There are no boxes to read the assignees from, so saving has to pass on the ones the chore
    // came with. Building the list from the boxes would empty it.
    named<QPushButton>(*hinted, QStringLiteral("save"))->click();
    EXPECT_EQ(chores.chores()[0].assignees, (QStringList{"Dad", "Kim", "Mum"}));
}

TEST_F(HouseholdScreens, MembersEditorRules) {
    chores.setMembers({QStringLiteral("Dad"), QStringLiteral("Mum")});
    chores.update(chore(QStringLiteral("Bins"), ChoreFrequency::weekly, {QStringLiteral("Dad")}));
    ChoresView view(&chores, nowFunction());
    MembersEditor* editor = view.editMembers();
    auto* name = named<QLineEdit>(*editor, QStringLiteral("memberName"));
    auto* add = named<QPushButton>(*editor, QStringLiteral("addMember"));
    EXPECT_FALSE(add->isEnabled());
    // Names are compared without regard to case, so "dad" counts as the existing Dad. It is
    // refused, and the text stays in the field to be corrected.
    name->setText(QStringLiteral("dad"));
    add->click();
    EXPECT_EQ(editor->names(), (QStringList{"Dad", "Mum"}));
    EXPECT_EQ(name->text(), QStringLiteral("dad"));
    // Spaces and tabs around a name are cut before it is added.
    name->setText(QStringLiteral("  Ann\t"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(editor->names(), (QStringList{"Dad", "Mum", "Ann"}));
    EXPECT_TRUE(name->text().isEmpty());
    // In a dialog, Return normally presses the default button. Here it must add the name and leave
    // the editor open.
    EXPECT_TRUE(editor->isVisible());
    auto* list = named<QListView>(*editor, QStringLiteral("memberList"));
    EXPECT_EQ(column(list), (QStringList{"Dad", "Mum", "Ann"}));
    editor->resize(400, 460);
    snap(*editor, QStringLiteral("members-editor"));
    list->setCurrentIndex(list->model()->index(0, 0));
    press(list, Qt::Key_Delete);
    // The deletion changes the editor's list; the store still has Dad, as the check after Cancel
    // shows.
    EXPECT_EQ(editor->names(), (QStringList{"Mum", "Ann"}));
    named<QPushButton>(*editor, QStringLiteral("cancel"))->click();
    EXPECT_EQ(chores.members(), (QStringList{"Dad", "Mum"}));

    // A second editor starts from the stored members again, so its first row is Dad and the
    // deletion has to be repeated.
    MembersEditor* second = view.editMembers();
    auto* secondList = named<QListView>(*second, QStringLiteral("memberList"));
    secondList->setCurrentIndex(secondList->model()->index(0, 0));
    press(secondList, Qt::Key_Delete);
    named<QPushButton>(*second, QStringLiteral("save"))->click();
    EXPECT_EQ(chores.members(), QStringList{"Mum"});
    // Removing a member does not touch the chores: Bins stays with Dad although he is no longer in
    // the household.
    EXPECT_EQ(chores.chores()[0].assignees, QStringList{"Dad"});
}

// ---- Lists ------------------------------------------------------------------------------------

TEST_F(HouseholdScreens, ListsScreenCreatesFromTemplatesAndNames) {
    ListsView view(&lists);
    auto* checklists = named<QListView>(view, QStringLiteral("checklists"));
    // With no list stored there is nothing to show, so the list widget is hidden until the first
    // one is created.
    EXPECT_FALSE(shown(checklists));
    EXPECT_EQ(named<QPushButton>(view, QStringLiteral("periodic.0"))->text(),
              QStringLiteral("Weekly reset · resets every week"));
    // This template has no period, so its button shows the name without the "resets" part.
    EXPECT_EQ(named<QPushButton>(view, QStringLiteral("periodic.2"))->text(),
              QStringLiteral("Before a holiday (home)"));
    EXPECT_EQ(named<QPushButton>(view, QStringLiteral("periodic.4"))->text(),
              QStringLiteral("Car care · resets every month"));

    // "Create" keeps the name as typed; a blank name creates nothing.
    for (const char* typed : {"  Groceries  ", "   "}) {
        QDialog* prompt = view.promptNewList();
        named<QLineEdit>(*prompt, QStringLiteral("newListName"))->setText(QString::fromLatin1(typed));
        named<QPushButton>(*prompt, QStringLiteral("save"))->click();
    }
    // Two prompts were saved and one list exists, so the blank name was turned down without an
    // entry.
    ASSERT_EQ(lists.lists().size(), 1);
    EXPECT_EQ(lists.lists()[0].name, QStringLiteral("  Groceries  "));
    EXPECT_EQ(lists.lists()[0].icon, QStringLiteral("list.bullet"));
    EXPECT_TRUE(shown(checklists));

    // Each tap makes another list, newest first.
    named<QPushButton>(view, QStringLiteral("periodic.4"))->click();
    named<QPushButton>(view, QStringLiteral("periodic.4"))->click();
    named<QPushButton>(view, QStringLiteral("starter.0"))->click();
    // The buttons were pressed in the order car, car, house. New lists go to the front, so the
    // column reads the other way round, with the typed list last.
    EXPECT_EQ(column(checklists), (QStringList{"Leaving the house", "Car care", "Car care", "  Groceries  "}));
    // A template is copied under a new id at each click. With a shared id the second would replace
    // the first instead of standing beside it.
    EXPECT_NE(lists.lists()[1].id, lists.lists()[2].id);
    EXPECT_EQ(lists.lists()[1].resetPeriod, QStringLiteral("month"));
    EXPECT_EQ(lists.lists()[0].resetsDaily, true);

    // A copy of the upper "Car care" list that keeps its id, so storing it replaces that list in
    // place and leaves its twin as it was.
    OrganizerList five = lists.lists()[1];
    five.items = five.items.mid(0, 5);
    // Two of the five items are ticked, which leaves the "3 of 5" in the second row below.
    five.items[0].done = five.items[3].done = true;
    lists.upsert(five);
    EXPECT_EQ(column(checklists, HouseholdRowsModel::DetailRole),
              (QStringList{"8 of 8 left", "3 of 5 left", "6 of 6 left", "0 of 0 left"}));
    view.resize(520, 900);
    view.show();
    snap(view, QStringLiteral("lists"));

    // Delete removes the current list.
    checklists->setCurrentIndex(checklists->model()->index(0, 0));
    press(checklists, Qt::Key_Delete);
    // Four lists less the one in the first row.
    EXPECT_EQ(lists.lists().size(), 3);
}

TEST_F(HouseholdScreens, ListDetailAddsTicksPastesSharesAndFollowsTheStore) {
    OrganizerList trip;
    trip.name = QStringLiteral("Trip");
    trip.items = {OrganizerList::Item{QUuid::createUuid(), QStringLiteral("A"), true},
                  OrganizerList::Item{QUuid::createUuid(), QStringLiteral("B"), false}};
    lists.upsert(trip);
    // The view is given the id and not the list, so what it shows comes from the store and follows
    // later changes there.
    ListDetailView detail(trip.id, &lists);
    auto* items = named<QListView>(detail, QStringLiteral("items"));
    EXPECT_EQ(named<QLabel>(detail, QStringLiteral("listTitle"))->text(), QStringLiteral("Trip"));

    detail.shareAsText();
    ASSERT_TRUE(sharedContent(detail));
    // The text has the name on the first line and then one line for each item, with the box ticked
    // or empty.
    EXPECT_EQ(sharedContent(detail)->text, QStringLiteral("Trip\n☑ A\n☐ B"));
    detail.sendList();
    // sendList() opens a dialog of its own, and sharedContent() now returns that newer one.
    EXPECT_EQ(sharedContent(detail)->title, QStringLiteral("Trip"));
    EXPECT_TRUE(sharedContent(detail)->text.startsWith(QStringLiteral("Here's my Trip list — ")));
    EXPECT_TRUE(sharedContent(detail)->text.contains(QStringLiteral("tessaly://list?d=")));

    // The add row trims; a blank item keeps the button disabled.
    auto* newItem = named<QLineEdit>(detail, QStringLiteral("newItem"));
    auto* add = named<QPushButton>(detail, QStringLiteral("addItem"));
    newItem->setText(QStringLiteral(" \t"));
    EXPECT_FALSE(add->isEnabled());
    newItem->setText(QStringLiteral("  C "));
    // Return adds the item like the button, trimmed to "C", and the field is cleared for the next
    // one.
    QTest::keyClick(newItem, Qt::Key_Return);
    EXPECT_EQ(column(items), (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(newItem->text().isEmpty());

    // Paste: markers go, done marks stay; Cancel keeps the text for the next time.
    QDialog* paste = detail.openPaste();
    // The four lines with text try a numbered item, a ticked and an empty box, and a bullet with
    // nothing after it. The last one has no text left once the marker is gone and so adds no item.
    named<QPlainTextEdit>(*paste, QStringLiteral("pastedText"))
        ->setPlainText(QStringLiteral("1) Eggs\n[X] Bread\n☐ Jam\n•\n\n"));
    named<QPushButton>(*paste, QStringLiteral("cancel"))->click();
    QDialog* again = detail.openPaste();
    EXPECT_EQ(named<QPlainTextEdit>(*again, QStringLiteral("pastedText"))->toPlainText(),
              QStringLiteral("1) Eggs\n[X] Bread\n☐ Jam\n•\n\n"));
    // Saving appends the three items to those already there and then forgets the text, unlike
    // Cancel.
    named<QPushButton>(*again, QStringLiteral("save"))->click();
    EXPECT_EQ(column(items), (QStringList{"A", "B", "C", "Eggs", "Bread", "Jam"}));
    // Items 4 and 5 are Bread and Jam: "[X]" brings its tick along, the empty box brings none.
    EXPECT_TRUE(lists.lists()[0].items[4].done);
    EXPECT_FALSE(lists.lists()[0].items[5].done);
    EXPECT_TRUE(detail.pasted().isEmpty());
    // Only blank lines: nothing added, the list stored again.
    clock = clock.addSecs(60);
    QDialog* blank = detail.openPaste();
    named<QPlainTextEdit>(*blank, QStringLiteral("pastedText"))->setPlainText(QStringLiteral("\n  \n"));
    named<QPushButton>(*blank, QStringLiteral("save"))->click();
    EXPECT_EQ(lists.lists()[0].items.size(), 6);
    // The clock was moved by a minute first, so this time can come from nothing but the last save.
    EXPECT_EQ(lists.lists()[0].updated, now());

    // Ticks, moves and Clear Checked.
    items->setCurrentIndex(items->model()->index(1, 0));
    press(items, Qt::Key_Space);
    EXPECT_TRUE(lists.lists()[0].items[1].done);
    // Alt+Down moves the current item, B, below C. The selection has to go with it, from row 1 to
    // row 2, so that a further key press acts on the same item.
    press(items, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(column(items), (QStringList{"A", "C", "B", "Eggs", "Bread", "Jam"}));
    EXPECT_EQ(items->currentIndex().row(), 2);
    // Qt takes the target as the row to insert before, counted while the moved row is still in
    // place. With six rows, 6 means the end, and A goes there from the top.
    EXPECT_TRUE(items->model()->moveRows({}, 0, 1, {}, 6));
    EXPECT_EQ(column(items), (QStringList{"C", "B", "Eggs", "Bread", "Jam", "A"}));
    detail.resize(480, 640);
    detail.show();
    snap(detail, QStringLiteral("list-detail"));
    detail.clearChecked();
    // Ticked at this point are A from the start, B from the space key and Bread from the paste, so
    // these three go and the rest keep their order.
    EXPECT_EQ(column(items), (QStringList{"C", "Eggs", "Jam"}));
    clock = clock.addSecs(60);
    // Nothing is ticked any more, yet the list is stored again and its time moves on.
    detail.uncheckAll();
    EXPECT_EQ(lists.lists()[0].updated, now());

    // Deleted elsewhere: the placeholder.
    auto* deleted = named<QWidget>(detail, QStringLiteral("listDeleted"));
    EXPECT_FALSE(shown(deleted));
    // The store is changed behind the open view, which then has to replace its content instead of
    // showing a list that is gone.
    lists.deleteList(lists.lists()[0]);
    EXPECT_TRUE(shown(deleted));
    EXPECT_EQ(named<life_ui::EmptyState>(detail, QStringLiteral("listDeleted"))->title()->text(),
              QStringLiteral("List deleted"));
}

// ---- Shared import ----------------------------------------------------------------------------

TEST_F(HouseholdScreens, SharedImportShowsAndAddsOrDeclines) {
    // One item takes the singular; zero takes the plural like the larger counts.
    EXPECT_EQ(household::sharedListFooter(0), QStringLiteral("0 items will be added as a new list."));
    EXPECT_EQ(household::sharedListFooter(1), QStringLiteral("1 item will be added as a new list."));
    EXPECT_EQ(household::sharedListFooter(3), QStringLiteral("3 items will be added as a new list."));

    OrganizerList received;
    // The name comes from another person's list and holds markup on purpose. It has to appear
    // letter for letter, hence the check for plain text on the label: with Qt's automatic format
    // it could be shown as rich text.
    received.name = QStringLiteral("<b>Camping</b>");
    received.icon = QStringLiteral("bag");
    received.items = {OrganizerList::Item{QUuid::createUuid(), QStringLiteral("Tent"), true},
                      OrganizerList::Item{QUuid::createUuid(), QStringLiteral("Stove"), false}};
    // Counts how often the sheet reports that it is finished.
    int done = 0;
    {
        SharedImportSheet sheet(
            SharedImport{received}, [&] { ++done; }, &lists, &chores);
        auto* name = named<QLabel>(sheet, QStringLiteral("sharedListName"));
        EXPECT_EQ(name->text(), QStringLiteral("<b>Camping</b>"));
        EXPECT_EQ(name->textFormat(), Qt::PlainText);
        EXPECT_EQ(column(named<QListView>(sheet, QStringLiteral("sharedItems"))), (QStringList{"Tent", "Stove"}));
        sheet.resize(480, 520);
        sheet.show();
        snap(sheet, QStringLiteral("shared-list"));
        named<QPushButton>(sheet, QStringLiteral("dontAdd"))->click();
        // Declining reports back as well, and stores nothing.
        EXPECT_EQ(done, 1);
        EXPECT_TRUE(lists.lists().isEmpty());
        named<QPushButton>(sheet, QStringLiteral("addShared"))->click();
        named<QPushButton>(sheet, QStringLiteral("addShared"))->click();
        // One report from declining and one from each of the two adds. The sheet does not lock
        // after the first add, so the second makes another list of the same name.
        EXPECT_EQ(done, 3);
        ASSERT_EQ(lists.lists().size(), 2);
        EXPECT_EQ(lists.lists()[0].name, lists.lists()[1].name);
        // The sender's ticks are kept: the tent arrives as done.
        EXPECT_TRUE(lists.lists()[0].items[0].done);
    }

    chores.setMembers({QStringLiteral("Dad")});
    chores.update(chore(QStringLiteral("Dishes"), ChoreFrequency::daily));
    // Its first chore differs from the stored "Dishes" by case alone, the other two are new.
    SharedImport::Chores roster;
    roster.chores = {
        chore(QStringLiteral("dishes"), ChoreFrequency::daily),
        chore(QStringLiteral("Bins"), ChoreFrequency::weekly, {QStringLiteral("Mum"), QStringLiteral("Dad")}),
        chore(QStringLiteral("Plants"), ChoreFrequency::weekly)};
    {
        // The chores were sent without members, so the section for the household is left out
        // instead of being shown empty.
        SharedImportSheet bare(SharedImport{roster}, {}, &lists, &chores);
        EXPECT_FALSE(bare.findChild<QWidget*>(QStringLiteral("householdSection")));
    }
    roster.members = {QStringLiteral("Dad"), QStringLiteral("dad")};
    SharedImportSheet sheet(
        SharedImport{roster}, [&] { ++done; }, &lists, &chores);
    EXPECT_TRUE(sheet.findChild<QWidget*>(QStringLiteral("householdSection")));
    // The sheet lists the names as they were sent, both spellings included. Duplicates are dropped
    // when the roster is added, not when it is shown.
    EXPECT_EQ(column(named<QListView>(sheet, QStringLiteral("sharedMembers"))), (QStringList{"Dad", "dad"}));
    // The rows give the repeat and the assignees and leave out whose turn it is and any due date,
    // unlike the rows of the chores screen.
    EXPECT_EQ(column(named<QListView>(sheet, QStringLiteral("sharedChores")), HouseholdRowsModel::DetailRole),
              (QStringList{"Daily", "Weekly · Mum, Dad", "Weekly"}));
    sheet.resize(480, 560);
    sheet.show();
    snap(sheet, QStringLiteral("shared-chores"));
    named<QPushButton>(sheet, QStringLiteral("addShared"))->click();
    // Dad is there already and "dad" counts as the same person, so no member is added. Mum does
    // not become one either, though she is assigned to the bins.
    EXPECT_EQ(chores.members(), QStringList{"Dad"});
    QStringList stored;
    for (const Chore& c : chores.chores()) stored << c.title;
    // The stored "Dishes" keeps its spelling and its place; the received chore of the same name is
    // skipped, and the two new ones follow in the order sent.
    EXPECT_EQ(stored, (QStringList{"Dishes", "Bins", "Plants"}));
}
