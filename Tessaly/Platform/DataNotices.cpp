/*
 * Collects reports about stored data under one mutex and turns them into sentences for the user. A
 * report changes the state inside a short locked block and calls announce() after the mutex is
 * released, because a slot that runs directly may call a getter, and the getters take the same
 * non-recursive mutex. Refused and failed writes share one counter and one last message, which
 * watchRefusals() consults later. Starting fresh does its file work on the keychain thread, then
 * reloads the store and reports the outcome on the application object's thread.
 */
#include "Tessaly/Platform/DataNotices.h"

#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QThread>

DataNotices& DataNotices::shared() {
    // Created on first use and never deleted, so the raw pointer held by the two preference
    // callbacks below stays valid until the process ends.
    static DataNotices* instance = [] {
        auto* notices = new DataNotices;
        // The first call may come from a worker; moving the object makes changed() arrive on the
        // application's thread. Without an application object it stays on the creating thread.
        if (auto* app = QCoreApplication::instance()) notices->moveToThread(app->thread());
        // Settings that could not be read are told as the stores' damaged data is.
        ts::Preferences::onUnreadable([notices](const ts::Preferences::Unreadable& file) {
            if (file.keptAs)
                notices->keptAside(QStringLiteral("settings"), *file.keptAs);
            else
                notices->writeFailed(QStringLiteral("settings"),
                                     QStringLiteral("the settings file could not be read or moved aside"));
        });
        // So is a settings write refused (its changes are undone).
        ts::Preferences::onWriteFailed([notices](const ts::Preferences::WriteFailure& failure) {
            notices->writeFailed(QStringLiteral("settings"), failure.why);
        });
        return notices;
    }();
    return *instance;
}

DataNotices::DataNotices(QObject* parent) : QObject(parent) {}

void DataNotices::announce() {
    // Emits at once on the object's own thread. From another thread the signal is queued, so the
    // reporting thread never runs the slots itself and does not wait for them.
    if (QThread::currentThread() == thread())
        Q_EMIT changed();
    else
        QMetaObject::invokeMethod(this, &DataNotices::changed, Qt::QueuedConnection);
}

void DataNotices::setLocked(const QString& store, std::optional<Lock> lock) {
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_locks.constFind(store);
        // An equal lock reported again, or an unlock of a store that has no entry, returns here
        // without a signal, so stores may report their state repeatedly.
        if (lock ? (it != m_locks.constEnd() && *it == *lock) : it == m_locks.constEnd()) return;
        if (lock)
            m_locks.insert(store, *lock);
        else
            m_locks.remove(store);
    }
    announce();
}

std::optional<DataNotices::Lock> DataNotices::lock() const {
    // The worst first: what needs the user's choice, then what needs the keyring unlocked.
    auto rank = [](ts::KeyProblem p) {
        switch (p) {
        case ts::KeyProblem::otherKey:
        case ts::KeyProblem::keyUnusable: return 2;
        case ts::KeyProblem::keychainLocked: return 1;
        case ts::KeyProblem::loading:
        case ts::KeyProblem::none: return 0;
        }
        return 0;
    };
    QMutexLocker locker(&m_mutex);
    std::optional<Lock> worst;
    // Rank 0 is never picked, so a store that is only loading yields no notice. The comparison is
    // strict, so among equal ranks the first store in key order wins. With "a" at keychainLocked
    // (1) and "b" at otherKey (2), the result is the lock of "b".
    for (const Lock& l : m_locks)
        if (rank(l.problem) > 0 && (!worst || rank(l.problem) > rank(worst->problem))) worst = l;
    return worst;
}

void DataNotices::writeRefused(const QString& store, const QString& item) {
    std::optional<Lock> current;
    {
        QMutexLocker locker(&m_mutex);
        ++m_refused;
        // A store with no recorded lock gets problem none with a general reason, which leads to
        // the last case of the switch below.
        current = m_locks.value(store, Lock{ts::KeyProblem::none, QStringLiteral("its file could not be read")});
    }
    QString why;
    switch (current->problem) {
    case ts::KeyProblem::keychainLocked:
        why = QStringLiteral(
            "your keyring is locked, so Tessaly's saved data can't be opened. Unlock the keyring and try again.");
        break;
    case ts::KeyProblem::loading:
        why = QStringLiteral("Tessaly is still opening its saved data. Try again in a moment.");
        break;
    case ts::KeyProblem::otherKey:
    case ts::KeyProblem::keyUnusable:
        why = QStringLiteral(
            "Tessaly's saved data can't be opened with the key in your keyring. Open Tessaly to restore a backup "
            "or start fresh.");
        break;
    case ts::KeyProblem::none: why = QStringLiteral("its saved file can't be read (%1).").arg(current->reason); break;
    }
    {
        QMutexLocker locker(&m_mutex);
        m_lastRefusal = QStringLiteral("the change was not saved: ") + why;
    }
    // The log gets the item and the lock's reason, while the longer advice in `why` goes only into
    // the message for the user.
    TSAppLogger::shared().logWarning(QStringLiteral("A change to %1 was not saved: %2").arg(item, current->reason));
    announce();
}

void DataNotices::writeFailed(const QString& item, const QString& why) {
    {
        QMutexLocker locker(&m_mutex);
        ++m_refused;
        m_lastRefusal = QStringLiteral("the change was not saved: its file could not be written (%1).").arg(why);
        // Keyed by item, so a later failure of the same item replaces its reason instead of adding
        // a second sentence to notSavedText(). The entry stays until dismissNotSaved() clears it.
        m_unwritten.insert(item, why);
    }
    TSAppLogger::shared().logError(QStringLiteral("A change to %1 could not be written: %2").arg(item, why));
    announce();
}

quint64 DataNotices::refusedWrites() const {
    QMutexLocker locker(&m_mutex);
    return m_refused;
}

QString DataNotices::lastRefusal() const {
    QMutexLocker locker(&m_mutex);
    return m_lastRefusal;
}

std::function<std::optional<QString>()> DataNotices::watchRefusals() {
    // The count is taken now, when the function is made, and is not advanced by calling it. If it
    // was 3 and one write is refused, the count is 4 and each later call returns the latest
    // message. Refusals of any store count, and the object must outlive the returned function.
    return [this, before = refusedWrites()]() -> std::optional<QString> {
        if (refusedWrites() == before) return std::nullopt;
        return lastRefusal();
    };
}

void DataNotices::setNotSavedAtLastQuit(const QStringList& stores) {
    {
        QMutexLocker locker(&m_mutex);
        if (m_notSaved == stores) return;
        m_notSaved = stores;
    }
    announce();
}

QStringList DataNotices::notSavedAtLastQuit() const {
    QMutexLocker locker(&m_mutex);
    return m_notSaved;
}

void DataNotices::dismissNotSaved() {
    {
        QMutexLocker locker(&m_mutex);
        m_unwritten.clear();
    }
    setNotSavedAtLastQuit({});
    // Needed when only failed writes were pending: the list of stores is then already empty, and
    // setNotSavedAtLastQuit() returns without a signal. When the list did change, changed() comes
    // twice.
    announce();
}

namespace {
// "a", "a and b", "a, b and c".
QString namesText(QStringList names) {
    // The list must not be empty, since takeLast() needs an element; notSavedText() checks this
    // first. For "a", "b", "c" the last is "c" and the rest joins to "a, b", giving "a, b and c".
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}
}  // namespace

QString DataNotices::notSavedText() const {
    // Read before the mutex is taken below, because this getter locks it too and a second lock on
    // the same thread would deadlock.
    const QStringList stores = notSavedAtLastQuit();
    QMap<QString, QString> unwritten;
    {
        QMutexLocker locker(&m_mutex);
        unwritten = m_unwritten;
    }
    QStringList lines;
    if (!stores.isEmpty())
        lines << QStringLiteral(
                     "Changes to %1 were not saved when Tessaly last quit: the keyring did not answer in time, "
                     "or the files could not be written.")
                     .arg(namesText(stores));
    for (auto it = unwritten.cbegin(); it != unwritten.cend(); ++it)
        lines << QStringLiteral("Changes to %1 could not be saved: %2.").arg(it.key(), it.value());
    return lines.join(u' ');
}

void DataNotices::keptAside(const QString& store, const QString& keptAs) {
    {
        QMutexLocker locker(&m_mutex);
        // Only the same store with the same path counts as a duplicate; a second damaged copy of
        // one store, kept under another path, is listed as well.
        if (m_keptAside.contains(KeptAside{store, keptAs})) return;
        m_keptAside.append({store, keptAs});
    }
    announce();
}

QList<DataNotices::KeptAside> DataNotices::keptAsideItems() const {
    QMutexLocker locker(&m_mutex);
    return m_keptAside;
}

void DataNotices::dismissKeptAside() {
    {
        QMutexLocker locker(&m_mutex);
        if (m_keptAside.isEmpty()) return;
        m_keptAside.clear();
    }
    announce();
}

QString DataNotices::lockTitle() { return QStringLiteral("Tessaly can't open your saved data"); }

QString DataNotices::lockText(const Lock& lock) {
    const QString unsaved = QStringLiteral("Until then, changes can't be saved.");
    const QString choices = QStringLiteral(
        "Changes can't be saved until this is solved. Restore a backup, or start fresh: your old files are "
        "kept aside, not deleted.");
    // The advice here has to agree with offersStartFresh() and offersRestore(): otherKey names
    // both ways out, whereas an unusable key leaves the switch for the final text, which puts
    // starting fresh before restoring. The states loading and none also end there, though lock()
    // never returns them.
    switch (lock.problem) {
    case ts::KeyProblem::keychainLocked:
        return QStringLiteral(
                   "Your keyring is locked or not running, so Tessaly can't read the key that protects your data. "
                   "Unlock the keyring, then choose Try Again. ") +
               unsaved;
    case ts::KeyProblem::otherKey:
        return QStringLiteral(
                   "The key in your keyring is not the one that protects your saved data, so the data can't be "
                   "opened. If you use another keyring, unlock it and choose Try Again. ") +
               choices;
    case ts::KeyProblem::keyUnusable:
    case ts::KeyProblem::loading:
    case ts::KeyProblem::none: break;
    }
    return QStringLiteral(
        "The key that protects your saved data is missing from your keyring or damaged, so the data can't be "
        "opened. Changes can't be saved until this is solved. Start fresh to set your old files aside (nothing is "
        "deleted) and begin again; then you can restore a backup.");
}

bool DataNotices::offersStartFresh(const Lock& lock) {
    return lock.problem == ts::KeyProblem::otherKey || lock.problem == ts::KeyProblem::keyUnusable;
}

// Narrower than offersStartFresh(): with keyUnusable there is no working key to seal restored
// files, so a restore has to wait until after a fresh start.
bool DataNotices::offersRestore(const Lock& lock) { return lock.problem == ts::KeyProblem::otherKey; }

QString DataNotices::keptAsideText() const {
    const QList<KeptAside> items = keptAsideItems();
    if (items.isEmpty()) return {};
    QStringList lines;
    for (const KeptAside& item : items)
        lines.append(QStringLiteral("%1, kept as %2").arg(item.store, QDir::toNativeSeparators(item.keptAs)));
    return QStringLiteral(
               "Some saved data was damaged and could not be read, so Tessaly set it aside and started "
               "it empty: ") +
           lines.join(QStringLiteral("; ")) + u'.';
}

namespace ts::data {

QString keptFolderFor(const QString& dataFolder, const QDateTime& now) {
    // The suffix is added to the folder's own cleaned path, so the result is a sibling and not a
    // child. For "/home/u/data" at 14:07:09 on 5 March 2024 local time it gives
    // "/home/u/data.kept-20240305-140709".
    return QDir::cleanPath(QDir(dataFolder).absolutePath()) + QStringLiteral(".kept-") +
           now.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

void startFresh(SecureStore& store, ts::FileProtection& protection, const QString& dataFolder,
                std::function<void(StartFreshOutcome)> done) {
    // The store may be destroyed before the posted work runs, so it is held by a guarded pointer
    // and checked before use. `protection` is captured by plain reference and must outlive the
    // work.
    QPointer<SecureStore> guard(&store);
    // On the keychain thread: the key's places are asked there, after the calls before.
    ts::KeychainThread::post([&protection, guard, dataFolder, done = std::move(done)] {
        StartFreshOutcome outcome;
        outcome.keptFolder = keptFolderFor(dataFolder, QDateTime::currentDateTime());
        if (guard) guard->flush();  // what can be written is on disk before anything moves
        QString error;
        const std::optional<int> moved =
            protection.setAsideWhatTheKeyCannotOpen(dataFolder, outcome.keptFolder, &error);
        // Success means that a count came back, even a count of 0. With no value nothing is
        // reported as moved, and `error` goes to the caller.
        outcome.ok = moved.has_value();
        outcome.moved = moved.value_or(0);
        outcome.error = error;
        if (outcome.ok)
            TSAppLogger::shared().logWarning(
                QStringLiteral("Started afresh: %1 files that could not be opened were kept in %2")
                    .arg(outcome.moved)
                    .arg(outcome.keptFolder));
        // Returns to the application object's thread, so `done` may touch the interface. The
        // application object must still exist at this point.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [guard, outcome, done] {
            // Only after a successful move is the store told to try again, and before `done` runs.
            // After a failure the store is left as it was, but `done` still hears the outcome.
            if (outcome.ok && guard) guard->protectedDataDidBecomeAvailable();
            if (done) done(outcome);
        });
    });
}

void startFresh(std::function<void(StartFreshOutcome)> done) {
    startFresh(SecureStore::shared(), ts::FileProtection::standard(), ts::paths::dataFolder(), std::move(done));
}

}  // namespace ts::data

#include "moc_DataNotices.cpp"
