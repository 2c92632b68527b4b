/*
 * Keeps a cached flag for the store's event authorization and lets event reads through only while
 * it is set. The flag is seeded at construction, then follows the store's signal and the outcome
 * of requestAccess(). Both go through setAuthorized(), so listeners hear real changes only.
 */
#include "Tessaly/Secretary/CalendarManager.h"

#include <QPointer>

using namespace ts::calendar;

CalendarManager& CalendarManager::shared() {
    static CalendarManager* manager = new CalendarManager(CalendarStore::shared());
    return *manager;
}

CalendarManager::CalendarManager(CalendarStore& store, QObject* parent)
    : QObject(parent),
      m_store(store),
      m_isAuthorized(store.authorizationStatus(EntityType::event) == AuthorizationStatus::fullAccess) {
    // Access granted or revoked elsewhere (the privacy centre) holds here at once.
    connect(&store, &CalendarStore::authorizationChanged, this, [this](EntityType type) {
        if (type == EntityType::event)
            setAuthorized(m_store.authorizationStatus(EntityType::event) == AuthorizationStatus::fullAccess);
    });
}

void CalendarManager::setAuthorized(bool authorized) {
    if (m_isAuthorized == authorized) return;
    m_isAuthorized = authorized;
    Q_EMIT isAuthorizedChanged(authorized);
}

QCoro::Task<bool> CalendarManager::requestAccess() {
    // The manager may be destroyed while the request is suspended, so the flag is touched only
    // through this guard afterwards; the answer itself is a local and is returned either way.
    QPointer<CalendarManager> self(this);
    if (m_store.authorizationStatus(EntityType::event) == AuthorizationStatus::fullAccess) {
        setAuthorized(true);
        co_return true;
    }
    const bool granted = co_await m_store.requestFullAccess(EntityType::event);
    if (self) self->setAuthorized(granted);
    co_return granted;
}

QList<Event> CalendarManager::events(const QDateTime& from, const QDateTime& to) const {
    if (!m_isAuthorized) return {};
    return m_store.events(from, to);
}

#include "moc_CalendarManager.cpp"
