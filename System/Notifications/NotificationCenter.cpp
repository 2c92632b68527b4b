/*
 * Keeps pending and delivered notifications in a state file shared with another process, and shows
 * those that fall due. mutate() applies a change to the copy in memory at once and queues it; one
 * job at a time replays the queue on the file from a worker thread, and finishJob() takes the
 * result back. A delivery pass is part of such a job: it claims due requests in the file, and only
 * claims the file kept are shown. putBack() undoes a claim when no notification server was there.
 * scheduleNextPass() arms the timer for the next pass.
 */
#include "System/Notifications/NotificationCenter.h"

#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QPromise>
#include <algorithm>
#include <cstdlib>
#include <map>

namespace ts::notifications {

namespace {

const QString kAuthorizationKey = QStringLiteral("notifications.authorizationStatus");
const QString kApplicationLock = QStringLiteral("application.lock");
const QString kAgentLock = QStringLiteral("agent.lock");
constexpr qsizetype kDeliveredKept = 100;
// The longest wait between two looks at the file (clock changes, suspend, the other process).
constexpr qint64 kPollMsecs = 30'000;
// How long the agent leaves a due request to a running application.
constexpr qint64 kAgentGraceMsecs = 2'000;
// How long delivery waits after the notification server was missing.
constexpr qint64 kRetryMsecs = 30'000;

NotificationCenter* g_sharedOverride = nullptr;

// Keeps the newest entry last and one per identifier. With 100 others already there, the append
// makes 101 and the oldest is cut from the front.
void replaceDelivered(NotificationState& state, const DeliveredNotification& entry) {
    state.delivered.removeIf(
        [&](const DeliveredNotification& d) { return d.request.identifier == entry.request.identifier; });
    state.delivered.append(entry);
    if (state.delivered.size() > kDeliveredKept) state.delivered.remove(0, state.delivered.size() - kDeliveredKept);
}

// Without a trigger the request is due from `after`, the moment it was added, so the next pass
// takes it. With one, the date is counted from `after`, which moves on each time a repeating
// request is claimed. Empty means it never fires again.
std::optional<QDateTime> fireDate(const PendingNotification& pending) {
    if (!pending.request.trigger) return pending.after;
    return notifications::nextFireDate(*pending.request.trigger, pending.after);
}

bool applicationHoldsItsLock(const QString& folder) {
    // An exclusive lock cannot be had while an application holds its shared one.
    return !FileLock::tryLock(QDir(folder).filePath(kApplicationLock), FileLock::Mode::exclusive).held();
}

}  // namespace

NotificationCenter& NotificationCenter::shared() {
    if (g_sharedOverride) return *g_sharedOverride;
    static std::map<QString, NotificationCenter*> instances;
    const QString folder = defaultFolder();
    // A new slot starts as null, which is how the first call for a folder is noticed. If the data
    // folder changes, later calls get another center.
    auto& slot = instances[folder];
    if (!slot) {
        slot = new NotificationCenter(Options{folder, nullptr, {}, {}});
        // Nothing asked of the file is lost at exit.
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, slot, &NotificationCenter::waitForFile);
    }
    return *slot;
}

void NotificationCenter::setSharedForTesting(NotificationCenter* center) { g_sharedOverride = center; }

QString NotificationCenter::defaultFolder() {
    return QDir(paths::dataFolder()).filePath(QStringLiteral("Notifications"));
}

NotificationCenter::NotificationCenter(Options options, QObject* parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_file(std::make_shared<NotificationStateFile>(
          m_options.folder, m_options.protection ? *m_options.protection : FileProtection::standard())) {
    // A single thread makes the pool a queue: tasks run in the order they were started.
    // startDelivery() relies on this to have the application lock taken before its first pass, and
    // m_applicationLock is only used there.
    m_worker.setMaxThreadCount(1);
    connect(&m_jobWatcher, &QFutureWatcherBase::finished, this, [this] {
        // waitForFile() may have finished this job already, and even started another, before the
        // signal arrives. The check keeps a late signal from finishing a job twice or waiting on
        // one that still runs.
        if (m_jobRunning && m_job.isFinished()) finishJob();
    });
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &NotificationCenter::deliverDueNotifications);
    // The state file opens once its data key has arrived: read it again then, and
    // write what it refused before.
    FileProtection& protection = m_options.protection ? *m_options.protection : FileProtection::standard();
    // The work moves to the application object's thread, where the weak pointer is checked before
    // `this` is used: the destructor resets m_alive, so a listener called after it does nothing.
    protection.addKeyListener([this, alive = std::weak_ptr<int>(m_alive)] {
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [this, alive] {
                if (!alive.lock()) return;
                m_readWanted = true;
                m_writesHeld = false;
                startJob();
            });
    });
    // The other process's changes are read again when the folder changes.
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        m_readWanted = true;
        startJob();
    });
    // The getters answer from memory, so until this job has finished they know nothing of what the
    // file holds.
    startJob();  // the first read
}

NotificationCenter::~NotificationCenter() {
    m_alive.reset();
    if (g_sharedOverride == this) g_sharedOverride = nullptr;
    // What was asked of the file is written; nobody hears of it any more.
    blockSignals(true);
    m_timer.stop();
    // A pass not yet started is dropped, as it would claim requests in the file that nobody is
    // left to show.
    m_passWanted = false;
    m_destroying = true;
    waitForFile();
    if (!m_unwritten.isEmpty())
        qWarning("notifications: %lld changes could not be written", static_cast<long long>(m_unwritten.size()));
}

QDateTime NotificationCenter::now() const {
    return m_options.clock ? m_options.clock() : QDateTime::currentDateTimeUtc();
}

// ---- authorisation ---------------------------------------------------------------

namespace {
Preferences& preferencesOf(Preferences* given) { return given ? *given : Preferences::standard(); }
}  // namespace

AuthorizationStatus NotificationCenter::authorizationStatus() const {
    const auto raw = preferencesOf(m_options.preferences).stringValue(kAuthorizationKey);
    return raw ? enumFromRawOr(*raw, AuthorizationStatus::notDetermined) : AuthorizationStatus::notDetermined;
}

void NotificationCenter::setAuthorizationPrompt(AuthorizationPrompt prompt) { m_prompt = std::move(prompt); }

QCoro::Task<bool> NotificationCenter::requestAuthorization() {
    const AuthorizationStatus status = authorizationStatus();
    // A stored answer is final here; the prompt runs only while there is none.
    if (status != AuthorizationStatus::notDetermined) co_return allowsNotifications(status);
    QPointer<NotificationCenter> self(this);
    // With no prompt set, the request counts as granted.
    bool granted = true;
    if (m_prompt) {
        // The copy keeps the function alive during the wait, even if setAuthorizationPrompt()
        // replaces the member meanwhile.
        AuthorizationPrompt prompt = m_prompt;
        granted = co_await prompt();
    }
    // The center may have gone during the wait; the answer is then returned but not stored.
    if (!self) co_return granted;
    // An answer given meanwhile (another prompt) stands.
    if (authorizationStatus() == AuthorizationStatus::notDetermined)
        preferencesOf(m_options.preferences)
            .set(kAuthorizationKey, rawValue(granted ? AuthorizationStatus::authorized : AuthorizationStatus::denied));
    // Answers from the stored status, not from `granted`: if two prompts were open and the first
    // answer was yes, a later no also returns true.
    co_return allowsNotifications(authorizationStatus());
}

// ---- categories ------------------------------------------------------------------

QList<NotificationCategory> NotificationCenter::notificationCategories() const { return m_state.categories; }

void NotificationCenter::setNotificationCategories(const QList<NotificationCategory>& categories) {
    QList<NotificationCategory> unique;
    for (const NotificationCategory& c : categories) {
        // The last category with an identifier wins and takes the later place: A1, B, A2 becomes
        // B, A2.
        unique.removeIf([&](const NotificationCategory& u) { return u.identifier == c.identifier; });
        unique.append(c);
    }
    mutate([unique](NotificationState& state) {
        // The same categories again (every start registers them) write nothing.
        if (state.categories == unique) return false;
        state.categories = unique;
        return true;
    });
}

void NotificationCenter::addNotificationCategory(const NotificationCategory& category) {
    mutate([category](NotificationState& state) {
        const auto it =
            std::find_if(state.categories.begin(), state.categories.end(),
                         [&](const NotificationCategory& c) { return c.identifier == category.identifier; });
        // An identical category keeps its place and writes nothing; a changed one is removed and
        // goes to the end.
        if (it != state.categories.end() && *it == category) return false;
        if (it != state.categories.end()) state.categories.erase(it);
        state.categories.append(category);
        return true;
    });
}

// ---- requests ---------------------------------------------------------------------

bool NotificationCenter::add(const NotificationRequest& request, QString* error) {
    // Built once, outside the change, so that memory and file get the same date and token. The
    // token tells this request from a later one with the same identifier.
    PendingNotification entry{request, now(), QUuid::createUuid()};
    if (!fireDate(entry)) {
        if (error) *error = QStringLiteral("the trigger never fires");
        return false;
    }
    // This is what the last finished job found. Returning true means the request is queued, not
    // that it is on disk; a write refused later is told by writeFailed().
    if (m_fileUnavailable) {
        if (error) *error = QStringLiteral("the notifications file cannot be written");
        return false;
    }
    mutate([entry](NotificationState& state) {
        state.pending.removeIf(
            [&](const PendingNotification& p) { return p.request.identifier == entry.request.identifier; });
        state.pending.append(entry);
        return true;
    });
    return true;
}

QList<NotificationRequest> NotificationCenter::pendingNotificationRequests() const {
    QList<std::pair<QDateTime, NotificationRequest>> dated;
    for (const PendingNotification& p : m_state.pending) dated.append({fireDate(p).value_or(QDateTime()), p.request});
    // The sort is stable, so requests due at the same moment stay in the order they were added.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<NotificationRequest> out;
    for (auto& d : dated) out.append(std::move(d.second));
    return out;
}

// Empty both for an unknown identifier and for a request that never fires again.
std::optional<QDateTime> NotificationCenter::nextFireDate(const QString& identifier) const {
    for (const PendingNotification& p : m_state.pending)
        if (p.request.identifier == identifier) return fireDate(p);
    return std::nullopt;
}

// A change must own its data and work on any state, since it runs several times: here on memory,
// on the worker against the file, and again in finishJob() while it is still unwritten. It returns
// whether it altered the state.
void NotificationCenter::mutate(Change change) {
    // Queued even when memory had nothing to change: memory may not hold what the file
    // holds yet (before the first read, or a change of the other process).
    const bool changedHere = change(m_state);
    // The rising sequence number lets finishJob() tell the changes a job wrote from those queued
    // while it ran.
    m_unwritten.append(Unwritten{m_nextSequence++, std::move(change)});
    m_changesWaiting = true;
    m_writesHeld = false;
    startJob();
    if (!changedHere) return;
    Q_EMIT changed();
    scheduleNextPass();
}

void NotificationCenter::removePendingNotificationRequests(const QStringList& identifiers) {
    mutate([identifiers](NotificationState& state) {
        return state.pending.removeIf(
                   [&](const PendingNotification& p) { return identifiers.contains(p.request.identifier); }) > 0;
    });
}

// `matching` is kept and also called on the worker thread, so it must own what it uses and not
// touch objects of this thread.
void NotificationCenter::removePendingNotificationRequestsIf(std::function<bool(const NotificationRequest&)> matching) {
    mutate([matching = std::move(matching)](NotificationState& state) {
        return state.pending.removeIf([&](const PendingNotification& p) { return matching(p.request); }) > 0;
    });
}

void NotificationCenter::removeAllPendingNotificationRequests() {
    mutate([](NotificationState& state) {
        const bool any = !state.pending.isEmpty();
        state.pending.clear();
        return any;
    });
}

QList<DeliveredNotification> NotificationCenter::deliveredNotifications() const { return m_state.delivered; }

void NotificationCenter::removeDeliveredNotifications(const QStringList& identifiers) {
    // Nothing is closed when no desktop object exists: this process has then shown nothing, and
    // making one would open the bus for no use.
    if (m_desktop) m_desktop->close(identifiers);
    mutate([identifiers](NotificationState& state) {
        return state.delivered.removeIf(
                   [&](const DeliveredNotification& d) { return identifiers.contains(d.request.identifier); }) > 0;
    });
}

void NotificationCenter::removeAllDeliveredNotifications() {
    if (m_desktop) m_desktop->closeAll();
    mutate([](NotificationState& state) {
        const bool any = !state.delivered.isEmpty();
        state.delivered.clear();
        return any;
    });
}

void NotificationCenter::removeAllNotifications() {
    removeAllPendingNotificationRequests();
    removeAllDeliveredNotifications();
}

// ---- the worker ---------------------------------------------------------------------

bool NotificationCenter::hasWork() const { return m_readWanted || m_passWanted || (m_changesWaiting && !m_writesHeld); }

// Can be called at any time. During a job it does nothing, but the flags stay set and finishJob()
// calls it again.
void NotificationCenter::startJob() {
    if (m_jobRunning || !hasWork()) return;
    // Copied, not moved: the changes stay in m_unwritten until finishJob() knows they were
    // written. While writes are held, reads and passes go on without them.
    QList<Unwritten> changes = m_writesHeld ? QList<Unwritten>() : m_unwritten;
    const bool pass = m_passWanted;
    const QDateTime current = now();
    const bool agent = m_role == DeliveryRole::agent;
    // Cleared before the job starts, so whatever is asked during it sets the flags again and leads
    // to another job. The task itself captures values and no `this`, so it never reads the
    // center's members from the worker.
    m_readWanted = false;
    m_passWanted = false;
    m_changesWaiting = false;
    m_jobRunning = true;

    auto promise = std::make_shared<QPromise<JobResult>>();
    m_job = promise->future();
    promise->start();
    m_worker.start(
        [promise, file = m_file, changes = std::move(changes), pass, current, agent, folder = m_options.folder] {
            JobResult result;
            if (!changes.isEmpty()) result.lastSequence = changes.last().sequence;
            const qint64 grace = pass && agent && applicationHoldsItsLock(folder) ? kAgentGraceMsecs : 0;
            const NotificationStateFile::Outcome outcome = file->apply([&](NotificationState& state) {
                bool changedAny = false;
                // The change is called first on purpose: with changedAny on the left, every change
                // after the first effective one would be skipped.
                for (const Unwritten& u : changes) changedAny = u.change(state) || changedAny;
                if (!pass) return changedAny;
                for (qsizetype i = 0; i < state.pending.size();) {
                    PendingNotification& p = state.pending[i];
                    const std::optional<QDateTime> fire = fireDate(p);
                    if (!fire) {  // never fires again
                        state.pending.removeAt(i);
                        changedAny = true;
                        continue;
                    }
                    // For a request due at 12:00:00, the application may claim it at once. An
                    // agent that sees the application's lock leaves it until 12:00:02 and claims
                    // it only if it is still pending then.
                    if (fire->addMSecs(grace) > current) {
                        ++i;
                        continue;
                    }
                    // Copied before `p` is altered or removed below: this is the version that is
                    // shown, and the one putBack() restores.
                    Claim claim{p, {}, current};
                    replaceDelivered(state, DeliveredNotification{p.request, current});
                    if (p.request.trigger && p.request.trigger->repeats) {
                        // Occurrences missed while nothing ran are shown once.
                        p.after = std::max(current, *fire);
                        // The new token marks the request as this claim left it. If an hourly
                        // request due at 9:00 is first seen at 11:30, it is claimed once and its
                        // next date is counted from 11:30.
                        p.token = QUuid::createUuid();
                        claim.tokenAfter = p.token;
                        ++i;
                    } else {
                        // tokenAfter stays null here, which tells putBack() that the request was
                        // removed and not moved on. The index stays too, as the next request has
                        // slid into this place.
                        state.pending.removeAt(i);
                    }
                    result.claims.append(claim);
                    changedAny = true;
                }
                return changedAny;
            });
            result.available = outcome.available;
            result.folderReady = QFileInfo::exists(folder);
            result.written = outcome.available && outcome.written;
            // A claim the file did not keep is not shown: the other process may claim it.
            if (!result.written) result.claims.clear();
            if (result.written) result.state = outcome.state;
            promise->addResult(std::move(result));
            promise->finish();
        });
    m_jobWatcher.setFuture(m_job);
}

void NotificationCenter::finishJob() {
    m_jobRunning = false;
    const JobResult result = m_job.result();
    m_fileUnavailable = !result.available;
    // The job made the folder (its lock file is there): watch it from now on.
    if (result.folderReady && m_watcher->directories().isEmpty()) m_watcher->addPath(m_options.folder);
    if (result.written) {
        m_loaded = true;
        // If the job took changes 5 and 6 and number 7 was queued meanwhile, 5 and 6 go and 7
        // stays.
        m_unwritten.removeIf([&](const Unwritten& u) { return u.sequence <= result.lastSequence; });
        NotificationState state = result.state;
        // Changes the file does not have yet are replayed on the state it gave, or they would
        // vanish from memory until the next job.
        for (const Unwritten& u : std::as_const(m_unwritten)) u.change(state);
        // A read that finds nothing new, such as one after this process's own write, emits no
        // signal.
        if (!(state == m_state)) {
            m_state = std::move(state);
            Q_EMIT changed();
        }
    } else if (!m_unwritten.isEmpty()) {
        // Kept in memory and written again later (the data key arriving, the next change).
        m_writesHeld = true;
        const QString reason = result.available ? QStringLiteral("the notifications file cannot be written")
                                                : QStringLiteral("the notifications file cannot be opened");
        qWarning("notifications: %s; %lld changes wait", qUtf8Printable(reason),
                 static_cast<long long>(m_unwritten.size()));
        Q_EMIT writeFailed(reason);
    }
    if (!m_destroying)
        for (const Claim& claim : result.claims) show(claim);
    startJob();
    scheduleNextPass();
}

// Blocks the calling thread until the queued work has been tried. It calls finishJob() itself,
// because the watcher's signal needs an event loop that does not turn here.
void NotificationCenter::waitForFile() {
    // Refused changes get one more try.
    if (!m_unwritten.isEmpty() && m_writesHeld) {
        m_writesHeld = false;
        m_changesWaiting = true;
    }
    startJob();
    // A file that refuses again also ends the loop: finishJob() holds the writes, so they start no
    // further job.
    while (m_jobRunning) {
        m_job.waitForFinished();
        finishJob();  // starts the next job when more was asked meanwhile
    }
}

// ---- delivery ----------------------------------------------------------------------

DesktopNotifications& NotificationCenter::desktop() {
    if (!m_desktop) {
        m_desktop = std::make_unique<DesktopNotifications>(m_options.busAddress);
        connect(m_desktop.get(), &DesktopNotifications::activated, this, &NotificationCenter::notificationActivated);
    }
    return *m_desktop;
}

bool NotificationCenter::startDelivery(DeliveryRole role) {
    // A second call starts nothing and only tells whether the running role is the one asked for.
    // Changing roles takes stopDelivery() first.
    if (m_role) return *m_role == role;
    const QString folder = m_options.folder;
    if (role == DeliveryRole::agent) {
        // The agent has no window: it may wait on the file here.
        m_agentLock = FileLock::tryLock(QDir(folder).filePath(kAgentLock), FileLock::Mode::exclusive);
        // The exclusive lock allows one agent per folder; another gets false and has no role.
        if (!m_agentLock.held()) return false;
    }
    m_role = role;
    desktop();
    // Held while the application runs; the agent sees it and leaves it the first turn.
    // Taken on the worker, before the first pass.
    if (role == DeliveryRole::application)
        m_worker.start([lock = m_applicationLock, folder] {
            *lock = FileLock(QDir(folder).filePath(kApplicationLock), FileLock::Mode::shared);
        });
    deliverDueNotifications();
    return true;
}

void NotificationCenter::stopDelivery() {
    m_timer.stop();
    m_agentLock.release();
    // Closing the descriptor drops the lock: no waiting on the file.
    m_worker.start([lock = m_applicationLock] { lock->release(); });
    // Without a role scheduleNextPass() returns at once, so a job that finishes later does not arm
    // the timer again.
    m_role.reset();
}

bool NotificationCenter::applicationDelivers() const {
    return m_role == DeliveryRole::agent && applicationHoldsItsLock(m_options.folder);
}

void NotificationCenter::deliverDueNotifications() {
    const QDateTime current = now();
    // While the server is taken to be missing no pass runs: it would claim requests only to put
    // them back, writing the file both times.
    if (m_retryAfter.isValid() && current < m_retryAfter) {
        scheduleNextPass();
        return;
    }
    m_passWanted = true;
    startJob();
}

void NotificationCenter::show(const Claim& claim) {
    QPointer<NotificationCenter> self(this);
    const QString identifier = claim.before.request.identifier;
    // The file already lists the request as delivered. The outcome confirms that, or has the claim
    // undone; the claim is copied because the answer comes later.
    desktop().show(claim.before.request, [self, claim, identifier](DesktopNotifications::Outcome outcome) {
        if (!self) return;
        switch (outcome) {
        case DesktopNotifications::Outcome::shown: Q_EMIT self->delivered(identifier); break;
        case DesktopNotifications::Outcome::serverMissing:
            // Nothing was shown: the request waits for the server.
            self->putBack(claim);
            break;
        case DesktopNotifications::Outcome::failed:
            // The server may have shown it without answering: it is never shown twice.
            break;
        }
    });
}

void NotificationCenter::putBack(const Claim& claim) {
    // Set before mutate(), which arms the timer: the restored request is already due, and without
    // this limit the next pass would run at once.
    m_retryAfter = now().addMSecs(kRetryMsecs);
    const QString identifier = claim.before.request.identifier;
    mutate([claim, identifier](NotificationState& state) {
        auto same = [&](const PendingNotification& p) { return p.request.identifier == identifier; };
        const auto it = std::find_if(state.pending.begin(), state.pending.end(), same);
        if (claim.tokenAfter.isNull()) {
            if (it != state.pending.end()) return false;  // replaced meanwhile: the new request stands
            state.pending.append(claim.before);
        } else {
            // A repeating request is restored only if it is still as this claim left it. Another
            // token means it was replaced or claimed again, and that version stands.
            if (it == state.pending.end() || it->token != claim.tokenAfter) return false;
            *it = claim.before;
        }
        // Takes back this claim's delivered entry and leaves one from another delivery. Dates 1 ms
        // apart still match; 2 ms apart do not.
        state.delivered.removeIf([&](const DeliveredNotification& d) {
            return d.request.identifier == identifier && std::abs(d.date.msecsTo(claim.date)) < 2;
        });
        return true;
    });
}

void NotificationCenter::scheduleNextPass() {
    if (!m_role) return;
    const QDateTime current = now();
    // The same grace as in the pass; without it the agent's timer would fire two seconds early and
    // find nothing to claim.
    const qint64 grace = applicationDelivers() ? kAgentGraceMsecs : 0;
    qint64 wait = kPollMsecs;
    for (const PendingNotification& p : m_state.pending)
        if (const auto fire = fireDate(p)) wait = std::min(wait, current.msecsTo(fire->addMSecs(grace)));
    // A request due in 5 s gives 5000, but with 20 s of the retry wait left the result is 20000. A
    // retry time already past is negative and changes nothing.
    if (m_retryAfter.isValid()) wait = std::max(wait, current.msecsTo(m_retryAfter));
    // An overdue request gives a negative wait, which becomes 0 and fires at the next turn of the
    // event loop. The upper bound of 30000 also makes the cast to int fit.
    m_timer.start(static_cast<int>(std::clamp<qint64>(wait, 0, kPollMsecs)));
}

}  // namespace ts::notifications

#include "moc_NotificationCenter.cpp"
