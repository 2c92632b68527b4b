#pragma once
// What the window tells about the keyring, from the calls of the keychain thread: nothing
// while it answers, "Waiting for the keyring…" while a call waits on it longer than a
// moment (it may be asking for a password), and why it refused (a prompt cancelled, a
// locked keyring) once it did, until an item is read or saved again or the user asks to
// try again. Lives on the main thread; the keychain layer reports from any thread.
#include "System/Keychain/Keychain.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace ts {

class KeychainActivity : public QObject {
    Q_OBJECT
public:
    enum class State { answering, waiting, refused };

    // The instance of the main thread (made on first use there).
    static KeychainActivity& shared();

    State state() const { return m_state; }
    // Keychain calls started and not yet seen to end here.
    int runningCalls() const { return m_running; }
    // The text the window shows: empty while the keyring answers.
    QString notice() const;
    static QString waitingText();

    // Forgets the refusal and lets the keyring ask the user again; the listeners of
    // retryRequested() ask for what they could not have.
    void retry();

    // How long a call may take before the window says it waits (tests shorten it).
    void setPatience(int msecs) { m_patience.setInterval(msecs); }
    // Forgets a refusal without asking again (between tests).
    void resetForTesting();

    // Reports of the keychain layer, from any thread.
    static void callStarted();
    static void callEnded();
    static void answered(KeychainStatus status, const QString& message);
    static void itemArrived();

Q_SIGNALS:
    void changed();
    // Items asked for on the UI thread were read into memory (or a background save failed).
    void itemsArrived();
    void retryRequested();

private:
    KeychainActivity();
    void setState(State state);
    void settle();

    State m_state = State::answering;
    KeychainStatus m_refusal = KeychainStatus::ok;
    int m_running = 0;
    bool m_refused = false;
    QTimer m_patience;
};

}  // namespace ts
