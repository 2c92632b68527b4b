/*
 * Checks the list models that show tasks, meetings, reminders and expenses, reading rows through
 * the ordinary model interface. Records go into the manager or the expense tracker, the model
 * derives its rows from there, and deletions or toggles made by row number travel back to that
 * source. Filters, section headers and limits make row numbers differ from positions in the
 * source, which is what many of the checks turn on. Where a QAbstractItemModelTester is attached,
 * a breach of the model rules ends the run.
 */
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/SecretaryListModels.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/Secretary/SecretaryFixture.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <QAbstractItemModelTester>

namespace secretary_list_models_tests {

using secretary_fixture::SecretaryFixture;

SecretaryTask task(const QString& title, TaskPriority priority, TaskCategory category = TaskCategory::general,
                   bool completed = false) {
    // No due date is given, which is why DateRole reads as an invalid date for these tasks; tests
    // that need one set it afterwards.
    return ts::test::makeTask(title, priority, category, std::nullopt, completed);
}

// Reads each row's display text as a view would, so section headers count as rows and filtered
// records are absent.
QStringList titles(const QAbstractItemModel& model) {
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) out << model.index(row, 0).data().toString();
    return out;
}

struct SecretaryListModelsTest : SecretaryFixture {
    // Built with the fixture object, before SetUp() runs, and destroyed after the test body, so it
    // outlives the models that refer to it.
    SecretaryManager secretary{store, clockFunction()};
};

TEST_F(SecretaryListModelsTest, TaskListFiltersAndSortsByPriorityKeepingStoreOrder) {
    secretary.setTasks({
        task(QStringLiteral("low open"), TaskPriority::low),
        task(QStringLiteral("urgent done"), TaskPriority::urgent, TaskCategory::work, true),
        task(QStringLiteral("medium A"), TaskPriority::medium, TaskCategory::work),
        task(QStringLiteral("high"), TaskPriority::high, TaskCategory::call),
        task(QStringLiteral("medium B"), TaskPriority::medium),
    });
    TaskListModel model(secretary);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    EXPECT_EQ(titles(model), (QStringList{QStringLiteral("high"), QStringLiteral("medium A"),
                                          QStringLiteral("medium B"), QStringLiteral("low open")}));
    model.setShowCompleted(true);
    EXPECT_EQ(titles(model).first(), QStringLiteral("urgent done"));  // completed stand among open ones
    model.setFilterCategory(TaskCategory::work);
    EXPECT_EQ(titles(model), (QStringList{QStringLiteral("urgent done"), QStringLiteral("medium A")}));
    model.setFilterCategory(std::nullopt);  // "All": every category again, switch kept
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_TRUE(model.showCompleted());

    // The roles the row paints from.
    const QModelIndex first = model.index(0, 0);
    EXPECT_EQ(first.data(secretary::PriorityRole).toInt(), int(TaskPriority::urgent));
    EXPECT_TRUE(first.data(secretary::CompletedRole).toBool());
    EXPECT_FALSE(first.data(secretary::DateRole).toDateTime().isValid());
}

TEST_F(SecretaryListModelsTest, TaskDeletionTakesPositionsAsShownBeforeTheFirstRemoval) {
    // This task stands second in the store but is filtered out of the model. Shown row 1 is
    // therefore w2, at store position 2; taking the row number as a store position would delete
    // this task instead.
    const SecretaryTask hidden = task(QStringLiteral("hidden call"), TaskPriority::urgent, TaskCategory::call);
    secretary.setTasks({
        task(QStringLiteral("w1"), TaskPriority::high, TaskCategory::work),
        hidden,
        task(QStringLiteral("w2"), TaskPriority::medium, TaskCategory::work),
        task(QStringLiteral("w3"), TaskPriority::low, TaskCategory::work),
    });
    TaskListModel model(secretary);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setFilterCategory(TaskCategory::work);

    model.deleteRows({1});  // the second shown row, whatever the filter hides
    EXPECT_EQ(titles(model), (QStringList{QStringLiteral("w1"), QStringLiteral("w3")}));
    // Rows must be resolved to tasks before anything is removed: once w1 is gone, w3 moves to row
    // 0 and row 1 no longer exists.
    model.deleteRows({0, 1});  // both, though the first removal moves the second up
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_EQ(secretary.tasks().size(), 1);
    EXPECT_EQ(secretary.tasks().first().id, hidden.id);
    // The store saved what it now holds.
    EXPECT_EQ(storedTasks()->size(), 1);
}

TEST_F(SecretaryListModelsTest, TaskRowsTellOverdueAndToggleThroughTheStore) {
    SecretaryTask late = task(QStringLiteral("late"), TaskPriority::high);
    late.dueDate = clock.addSecs(-60);
    SecretaryTask later = task(QStringLiteral("later today"), TaskPriority::medium);
    later.dueDate = clock.addSecs(3600);
    secretary.setTasks({late, later});
    TaskListModel model(secretary);
    // Without this the task would leave the list once completed, and row 0 would then be a
    // different task in the checks after the toggle.
    model.setShowCompleted(true);
    EXPECT_TRUE(model.index(0, 0).data(secretary::OverdueRole).toBool());
    EXPECT_FALSE(model.index(1, 0).data(secretary::OverdueRole).toBool());

    model.toggleCompletion(0);
    EXPECT_TRUE(secretary.tasks().first().isCompleted);
    EXPECT_FALSE(model.index(0, 0).data(secretary::OverdueRole).toBool());  // done is not overdue
    model.toggleCompletion(0);
    EXPECT_FALSE(secretary.tasks().first().completedAt);
}

TEST_F(SecretaryListModelsTest, MeetingSectionsFollowTheDerivedLists) {
    MeetingListModel model(secretary);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);  // no section at all

    const auto meeting = [&](const QString& title, const QDateTime& start, MeetingStatus status) {
        Meeting m;
        m.id = QUuid::createUuid();
        m.title = title;
        m.startTime = start;
        m.status = status;
        m.attendees = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        return m;
    };
    secretary.setMeetings({
        meeting(QStringLiteral("later today"), at(6, 15, 0), MeetingStatus::cancelled),
        meeting(QStringLiteral("earlier today"), at(6, 8, 0), MeetingStatus::completed),
        meeting(QStringLiteral("yesterday"), at(5, 15, 0), MeetingStatus::scheduled),
        meeting(QStringLiteral("next week"), at(13, 9, 0), MeetingStatus::scheduled),
    });
    // Derived lists are cached, so they are dropped before the signal; a model reading them on the
    // signal would otherwise get the old, empty ones.
    secretary.invalidateDerivedLists();
    Q_EMIT secretary.meetingsChanged();
    // The clock reads 10:00 on the 6th. Today takes that day's meetings by start time whatever
    // their status, and Upcoming takes those still ahead, so the 15:00 meeting appears in both.
    // Yesterday's is in neither, which leaves two headers and four meeting rows.
    EXPECT_EQ(titles(model),
              (QStringList{QStringLiteral("Today"), QStringLiteral("earlier today"), QStringLiteral("later today"),
                           QStringLiteral("Upcoming"), QStringLiteral("later today"), QStringLiteral("next week")}));
    EXPECT_TRUE(model.index(0, 0).data(secretary::IsHeaderRole).toBool());
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable);
    EXPECT_EQ(model.index(1, 0).data(secretary::AttendeeCountRole).toInt(), 3);
}

TEST_F(SecretaryListModelsTest, RemindersListUpcomingOnlyAndDeleteWithdrawsTheNotification) {
    ReminderListModel model(secretary);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto reminder = [&](const QString& title, const QDateTime& date, bool done = false) {
        SecretaryReminder r;
        r.id = QUuid::createUuid();
        r.title = title;
        r.reminderDate = date;
        r.isCompleted = done;
        r.createdAt = clock;
        return r;
    };
    secretary.addReminder(reminder(QStringLiteral("past"), at(6, 9, 0)));
    const SecretaryReminder doneFuture = reminder(QStringLiteral("done, ahead"), at(8, 9, 0), true);
    // Being done does not keep a reminder off the list; only its date counts, so this one is shown
    // and has a notification to withdraw.
    secretary.addReminder(doneFuture);
    secretary.addReminder(reminder(QStringLiteral("soon"), at(6, 11, 0)));
    EXPECT_EQ(titles(model), (QStringList{QStringLiteral("soon"), QStringLiteral("done, ahead")}));

    const QString id = ts::json::uuidText(doneFuture.id);
    const auto isPending = [&] {
        const auto pending = center->pendingNotificationRequests();
        return std::any_of(pending.begin(), pending.end(), [&](const auto& r) { return r.identifier == id; });
    };
    // The notification must be seen pending first, or the final check would pass even if deletion
    // withdrew nothing.
    ASSERT_TRUE(ts::test::waitUntil(isPending));
    model.deleteRows({1});
    EXPECT_EQ(titles(model), QStringList{QStringLiteral("soon")});
    EXPECT_FALSE(isPending());
}

TEST_F(SecretaryListModelsTest, ExpensesShowTheTenNewestNewestFirst) {
    ExpenseTracker tracker(store, clockFunction());
    ExpenseListModel model(tracker);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Integer division pairs the dates: e0 and e1 fall on the 2nd, e2 and e3 on the 3rd, up to e10
    // alone on the 7th. The pairs test the order of equal dates, and e11 on the 1st shows that the
    // date outranks the order of adding.
    for (int i = 0; i < 12; ++i) {
        Expense e;
        e.id = QUuid::createUuid();
        e.title = QStringLiteral("e%1").arg(i);
        e.amount = i;
        // Added oldest first, except e11, which is dated before all others.
        e.date = i == 11 ? at(1, 9, 0) : at(2, 9, 0).addDays(i / 2);
        ASSERT_TRUE(tracker.addExpense(e));
    }
    // Newest first; of equal dates the one added later first; e0 and e11 drop out.
    EXPECT_EQ(titles(model),
              (QStringList{QStringLiteral("e10"), QStringLiteral("e9"), QStringLiteral("e8"), QStringLiteral("e7"),
                           QStringLiteral("e6"), QStringLiteral("e5"), QStringLiteral("e4"), QStringLiteral("e3"),
                           QStringLiteral("e2"), QStringLiteral("e1")}));
    // Rows 0 and 9 are e10 and e1. Ten of the twelve expenses remain, so all fit within the limit
    // and e0 and e11 move into view, e11 last as the oldest.
    model.deleteRows({0, 9});
    EXPECT_EQ(tracker.expenses().size(), 10);
    EXPECT_EQ(titles(model).first(), QStringLiteral("e9"));
    EXPECT_EQ(titles(model).last(), QStringLiteral("e11"));
}

}  // namespace secretary_list_models_tests
