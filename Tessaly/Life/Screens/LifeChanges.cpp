/*
 * Carries out each change on its store at once and then records a named step with two closures,
 * the first undoing and the second redoing it. The closures hold ids and copied values and receive
 * the store as an argument, so they do not depend on list entries that the change may have moved
 * or removed. What undo needs is therefore read before the change. Except in toggleHabit, an item
 * that is not found or a change the store refuses ends the function before anything is recorded.
 */
#include "Tessaly/Life/Screens/LifeChanges.h"

#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Life/DailyRitualStore.h"
#include "Tessaly/Life/HabitTracker.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/LifeGoalStore.h"

#include <algorithm>
#include <limits>
#include <memory>

using ts::design::recordStoreChange;

namespace life {

namespace {

// The habit with the id, its place in the list and its completions, as they stand now.
struct HabitRecord {
    Habit habit;
    // Index in the tracker's list, handed back on restore so the habit returns to its old place.
    qsizetype position = -1;
    QList<HabitCompletion> completions;
};

// Copies everything out, so the record outlives the habit's deletion; empty when no habit has the
// id.
std::optional<HabitRecord> habitRecord(const HabitTracker& tracker, const QUuid& id) {
    const QList<Habit>& habits = tracker.habits();
    const auto it = std::find_if(habits.begin(), habits.end(), [&](const Habit& h) { return h.id == id; });
    if (it == habits.end()) return std::nullopt;
    HabitRecord record{*it, it - habits.begin(), {}};
    for (const HabitCompletion& c : tracker.completions())
        if (c.habitId == id) record.completions.append(c);
    return record;
}

std::optional<Bill> billWithId(const LifeAdminAgent& admin, const QUuid& id) {
    const QList<Bill>& bills = admin.bills();
    const auto it = std::find_if(bills.begin(), bills.end(), [&](const Bill& b) { return b.id == id; });
    return it == bills.end() ? std::nullopt : std::optional<Bill>(*it);
}

}  // namespace

std::optional<QString> addHabit(const QWidget* from, HabitTracker& tracker, const Habit& habit) {
    if (auto refused = tracker.addHabit(habit)) return refused;
    // Completions made between the add and its undo come back with a redo.
    auto kept = std::make_shared<QList<HabitCompletion>>();
    // Undo and redo share one list through the pointer; captured by value, redo would keep the
    // empty list of this moment. Add a habit, tick two days, undo, redo: each undo refills the
    // list just before deleting, so both ticks return.
    recordStoreChange(
        from, QStringLiteral("Add Habit"), tracker,
        [id = habit.id, kept](HabitTracker& t) {
            if (const auto record = habitRecord(t, id)) *kept = record->completions;
            t.deleteHabit(id);
        },
        [habit, kept](HabitTracker& t) { t.restoreHabit(habit, 0, *kept); });
    return std::nullopt;
}

void deleteHabit(const QWidget* from, HabitTracker& tracker, QUuid habitId) {
    // Has to come before the deletion, after which neither the place nor the habit could be looked
    // up.
    const std::optional<HabitRecord> record = habitRecord(tracker, habitId);
    if (!record) return;
    tracker.deleteHabit(habitId);
    recordStoreChange(
        from, QStringLiteral("Delete Habit"), tracker,
        [r = *record](HabitTracker& t) { t.restoreHabit(r.habit, r.position, r.completions); },
        [habitId](HabitTracker& t) { t.deleteHabit(habitId); });
}

void toggleHabit(const QWidget* from, HabitTracker& tracker, QUuid habitId, const QDateTime& day) {
    const bool wasDone = tracker.isCompleted(habitId, day);
    tracker.toggleCompletion(habitId, day);
    // Each way toggles only when the day is not already as it should be.
    const auto setDone = [habitId, day](bool done) {
        return [habitId, day, done](HabitTracker& t) {
            if (t.isCompleted(habitId, day) != done) t.toggleCompletion(habitId, day);
        };
    };
    recordStoreChange(from, wasDone ? QStringLiteral("Mark Habit Not Done") : QStringLiteral("Mark Habit Done"),
                      tracker, setDone(wasDone), setDone(!wasDone));
}

void payBill(const QWidget* from, LifeAdminAgent& admin, QUuid billId) {
    const std::optional<Bill> before = billWithId(admin, billId);
    if (!before) return;
    admin.markBillPaid(billId);
    // Read back so that redo writes the very bill this payment produced, instead of paying again
    // from whatever state the bill is in by then.
    const std::optional<Bill> after = billWithId(admin, billId);
    if (!after) return;
    recordStoreChange(
        from, QStringLiteral("Pay Bill"), admin, [b = *before](LifeAdminAgent& a) { a.updateBill(b); },
        [b = *after](LifeAdminAgent& a) { a.updateBill(b); });
}

void logWater(const QWidget* from, HealthWellnessAgent& wellness, double amount) {
    // The log made, not the list's last: while the logs are read the list does not hold it yet.
    const std::optional<WaterLog> log = wellness.logWater(amount);
    if (!log) return;
    // Redo restores the same log with its id, so a further undo still finds it.
    recordStoreChange(
        from, QStringLiteral("Log Water"), wellness, [id = log->id](HealthWellnessAgent& w) { w.removeWaterLog(id); },
        [log = *log](HealthWellnessAgent& w) {
            w.restoreWaterLog(log, std::numeric_limits<qsizetype>::max());  // at the end, as it was logged
        });
}

bool removeLastWaterToday(const QWidget* from, HealthWellnessAgent& wellness) {
    // The copy must precede the removal: comparing the two lists is how the removed log is found.
    const QList<WaterLog> before = wellness.waterLogs();
    if (!wellness.removeLastWaterToday()) return false;
    // The one log that went, and where it stood.
    qsizetype position = 0;
    // Stops at the first difference. With A, B, C and B removed, A matches and C differs from B,
    // giving 1; with C removed the shorter list runs out, giving 2. This relies on one log going
    // and the others keeping their order.
    while (position < wellness.waterLogs().size() && wellness.waterLogs().at(position).id == before.at(position).id)
        ++position;
    const WaterLog log = before.at(position);
    recordStoreChange(
        from, QStringLiteral("Remove Water"), wellness,
        [log, position](HealthWellnessAgent& w) { w.restoreWaterLog(log, position); },
        [id = log.id](HealthWellnessAgent& w) { w.removeWaterLog(id); });
    return true;
}

void deleteJournalEntries(const QWidget* from, DailyRitualStore& journal, const QSet<QUuid>& ids) {
    // Only entries actually present count, so three ids with one match are recorded as a single
    // "Delete Entry".
    QList<JournalEntry> removed;
    for (const JournalEntry& e : journal.entries())
        if (ids.contains(e.id)) removed.append(e);
    if (removed.isEmpty()) return;
    journal.remove(ids);
    recordStoreChange(
        from, removed.size() == 1 ? QStringLiteral("Delete Entry") : QStringLiteral("Delete Entries"), journal,
        [removed](DailyRitualStore& j) { j.restore(removed); }, [ids](DailyRitualStore& j) { j.remove(ids); });
}

void changeGoals(const QWidget* from, const QString& text, LifeGoalStore& store,
                 const std::function<void(LifeGoalStore&)>& change) {
    // Snapshots of the whole list let any callback be undone without knowing what it does, and
    // several edits in one callback become one step. The callback runs just once; redo sets the
    // resulting list.
    const QList<LifeGoal> before = store.goals();
    change(store);
    const QList<LifeGoal> after = store.goals();
    // A callback that altered nothing leaves no empty step to undo.
    if (after == before) return;
    recordStoreChange(
        from, text, store, [before](LifeGoalStore& s) { s.setGoals(before); },
        [after](LifeGoalStore& s) { s.setGoals(after); });
}

}  // namespace life
