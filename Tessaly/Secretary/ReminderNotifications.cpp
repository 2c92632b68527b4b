/*
 * Translates a reminder into a calendar-triggered notification request and withdraws requests
 * whose reminder is gone. The reminder's id as text is the request identifier, so scheduling,
 * withdrawal and the orphan check must all form it the same way. The thread identifier marks the
 * requests that belong to reminders, which keeps the orphan check away from other notifications.
 */
#include "Tessaly/Secretary/ReminderNotifications.h"

#include "System/Foundation/Calendar.h"
#include "System/Notifications/NotificationCenter.h"
#include "Tessaly/Platform/NotificationSubmitter.h"

#include <QSet>

using namespace ts::notifications;

NotificationRequest reminderNotificationRequest(const SecretaryReminder& reminder) {
    NotificationRequest request;
    request.identifier = ts::json::uuidText(reminder.id);
    request.content.title = QStringLiteral("Reminder");
    request.content.body = reminder.title;
    request.content.sound = kDefaultSound;
    request.content.threadIdentifier = kReminderNotificationThread;

    const ts::DateComponents c = ts::Calendar::components(reminder.reminderDate);
    CalendarTrigger trigger;
    trigger.hour = c.hour;
    trigger.minute = c.minute;
    // Each case adds just the date fields it needs: for 31 May at 09:30, monthly sets day 31,
    // yearly sets month 5 and day 31, and daily keeps only 9 and 30.
    switch (reminder.repeatInterval) {
    case RepeatInterval::none:
        trigger.year = c.year;
        trigger.month = c.month;
        trigger.day = c.day;
        break;
    case RepeatInterval::daily: break;
    case RepeatInterval::weekdays: trigger.weekdays = QList<int>{2, 3, 4, 5, 6}; break;
    case RepeatInterval::weekly: trigger.weekday = c.weekday; break;
    case RepeatInterval::monthly:
        trigger.day = c.day;
        trigger.clampsDay = true;
        break;
    case RepeatInterval::yearly:
        trigger.month = c.month;
        trigger.day = c.day;
        trigger.clampsDay = true;
        break;
    }
    trigger.repeats = reminder.repeatInterval != RepeatInterval::none;
    if (trigger.repeats) {
        // The rule starts at the reminder's own minute, not at the next match from now.
        const QDateTime date = reminder.reminderDate.toUTC();
        // Cuts the date to its minute: 09:30:45.250 goes back 45250 ms to 09:30:00.000. Left
        // uncut, the start would fall after the 09:30 the trigger names.
        trigger.notBefore = date.addMSecs(-(date.time().second() * 1000 + date.time().msec()));
    }
    request.trigger = trigger;
    return request;
}

void scheduleReminderNotification(const SecretaryReminder& reminder) {
    scheduleNotification(reminderNotificationRequest(reminder), true);
}

void withdrawReminderNotification(const QUuid& reminderId) {
    NotificationCenter::shared().removePendingNotificationRequests({ts::json::uuidText(reminderId)});
}

// An empty list leaves no known ids, so it withdraws every pending reminder request.
void withdrawOrphanedReminderNotifications(const QList<SecretaryReminder>& reminders) {
    QSet<QString> known;
    for (const SecretaryReminder& r : reminders) known.insert(ts::json::uuidText(r.id));
    NotificationCenter::shared().removePendingNotificationRequestsIf([known](const NotificationRequest& request) {
        return request.content.threadIdentifier == kReminderNotificationThread && !known.contains(request.identifier);
    });
}
