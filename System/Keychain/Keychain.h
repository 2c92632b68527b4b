#pragma once
// Secret items keyed by (service, account) holding bytes: the Linux stand-in for
// generic-password Keychain items.
//
//   ts::Keychain& keychain = ts::Keychain::standard();
//   ts::KeychainRead r = keychain.read(service, account);
//   if (r.found()) use(r.data); else if (r.notFound()) ...; else showError(r.message);
//
// A locked or failing store answers with an error (locked, unavailable, failed),
// never with "not found". A save replaces the old secret atomically: when it fails,
// the old secret is still there.
//
// Backends: the Secret Service (libsecret) when the session bus offers one; otherwise a
// 0600 file under the data folder (one warning is logged); an in-memory store for tests.
// $TESSALY_KEYCHAIN ("secret-service", "file" or "memory") forces one backend.
#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ts {

enum class KeychainStatus {
    ok,
    notFound,
    locked,       // the store exists but is locked; nothing can be read or written now
    unavailable,  // no store can be reached
    failed,       // the store answered with an error
};

QString keychainStatusText(KeychainStatus status);

struct KeychainResult {
    KeychainStatus status = KeychainStatus::ok;
    QString message;  // why it failed, for logs; never holds a secret

    bool ok() const { return status == KeychainStatus::ok; }
    bool notFound() const { return status == KeychainStatus::notFound; }
    // Locked, unavailable or failed: the store could not answer.
    bool isError() const { return !ok() && !notFound(); }
};

struct KeychainRead : KeychainResult {
    QByteArray data;  // the secret when found()
    bool found() const { return ok(); }
};

struct KeychainAccounts : KeychainResult {
    QStringList accounts;  // sorted
};

// A result of type R (KeychainResult, KeychainRead, KeychainAccounts) with the status.
template <typename R = KeychainResult>
R keychainAnswer(KeychainStatus status, const QString& message = {}) {
    R r;
    r.status = status;
    r.message = message;
    return r;
}

// One way of keeping the items. Implementations are safe to call from any thread.
class KeychainBackend {
public:
    virtual ~KeychainBackend() = default;
    virtual QString name() const = 0;
    virtual KeychainRead read(const QString& service, const QString& account) = 0;
    virtual KeychainResult save(const QString& service, const QString& account, const QByteArray& secret) = 0;
    // notFound when there was no such item.
    virtual KeychainResult remove(const QString& service, const QString& account) = 0;
    // ok also when the service had no items.
    virtual KeychainResult removeAll(const QString& service) = 0;
    virtual KeychainAccounts accounts(const QString& service) = 0;
};

// Items in memory, for tests. It can act locked or failing to show how callers cope.
class MemoryKeychainBackend : public KeychainBackend {
public:
    // The name tells two stand-ins apart in tests of several backends.
    explicit MemoryKeychainBackend(QString name = QStringLiteral("memory")) : m_name(std::move(name)) {}
    QString name() const override { return m_name; }
    KeychainRead read(const QString& service, const QString& account) override;
    KeychainResult save(const QString& service, const QString& account, const QByteArray& secret) override;
    KeychainResult remove(const QString& service, const QString& account) override;
    KeychainResult removeAll(const QString& service) override;
    KeychainAccounts accounts(const QString& service) override;

    // While locked every call answers `locked`; while failing every call answers `failed`.
    void setLocked(bool locked);
    void setFailing(bool failing);

private:
    std::optional<KeychainResult> refusal() const;
    QString m_name;
    mutable QMutex m_mutex;
    std::map<std::pair<QString, QString>, QByteArray> m_items;
    bool m_locked = false;
    bool m_failing = false;
};

// Items in one JSON file (mode 0600, written atomically), for machines without a
// Secret Service. A file that cannot be read is never overwritten: calls fail instead.
class FileKeychainBackend : public KeychainBackend {
public:
    explicit FileKeychainBackend(QString filePath);
    QString filePath() const { return m_path; }
    QString name() const override { return QStringLiteral("file"); }
    KeychainRead read(const QString& service, const QString& account) override;
    KeychainResult save(const QString& service, const QString& account, const QByteArray& secret) override;
    KeychainResult remove(const QString& service, const QString& account) override;
    KeychainResult removeAll(const QString& service) override;
    KeychainAccounts accounts(const QString& service) override;

private:
    using Items = std::map<QString, std::map<QString, QByteArray>>;
    KeychainResult load(Items& items) const;
    KeychainResult store(const Items& items) const;
    template <typename F>
    auto locked(F&& f) const;
    QString m_path;
    mutable QMutex m_mutex;
};

// Items of the Secret Service (gnome-keyring, KWallet...) through libsecret, in its
// default collection, with the attributes "service" and "account".
class SecretServiceKeychainBackend : public KeychainBackend {
public:
    SecretServiceKeychainBackend();
    ~SecretServiceKeychainBackend() override;
    // True when this build has libsecret and the session bus offers org.freedesktop.secrets.
    static bool isAvailable();
    QString name() const override { return QStringLiteral("secret-service"); }
    KeychainRead read(const QString& service, const QString& account) override;
    KeychainResult save(const QString& service, const QString& account, const QByteArray& secret) override;
    KeychainResult remove(const QString& service, const QString& account) override;
    KeychainResult removeAll(const QString& service) override;
    KeychainAccounts accounts(const QString& service) override;

private:
    QMutex m_mutex;
};

// The entry point every caller uses: forwards to one backend, which can be swapped.
class Keychain {
public:
    explicit Keychain(std::shared_ptr<KeychainBackend> backend);

    // The process-wide instance. Its backend is chosen on first use (see above).
    static Keychain& standard();
    // Puts a fresh in-memory backend behind standard() and returns it (tests).
    static std::shared_ptr<MemoryKeychainBackend> useInMemoryForTesting();

    // The backend the environment calls for: $TESSALY_KEYCHAIN, else the Secret Service
    // when the session bus has one, else the file "keychain.json" in the data folder.
    static std::shared_ptr<KeychainBackend> makeDefaultBackend();
    // The real backends other than `chosen` that can be reached now (the private file,
    // and the Secret Service when the session bus offers one): where an earlier start
    // may have kept an item. None when `chosen` is the in-memory backend.
    static std::vector<std::shared_ptr<KeychainBackend>> otherBackends(const std::shared_ptr<KeychainBackend>& chosen);

    // Where warnings of this layer go (the application's logger); qWarning until set.
    static void setWarningSink(std::function<void(const QString&)> sink);
    static void warn(const QString& message);

    void setBackend(std::shared_ptr<KeychainBackend> backend);
    std::shared_ptr<KeychainBackend> backend() const;

    KeychainRead read(const QString& service, const QString& account) const;
    // read() answered from memory once the item was read: found and not-found answers
    // are kept until the item changes through this Keychain or the backend is swapped;
    // errors are never kept. Items changed by another process are not seen.
    KeychainRead cachedRead(const QString& service, const QString& account) const;
    KeychainResult save(const QString& service, const QString& account, const QByteArray& secret) const;
    KeychainResult remove(const QString& service, const QString& account) const;
    KeychainResult removeAll(const QString& service) const;
    KeychainAccounts accounts(const QString& service) const;

private:
    void forget(const std::function<bool(const std::pair<QString, QString>&)>& which) const;

    mutable QMutex m_mutex;
    std::shared_ptr<KeychainBackend> m_backend;
    // Guards the answers kept by cachedRead() and their generation, which every change
    // moves on, so a read that raced with a change keeps nothing.
    mutable QMutex m_cacheMutex;
    mutable std::map<std::pair<QString, QString>, KeychainRead> m_cache;
    mutable quint64 m_cacheGeneration = 0;
};

// The application's bundle identifier: the setting "ts_bundle_identifier" of the standard
// preferences, "app.tessaly.Tessaly" by default. The Keychain service of the application's
// secrets is this identifier.
QString bundleIdentifier();

}  // namespace ts
