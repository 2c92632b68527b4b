/*
 * Counts significant events in the preference store and, once enough have gathered, asks for a
 * review through an injected requester. Each event runs one chain: raise and store the counter,
 * test eligibility against the stored date of the last request, ask, and only after a request that
 * went through store the new date and reset the counter. The clock is injected too, so the waiting
 * period can be tested without waiting.
 */
#include "Tessaly/Platform/TSAppReviewManager.h"

#include "System/Foundation/Calendar.h"
#include "System/Preferences/Preferences.h"
#include "System/StoreReview/StoreReview.h"

#include <algorithm>

TSAppReviewManager::TSAppReviewManager()
    : TSAppReviewManager(ts::Preferences::standard(), &ts::storereview::requestReviewInFirstWindow) {}

TSAppReviewManager::TSAppReviewManager(ts::Preferences& preferences, Requester requester,
                                       std::function<QDateTime()> now)
    : m_preferences(preferences), m_requester(std::move(requester)), m_now(std::move(now)) {}

std::optional<int> TSAppReviewManager::wholeDaysBetween(const QDateTime& from, const QDateTime& to) {
    if (!from.isValid() || !to.isValid()) return std::nullopt;
    return ts::Calendar::wholeDaysBetween(from, to);
}

// With 5 events, a last request 59 whole days ago gives false and 60 gives true; with no stored
// date the count alone decides. A difference that can't be computed counts as not eligible.
bool TSAppReviewManager::isEligibleForReviewRequest(qint64 count) const {
    if (count < minimumSignificantEvents) return false;
    const auto last = m_preferences.dateValue(QString::fromLatin1(lastReviewRequestKey));
    if (!last) return true;
    const auto days = wholeDaysBetween(*last, m_now());
    return days && *days >= minimumDaysBetweenRequests;
}

void TSAppReviewManager::recordSignificantEvent() {
    const QString counterKey = QString::fromLatin1(significantEventsKey);
    // Counted up to the least that asks: past it an event changes nothing to write (a
    // completed task, say, while the last request is recent).
    const qint64 count = std::min(m_preferences.integerValue(counterKey, 0) + 1, qint64(minimumSignificantEvents));
    // Stored before the request, so a failed one leaves the counter at 5 and the next event asks
    // again.
    m_preferences.set(counterKey, count);
    if (!isEligibleForReviewRequest(count)) return;
    if (!m_requester || !m_requester()) return;  // no window: try again with the next event
    m_preferences.set(QString::fromLatin1(lastReviewRequestKey), m_now());
    m_preferences.set(counterKey, qint64(0));
}
