#pragma once
// The sync pass of ReminderSyncService: keeps the secretary's reminders and the to-do
// list "Tessaly" of the device calendar in step both ways. A pass finds or makes the
// list, reads both sides, plans (ReminderMerge), carries the operations out, and keeps
// the links under "remindersync.links.v1" of the protected store. While watching, a
// burst of changes of the calendar gives one pass 1.5 s after its last change.
//
// A reminder completed here whose to-do repeats in the list is not ended there: the to-do
// goes on to its next occurrence (CalendarStore::saveTodo) and the reminder with it.
//
// A list the pass had to make holds none of the linked to-dos: the old links are
// dropped and nothing is deleted for them. A list that cannot be read whole ends the
// pass with an error, so a failed read never looks like an emptied list.
#include "Tessaly/Platform/BackgroundLoad.h"
#include "Tessaly/Sync/ReminderMerge.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <chrono>
#include <functional>

class SecretaryManager;
class SecureStore;
class ReminderSyncService;
namespace ts::calendar {
class CalendarStore;
}

class ReminderListSync : public QObject {
    Q_OBJECT
public:
    // Runs work after a delay; the answer cancels it. The default uses a timer.
    using Delay = std::function<std::function<void()>(std::chrono::milliseconds, std::function<void()>)>;
    static constexpr std::chrono::milliseconds debounce{1500};
    inline static const QString linksKey = QStringLiteral("remindersync.links.v1");
    inline static const QString listName = QStringLiteral("Tessaly");
    static QString listFailedMessage() { return QStringLiteral("Couldn't create the Tessaly reminders list."); }
    static QString readFailedMessage() { return QStringLiteral("Couldn't read the Tessaly reminders list: "); }

    // The application's: the shared service, secretary, calendar and protected store,
    // links read on a worker.
    static ReminderListSync& shared();
    // Installs itself as the service's sync. Without a protected store the links live in
    // memory only. `background` reads the links on a worker.
    ReminderListSync(ReminderSyncService& service, SecretaryManager& secretary, ts::calendar::CalendarStore& calendar,
                     SecureStore* store, bool background = false, Delay delay = {}, QObject* parent = nullptr);

    const QList<ReminderLink>& links() const { return m_links; }
    bool isWatching() const { return m_watching; }
    int passes() const { return m_passes; }

Q_SIGNALS:
    void linksLoaded();
    void passFinished();

private:
    QCoro::Task<void> pass(ReminderSyncService& service);
    void watch(bool on);
    void calendarChanged();
    void loadLinks();
    void saveLinks();
    void apply(const ReminderMerge::Op& op, const QString& listID, const QList<ts::calendar::Todo>& items);
    QCoro::Task<std::optional<QList<ts::calendar::Todo>>> readList(QString listID, QString* error);

    ReminderSyncService& m_service;
    SecretaryManager& m_secretary;
    ts::calendar::CalendarStore& m_calendar;
    SecureStore* m_store;
    bool m_background;
    Delay m_delay;
    std::function<void()> m_cancelPending;
    QList<ReminderLink> m_links;
    bool m_linksLoaded = false;
    bool m_watching = false;
    int m_passes = 0;
    BackgroundLoad m_load;
};
