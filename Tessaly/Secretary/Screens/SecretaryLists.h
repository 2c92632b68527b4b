#pragma once
// The secretary's list screens: the task list with its filter, today's and upcoming
// meetings, the reminders with the sync switch and the household share, and the
// expenses with this month's total. Each reads the shared stores through an item model
// and redraws when they change, and says what it holds while it is empty. Rows are
// removed with Delete or the context menu; with several rows selected, the records shown
// in those rows go. Deletions, ticks and adds can be undone from the window.
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

namespace ts::design {
class EmptyStateLabel;
}
class ExpenseListModel;
class ExpenseTracker;
class MeetingListModel;
class QLabel;
class QListView;
class QMenu;
class QCheckBox;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;
class ReminderListModel;
class ReminderSyncService;
class SecretaryManager;
#include "Tessaly/Secretary/Screens/SecretarySheets.h"
class TaskListModel;

// The frame of a list screen: a title with the screen's buttons at its trailing end.
class SecretaryListScreen : public QWidget {
    Q_OBJECT
public:
    SecretaryListScreen(const QString& designName, const QString& title, QWidget* parent);
    QListView* listView() const { return m_list; }
    // The rows selected in the list, top to bottom, and the ids of their records.
    QList<int> selectedRows() const;
    QList<QUuid> selectedIds() const;
    // The sheet opened last, while it is open.
    SecretarySheet* openSheet() const { return m_sheet.data(); }

protected:
    QToolButton* addToolButton(const QString& name, const QString& symbol, const QString& tip,
                               const QKeySequence& shortcut = {});
    QVBoxLayout* body() const { return m_body; }
    // The list, shown by the delegate; with a delete action, Delete and the context menu
    // remove the selected records.
    QListView* makeList(const QString& name, class QAbstractItemModel* model, class QAbstractItemDelegate* delegate,
                        std::function<void(const QList<QUuid>&)> remove = {});
    // The line the empty list shows (none while the text is empty).
    void setEmptyText(std::function<QString()> text);
    void presentSheet(SecretarySheet* sheet);
    // A "Loading…" line above the list while the secretary's lists are being read.
    void showLoading(SecretaryManager& secretary);

private:
    QHBoxLayout* m_toolbar;
    QVBoxLayout* m_body;
    QListView* m_list = nullptr;
    ts::design::EmptyStateLabel* m_empty = nullptr;
    QPointer<SecretarySheet> m_sheet;
};

class TasksListView : public SecretaryListScreen {
    Q_OBJECT
public:
    explicit TasksListView(SecretaryManager& secretary, QWidget* parent = nullptr);
    explicit TasksListView(QWidget* parent = nullptr);
    TaskListModel* model() const { return m_model; }
    QMenu* filterMenu() const { return m_filterMenu; }
    void showAddTask();

private:
    SecretaryManager& m_secretary;
    TaskListModel* m_model;
    QMenu* m_filterMenu;
};

class MeetingsListView : public SecretaryListScreen {
    Q_OBJECT
public:
    explicit MeetingsListView(SecretaryManager& secretary, QWidget* parent = nullptr);
    explicit MeetingsListView(QWidget* parent = nullptr);
    MeetingListModel* model() const { return m_model; }
    void showAddMeeting();

private:
    SecretaryManager& m_secretary;
    MeetingListModel* m_model;
};

class RemindersListView : public SecretaryListScreen {
    Q_OBJECT
public:
    RemindersListView(SecretaryManager& secretary, ReminderSyncService& sync, QWidget* parent = nullptr);
    explicit RemindersListView(QWidget* parent = nullptr);
    ReminderListModel* model() const { return m_model; }
    void showAddReminder();
    // Writes every reminder into a household pack and opens the share dialog on it;
    // nothing opens when the pack cannot be written.
    void shareWithHousehold();
    std::optional<QString> packPath() const { return m_packPath; }

    // The user's first name, as the profile keeps it (empty: shared as "Tessaly").
    static void setFirstNameSource(std::function<QString()> source);

private:
    void refreshSync();
    void refreshShare();

    SecretaryManager& m_secretary;
    ReminderSyncService& m_sync;
    ReminderListModel* m_model;
    QCheckBox* m_syncSwitch;
    QLabel* m_lastSync;
    QLabel* m_syncError;
    QToolButton* m_share;
    std::optional<QString> m_packPath;
};

class ExpenseTrackerView : public SecretaryListScreen {
    Q_OBJECT
public:
    explicit ExpenseTrackerView(ExpenseTracker& tracker, QWidget* parent = nullptr);
    explicit ExpenseTrackerView(QWidget* parent = nullptr);
    ExpenseListModel* model() const { return m_model; }
    QString monthTotalText() const;
    void showAddExpense();

private:
    void refreshTotal();
    ExpenseTracker& m_tracker;
    ExpenseListModel* m_model;
    QLabel* m_total;
};

// The task, meeting and reminder lists under one picker, as the Planner section shows them.
class SecretaryListsView : public QWidget {
    Q_OBJECT
public:
    enum class List { tasks, meetings, reminders };
    explicit SecretaryListsView(QWidget* parent = nullptr);
    SecretaryListsView(SecretaryManager& secretary, ReminderSyncService& sync, QWidget* parent = nullptr);
    void showList(List list);
    List shownList() const { return m_shown; }
    TasksListView* tasks() const { return m_tasks; }
    MeetingsListView* meetings() const { return m_meetings; }
    RemindersListView* reminders() const { return m_reminders; }

private:
    class QStackedWidget* m_stack;
    QList<class QPushButton*> m_buttons;
    TasksListView* m_tasks;
    MeetingsListView* m_meetings;
    RemindersListView* m_reminders;
    List m_shown = List::tasks;
};
