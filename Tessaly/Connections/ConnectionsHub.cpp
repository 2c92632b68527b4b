#include "Tessaly/Connections/ConnectionsHub.h"

#include "Tessaly/Secretary/CalendarManager.h"

ConnectionsHub& ConnectionsHub::shared() {
    static ConnectionsHub* hub = new ConnectionsHub(CalendarManager::shared());
    return *hub;
}

ConnectionsHub::ConnectionsHub(CalendarManager& calendar, Clock clock, QObject* parent)
    : QObject(parent), m_calendar(calendar), m_clock(std::move(clock)), m_calendarAuthorized(calendar.isAuthorized()) {}

void ConnectionsHub::setCalendarAuthorized(bool authorized) {
    m_calendarAuthorized = authorized;
    Q_EMIT changed();
}

void ConnectionsHub::loadCalendarDigest() {
    m_calendarAuthorized = m_calendar.eventStore().authorizationStatus(ts::calendar::EntityType::event) ==
                           ts::calendar::AuthorizationStatus::fullAccess;
    m_calendarDigest.clear();
    if (m_calendarAuthorized) {
        const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
        m_calendarDigest = m_calendar.eventStore().events(now, now.addDays(7));
    }
    Q_EMIT changed();
}

void ConnectionsHub::setMailAccounts(QStringList accounts) {
    m_mailAccounts = std::move(accounts);
    Q_EMIT changed();
}

void ConnectionsHub::eraseAll() { setMailAccounts({}); }
