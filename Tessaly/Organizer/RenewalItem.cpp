/*
 * Derives what a renewal shows and when it reminds from its expiry and lead days. The status
 * compares calendar days, while the reminder dates are 09:00 moments counted back from the expiry.
 * A moment then serves twice: it becomes part of the reminder's identifier, and it sets the
 * trigger and the day count in the text. Nothing is stored or scheduled here.
 */
#include "Tessaly/Organizer/RenewalItem.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"

using ts::Calendar;

namespace {
// Whole days from `from` to `to` as the calendar counts them: the day count of the
// wall-clock difference, so 09:00 to 08:00 thirty days on is 29.
int wholeDays(const QDateTime& from, const QDateTime& to) {
    int days = Calendar::daysBetween(from, to);
    // The calendar count may include a last day that is not complete; stepping back from it keeps
    // the count to full days. The next line mirrors this for negative spans.
    if (days > 0 && Calendar::addDays(from, days) > to) --days;
    if (days < 0 && Calendar::addDays(from, days) < to) ++days;
    return days;
}
}  // namespace

QString RenewalItem::displayName() const { return name.isEmpty() ? ts::displayText(kind) : name; }

RenewalItem::Status RenewalItem::status(const QDateTime& date) const {
    // Both sides are cut to the start of their day, so the time of day cannot change the phase.
    const int d = Calendar::daysBetween(Calendar::startOfDay(date), Calendar::startOfDay(expires));
    // Negated, so the days since expiry are positive.
    if (d < 0) return {Status::Phase::expired, -d};
    // With leads of 180, 90 and 30, 30 days left is due soon, 31 to 180 is coming up and 181 is
    // later.
    const int shortest = leadDays.isEmpty() ? 7 : *std::min_element(leadDays.begin(), leadDays.end());
    const int longest = leadDays.isEmpty() ? 30 : *std::max_element(leadDays.begin(), leadDays.end());
    if (d <= shortest) return {Status::Phase::dueSoon, d};
    if (d <= longest) return {Status::Phase::comingUp, d};
    return {Status::Phase::later, d};
}

QList<QDateTime> RenewalItem::reminderDates(const QDateTime& after) const {
    QList<int> leads = leadDays;
    // The largest lead falls earliest, so descending leads give ascending moments.
    std::sort(leads.begin(), leads.end(), std::greater<>());
    QList<QDateTime> moments;
    for (int n : std::as_const(leads)) {
        const QDateTime day = Calendar::addDays(expires, -n);
        if (!day.isValid()) continue;
        const QDateTime moment = Calendar::setTime(day, 9, 0);
        if (moment.isValid() && moment > after) moments.append(moment);
    }
    return moments;
}

QString RenewalItem::reminderIdentifierPrefix(const QUuid& id) {
    return reminderPrefix + ts::json::uuidText(id) + u'.';
}

// The moment is part of the identifier, so a changed expiry yields new identifiers and the old
// reminders can be told apart as stale.
QString RenewalItem::reminderIdentifier(const QDateTime& moment) const {
    return reminderIdentifierPrefix(id) + QString::number(moment.toSecsSinceEpoch());
}

ts::notifications::NotificationRequest RenewalItem::reminderRequest(const QDateTime& moment) const {
    const int days = wholeDays(moment, expires);
    ts::notifications::NotificationRequest request;
    request.identifier = reminderIdentifier(moment);
    auto& content = request.content;
    content.title = displayName() + QStringLiteral(" expires in ") + QString::number(days) +
                    (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
    content.body = ts::displayText(kind) + (owner.isEmpty() ? QString() : QStringLiteral(" · ") + owner) +
                   QStringLiteral(" — expires ") + ts::Formatters::date(expires, ts::DateStyle::Long) +
                   QStringLiteral(". Start the renewal now.");
    content.sound = ts::notifications::kDefaultSound;
    content.userInfo.insert(ts::notifications::kDeepLinkKey, reminderLink);
    request.trigger = ts::notifications::minuteTrigger(moment);
    return request;
}
