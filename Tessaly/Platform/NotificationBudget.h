#pragma once
// The daily budget of immediate notifications (requests without a trigger): the same
// identifier again within 12 hours is dropped, nothing goes out from 22:00 to 06:59
// (such requests move to 07:30), and at most four go out per calendar day. Requests
// with a trigger pass untouched.
#include "System/Notifications/NotificationTypes.h"

#include <QDateTime>
#include <optional>

namespace ts {
class Preferences;
}

class NotificationBudget {
public:
    NotificationBudget() = delete;

    struct Decision {
        enum class Kind { deliverNow, deferTo, drop };
        Kind kind = Kind::drop;
        QDateTime date;  // for deferTo

        static Decision deliverNow() { return {Kind::deliverNow, {}}; }
        static Decision deferTo(QDateTime date) { return {Kind::deferTo, std::move(date)}; }
        static Decision drop() { return {Kind::drop, {}}; }
        bool operator==(const Decision& other) const {
            return kind == other.kind && (kind != Kind::deferTo || date == other.date);
        }
    };

    // The request to add (the same one, or one deferred to a calendar trigger) or
    // nothing when it is dropped. Reads and writes "corvane.notify.day",
    // "corvane.notify.count" and "corvane.notify.recent" in `defaults`.
    static std::optional<ts::notifications::NotificationRequest> filter(
        const ts::notifications::NotificationRequest& request, const QDateTime& now, ts::Preferences& defaults);

    static constexpr double kRepeatWindowSeconds = 43'200;
    static constexpr double kMemorySeconds = 86'400;
    static constexpr qint64 kDailyCap = 4;
};
