/*
 * Keeps one state per screen saver name and reports locked while either is active. Both are fed by
 * a first asynchronous question and by later signals, which pass through set() so that listeners
 * hear only changes of the combined state.
 */
#include "TessalyWidgets/Host/ScreenLockWatcher.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace tessaly_widgets {

namespace {
const QString kFreedesktop = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kFreedesktopPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kGnome = QStringLiteral("org.gnome.ScreenSaver");
const QString kGnomePath = QStringLiteral("/org/gnome/ScreenSaver");
}  // namespace

ScreenLockWatcher::ScreenLockWatcher(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus)) {
    // Subscribing comes before asking, so a change made while the question is out is still heard.
    m_bus.connect(kFreedesktop, kFreedesktopPath, kFreedesktop, QStringLiteral("ActiveChanged"), this,
                  SLOT(freedesktopChanged(bool)));
    m_bus.connect(kGnome, kGnomePath, kGnome, QStringLiteral("ActiveChanged"), this, SLOT(gnomeChanged(bool)));
    ask(kFreedesktop, kFreedesktopPath, &ScreenLockWatcher::m_freedesktop);
    ask(kGnome, kGnomePath, &ScreenLockWatcher::m_gnome);
}

void ScreenLockWatcher::ask(const QString& service, const QString& path, Source ScreenLockWatcher::*source) {
    const QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetActive"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, source](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<bool> reply = *done;
        // An error leaves the state as it was, and an answer is dropped once this source has
        // signalled.
        if (!reply.isError() && !(this->*source).signalled) set(source, reply.value());
        // Deletion is deferred because the watcher is still emitting this signal.
        done->deleteLater();
    });
}

void ScreenLockWatcher::set(Source ScreenLockWatcher::*source, bool active) {
    // If one source is already active and the other becomes active, isLocked() stays true and
    // nothing is emitted.
    const bool before = isLocked();
    (this->*source).active = active;
    if (isLocked() != before) Q_EMIT lockedChanged(isLocked());
}

void ScreenLockWatcher::freedesktopChanged(bool active) {
    m_freedesktop.signalled = true;
    set(&ScreenLockWatcher::m_freedesktop, active);
}
void ScreenLockWatcher::gnomeChanged(bool active) {
    m_gnome.signalled = true;
    set(&ScreenLockWatcher::m_gnome, active);
}

}  // namespace tessaly_widgets
