#pragma once
// Quitting while changes wait for the data key (a keyring that has not answered yet):
// they are counted, and the quit goes on once they are written. With the key at hand
// nothing waits: the quit's own flush writes what is pending.
#include <QObject>
#include <QString>
#include <functional>

class SecureStore;
namespace ts {
class FileProtection;
class Preferences;
}  // namespace ts

class QuitWait : public QObject {
    Q_OBJECT
public:
    // How long a termination signal waits for the keyring, in seconds (10 unless set).
    static QString signalWaitKey() { return QStringLiteral("quit.keyringWaitSeconds"); }
    static int signalWaitMs(const ts::Preferences& preferences);

    QuitWait(SecureStore& store, ts::FileProtection& protection, QObject* parent = nullptr);

    // Changes that cannot be written until the keyring answers.
    int waitingChanges() const;
    // "Waiting for your keyring to save 3 changes"
    static QString waitingText(int changes);
    // Calls `done` once nothing waits (at once when nothing does), on this object's
    // thread; a later call replaces an earlier `done`. Asks for the key while waiting.
    void whenSaved(std::function<void()> done);
    bool isWaiting() const { return static_cast<bool>(m_done); }

Q_SIGNALS:
    // While whenSaved() waits: the number of changes still waiting.
    void waitingChanged(int changes);

private:
    void check();

    SecureStore& m_store;
    ts::FileProtection& m_protection;
    std::function<void()> m_done;
};
