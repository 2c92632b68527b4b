#include "System/Keychain/Keychain.h"

#include "System/Foundation/BundleIdentifier.h"
#include "System/Keychain/KeychainActivity.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtGlobal>
#include <atomic>

namespace ts {

QString keychainStatusText(KeychainStatus status) {
    switch (status) {
    case KeychainStatus::ok: return QStringLiteral("ok");
    case KeychainStatus::notFound: return QStringLiteral("not found");
    case KeychainStatus::locked: return QStringLiteral("locked");
    case KeychainStatus::unavailable: return QStringLiteral("unavailable");
    case KeychainStatus::failed: return QStringLiteral("failed");
    case KeychainStatus::pending: return QStringLiteral("pending");
    }
    return QString();
}

namespace {

QMutex sinkMutex;
std::function<void(const QString&)>& warningSink() {
    static std::function<void(const QString&)> sink;
    return sink;
}

// ---- the keychain thread ----------------------------------------------------------

// One thread, kept while calls come; never deleted, so that exit does not wait for a
// call that waits on a prompt.
QThreadPool& keychainPool() {
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        made->setObjectName(QStringLiteral("keychain"));
        return made;
    }();
    return *pool;
}

thread_local bool onKeychainThread = false;

// ---- the UI-thread check ----------------------------------------------------------

UiThreadCheck& uiThreadCheck() {
    static UiThreadCheck check(QStringLiteral("keychain"));
    return check;
}

}  // namespace

void KeychainThread::post(std::function<void()> work) {
    keychainPool().start([work = std::move(work)] {
        onKeychainThread = true;
        KeychainActivity::callStarted();
        work();
        KeychainActivity::callEnded();
    });
}

bool KeychainThread::isCurrent() { return onKeychainThread; }

bool Keychain::onUiThread() { return uiThreadCheck().onUiThread(); }

std::function<void(const QString&)> Keychain::setUiThreadCallHandler(std::function<void(const QString&)> handler) {
    return uiThreadCheck().setHandler(std::move(handler));
}

Keychain::UiThreadCallsAllowed::UiThreadCallsAllowed() : UiThreadCheck::Allowed(uiThreadCheck()) {}

void Keychain::checkNotOnUiThread(const char* call) {
    uiThreadCheck().check(call, &Keychain::warn, "TESSALY_KEYCHAIN_UI_CHECK");
}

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

Keychain::Keychain(std::function<std::shared_ptr<KeychainBackend>()> choose) : m_choose(std::move(choose)) {}

Keychain::~Keychain() {
    if (!KeychainThread::isCurrent()) KeychainThread::run([] {}).waitForFinished();
}

Keychain& Keychain::standard() {
    // Never destroyed: exit does not wait for a call that waits on a keyring prompt.
    static Keychain* instance =
        new Keychain(std::function<std::shared_ptr<KeychainBackend>()>(&Keychain::makeDefaultBackend));
    return *instance;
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
    if (!m_backend && m_choose) {
        checkNotOnUiThread("backend choice");
        m_backend = m_choose();
    }
    return m_backend;
}

namespace {
// Tells the window how the keyring answered.
template <typename R>
R told(R answer) {
    KeychainActivity::answered(answer.status, answer.message);
    return answer;
}
}  // namespace

KeychainRead Keychain::read(const QString& service, const QString& account) const {
    checkNotOnUiThread("read");
    return told(backend()->read(service, account));
}

void Keychain::remember(const std::pair<QString, QString>& item, const KeychainRead& answer) const {
    QMutexLocker lock(&m_cacheMutex);
    ++m_cacheGeneration;
    m_cache[item] = answer;
}

bool Keychain::isCached(const QString& service, const QString& account) const {
    QMutexLocker lock(&m_cacheMutex);
    return m_cache.count({service, account}) > 0;
}

quint64 Keychain::cacheGeneration() const {
    QMutexLocker lock(&m_cacheMutex);
    return m_cacheGeneration;
}

KeychainRead Keychain::cachedRead(const QString& service, const QString& account) const {
    const std::pair<QString, QString> item{service, account};
    quint64 generation = 0;
    {
        QMutexLocker lock(&m_cacheMutex);
        if (auto it = m_cache.find(item); it != m_cache.end()) return it->second;
        generation = m_cacheGeneration;
    }
    if (onUiThread()) {
        KeychainThread::post([this, service, account] {
            if (cachedRead(service, account).isError()) return;
            KeychainActivity::itemArrived();
        });
        return keychainAnswer<KeychainRead>(KeychainStatus::pending, QStringLiteral("waiting for the keyring"));
    }
    KeychainRead answer = read(service, account);
    if (answer.isError()) return answer;
    QMutexLocker lock(&m_cacheMutex);
    if (generation == m_cacheGeneration) {
        m_cache[item] = answer;
        ++m_cacheGeneration;
    }
    return answer;
}

KeychainResult Keychain::save(const QString& service, const QString& account, const QByteArray& secret) const {
    checkNotOnUiThread("save");
    const KeychainResult result = told(backend()->save(service, account, secret));
    // What memory answers next is what the keychain holds now.
    if (result.ok()) {
        KeychainRead saved;
        saved.data = secret;
        remember({service, account}, saved);
    } else {
        forget([&](const auto& item) { return item.first == service && item.second == account; });
    }
    return result;
}

KeychainResult Keychain::remove(const QString& service, const QString& account) const {
    checkNotOnUiThread("remove");
    const KeychainResult result = told(backend()->remove(service, account));
    if (result.isError())
        forget([&](const auto& item) { return item.first == service && item.second == account; });
    else
        remember({service, account}, keychainAnswer<KeychainRead>(KeychainStatus::notFound));
    return result;
}

KeychainResult Keychain::removeAll(const QString& service) const {
    checkNotOnUiThread("removeAll");
    const KeychainResult result = told(backend()->removeAll(service));
    forget([&](const auto& item) { return item.first == service; });
    return result;
}

KeychainAccounts Keychain::accounts(const QString& service) const {
    checkNotOnUiThread("accounts");
    return told(backend()->accounts(service));
}

QFuture<KeychainRead> Keychain::readAsync(const QString& service, const QString& account) const {
    return KeychainThread::run([this, service, account] { return read(service, account); });
}

QFuture<KeychainResult> Keychain::saveAsync(const QString& service, const QString& account,
                                            const QByteArray& secret) const {
    return KeychainThread::run([this, service, account, secret] { return save(service, account, secret); });
}

QFuture<KeychainResult> Keychain::removeAsync(const QString& service, const QString& account) const {
    return KeychainThread::run([this, service, account] { return remove(service, account); });
}

QFuture<KeychainResult> Keychain::removeAllAsync(const QString& service) const {
    return KeychainThread::run([this, service] { return removeAll(service); });
}

QFuture<KeychainAccounts> Keychain::accountsAsync(const QString& service) const {
    return KeychainThread::run([this, service] { return accounts(service); });
}

void Keychain::saveInBackground(const QString& service, const QString& account, const QByteArray& secret,
                                std::function<void(const KeychainResult&)> failed) const {
    KeychainRead now;
    now.data = secret;
    remember({service, account}, now);
    // Straight to the backend: the answer kept above (or a later one) stays in memory.
    KeychainThread::post([this, service, account, secret, failed = std::move(failed)] {
        const KeychainResult saved = told(backend()->save(service, account, secret));
        if (saved.ok()) return;
        warn(QStringLiteral("A keychain item could not be saved (%1)").arg(keychainStatusText(saved.status)));
        forget([&](const auto& item) { return item.first == service && item.second == account; });
        cachedRead(service, account);  // what the keychain holds now
        KeychainActivity::itemArrived();
        if (failed) failed(saved);
    });
}

void Keychain::removeInBackground(const QString& service, const QString& account) const {
    remember({service, account}, keychainAnswer<KeychainRead>(KeychainStatus::notFound));
    KeychainThread::post([this, service, account] {
        const KeychainResult removed = told(backend()->remove(service, account));
        if (!removed.isError()) return;
        warn(QStringLiteral("A keychain item could not be deleted (%1)").arg(keychainStatusText(removed.status)));
        forget([&](const auto& item) { return item.first == service && item.second == account; });
        cachedRead(service, account);
        KeychainActivity::itemArrived();
    });
}

QString bundleIdentifier() {
    const QString value = Preferences::standard().stringValue(QStringLiteral("ts_bundle_identifier"), QString());
    return value.trimmed().isEmpty() ? QString::fromLatin1(kDefaultBundleIdentifier) : value.trimmed();
}

}  // namespace ts
