#include "Tessaly/Platform/NotificationSubmitter.h"

#include "Tessaly/Platform/NotificationBudget.h"

#include "System/Preferences/Preferences.h"

using ts::notifications::NotificationCategory;
using ts::notifications::NotificationCenter;
using ts::notifications::NotificationContent;
using ts::notifications::NotificationRequest;

namespace {

QCoro::Task<void> addWhenPermitted(NotificationRequest request, bool requestPermission) {
    // A named result: g++ 12 never frees a task awaited in an if's condition.
    const bool permitted = co_await ensureNotificationPermission(requestPermission);
    if (!permitted) co_return;
    // A refusal of the notification centre is not reported.
    NotificationCenter::shared().add(request);
}

}  // namespace

bool boolSetting(const QString& key, bool defaultValue) {
    return ts::Preferences::standard().boolValue(key).value_or(defaultValue);
}

NotificationContent privatizedContent(const NotificationContent& content, bool hideDetails) {
    NotificationContent copy = content;
    if (copy.categoryIdentifier.isEmpty()) copy.categoryIdentifier = kPrivateNotificationCategory;
    if (hideDetails) {
        copy.title = kHiddenNotificationTitle;
        copy.subtitle.clear();
        copy.body = kHiddenNotificationBody;
        copy.userInfo = QJsonObject();
    }
    return copy;
}

void scheduleNotification(const NotificationRequest& request, bool requestPermission) {
    const bool hide = boolSetting(kHideNotificationDetailsKey, false);
    const NotificationRequest privatised{request.identifier, privatizedContent(request.content, hide), request.trigger};
    NotificationCenter& center = NotificationCenter::shared();
    auto budgeted = NotificationBudget::filter(privatised, center.now(), ts::Preferences::standard());
    if (!budgeted) return;
    // Runs until it has to wait for an answer; nobody awaits it.
    addWhenPermitted(*budgeted, requestPermission);
}

QCoro::Task<void> registerPrivateNotificationCategory() {
    // Merged with the registered set as the file holds it (memory may not have read it yet).
    NotificationCenter::shared().addNotificationCategory(
        NotificationCategory{kPrivateNotificationCategory, kPrivateNotificationPlaceholder});
    co_return;
}

QCoro::Task<bool> ensureNotificationPermission(bool requestIfNeeded) {
    NotificationCenter& center = NotificationCenter::shared();
    const auto status = center.authorizationStatus();
    if (ts::notifications::allowsNotifications(status)) co_return true;
    if (status == ts::notifications::AuthorizationStatus::notDetermined && requestIfNeeded)
        co_return co_await center.requestAuthorization();
    co_return false;
}
