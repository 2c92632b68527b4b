#pragma once
// The records of local notifications: authorisation, content, calendar triggers,
// requests, delivered notifications and categories. All of them code to JSON.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace ts::notifications {

// Whether the application may post notifications. Linux asks no permission: the
// answer is kept as an application setting (see NotificationCenter).
enum class AuthorizationStatus { notDetermined, denied, authorized, provisional, ephemeral };

// True for the states in which notifications are shown.
bool allowsNotifications(AuthorizationStatus status);

// The sound a notification plays: none (the empty string), the desktop's default
// message sound, or a name from the freedesktop sound theme.
inline const QString kDefaultSound = QStringLiteral("default");

// The user-info key holding the link a notification opens (a "tessaly:" URL).
inline const QString kDeepLinkKey = QStringLiteral("deeplink");

struct NotificationContent {
    QString title;
    QString subtitle;
    QString body;
    QString sound;
    QString categoryIdentifier;
    QJsonObject userInfo;
    // Groups the notifications of one kind (kept when details are hidden).
    std::optional<QString> threadIdentifier;
    bool operator==(const NotificationContent&) const = default;
};

// Fires at the next local wall-clock time matching the given fields (floating time:
// the zone in force when it fires counts). Fields left empty match anything; time
// fields below the finest one given are 0. Weekday 1 is Sunday.
//   daily at 09:30: hour 9, minute 30, repeats
//   weekly: weekday, hour, minute; monthly: day, hour, minute; yearly: month, day, hour, minute
//   Monday to Friday: weekdays {2, 3, 4, 5, 6}, hour, minute
struct CalendarTrigger {
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    std::optional<int> weekday;
    // Any of these weekdays (beside `weekday`, which must be one of them).
    std::optional<QList<int>> weekdays;
    std::optional<int> hour;
    std::optional<int> minute;
    bool repeats = false;
    // The first firing is not before this instant (a repeating rule that starts later).
    std::optional<QDateTime> notBefore;
    // True: a day past the end of a month fires on that month's last day (a monthly
    // rule on the 31st fires on 30 April, a yearly one on 29 February on the 28th in
    // other years). Otherwise such months are skipped.
    std::optional<bool> clampsDay;
    bool operator==(const CalendarTrigger&) const = default;
};

// A request with the identifier of a pending or delivered one replaces it. Without a
// trigger the notification is delivered at once.
struct NotificationRequest {
    QString identifier;
    NotificationContent content;
    std::optional<CalendarTrigger> trigger;
    bool operator==(const NotificationRequest&) const = default;
};

struct DeliveredNotification {
    NotificationRequest request;
    QDateTime date;
    bool operator==(const DeliveredNotification&) const = default;
};

// A category groups notifications; the placeholder is the text shown in place of the
// body where previews are hidden.
struct NotificationCategory {
    QString identifier;
    QString hiddenPreviewsBodyPlaceholder;
    bool operator==(const NotificationCategory&) const = default;
};

// The request's link ("deeplink" in the user info) when it is a "tessaly:" URL.
std::optional<QUrl> deepLink(const NotificationContent& content);

TS_JSON_FIELDS(NotificationContent, title, subtitle, body, sound, categoryIdentifier, userInfo, threadIdentifier)
TS_JSON_FIELDS(CalendarTrigger, year, month, day, weekday, weekdays, hour, minute, repeats, notBefore, clampsDay)
TS_JSON_FIELDS(NotificationRequest, identifier, content, trigger)
TS_JSON_FIELDS(DeliveredNotification, request, date)
TS_JSON_FIELDS(NotificationCategory, identifier, hiddenPreviewsBodyPlaceholder)

}  // namespace ts::notifications

template <>
struct ts::EnumTable<ts::notifications::AuthorizationStatus> {
    using S = ts::notifications::AuthorizationStatus;
    static constexpr std::array cases{
        EnumCase<S>{S::notDetermined, "notDetermined"}, EnumCase<S>{S::denied, "denied"},
        EnumCase<S>{S::authorized, "authorized"},       EnumCase<S>{S::provisional, "provisional"},
        EnumCase<S>{S::ephemeral, "ephemeral"},
    };
};

namespace ts::notifications {

// The first instant strictly after `after` at which the trigger fires, in the zone
// (the calendar's default zone when invalid); nothing when it never fires again. A
// time inside a clock change's gap fires at the first instant after the gap, a time
// that happens twice fires at its first occurrence.
std::optional<QDateTime> nextFireDate(const CalendarTrigger& trigger, const QDateTime& after,
                                      const QTimeZone& zone = {});

// A trigger that fires once, at the year, month, day, hour and minute of `moment` in the
// zone (the calendar's default zone when invalid).
CalendarTrigger minuteTrigger(const QDateTime& moment, const QTimeZone& zone = {});

}  // namespace ts::notifications
