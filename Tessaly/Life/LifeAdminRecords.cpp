/*
 * Picks the colour name for a subscription category and counts the whole days left on a warranty.
 */
#include "Tessaly/Life/LifeAdminRecords.h"

#include "System/Foundation/Calendar.h"

QString subscriptionCategoryColor(SubscriptionCategory category) {
    switch (category) {
    case SubscriptionCategory::productivity: return QStringLiteral("blue");
    case SubscriptionCategory::entertainment: return QStringLiteral("purple");
    case SubscriptionCategory::news: return QStringLiteral("orange");
    case SubscriptionCategory::fitness: return QStringLiteral("green");
    case SubscriptionCategory::cloud: return QStringLiteral("cyan");
    case SubscriptionCategory::software: return QStringLiteral("indigo");
    case SubscriptionCategory::education: return QStringLiteral("teal");
    case SubscriptionCategory::music: return QStringLiteral("pink");
    case SubscriptionCategory::food: return QStringLiteral("red");
    case SubscriptionCategory::other: return QStringLiteral("gray");
    }
    return QStringLiteral("gray");
}

std::optional<int> Warranty::daysRemaining(const QDateTime& now) const {
    if (!expiryDate) return std::nullopt;
    // Calendar days, then back by one where the last day is not whole (towards zero).
    int days = ts::Calendar::daysBetween(now, *expiryDate);
    // From Monday 18:00 to Wednesday 09:00 is 2 calendar days, but two days on is Wednesday 18:00,
    // past the expiry, so the result is 1.
    if (days > 0 && ts::Calendar::addDays(now, days) > *expiryDate) --days;
    // The mirror case: from Wednesday 09:00 back to Monday 18:00 gives -2, but two days back is
    // Monday 09:00, before the expiry, so the result is -1.
    if (days < 0 && ts::Calendar::addDays(now, days) < *expiryDate) ++days;
    return days;
}
