#include "System/Keychain/Keychain.h"

#include "System/Foundation/BundleIdentifier.h"

#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"

#include <QDir>
#include <QtGlobal>

namespace ts {

QString keychainStatusText(KeychainStatus status) {
    switch (status) {
    case KeychainStatus::ok: return QStringLiteral("ok");
    case KeychainStatus::notFound: return QStringLiteral("not found");
    case KeychainStatus::locked: return QStringLiteral("locked");
    case KeychainStatus::unavailable: return QStringLiteral("unavailable");
    case KeychainStatus::failed: return QStringLiteral("failed");
    }
    return QString();
}

namespace {

QMutex sinkMutex;
std::function<void(const QString&)>& warningSink() {
    static std::function<void(const QString&)> sink;
    return sink;
}

}  // namespace

// ---- in memory --------------------------------------------------------------

std::optional<KeychainResult> MemoryKeychainBackend::refusal() const {
    if (m_locked) return keychainAnswer(KeychainStatus::locked, QStringLiteral("the keychain is locked"));
    if (m_failing) return keychainAnswer(KeychainStatus::failed, QStringLiteral("the keychain failed"));
    return std::nullopt;
}

void MemoryKeychainBackend::setLocked(bool locked) {
    QMutexLocker lock(&m_mutex);
    m_locked = locked;
}

void MemoryKeychainBackend::setFailing(bool failing) {
    QMutexLocker lock(&m_mutex);
    m_failing = failing;
}

KeychainRead MemoryKeychainBackend::read(const QString& service, const QString& account) {
    QMutexLocker lock(&m_mutex);
    if (auto r = refusal()) return keychainAnswer<KeychainRead>(r->status, r->message);
    const auto it = m_items.find({service, account});
    if (it == m_items.end()) return keychainAnswer<KeychainRead>(KeychainStatus::notFound);
    KeychainRead r;
    r.data = it->second;
    return r;
}

KeychainResult MemoryKeychainBackend::save(const QString& service, const QString& account, const QByteArray& secret) {
    QMutexLocker lock(&m_mutex);
    if (auto r = refusal()) return *r;
    m_items[{service, account}] = secret;
    return {};
}

KeychainResult MemoryKeychainBackend::remove(const QString& service, const QString& account) {
    QMutexLocker lock(&m_mutex);
    if (auto r = refusal()) return *r;
    return m_items.erase({service, account}) ? KeychainResult{} : keychainAnswer(KeychainStatus::notFound);
}

KeychainResult MemoryKeychainBackend::removeAll(const QString& service) {
    QMutexLocker lock(&m_mutex);
    if (auto r = refusal()) return *r;
    std::erase_if(m_items, [&](const auto& item) { return item.first.first == service; });
    return {};
}

KeychainAccounts MemoryKeychainBackend::accounts(const QString& service) {
    QMutexLocker lock(&m_mutex);
    if (auto r = refusal()) return keychainAnswer<KeychainAccounts>(r->status, r->message);
    KeychainAccounts r;
    for (const auto& [key, value] : m_items)
        if (key.first == service) r.accounts.append(key.second);
    r.accounts.sort();
    return r;
}

// ---- the facade -----------------------------------------------------------------

Keychain::Keychain(std::shared_ptr<KeychainBackend> backend) : m_backend(std::move(backend)) {}

Keychain& Keychain::standard() {
    static Keychain instance(makeDefaultBackend());  // thread-safe one-time initialisation
    return instance;
}

std::shared_ptr<MemoryKeychainBackend> Keychain::useInMemoryForTesting() {
    auto backend = std::make_shared<MemoryKeychainBackend>();
    standard().setBackend(backend);
    return backend;
}

namespace {
QString keychainFilePath() { return QDir(paths::dataFolder()).filePath(QStringLiteral("keychain.json")); }
}  // namespace

std::vector<std::shared_ptr<KeychainBackend>> Keychain::otherBackends(const std::shared_ptr<KeychainBackend>& chosen) {
    std::vector<std::shared_ptr<KeychainBackend>> others;
    if (!chosen || std::dynamic_pointer_cast<MemoryKeychainBackend>(chosen)) return others;
    if (!std::dynamic_pointer_cast<FileKeychainBackend>(chosen))
        others.push_back(std::make_shared<FileKeychainBackend>(keychainFilePath()));
    if (!std::dynamic_pointer_cast<SecretServiceKeychainBackend>(chosen) && SecretServiceKeychainBackend::isAvailable())
        others.push_back(std::make_shared<SecretServiceKeychainBackend>());
    return others;
}

std::shared_ptr<KeychainBackend> Keychain::makeDefaultBackend() {
    const QString forced = qEnvironmentVariable("TESSALY_KEYCHAIN");
    const QString filePath = keychainFilePath();
    if (forced == u"memory") return std::make_shared<MemoryKeychainBackend>();
    if (forced == u"file") return std::make_shared<FileKeychainBackend>(filePath);
    if (forced == u"secret-service" || SecretServiceKeychainBackend::isAvailable())
        return std::make_shared<SecretServiceKeychainBackend>();
    warn(QStringLiteral("No Secret Service on the session bus; secrets are kept in the private file %1").arg(filePath));
    return std::make_shared<FileKeychainBackend>(filePath);
}

void Keychain::setWarningSink(std::function<void(const QString&)> sink) {
    QMutexLocker lock(&sinkMutex);
    warningSink() = std::move(sink);
}

void Keychain::warn(const QString& message) {
    std::function<void(const QString&)> sink;
    {
        QMutexLocker lock(&sinkMutex);
        sink = warningSink();
    }
    if (sink)
        sink(message);
    else
        qWarning("%s", qUtf8Printable(message));
}

void Keychain::setBackend(std::shared_ptr<KeychainBackend> backend) {
    {
        QMutexLocker lock(&m_mutex);
        m_backend = std::move(backend);
    }
    forget([](const auto&) { return true; });
}

void Keychain::forget(const std::function<bool(const std::pair<QString, QString>&)>& which) const {
    QMutexLocker lock(&m_cacheMutex);
    ++m_cacheGeneration;
    std::erase_if(m_cache, [&](const auto& entry) { return which(entry.first); });
}

std::shared_ptr<KeychainBackend> Keychain::backend() const {
    QMutexLocker lock(&m_mutex);
    return m_backend;
}

KeychainRead Keychain::read(const QString& service, const QString& account) const {
    return backend()->read(service, account);
}

KeychainRead Keychain::cachedRead(const QString& service, const QString& account) const {
    const std::pair<QString, QString> item{service, account};
    quint64 generation = 0;
    {
        QMutexLocker lock(&m_cacheMutex);
        if (auto it = m_cache.find(item); it != m_cache.end()) return it->second;
        generation = m_cacheGeneration;
    }
    KeychainRead answer = read(service, account);
    if (answer.isError()) return answer;
    QMutexLocker lock(&m_cacheMutex);
    if (generation == m_cacheGeneration) m_cache[item] = answer;
    return answer;
}

KeychainResult Keychain::save(const QString& service, const QString& account, const QByteArray& secret) const {
    const KeychainResult result = backend()->save(service, account, secret);
    forget([&](const auto& item) { return item.first == service && item.second == account; });
    return result;
}

KeychainResult Keychain::remove(const QString& service, const QString& account) const {
    const KeychainResult result = backend()->remove(service, account);
    forget([&](const auto& item) { return item.first == service && item.second == account; });
    return result;
}

KeychainResult Keychain::removeAll(const QString& service) const {
    const KeychainResult result = backend()->removeAll(service);
    forget([&](const auto& item) { return item.first == service; });
    return result;
}

KeychainAccounts Keychain::accounts(const QString& service) const { return backend()->accounts(service); }

QString bundleIdentifier() {
    const QString value = Preferences::standard().stringValue(QStringLiteral("ts_bundle_identifier"), QString());
    return value.trimmed().isEmpty() ? QString::fromLatin1(kDefaultBundleIdentifier) : value.trimmed();
}

}  // namespace ts
