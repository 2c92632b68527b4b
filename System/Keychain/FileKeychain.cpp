#include "System/Keychain/Keychain.h"

#include "System/Paths/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

// The file holds {"service": {"account": "<Base64 of the secret>"}}.

namespace ts {

namespace {

KeychainResult failure(const QString& message) { return keychainAnswer(KeychainStatus::failed, message); }

}  // namespace

FileKeychainBackend::FileKeychainBackend(QString filePath) : m_path(std::move(filePath)) {}

// Runs f with the in-process mutex and a lock file held, so that two processes sharing
// the file never lose each other's changes. Only changes take the lock file: the file is
// replaced by a rename, so a read sees either the old or the new file whole.
template <typename F>
auto FileKeychainBackend::locked(F&& f) const {
    QMutexLocker lock(&m_mutex);
    using R = decltype(f());
    if (!paths::ensurePrivateFolder(QFileInfo(m_path).absolutePath()))
        return keychainAnswer<R>(KeychainStatus::unavailable,
                                 QStringLiteral("cannot create the folder of %1").arg(m_path));
    QLockFile fileLock(m_path + QStringLiteral(".lock"));
    fileLock.setStaleLockTime(10000);
    if (!fileLock.tryLock(10000))
        return keychainAnswer<R>(KeychainStatus::failed, QStringLiteral("cannot lock %1").arg(m_path));
    return f();
}

KeychainResult FileKeychainBackend::load(Items& items) const {
    items.clear();
    QFile file(m_path);
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("cannot read %1: %2").arg(m_path, file.errorString()));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject()) return failure(QStringLiteral("%1 is not a keychain file").arg(m_path));
    const QJsonObject services = doc.object();
    for (auto s = services.begin(); s != services.end(); ++s) {
        if (!s.value().isObject()) return failure(QStringLiteral("%1 is not a keychain file").arg(m_path));
        const QJsonObject accounts = s.value().toObject();
        for (auto a = accounts.begin(); a != accounts.end(); ++a) {
            if (!a.value().isString()) return failure(QStringLiteral("%1 is not a keychain file").arg(m_path));
            auto decoded = QByteArray::fromBase64Encoding(a.value().toString().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) return failure(QStringLiteral("%1 is not a keychain file").arg(m_path));
            items[s.key()][a.key()] = *decoded;
        }
    }
    return {};
}

KeychainResult FileKeychainBackend::store(const Items& items) const {
    QJsonObject services;
    for (const auto& [service, accounts] : items) {
        if (accounts.empty()) continue;
        QJsonObject o;
        for (const auto& [account, secret] : accounts) o.insert(account, QString::fromLatin1(secret.toBase64()));
        services.insert(service, o);
    }
    QString error;
    if (!paths::writeFileAtomically(m_path, QJsonDocument(services).toJson(QJsonDocument::Compact), &error))
        return failure(QStringLiteral("cannot write %1: %2").arg(m_path, error));
    return {};
}

KeychainRead FileKeychainBackend::read(const QString& service, const QString& account) {
    QMutexLocker lock(&m_mutex);
    return [&] {
        Items items;
        if (auto loaded = load(items); !loaded.ok()) return keychainAnswer<KeychainRead>(loaded.status, loaded.message);
        const auto s = items.find(service);
        if (s == items.end() || !s->second.count(account))
            return keychainAnswer<KeychainRead>(KeychainStatus::notFound);
        KeychainRead r;
        r.data = s->second.at(account);
        return r;
    }();
}

KeychainResult FileKeychainBackend::save(const QString& service, const QString& account, const QByteArray& secret) {
    return locked([&] {
        Items items;
        if (auto loaded = load(items); !loaded.ok()) return loaded;
        items[service][account] = secret;
        return store(items);
    });
}

KeychainResult FileKeychainBackend::remove(const QString& service, const QString& account) {
    return locked([&] {
        Items items;
        if (auto loaded = load(items); !loaded.ok()) return loaded;
        auto s = items.find(service);
        if (s == items.end() || !s->second.erase(account)) return keychainAnswer(KeychainStatus::notFound);
        return store(items);
    });
}

KeychainResult FileKeychainBackend::removeAll(const QString& service) {
    return locked([&] {
        Items items;
        if (auto loaded = load(items); !loaded.ok()) return loaded;
        if (!items.erase(service)) return KeychainResult{};
        return store(items);
    });
}

KeychainAccounts FileKeychainBackend::accounts(const QString& service) {
    QMutexLocker lock(&m_mutex);
    return [&] {
        Items items;
        if (auto loaded = load(items); !loaded.ok())
            return keychainAnswer<KeychainAccounts>(loaded.status, loaded.message);
        KeychainAccounts r;
        if (auto s = items.find(service); s != items.end())
            for (const auto& [account, secret] : s->second) r.accounts.append(account);
        r.accounts.sort();
        return r;
    }();
}

}  // namespace ts
