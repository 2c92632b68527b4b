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
//
// The UI thread never waits on the keychain (a locked keyring asks the user, for as long
// as the user takes): the synchronous calls are for the keychain thread, and the UI
// thread uses the ...Async calls, which run there and resume the caller with the answer:
//
//   const ts::KeychainRead r = co_await keychain.readAsync(service, account);
#include "System/Foundation/UiThreadCheck.h"

#include <QByteArray>
#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QMutex>
#include <QPromise>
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
    pending,      // not answered yet: the item is being read on the keychain thread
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
    // Once the keyring stayed locked (a prompt was cancelled), calls that would ask the
    // user again answer `locked` at once, until this is called (the user's "Try Again").
    static void allowPrompts();
    QString name() const override { return QStringLiteral("secret-service"); }
    KeychainRead read(const QString& service, const QString& account) override;
    KeychainResult save(const QString& service, const QString& account, const QByteArray& secret) override;
    KeychainResult remove(const QString& service, const QString& account) override;
    KeychainResult removeAll(const QString& service) override;
    KeychainAccounts accounts(const QString& service) override;

private:
    QMutex m_mutex;
};

// The one thread every keychain call of the application runs on, one call at a time in
// the order they were made: a keyring prompt is asked once, and a save is seen by the
// reads queued after it. It is never waited for at exit (a prompt may be open).
class KeychainThread {
public:
    // Queues `work` there.
    static void post(std::function<void()> work);
    // Queues `work` there; the future (awaitable with co_await) holds its result.
    template <typename F>
    static auto run(F work) -> QFuture<std::invoke_result_t<F>>;
    static bool isCurrent();
};

template <typename F>
auto KeychainThread::run(F work) -> QFuture<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    post([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<R>)
                work();
            else
                promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// The entry point every caller uses: forwards to one backend, which can be swapped.
class Keychain {
public:
    explicit Keychain(std::shared_ptr<KeychainBackend> backend);
    // A keychain whose backend is made by `choose` on first use, on the thread that first
    // needs it (asking the session bus for a Secret Service is a D-Bus call).
    explicit Keychain(std::function<std::shared_ptr<KeychainBackend>()> choose);
    // Waits for the calls queued on the keychain thread so far: none of them outlives it.
    ~Keychain();
    Keychain(const Keychain&) = delete;
    Keychain& operator=(const Keychain&) = delete;

    // The process-wide instance, never destroyed. Its backend is chosen on first use (see above).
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

    // The UI thread is the main thread of an application with windows. A synchronous call
    // made there is reported to the handler (the tests fail on it); without one, a warning
    // is logged once per kind of call, and $TESSALY_KEYCHAIN_UI_CHECK=fatal stops the program.
    static bool onUiThread();
    // Returns the handler it replaces.
    static std::function<void(const QString& call)> setUiThreadCallHandler(
        std::function<void(const QString& call)> handler);
    // While one lives, the UI thread counts as a worker: tests of the synchronous calls
    // and of the logic the keychain thread runs drive them on the test's own thread.
    class UiThreadCallsAllowed : public UiThreadCheck::Allowed {
    public:
        UiThreadCallsAllowed();
    };
    // Reports a synchronous call on the UI thread (see above); the layers beside this one
    // that reach a backend themselves call it too.
    static void checkNotOnUiThread(const char* call);

    void setBackend(std::shared_ptr<KeychainBackend> backend);
    std::shared_ptr<KeychainBackend> backend() const;

    // Synchronous calls: for the keychain thread and other workers (see above).
    KeychainRead read(const QString& service, const QString& account) const;
    // read() answered from memory once the item was read: found and not-found answers
    // are kept, and follow changes made through this Keychain, until the backend is
    // swapped; errors are never kept. Items changed by another process are not seen. On the UI
    // thread an item not in memory answers `pending` at once and is read on the keychain
    // thread; KeychainActivity::itemsArrived() tells when it is there.
    KeychainRead cachedRead(const QString& service, const QString& account) const;
    // True when cachedRead() answers from memory.
    bool isCached(const QString& service, const QString& account) const;
    // Moves on whenever an answer kept in memory changes (a save, a removal, an item read
    // into memory, a swapped backend): what was derived from cachedRead() answers under an
    // equal number is still current.
    quint64 cacheGeneration() const;
    KeychainResult save(const QString& service, const QString& account, const QByteArray& secret) const;
    KeychainResult remove(const QString& service, const QString& account) const;
    KeychainResult removeAll(const QString& service) const;
    KeychainAccounts accounts(const QString& service) const;

    // The same calls run on the keychain thread; co_await the answer. The keychain must
    // outlive them (the standard one does).
    QFuture<KeychainRead> readAsync(const QString& service, const QString& account) const;
    QFuture<KeychainResult> saveAsync(const QString& service, const QString& account, const QByteArray& secret) const;
    QFuture<KeychainResult> removeAsync(const QString& service, const QString& account) const;
    QFuture<KeychainResult> removeAllAsync(const QString& service) const;
    QFuture<KeychainAccounts> accountsAsync(const QString& service) const;
    // A save whose answer nobody waits for: cachedRead() answers the new secret at once;
    // when the save fails the item is read anew and the failure goes to `failed` (on the
    // keychain thread) and to the warning sink.
    void saveInBackground(const QString& service, const QString& account, const QByteArray& secret,
                          std::function<void(const KeychainResult&)> failed = {}) const;
    void removeInBackground(const QString& service, const QString& account) const;

private:
    void forget(const std::function<bool(const std::pair<QString, QString>&)>& which) const;
    void remember(const std::pair<QString, QString>& item, const KeychainRead& answer) const;

    mutable QMutex m_mutex;
    mutable std::shared_ptr<KeychainBackend> m_backend;
    std::function<std::shared_ptr<KeychainBackend>()> m_choose;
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
