#include "System/Preferences/Preferences.h"
#include "Tessaly/Design/Screens/ShareDialog.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/Screens/SecretaryLists.h"
#include "Tessaly/Secretary/Screens/SecretaryRows.h"
#include "Tessaly/Secretary/SecretaryListModels.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Sync/HouseholdPack.h"
#include "Tessaly/Sync/ReminderSyncService.h"
#include "tests/Secretary/SecretaryFixture.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace secretary_lists_tests {

using secretary_fixture::SecretaryFixture;

SecretaryTask task(const QString& title, TaskPriority priority, TaskCategory category = TaskCategory::general) {
    return ts::test::makeTask(title, priority, category);
}

QStringList shownTitles(QListView* list) {
    QStringList out;
    for (int row = 0; row < list->model()->rowCount(); ++row) out << list->model()->index(row, 0).data().toString();
    return out;
}

void selectRows(QListView* list, const QList<int>& rows) {
    list->clearSelection();
    for (int row : rows) list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
}

struct SecretaryListsTest : SecretaryFixture {
    SecretaryManager secretary{store, clockFunction()};
    ExpenseTracker tracker{store, clockFunction()};
    ReminderSyncService sync{preferences, []() -> QCoro::Task<bool> { co_return false; }};

    SecretaryReminder reminder(const QString& title, const QDateTime& date) {
        SecretaryReminder r;
        r.id = QUuid::createUuid();
        r.title = title;
        r.reminderDate = date;
        r.createdAt = clock;
        return r;
    }
};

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
    QApplication::setActiveWindow(&screen);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(shownTitles(list), QStringList{QStringLiteral("report")});
    QStringList left;
    for (const SecretaryTask& t : secretary.tasks()) left << t.title;
    EXPECT_EQ(left, (QStringList{QStringLiteral("call mum"), QStringLiteral("report")}));

    screen.filterMenu()->findChild<QAction*>(QStringLiteral("category.all"))->trigger();
    EXPECT_EQ(list->model()->rowCount(), 2);

    // A click on the completion control completes the task; completed ones show only
    // with "Show Completed".
    const QRect row = list->visualRect(list->model()->index(0, 0));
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

TEST_F(SecretaryListsTest, RemindersListSharesEveryReminderAndShowsTheSyncState) {
    RemindersListView screen(secretary, sync);
    screen.show();
    auto* share = screen.findChild<QToolButton*>(QStringLiteral("shareWithHousehold"));
    EXPECT_FALSE(share->isEnabled());

    // Only past reminders: none listed, but the share carries them.
    secretary.addReminder(reminder(QStringLiteral("Yesterday's"), at(5, 9, 0)));
    EXPECT_EQ(screen.listView()->model()->rowCount(), 0);
    ASSERT_TRUE(share->isEnabled());
    QTest::mouseClick(share, Qt::LeftButton);
    ASSERT_TRUE(screen.packPath().has_value());
    HouseholdPack pack = HouseholdPack::read(*screen.packPath());
    EXPECT_EQ(pack.sharedBy, QStringLiteral("Tessaly"));  // no first name
    EXPECT_EQ(pack.items.size(), 1);
    auto* dialog = screen.findChild<ts::design::ShareDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->content().files, QStringList{*screen.packPath()});
    dialog->close();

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
    ASSERT_TRUE(ts::test::waitUntil([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), QStringLiteral("Reminders access wasn't granted."));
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
    const QString laterId = ts::json::uuidText(secretary.reminders().first().id);
    selectRows(list, {1});
    list->findChild<QAction*>(QStringLiteral("deleteRows"))->trigger();
    EXPECT_EQ(shownTitles(list), QStringList{QStringLiteral("sooner")});
    for (const auto& request : center->pendingNotificationRequests()) EXPECT_NE(request.identifier, laterId);
}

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

}  // namespace secretary_lists_tests
