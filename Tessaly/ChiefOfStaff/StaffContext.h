#pragma once
// The chief of staff's snapshot of the user's stores at one moment, read by the agents,
// the brief, the plan and the burnout assessment. Plain values: it holds no store and
// is never saved.
#include "Tessaly/Career/CareerAction.h"
#include "Tessaly/Career/JobApplication.h"
#include "Tessaly/Connections/CalendarDayLoad.h"
#include "Tessaly/Connections/EmailTriage.h"
#include "Tessaly/Connections/PersonCard.h"
#include "Tessaly/Life/LifeSnapshot.h"
#include "Tessaly/Platform/ConnectedSignal.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <optional>

struct StaffContext {
    QDateTime now;
    QList<EmailTriage> email;             // the inbox digest's triaged messages, in digest order
    QList<CalendarDayLoad> calendarDays;  // the calendar digest's coming days
    QList<CareerAction> careerActions;    // the intelligence hub's, as last refreshed
    LifeSnapshot life;                    // the intelligence hub's, as last refreshed
    // The secretary's tasks, done ones included, in its order: the store's list itself
    // (shared, never copied); the agents read the open ones.
    QList<SecretaryTask> tasks;
    // The store's tasks due today and overdue tasks, as positions in tasks, so that every
    // count on the screen is the store's; without them (a context made by hand) the same
    // definition is applied at now.
    std::optional<QList<qsizetype>> dueTodayTasks, overdueTasks;
    QList<PersonCard> people;  // the people directory
    int workdayStartHour = 9;
    QList<Meeting> meetings;                 // all of the secretary's meetings
    QList<JobApplication> applications;      // all of the career store's applications
    std::optional<double> meetingHoursWeek;  // none without calendar access
    std::optional<int> lateNights14;         // none without imported social data
    QList<ConnectedSignal> connected;
};

inline QList<qsizetype> dueTodayTaskPositions(const StaffContext& context) {
    if (context.dueTodayTasks) return *context.dueTodayTasks;
    const QDateTime start = ts::Calendar::startOfDay(context.now);
    const qint64 from = ts::timeOrderKey(start), until = ts::timeOrderKey(ts::Calendar::startOfNextDay(start));
    QList<qsizetype> out;
    for (qsizetype i = 0; i < context.tasks.size(); ++i)
        if (task_due::within(context.tasks[i], from, until)) out << i;
    return out;
}

inline QList<qsizetype> overdueTaskPositions(const StaffContext& context) {
    if (context.overdueTasks) return *context.overdueTasks;
    const qint64 now = ts::timeOrderKey(context.now);
    QList<qsizetype> out;
    for (qsizetype i = 0; i < context.tasks.size(); ++i)
        if (task_due::overdue(context.tasks[i], now)) out << i;
    return out;
}
