/*
 * Builds lists of records whose varying fields come from the caller's generator, so the same seed
 * and `now` repeat everything except the ids, which are made afresh. Each draw advances that
 * shared generator, so reordering calls or field assignments changes the data.
 */
#pragma once
// Secretary records for the benchmarks: tasks with a spread of priorities, categories,
// completion and due dates within a month of `now`, and reminders dated likewise.
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <random>

namespace bench {

inline QDateTime within(const QDateTime& now, int days, std::mt19937& random) {
    // Both ends are included. `days` must not be negative and its seconds must fit an int: 30
    // gives -2592000 to 2592000.
    return now.addSecs(std::uniform_int_distribution<int>(-days * 86400, days * 86400)(random));
}

inline SecretaryTask sampleTask(int i, const QDateTime& now, std::mt19937& random) {
    SecretaryTask t;
    t.id = QUuid::createUuid();
    t.title = QStringLiteral("Task %1 of the long list").arg(i);
    t.priority = static_cast<TaskPriority>(random() % 4);
    t.category = static_cast<TaskCategory>(random() % 8);
    t.isCompleted = random() % 5 == 0;
    // About one task in three gets no due date and skips the second draw, which shifts the values
    // of later tasks.
    if (random() % 3 != 0) t.dueDate = within(now, 30, random);
    t.createdAt = now;
    return t;
}

inline QList<SecretaryTask> sampleTasks(int count, const QDateTime& now, std::mt19937& random) {
    QList<SecretaryTask> tasks;
    tasks.reserve(count);
    for (int i = 0; i < count; ++i) tasks.append(sampleTask(i, now, random));
    return tasks;
}

inline QList<SecretaryReminder> sampleReminders(int count, const QDateTime& now, std::mt19937& random) {
    QList<SecretaryReminder> reminders;
    for (int i = 0; i < count; ++i) {
        SecretaryReminder r;
        r.id = QUuid::createUuid();
        r.title = QStringLiteral("Reminder %1").arg(i);
        // Unlike a task's due date, this is set on every reminder, in the past or the future.
        r.reminderDate = within(now, 30, random);
        r.createdAt = now;
        reminders.append(r);
    }
    return reminders;
}

}  // namespace bench
