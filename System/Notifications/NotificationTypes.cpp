/*
 * Works out when a calendar trigger next fires, and interprets a notification's authorisation
 * status and link. nextFireDate() moves the start of the search up to the trigger's earliest
 * allowed moment, then asks Calendar for the first match after it. minuteTrigger() goes the other
 * way, from a moment to a trigger.
 */
#include "System/Notifications/NotificationTypes.h"

#include "System/Foundation/Calendar.h"

namespace ts::notifications {

bool allowsNotifications(AuthorizationStatus status) {
    return status == AuthorizationStatus::authorized || status == AuthorizationStatus::provisional ||
           status == AuthorizationStatus::ephemeral;
}

std::optional<QUrl> deepLink(const NotificationContent& content) {
    const QJsonValue value = content.userInfo.value(kDeepLinkKey);
    if (!value.isString()) return std::nullopt;
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(u"tessaly", Qt::CaseInsensitive) != 0) return std::nullopt;
    return url;
}

std::optional<QDateTime> nextFireDate(const CalendarTrigger& trigger, const QDateTime& after, const QTimeZone& zone) {
    if (!after.isValid()) return std::nullopt;
    MatchingComponents matching;
    matching.month = trigger.month;
    matching.day = trigger.day;
    matching.weekday = trigger.weekday;
    matching.hour = trigger.hour;
    matching.minute = trigger.minute;
    matching.clampDay = trigger.clampsDay.value_or(false);

    QDateTime from = after;
    // Strictly after: one millisecond before the start lets the start itself match.
    if (trigger.notBefore && from < *trigger.notBefore) from = trigger.notBefore->addMSecs(-1);
    // The year is not among the matching fields, so it is enforced by starting no earlier than its
    // first instant and dropping a later match below. For year 2031, an `after` in 2030 searches
    // from 1 ms before 2031, while one in 2032 yields nothing.
    if (trigger.year) {
        const QDate yearStart(*trigger.year, 1, 1);
        if (!yearStart.isValid()) return std::nullopt;
        const QDateTime start = Calendar::dateAt(yearStart, 0, 0, 0, zone);
        if (!start.isValid()) return std::nullopt;
        // Strictly after: one millisecond before the year's first instant lets it match.
        if (from < start) from = start.addMSecs(-1);
    }
    QDateTime next;
    if (trigger.weekdays) {
        // The soonest of the weekdays.
        for (const int weekday : *trigger.weekdays) {
            // With both fields set only a shared weekday counts: weekday 3 with weekdays {2, 4}
            // never fires.
            if (trigger.weekday && *trigger.weekday != weekday) continue;
            matching.weekday = weekday;
            const QDateTime candidate = Calendar::nextDate(from, matching, zone);
            if (candidate.isValid() && (!next.isValid() || candidate < next)) next = candidate;
        }
    } else {
        next = Calendar::nextDate(from, matching, zone);
    }
    if (!next.isValid()) return std::nullopt;
    if (trigger.year && Calendar::components(next, zone).year != *trigger.year) return std::nullopt;
    return next;
}

// Seconds are dropped: 09:30:45 gives 09:30, so nextFireDate() asked from that same moment finds
// nothing more in that year.
CalendarTrigger minuteTrigger(const QDateTime& moment, const QTimeZone& zone) {
    const DateComponents c = Calendar::components(moment, zone);
    CalendarTrigger trigger;
    trigger.year = c.year;
    trigger.month = c.month;
    trigger.day = c.day;
    trigger.hour = c.hour;
    trigger.minute = c.minute;
    return trigger;
}

}  // namespace ts::notifications
