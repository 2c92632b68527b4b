#pragma once
// Secretary records for tests and benchmarks: one builder each, and reproducible long
// lists of them (a seed gives the same list every run).
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QDateTime>
#include <QList>
#include <QUuid>
#include <optional>
#include <random>

namespace ts::test {

// The creation moment of records whose creation does not matter to the test.
inline QDateTime recordCreation() { return QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC); }

inline SecretaryTask makeTask(const QString& title, TaskPriority priority = TaskPriority::medium,
                              TaskCategory category = TaskCategory::general,
                              std::optional<QDateTime> due = std::nullopt, bool done = false,
                              QDateTime createdAt = recordCreation()) {
    SecretaryTask t;
    t.id = QUuid::createUuid();
    t.title = title;
    t.priority = priority;
    t.category = category;
    t.dueDate = std::move(due);
    t.isCompleted = done;
    t.createdAt = std::move(createdAt);
    return t;
}

inline SecretaryReminder makeReminder(const QString& title, const QDateTime& when, bool done = false,
                                      RepeatInterval repeat = RepeatInterval::none,
                                      QDateTime createdAt = recordCreation()) {
    SecretaryReminder r;
    r.id = QUuid::createUuid();
    r.title = title;
    r.reminderDate = when;
    r.isCompleted = done;
    r.repeatInterval = repeat;
    r.createdAt = std::move(createdAt);
    return r;
}

inline Meeting makeMeeting(const QString& title, const QDateTime& start,
                           MeetingStatus status = MeetingStatus::scheduled, QDateTime createdAt = recordCreation()) {
    Meeting m;
    m.id = QUuid::createUuid();
    m.title = title;
    m.startTime = start;
    m.status = status;
    m.createdAt = std::move(createdAt);
    return m;
}

// `count` tasks titled "Task <n>" with random priorities and categories, about a quarter
// done, and two thirds due within `spreadDays` days of now.
inline QList<SecretaryTask> randomTasks(int count, const QDateTime& now, unsigned seed, int spreadDays = 30) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> offset(-spreadDays * 86400, spreadDays * 86400);
    QList<SecretaryTask> tasks;
    tasks.reserve(count);
    for (int i = 0; i < count; ++i) {
        const auto priority = static_cast<TaskPriority>(random() % 4);
        const auto category = static_cast<TaskCategory>(random() % 8);
        const bool done = random() % 4 == 0;
        std::optional<QDateTime> due;
        if (random() % 3 != 0) due = now.addSecs(offset(random));
        tasks.append(makeTask(QStringLiteral("Task %1").arg(i), priority, category, due, done, now));
    }
    return tasks;
}

// `count` reminders titled "Reminder <n>", within `spreadDays` days of now.
inline QList<SecretaryReminder> randomReminders(int count, const QDateTime& now, unsigned seed, int spreadDays = 30) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> offset(-spreadDays * 86400, spreadDays * 86400);
    QList<SecretaryReminder> reminders;
    for (int i = 0; i < count; ++i)
        reminders.append(makeReminder(QStringLiteral("Reminder %1").arg(i), now.addSecs(offset(random)), false,
                                      RepeatInterval::none, now));
    return reminders;
}

// `count` meetings titled "Meeting <n>", within `spreadDays` days of now.
inline QList<Meeting> randomMeetings(int count, const QDateTime& now, unsigned seed, int spreadDays = 30) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> offset(-spreadDays * 86400, spreadDays * 86400);
    QList<Meeting> meetings;
    for (int i = 0; i < count; ++i)
        meetings.append(makeMeeting(QStringLiteral("Meeting %1").arg(i), now.addSecs(offset(random)),
                                    MeetingStatus::scheduled, now));
    return meetings;
}

}  // namespace ts::test
