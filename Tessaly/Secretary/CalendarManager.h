#pragma once
// The application's reader of the device calendar's events (System/Calendar): whether
// full access to events is held, the request for it, and the events of a time range
// over all calendars.
#include "System/Calendar/CalendarStore.h"

#include <QCoro/QCoroTask>
#include <QObject>

class CalendarManager : public QObject {
    Q_OBJECT
public:
    // Never thrown; kept for callers that name the refusal.
    enum class CalendarError { notAuthorized };

    static CalendarManager& shared();
    explicit CalendarManager(ts::calendar::CalendarStore& store, QObject* parent = nullptr);

    ts::calendar::CalendarStore& eventStore() const { return m_store; }

    // True exactly when full access to events is held.
    bool isAuthorized() const { return m_isAuthorized; }
    // True at once when access is held; otherwise asks once while undecided. An error of
    // the request reaches the caller and leaves isAuthorized() as it was.
    QCoro::Task<bool> requestAccess();
    // The events overlapping [from, to) in all calendars, repeating ones expanded;
    // empty without access.
    QList<ts::calendar::Event> events(const QDateTime& from, const QDateTime& to) const;

Q_SIGNALS:
    void isAuthorizedChanged(bool authorized);

private:
    void setAuthorized(bool authorized);

    ts::calendar::CalendarStore& m_store;
    bool m_isAuthorized = false;
};
