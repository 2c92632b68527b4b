#pragma once
// The hub of the user's connections: calendar access with the digest of the next seven
// days, and the mail accounts. The mail clients come with the connection features; until
// they add accounts, no mail account is connected.
#include "System/Calendar/CalendarStore.h"

#include <QObject>
#include <QStringList>
#include <functional>

class CalendarManager;

class ConnectionsHub : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    static ConnectionsHub& shared();
    explicit ConnectionsHub(CalendarManager& calendar, Clock clock = {}, QObject* parent = nullptr);

    // Full access to calendar events, as last read or set.
    bool calendarAuthorized() const { return m_calendarAuthorized; }
    void setCalendarAuthorized(bool authorized);
    // Reads the access again and, with access, the events of the next seven days.
    void loadCalendarDigest();
    const QList<ts::calendar::Event>& calendarDigest() const { return m_calendarDigest; }

    // The connected mail accounts, by display name.
    const QStringList& mailAccounts() const { return m_mailAccounts; }
    void setMailAccounts(QStringList accounts);
    bool hasAnyConnection() const { return !m_mailAccounts.isEmpty(); }
    // Disconnects every mail account and forgets imported social data.
    void eraseAll();

Q_SIGNALS:
    void changed();

private:
    CalendarManager& m_calendar;
    Clock m_clock;
    bool m_calendarAuthorized = false;
    QList<ts::calendar::Event> m_calendarDigest;
    QStringList m_mailAccounts;
};
