#pragma once
// The one way features post local notifications. In a fixed order the submitter
// applies the notification-detail privacy setting, passes the request through the
// daily budget, makes sure the application may notify (asking only when the caller
// wants that) and adds the request to the notification centre. Callers never learn
// the request's fate: a dropped, unpermitted or refused request simply does not appear.
#include "System/Notifications/NotificationCenter.h"
#include "System/Notifications/NotificationTypes.h"

#include <QCoro/QCoroTask>
#include <QString>

// The category of every notification without one of its own.
inline const QString kPrivateNotificationCategory = QStringLiteral("tessaly.private");
// Shown by the desktop in place of the body where previews are hidden.
inline const QString kPrivateNotificationPlaceholder = QStringLiteral("Tessaly reminder");
// The texts that replace the content when details are hidden.
inline const QString kHiddenNotificationTitle = QStringLiteral("Tessaly");
inline const QString kHiddenNotificationBody = QStringLiteral("You have a reminder. Open Tessaly to see it.");
// Boolean, false when absent: hide titles, bodies and links of notifications.
inline const QString kHideNotificationDetailsKey = QStringLiteral("privacy.hideNotificationDetails");

// Privatises the content, runs the budget at once and then, when the application may
// notify, adds the request. The permission check and the adding run as a task on the
// main thread; when no one has to be asked they finish before this returns, so a
// removal that follows sees the request.
void scheduleNotification(const ts::notifications::NotificationRequest& request, bool requestPermission);

// A copy of the content with the private category when it has none and, when details
// are hidden, the placeholder texts in place of title, subtitle, body and user info.
ts::notifications::NotificationContent privatizedContent(const ts::notifications::NotificationContent& content,
                                                         bool hideDetails);

// Registers the private category, keeping every other registered category.
QCoro::Task<void> registerPrivateNotificationCategory();

// True when the application may post notifications; asks the user only when nothing
// is decided yet and `requestIfNeeded` is true.
QCoro::Task<bool> ensureNotificationPermission(bool requestIfNeeded);

// The Boolean stored under the key in the standard preference store, else the default
// (also when the key holds another type).
bool boolSetting(const QString& key, bool defaultValue);
