#pragma once
// The one local notification of each secretary reminder, titled "Reminder", at the
// minute of its date, identified by the reminder's id in upper-case text.
#include "System/Notifications/NotificationTypes.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

// The request for a reminder. A reminder that does not repeat fires once at the minute
// of its date (taken in the user's zone now); a repeating one fires every day at that
// time, every week on that weekday, every month on that day, or every year on that date
// (a day the month lacks falls on its last day).
ts::notifications::NotificationRequest reminderNotificationRequest(const SecretaryReminder& reminder);

// Hands the reminder's request to the notification submitter (asking for permission when
// it is undecided). Scheduling again replaces the pending request. Nothing is reported.
void scheduleReminderNotification(const SecretaryReminder& reminder);

// Removes the pending notification of the reminder; a delivered one stays.
void withdrawReminderNotification(const QUuid& reminderId);

// The thread of every reminder notification: tells them from other notifications that
// are named by a UUID too.
inline const QString kReminderNotificationThread = QStringLiteral("secretary.reminder");

// Removes the pending reminder notifications whose reminder is not in the list (its
// save was cut short by a kill, say), so none rings for a reminder that does not exist.
void withdrawOrphanedReminderNotifications(const QList<SecretaryReminder>& reminders);
