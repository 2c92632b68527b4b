#include "System/FileProtection/FileProtection.h"

#include "System/FileProtection/Crypto.h"
#include "System/Paths/Paths.h"

#include <QFile>

namespace ts {

namespace {

ProtectedRead refused(ProtectedRead::Status status, const QString& message) {
    ProtectedRead r;
    r.status = status;
    r.message = message;
    return r;
}

}  // namespace

FileProtection::FileProtection(Keychain& keychain, QString service, QString account)
    : m_keychain(keychain), m_service(std::move(service)), m_account(std::move(account)) {}

FileProtection& FileProtection::standard() {
    static FileProtection instance(Keychain::standard(), defaultService());
    return instance;
}

QString FileProtection::defaultService() { return bundleIdentifier() + QStringLiteral(".dataprotection"); }

const QByteArray& FileProtection::magic() {
    static const QByteArray m("TSPROT01");
    return m;
}

bool FileProtection::isSealed(const QByteArray& bytes) { return bytes.startsWith(magic()); }

std::optional<QByteArray> FileProtection::key(KeychainResult* failure) {
    QMutexLocker lock(&m_mutex);
    if (m_key) return m_key;
    KeychainRead stored = m_keychain.read(m_service, m_account);
    if (stored.notFound()) {
        // A new key only when the Keychain says for certain that there is none: a locked
        // or failing Keychain never leads to a second key (the first would be lost).
        const QByteArray fresh = crypto::randomBytes(crypto::kKeySize);
        if (fresh.size() != crypto::kKeySize) {
            if (failure) *failure = {KeychainStatus::failed, QStringLiteral("no random bytes for a data key")};
            return std::nullopt;
        }
        const KeychainResult saved = m_keychain.save(m_service, m_account, fresh);
        if (!saved.ok()) {
            if (failure) *failure = saved;
            return std::nullopt;
        }
        // Read it back: when another process created a key at the same time, its key wins.
        stored = m_keychain.read(m_service, m_account);
    }
    if (!stored.found()) {
        if (failure) *failure = stored;
        return std::nullopt;
    }
    if (stored.data.size() != crypto::kKeySize) {
        if (failure) *failure = {KeychainStatus::failed, QStringLiteral("the data key has the wrong size")};
        return std::nullopt;
    }
    m_key = stored.data;
    return m_key;
}

KeychainResult FileProtection::prepareKey() {
    KeychainResult failure;
    return key(&failure) ? KeychainResult{} : failure;
}

void FileProtection::forgetKey() {
    QMutexLocker lock(&m_mutex);
    m_key.reset();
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
    if (!plain)
        return refused(ProtectedRead::Status::locked, QStringLiteral("the data key does not open this file"));
    ProtectedRead r;
    r.data = std::move(*plain);
    return r;
}

ProtectedRead FileProtection::readFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) return refused(ProtectedRead::Status::notFound, QString());
    if (!file.open(QIODevice::ReadOnly)) return refused(ProtectedRead::Status::failed, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return refused(ProtectedRead::Status::failed, file.errorString());
    return open(bytes);
}

bool FileProtection::writeFile(const QString& path, const QByteArray& plain, QString* error) {
    const auto sealed = seal(plain, error);
    return sealed && paths::writeFileAtomically(path, *sealed, error);
}

}  // namespace ts
