/*
 * Holds the inbox items and follow-ups in memory and answers questions about them from there. A
 * read fetches both lists from the store and hands them to publish, which replaces them and
 * signals. The two methods that change a follow-up first offer themselves to m_load.keep and stop
 * there when it takes them; otherwise they edit the list, signal and save. Overdue checks and
 * completion times go through now(), so a clock passed in governs both.
 */
#include "Tessaly/Life/SmartInboxAgent.h"

#include "System/Notifications/NotificationCenter.h"
#include "Tessaly/Platform/StoredValue.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>

SmartInboxAgent& SmartInboxAgent::shared() {
    static SmartInboxAgent* agent = new SmartInboxAgent(SecureStore::shared());
    return *agent;
}

SmartInboxAgent::SmartInboxAgent(SecureStore& store, Clock clock, QObject* parent)
    : QObject(parent), m_store(store), m_clock(std::move(clock)) {
    // The shared instance is made while the window shows: it reads in the background.
    m_background = &store == &SecureStore::shared() && QCoreApplication::instance();
    read(m_background);
    // The guarded pointer turns the reload into a no-op once this agent is destroyed.
    m_store.registerReloader([self = QPointer<SmartInboxAgent>(this)] {
        if (self) self->read(self->m_background);
    });
}

void SmartInboxAgent::read(bool inBackground) {
    using Lists = std::pair<std::optional<QList<InboxItem>>, std::optional<QList<FollowUp>>>;
    m_load.read(
        this, inBackground,
        [store = &m_store] {
            // This part may run on a worker, so it captures the store and not the agent; the
            // members change only in publish.
            return Lists{loadStoredValue<QList<InboxItem>>(inboxKey, *store),
                         loadStoredValue<QList<FollowUp>>(followUpsKey, *store)};
        },
        [](SmartInboxAgent& self, Lists lists) { self.publish(std::move(lists.first), std::move(lists.second)); },
        [](SmartInboxAgent& self, bool changedMeanwhile) {
            // saveFollowUps writes nothing during a read, so a change made meanwhile is saved
            // here.
            if (changedMeanwhile) self.saveFollowUps();
        });
}

QDateTime SmartInboxAgent::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

void SmartInboxAgent::load() { read(false); }

void SmartInboxAgent::publish(std::optional<QList<InboxItem>> items, std::optional<QList<FollowUp>> followUps) {
    // A missing list keeps the one in memory, while a list that was read but is empty replaces it.
    if (items) {
        m_inboxItems = std::move(*items);
        Q_EMIT inboxItemsChanged();
    }
    if (followUps) {
        m_followUps = std::move(*followUps);
        Q_EMIT followUpsChanged();
    }
    Q_EMIT changed();
}

void SmartInboxAgent::saveFollowUps() {
    // A save during a read could overwrite the stored follow-ups with a list that does not hold
    // them yet.
    if (!isLoading()) saveStoredValue(m_followUps, followUpsKey, m_store);
}

void SmartInboxAgent::completeFollowUp(const QUuid& id) {
    // While the lists are read, the follow-up is looked for in what the read brings.
    if (m_load.keep([=, this] { completeFollowUp(id); })) return;
    auto it = std::find_if(m_followUps.begin(), m_followUps.end(), [&](const FollowUp& f) { return f.id == id; });
    if (it != m_followUps.end()) {
        it->isCompleted = true;
        it->completedAt = now();
        Q_EMIT followUpsChanged();
        Q_EMIT changed();
        saveFollowUps();
    }
    ts::notifications::NotificationCenter::shared().removePendingNotificationRequests({ts::json::uuidText(id)});
}

void SmartInboxAgent::updateFollowUp(const FollowUp& followUp) {
    if (m_load.keep([=, this] { updateFollowUp(followUp); })) return;
    auto it =
        std::find_if(m_followUps.begin(), m_followUps.end(), [&](const FollowUp& f) { return f.id == followUp.id; });
    if (it == m_followUps.end()) return;
    *it = followUp;
    Q_EMIT followUpsChanged();
    Q_EMIT changed();
    saveFollowUps();
}

QList<FollowUp> SmartInboxAgent::overdueFollowUps() const {
    // The clock is read once, so every follow-up is measured against the same instant.
    const QDateTime at = now();
    QList<FollowUp> out;
    for (const FollowUp& f : m_followUps)
        if (!f.isCompleted && f.dueDate < at) out.append(f);
    return out;
}

int SmartInboxAgent::unreadCount() const {
    return static_cast<int>(std::count_if(m_inboxItems.begin(), m_inboxItems.end(), [](const InboxItem& i) {
        return !i.isRead && i.status == InboxStatus::active;
    }));
}

QList<InboxItem> SmartInboxAgent::actionRequiredItems() const {
    QList<InboxItem> out;
    // An item without a category compares unequal to actionRequired and is left out.
    for (const InboxItem& i : m_inboxItems)
        if (i.aiCategory == InboxCategory::actionRequired && i.status == InboxStatus::active) out.append(i);
    return out;
}

#include "moc_SmartInboxAgent.cpp"
