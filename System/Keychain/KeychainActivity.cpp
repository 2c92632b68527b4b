/*
 * Turns reports made on any thread into one state that the window can show. The static reporters
 * queue small closures to the main thread, where they update the call count, the refusal and the
 * timer without a lock. settle() derives the state from these, and setState() emits changed() only
 * when it differs. The count returns to zero only when callStarted() and callEnded() come in
 * pairs.
 */
#include "System/Keychain/KeychainActivity.h"

#include <QCoreApplication>
#include <QThread>

namespace ts {

namespace {

// Runs `work` on the main thread, later; nothing without an application.
void onMainThread(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // Queued even when the caller is already on the main thread, so a report never emits signals
    // inside the call that made it.
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

}  // namespace

KeychainActivity::KeychainActivity() {
    m_patience.setSingleShot(true);
    m_patience.setInterval(400);
    connect(&m_patience, &QTimer::timeout, this, &KeychainActivity::settle);
}

KeychainActivity& KeychainActivity::shared() {
    static KeychainActivity* instance = new KeychainActivity;
    return *instance;
}

QString KeychainActivity::waitingText() { return QStringLiteral("Waiting for the keyring…"); }

QString KeychainActivity::notice() const {
    switch (m_state) {
    case State::answering: return {};
    case State::waiting: return waitingText();
    case State::refused: break;
    }
    const QString what = QStringLiteral("Tessaly can't open your protected data, passcode or AI keys");
    switch (m_refusal) {
    case KeychainStatus::unavailable:
        return QStringLiteral("Your keyring can't be reached, so %1. Start it, then choose Try Again.").arg(what);
    case KeychainStatus::locked:
        return QStringLiteral("Your keyring stayed locked, so %1. Unlock it, then choose Try Again.").arg(what);
    default: return QStringLiteral("Your keyring couldn't be read, so %1. Choose Try Again.").arg(what);
    }
}

void KeychainActivity::setState(State state) {
    if (state == m_state) return;
    m_state = state;
    Q_EMIT changed();
}

// A refusal outranks a running call. While a call runs and the timer is still active no branch
// applies and the old state stays: a call 100 ms old under a patience of 400 ms changes nothing,
// and the timeout then brings settle() back to show waiting.
void KeychainActivity::settle() {
    if (m_refused)
        setState(State::refused);
    else if (m_running > 0 && !m_patience.isActive())
        setState(State::waiting);
    else if (m_running == 0)
        setState(State::answering);
}

void KeychainActivity::retry() {
    m_refused = false;
    m_refusal = KeychainStatus::ok;
    // Prompts must be allowed again before retryRequested() goes out, or the calls its listeners
    // make would be answered as locked at once.
    SecretServiceKeychainBackend::allowPrompts();
    settle();
    Q_EMIT retryRequested();
}

void KeychainActivity::resetForTesting() {
    m_refused = false;
    m_refusal = KeychainStatus::ok;
    SecretServiceKeychainBackend::allowPrompts();
    settle();
}

void KeychainActivity::callStarted() {
    onMainThread([] {
        KeychainActivity& self = shared();
        // Overlapping calls don't restart the timer, so the patience runs from the first of them.
        if (++self.m_running == 1 && self.m_state == State::answering) self.m_patience.start();
    });
}

void KeychainActivity::callEnded() {
    onMainThread([] {
        KeychainActivity& self = shared();
        self.m_running = std::max(0, self.m_running - 1);
        if (self.m_running == 0) self.m_patience.stop();
        self.settle();
    });
}

void KeychainActivity::answered(KeychainStatus status, const QString&) {
    // An item read or saved says the keyring is open; an item not found says nothing
    // (a locked keyring still tells which items exist).
    if (status == KeychainStatus::notFound || status == KeychainStatus::pending) return;
    onMainThread([status] {
        KeychainActivity& self = shared();
        self.m_refused = status != KeychainStatus::ok;
        if (self.m_refused) self.m_refusal = status;
        self.settle();
    });
}

void KeychainActivity::itemArrived() {
    onMainThread([] { Q_EMIT shared().itemsArrived(); });
}

}  // namespace ts

#include "moc_KeychainActivity.cpp"
