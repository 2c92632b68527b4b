#include "System/FileProtection/FileProtection.h"

#include "System/FileProtection/Crypto.h"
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

namespace ts {

namespace {

constexpr int kRetryMsecs = 2000;

ProtectedRead refused(ProtectedRead::Status status, const QString& message) {
    ProtectedRead r;
    r.status = status;
    r.message = message;
    return r;
}

}  // namespace

FileProtection::FileProtection(Keychain& keychain, QString service, QString account, Options options)
    : m_keychain(keychain),
      m_service(std::move(service)),
      m_account(std::move(account)),
      m_options(std::move(options)) {}

FileProtection::~FileProtection() {
    // A load queued on the keychain thread uses this instance until it ends.
    QMutexLocker lock(&m_mutex);
    while (m_loading) m_loadEnded.wait(&m_mutex);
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

std::optional<QByteArray> FileProtection::findOrMakeKey(KeychainResult* failure) {
    auto fail = [failure](KeychainStatus status, const QString& message) {
        if (failure) *failure = keychainAnswer(status, message);
        return std::nullopt;
    };
    const std::shared_ptr<KeychainBackend> main = m_keychain.backend();
    const QString recorded = m_options.record ? m_options.record->stringValue(recordKey(), QString()) : QString();
    auto record = [this](const QString& name) {
        if (m_options.record && m_options.record->stringValue(recordKey(), QString()) != name)
            m_options.record->set(recordKey(), name);
    };

    std::optional<KeychainRead> refusal;
    for (const auto& place : places()) {
        const KeychainRead stored = place->read(m_service, m_account);
        if (stored.found()) {
            if (stored.data.size() != crypto::kKeySize)
                return fail(KeychainStatus::failed, QStringLiteral("the data key has the wrong size"));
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
    }
    if (refusal) return fail(refusal->status, refusal->message);
    if (m_options.sealedFilesExist && m_options.sealedFilesExist())
        return fail(KeychainStatus::locked,
                    QStringLiteral("protected files exist, but no keychain holds their data key"));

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
    return stored.data;
}

std::optional<QByteArray> FileProtection::loadKey(KeychainResult* failure) {
    QMutexLocker loading(&m_loadMutex);
    {
        QMutexLocker lock(&m_mutex);
        if (m_key) return m_key;
    }
    KeychainResult why;
    std::optional<QByteArray> found = findOrMakeKey(&why);
    KeychainActivity::answered(found ? KeychainStatus::ok : why.status, why.message);
    if (failure) *failure = why;
    if (!found) return std::nullopt;
    QMutexLocker lock(&m_mutex);
    m_key = found;
    m_keyProven = false;
    return m_key;
}

void FileProtection::startBackgroundLoad() {
    QMutexLocker lock(&m_mutex);
    // After a failed load (a locked keyring) the next try waits a moment, so that
    // a burst of reads does not ask the keyring, and perhaps the user, again and again.
    if (m_key || m_loading || !m_retryAfter.hasExpired()) return;
    m_loading = true;
    // On the keychain thread, behind the calls queued before: one prompt at a time.
    KeychainThread::post([this] {
        const bool loaded = loadKey(nullptr).has_value();
        std::vector<std::function<void()>> listeners;
        {
            QMutexLocker lock(&m_mutex);
            m_retryAfter.setRemainingTime(loaded ? 0 : kRetryMsecs);
            if (loaded) listeners = m_listeners;
        }
        for (const auto& listener : listeners) listener();
        QMutexLocker lock(&m_mutex);
        m_loading = false;
        m_loadEnded.wakeAll();
    });
}

std::optional<QByteArray> FileProtection::key(KeychainResult* failure) {
    {
        QMutexLocker lock(&m_mutex);
        if (m_key) return m_key;
    }
    const QCoreApplication* app = QCoreApplication::instance();
    if (m_loadInBackground && app && QThread::currentThread() == app->thread()) {
        startBackgroundLoad();
        QMutexLocker lock(&m_mutex);
        if (m_key) return m_key;
        if (failure) *failure = keychainAnswer(KeychainStatus::locked, QStringLiteral("the data key is being loaded"));
        return std::nullopt;
    }
    return loadKey(failure);
}

KeychainResult FileProtection::prepareKey() {
    KeychainResult failure;
    return key(&failure) ? KeychainResult{} : failure;
}

void FileProtection::forgetKey() {
    QMutexLocker lock(&m_mutex);
    m_key.reset();
    m_keyProven = false;
    m_retryAfter.setRemainingTime(0);
}

void FileProtection::eraseKey() {
    Keychain::checkNotOnUiThread("data key erase");
    QMutexLocker loading(&m_loadMutex);
    for (const auto& place : places()) place->remove(m_service, m_account);
    if (m_options.record) m_options.record->remove(recordKey());
    forgetKey();
}

void FileProtection::addKeyListener(std::function<void()> listener) {
    QMutexLocker lock(&m_mutex);
    m_listeners.push_back(std::move(listener));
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

ProtectedRead FileProtection::open(const QByteArray& bytes, bool& unprovenKeyFailed) {
    unprovenKeyFailed = false;
    if (!isSealed(bytes)) {
        ProtectedRead r;
        r.data = bytes;
        return r;
    }
    KeychainResult failure;
    const auto k = key(&failure);
    if (!k)
        return refused(ProtectedRead::Status::locked,
                       QStringLiteral("data key %1: %2").arg(keychainStatusText(failure.status), failure.message));
    const qsizetype header = magic().size() + crypto::kGcmNonceSize;
    auto plain = crypto::aesGcmOpen(*k, bytes.mid(magic().size(), crypto::kGcmNonceSize), bytes.mid(header), magic());
    QMutexLocker lock(&m_mutex);
    const bool sameKey = m_key == k;
    if (!plain) {
        if (sameKey && m_keyProven)
            return refused(ProtectedRead::Status::damaged,
                           QStringLiteral("the data key opens other files but not this one"));
        unprovenKeyFailed = sameKey;
        return refused(ProtectedRead::Status::locked, QStringLiteral("the data key does not open this file"));
    }
    if (sameKey) m_keyProven = true;
    ProtectedRead r;
    r.data = std::move(*plain);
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
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return refused(ProtectedRead::Status::failed, file.errorString());
    bool unprovenKeyFailed = false;
    ProtectedRead read = open(bytes, unprovenKeyFailed);
    // The key has not opened anything yet: another file of the folder tells a damaged
    // file from a key that belongs to other files.
    if (unprovenKeyFailed && keyOpensAnotherFile(path)) read = open(bytes);
    return read;
}

bool FileProtection::writeFile(const QString& path, const QByteArray& plain, QString* error) {
    const auto sealed = seal(plain, error);
    return sealed && paths::writeFileAtomically(path, *sealed, error);
}

}  // namespace ts
