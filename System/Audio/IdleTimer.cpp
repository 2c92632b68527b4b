/*
 * Holds the screen saver back over D-Bus while at least one holder asks for it. setDisabled()
 * counts the holders: the first sends Inhibit, and the cookie in the answer is what release()
 * hands back with UnInhibit once the last one has gone. While an answer is pending, m_waiting
 * keeps a second Inhibit from going out, and the reply handler decides by the count it finds then.
 */
#include "System/Audio/IdleTimer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace ts::audio {

namespace {
constexpr char kService[] = "org.freedesktop.ScreenSaver";
constexpr char kPath[] = "/org/freedesktop/ScreenSaver";
constexpr char kInterface[] = "org.freedesktop.ScreenSaver";
constexpr int kCallTimeoutMsecs = 5000;
}  // namespace

IdleTimer& IdleTimer::shared() {
    // With qApp as parent the timer is deleted with the application, and its destructor gives back
    // a cookie still held.
    static IdleTimer* timer = new IdleTimer(QDBusConnection::sessionBus(), qApp);
    return *timer;
}

IdleTimer::IdleTimer(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_busName(bus.name()) {}

IdleTimer::~IdleTimer() {
    if (m_cookie) release();
}

void IdleTimer::setDisabled(bool disabled, const QString& reason) {
    if (disabled) {
        // On, off and on again before the answer arrives sends one Inhibit: the count goes 1, 0, 1
        // and the cookie is kept.
        if (++m_holds == 1 && !m_cookie && !m_waiting) inhibit(reason);
    } else if (m_holds > 0 && --m_holds == 0 && m_cookie) {
        release();
    }
}

void IdleTimer::inhibit(const QString& reason) {
    QDBusConnection bus(m_busName);
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("Inhibit"));
    call << QCoreApplication::applicationName() << reason;
    m_waiting = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMsecs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_waiting = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) return;  // no screen saver on this desktop
        m_cookie = reply.value();
        Q_EMIT inhibited(*m_cookie);
        // Switched back on while the answer was on its way.
        if (m_holds == 0) release();
    });
}

void IdleTimer::release() {
    const uint cookie = *m_cookie;
    // Cleared at once, so the next first holder asks for a new cookie and this one is not released
    // twice.
    m_cookie.reset();
    QDBusConnection bus(m_busName);
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                       QString::fromLatin1(kInterface), QStringLiteral("UnInhibit"));
    call << cookie;
    bus.asyncCall(call, kCallTimeoutMsecs);
    Q_EMIT released(cookie);
}

}  // namespace ts::audio

#include "moc_IdleTimer.cpp"
