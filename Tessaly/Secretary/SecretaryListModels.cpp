/*
 * Presents the stores' tasks, meetings, reminders and expenses as flat lists for views. Each model
 * fills its rows on construction and again on its store's change signals; user actions go to the
 * store by id and come back as such a signal, so the models never edit their rows directly. The
 * task model keeps positions and ids and reads the records from the store, while the others hold
 * copies from the last refresh. Tasks are also the only list that announces single runs of
 * inserted or removed rows; the others reset.
 */
#include "Tessaly/Secretary/SecretaryListModels.h"

#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <algorithm>
#include <array>

using namespace secretary;

namespace {

// An absent date becomes an invalid QDateTime, so the role keeps its type for every task.
QVariant optionalDate(const std::optional<QDateTime>& date) { return date ? QVariant(*date) : QVariant(QDateTime()); }

}  // namespace

// ---- tasks -------------------------------------------------------------------------------

TaskListModel::TaskListModel(SecretaryManager& secretary, QObject* parent)
    : QAbstractListModel(parent), m_secretary(secretary) {
    connect(&m_secretary, &SecretaryManager::tasksChanged, this, &TaskListModel::refresh);
    // If both signals follow one change, the second refresh finds the same ids and only announces
    // changed data.
    connect(&m_secretary, &SecretaryManager::derivedListsChanged, this, &TaskListModel::refresh);
    refresh();
}

// Works out the new rows first, then compares their ids with the old ones to choose the smallest
// fitting announcement.
void TaskListModel::refresh() {
    // Rows are positions in the store's list, in four priority buckets (urgent first;
    // equal priorities keep the store's order); no record is copied.
    const QList<SecretaryTask>& all = m_secretary.tasks();
    std::array<QList<qsizetype>, 4> byPriority;
    for (auto& bucket : byPriority) bucket.reserve(all.size() / 2);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const SecretaryTask& t = all[i];
        if (!m_showCompleted && t.isCompleted) continue;
        if (m_filterCategory && t.category != *m_filterCategory) continue;
        // Raw priority 3 goes to bucket 0 and raw 0 to bucket 3. The clamp keeps an out-of-range
        // value inside the array, in the nearest end bucket.
        byPriority[3 - std::clamp(ts::rawValue(t.priority), 0, 3)].append(i);
    }
    QList<qsizetype> rows;
    rows.reserve(byPriority[0].size() + byPriority[1].size() + byPriority[2].size() + byPriority[3].size());
    for (const auto& bucket : byPriority) rows.append(bucket);
    QList<QUuid> ids;
    ids.reserve(rows.size());
    for (qsizetype i : rows) ids.append(all[i].id);

    // Rows added or removed in one run (a task added, completed, deleted) are announced
    // as such, so views keep their selection and scroll position; other changes reset.
    const qsizetype oldCount = m_ids.size(), newCount = ids.size();
    // Counts the ids shared at the top, then those shared at the bottom; what lies between has
    // changed. From A B C D to A C D, head is 1 and tail 2, so one row was removed, at row 1, and
    // none added.
    qsizetype head = 0;
    while (head < oldCount && head < newCount && m_ids[head] == ids[head]) ++head;
    qsizetype tail = 0;
    // Subtracting head keeps a row from counting in both runs. Otherwise two equal lists of 2
    // would give head 2, tail 2 and a removed count of -2.
    while (tail < oldCount - head && tail < newCount - head && m_ids[oldCount - 1 - tail] == ids[newCount - 1 - tail])
        ++tail;
    const qsizetype removed = oldCount - head - tail, added = newCount - head - tail;
    // Has to run between the begin and end calls, as Qt requires the row count to change there. It
    // moves the new lists away, so each path calls it once and does not use them afterwards.
    const auto adopt = [&] {
        m_rows = std::move(rows);
        m_ids = std::move(ids);
    };
    // A task that changes place lands here: from A B C to B A C, two rows count as removed and two
    // as added.
    if (removed > 0 && added > 0) {
        beginResetModel();
        adopt();
        endResetModel();
        return;
    }
    if (removed > 0) {
        // Qt takes the last row as inclusive, hence the -1.
        beginRemoveRows({}, int(head), int(head + removed - 1));
        adopt();
        endRemoveRows();
    } else if (added > 0) {
        beginInsertRows({}, int(head), int(head + added - 1));
        adopt();
        endInsertRows();
    } else {
        // Equal ids can still have new positions, for instance after a task hidden by the filter
        // left the store's list, so the rows are renewed here too.
        adopt();
    }
    // Matching ids say nothing about the records' fields: a new title, or a due date that has just
    // passed, shows up only through this signal.
    if (!m_rows.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_rows.size() - 1)));
}

// Finds the record by its stored position and confirms it by id, searching the whole list only
// when they disagree. Returns null when the task is gone. The pointer leads into the store's list,
// so use it before the store changes again.
const SecretaryTask* TaskListModel::taskAt(int row) const {
    const QList<SecretaryTask>& all = m_secretary.tasks();
    const qsizetype at = m_rows.at(row);
    if (at < all.size() && all[at].id == m_ids.at(row)) return &all[at];
    // The store changed and the rows are not renewed yet (views read while rows go).
    auto it = std::find_if(all.begin(), all.end(), [&](const SecretaryTask& t) { return t.id == m_ids.at(row); });
    return it == all.end() ? nullptr : &*it;
}

QList<SecretaryTask> TaskListModel::tasks() const {
    QList<SecretaryTask> out;
    out.reserve(m_rows.size());
    // Tasks already gone from the store are skipped, so the result can be shorter than the row
    // count.
    for (int row = 0; row < m_rows.size(); ++row)
        if (const SecretaryTask* t = taskAt(row)) out.append(*t);
    return out;
}

void TaskListModel::setFilterCategory(std::optional<TaskCategory> category) {
    m_filterCategory = category;
    refresh();
}

void TaskListModel::setShowCompleted(bool show) {
    m_showCompleted = show;
    refresh();
}

// A valid parent has no children, which keeps the list flat.
int TaskListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant TaskListModel::data(const QModelIndex& index, int role) const {
    // Refuses indexes of another model or outside the current rows, which the unconditional row
    // lookup below relies on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const SecretaryTask* task = taskAt(index.row());
    if (!task) return {};
    const SecretaryTask& t = *task;
    switch (role) {
    case Qt::DisplayRole: return t.title;
    case IdRole: return t.id;
    case DateRole: return optionalDate(t.dueDate);
    case PriorityRole: return int(t.priority);
    case CategoryRole: return int(t.category);
    case CompletedRole: return t.isCompleted;
    // The comparison is strict and made at each read: a task due exactly now is not overdue yet.
    case OverdueRole: return t.dueDate && !t.isCompleted && *t.dueDate < m_secretary.now();
    default: return {};
    }
}

QHash<int, QByteArray> TaskListModel::roleNames() const {
    // Starts from the inherited names so that the standard roles, such as display, keep theirs.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(DateRole, "dueDate");
    names.insert(PriorityRole, "priority");
    names.insert(CategoryRole, "category");
    names.insert(CompletedRole, "isCompleted");
    names.insert(OverdueRole, "isOverdue");
    return names;
}

void TaskListModel::toggleCompletion(int row) {
    if (row >= 0 && row < m_rows.size()) m_secretary.toggleTaskCompletion(m_ids.at(row));
}

void TaskListModel::deleteRows(const QList<int>& positions) {
    // All ids are gathered before the first deletion, because a refresh in between renumbers the
    // rows. With A B C and positions 0 and 1, deleting A first would make position 1 mean C
    // instead of B.
    QList<QUuid> ids;
    for (int p : positions)
        if (p >= 0 && p < m_ids.size()) ids.append(m_ids.at(p));
    for (const QUuid& id : ids) m_secretary.deleteTask(id);
}

// ---- meetings ----------------------------------------------------------------------------

MeetingListModel::MeetingListModel(SecretaryManager& secretary, QObject* parent)
    : QAbstractListModel(parent), m_secretary(secretary) {
    connect(&m_secretary, &SecretaryManager::meetingsChanged, this, &MeetingListModel::refresh);
    connect(&m_secretary, &SecretaryManager::derivedListsChanged, this, &MeetingListModel::refresh);
    refresh();
}

void MeetingListModel::refresh() {
    beginResetModel();
    m_rows.clear();
    const auto section = [this](const QString& header, const QList<Meeting>& meetings) {
        // Returning before the header is added leaves out an empty section entirely.
        if (meetings.isEmpty()) return;
        m_rows.append(header);
        for (const Meeting& m : meetings) m_rows.append(m);
    };
    // Two meetings today and none ahead give three rows: the "Today" header and the two meetings.
    section(todayHeader(), m_secretary.todayMeetings());
    section(upcomingHeader(), m_secretary.upcomingMeetings());
    endResetModel();
}

int MeetingListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

Qt::ItemFlags MeetingListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Headers stay enabled but cannot be selected, so a selection holds meetings only.
    if (std::holds_alternative<QString>(m_rows.at(index.row()))) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant MeetingListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const auto& row = m_rows.at(index.row());
    // A header answers two roles; for the rest it gives an empty value, so callers should ask
    // IsHeaderRole before reading meeting data.
    if (const auto* header = std::get_if<QString>(&row)) {
        if (role == Qt::DisplayRole) return *header;
        if (role == IsHeaderRole) return true;
        return {};
    }
    const Meeting& m = std::get<Meeting>(row);
    switch (role) {
    case Qt::DisplayRole: return m.title;
    case IsHeaderRole: return false;
    case IdRole: return m.id;
    case DateRole: return m.startTime;
    case IsVirtualRole: return m.isVirtual;
    case LocationRole: return m.location.value_or(QString());
    case AttendeeCountRole: return int(m.attendees.size());
    default: return {};
    }
}

// ---- reminders ---------------------------------------------------------------------------

ReminderListModel::ReminderListModel(SecretaryManager& secretary, QObject* parent)
    : QAbstractListModel(parent), m_secretary(secretary) {
    connect(&m_secretary, &SecretaryManager::remindersChanged, this, &ReminderListModel::refresh);
    connect(&m_secretary, &SecretaryManager::derivedListsChanged, this, &ReminderListModel::refresh);
    refresh();
}

void ReminderListModel::refresh() {
    beginResetModel();
    // Takes the store's selection and order as they come. It is a snapshot: a reminder whose time
    // passes stays listed until the next signal.
    m_rows = m_secretary.upcomingReminders();
    endResetModel();
}

int ReminderListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant ReminderListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const SecretaryReminder& r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return r.title;
    case IdRole: return r.id;
    case DateRole: return r.reminderDate;
    case CompletedRole: return r.isCompleted;
    default: return {};
    }
}

void ReminderListModel::deleteRows(const QList<int>& positions) {
    // The helper copies the ids out before its first call, so m_rows may be replaced while the
    // deletions run.
    deleteShownRows(m_rows, positions, [this](const QUuid& id) { m_secretary.deleteReminder(id); });
}

// ---- expenses ----------------------------------------------------------------------------

ExpenseListModel::ExpenseListModel(ExpenseTracker& tracker, QObject* parent)
    : QAbstractListModel(parent), m_tracker(tracker) {
    connect(&m_tracker, &ExpenseTracker::expensesChanged, this, &ExpenseListModel::refresh);
    refresh();
}

void ExpenseListModel::refresh() {
    beginResetModel();
    // Newest first by date; of equal dates the one added later comes first.
    QList<Expense> all = m_tracker.expenses();
    // Reversing puts later additions first, and the stable sort keeps that order among equal
    // dates. With A of 1 May, then B and C both of 3 May, the result is C, B, A.
    std::reverse(all.begin(), all.end());
    std::stable_sort(all.begin(), all.end(), [](const Expense& a, const Expense& b) { return a.date > b.date; });
    // The minimum is needed because first() must not be asked for more than the list holds: 12
    // expenses give 10 rows, 4 give 4.
    m_rows = all.first(std::min<qsizetype>(recentCount, all.size()));
    endResetModel();
}

int ExpenseListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant ExpenseListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Expense& e = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return e.title;
    case IdRole: return e.id;
    case DateRole: return e.date;
    case CategoryRole: return int(e.category);
    case AmountRole: return e.amount;
    default: return {};
    }
}

void ExpenseListModel::deleteRows(const QList<int>& positions) {
    // Positions count within the shown rows, so older expenses beyond the limit cannot be reached;
    // one moves up at the refresh after a deletion.
    deleteShownRows(m_rows, positions, [this](const QUuid& id) { m_tracker.deleteExpense(id); });
}

#include "moc_SecretaryListModels.cpp"
