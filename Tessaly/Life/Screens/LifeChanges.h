#pragma once
// The life stores' changes as the window's screens make them: each is made through the
// store's own call and recorded on the window's undo stack (Edit › Undo), with what it
// takes to bring the records back as they were, a habit with its completions included.
#include "Tessaly/Life/HabitRecords.h"
#include "Tessaly/Life/JournalEntry.h"

#include <QDateTime>
#include <QSet>
#include <QUuid>
#include <functional>
#include <optional>

class DailyRitualStore;
class HabitTracker;
class HealthWellnessAgent;
class LifeAdminAgent;
class LifeGoalStore;
class QWidget;

namespace life {

// Ids are taken by value: a caller's may live in a list the change renews.

// The tracker's answer to the add: the reason it refused the habit (nothing recorded then).
std::optional<QString> addHabit(const QWidget* from, HabitTracker& tracker, const Habit& habit);
// Deletes the habit with its completions and reminder; undo brings all of them back.
void deleteHabit(const QWidget* from, HabitTracker& tracker, QUuid habitId);
// Marks the habit done on the day of `day`, or not done when it was.
void toggleHabit(const QWidget* from, HabitTracker& tracker, QUuid habitId, const QDateTime& day);
// Records a payment of the bill; undo puts back its due date, last payment and count.
void payBill(const QWidget* from, LifeAdminAgent& admin, QUuid billId);
// Glasses drunk now, and the last of today taken back (false without one).
void logWater(const QWidget* from, HealthWellnessAgent& wellness, double amount);
bool removeLastWaterToday(const QWidget* from, HealthWellnessAgent& wellness);
void deleteJournalEntries(const QWidget* from, DailyRitualStore& journal, const QSet<QUuid>& ids);
// Makes `change` on the goals; undo puts the list back as it was, redo as it became.
// Nothing is recorded when the list did not change.
void changeGoals(const QWidget* from, const QString& text, LifeGoalStore& store,
                 const std::function<void(LifeGoalStore&)>& change);

}  // namespace life
