/*
 * Decides whether a notification goes out now, waits for the morning or is dropped. filter() keeps
 * its state in the preferences: the current day, the number delivered that day and the time each
 * identifier was last accepted. It rolls the day over first, then tests for a repeat, the quiet
 * hours and the daily cap, and records the outcome last.
 */
#include "Tessaly/Platform/NotificationBudget.h"

#include "System/Foundation/Calendar.h"
#include "System/Preferences/Preferences.h"

using ts::notifications::CalendarTrigger;
using ts::notifications::NotificationRequest;

namespace {

const QString kDayKey = QStringLiteral("corvane.notify.day");
const QString kCountKey = QStringLiteral("corvane.notify.count");
const QString kRecentKey = QStringLiteral("corvane.notify.recent");

double secondsSince1970(const QDateTime& date) { return date.toMSecsSinceEpoch() / 1000.0; }

// 07:30 on the day of `base` (next existing time in a gap, first occurrence in a fold).
QDateTime morningOf(const QDateTime& base) {
    if (!base.isValid()) return {};
    return ts::Calendar::setTime(base, 7, 30, 0);
}

// The remembered identifiers, or nothing when the stored value has another shape.
std::map<QString, double> readRecent(const ts::Preferences& defaults) {
    std::map<QString, double> recent;
    const auto stored = defaults.dictionaryValue(kRecentKey);
    if (!stored) return recent;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        const int type = it.value().typeId();
        // One entry of another type discards the whole map, so every identifier then counts as
        // unseen.
        if (type != QMetaType::Double && type != QMetaType::LongLong) return {};
        recent[it.key()] = it.value().toDouble();
    }
    return recent;
}

void writeRecent(ts::Preferences& defaults, const std::map<QString, double>& recent) {
    QVariantMap map;
    for (const auto& [identifier, seconds] : recent) map.insert(identifier, seconds);
    defaults.set(kRecentKey, map);
}

}  // namespace

std::optional<NotificationRequest> NotificationBudget::filter(const NotificationRequest& request, const QDateTime& now,
                                                              ts::Preferences& defaults) {
    // A request that already has a trigger passes unchanged and uncounted, which includes one
    // deferred by this method.
    if (request.trigger) return request;

    const double nowSeconds = secondsSince1970(now);
    const double todayStart = secondsSince1970(ts::Calendar::startOfDay(now));
    // Any difference resets the count, so a clock set back to an earlier day starts afresh too.
    if (defaults.doubleValue(kDayKey, 0) != todayStart) {
        defaults.set(kDayKey, todayStart);
        defaults.set(kCountKey, qint64(0));
    }

    std::map<QString, double> recent = readRecent(defaults);
    // Keeps the stored map from growing without end; the pruned map is saved when a request is
    // accepted.
    std::erase_if(recent, [&](const auto& entry) { return nowSeconds - entry.second >= kMemorySeconds; });
    const qint64 count = defaults.integerValue(kCountKey, 0);

    Decision decision = Decision::drop();
    const auto seen = recent.find(request.identifier);
    // Tested before the hour, so a repeat at night is dropped rather than deferred a second time.
    if (seen != recent.end() && nowSeconds - seen->second < kRepeatWindowSeconds) {
        decision = Decision::drop();
    } else {
        const int hour = ts::Calendar::components(now).hour;
        // At 23:15 the request moves to 07:30 tomorrow, at 03:00 to 07:30 the same day; at 07:10
        // it is already daytime and goes out at once.
        if (hour >= 22) {
            const QDateTime tomorrow = ts::Calendar::addDays(now, 1);
            const QDateTime d = morningOf(tomorrow.isValid() ? tomorrow : now);
            decision = Decision::deferTo(d.isValid() ? d : now);
        } else if (hour < 7) {
            const QDateTime d = morningOf(now);
            decision = Decision::deferTo(d.isValid() ? d : now);
        } else {
            // The cap applies to daytime requests alone; a deferral is neither held back by it nor
            // counted.
            decision = count >= kDailyCap ? Decision::drop() : Decision::deliverNow();
        }
    }

    switch (decision.kind) {
    case Decision::Kind::drop: return std::nullopt;
    case Decision::Kind::deliverNow:
        recent[request.identifier] = nowSeconds;
        writeRecent(defaults, recent);
        defaults.set(kCountKey, defaults.integerValue(kCountKey, 0) + 1);
        return request;
    case Decision::Kind::deferTo: {
        // Remembered from now, not from the morning it is due, so the repeat window starts with
        // the deferral.
        recent[request.identifier] = nowSeconds;
        writeRecent(defaults, recent);
        const ts::DateComponents c = ts::Calendar::components(decision.date);
        CalendarTrigger trigger;
        trigger.year = c.year;
        trigger.month = c.month;
        trigger.day = c.day;
        trigger.hour = c.hour;
        trigger.minute = c.minute;
        // Fires once; the full date above ties it to that single morning.
        trigger.repeats = false;
        return NotificationRequest{request.identifier, request.content, trigger};
    }
    }
    return std::nullopt;
}
