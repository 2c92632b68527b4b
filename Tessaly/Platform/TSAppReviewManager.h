#pragma once
// When to ask for a store rating: after at least 5 significant events (a task completed,
// a habit marked done) and at most once in 60 days. The counter and the date of the
// last request live in the standard preference store.
#include <QDateTime>
#include <functional>

namespace ts {
class Preferences;
}

class TSAppReviewManager {
public:
    static constexpr const char* significantEventsKey = "ts_significant_event_count";
    static constexpr const char* lastReviewRequestKey = "ts_last_review_request_date";
    static constexpr int minimumSignificantEvents = 5;
    static constexpr int minimumDaysBetweenRequests = 60;

    // The request: false when there is no window to ask in.
    using Requester = std::function<bool()>;

    TSAppReviewManager();  // the standard store and the system's request
    TSAppReviewManager(ts::Preferences& preferences, Requester requester,
                       std::function<QDateTime()> now = &QDateTime::currentDateTimeUtc);

    // Counts one event (up to the minimum: past it nothing changes), then requests a review
    // when the new count is eligible; a request stores its date and sets the counter back to 0.
    void recordSignificantEvent();
    bool isEligibleForReviewRequest(qint64 count) const;

    // Whole days from `from` to `to` in the default calendar (a day is counted once the
    // same wall-clock time is reached); nothing for invalid dates.
    static std::optional<int> wholeDaysBetween(const QDateTime& from, const QDateTime& to);

private:
    ts::Preferences& m_preferences;
    Requester m_requester;
    std::function<QDateTime()> m_now;
};
