/*
 * Changes a store and leaves an undo entry for the window of the widget passed in. Additions and
 * deletions go through two shared templates, which pair a member function that removes by id with
 * a callable that puts records back. For deletions and toggles the order matters: the records are
 * copied out of the store, then the change is made, then undo and redo are recorded. The recorded
 * closures own their copies and are given the store when they run.
 */
#include "Tessaly/Secretary/Screens/SecretaryChanges.h"

#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/SecretaryManager.h"

namespace secretary {

namespace {

using ts::design::recordStoreChange;

// The records with the ids, in the store's order, each with its position there.
template <typename T>
QList<std::pair<qsizetype, T>> positioned(const QList<T>& all, const QList<QUuid>& ids) {
    // Walks the store, not the ids, so the result follows the store's order, an unknown id is
    // skipped and a repeated one counts once. With records a, b, c, d and the ids d, b it gives
    // (1, b), (3, d). Inserting those into a, c in ascending order rebuilds a, b, c, d.
    QList<std::pair<qsizetype, T>> out;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (ids.contains(all.at(i).id)) out.append({i, all.at(i)});
    return out;
}

template <typename T>
QList<T> records(const QList<T>& all, const QList<QUuid>& ids) {
    QList<T> out;
    for (const auto& [position, record] : positioned(all, ids)) out.append(record);
    return out;
}

QList<QUuid> idsOf(const auto& records) {
    QList<QUuid> ids;
    for (const auto& r : records) ids.append(r.id);
    return ids;
}

// A count of 1 gives "Delete Task", 3 gives "Delete Tasks". A count of 0 would give the plural
// too, but deleteRecorded() returns before using the text.
QString deletion(qsizetype count, const QString& one, const QString& many) {
    return QStringLiteral("Delete ") + (count == 1 ? one : many);
}

// Records an add already made: undo removes the record, redo adds it again.
template <typename Store, typename T, typename Add>
void recordAddition(const QWidget* from, const QString& text, Store& store, const T& added,
                    void (Store::*remove)(const QUuid&), Add add) {
    // The whole record is captured by value, id included, so redo brings back the same id and the
    // next undo finds it again. The record must therefore have its final id before it is added.
    recordStoreChange(
        from, text, store, [id = added.id, remove](Store& s) { (s.*remove)(id); },
        [added, add](Store& s) { add(s, added); });
}

// Deletes the records through `remove` and records it: undo gives them to `restore`.
template <typename Store, typename T, typename Restore>
void deleteRecorded(const QWidget* from, const QString& text, Store& store, const QList<T>& removed,
                    void (Store::*remove)(const QUuid&), Restore restore) {
    // Without this an unknown or empty selection would leave an undo entry that does nothing.
    if (removed.isEmpty()) return;
    const QList<QUuid> gone = idsOf(removed);
    for (const QUuid& id : gone) (store.*remove)(id);
    recordStoreChange(
        from, text, store, [removed, restore](Store& s) { restore(s, removed); },
        [gone, remove](Store& s) {
            for (const QUuid& id : gone) (s.*remove)(id);
        });
}

// Adds each record again, one call each.
template <typename Store, typename T>
auto eachAdded(bool (Store::*add)(const T&)) {
    // Takes members that return bool, such as addMeeting and addExpense; the result is not read
    // here. The member pointer is captured by value because the closure outlives this call.
    return [add](Store& s, const QList<T>& records) {
        for (const T& r : records) (s.*add)(r);
    };
}

}  // namespace

void addTask(const QWidget* from, SecretaryManager& secretary, const SecretaryTask& task) {
    secretary.addTask(task);
    recordAddition(from, QStringLiteral("Add Task"), secretary, task, &SecretaryManager::deleteTask,
                   [](SecretaryManager& s, const SecretaryTask& t) { s.addTask(t); });
}

void deleteTasks(const QWidget* from, SecretaryManager& secretary, const QList<QUuid>& ids) {
    // Back where they stood in the list, which orders tasks of one priority.
    const auto positions = positioned(secretary.tasks(), ids);
    // Positions and records are both read before the deletion, as the store no longer holds them
    // afterwards. The restore callable ignores the list it is handed, since the positions already
    // carry the records.
    const QList<SecretaryTask> removed = records(secretary.tasks(), ids);
    deleteRecorded(from, deletion(removed.size(), QStringLiteral("Task"), QStringLiteral("Tasks")), secretary, removed,
                   &SecretaryManager::deleteTask,
                   [positions](SecretaryManager& s, const QList<SecretaryTask>&) { s.restoreTasks(positions); });
}

void toggleTasks(const QWidget* from, SecretaryManager& secretary, const QList<QUuid>& ids) {
    // Copied before the toggling so that undo can write back the full earlier records with
    // updateTask(). Toggling a second time would flip the state but not bring back other fields
    // the store may have changed.
    const QList<SecretaryTask> before = records(secretary.tasks(), ids);
    if (before.isEmpty()) return;
    for (const SecretaryTask& task : before) secretary.toggleTaskCompletion(task.id);
    const QList<SecretaryTask> after = records(secretary.tasks(), ids);
    // Builds a closure that owns its list, so the same code serves undo with the earlier records
    // and redo with the later ones.
    const auto put = [](const QList<SecretaryTask>& tasks) {
        return [tasks](SecretaryManager& s) {
            for (const SecretaryTask& task : tasks) s.updateTask(task);
        };
    };
    // Named after the outcome. Two open tasks both end completed and give "Mark Done"; one open
    // and one done swap states, so not all are completed and the text is "Mark Open".
    const bool done = std::all_of(after.begin(), after.end(), [](const SecretaryTask& t) { return t.isCompleted; });
    recordStoreChange(from, done ? QStringLiteral("Mark Done") : QStringLiteral("Mark Open"), secretary, put(before),
                      put(after));
}

void addReminder(const QWidget* from, SecretaryManager& secretary, const SecretaryReminder& reminder) {
    secretary.addReminder(reminder);
    recordAddition(from, QStringLiteral("Add Reminder"), secretary, reminder, &SecretaryManager::deleteReminder,
                   [](SecretaryManager& s, const SecretaryReminder& r) { s.addReminder(r); });
}

void deleteReminders(const QWidget* from, SecretaryManager& secretary, const QList<QUuid>& ids) {
    const QList<SecretaryReminder> removed = records(secretary.reminders(), ids);
    // Put back with one save; a reminder whose time has passed meanwhile gets no notification.
    deleteRecorded(from, deletion(removed.size(), QStringLiteral("Reminder"), QStringLiteral("Reminders")), secretary,
                   removed, &SecretaryManager::deleteReminder,
                   [](SecretaryManager& s, const QList<SecretaryReminder>& r) { s.addReminders(r); });
}

bool addMeeting(const QWidget* from, SecretaryManager& secretary, const Meeting& meeting) {
    if (!secretary.addMeeting(meeting)) return false;
    recordAddition(from, QStringLiteral("Add Meeting"), secretary, meeting, &SecretaryManager::deleteMeeting,
                   [](SecretaryManager& s, const Meeting& m) { s.addMeeting(m); });
    return true;
}

// Undo adds the meetings one call at a time through the store's own addMeeting(), in the order
// they were listed. No positions are kept, unlike for tasks.
void deleteMeetings(const QWidget* from, SecretaryManager& secretary, const QList<QUuid>& ids) {
    const QList<Meeting> removed = records(secretary.meetings(), ids);
    deleteRecorded(from, deletion(removed.size(), QStringLiteral("Meeting"), QStringLiteral("Meetings")), secretary,
                   removed, &SecretaryManager::deleteMeeting, eachAdded(&SecretaryManager::addMeeting));
}

void addNote(const QWidget* from, SecretaryManager& secretary, const QuickNote& note) {
    secretary.addNote(note);
    recordAddition(from, QStringLiteral("Add Note"), secretary, note, &SecretaryManager::deleteNote,
                   [](SecretaryManager& s, const QuickNote& n) { s.addNote(n); });
}

bool addExpense(const QWidget* from, ExpenseTracker& tracker, const Expense& expense) {
    if (!tracker.addExpense(expense)) return false;
    recordAddition(from, QStringLiteral("Add Expense"), tracker, expense, &ExpenseTracker::deleteExpense,
                   [](ExpenseTracker& t, const Expense& e) { t.addExpense(e); });
    return true;
}

// Same path as for meetings, with the tracker as the store; the templates take the store's type
// from the arguments.
void deleteExpenses(const QWidget* from, ExpenseTracker& tracker, const QList<QUuid>& ids) {
    const QList<Expense> removed = records(tracker.expenses(), ids);
    deleteRecorded(from, deletion(removed.size(), QStringLiteral("Expense"), QStringLiteral("Expenses")), tracker,
                   removed, &ExpenseTracker::deleteExpense, eachAdded(&ExpenseTracker::addExpense));
}

}  // namespace secretary
