#pragma once
// The secretary's store changes as the window's screens make them: each is made through
// the store's own call and recorded on the window's undo stack (Edit › Undo), with the
// records as they were and as they became, so undoing brings a record back with all its
// fields and its id.
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QList>
#include <QUuid>

class ExpenseTracker;
class QWidget;
class SecretaryManager;

namespace secretary {

void addTask(const QWidget* from, SecretaryManager& secretary, const SecretaryTask& task);
void deleteTasks(const QWidget* from, SecretaryManager& secretary, const QList<QUuid>& ids);
// Marks each task done or open again.
void toggleTasks(const QWidget* from, SecretaryManager& secretary, const QList<QUuid>& ids);
void addReminder(const QWidget* from, SecretaryManager& secretary, const SecretaryReminder& reminder);
void deleteReminders(const QWidget* from, SecretaryManager& secretary, const QList<QUuid>& ids);
// False when the store refuses the meeting (nothing is recorded then).
bool addMeeting(const QWidget* from, SecretaryManager& secretary, const Meeting& meeting);
void deleteMeetings(const QWidget* from, SecretaryManager& secretary, const QList<QUuid>& ids);
void addNote(const QWidget* from, SecretaryManager& secretary, const QuickNote& note);
// False when the tracker refuses the expense (nothing is recorded then).
bool addExpense(const QWidget* from, ExpenseTracker& tracker, const Expense& expense);
void deleteExpenses(const QWidget* from, ExpenseTracker& tracker, const QList<QUuid>& ids);

}  // namespace secretary
