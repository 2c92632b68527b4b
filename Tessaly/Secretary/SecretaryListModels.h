#pragma once
// The secretary's lists as item models over the shared stores: the task list with its
// completion and category filter, today's and upcoming meetings, upcoming reminders and
// the recent expenses. Each model renews itself when its store announces a change, and
// deletes by shown position: the positions name the rows as shown before the first
// removal, and the records there go through the store's delete call.
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QAbstractListModel>
#include <optional>
#include <variant>

class ExpenseTracker;
class SecretaryManager;

namespace secretary {

enum ListRole {
    IdRole = Qt::UserRole + 1,  // QUuid
    DateRole,                   // QDateTime: due date, start, reminder date or expense date (invalid: none)
    PriorityRole,               // int, TaskPriority
    CategoryRole,               // int, TaskCategory or ExpenseCategory
    CompletedRole,              // bool
    OverdueRole,                // bool: due before now and not completed
    IsHeaderRole,               // bool: a section header row (meetings)
    IsVirtualRole,              // bool
    LocationRole,               // QString, empty when none
    AttendeeCountRole,          // int
    AmountRole,                 // double
};

// Deletes the records whose ids were shown at the positions, through the store's call.
template <typename Rows, typename Delete>
void deleteShownRows(const Rows& rows, const QList<int>& positions, Delete&& remove) {
    QList<QUuid> ids;
    for (int p : positions)
        if (p >= 0 && p < rows.size()) ids.append(rows.at(p).id);
    for (const QUuid& id : ids) remove(id);
}

}  // namespace secretary

// Every task, completed ones only when shown, of the chosen category, urgent first
// (stable: equal priorities keep the store's order).
class TaskListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TaskListModel(SecretaryManager& secretary, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    std::optional<TaskCategory> filterCategory() const { return m_filterCategory; }
    void setFilterCategory(std::optional<TaskCategory> category);
    bool showCompleted() const { return m_showCompleted; }
    void setShowCompleted(bool show);

    // The tasks of the rows, top to bottom.
    QList<SecretaryTask> tasks() const;
    void toggleCompletion(int row);
    void deleteRows(const QList<int>& positions);

private:
    void refresh();
    const SecretaryTask* taskAt(int row) const;
    SecretaryManager& m_secretary;
    std::optional<TaskCategory> m_filterCategory;
    bool m_showCompleted = false;
    // Each row's position in the store's list, and its id (to tell what a change moved).
    QList<qsizetype> m_rows;
    QList<QUuid> m_ids;
};

// A "Today" section with today's meetings and an "Upcoming" one with those ahead, each
// headed by a header row and left out when empty.
class MeetingListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit MeetingListModel(SecretaryManager& secretary, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QString todayHeader() { return QStringLiteral("Today"); }
    static QString upcomingHeader() { return QStringLiteral("Upcoming"); }

private:
    void refresh();
    SecretaryManager& m_secretary;
    QList<std::variant<QString, Meeting>> m_rows;
};

// Reminders dated after now, earliest first.
class ReminderListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ReminderListModel(SecretaryManager& secretary, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const QList<SecretaryReminder>& reminders() const { return m_rows; }
    void deleteRows(const QList<int>& positions);

private:
    void refresh();
    SecretaryManager& m_secretary;
    QList<SecretaryReminder> m_rows;
};

// The ten newest expenses by date, newest first (equal dates: the later added first).
class ExpenseListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int recentCount = 10;
    explicit ExpenseListModel(ExpenseTracker& tracker, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const QList<Expense>& expenses() const { return m_rows; }
    void deleteRows(const QList<int>& positions);

private:
    void refresh();
    ExpenseTracker& m_tracker;
    QList<Expense> m_rows;
};
