/*
 * Stores a hand-off's items one by one through the secretary manager. The kind belongs to the
 * whole hand-off, so one hand-off gives either reminders or tasks, never a mix, and an empty item
 * list stores nothing.
 */
#include "Tessaly/App/IncomingHandoffAdding.h"

#include "Tessaly/Secretary/SecretaryManager.h"

#include <QStringList>

void addIncomingHandoff(const IncomingHandoff& handoff, SecretaryManager& secretary) {
    for (const IncomingHandoff::Item& item : handoff.items) {
        const QDateTime now = secretary.now();
        if (handoff.kind == IncomingHandoff::Kind::reminder) {
            SecretaryReminder reminder;
            reminder.id = QUuid::createUuid();
            reminder.title = item.title;
            // A reminder needs a moment to fire, so a missing date falls back to 3600 seconds
            // after now: at 14:00 it is set for 15:00.
            reminder.reminderDate = IncomingHandoff::dueDate(item.due).value_or(now.addSecs(3600));
            reminder.repeatInterval = RepeatInterval::none;
            reminder.createdAt = now;
            secretary.addReminder(reminder);
            continue;
        }
        QStringList lines;
        if (item.notes) lines.append(*item.notes);
        if (handoff.source) lines.append(QStringLiteral("From ") + *handoff.source);
        SecretaryTask task;
        task.id = QUuid::createUuid();
        task.title = item.title;
        if (!lines.isEmpty()) task.description = lines.join(u'\n');
        // No fallback here: a task may stay without a due date.
        task.dueDate = IncomingHandoff::dueDate(item.due);
        task.priority = TaskPriority::medium;
        task.category = TaskCategory::work;
        task.createdAt = now;
        secretary.addTask(task);
    }
}
