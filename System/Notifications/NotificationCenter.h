#pragma once
// Local notifications: the authorisation answer, categories, pending and delivered
// requests, and their delivery through the desktop's notification server.
//
// Pending requests live in one JSON file shared by the application and the reminder
// agent (`tessaly --notifier`). Both may deliver: each due request is claimed under a
// file lock and written as delivered before it is shown, so it is shown by exactly one
// of them. While the application delivers, the agent waits a short grace period
// before it claims anything, so the application shows what comes due while it runs.
// Requests that came due while nothing ran are delivered once at the next start.
//
// The calling thread (the UI thread in the application) never touches the file: the
// state is kept in memory, read on the centre's worker at construction and whenever
// the file changes, and the readers answer from memory. A change applies to memory at
// once and to the file on the worker, in order, under the lock and merged with what is
// there; the delivery passes claim on the worker too. A change the file refused stays
// in memory and is written again when the data key arrives, with the next change, or
// at waitForFile() (writeFailed() tells of each refusal).
#include "System/Notifications/DesktopNotifications.h"
#include "System/Notifications/NotificationStateFile.h"
#include "System/Notifications/NotificationTypes.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <memory>

class QFileSystemWatcher;

namespace ts {
class Preferences;
}

namespace ts::notifications {

class NotificationCenter : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString folder;                        // holds notifications.json and its lock files
        Preferences* preferences = nullptr;    // keeps the authorisation answer; the standard store when null
        std::function<QDateTime()> clock;      // the current time; the system clock when empty
        QString busAddress;                    // the session bus when empty
        FileProtection* protection = nullptr;  // seals the state file; the standard one when null
    };

    // The instance of the current data folder ("Notifications" in it), on the standard
    // preference store and the session bus.
    static NotificationCenter& shared();
    // Makes `center` the shared instance (nullptr: back to the default).
    static void setSharedForTesting(NotificationCenter* center);
    static QString defaultFolder();

    explicit NotificationCenter(Options options, QObject* parent = nullptr);
    ~NotificationCenter() override;

    QDateTime now() const;

    // ---- authorisation ----------------------------------------------------------
    // Kept under "notifications.authorizationStatus"; absent means not determined.
    AuthorizationStatus authorizationStatus() const;
    // Asks the user when nothing is decided yet and stores the answer; answers whether
    // notifications are allowed. Without a prompt the request is granted: Linux asks
    // no permission of its own.
    QCoro::Task<bool> requestAuthorization();
    using AuthorizationPrompt = std::function<QCoro::Task<bool>()>;
    void setAuthorizationPrompt(AuthorizationPrompt prompt);

    // ---- categories -------------------------------------------------------------
    QList<NotificationCategory> notificationCategories() const;
    // Replaces the registered set (one category per identifier, the last one wins).
    void setNotificationCategories(const QList<NotificationCategory>& categories);
    // Adds the category to the registered set, replacing one with its identifier.
    void addNotificationCategory(const NotificationCategory& category);

    // ---- requests ---------------------------------------------------------------
    // Adds the request, replacing a pending one with the same identifier. Refused (false,
    // with a reason) when its trigger never fires again or the file was last found
    // unreadable (its data key missing). Otherwise kept at once; writeFailed() tells
    // when the file then refuses it (it is written again later, see above).
    bool add(const NotificationRequest& request, QString* error = nullptr);
    // In the order of their next fire time.
    QList<NotificationRequest> pendingNotificationRequests() const;
    // The next time the pending request with this identifier fires.
    std::optional<QDateTime> nextFireDate(const QString& identifier) const;
    void removePendingNotificationRequests(const QStringList& identifiers);
    // Removes the pending requests the predicate matches, in memory and as the file holds
    // them (memory may not have read it yet). It runs on the worker too: it must only
    // read what it holds by value.
    void removePendingNotificationRequestsIf(std::function<bool(const NotificationRequest&)> matching);
    void removeAllPendingNotificationRequests();
    // Oldest first. Keeps the last 100.
    QList<DeliveredNotification> deliveredNotifications() const;
    void removeDeliveredNotifications(const QStringList& identifiers);
    void removeAllDeliveredNotifications();
    // All pending requests, then all delivered notifications (erasing all data).
    void removeAllNotifications();

    // ---- delivery ---------------------------------------------------------------
    enum class DeliveryRole { application, agent };
    // Starts delivering due requests from now on. For the agent role, false when
    // another agent already delivers (then nothing starts).
    bool startDelivery(DeliveryRole role);
    void stopDelivery();
    bool isDelivering() const { return m_role.has_value(); }
    // One delivery pass now: claims every due request (on the worker) and shows it.
    void deliverDueNotifications();

    // Blocks until the worker has read and written everything asked of it so far, and
    // takes in what it read (claims are shown). For tests, and at quit (the shared
    // instances do it on aboutToQuit) so that no change is lost.
    void waitForFile();
    // Whether the file was read since the centre was made.
    bool isLoaded() const { return m_loaded; }

Q_SIGNALS:
    void changed();
    // The notification server showed the request.
    void delivered(const QString& identifier);
    // The user chose a notification this process showed; the link is empty when the
    // request carried none (then the application itself should come forward).
    void notificationActivated(const QString& identifier, const QUrl& deepLink);
    // The file could not be written (its data key is missing, the disk refused): the
    // changes stay in memory and are written again later.
    void writeFailed(const QString& reason);

private:
    using Change = std::function<bool(NotificationState&)>;
    struct Claim {
        PendingNotification before;  // the pending entry as it was
        QUuid tokenAfter;            // the token of a repeating entry after the claim
        QDateTime date;
    };
    struct Unwritten {
        quint64 sequence;
        Change change;  // self-contained: runs on memory here and on the file on the worker
    };
    struct JobResult {
        bool available = false;
        bool written = false;
        NotificationState state;
        QList<Claim> claims;
        quint64 lastSequence = 0;
        bool folderReady = false;
    };
    DesktopNotifications& desktop();
    bool applicationDelivers() const;
    void show(const Claim& claim);
    void putBack(const Claim& claim);
    void scheduleNextPass();
    void mutate(Change change);
    bool hasWork() const;
    void startJob();
    void finishJob();

    Options m_options;
    std::shared_ptr<NotificationStateFile> m_file;
    NotificationState m_state;     // the file's state with the unwritten changes applied
    QList<Unwritten> m_unwritten;  // applied to memory, not yet to the file
    quint64 m_nextSequence = 1;
    bool m_changesWaiting = false;  // changes made since the last job started
    bool m_writesHeld = false;      // the last write was refused: wait for a reason to retry
    bool m_readWanted = true;
    bool m_passWanted = false;
    bool m_loaded = false;
    bool m_fileUnavailable = false;  // the last read found the file unreadable or locked
    bool m_jobRunning = false;
    bool m_destroying = false;
    QThreadPool m_worker;  // one thread: jobs run in order
    QFuture<JobResult> m_job;
    QFutureWatcher<JobResult> m_jobWatcher;
    std::shared_ptr<FileLock> m_applicationLock = std::make_shared<FileLock>();
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    AuthorizationPrompt m_prompt;
    std::unique_ptr<DesktopNotifications> m_desktop;
    std::optional<DeliveryRole> m_role;
    FileLock m_agentLock;
    QTimer m_timer;
    QFileSystemWatcher* m_watcher = nullptr;
    QDateTime m_retryAfter;
};

}  // namespace ts::notifications
