#pragma once
// Background refresh tasks: a launch handler registered per identifier, one pending
// request per identifier with an earliest begin date (a new request replaces the
// pending one), tasks with an expiration handler and setTaskCompleted. An in-process
// scheduler: pending requests are kept in a file and caught up at launch, and a task
// that runs past its time budget is expired. Launch handlers run on the main thread.
#include "System/Foundation/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

namespace ts {

class BackgroundTask : public QObject {
    Q_OBJECT
public:
    enum class Kind { appRefresh, processing };
    BackgroundTask(QString identifier, Kind kind, QObject* parent = nullptr);

    QString identifier() const { return m_identifier; }
    Kind kind() const { return m_kind; }
    bool isAppRefresh() const { return m_kind == Kind::appRefresh; }

    // Called once when the task runs out of time (before it is completed).
    void setExpirationHandler(std::function<void()> handler) { m_expirationHandler = std::move(handler); }
    // The first call counts; later ones are ignored.
    void setTaskCompleted(bool success);
    bool isCompleted() const { return m_completed.has_value(); }
    std::optional<bool> completion() const { return m_completed; }
    bool isExpired() const { return m_expired; }

    void expire();

Q_SIGNALS:
    void completed(bool success);

private:
    QString m_identifier;
    Kind m_kind;
    std::function<void()> m_expirationHandler;
    std::optional<bool> m_completed;
    bool m_expired = false;
};

struct BackgroundTaskRequest {
    QString identifier;
    QDateTime earliestBeginDate;  // invalid: as soon as possible
    bool operator==(const BackgroundTaskRequest&) const = default;
};

class BackgroundTaskScheduler : public QObject {
    Q_OBJECT
public:
    using LaunchHandler = std::function<void(BackgroundTask* task)>;

    static BackgroundTaskScheduler& shared();
    // A scheduler keeping its pending requests in the given file (tests).
    explicit BackgroundTaskScheduler(QString stateFile, QObject* parent = nullptr);

    // False when the identifier is empty or already registered.
    bool registerTask(const QString& identifier, LaunchHandler handler);
    bool isRegistered(const QString& identifier) const { return m_handlers.contains(identifier); }
    QStringList registeredIdentifiers() const;

    // Replaces the pending request of the identifier; false (with a reason) when the
    // identifier has no registered handler or the request cannot be kept.
    bool submit(const BackgroundTaskRequest& request, QString* error = nullptr);
    void cancel(const QString& identifier);
    QList<BackgroundTaskRequest> pendingRequests() const;

    // Starts the timer; requests already due (missed while the application was not
    // running) launch at once.
    void start();

    // How long a launched task may run before it is expired.
    void setTimeBudget(int msecs) { m_timeBudgetMSecs = msecs; }

    // Test hooks: launch a registered task now (of the given kind), expire a running one.
    BackgroundTask* fireForTesting(const QString& identifier,
                                   BackgroundTask::Kind kind = BackgroundTask::Kind::appRefresh);
    void expireForTesting(const QString& identifier);
    BackgroundTask* runningTask(const QString& identifier) const;

Q_SIGNALS:
    void taskLaunched(const QString& identifier);

private:
    void load();
    bool save();
    void reschedule();
    void launchDue();
    BackgroundTask* launch(const QString& identifier, BackgroundTask::Kind kind);

    QString m_stateFile;
    QHash<QString, LaunchHandler> m_handlers;
    QList<BackgroundTaskRequest> m_pending;
    QHash<QString, QPointer<BackgroundTask>> m_running;
    QTimer m_timer;
    bool m_started = false;
    int m_timeBudgetMSecs = 30000;
};

// The pattern of every refresh launch handler: a task that is not an app-refresh task
// completes at once with failure; otherwise submitNext runs first, then the work runs
// on the main thread with a token that the expiration handler cancels, and the task
// completes with success exactly when the work was not cancelled.
void runRefreshTask(BackgroundTask* task, const std::function<void()>& submitNext,
                    std::function<QCoro::Task<void>(CancellationToken)> work);

}  // namespace ts
