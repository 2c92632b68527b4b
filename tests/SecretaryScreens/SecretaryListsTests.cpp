/*
 * Drives the four secretary list screens (tasks, meetings, reminders, expenses) by menu, key and
 * click, and checks the shown rows against the records behind them. Records enter through the
 * manager or the tracker and reach the screen through its list model; a deletion or tick made in a
 * screen travels back to the manager, so the tests look at both ends. The list delegate paints the
 * rows, hence the checks on pixels and click positions. Dates are relative to the fixture's clock:
 * at(day, hour, minute) falls in May 2024, and the 6th counts as today. Widgets are found by
 * object name, so renaming one breaks its test.
 */
#include "System/Preferences/Preferences.h"
#include "Tessaly/Design/Screens/ShareDialog.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/Screens/SecretaryLists.h"
#include "Tessaly/Secretary/Screens/SecretaryRows.h"
#include "Tessaly/Secretary/SecretaryListModels.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Sync/HouseholdPack.h"
#include "Tessaly/Sync/ReminderSyncService.h"
#include "tests/Secretary/SecretaryFixture.h"
#include "tests/Support/PaintedText.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace secretary_lists_tests {

using secretary_fixture::SecretaryFixture;

// The category falls back to general, which matters once a test filters by category: the "filed"
// task further down is hidden by the Call filter for this reason.
SecretaryTask task(const QString& title, TaskPriority priority, TaskCategory category = TaskCategory::general) {
    return ts::test::makeTask(title, priority, category);
}

// Reads the display text row by row from the model the list is attached to, so the result follows
// the filter and order in force. Section headers of the meetings list are rows too and come back
// as titles.
QStringList shownTitles(QListView* list) {
    QStringList out;
    for (int row = 0; row < list->model()->rowCount(); ++row) out << list->model()->index(row, 0).data().toString();
    return out;
}

// The numbers are rows of the list's present model, so work them out after any filter is set.
// Clearing first keeps an earlier selection from being acted on as well. The current index is not
// moved, so the action triggered next has to go by the selection.
void selectRows(QListView* list, const QList<int>& rows) {
    list->clearSelection();
    for (int row : rows) list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
}

// The base fixture is constructed before these members and destroyed after them, so its store and
// preferences outlive the manager, tracker and sync service built on them. Manager and tracker
// share one store and one clock.
struct SecretaryListsTest : SecretaryFixture {
    SecretaryManager secretary{store, clockFunction()};
    ExpenseTracker tracker{store, clockFunction()};
    // The lambda answers the request for access to the reminders, here with a refusal, which the
    // sync checks rely on for their error text. It captures nothing, so the coroutine cannot
    // outlive state it needs.
    ReminderSyncService sync{preferences, []() -> QCoro::Task<bool> { co_return false; }};

    // A fresh id per reminder matters beyond the list: the id's text also identifies the
    // reminder's pending notification.
    SecretaryReminder reminder(const QString& title, const QDateTime& date) {
        SecretaryReminder r;
        r.id = QUuid::createUuid();
        r.title = title;
        r.reminderDate = date;
        r.createdAt = clock;
        return r;
    }
};

// The manager keeps the order of adding (call mum, report, slides, invoice) while the list sorts
// by priority, urgent first. A row number and an index into secretary.tasks() are therefore
// different things, and this test uses both.
TEST_F(SecretaryListsTest, TaskListFiltersFromItsMenuAndDeletesTheSelectedRows) {
    secretary.addTask(task(QStringLiteral("call mum"), TaskPriority::low, TaskCategory::call));
    secretary.addTask(task(QStringLiteral("report"), TaskPriority::high, TaskCategory::work));
    secretary.addTask(task(QStringLiteral("slides"), TaskPriority::medium, TaskCategory::work));
    secretary.addTask(task(QStringLiteral("invoice"), TaskPriority::urgent, TaskCategory::work));
    TasksListView screen(secretary);
    screen.resize(600, 500);
    screen.show();
    QListView* list = screen.listView();
    EXPECT_EQ(shownTitles(list), (QStringList{QStringLiteral("invoice"), QStringLiteral("report"),
                                              QStringLiteral("slides"), QStringLiteral("call mum")}));

    screen.filterMenu()->findChild<QAction*>(QStringLiteral("category.Work"))->trigger();
    EXPECT_EQ(list->model()->rowCount(), 3);
    // Rows 0 and 2 of the filtered list: exactly those tasks go, the hidden call stays.
    selectRows(list, {0, 2});
    // Delete is a shortcut of an action on the list. Qt matches shortcuts against the active
    // window and the focus, so both are set before the key is sent.
    QApplication::setActiveWindow(&screen);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(shownTitles(list), QStringList{QStringLiteral("report")});
    // Read from the manager, not the screen: the deletion reached the records, and the two
    // survivors keep their order of adding.
    QStringList left;
    for (const SecretaryTask& t : secretary.tasks()) left << t.title;
    EXPECT_EQ(left, (QStringList{QStringLiteral("call mum"), QStringLiteral("report")}));

    screen.filterMenu()->findChild<QAction*>(QStringLiteral("category.all"))->trigger();
    EXPECT_EQ(list->model()->rowCount(), 2);

    // A click on the completion control completes the task; completed ones show only
    // with "Show Completed".
    const QRect row = list->visualRect(list->model()->index(0, 0));
    // The completion control is painted inside the row, so its place is computed from the row's
    // rectangle, in viewport coordinates. Row 0 is "report" (high comes before low), which stands
    // at index 1 in the manager.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, secretary::taskCheckRect(row).center());
    EXPECT_TRUE(secretary.tasks()[1].isCompleted);
    EXPECT_EQ(shownTitles(list), QStringList{QStringLiteral("call mum")});
    screen.filterMenu()->findChild<QAction*>(QStringLiteral("showCompleted"))->trigger();
    EXPECT_EQ(list->model()->rowCount(), 2);

    // The add button opens a fresh add-task sheet.
    QTest::mouseClick(screen.findChild<QToolButton*>(QStringLiteral("addTask")), Qt::LeftButton);
    ASSERT_NE(screen.openSheet(), nullptr);
    EXPECT_EQ(screen.openSheet()->objectName(), QStringLiteral("AddTaskView"));
    screen.openSheet()->reject();
}

// The screen is open before the meeting exists, so the rows have to follow the change by
// themselves. 15:00 on the 6th is both today and still ahead of the clock, so one record gives
// four rows: two headers and the meeting under each. Without meetings there are no headers either,
// hence the 0 at the start.
TEST_F(SecretaryListsTest, MeetingListShowsItsSectionsAsTheStoreChanges) {
    MeetingsListView screen(secretary);
    screen.show();
    EXPECT_EQ(screen.listView()->model()->rowCount(), 0);
    Meeting m;
    m.id = QUuid::createUuid();
    m.title = QStringLiteral("Stand-up");
    m.startTime = at(6, 15, 0);
    ASSERT_TRUE(secretary.addMeeting(m));  // the model reads the renewed derived lists
    EXPECT_EQ(shownTitles(screen.listView()), (QStringList{QStringLiteral("Today"), QStringLiteral("Stand-up"),
                                                           QStringLiteral("Upcoming"), QStringLiteral("Stand-up")}));
}

// A meeting row shows its start once, as every time is shown: "2:00 PM" beside "2:30 PM",
// never the hour alone ("2 PM") under it.
TEST_F(SecretaryListsTest, MeetingRowsShowTheStartAsEveryTimeIsShown) {
    // U+202F is the narrow no-break space between the time and "PM"; a plain space here would not
    // match.
    const QString space(QChar(0x202F));
    // 14:00 has to keep its zero minutes and read "2:00", just as 14:30 reads "2:30".
    for (const auto& [minute, shown] : {std::pair{0, QStringLiteral("2:00")}, std::pair{30, QStringLiteral("2:30")}}) {
        MeetingRowView row(ts::test::makeMeeting(QStringLiteral("Design review"), at(6, 14, minute)));
        // At least 360 wide, with the height the row itself asks for.
        row.resize(row.sizeHint().expandedTo(QSize(360, 0)));
        // Joined with nothing between, so a time painted in several pieces still matches. A single
        // "PM" in the whole row then shows that no second time of the afternoon is painted.
        const QString painted = ts::test::PaintedText::of(row).join(QString());
        EXPECT_TRUE(painted.contains(shown + space + QStringLiteral("PM"))) << painted.toStdString();
        EXPECT_EQ(painted.count(QStringLiteral("PM")), 1) << painted.toStdString();
        EXPECT_TRUE(painted.contains(QStringLiteral("Design review")));
    }
    ASSERT_TRUE(secretary.addMeeting(ts::test::makeMeeting(QStringLiteral("Budget sync"), at(6, 14, 0))));
    ASSERT_TRUE(secretary.addMeeting(ts::test::makeMeeting(QStringLiteral("Design review"), at(6, 14, 30))));
    MeetingsListView screen(secretary);
    screen.resize(420, 360);
    screen.show();
    // Pending layout and paint events run first, so that the picture holds the finished rows.
    QCoreApplication::processEvents();
    ts::test::saveScreenshot(screen, QStringLiteral("meeting-rows"));
}

// A task row's due date is written in the one row style, with its year, as every row's date.
TEST_F(SecretaryListsTest, TaskRowsShowTheDueDateInTheRowStyle) {
    SecretaryTask due = task(QStringLiteral("File taxes"), TaskPriority::medium);
    due.dueDate = at(20, 12, 0);
    TaskRowView row(due, secretary);
    row.resize(row.sizeHint().expandedTo(QSize(420, 0)));
    // Joined with a bar, unlike the meeting rows: the date is found only if it lies within one
    // painted piece.
    const QString painted = ts::test::PaintedText::of(row).join(u'|');
    EXPECT_TRUE(painted.contains(QStringLiteral("May 20, 2024"))) << painted.toStdString();
}

TEST_F(SecretaryListsTest, RemindersListSharesEveryReminderAndShowsTheSyncState) {
    RemindersListView screen(secretary, sync);
    // The screen has to be shown, since isVisible() is false for a child of a hidden window and
    // the sync checks below depend on it.
    screen.show();
    auto* share = screen.findChild<QToolButton*>(QStringLiteral("shareWithHousehold"));
    // Nothing is stored yet, so there is nothing to share. The button goes by the stored
    // reminders, not by the listed ones.
    EXPECT_FALSE(share->isEnabled());

    // Only past reminders: none listed, but the share carries them.
    secretary.addReminder(reminder(QStringLiteral("Yesterday's"), at(5, 9, 0)));
    EXPECT_EQ(screen.listView()->model()->rowCount(), 0);
    ASSERT_TRUE(share->isEnabled());
    QTest::mouseClick(share, Qt::LeftButton);
    // The path is an optional that a share fills in, so it is asserted before it is dereferenced.
    ASSERT_TRUE(screen.packPath().has_value());
    HouseholdPack pack = HouseholdPack::read(*screen.packPath());
    EXPECT_EQ(pack.sharedBy, QStringLiteral("Tessaly"));  // no first name
    EXPECT_EQ(pack.items.size(), 1);
    auto* dialog = screen.findChild<ts::design::ShareDialog*>();
    ASSERT_NE(dialog, nullptr);
    // The dialog offers the very file read back above, so the checked pack is the one on offer.
    EXPECT_EQ(dialog->content().files, QStringList{*screen.packPath()});
    dialog->close();

    // The source is set on the class, not on this screen, so it would outlast the test. Setting an
    // empty one afterwards keeps the blank name out of tests that run later in the same process.
    RemindersListView::setFirstNameSource([] { return QStringLiteral("  "); });
    screen.shareWithHousehold();
    EXPECT_EQ(HouseholdPack::read(*screen.packPath()).sharedBy, QStringLiteral("  "));  // used unchanged
    RemindersListView::setFirstNameSource({});

    // Sync: a refusal shows in red whatever the switch; no "Last synced" while off.
    auto* syncSwitch = screen.findChild<QCheckBox*>(QStringLiteral("syncSwitch"));
    auto* error = screen.findChild<QLabel*>(QStringLiteral("syncError"));
    auto* lastSync = screen.findChild<QLabel*>(QStringLiteral("lastSync"));
    EXPECT_FALSE(syncSwitch->isChecked());
    syncSwitch->click();
    // The refusal comes back through a coroutine, so the label is waited for instead of being read
    // straight after the click.
    ASSERT_TRUE(ts::test::waitUntil([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), QStringLiteral("Reminders access wasn't granted."));
    // A refusal leaves the switch on. That is why a sync recorded by hand can show its line next,
    // until the switch is turned off.
    EXPECT_TRUE(syncSwitch->isChecked());
    sync.recordSync(clock);
    EXPECT_TRUE(lastSync->isVisible());
    syncSwitch->click();
    EXPECT_FALSE(lastSync->isVisible());
}

TEST_F(SecretaryListsTest, ReminderRowsDeleteAndWithdrawTheirNotification) {
    RemindersListView screen(secretary, sync);
    screen.show();
    secretary.addReminder(reminder(QStringLiteral("later"), at(7, 9, 0)));
    secretary.addReminder(reminder(QStringLiteral("sooner"), at(6, 12, 0)));
    QListView* list = screen.listView();
    EXPECT_EQ(shownTitles(list), (QStringList{QStringLiteral("sooner"), QStringLiteral("later")}));
    // The manager keeps the order of adding, so first() is "later", although the list sorts by
    // date and shows it in row 1. The id is taken now because the record is gone after the
    // deletion.
    const QString laterId = ts::json::uuidText(secretary.reminders().first().id);
    selectRows(list, {1});
    list->findChild<QAction*>(QStringLiteral("deleteRows"))->trigger();
    EXPECT_EQ(shownTitles(list), QStringList{QStringLiteral("sooner")});
    // A request still pending under this id would fire for a reminder that no longer exists.
    for (const auto& request : center->pendingNotificationRequests()) EXPECT_NE(request.identifier, laterId);
}

// Eleven expenses of 1 each, dated a minute apart from 9:00 to 9:10. The list stops at ten rows,
// newest first, so e10 leads; the month total does not stop there and sums all eleven to $11.00.
TEST_F(SecretaryListsTest, ExpenseListShowsTenRows) {
    for (int i = 0; i < 11; ++i) {
        Expense e;
        e.id = QUuid::createUuid();
        e.title = QStringLiteral("e%1").arg(i);
        e.amount = 1;
        e.date = at(1, 9, i);
        ASSERT_TRUE(tracker.addExpense(e));
    }
    ExpenseTrackerView screen(tracker);
    screen.show();
    EXPECT_EQ(screen.listView()->model()->rowCount(), 10);
    EXPECT_EQ(shownTitles(screen.listView()).first(), QStringLiteral("e10"));
    EXPECT_EQ(screen.monthTotalText(), QStringLiteral("$11.00"));
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("recentHeader"))->text(), QStringLiteral("Recent Expenses"));
}

// An empty list says what it holds and how to add the first item; a filtered one says
// why it shows nothing; a list with rows shows no such line.
TEST_F(SecretaryListsTest, EmptyListsSayWhatTheyHoldAndHowToAddOne) {
    TasksListView tasks(secretary);
    MeetingsListView meetings(secretary);
    RemindersListView reminders(secretary, sync);
    ExpenseTrackerView expenses(tracker);
    // Returns the text the user can see at this moment: a missing label and a hidden one both give
    // an empty string. The screen must be shown first, or isVisible() would be false for a label
    // that is due.
    const auto line = [](SecretaryListScreen& screen) -> QString {
        screen.resize(600, 500);
        screen.show();
        auto* label = screen.listView()->findChild<QLabel*>(QStringLiteral("emptyState"));
        return label && label->isVisible() ? label->text() : QString();
    };
    EXPECT_EQ(line(tasks), QStringLiteral("No tasks yet. Press Ctrl+N to add one."));
    EXPECT_EQ(line(meetings), QStringLiteral("No meetings today or ahead. Press Ctrl+N to add one."));
    EXPECT_EQ(line(reminders), QStringLiteral("No upcoming reminders. Press Ctrl+N to add one."));
    EXPECT_EQ(line(expenses), QStringLiteral("No expenses yet. Press Ctrl+N to add one."));

    SecretaryTask done = task(QStringLiteral("filed"), TaskPriority::low);
    secretary.addTask(done);
    EXPECT_EQ(line(tasks), QString());
    // The one task is now done while Show Completed is off, so the list is empty though the store
    // is not. The text has to point to the menu instead of claiming there are no tasks.
    secretary.toggleTaskCompletion(done.id);
    EXPECT_EQ(line(tasks), QStringLiteral("No open tasks. Show Completed lists the done ones."));
    tasks.filterMenu()->findChild<QAction*>(QStringLiteral("showCompleted"))->trigger();
    EXPECT_EQ(line(tasks), QString());
    // Completed tasks are shown by now, so it is the category alone that hides this general task.
    tasks.filterMenu()->findChild<QAction*>(QStringLiteral("category.Call"))->trigger();
    EXPECT_EQ(line(tasks), QStringLiteral("No tasks in this category."));
}

// A selected row draws every part in the palette's highlighted text: each pixel of a
// selected row lies between the selection colour and that text colour, whatever the
// priority, category or state colours of the row.
TEST_F(SecretaryListsTest, SelectedRowsDrawInTheHighlightedText) {
    // Due on the 1st with today the 6th, so the row is overdue. The records below also carry a
    // place, attendees or a category, which gives their rows more than a title to draw.
    SecretaryTask t = task(QStringLiteral("Overdue report"), TaskPriority::low, TaskCategory::call);
    t.dueDate = at(1, 9, 0);
    secretary.addTask(t);
    Meeting m;
    m.id = QUuid::createUuid();
    m.title = QStringLiteral("Review");
    m.startTime = at(6, 15, 0);
    m.location = QStringLiteral("Room 4");
    m.attendees = {QStringLiteral("a@example.com")};
    ASSERT_TRUE(secretary.addMeeting(m));
    secretary.addReminder(reminder(QStringLiteral("Call back"), at(7, 9, 0)));
    Expense e;
    e.id = QUuid::createUuid();
    e.title = QStringLiteral("Train");
    e.amount = 42;
    e.date = at(5, 8, 0);
    e.category = ExpenseCategory::travel;
    ASSERT_TRUE(tracker.addExpense(e));

    TasksListView tasks(secretary);
    MeetingsListView meetings(secretary);
    RemindersListView reminders(secretary, sync);
    ExpenseTrackerView expenses(tracker);
    const QColor highlight(30, 90, 200), text(Qt::white);
    // Red yields s, and green and blue must agree with it within 12. A half-covered edge pixel
    // (142, 172, 227) has s = 112 / 225, about 0.5, which predicts green 172 and blue 227, so it
    // passes. Pure red (255, 0, 0) has s = 1, which predicts green 255, and fails. The two colours
    // must differ in red, or the division has a zero divisor.
    const auto onSegment = [&](QRgb pixel) {
        // The pixel as highlight + s × (text − highlight), for one s in every channel.
        const QColor c(pixel);
        const double s = double(c.red() - highlight.red()) / (text.red() - highlight.red());
        const auto near = [&](int got, int from, int to) { return std::abs(got - (from + s * (to - from))) <= 12; };
        // The slack of 0.05 lets red stray by about 11 past either end (0.05 × 225), close to the
        // tolerance of the other channels.
        return s >= -0.05 && s <= 1.05 && near(c.green(), highlight.green(), text.green()) &&
               near(c.blue(), highlight.blue(), text.blue());
    };
    const std::pair<const char*, SecretaryListScreen*> screens[] = {
        {"tasks", &tasks}, {"meetings", &meetings}, {"reminders", &reminders}, {"expenses", &expenses}};
    for (const auto& [name, screen] : screens) {
        SCOPED_TRACE(name);
        QListView* list = screen->listView();
        // Row 0 of the meetings list is the "Today" header, so its first meeting is row 1. The
        // string_view makes this a comparison of characters; two bare char pointers would be
        // compared by address.
        const QModelIndex index = list->model()->index(name == std::string_view("meetings") ? 1 : 0, 0);
        ASSERT_TRUE(index.isValid());
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = QRect(0, 0, 420, list->itemDelegate()->sizeHint(option, index).height());
        // The row is painted off screen, so no view sets its state. Active and Enabled keep the
        // style from choosing the inactive or disabled look.
        option.state |= QStyle::State_Selected | QStyle::State_Active | QStyle::State_Enabled;
        option.palette.setColor(QPalette::Highlight, highlight);
        option.palette.setColor(QPalette::HighlightedText, text);
        QImage image(option.rect.size(), QImage::Format_RGB32);
        // Starting from the selection colour, a pixel the delegate leaves alone has s = 0 and is
        // not counted as drawn. RGB32 carries no transparency, so pixels compare directly with
        // highlight.rgb().
        image.fill(highlight);
        {
            // The painter ends with this block, before the pixels are read.
            QPainter painter(&image);
            option.widget = nullptr;  // the style's own selection colour is the palette's
            list->itemDelegate()->paint(&painter, option, index);
        }
        // Both counts are needed: a delegate that painted nothing would also have no pixel off the
        // line.
        int off = 0, drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (pixel != highlight.rgb()) ++drawn;
                if (!onSegment(pixel)) ++off;
            }
        EXPECT_GT(drawn, 200);  // the row drew its content
        EXPECT_EQ(off, 0);
    }
}

// Meetings delete like the other rows (Delete and the row's menu), and every deletion,
// tick and add made in a window can be undone and redone from its stack, the records
// coming back whole and in their place.
TEST_F(SecretaryListsTest, MeetingsDeleteLikeOtherRowsAndChangesUndoInTheirWindow) {
    // The layout makes both views children of the window, which deletes them at the end of the
    // test, before the manager they refer to. The views are handed no stack; sitting in the window
    // that has one is enough for their changes to land there, meetings and tasks in one history.
    QWidget window;
    QUndoStack* stack = ts::design::makeUndoStack(&window);
    auto* layout = new QVBoxLayout(&window);
    auto* meetings = new MeetingsListView(secretary);
    auto* tasks = new TasksListView(secretary);
    layout->addWidget(meetings);
    layout->addWidget(tasks);
    window.resize(600, 900);
    window.show();

    Meeting m;
    m.id = QUuid::createUuid();
    m.title = QStringLiteral("Review");
    // On the 7th, so not under "Today". A section without meetings has no header, which puts the
    // remaining header in row 0 and the meeting in row 1.
    m.startTime = at(7, 15, 0);
    m.notes = QStringLiteral("bring the figures");
    ASSERT_TRUE(secretary.addMeeting(m));
    QListView* list = meetings->listView();
    EXPECT_EQ(list->contextMenuPolicy(), Qt::CustomContextMenu);  // the row's menu lists the list's actions
    auto* remove = list->findChild<QAction*>(QStringLiteral("deleteRows"));
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(remove->shortcuts().contains(QKeySequence::Delete));
    selectRows(list, {0});  // the header: nothing to delete
    remove->trigger();
    EXPECT_EQ(secretary.meetings().size(), 1);
    selectRows(list, {1});
    remove->trigger();
    EXPECT_TRUE(secretary.meetings().isEmpty());
    stack->undo();
    ASSERT_EQ(secretary.meetings().size(), 1);
    // Comparing the encoded records covers the id and the notes as well, not just the title.
    EXPECT_EQ(ts::json::encode(secretary.meetings().first()), ts::json::encode(m));
    stack->redo();
    EXPECT_TRUE(secretary.meetings().isEmpty());

    // All three share a priority, so the rows follow the order of adding and row 1 is b. Its
    // description gives the comparison below a field that a partial restore would lose.
    const SecretaryTask a = task(QStringLiteral("a"), TaskPriority::medium);
    SecretaryTask b = task(QStringLiteral("b"), TaskPriority::medium);
    b.description = QStringLiteral("kept");
    const SecretaryTask c = task(QStringLiteral("c"), TaskPriority::medium);
    for (const auto& t : {a, b, c}) secretary.addTask(t);
    // Taken before any change; both undo checks below compare with it, order included.
    const auto all = ts::json::encode(secretary.tasks());
    // Two rows ticked by one trigger form one step: the single undo below clears both.
    selectRows(tasks->listView(), {0, 1});
    tasks->listView()->findChild<QAction*>(QStringLiteral("toggleCompletion"))->trigger();
    EXPECT_TRUE(secretary.tasks()[0].isCompleted && secretary.tasks()[1].isCompleted);
    EXPECT_EQ(stack->undoText(), QStringLiteral("Mark Done"));
    stack->undo();
    EXPECT_EQ(ts::json::encode(secretary.tasks()), all);  // completion dates gone again

    // The middle task is deleted because only there does the place show: putting b back at the end
    // would give a, c, b and differ from the snapshot.
    selectRows(tasks->listView(), {1});
    tasks->listView()->findChild<QAction*>(QStringLiteral("deleteRows"))->trigger();
    EXPECT_EQ(secretary.tasks().size(), 2);
    EXPECT_EQ(stack->undoText(), QStringLiteral("Delete Task"));
    stack->undo();
    EXPECT_EQ(ts::json::encode(secretary.tasks()), all);  // b is back between a and c
    stack->redo();
    EXPECT_EQ(secretary.tasks().size(), 2);
}

}  // namespace secretary_lists_tests
