/*
 * Keeps the list of renewals sorted by expiry and its pending notifications in step with it. Edits
 * go through the base class's change(), and reminders are handled after that. Rescheduling works
 * out the identifiers that should exist, removes the renewal's others and then submits the current
 * ones. Both reminder steps do nothing when the store does not persist.
 */
#include "Tessaly/Organizer/RenewalStore.h"

#include "System/Notifications/NotificationCenter.h"
#include "Tessaly/Platform/NotificationSubmitter.h"

#include <QCoreApplication>

namespace {
void sortByExpiry(QList<RenewalItem>& items) {
    // Stable, so renewals with the same expiry keep their relative order.
    std::stable_sort(items.begin(), items.end(),
                     [](const RenewalItem& a, const RenewalItem& b) { return a.expires < b.expires; });
}
}  // namespace

RenewalStore& RenewalStore::shared() {
    // Allocated once and never deleted, so it outlives static destruction. Background loading is
    // asked for when an application object exists at the first call.
    static auto* instance = new RenewalStore(&SecureStore::shared(), QCoreApplication::instance() != nullptr);
    return *instance;
}

RenewalStore::RenewalStore(SecureStore* store, bool background, Clock clock, QObject* parent)
    : OrganizerStore(store, background, parent), m_clock(std::move(clock)) {
    startLoading<QList<RenewalItem>>(key, [this](QList<RenewalItem> items) { m_items = std::move(items); });
}

void RenewalStore::upsert(const RenewalItem& item, bool reschedule) {
    change([this, item] {
        organizer::putById(m_items, item);
        sortByExpiry(m_items);
    });
    if (reschedule) scheduleReminders(item);
}

void RenewalStore::deleteRenewal(const QUuid& id) {
    change([this, id] { organizer::removeById(m_items, id); });
    // With an empty set to keep, all pending reminders of this renewal go.
    removeStaleReminders(id, {});
}

QList<RenewalItem> RenewalStore::needsAttention() const {
    const QDateTime current = now();
    QList<RenewalItem> out;
    for (const RenewalItem& item : m_items)
        if (!item.renewed && item.status(current).phase != RenewalItem::Status::Phase::later) out.append(item);
    // The loaded list is taken over in its stored order, so the result is sorted here rather than
    // relying on m_items.
    sortByExpiry(out);
    return out;
}

void RenewalStore::scheduleReminders(const RenewalItem& item) {
    if (!persists()) return;
    // A renewed item has no moments, which leaves `keeping` empty and clears its earlier reminders
    // below.
    const QList<QDateTime> moments = item.renewed ? QList<QDateTime>() : item.reminderDates(now());
    QSet<QString> keeping;
    for (const QDateTime& moment : moments) keeping.insert(item.reminderIdentifier(moment));
    removeStaleReminders(item.id, keeping);
    for (const QDateTime& moment : moments) scheduleNotification(item.reminderRequest(moment), true);
}

void RenewalStore::removeStaleReminders(const QUuid& id, const QSet<QString>& keeping) {
    if (!persists()) return;
    // The prefix ends in a dot after the id, so reminders of other renewals do not match.
    ts::notifications::NotificationCenter::shared().removePendingNotificationRequestsIf(
        [prefix = RenewalItem::reminderIdentifierPrefix(id), keeping](const ts::notifications::NotificationRequest& r) {
            return r.identifier.startsWith(prefix) && !keeping.contains(r.identifier);
        });
}

void RenewalStore::save() {
    // Without a protected store the list stays in memory.
    if (SecureStore* store = secureStore()) saveStoredValue(m_items, key, *store);
}

#include "moc_RenewalStore.cpp"
