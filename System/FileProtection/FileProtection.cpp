#include "System/FileProtection/FileProtection.h"

#include "System/FileProtection/Crypto.h"
#include "System/Foundation/Runs.h"
#include "System/Keychain/KeychainActivity.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace ts {

namespace {

constexpr int kRetryMsecs = 2000;

ProtectedRead refused(ProtectedRead::Status status, const QString& message, KeyProblem problem = KeyProblem::none) {
    ProtectedRead r;
    r.status = status;
    r.message = message;
    r.problem = problem;
    return r;
}

KeyProblem problemOf(KeychainStatus status) {
    return status == KeychainStatus::locked || status == KeychainStatus::unavailable ? KeyProblem::keychainLocked
                                                                                     : KeyProblem::keyUnusable;
}

const QByteArray kCheckMessage = QByteArrayLiteral("Tessaly data key check");

// A large file is read in parts at once, each part filled by a thread
// of its own: the page faults and the copy of a list of megabytes do not all wait for one
// thread where processors are free. False when a part could not be read whole (an error,
// or the file cut short meanwhile): the caller then reads the file in order.
constexpr std::size_t kLeastBytesPerReadPart = std::size_t(1) << 20;
constexpr unsigned kMostReadParts = 8;

bool readInParts(int fd, char* into, qint64 size) {
    if (size < qint64(2 * kLeastBytesPerReadPart)) return false;
    const unsigned parts = ts::runsFor(std::size_t(size), kLeastBytesPerReadPart, kMostReadParts);
    if (parts < 2) return false;
    constexpr qint64 alignment = 1 << 16;  // whole pages for each part
    const qint64 perPart = ((size + parts - 1) / parts + alignment - 1) / alignment * alignment;
    std::atomic<bool> whole{true};
    ts::inRuns(parts, [&](unsigned part) {
        const qint64 begin = std::min(size, qint64(part) * perPart);
        const qint64 end = std::min(size, begin + perPart);
        for (qint64 at = begin; at < end;) {
            const ssize_t got = ::pread(fd, into + at, std::size_t(end - at), at);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return whole.store(false);
            at += got;
        }
    });
    return whole;
}

}  // namespace

FileProtection::FileProtection(Keychain& keychain, QString service, QString account, Options options)
    : m_keychain(keychain),
      m_service(std::move(service)),
      m_account(std::move(account)),
      m_options(std::move(options)) {}

FileProtection::~FileProtection() {
    QObject::disconnect(m_quitConnection);
    // A load queued on the keychain thread uses this instance until it ends.
    QMutexLocker lock(&m_mutex);
    while (m_queuedLoads > 0) m_loadEnded.wait(&m_mutex);
}

FileProtection& FileProtection::standard() {
    // Never destroyed: exit does not wait for a load that waits on a keyring prompt.
    static FileProtection* instance = [] {
        Keychain& keychain = Keychain::standard();
        Options options;
        options.otherBackends = &Keychain::otherBackends;
        options.record = &Preferences::standard();
        options.sealedFilesExist = [] { return folderHoldsSealedFiles(paths::dataFolder()); };
        return new FileProtection(keychain, defaultService(), QStringLiteral("data-key"), std::move(options));
    }();
    return *instance;
}

QString FileProtection::defaultService() { return bundleIdentifier() + QStringLiteral(".dataprotection"); }

QString FileProtection::recordKey() { return QStringLiteral("dataprotection.keyBackend"); }

QString FileProtection::checkKey() { return QStringLiteral("dataprotection.keyCheck"); }

// A keyed digest of the key: it tells the key that sealed the files from another one
// without revealing anything of it.
QByteArray FileProtection::checkOf(const QByteArray& key) const {
    return crypto::hmacSha256(key, kCheckMessage).left(16).toBase64();
}

bool FileProtection::passesCheck(const QByteArray& key) const {
    if (!m_options.record) return false;
    const std::optional<QString> recorded = m_options.record->stringValue(checkKey());
    return recorded && crypto::constantTimeEquals(recorded->toLatin1(), checkOf(key));
}

void FileProtection::recordCheck(const QByteArray& key) {
    if (!m_options.record) return;
    const QString check = QString::fromLatin1(checkOf(key));
    if (m_options.record->stringValue(checkKey(), QString()) != check) m_options.record->set(checkKey(), check);
}

const QByteArray& FileProtection::magic() {
    static const QByteArray m("TSPROT01");
    return m;
}

bool FileProtection::isSealed(const QByteArray& bytes) { return bytes.startsWith(magic()); }

bool FileProtection::folderHoldsSealedFiles(const QString& folder) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && isSealed(file.read(magic().size()))) return true;
    }
    return false;
}

std::vector<std::shared_ptr<KeychainBackend>> FileProtection::places() const {
    const std::shared_ptr<KeychainBackend> main = m_keychain.backend();
    std::vector<std::shared_ptr<KeychainBackend>> all{main};
    if (m_options.otherBackends)
        for (const auto& other : m_options.otherBackends(main))
            if (other && other != main && other->name() != main->name()) all.push_back(other);
    // The backend recorded as holding the key is asked first.
    const QString recorded = m_options.record ? m_options.record->stringValue(recordKey(), QString()) : QString();
    std::stable_partition(all.begin(), all.end(), [&](const auto& b) { return b->name() == recorded; });
    return all;
}

std::optional<QByteArray> FileProtection::findOrMakeKey(KeychainResult* failure, KeyProblem* problem) {
    auto fail = [failure, problem](KeychainStatus status, const QString& message,
                                   std::optional<KeyProblem> why = std::nullopt) {
        if (failure) *failure = keychainAnswer(status, message);
        if (problem) *problem = why.value_or(problemOf(status));
        return std::nullopt;
    };
    const std::shared_ptr<KeychainBackend> main = m_keychain.backend();
    const QString recorded = m_options.record ? m_options.record->stringValue(recordKey(), QString()) : QString();
    auto record = [this](const QString& name) {
        if (m_options.record && m_options.record->stringValue(recordKey(), QString()) != name)
            m_options.record->set(recordKey(), name);
    };

    std::optional<KeychainRead> refusal;
    // Whether a key found may be taken; when not, the failure is set and nothing is to be taken.
    auto takeable = [&](const QByteArray& key) {
        if (key.size() != crypto::kKeySize) {
            fail(KeychainStatus::failed, QStringLiteral("the data key has the wrong size"));
            return false;
        }
        // The keychain that should hold the key cannot be read (a damaged file): a key
        // found elsewhere may belong to other files, and what it sealed would replace
        // them. It is taken only when it passes the key's check.
        if (refusal && refusal->status == KeychainStatus::failed && !passesCheck(key)) {
            fail(refusal->status, refusal->message);
            return false;
        }
        return true;
    };
    // When this start's backend is the one recorded as holding the key (or none is), it is
    // asked alone first: finding the others may take a session-bus round trip.
    std::vector<std::shared_ptr<KeychainBackend>> order{main};
    bool allListed = false;
    if (!recorded.isEmpty() && recorded != main->name()) {
        order = places();
        allListed = true;
    }
    // Whether this start's backend answered that it lacks the key, and others were asked after.
    bool mainLacks = false, othersAskedAfter = false;
    for (std::size_t at = 0; at < order.size(); ++at) {
        const std::shared_ptr<KeychainBackend> place = order[at];
        const KeychainRead stored = place->read(m_service, m_account);
        if (place == main)
            mainLacks = stored.notFound();
        else if (mainLacks)
            othersAskedAfter = true;
        if (stored.found()) {
            if (!takeable(stored.data)) return std::nullopt;
            if (place == main) {
                record(main->name());
            } else if (main->save(m_service, m_account, stored.data).ok()) {
                // Moved: the backend of this start holds it from now on.
                record(main->name());
                place->remove(m_service, m_account);
                Keychain::warn(QStringLiteral("The data key moved from the %1 keychain to the %2 keychain")
                                   .arg(place->name(), main->name()));
            } else {
                record(place->name());
            }
            return stored.data;
        }
        // A backend that may hold the key but cannot say so now: no new key may be made.
        if (stored.isError() && !refusal && (place == main || place->name() == recorded)) refusal = stored;
        if (at + 1 == order.size() && !allListed) {
            allListed = true;
            for (const auto& other : places())
                if (other != main) order.push_back(other);
        }
    }
    // Another process may have moved the key into this start's backend meanwhile: a move
    // saves it there before removing it elsewhere, so a key gone from the backends asked
    // after this one is in it now. Without this, that key would read as lost, or a new key
    // would be saved over it. A backend that could not answer is not asked again.
    if (mainLacks && othersAskedAfter) {
        const KeychainRead moved = main->read(m_service, m_account);
        if (moved.found()) {
            if (!takeable(moved.data)) return std::nullopt;
            record(main->name());
            return moved.data;
        }
    }
    if (refusal) return fail(refusal->status, refusal->message);
    if (m_options.sealedFilesExist && m_options.sealedFilesExist())
        return fail(KeychainStatus::locked,
                    QStringLiteral("protected files exist, but no keychain holds their data key"),
                    KeyProblem::keyUnusable);

    const QByteArray fresh = crypto::randomBytes(crypto::kKeySize);
    if (fresh.size() != crypto::kKeySize)
        return fail(KeychainStatus::failed, QStringLiteral("no random bytes for a data key"));
    if (const KeychainResult saved = main->save(m_service, m_account, fresh); !saved.ok())
        return fail(saved.status, saved.message);
    record(main->name());
    // Read it back: when another process created a key at the same time, its key wins.
    const KeychainRead stored = main->read(m_service, m_account);
    if (!stored.found()) return fail(stored.status, stored.message);
    if (stored.data.size() != crypto::kKeySize)
        return fail(KeychainStatus::failed, QStringLiteral("the data key has the wrong size"));
    // A new key has sealed nothing yet: what it cannot open is damaged, not another key's.
    recordCheck(stored.data);
    return stored.data;
}

std::optional<QByteArray> FileProtection::loadKey(KeychainResult* failure, KeyProblem* problem) {
    {
        QMutexLocker lock(&m_mutex);
        if (m_key) return m_key;
    }
    // The backends are asked directly, past the keychain's own check. Protections on a
    // keychain of their own (tests) may read it on their thread.
    if (&m_keychain == &Keychain::standard()) Keychain::checkNotOnUiThread("data key read");
    QMutexLocker loading(&m_loadMutex);
    {
        QMutexLocker lock(&m_mutex);
        if (m_key) return m_key;
    }
    KeychainResult answer;
    KeyProblem why = KeyProblem::none;
    std::optional<QByteArray> found = findOrMakeKey(&answer, &why);
    KeychainActivity::answered(found ? KeychainStatus::ok : answer.status, answer.message);
    if (failure) *failure = answer;
    if (problem) *problem = why;
    if (!found) {
        QMutexLocker lock(&m_mutex);
        m_lastProblem = why;
        return std::nullopt;
    }
    const bool checked = passesCheck(*found);
    QMutexLocker lock(&m_mutex);
    m_key = found;
    m_keyProven = checked;
    m_lastProblem = KeyProblem::none;
    return m_key;
}

void FileProtection::startBackgroundLoad() {
    QMutexLocker lock(&m_mutex);
    // After a failed load (a locked keyring) the next try waits a moment, so that
    // a burst of reads does not ask the keyring, and perhaps the user, again and again.
    if (m_key || m_loading || !m_retryAfter.hasExpired() || m_waitingStopped) return;
    m_loading = true;
    ++m_queuedLoads;
    // On the keychain thread, behind the calls queued before: one prompt at a time.
    KeychainThread::post([this] {
        KeyProblem problem = KeyProblem::none;
        KeychainResult failure;
        const bool loaded = loadKey(&failure, &problem).has_value();
        std::vector<std::function<void()>> listeners;
        std::vector<std::function<void(KeyProblem)>> problemListeners;
        {
            QMutexLocker lock(&m_mutex);
            m_loading = false;
            m_loadAnswered.wakeAll();
            m_lastFailure = loaded ? KeychainResult{} : failure;
            m_lastProblem = loaded ? KeyProblem::none : problem;
            m_retryAfter.setRemainingTime(loaded ? 0 : kRetryMsecs);
            if (loaded)
                listeners = m_listeners;
            else
                problemListeners = m_problemListeners;
        }
        for (const auto& listener : listeners) listener();
        for (const auto& listener : problemListeners) listener(problem);
        QMutexLocker lock(&m_mutex);
        --m_queuedLoads;
        m_loadEnded.wakeAll();
    });
}

std::optional<QByteArray> FileProtection::key(KeychainResult* failure, KeyProblem* problem) {
    {
        QMutexLocker lock(&m_mutex);
        if (m_key) return m_key;
    }
    const QCoreApplication* app = QCoreApplication::instance();
    // With a window, the key loads on the keychain thread only: the main thread never
    // waits for it, and other threads wait for that load (not for a prompt of their own),
    // which stopWaitingForKey() can end.
    if (m_loadInBackground && app && !KeychainThread::isCurrent()) {
        const bool mainThread = QThread::currentThread() == app->thread();
        startBackgroundLoad();
        QMutexLocker lock(&m_mutex);
        while (!mainThread && !m_key && m_loading && !m_waitingStopped) m_loadAnswered.wait(&m_mutex);
        if (m_key) return m_key;
        const bool loading = m_loading || m_lastProblem == KeyProblem::none;
        if (failure)
            *failure =
                m_waitingStopped
                    ? keychainAnswer(KeychainStatus::locked, QStringLiteral("the keyring did not answer in time"))
                : loading ? keychainAnswer(KeychainStatus::locked, QStringLiteral("the data key is being loaded"))
                          : m_lastFailure;
        // A load that retries after a failure keeps the failure's reason until it ends.
        if (problem) *problem = m_lastProblem != KeyProblem::none || !m_loading ? m_lastProblem : KeyProblem::loading;
        return std::nullopt;
    }
    // Off the UI thread, or an owner that chose to load the key where it is asked for
    // (the command line, a test's own protection).
    Keychain::UiThreadCallsAllowed synchronousLoad;
    KeyProblem why = KeyProblem::none;
    std::optional<QByteArray> found = loadKey(failure, &why);
    if (problem) *problem = why;
    return found;
}

void FileProtection::setLoadInBackground(bool inBackground) {
    m_loadInBackground = inBackground;
    // The stores flush at quit: what cannot be sealed by then stays unwritten rather than
    // keeping the process for a keyring that does not answer. Connected before them.
    if (auto* app = QCoreApplication::instance(); inBackground && app && !m_quitConnection)
        m_quitConnection = QObject::connect(
            app, &QCoreApplication::aboutToQuit, app, [this] { stopWaitingForKey(); }, Qt::DirectConnection);
}

bool FileProtection::hasKey() const {
    QMutexLocker lock(&m_mutex);
    return m_key.has_value();
}

void FileProtection::stopWaitingForKey() {
    QMutexLocker lock(&m_mutex);
    m_waitingStopped = true;
    m_loadAnswered.wakeAll();
}

KeyProblem FileProtection::knownProblem() const {
    QMutexLocker lock(&m_mutex);
    if (m_key) return KeyProblem::none;
    return m_lastProblem != KeyProblem::none || !m_loading ? m_lastProblem : KeyProblem::loading;
}

KeychainResult FileProtection::prepareKey() {
    KeychainResult failure;
    return key(&failure) ? KeychainResult{} : failure;
}

void FileProtection::forgetKey() {
    QMutexLocker lock(&m_mutex);
    m_key.reset();
    m_keyProven = false;
    m_lastProblem = KeyProblem::none;
    m_retryAfter.setRemainingTime(0);
}

void FileProtection::eraseKey() {
    Keychain::checkNotOnUiThread("data key erase");
    QMutexLocker loading(&m_loadMutex);
    for (const auto& place : places()) place->remove(m_service, m_account);
    if (m_options.record) {
        m_options.record->remove(recordKey());
        m_options.record->remove(checkKey());
    }
    forgetKey();
}

std::optional<int> FileProtection::setAsideWhatTheKeyCannotOpen(const QString& folder, const QString& keptFolder,
                                                                QString* error) {
    auto fail = [error](const QString& why) -> std::optional<int> {
        if (error) *error = why;
        return std::nullopt;
    };
    const QDir kept(keptFolder);
    auto moveAside = [&](const QString& path, const QString& relative) {
        const QString target = kept.filePath(relative);
        return paths::ensurePrivateFolder(QFileInfo(target).absolutePath()) &&
               ::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) == 0;
    };

    KeychainResult failure;
    KeyProblem problem = KeyProblem::none;
    const std::optional<QByteArray> k = loadKey(&failure, &problem);
    if (!k) {
        if (problem == KeyProblem::keychainLocked)
            return fail(QStringLiteral("the keyring is locked or cannot be reached (%1)").arg(failure.message));
        // Set aside what keeps a new key from being made: a key of the wrong size, a
        // keychain file that cannot be read.
        for (const auto& place : places()) {
            const KeychainRead stored = place->read(m_service, m_account);
            if (stored.found()) {
                place->remove(m_service, m_account);
            } else if (stored.status == KeychainStatus::failed) {
                const auto* file = dynamic_cast<const FileKeychainBackend*>(place.get());
                if (!file || !moveAside(file->filePath(), QFileInfo(file->filePath()).fileName()))
                    return fail(QStringLiteral("the %1 keychain cannot be read or set aside (%2)")
                                    .arg(place->name(), stored.message));
            } else if (stored.isError() && (place == m_keychain.backend())) {
                return fail(
                    QStringLiteral("the %1 keychain cannot be reached (%2)").arg(place->name(), stored.message));
            }
        }
        if (m_options.record) m_options.record->remove(recordKey());
    }

    int moved = 0;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    QStringList unopened;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = file.readAll();
        if (!isSealed(bytes)) continue;
        if (k && crypto::aesGcmOpen(*k, bytes.mid(magic().size(), crypto::kGcmNonceSize),
                                    bytes.mid(magic().size() + crypto::kGcmNonceSize), magic()))
            continue;
        unopened.append(path);
    }
    for (const QString& path : std::as_const(unopened)) {
        if (!moveAside(path, root.relativeFilePath(path)))
            return fail(QStringLiteral("%1 cannot be moved to %2").arg(path, keptFolder));
        ++moved;
    }
    if (m_options.record) m_options.record->remove(checkKey());
    forgetKey();
    return moved;
}

void FileProtection::addKeyListener(std::function<void()> listener) {
    QMutexLocker lock(&m_mutex);
    m_listeners.push_back(std::move(listener));
}

void FileProtection::addKeyProblemListener(std::function<void(KeyProblem)> listener) {
    QMutexLocker lock(&m_mutex);
    m_problemListeners.push_back(std::move(listener));
}

std::optional<QByteArray> FileProtection::seal(const QByteArray& plain, QString* error) {
    KeychainResult failure;
    const auto k = key(&failure);
    if (!k) {
        if (error) *error = QStringLiteral("data key %1: %2").arg(keychainStatusText(failure.status), failure.message);
        return std::nullopt;
    }
    const QByteArray nonce = crypto::randomBytes(crypto::kGcmNonceSize);
    auto sealed = nonce.size() == crypto::kGcmNonceSize ? crypto::aesGcmSeal(*k, nonce, plain, magic()) : std::nullopt;
    if (!sealed) {
        if (error) *error = QStringLiteral("sealing failed");
        return std::nullopt;
    }
    return magic() + nonce + *sealed;
}

ProtectedRead FileProtection::open(const QByteArray& bytes) {
    bool unproven = false;
    return open(bytes, unproven);
}

ProtectedRead FileProtection::open(QByteArray bytes, bool& unprovenKeyFailed) {
    unprovenKeyFailed = false;
    if (!isSealed(bytes)) {
        ProtectedRead r;
        r.data = bytes;
        return r;
    }
    KeychainResult failure;
    KeyProblem problem = KeyProblem::none;
    const auto k = key(&failure, &problem);
    if (!k)
        return refused(ProtectedRead::Status::locked,
                       QStringLiteral("data key %1: %2").arg(keychainStatusText(failure.status), failure.message),
                       problem);
    const qsizetype header = magic().size() + crypto::kGcmNonceSize;
    const bool opened =
        crypto::aesGcmOpenInPlace(*k, bytes.mid(magic().size(), crypto::kGcmNonceSize), bytes, header, magic());
    QMutexLocker lock(&m_mutex);
    const bool sameKey = m_key == k;
    if (!opened) {
        if (sameKey && m_keyProven)
            return refused(ProtectedRead::Status::damaged, QStringLiteral("the data key does not open this file, "
                                                                          "though it is the key of the stored files"));
        unprovenKeyFailed = sameKey;
        return refused(ProtectedRead::Status::locked, QStringLiteral("the data key does not open this file"),
                       KeyProblem::otherKey);
    }
    if (sameKey && !m_keyProven) {
        m_keyProven = true;
        lock.unlock();
        recordCheck(*k);
    }
    ProtectedRead r;
    r.data = std::move(bytes);
    return r;
}

// True when the key opens a sealed file of the folder of `path` other than it.
bool FileProtection::keyOpensAnotherFile(const QString& path) {
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    for (const QFileInfo& other : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (other.absoluteFilePath() == info.absoluteFilePath()) continue;
        QFile file(other.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = file.readAll();
        if (isSealed(bytes) && open(bytes).ok()) return true;
    }
    return false;
}

ProtectedRead FileProtection::readFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) return refused(ProtectedRead::Status::notFound, QString());
    if (!file.open(QIODevice::ReadOnly)) return refused(ProtectedRead::Status::failed, file.errorString());
    // Read into pages asked for at once (a large list fills megabytes); what the file
    // grew by meanwhile follows.
    QByteArray bytes(qsizetype(std::max<qint64>(file.size(), 0)), Qt::Uninitialized);
    qint64 got = 0;
    if (readInParts(file.handle(), bytes.data(), bytes.size()) && file.seek(bytes.size())) {
        got = bytes.size();
    } else {
        got = bytes.isEmpty() ? 0 : file.read(bytes.data(), bytes.size());
    }
    if (got < 0) return refused(ProtectedRead::Status::failed, file.errorString());
    bytes.truncate(got);
    bytes += file.readAll();
    if (file.error() != QFileDevice::NoError) return refused(ProtectedRead::Status::failed, file.errorString());
    bool unprovenKeyFailed = false;
    ProtectedRead read = open(std::move(bytes), unprovenKeyFailed);
    // The key has not opened anything yet: another file of the folder tells a damaged
    // file from a key that belongs to other files. (The bytes were opened where they lay:
    // read them again.)
    if (unprovenKeyFailed && keyOpensAnotherFile(path)) {
        if (!file.seek(0)) return refused(ProtectedRead::Status::failed, file.errorString());
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) return refused(ProtectedRead::Status::failed, file.errorString());
        read = open(bytes);
    }
    return read;
}

bool FileProtection::writeFileFrom(QIODevice& source, const QString& path, QString* error, qint64 maximumBytes) {
    KeychainResult failure;
    const auto k = key(&failure);
    if (!k) {
        if (error) *error = QStringLiteral("data key %1: %2").arg(keychainStatusText(failure.status), failure.message);
        return false;
    }
    return paths::writeFileAtomicallyFrom(
        path,
        [&](const paths::ChunkWriter& write, QString* why) {
            const QByteArray nonce = crypto::randomBytes(crypto::kGcmNonceSize);
            crypto::AesGcmStream stream(true, *k, nonce, magic());
            if (nonce.size() != crypto::kGcmNonceSize || !stream.isValid()) {
                *why = QStringLiteral("sealing failed");
                return false;
            }
            const QByteArray header = magic() + nonce;
            if (!write(header.constData(), header.size())) return false;
            qint64 total = 0;
            while (true) {
                const QByteArray piece = source.read(kPieceBytes);
                if (piece.isEmpty()) {
                    if (source.atEnd() || source.bytesAvailable() == 0) break;
                    *why = source.errorString();
                    return false;
                }
                total += piece.size();
                if (maximumBytes >= 0 && total > maximumBytes) {
                    *why = QStringLiteral("more than %1 bytes").arg(maximumBytes);
                    return false;
                }
                const std::optional<QByteArray> sealed = stream.update(piece);
                if (!sealed) {
                    *why = QStringLiteral("sealing failed");
                    return false;
                }
                if (!write(sealed->constData(), sealed->size())) return false;
            }
            const std::optional<QByteArray> tag = stream.finish();
            if (!tag) {
                *why = QStringLiteral("sealing failed");
                return false;
            }
            return write(tag->constData(), tag->size());
        },
        error);
}

ProtectedRead FileProtection::readFileInto(const QString& path, QIODevice& target) {
    QFile file(path);
    if (!file.exists()) return refused(ProtectedRead::Status::notFound, QString());
    if (!file.open(QIODevice::ReadOnly)) return refused(ProtectedRead::Status::failed, file.errorString());
    return readFileInto(file, target);
}

ProtectedRead FileProtection::readFileInto(QFile& file, QIODevice& target) {
    const qsizetype header = magic().size() + crypto::kGcmNonceSize;
    const QByteArray start = file.read(header);
    auto copy = [&](const QByteArray& first, qint64 upTo, auto&& transform) -> bool {
        if (!first.isEmpty() && target.write(first) != first.size()) return false;
        qint64 left = upTo;
        while (left != 0) {
            const QByteArray piece = file.read(left < 0 ? kPieceBytes : std::min(left, kPieceBytes));
            if (piece.isEmpty()) return left < 0 && file.error() == QFileDevice::NoError;
            if (left > 0) left -= piece.size();
            const std::optional<QByteArray> out = transform(piece);
            if (!out || target.write(*out) != out->size()) return false;
        }
        return true;
    };
    if (!isSealed(start)) {
        // Written before files were protected: as it is.
        if (!copy(start, -1, [](const QByteArray& piece) { return std::optional(piece); }))
            return refused(ProtectedRead::Status::failed, file.errorString());
        return ProtectedRead{};
    }
    KeychainResult failure;
    KeyProblem problem = KeyProblem::none;
    const auto k = key(&failure, &problem);
    if (!k)
        return refused(ProtectedRead::Status::locked,
                       QStringLiteral("data key %1: %2").arg(keychainStatusText(failure.status), failure.message),
                       problem);
    const qint64 textSize = file.size() - header - crypto::kGcmTagSize;
    crypto::AesGcmStream stream(false, *k, start.mid(magic().size()), magic());
    bool opened = start.size() == header && textSize >= 0 && stream.isValid() &&
                  copy(QByteArray(), textSize, [&](const QByteArray& piece) { return stream.update(piece); });
    opened = opened && stream.finish(file.read(crypto::kGcmTagSize)).has_value();
    QMutexLocker lock(&m_mutex);
    const bool sameKey = m_key == k;
    if (!opened) {
        if (sameKey && m_keyProven)
            return refused(ProtectedRead::Status::damaged, QStringLiteral("the data key does not open this file, "
                                                                          "though it is the key of the stored files"));
        return refused(ProtectedRead::Status::locked, QStringLiteral("the data key does not open this file"),
                       KeyProblem::otherKey);
    }
    return ProtectedRead{};
}

bool FileProtection::writeFile(const QString& path, const QByteArray& plain, QString* error) {
    const auto sealed = seal(plain, error);
    return sealed && paths::writeFileAtomically(path, *sealed, error);
}

}  // namespace ts
