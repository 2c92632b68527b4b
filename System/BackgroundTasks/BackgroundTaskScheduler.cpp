/*
 * Keeps a list of pending requests, mirrored in a JSON file, and one timer aimed at the earliest
 * request that has a handler. When it fires, launchDue() turns each due request into a
 * BackgroundTask, hands it to its handler and aims the timer again. Nothing launches by timer
 * before start(), though handlers may be registered before or after it. A launched task lives
 * until setTaskCompleted() is called; running out of time only tells its handler to wind up.
 */
#include "System/BackgroundTasks/BackgroundTaskScheduler.h"

#include "System/Foundation/Json.h"
#include "System/Paths/Paths.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace ts {

TS_JSON_FIELDS(BackgroundTaskRequest, identifier, earliestBeginDate)

namespace {
// The form a request takes in the file: an invalid date, meaning as soon as possible, becomes an
// absent value and is turned back on loading.
struct StoredRequest {
    QString identifier;
    std::optional<QDateTime> earliestBeginDate;
};
TS_JSON_FIELDS(StoredRequest, identifier, earliestBeginDate)

constexpr qint64 kMaximumTimerMSecs = 60LL * 60 * 1000;  // look again at least hourly
}  // namespace

// ---- BackgroundTask --------------------------------------------------------------

BackgroundTask::BackgroundTask(QString identifier, Kind kind, QObject* parent)
    : QObject(parent), m_identifier(std::move(identifier)), m_kind(kind) {}

void BackgroundTask::setTaskCompleted(bool success) {
    if (m_completed) return;
    // Set before the signal, so that a slot calling back in finds the task already completed.
    m_completed = success;
    Q_EMIT completed(success);
}

void BackgroundTask::expire() {
    // The time budget's timer may fire after completion; then nothing happens. Expiring does not
    // complete the task, which the handler's owner must still do.
    if (m_completed || m_expired) return;
    m_expired = true;
    if (m_expirationHandler) m_expirationHandler();
}

// ---- BackgroundTaskScheduler ---------------------------------------------------------

BackgroundTaskScheduler& BackgroundTaskScheduler::shared() {
    // Never deleted, so no destructor runs while the process is shutting down.
    static BackgroundTaskScheduler* instance =
        new BackgroundTaskScheduler(QDir(paths::dataFolder()).filePath(QStringLiteral("BackgroundTasks/pending.json")));
    return *instance;
}

BackgroundTaskScheduler::BackgroundTaskScheduler(QString stateFile, QObject* parent)
    : QObject(parent), m_stateFile(std::move(stateFile)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &BackgroundTaskScheduler::launchDue);
    load();
}

bool BackgroundTaskScheduler::registerTask(const QString& identifier, LaunchHandler handler) {
    if (identifier.isEmpty() || !handler || m_handlers.contains(identifier)) return false;
    m_handlers.insert(identifier, std::move(handler));
    // A request loaded from the file may have been waiting for just this handler.
    if (m_started) reschedule();
    return true;
}

QStringList BackgroundTaskScheduler::registeredIdentifiers() const {
    QStringList ids = m_handlers.keys();
    ids.sort();
    return ids;
}

bool BackgroundTaskScheduler::submit(const BackgroundTaskRequest& request, QString* error) {
    if (!m_handlers.contains(request.identifier)) {
        if (error) *error = QStringLiteral("no launch handler is registered for %1").arg(request.identifier);
        return false;
    }
    // The old list is put back if saving fails, so that memory and file agree and a refused
    // request does not launch later.
    const QList<BackgroundTaskRequest> before = m_pending;
    m_pending.removeIf([&](const BackgroundTaskRequest& r) { return r.identifier == request.identifier; });
    m_pending.append(request);
    if (!save()) {
        m_pending = before;
        if (error) *error = QStringLiteral("the pending requests cannot be saved");
        return false;
    }
    if (m_started) reschedule();
    return true;
}

void BackgroundTaskScheduler::cancel(const QString& identifier) {
    if (m_pending.removeIf([&](const BackgroundTaskRequest& r) { return r.identifier == identifier; }) > 0) {
        save();
        if (m_started) reschedule();
    }
}

QList<BackgroundTaskRequest> BackgroundTaskScheduler::pendingRequests() const { return m_pending; }

void BackgroundTaskScheduler::start() {
    // Overdue requests get a wait of 0 and launch from the event loop, not inside this call.
    m_started = true;
    reschedule();
}

void BackgroundTaskScheduler::load() {
    QFile file(m_stateFile);
    // A file that cannot be opened, as on the first run, means no pending requests.
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.readAll();
    const auto stored = json::decode<QList<StoredRequest>>(bytes);
    if (!stored) {
        // Keep what could not be read aside; start empty.
        file.close();
        paths::keepAside(m_stateFile);
        return;
    }
    for (const StoredRequest& s : *stored) m_pending.append({s.identifier, s.earliestBeginDate.value_or(QDateTime())});
}

bool BackgroundTaskScheduler::save() {
    QList<StoredRequest> stored;
    for (const auto& r : m_pending)
        stored.append(
            {r.identifier, r.earliestBeginDate.isValid() ? std::optional(r.earliestBeginDate) : std::nullopt});
    const auto bytes = json::encode(stored);
    return bytes && paths::writeFileAtomically(m_stateFile, *bytes);
}

void BackgroundTaskScheduler::reschedule() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::optional<qint64> next;
    for (const auto& r : m_pending) {
        // Requests without a handler stay pending but do not set the timer, which would otherwise
        // fire again and again for nothing.
        if (!m_handlers.contains(r.identifier)) continue;
        const qint64 wait = r.earliestBeginDate.isValid() ? std::max<qint64>(0, now.msecsTo(r.earliestBeginDate)) : 0;
        next = next ? std::min(*next, wait) : wait;
    }
    if (!next) {
        m_timer.stop();
        return;
    }
    // A request due in 90 minutes gets a 60-minute timer; launchDue() then finds nothing due and
    // sets one for the remaining 30. The cap also keeps the value within an int and notices a
    // changed system clock within the hour.
    m_timer.start(int(std::min(*next, kMaximumTimerMSecs)));
}

void BackgroundTaskScheduler::launchDue() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Identifiers are collected first because launching removes requests from m_pending, and
    // handlers may add new ones.
    QStringList due;
    for (const auto& r : m_pending)
        if (m_handlers.contains(r.identifier) && (!r.earliestBeginDate.isValid() || r.earliestBeginDate <= now))
            due.append(r.identifier);
    for (const QString& id : due) launch(id, BackgroundTask::Kind::appRefresh);
    reschedule();
}

BackgroundTask* BackgroundTaskScheduler::launch(const QString& identifier, BackgroundTask::Kind kind) {
    const auto handler = m_handlers.value(identifier);
    if (!handler) return nullptr;
    // The request is used up by its launch; the handler submits the next one.
    if (m_pending.removeIf([&](const BackgroundTaskRequest& r) { return r.identifier == identifier; }) > 0) save();
    auto* task = new BackgroundTask(identifier, kind, this);
    m_running.insert(identifier, task);
    // A child of the task, so the timer goes away with it.
    auto* budget = new QTimer(task);
    budget->setSingleShot(true);
    connect(budget, &QTimer::timeout, task, &BackgroundTask::expire);
    // Connected before the handler runs, since a handler may complete its task at once.
    // deleteLater() then keeps the pointer returned below valid until control is back in the event
    // loop.
    connect(task, &BackgroundTask::completed, task, [this, task, identifier] {
        // A second launch of the same identifier replaces the entry; the older task must not
        // remove the newer one's when it completes.
        if (m_running.value(identifier) == task) m_running.remove(identifier);
        task->deleteLater();
    });
    budget->start(m_timeBudgetMSecs);
    Q_EMIT taskLaunched(identifier);
    handler(task);
    return task;
}

BackgroundTask* BackgroundTaskScheduler::fireForTesting(const QString& identifier, BackgroundTask::Kind kind) {
    return launch(identifier, kind);
}

void BackgroundTaskScheduler::expireForTesting(const QString& identifier) {
    if (auto* task = runningTask(identifier)) task->expire();
}

BackgroundTask* BackgroundTaskScheduler::runningTask(const QString& identifier) const {
    return m_running.value(identifier).data();
}

// ---- the refresh pattern ------------------------------------------------------------

namespace {
// Parameters are taken by value because the coroutine outlives its caller. The task may be
// destroyed while the work is suspended, hence the guarded pointer.
QCoro::Task<void> runWork(QPointer<BackgroundTask> task, std::shared_ptr<CancellationSource> source,
                          std::function<QCoro::Task<void>(CancellationToken)> work) {
    bool cancelled = false;
    try {
        co_await work(source->token());
    } catch (const CancelledError&) {
        cancelled = true;
    } catch (...) {}
    // Work that returns normally after its token was cancelled still counts as cancelled; other
    // exceptions end the work without counting as cancellation.
    cancelled = cancelled || source->isCancelled();
    if (task) task->setTaskCompleted(!cancelled);
}
}  // namespace

void runRefreshTask(BackgroundTask* task, const std::function<void()>& submitNext,
                    std::function<QCoro::Task<void>(CancellationToken)> work) {
    if (!task->isAppRefresh()) {
        task->setTaskCompleted(false);
        return;
    }
    // Submitting before the work starts keeps the chain of refreshes going even if this run is
    // cancelled or never ends.
    if (submitNext) submitNext();
    // Shared by the expiration handler and the coroutine, whichever lasts longer.
    auto source = std::make_shared<CancellationSource>();
    task->setExpirationHandler([source] { source->cancel(); });
    QPointer<BackgroundTask> guard(task);
    // The work begins only after the launch handler has returned, and not at all if the task is
    // destroyed before then. The returned coroutine object is dropped; the work carries on without
    // it.
    QTimer::singleShot(0, task,
                       [guard, source, work = std::move(work)]() mutable { runWork(guard, source, std::move(work)); });
}

}  // namespace ts

#include "moc_BackgroundTaskScheduler.cpp"
