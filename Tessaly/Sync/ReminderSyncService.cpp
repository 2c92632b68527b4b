/*
 * Holds the sync switch and lets one installed sync run at a time. Switching on leads through
 * enable, which awaits the access answer, to syncNow; syncIfEnabled gets there without asking. The
 * running sync reports back through recordSync or recordError, and changed tells listeners to read
 * the state again.
 */
#include "Tessaly/Sync/ReminderSyncService.h"

#include "System/Calendar/CalendarStore.h"
#include "System/Preferences/Preferences.h"

#include <QPointer>

ReminderSyncService& ReminderSyncService::shared() {
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static ReminderSyncService* service = new ReminderSyncService(ts::Preferences::standard());
    return *service;
}

ReminderSyncService::ReminderSyncService(ts::Preferences& preferences, AccessRequest requestAccess, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_requestAccess(std::move(requestAccess)) {
    if (!m_requestAccess)
        m_requestAccess = [] {
            return ts::calendar::CalendarStore::shared().requestFullAccess(ts::calendar::EntityType::reminder);
        };
    m_accessHeld = [] {
        return ts::calendar::CalendarStore::shared().authorizationStatus(ts::calendar::EntityType::reminder) ==
               ts::calendar::AuthorizationStatus::fullAccess;
    };
}

bool ReminderSyncService::isEnabled() const { return m_preferences.boolValue(enabledKey, false); }

void ReminderSyncService::setSyncEnabled(bool enabled) {
    m_preferences.set(enabledKey, enabled);
    Q_EMIT changed();
    if (enabled)
        enable();
    else if (m_watch)
        m_watch(false);
}

void ReminderSyncService::syncIfEnabled() {
    if (!isEnabled() || !m_accessHeld || !m_accessHeld()) return;
    if (!m_authorized) {
        m_authorized = true;
        Q_EMIT changed();
    }
    if (m_watch) m_watch(true);
    syncNow();
}

QCoro::Task<void> ReminderSyncService::enable() {
    QPointer<ReminderSyncService> self(this);
    bool granted = false;
    try {
        granted = co_await m_requestAccess();
    } catch (const std::exception&) {
        // A request that throws counts as a refusal.
        granted = false;
    }
    // The service may have been destroyed during the wait, so no member is touched before this
    // check.
    if (!self) co_return;
    m_authorized = granted;
    if (!granted) {
        m_lastError = accessRefusedMessage();
        Q_EMIT changed();
        co_return;
    }
    Q_EMIT changed();
    if (m_watch) m_watch(true);
    co_await syncNow();
}

QCoro::Task<void> ReminderSyncService::syncNow() {
    // A call during a running sync returns at once and is not queued.
    if (!isEnabled() || !m_authorized || m_syncing || !m_syncRun) co_return;
    QPointer<ReminderSyncService> self(this);
    m_syncing = true;
    co_await m_syncRun(*this);
    // The sync may outlive the service, hence the guard before the flag is cleared.
    if (self) m_syncing = false;
}

void ReminderSyncService::recordSync(const QDateTime& when) {
    m_lastSync = when;
    m_lastError.reset();
    Q_EMIT changed();
}

void ReminderSyncService::recordError(const QString& message) {
    m_lastError = message;
    Q_EMIT changed();
}

#include "moc_ReminderSyncService.cpp"
