#pragma once
// The application's idle timer: switched off, the screen saver is held back through
// org.freedesktop.ScreenSaver on the session bus where the desktop offers it (nothing
// happens where it does not). Calls never wait on the bus. Main thread only.
#include <QObject>
#include <QString>
#include <optional>

class QDBusConnection;

namespace ts::audio {

class IdleTimer : public QObject {
    Q_OBJECT
public:
    static IdleTimer& shared();
    // Talks to the screen saver on `bus` (tests pass a private one).
    explicit IdleTimer(const QDBusConnection& bus, QObject* parent = nullptr);
    ~IdleTimer() override;

    // Holders count: the timer is off while any holder keeps it off.
    void setDisabled(bool disabled, const QString& reason = {});
    bool isDisabled() const { return m_holds > 0; }

Q_SIGNALS:
    // The screen saver answered an inhibit request (with its cookie) or the release went out.
    void inhibited(uint cookie);
    void released(uint cookie);

private:
    void inhibit(const QString& reason);
    void release();

    QString m_busName;
    int m_holds = 0;
    bool m_waiting = false;  // an inhibit call not answered yet
    std::optional<uint> m_cookie;
};

}  // namespace ts::audio
