#pragma once
// Whether the session's screen saver reports the screen locked: asked at start and
// followed through its ActiveChanged signal, on the freedesktop and the GNOME screen
// saver names. No answer counts as unlocked. Never waits: the calls are asynchronous.
#include <QDBusConnection>
#include <QObject>

namespace tessaly_widgets {

class ScreenLockWatcher : public QObject {
    Q_OBJECT
public:
    explicit ScreenLockWatcher(QDBusConnection bus, QObject* parent = nullptr);
    bool isLocked() const { return m_freedesktop.active || m_gnome.active; }

Q_SIGNALS:
    void lockedChanged(bool locked);

private Q_SLOTS:
    void freedesktopChanged(bool active);
    void gnomeChanged(bool active);

private:
    // One screen saver's state; a signal heard makes the answer to the first question
    // stale (it can be handled after a later signal).
    struct Source {
        bool active = false;
        bool signalled = false;
    };
    void ask(const QString& service, const QString& path, Source ScreenLockWatcher::*source);
    void set(Source ScreenLockWatcher::*source, bool active);

    QDBusConnection m_bus;
    Source m_freedesktop;
    Source m_gnome;
};

}  // namespace tessaly_widgets
