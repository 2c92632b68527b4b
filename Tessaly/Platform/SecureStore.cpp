#include "Tessaly/Platform/SecureStore.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/DataNotices.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <atomic>
#include <unistd.h>

namespace {

std::atomic<SecureStore*> sharedOverride{nullptr};

// The batches open on this thread, by store.
thread_local QHash<const SecureStore*, int> openBatches;

// A journal: this magic, the identity of the value file it follows (a 32-bit length and
// the bytes), then entries, each a 32-bit length and a sealed entry.
const QByteArray kJournalMagic = QByteArrayLiteral("TSJRNL01");
constexpr qsizetype kIdentityHead = 20;  // a sealed file's magic and nonce

QByteArray lengthPrefixed(const QByteArray& bytes) {
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian(quint32(bytes.size()), out.data());
    return out + bytes;
}

// The frames of `bytes` from `at`: each frame's payload, and where the last whole one ends.
QList<QByteArray> frames(const QByteArray& bytes, qsizetype at, qsizetype& end) {
    QList<QByteArray> out;
    end = at;
    while (at + 4 <= bytes.size()) {
        const qsizetype length = qFromBigEndian<quint32>(bytes.constData() + at);
        if (length > bytes.size() - at - 4) break;  // torn
        out.append(bytes.mid(at + 4, length));
        at += 4 + length;
        end = at;
    }
    return out;
}

}  // namespace

SecureStore::Batch::Batch(SecureStore& store) : m_store(store) { ++openBatches[&store]; }

SecureStore::Batch::~Batch() {
    if (--openBatches[&m_store] > 0) return;
    openBatches.remove(&m_store);
    m_store.requestWrite();
}

SecureStore& SecureStore::shared() {
    if (SecureStore* store = sharedOverride.load()) return *store;
    static SecureStore* instance = [] {
        ts::Keychain::setWarningSink([](const QString& message) { TSAppLogger::shared().logWarning(message); });
        auto* store = new SecureStore(defaultDirectory(), ts::Preferences::standard(), ts::FileProtection::standard());
        if (QCoreApplication::instance()) store->moveToThread(QCoreApplication::instance()->thread());
        return store;
    }();
    return *instance;
}

void SecureStore::setSharedForTesting(SecureStore* store) { sharedOverride.store(store); }

QString SecureStore::defaultDirectory() { return QDir(ts::paths::dataFolder()).filePath(QStringLiteral("SecureData")); }

SecureStore::SecureStore(QString directory, ts::Preferences& defaults, ts::FileProtection& protection,
                         Scheduler scheduler, QObject* parent)
    : QObject(parent),
      m_directory(std::move(directory)),
      m_defaults(defaults),
      m_protection(protection),
      m_scheduler(std::move(scheduler)),
      m_notices(&DataNotices::shared()) {
    ts::paths::ensurePrivateFolder(m_directory);  // a failure shows as failing writes later
    // Temporary files of writes that a kill cut short are no one's data.
    ts::paths::removeAtomicWriteTemporaries(m_directory);
    // The ordered writer: every write of the store's files runs there, one after another.
    m_worker = new QThread;
    m_worker->setObjectName(QStringLiteral("tessaly.securestore"));
    m_workerContext = new QObject;
    m_workerContext->moveToThread(m_worker);
    m_worker->start();
    if (!m_scheduler) {
        m_scheduler = [context = m_workerContext](std::chrono::milliseconds delay, std::function<void()> work) {
            QMetaObject::invokeMethod(
                context, [context, delay, work = std::move(work)] { QTimer::singleShot(delay, context, work); },
                Qt::QueuedConnection);
        };
    }
    if (auto* app = QCoreApplication::instance()) {
        // A data key loaded in the background has arrived: what waited for it goes ahead.
        m_protection.addKeyListener([app, alive = std::weak_ptr<int>(m_alive), this] {
            QMetaObject::invokeMethod(app, [alive, this] {
                if (alive.lock()) protectedDataDidBecomeAvailable();
            });
        });
        // It failed: keys locked while it loaded are locked for that reason now, and
        // changes that waited for it cannot be sealed: they are refused and reported.
        m_protection.addKeyProblemListener([app, alive = std::weak_ptr<int>(m_alive), this](ts::KeyProblem problem) {
            QMetaObject::invokeMethod(app, [alive, this, problem] {
                if (!alive.lock()) return;
                bool wasLoading = false;
                QStringList unsealed;
                {
                    QMutexLocker lock(&m_mutex);
                    wasLoading = m_lock && m_lock->first == ts::KeyProblem::loading;
                    if (wasLoading) m_lock->first = problem;
                    // A locked keyring may still open (Try Again): its changes wait, and the
                    // keyring's notice says why. A key that cannot be used never will.
                    if (problem == ts::KeyProblem::keyUnusable)
                        for (auto it = m_pending.begin(); it != m_pending.end();) {
                            if (it->removal) {
                                ++it;
                                continue;
                            }
                            unsealed.append(it.key());
                            m_unsaved.remove(it.key());
                            it = m_pending.erase(it);
                        }
                }
                if (!unsealed.isEmpty())
                    reportMissingKey(problem);
                else if (wasLoading)
                    reportLocks();
                for (const QString& key : std::as_const(unsealed)) refuseWrite(key);
            });
        });
        // Leaving the foreground writes everything at once on the worker; quitting
        // waits for it.
        connect(app, &QCoreApplication::aboutToQuit, this, &SecureStore::flushAtQuit, Qt::DirectConnection);
        if (app->metaObject()->indexOfSignal("applicationStateChanged(Qt::ApplicationState)") >= 0)
            connect(app, SIGNAL(applicationStateChanged(Qt::ApplicationState)), this,
                    SLOT(onApplicationStateChanged(Qt::ApplicationState)), Qt::DirectConnection);
    }
}

SecureStore::~SecureStore() {
    m_alive.reset();
    m_worker->quit();
    m_worker->wait();
    delete m_workerContext;
    delete m_worker;
    flush();
}

void SecureStore::onApplicationStateChanged(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) schedule(std::chrono::milliseconds(0));
}

QString SecureStore::fileName(const QString& key) {
    QString name = key;
    name.replace(u'/', u'_');
    return name + QStringLiteral(".json");
}

QString SecureStore::filePath(const QString& key) const { return QDir(m_directory).filePath(fileName(key)); }

std::optional<QByteArray> SecureStore::resolve(const QString& key, const Encoder& encode, quint64 generation) {
    std::optional<QByteArray> bytes = encode();
    QMutexLocker lock(&m_mutex);
    auto it = m_pending.find(key);
    if (it == m_pending.end() || it->generation != generation) return bytes;
    if (bytes) {
        it->bytes = *bytes;
        it->encode = nullptr;
    } else {
        m_pending.erase(it);
    }
    return bytes;
}

std::optional<QByteArray> SecureStore::pendingData(const QString& key, bool& found) {
    QMutexLocker lock(&m_mutex);
    auto it = m_pending.constFind(key);
    found = it != m_pending.constEnd();
    if (!found || it->removal) return std::nullopt;
    if (!it->encode) return it->bytes;
    const Encoder encode = it->encode;
    const quint64 generation = it->generation;
    lock.unlock();
    std::optional<QByteArray> bytes = resolve(key, encode, generation);
    found = bytes.has_value();  // a failed encoding dropped the change
    return bytes;
}

std::optional<QByteArray> SecureStore::data(const QString& key) {
    bool pending = false;
    if (auto bytes = pendingData(key, pending); pending) return bytes;
    const QString path = filePath(key);
    const ts::ProtectedRead read = m_protection.readFile(path);
    switch (read.status) {
    case ts::ProtectedRead::Status::ok: {
        bool unlocked = false;
        {
            QMutexLocker lock(&m_mutex);
            unlocked = m_lockedKeys.remove(key);
        }
        if (unlocked) reportLocks();
        return read.data;
    }
    case ts::ProtectedRead::Status::damaged: return setDamagedFileAside(key);
    case ts::ProtectedRead::Status::locked:
    case ts::ProtectedRead::Status::failed: lockKey(key, read); return std::nullopt;
    case ts::ProtectedRead::Status::notFound: break;
    }
    // Migration of a value that an older version kept in the preference store.
    const std::optional<QByteArray> legacy = m_defaults.dataValue(key);
    if (!legacy) return std::nullopt;
    QMutexLocker writing(&m_writeMutex);
    if (auto bytes = pendingData(key, pending); pending) return bytes;
    if (QFileInfo::exists(path)) {
        // Written meanwhile: that newer value wins over the older preference copy.
        const ts::ProtectedRead again = m_protection.readFile(path);
        if (again.status == ts::ProtectedRead::Status::ok) return again.data;
        return std::nullopt;
    }
    if (m_protection.writeFile(path, *legacy)) m_defaults.remove(key);
    return legacy;
}

std::optional<QByteArray> SecureStore::setDamagedFileAside(const QString& key) {
    QMutexLocker writing(&m_writeMutex);
    bool pending = false;
    if (auto bytes = pendingData(key, pending); pending) return bytes;
    // Read again under the write lock: a flush may have replaced the file meanwhile.
    const QString path = filePath(key);
    const ts::ProtectedRead again = m_protection.readFile(path);
    const bool damaged = again.status == ts::ProtectedRead::Status::damaged;
    const std::optional<QString> aside = damaged ? ts::paths::keepAside(path) : std::nullopt;
    const bool usable = again.ok() || again.status == ts::ProtectedRead::Status::notFound || aside;
    if (usable) {
        {
            QMutexLocker lock(&m_mutex);
            m_lockedKeys.remove(key);
        }
        reportLocks();
    } else {
        lockKey(key, again);
    }
    if (damaged)
        TSAppLogger::shared().logWarning(
            aside ? QStringLiteral("Couldn't open %1: the file is damaged; kept it as %2 and started the key empty")
                        .arg(key, QFileInfo(*aside).fileName())
                  : QStringLiteral("Couldn't open %1: the file is damaged and could not be moved aside").arg(key));
    if (aside) m_notices->keptAside(key, *aside);
    if (again.ok()) return again.data;
    return std::nullopt;
}

bool SecureStore::setData(std::optional<QByteArray> bytes, const QString& key) {
    if (bytes) return setPending(Pending{std::move(*bytes), {}, 0, false}, key);
    // The copy a reader kept aside under "<key>.unreadable" goes with the value.
    const QString copyKey = key + QStringLiteral(".unreadable");
    if (!key.endsWith(QStringLiteral(".unreadable")) && (hasPending(copyKey) || QFileInfo::exists(filePath(copyKey))))
        setData(std::nullopt, copyKey);
    // The writer removes the file, in turn with the writes before it.
    return setPending(Pending{{}, {}, 0, true}, key);
}

bool SecureStore::setEncodedData(Encoder encode, const QString& key, Change change) {
    return setPending(Pending{{}, std::move(encode), 0, false, change}, key);
}

// Always false: the write was refused, and the notices hear it.
bool SecureStore::refuseWrite(const QString& key) {
    m_notices->writeRefused(m_directory, key);
    return false;
}

bool SecureStore::refuseUntilUndone(const QString& key) {
    m_notices->writeFailed(storeName(key), QStringLiteral("a change just before it could not be written"));
    return false;
}

void SecureStore::lockKey(const QString& key, const ts::ProtectedRead& read) {
    {
        QMutexLocker lock(&m_mutex);
        m_lockedKeys.insert(key);
        m_lock = std::pair(read.problem,
                           read.message.isEmpty() ? QStringLiteral("its file could not be read") : read.message);
    }
    reportLocks();
}

void SecureStore::reportLocks() {
    std::optional<DataNotices::Lock> lock;
    {
        QMutexLocker locker(&m_mutex);
        if (m_lockedKeys.isEmpty())
            m_lock.reset();
        else if (m_lock)
            lock = DataNotices::Lock{m_lock->first, m_lock->second};
    }
    m_notices->setLocked(m_directory, lock);
}

bool SecureStore::keyWillNotCome(ts::KeyProblem problem) {
    return problem == ts::KeyProblem::keyUnusable || problem == ts::KeyProblem::keychainLocked;
}

void SecureStore::reportMissingKey(ts::KeyProblem problem) {
    const DataNotices::Lock lock{problem, QStringLiteral("the data key cannot be had")};
    {
        QMutexLocker locker(&m_mutex);
        m_lock = std::pair(lock.problem, lock.reason);
    }
    m_notices->setLocked(m_directory, lock);
}

bool SecureStore::cannotSeal() {
    if (keyWillNotCome(m_protection.knownProblem())) m_protection.prepareKey();
    if (!keyWillNotCome(m_protection.knownProblem())) return false;
    reportMissingKey(m_protection.knownProblem());
    return true;
}

bool SecureStore::setPending(Pending pending, const QString& key) {
    if (!pending.removal && cannotSeal()) return refuseWrite(key);
    // A derived value alone waits for a burst to end; anything else goes to the writer now.
    bool derived = !pending.removal && pending.change == Change::derived;
    bool scheduleNow = false;
    {
        QMutexLocker lock(&m_mutex);
        if (m_lockedKeys.contains(key)) {
            lock.unlock();
            return refuseWrite(key);
        }
        if (m_undoing.contains(key)) {
            lock.unlock();
            return refuseUntilUndone(key);
        }
        pending.generation = ++m_generation;
        // A whole value holds every change before it: their journal entries are done. A
        // derived value (a fold) that takes the place of entries still waiting for the
        // writer holds what the user entered, so it is written now, as they would have been.
        if (derived && !m_journal.value(key).isEmpty()) {
            derived = false;
            pending.change = Change::entered;
        } else if (!derived) {
            ++m_unsaved[key];
        }
        m_journal.remove(key);
        m_journalLength.remove(key);
        m_pending.insert(key, std::move(pending));
        if (derived && !m_flushScheduled) {
            m_flushScheduled = true;
            scheduleNow = true;
        }
    }
    Q_EMIT unsavedChanged();
    if (!derived) requestWrite();
    if (scheduleNow) schedule(flushDelay);
    return true;
}

void SecureStore::requestWrite(bool evenInBatch) {
    if (!evenInBatch && openBatches.value(this) > 0) return;  // the batch asks as it closes
    {
        QMutexLocker lock(&m_mutex);
        if (m_writeRequested) return;
        m_writeRequested = true;
    }
    post(m_workerContext, [this] {
        {
            QMutexLocker lock(&m_mutex);
            m_writeRequested = false;
        }
        QMutexLocker writing(&m_writeMutex);
        flushWhileWriting(false);
    });
}

void SecureStore::post(QObject* context, std::function<void()> work) {
    QMetaObject::invokeMethod(
        context,
        [alive = std::weak_ptr<int>(m_alive), work = std::move(work)] {
            if (alive.lock()) work();
        },
        Qt::QueuedConnection);
}

QFuture<void> SecureStore::written() {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    {
        QMutexLocker lock(&m_mutex);
        if (m_writtenUpTo >= m_generation) {
            promise->finish();
            return future;
        }
        m_waiters.append({m_generation, std::move(promise)});
    }
    requestWrite(true);
    return future;
}

void SecureStore::waitForWrites() { written().waitForFinished(); }

SecureStore::SaveWatch::SaveWatch(SecureStore& store) : m_store(store), m_refused(store.notices().watchRefusals()) {}

QCoro::Task<bool> SecureStore::SaveWatch::saved() {
    QFuture<void> written = m_store.written();
    co_await written;
    co_return !m_refused();
}

void SecureStore::undoRefused() {
    {
        QMutexLocker lock(&m_mutex);
        m_undoing.clear();
    }
    runReloaders();
}

void SecureStore::schedule(std::chrono::milliseconds delay) {
    m_scheduler(delay, [this, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.lock()) flush();
    });
}

QStringList SecureStore::flush() {
    QMutexLocker writing(&m_writeMutex);
    return flushWhileWriting(true).undone;
}

SecureStore::Written SecureStore::flushWhileWriting(bool withDerived) {
    QHash<QString, Pending> snapshot;
    QHash<QString, QList<JournalEntry>> journal;
    QHash<QString, int> counted;
    quint64 upTo = 0;
    {
        QMutexLocker lock(&m_mutex);
        upTo = m_generation;
        snapshot = m_pending;
        journal = m_journal;
        counted = m_unsaved;
        if (withDerived)
            m_flushScheduled = false;
        else
            // Derived values stay for the worker, but one that journal entries follow.
            snapshot.removeIf([&](const auto& it) {
                return it.value().change == Change::derived && !it.value().removal && !journal.contains(it.key());
            });
    }
    if (snapshot.isEmpty() && journal.isEmpty()) {
        settleWaiters(upTo);
        return {};
    }
    // Taken before the writes: a key that arrives while they fail for want of it leaves
    // them waiting for it (its arrival writes them), never dropped as refused.
    const bool keyComing = !m_protection.hasKey();
    ts::paths::ensurePrivateFolder(m_directory);
    Written outcome;
    QHash<QString, QString>& failed = outcome.failed;
    QSet<QString> written;
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it) {
        if (it->removal) {
            // The journal goes first: one left beside a file still there would follow it.
            const bool journalGone = QFile::remove(journalPath(it.key())) || !QFile::exists(journalPath(it.key()));
            m_journalEnd.remove(it.key());
            if (!ts::paths::removeWithAsideCopies(filePath(it.key())) || !journalGone) {
                failed.insert(it.key(), QStringLiteral("its file could not be removed"));
                continue;
            }
            written.insert(it.key());
            continue;
        }
        if (it->encode) {
            // Encoded here, off the thread that made the change.
            const std::optional<QByteArray> bytes = resolve(it.key(), it->encode, it->generation);
            if (!bytes) {
                outcome.dropped.insert(it.key());  // the file keeps the value before
                continue;
            }
            it->bytes = *bytes;
        }
        if (m_beforeFileWrite) m_beforeFileWrite(it.key());
        QString error;
        if (!m_protection.writeFile(filePath(it.key()), it->bytes, &error)) {
            failed.insert(it.key(), error);
            continue;
        }
        // The journal of the file before is done (one left by a kill here names that
        // file, so it is ignored).
        QFile::remove(journalPath(it.key()));
        m_journalEnd.remove(it.key());
        written.insert(it.key());
    }
    // Entries follow the value written above (or the file as it stands); those of a key
    // whose value failed wait with it.
    QHash<QString, quint64> journaled;
    for (auto it = journal.constBegin(); it != journal.constEnd(); ++it) {
        if (it->isEmpty() || failed.contains(it.key())) continue;
        if (writeJournal(it.key(), *it, written.contains(it.key())))
            journaled.insert(it.key(), it->last().generation);
        else
            failed.insert(it.key(), QStringLiteral("its journal could not be written"));
    }
    // Refused changes are undone, not kept for a later write: the stores read again what
    // is on disk. Without the data key they wait for it instead (its listeners refuse them
    // when it cannot come).
    bool settled = false;
    bool undo = false;
    {
        QMutexLocker lock(&m_mutex);
        if (!keyComing)
            for (auto it = failed.constBegin(); it != failed.constEnd(); ++it) {
                m_pending.remove(it.key());
                m_journal.remove(it.key());
                m_unsaved.remove(it.key());
                m_undoing.insert(it.key());
                outcome.undone.append(it.key());
                counted.remove(it.key());
                undo = settled = true;
            }
        // Changes counted before the snapshot are on disk (or dropped) unless their value or
        // journal failed.
        for (auto it = counted.constBegin(); it != counted.constEnd(); ++it) {
            const bool journalLeft = !journal.value(it.key()).isEmpty() && !journaled.contains(it.key());
            if (failed.contains(it.key()) || journalLeft) continue;
            auto left = m_unsaved.find(it.key());
            if (left == m_unsaved.end()) continue;
            settled = true;
            *left -= it.value();
            if (*left <= 0) m_unsaved.erase(left);
        }
        for (auto it = journaled.constBegin(); it != journaled.constEnd(); ++it) {
            auto entries = m_journal.find(it.key());
            if (entries == m_journal.end()) continue;
            const quint64 upTo = it.value();
            entries->removeIf([upTo](const JournalEntry& e) { return e.generation <= upTo; });
            if (entries->isEmpty()) m_journal.erase(entries);
        }
        for (auto it = snapshot.constBegin(); it != snapshot.constEnd(); ++it) {
            auto current = m_pending.find(it.key());
            // Written again meanwhile: the newer value stays pending for the next write.
            if (current == m_pending.end() || current->generation != it->generation) continue;
            if (!failed.contains(it.key())) m_pending.erase(current);
        }
    }
    if (!keyComing)
        for (auto it = failed.constBegin(); it != failed.constEnd(); ++it)
            m_notices->writeFailed(storeName(it.key()), it.value());
    if (undo) post(this, [this] { undoRefused(); });
    if (settled) Q_EMIT unsavedChanged();
    settleWaiters(upTo);
    return outcome;
}

void SecureStore::settleWaiters(quint64 upTo) {
    QList<std::shared_ptr<QPromise<void>>> done;
    {
        QMutexLocker lock(&m_mutex);
        m_writtenUpTo = std::max(m_writtenUpTo, upTo);
        for (auto it = m_waiters.begin(); it != m_waiters.end();) {
            if (it->first > m_writtenUpTo) {
                ++it;
                continue;
            }
            done.append(std::move(it->second));
            it = m_waiters.erase(it);
        }
    }
    for (const auto& promise : done) promise->finish();
}

void SecureStore::registerReloader(std::function<void()> reloader) {
    QMutexLocker lock(&m_mutex);
    m_reloaders.append(std::move(reloader));
}

void SecureStore::loadNowAndOnReload(QObject* owner, std::function<void()> load) {
    load();
    registerReloader([guard = QPointer<QObject>(owner), load = std::move(load)] {
        if (guard) load();
    });
}

void SecureStore::runReloaders() {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &SecureStore::runReloaders, Qt::QueuedConnection);
        return;
    }
    QList<std::function<void()>> reloaders;
    {
        QMutexLocker lock(&m_mutex);
        reloaders = m_reloaders;
    }
    for (const auto& reload : reloaders) reload();
}

void SecureStore::protectedDataDidBecomeAvailable() {
    bool hadLocked = false;
    bool hasPending = false;
    {
        QMutexLocker lock(&m_mutex);
        hadLocked = !m_lockedKeys.isEmpty();
        m_lockedKeys.clear();
        hasPending = !m_pending.isEmpty() || !m_journal.isEmpty();
    }
    reportLocks();
    // What waited for the key is written now, by the writer.
    if (hasPending) post(m_workerContext, [this] { flush(); });
    if (hadLocked) QMetaObject::invokeMethod(this, &SecureStore::runReloaders, Qt::QueuedConnection);
}

void SecureStore::replaceFiles(const std::function<QStringList()>& write) {
    QMutexLocker writing(&m_writeMutex);
    flushWhileWriting(true);
    const QStringList written = write();
    const QSet<QString> names(written.begin(), written.end());
    QMutexLocker lock(&m_mutex);
    for (auto it = m_pending.begin(); it != m_pending.end();)
        it = names.contains(fileName(it.key())) ? m_pending.erase(it) : std::next(it);
    for (auto it = m_unsaved.begin(); it != m_unsaved.end();)
        it = names.contains(fileName(it.key())) ? m_unsaved.erase(it) : std::next(it);
    // A journal follows the file it was written after, so it is ignored beside a restored
    // file; it goes with the entries still waiting for it.
    for (const QString& key : m_journalFolders.keys())
        if (names.contains(fileName(key))) {
            m_journal.remove(key);
            m_journalLength.remove(key);
            m_journalEnd.remove(key);
            QFile::remove(journalPath(key));
        }
    for (auto it = m_lockedKeys.begin(); it != m_lockedKeys.end();)
        it = names.contains(fileName(*it)) ? m_lockedKeys.erase(it) : std::next(it);
    lock.unlock();
    reportLocks();
}

int SecureStore::unsavedChanges() const {
    QMutexLocker lock(&m_mutex);
    int total = 0;
    for (int n : m_unsaved) total += n;
    return total;
}

QStringList SecureStore::unsavedKeys() const {
    QMutexLocker lock(&m_mutex);
    QStringList keys = m_unsaved.keys();
    keys.sort();
    return keys;
}

QString SecureStore::storeName(const QString& key) {
    QString name = key;
    for (QChar& c : name)
        if (c == u'_' || c == u'/' || c == u'.') c = u' ';
    return name.simplified();
}

QStringList SecureStore::takeNotSavedAtLastQuit() {
    const QStringList names = m_defaults.stringArray(notSavedRecordKey()).value_or(QStringList());
    if (m_defaults.contains(notSavedRecordKey())) m_defaults.remove(notSavedRecordKey());
    return names;
}

void SecureStore::flushAtQuit() {
    QStringList keys = flush();
    keys += unsavedKeys();
    keys.removeDuplicates();
    keys.sort();
    if (keys.isEmpty()) return;
    const QString reason = m_protection.hasKey() ? QStringLiteral("their files could not be written")
                                                 : QStringLiteral("the keyring did not answer before quitting");
    TSAppLogger::shared().logWarning(QStringLiteral("Quitting with %1 unsaved change(s): %2 not saved, as %3")
                                         .arg(unsavedChanges())
                                         .arg(keys.join(QStringLiteral(", ")), reason));
    // Told at the next start, with what an earlier quit left untold.
    QStringList names = m_defaults.stringArray(notSavedRecordKey()).value_or(QStringList());
    for (const QString& key : keys)
        if (!names.contains(storeName(key))) names.append(storeName(key));
    m_defaults.set(notSavedRecordKey(), names);
    m_defaults.flush();
}

bool SecureStore::isLocked(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return m_lockedKeys.contains(key);
}

bool SecureStore::hasPending(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return m_pending.contains(key);
}

void SecureStore::setBeforeFileWriteForTesting(std::function<void(const QString& key)> hook) {
    QMutexLocker writing(&m_writeMutex);
    m_beforeFileWrite = std::move(hook);
}

// ---- journals ------------------------------------------------------------------------------

QString SecureStore::journalPath(const QString& key) const {
    QString name = key;
    name.replace(u'/', u'_');
    return QDir(m_directory).filePath(name + QStringLiteral(".journal"));
}

QByteArray SecureStore::fileIdentity(const QString& key) const {
    QFile file(filePath(key));
    if (!file.open(QIODevice::ReadOnly)) return QByteArrayLiteral("none");
    QByteArray size(8, Qt::Uninitialized);
    qToBigEndian(quint64(file.size()), size.data());
    return file.read(kIdentityHead) + size;
}

bool SecureStore::appendJournal(const QByteArray& entry, const QString& key) {
    if (cannotSeal()) return refuseWrite(key);
    {
        QMutexLocker lock(&m_mutex);
        if (m_lockedKeys.contains(key)) {
            lock.unlock();
            return refuseWrite(key);
        }
        if (m_undoing.contains(key)) {
            lock.unlock();
            return refuseUntilUndone(key);
        }
        m_journal[key].append(JournalEntry{entry, ++m_generation});
        ++m_journalLength[key];
        ++m_unsaved[key];
    }
    Q_EMIT unsavedChanged();
    requestWrite();
    return true;
}

bool SecureStore::writeJournal(const QString& key, const QList<JournalEntry>& entries, bool fresh) {
    QByteArray frames;
    for (const JournalEntry& entry : entries) {
        const std::optional<QByteArray> sealed = m_protection.seal(entry.bytes);
        if (!sealed) return false;
        frames += lengthPrefixed(*sealed);
    }
    const QString path = journalPath(key);
    const QByteArray identity = fileIdentity(key);
    QFile file(path);
    if (!fresh && file.open(QIODevice::ReadWrite)) {
        const QByteArray header = kJournalMagic + lengthPrefixed(identity);
        if (file.read(header.size()) == header) {
            // Appended after the last whole entry (a torn one is cut off first).
            qint64 end = m_journalEnd.value(key, -1);
            if (end < header.size() || end > file.size()) {
                file.seek(0);
                const QByteArray all = file.readAll();
                qsizetype whole = 0;
                ::frames(all, header.size(), whole);
                end = whole;
            }
            const bool ok = file.resize(end) && file.seek(end) && file.write(frames) == frames.size() && file.flush() &&
                            ::fsync(file.handle()) == 0;
            if (ok) {
                m_journalEnd.insert(key, end + frames.size());
                return true;
            }
            file.resize(end);
            return false;
        }
        file.close();
    }
    const QByteArray whole = kJournalMagic + lengthPrefixed(identity) + frames;
    if (!ts::paths::writeFileAtomically(path, whole)) return false;
    m_journalEnd.insert(key, whole.size());
    return true;
}

QList<QByteArray> SecureStore::readJournal(const QString& key) {
    QList<QByteArray> entries;
    QFile file(journalPath(key));
    if (!file.open(QIODevice::ReadOnly)) return entries;
    const QByteArray all = file.readAll();
    const QByteArray header = kJournalMagic + lengthPrefixed(fileIdentity(key));
    if (!all.startsWith(header)) return entries;  // follows another file: done with
    qsizetype end = 0;
    const QList<QByteArray> sealed = ::frames(all, header.size(), end);
    qint64 good = header.size();
    for (const QByteArray& frame : sealed) {
        if (!ts::FileProtection::isSealed(frame)) break;
        ts::ProtectedRead opened = m_protection.open(frame);
        if (!opened.ok()) break;  // a damaged entry ends the journal
        entries.append(std::move(opened.data));
        good += 4 + frame.size();
    }
    m_journalEnd.insert(key, good);
    return entries;
}

SecureStore::JournaledValue SecureStore::journaledData(const QString& key) {
    JournaledValue out;
    QMutexLocker writing(&m_writeMutex);
    bool pending = false, removal = false;
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_pending.constFind(key);
        pending = it != m_pending.constEnd();
        removal = pending && it->removal;
    }
    const auto waiting = [&] {
        QMutexLocker lock(&m_mutex);
        for (const JournalEntry& entry : m_journal.value(key)) out.entries.append(entry.bytes);
    };
    if (pending) {
        // A whole value waits: only entries made after it follow it.
        if (!removal) out.value = data(key);
        waiting();
        return out;
    }
    const ts::ProtectedRead read = m_protection.readFile(filePath(key));
    if (read.status == ts::ProtectedRead::Status::ok || read.status == ts::ProtectedRead::Status::notFound) {
        out.entries = readJournal(key);
        waiting();
        {
            QMutexLocker lock(&m_mutex);
            m_journalLength[key] = out.entries.size();
        }
        if (read.ok()) {
            bool unlocked = false;
            {
                QMutexLocker lock(&m_mutex);
                unlocked = m_lockedKeys.remove(key);
            }
            if (unlocked) reportLocks();
            out.value = read.data;
            return out;
        }
    }
    // No file (an older version's preference value moves here), or one that cannot be
    // read: as data() answers it, under its own locks.
    writing.unlock();
    out.value = data(key);
    return out;
}

qsizetype SecureStore::journalLength(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return m_journalLength.value(key);
}

void SecureStore::registerJournalFolder(const QString& key, Encoder encode) {
    QMutexLocker lock(&m_mutex);
    m_journalFolders.insert(key, std::move(encode));
}

void SecureStore::foldJournals() {
    QHash<QString, Encoder> folders;
    {
        QMutexLocker lock(&m_mutex);
        folders = m_journalFolders;
    }
    for (auto it = folders.constBegin(); it != folders.constEnd(); ++it)
        if (journalLength(it.key()) > 0 || QFile::exists(journalPath(it.key()))) setEncodedData(*it, it.key());
}

#include "moc_SecureStore.cpp"
