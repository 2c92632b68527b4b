#include "System/Notifications/NotificationCenter.h"

#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileSystemWatcher>
#include <QPointer>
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

void replaceDelivered(NotificationState& state, const DeliveredNotification& entry) {
    state.delivered.removeIf(
        [&](const DeliveredNotification& d) { return d.request.identifier == entry.request.identifier; });
    state.delivered.append(entry);
    if (state.delivered.size() > kDeliveredKept) state.delivered.remove(0, state.delivered.size() - kDeliveredKept);
}

}  // namespace

NotificationCenter& NotificationCenter::shared() {
    if (g_sharedOverride) return *g_sharedOverride;
    static std::map<QString, NotificationCenter*> instances;
    const QString folder = defaultFolder();
    auto& slot = instances[folder];
    if (!slot) slot = new NotificationCenter(Options{folder, nullptr, {}, {}});
    return *slot;
}

void NotificationCenter::setSharedForTesting(NotificationCenter* center) { g_sharedOverride = center; }

QString NotificationCenter::defaultFolder() {
    return QDir(paths::dataFolder()).filePath(QStringLiteral("Notifications"));
}

NotificationCenter::NotificationCenter(Options options, QObject* parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_file(m_options.folder, m_options.protection ? *m_options.protection : FileProtection::standard()) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &NotificationCenter::deliverDueNotifications);
    // The state file opens once its data key has arrived: look at it again then.
    FileProtection& protection = m_options.protection ? *m_options.protection : FileProtection::standard();
    protection.addKeyListener([this, alive = std::weak_ptr<int>(m_alive)] {
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [this, alive] {
                if (alive.lock()) scheduleNextPass();
            });
    });
}

NotificationCenter::~NotificationCenter() {
    m_alive.reset();
    if (g_sharedOverride == this) g_sharedOverride = nullptr;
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
    if (status != AuthorizationStatus::notDetermined) co_return allowsNotifications(status);
    QPointer<NotificationCenter> self(this);
    bool granted = true;
    if (m_prompt) {
        AuthorizationPrompt prompt = m_prompt;
        granted = co_await prompt();
    }
    if (!self) co_return granted;
    // An answer given meanwhile (another prompt) stands.
    if (authorizationStatus() == AuthorizationStatus::notDetermined)
        preferencesOf(m_options.preferences)
            .set(kAuthorizationKey, rawValue(granted ? AuthorizationStatus::authorized : AuthorizationStatus::denied));
    co_return allowsNotifications(authorizationStatus());
}

// ---- categories ------------------------------------------------------------------

QList<NotificationCategory> NotificationCenter::notificationCategories() const { return m_file.read().categories; }

void NotificationCenter::setNotificationCategories(const QList<NotificationCategory>& categories) {
    mutate([&](NotificationState& state) {
        QList<NotificationCategory> unique;
        for (const NotificationCategory& c : categories) {
            unique.removeIf([&](const NotificationCategory& u) { return u.identifier == c.identifier; });
            unique.append(c);
        }
        // The same categories again (every start registers them) write nothing.
        if (state.categories == unique) return false;
        state.categories = unique;
        return true;
    });
}

// ---- requests ---------------------------------------------------------------------

std::optional<QDateTime> NotificationCenter::fireDate(const PendingNotification& pending) const {
    if (!pending.request.trigger) return pending.after;
    return notifications::nextFireDate(*pending.request.trigger, pending.after);
}

bool NotificationCenter::add(const NotificationRequest& request, QString* error) {
    PendingNotification entry{request, now(), QUuid::createUuid()};
    if (!fireDate(entry)) {
        if (error) *error = QStringLiteral("the trigger never fires");
        return false;
    }
    const bool written = m_file.update([&](NotificationState& state) {
        state.pending.removeIf(
            [&](const PendingNotification& p) { return p.request.identifier == request.identifier; });
        state.pending.append(entry);
        return true;
    });
    if (!written) {
        if (error) *error = QStringLiteral("the notifications file cannot be written");
        return false;
    }
    Q_EMIT changed();
    scheduleNextPass();
    return true;
}

QList<NotificationRequest> NotificationCenter::pendingNotificationRequests() const {
    QList<std::pair<QDateTime, NotificationRequest>> dated;
    for (const PendingNotification& p : m_file.read().pending)
        dated.append({fireDate(p).value_or(QDateTime()), p.request});
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<NotificationRequest> out;
    for (auto& d : dated) out.append(std::move(d.second));
    return out;
}

std::optional<QDateTime> NotificationCenter::nextFireDate(const QString& identifier) const {
    for (const PendingNotification& p : m_file.read().pending)
        if (p.request.identifier == identifier) return fireDate(p);
    return std::nullopt;
}

void NotificationCenter::mutate(const std::function<bool(NotificationState&)>& change) {
    bool changedAny = false;
    m_file.update([&](NotificationState& state) {
        changedAny = change(state);
        return changedAny;
    });
    if (!changedAny) return;
    Q_EMIT changed();
    scheduleNextPass();
}

void NotificationCenter::removePendingNotificationRequests(const QStringList& identifiers) {
    mutate([&](NotificationState& state) {
        return state.pending.removeIf(
                   [&](const PendingNotification& p) { return identifiers.contains(p.request.identifier); }) > 0;
    });
}

void NotificationCenter::removeAllPendingNotificationRequests() {
    mutate([](NotificationState& state) {
        const bool any = !state.pending.isEmpty();
        state.pending.clear();
        return any;
    });
}

QList<DeliveredNotification> NotificationCenter::deliveredNotifications() const { return m_file.read().delivered; }

void NotificationCenter::removeDeliveredNotifications(const QStringList& identifiers) {
    if (m_desktop) m_desktop->close(identifiers);
    mutate([&](NotificationState& state) {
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

// ---- delivery ----------------------------------------------------------------------

DesktopNotifications& NotificationCenter::desktop() {
    if (!m_desktop) {
        m_desktop = std::make_unique<DesktopNotifications>(m_options.busAddress);
        connect(m_desktop.get(), &DesktopNotifications::activated, this, &NotificationCenter::notificationActivated);
    }
    return *m_desktop;
}

bool NotificationCenter::startDelivery(DeliveryRole role) {
    if (m_role) return *m_role == role;
    const QString folder = m_options.folder;
    if (role == DeliveryRole::agent) {
        m_roleLock = FileLock::tryLock(QDir(folder).filePath(kAgentLock), FileLock::Mode::exclusive);
        if (!m_roleLock.held()) return false;
    } else {
        // Held while the application runs; the agent sees it and leaves it the first turn.
        m_roleLock = FileLock(QDir(folder).filePath(kApplicationLock), FileLock::Mode::shared);
    }
    m_role = role;
    desktop();
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { scheduleNextPass(); });
    }
    paths::ensurePrivateFolder(folder);
    m_watcher->addPath(folder);
    deliverDueNotifications();
    return true;
}

void NotificationCenter::stopDelivery() {
    m_timer.stop();
    if (m_watcher) m_watcher->removePaths(m_watcher->directories());
    m_roleLock.release();
    m_role.reset();
}

bool NotificationCenter::applicationDelivers() const {
    if (m_role != DeliveryRole::agent) return false;
    // An exclusive lock cannot be had while an application holds its shared one.
    return !FileLock::tryLock(QDir(m_options.folder).filePath(kApplicationLock), FileLock::Mode::exclusive).held();
}

void NotificationCenter::deliverDueNotifications() {
    const QDateTime current = now();
    if (m_retryAfter.isValid() && current < m_retryAfter) {
        scheduleNextPass();
        return;
    }
    const qint64 grace = applicationDelivers() ? kAgentGraceMsecs : 0;
    QList<Claim> claims;
    m_file.update([&](NotificationState& state) {
        bool changedAny = false;
        for (qsizetype i = 0; i < state.pending.size();) {
            PendingNotification& p = state.pending[i];
            const std::optional<QDateTime> fire = fireDate(p);
            if (!fire) {  // never fires again
                state.pending.removeAt(i);
                changedAny = true;
                continue;
            }
            if (fire->addMSecs(grace) > current) {
                ++i;
                continue;
            }
            Claim claim{p, {}, current};
            replaceDelivered(state, DeliveredNotification{p.request, current});
            if (p.request.trigger && p.request.trigger->repeats) {
                // Occurrences missed while nothing ran are shown once.
                p.after = std::max(current, *fire);
                p.token = QUuid::createUuid();
                claim.tokenAfter = p.token;
                ++i;
            } else {
                state.pending.removeAt(i);
            }
            claims.append(claim);
            changedAny = true;
        }
        return changedAny;
    });
    if (!claims.isEmpty()) Q_EMIT changed();
    for (const Claim& claim : std::as_const(claims)) show(claim);
    scheduleNextPass();
}

void NotificationCenter::show(const Claim& claim) {
    QPointer<NotificationCenter> self(this);
    const QString identifier = claim.before.request.identifier;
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
    m_retryAfter = now().addMSecs(kRetryMsecs);
    const QString& identifier = claim.before.request.identifier;
    mutate([&](NotificationState& state) {
        auto same = [&](const PendingNotification& p) { return p.request.identifier == identifier; };
        const auto it = std::find_if(state.pending.begin(), state.pending.end(), same);
        if (claim.tokenAfter.isNull()) {
            if (it != state.pending.end()) return false;  // replaced meanwhile: the new request stands
            state.pending.append(claim.before);
        } else {
            if (it == state.pending.end() || it->token != claim.tokenAfter) return false;
            *it = claim.before;
        }
        state.delivered.removeIf([&](const DeliveredNotification& d) {
            return d.request.identifier == identifier && std::abs(d.date.msecsTo(claim.date)) < 2;
        });
        return true;
    });
}

void NotificationCenter::scheduleNextPass() {
    if (!m_role) return;
    const QDateTime current = now();
    const qint64 grace = applicationDelivers() ? kAgentGraceMsecs : 0;
    qint64 wait = kPollMsecs;
    for (const PendingNotification& p : m_file.read().pending)
        if (const auto fire = fireDate(p)) wait = std::min(wait, current.msecsTo(fire->addMSecs(grace)));
    if (m_retryAfter.isValid()) wait = std::max(wait, current.msecsTo(m_retryAfter));
    m_timer.start(static_cast<int>(std::clamp<qint64>(wait, 0, kPollMsecs)));
}

}  // namespace ts::notifications
