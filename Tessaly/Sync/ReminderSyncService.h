#pragma once
// The switch and the published state of the two-way sync between the secretary's
// reminders and a "Tessaly" to-do list of the device calendar. The switch is the
// preference "reminderSync.enabled" (false when absent), written only here. Switching
// on asks for full access to the calendar's reminders and then runs one sync; the sync
// itself is installed by the sync engine (setSyncRun, ReminderListSync), and until one
// is installed switching on only asks for access.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <functional>
#include <optional>

namespace ts {
class Preferences;
}

class ReminderSyncService : public QObject {
    Q_OBJECT
public:
    using AccessRequest = std::function<QCoro::Task<bool>()>;
    using SyncRun = std::function<QCoro::Task<void>(ReminderSyncService&)>;
    // Starts (true) or stops (false) watching the to-do list for changes.
    using Watch = std::function<void(bool)>;

    static ReminderSyncService& shared();
    // requestAccess asks for full access to reminders (the calendar store's when empty).
    ReminderSyncService(ts::Preferences& preferences, AccessRequest requestAccess = {}, QObject* parent = nullptr);

    inline static const QString enabledKey = QStringLiteral("reminderSync.enabled");
    static QString accessRefusedMessage() { return QStringLiteral("Reminders access wasn't granted."); }

    bool isEnabled() const;
    // Stores the switch and returns at once. Off: nothing else changes. On: asks for
    // access in a task, publishes the answer and then syncs, or sets the refusal message.
    void setSyncEnabled(bool enabled);

    bool isAuthorized() const { return m_authorized; }
    bool isSyncing() const { return m_syncing; }
    std::optional<QDateTime> lastSync() const { return m_lastSync; }
    std::optional<QString> lastError() const { return m_lastError; }

    void setSyncRun(SyncRun run, Watch watch = {}) {
        m_syncRun = std::move(run);
        m_watch = std::move(watch);
    }
    // Whether full access is already held, without asking (the calendar store's status
    // when unset).
    void setAccessHeld(std::function<bool()> held) { m_accessHeld = std::move(held); }
    // At launch: while the switch is on and access is already held, watches the list and
    // starts a sync. Returns at once; asks nothing.
    void syncIfEnabled();
    // Runs one sync while the switch is on, access is held and no other sync runs.
    QCoro::Task<void> syncNow();
    // For the sync: a completed run (clears the error) and a failure.
    void recordSync(const QDateTime& when);
    void recordError(const QString& message);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> enable();

    ts::Preferences& m_preferences;
    AccessRequest m_requestAccess;
    SyncRun m_syncRun;
    Watch m_watch;
    std::function<bool()> m_accessHeld;
    bool m_authorized = false;
    bool m_syncing = false;
    std::optional<QDateTime> m_lastSync;
    std::optional<QString> m_lastError;
};
