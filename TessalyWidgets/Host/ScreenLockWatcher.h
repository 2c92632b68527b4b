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
    bool isLocked() const { return m_freedesktop || m_gnome; }

Q_SIGNALS:
    void lockedChanged(bool locked);

private Q_SLOTS:
    void freedesktopChanged(bool active);
    void gnomeChanged(bool active);

private:
    void ask(const QString& service, const QString& path, bool ScreenLockWatcher::*state);
    void set(bool ScreenLockWatcher::*state, bool active);

    QDBusConnection m_bus;
    bool m_freedesktop = false;
    bool m_gnome = false;
};

}  // namespace tessaly_widgets
