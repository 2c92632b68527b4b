#include "Tessaly/Platform/QuitWait.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/SecureStore.h"

#include <algorithm>
#include <utility>

int QuitWait::signalWaitMs(const ts::Preferences& preferences) {
    const double seconds = preferences.doubleValue(signalWaitKey(), 10.0);
    return int(std::clamp(seconds, 0.0, 600.0) * 1000);
}

QuitWait::QuitWait(SecureStore& store, ts::FileProtection& protection, QObject* parent)
    : QObject(parent), m_store(store), m_protection(protection) {
    // Queued: the store tells from the thread that wrote.
    connect(&m_store, &SecureStore::unsavedChanged, this, &QuitWait::check, Qt::QueuedConnection);
}

int QuitWait::waitingChanges() const { return m_protection.hasKey() ? 0 : m_store.unsavedChanges(); }

QString QuitWait::waitingText(int changes) {
    return changes == 1 ? QStringLiteral("Waiting for your keyring to save 1 change")
                        : QStringLiteral("Waiting for your keyring to save %1 changes").arg(changes);
}

void QuitWait::whenSaved(std::function<void()> done) {
    m_done = std::move(done);
    // The key is asked for (again, after a refusal): its arrival writes what waits.
    if (!m_protection.hasKey()) m_protection.prepareKey();
    check();
}

void QuitWait::check() {
    if (!m_done) return;
    // The key has come: what waited is written by the flush it started, or by the quit's.
    const int waiting = waitingChanges();
    if (waiting > 0) {
        Q_EMIT waitingChanged(waiting);
        return;
    }
    std::exchange(m_done, {})();
}
