/*
 * Carries notification requests to the desktop's server over D-Bus and brings clicks on them back
 * as a signal. A helper thread opens the bus and hands the connection to opened(), which sends the
 * requests queued until then. Each request takes two asynchronous calls, one for the server's
 * capabilities and one for the notification itself. The id in the second reply becomes a key of
 * m_shown, which links later clicks, closings and replacements to the caller's identifiers.
 */
#include "System/Notifications/DesktopNotifications.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QUuid>
#include <utility>

namespace ts::notifications {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
constexpr int kCallTimeoutMsecs = 10'000;

// A connection opened by address is registered under `name` and has to be closed by that name; the
// session bus is shared by the whole process.
QDBusConnection openBus(const QString& address, const QString& name) {
    if (address.isEmpty()) return QDBusConnection::sessionBus();
    return QDBusConnection::connectToBus(address, name);
}

// Sorts out the errors that mean no bus or no server. A timeout is not one of them, since the
// server may have received the call.
bool serverMissing(const QDBusError& error) {
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
    case QDBusError::NoNetwork: return true;
    default: return false;
    }
}

}  // namespace

// The random part of the name keeps two objects from sharing one connection. m_bus starts
// unconnected, as QDBusConnection has no default constructor.
DesktopNotifications::DesktopNotifications(const QString& busAddress, QObject* parent)
    : QObject(parent),
      m_connectionName(QStringLiteral("tessaly-notifications-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_ownConnection(!busAddress.isEmpty()),
      m_bus(QString()) {
    // The destructor waits for this thread, so `this` outlives it; so does the application's
    // end, before Qt's D-Bus connections are taken down with the application object.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_opening.joinable()) m_opening.join();
        });
    m_opening = std::thread([this, busAddress] {
        QDBusConnection bus = openBus(busAddress, m_connectionName);
        if (bus.isConnected()) {
            // Only the notification server's own signals count: the service name is resolved
            // to its unique owner, so another peer on the bus cannot pose as the server.
            bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                        SLOT(onActionInvoked(uint, QString)));
            bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                        SLOT(onNotificationClosed(uint, uint)));
        }
        // Queued to this object's thread, so m_bus, m_opened and m_waiting need no lock.
        QMetaObject::invokeMethod(
            this, [this, bus] { opened(bus); }, Qt::QueuedConnection);
    });
}

DesktopNotifications::~DesktopNotifications() {
    // The thread may already have been joined when the application quit; joinable() is then false,
    // and a second join would throw.
    if (m_opening.joinable()) m_opening.join();
    if (m_ownConnection) QDBusConnection::disconnectFromBus(m_connectionName);
}

void DesktopNotifications::opened(const QDBusConnection& bus) {
    m_bus = bus;
    // Set before the queue is replayed, or show() would queue each request again. It is set
    // without a connection too, so that waiting requests end as serverMissing.
    m_opened = true;
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting& w : waiting) show(w.request, w.done);
}

QString DesktopNotifications::bodyText(const NotificationContent& content, bool serverReadsMarkup) {
    QString text = content.body;
    if (!content.subtitle.isEmpty())
        text = content.body.isEmpty() ? content.subtitle : content.subtitle + u'\n' + content.body;
    return serverReadsMarkup ? text.toHtmlEscaped() : text;
}

void DesktopNotifications::show(const NotificationRequest& request, std::function<void(Outcome)> done) {
    if (!m_opened) {
        m_waiting.append({request, std::move(done)});
        return;
    }
    // Once the bus has been opened, this is the one outcome that reaches `done` before show()
    // returns.
    if (!m_bus.isConnected()) {
        done(Outcome::serverMissing);
        return;
    }
    // The capabilities are asked every time: the server may have been replaced.
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    // The watcher is a child of this object: if the object goes first, `done` is never called.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, kCallTimeoutMsecs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request, done](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError()) {
            done(serverMissing(reply.error()) ? Outcome::serverMissing : Outcome::failed);
            return;
        }
        notify(request, reply.value().contains(QStringLiteral("body-markup")), done);
    });
}

void DesktopNotifications::notify(const NotificationRequest& request, bool serverReadsMarkup,
                                  std::function<void(Outcome)> done) {
    // m_shown is keyed by server id, so the identifier is searched for by value. The id found asks
    // the server to replace that notification; 0 asks for a new one.
    uint replaces = 0;
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it)
        if (it->identifier == request.identifier) replaces = it.key();

    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("tessaly"));
    if (request.content.sound.isEmpty())
        hints.insert(QStringLiteral("suppress-sound"), true);
    else
        hints.insert(QStringLiteral("sound-name"), request.content.sound == kDefaultSound
                                                       ? QStringLiteral("message-new-instant")
                                                       : request.content.sound);

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Notify fixes the order and types of these arguments, so `replaces` must stay a uint. The
    // final -1 leaves the display time to the server.
    call << QStringLiteral("Tessaly") << replaces << QString() << request.content.title
         << bodyText(request.content, serverReadsMarkup) << QStringList{kDefaultAction, QStringLiteral("Open")} << hints
         << -1;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMsecs), this);
    // Copied now, because `request` may be gone when the reply arrives.
    const Shown shown{request.identifier, deepLink(request.content)};
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, shown, replaces, done](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    done(serverMissing(reply.error()) ? Outcome::serverMissing : Outcome::failed);
                    return;
                }
                // Removed before the insert: the server may give a replacement the same id, and
                // the other order would then drop the new entry.
                if (replaces) m_shown.remove(replaces);
                m_shown.insert(reply.value(), shown);
                done(Outcome::shown);
            });
}

void DesktopNotifications::close(const QStringList& identifiers) {
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (identifiers.contains(it->identifier)) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
            call << it.key();
            m_bus.asyncCall(call, kCallTimeoutMsecs);
            // Forgotten without waiting for the server's answer. erase() gives the next entry, so
            // this branch must not advance the iterator as well.
            it = m_shown.erase(it);
        } else {
            ++it;
        }
    }
}

void DesktopNotifications::closeAll() {
    QStringList all;
    // Gathered first, since close() erases from m_shown as it goes.
    for (const Shown& s : std::as_const(m_shown)) all.append(s.identifier);
    close(all);
}

void DesktopNotifications::onActionInvoked(uint id, const QString& actionKey) {
    // Ids that are not in m_shown are ignored. A request without a link is reported with an empty
    // URL.
    const auto it = m_shown.constFind(id);
    if (it == m_shown.cend() || actionKey != kDefaultAction) return;
    Q_EMIT activated(it->identifier, it->link.value_or(QUrl()));
}

// With the id forgotten, a later request with the same identifier makes a new notification.
void DesktopNotifications::onNotificationClosed(uint id, uint) { m_shown.remove(id); }

}  // namespace ts::notifications

#include "moc_DesktopNotifications.cpp"
