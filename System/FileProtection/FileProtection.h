#pragma once
// "Complete file protection" on Linux: a protected file is sealed with AES-256-GCM under
// a random 256-bit data key kept in the Keychain. While the key cannot be had (a locked
// keyring, a failing Secret Service) or does not open the file (a different key),
// reading answers `locked`, the state the stores already handle for a locked device. A
// file that the key fails to open while the key is known to be the right one is
// `damaged`: the key has opened another file, or it passes its own check (a keyed
// digest of the key kept in the preferences when the key is made or first opens a file).
//
// Sealed file: "TSPROT01" (8 bytes), a random 12-byte nonce, the ciphertext, the 16-byte
// tag; the 8 magic bytes are authenticated too. Files are written atomically with mode
// 0600 in 0700 folders. A file without the magic is returned as it is (files written
// before they were protected); the next write seals it.
//
// The data key. It is looked up in the Keychain's backend and in the other backends it
// may have been kept in by an earlier start (the Secret Service, the private file); one
// found elsewhere moves to the Keychain's backend, and the backend holding it is
// recorded. A new key is made only when no backend has one, none that could hold it
// refuses to answer, and no sealed file exists: a lost key never leads to a second one.
#include "System/Keychain/Keychain.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QIODevice>
#include <QMetaObject>
#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace ts {

class Preferences;

// Why protected files cannot be opened now.
enum class KeyProblem {
    none,
    loading,         // the key is being read on a worker: it comes by itself
    keychainLocked,  // the keyring is locked or cannot be reached: the user can unlock it
    keyUnusable,     // the keyring has no usable key for the files that exist (damaged, lost)
    otherKey,        // the key at hand opens none of the files: they were sealed with another
};

struct ProtectedRead {
    enum class Status { ok, notFound, locked, damaged, failed };
    Status status = Status::ok;
    QByteArray data;                        // the plain bytes when ok
    QString message;                        // why it failed, for logs
    KeyProblem problem = KeyProblem::none;  // why, when locked

    bool ok() const { return status == Status::ok; }
};

// Where the data key may be and how a new one is guarded (see FileProtection).
struct FileProtectionOptions {
    // Backends an earlier start may have kept the data key in, given the Keychain's
    // backend of now (it can be swapped).
    std::function<std::vector<std::shared_ptr<KeychainBackend>>(const std::shared_ptr<KeychainBackend>& main)>
        otherBackends;
    // Keeps the name of the backend that holds the key (not kept when null).
    Preferences* record = nullptr;
    // True when sealed files exist (then no new key is made). None: never.
    std::function<bool()> sealedFilesExist;
};

class FileProtection {
public:
    using Options = FileProtectionOptions;

    // The data key lives in `keychain` under (service, account).
    FileProtection(Keychain& keychain, QString service, QString account = QStringLiteral("data-key"),
                   Options options = {});
    ~FileProtection();
    FileProtection(const FileProtection&) = delete;
    FileProtection& operator=(const FileProtection&) = delete;

    // The application's instance: the standard Keychain, service "<bundle identifier>.dataprotection",
    // the other real backends, the record in the standard preferences, and sealed files
    // looked for in the data folder.
    static FileProtection& standard();
    static QString defaultService();
    // The preference that names the backend holding the data key.
    static QString recordKey();
    // The preference that holds the key's check.
    static QString checkKey();

    static const QByteArray& magic();
    static bool isSealed(const QByteArray& bytes);
    // True when a file below the folder (links not followed) is sealed.
    static bool folderHoldsSealedFiles(const QString& folder);

    QString service() const { return m_service; }

    // Reads and opens the file. notFound when there is no file; locked when the key
    // cannot be had, or does not open the file and has opened no other file (of this
    // process, or of the file's folder); damaged when it does not open the file but does
    // open others; failed when the file cannot be read.
    ProtectedRead readFile(const QString& path);
    // Seals and writes the file atomically (0600, folders 0700). False when the key
    // cannot be had or the write fails; the old file is then unchanged.
    bool writeFile(const QString& path, const QByteArray& plain, QString* error = nullptr);

    // Large files, in pieces of `kPieceBytes`. writeFileFrom seals what `source` gives
    // up to its end (refused when that is more than `maximumBytes`, unless negative) into
    // `path` atomically; false, with why, when the key cannot be had or the source fails.
    // readFileInto opens the file (sealed or plain) into `target`, answering as readFile
    // does with the data left empty; nothing written to `target` counts unless it is ok.
    static constexpr qint64 kPieceBytes = 1 << 20;
    bool writeFileFrom(QIODevice& source, const QString& path, QString* error = nullptr, qint64 maximumBytes = -1);
    ProtectedRead readFileInto(const QString& path, QIODevice& target);
    // The same from a file the caller opened (by its own rules).
    ProtectedRead readFileInto(QFile& file, QIODevice& target);

    std::optional<QByteArray> seal(const QByteArray& plain, QString* error = nullptr);
    ProtectedRead open(const QByteArray& bytes);

    // Loads the data key (see above), on the calling thread unless it is the main thread
    // of a background-loading instance. Answers the Keychain's status when it fails
    // (locked, unavailable, failed).
    KeychainResult prepareKey();
    // Why the key is not at hand, as far as known without asking the Keychain: none when
    // it is (or has not been asked for yet), else why the last attempt failed, or loading.
    KeyProblem knownProblem() const;
    // True while the key is in memory (no request needs the keyring).
    bool hasKey() const;
    // At quit: from now on no thread waits for the keyring. A request while the key is not
    // in memory answers `locked` at once (a load under way goes on; a key it brings is used).
    void stopWaitingForKey();
    // Drops the key kept in memory (after an erase, or when the Keychain item changed).
    void forgetKey();
    // Deletes the data key from every backend it may be kept in, and forgets it.
    void eraseKey();

    // Starting afresh when the stored files cannot be opened: every sealed file below
    // `folder` that the key does not open (all of them without a key) moves to the same
    // place below `keptFolder`, and a data key that cannot be used (of the wrong size, in
    // a keychain file that cannot be read) is set aside, so that a new key can be made.
    // Nothing moves while the keyring is locked or the key is still loading. Gives the
    // number of files moved, or nothing and why.
    std::optional<int> setAsideWhatTheKeyCannotOpen(const QString& folder, const QString& keptFolder,
                                                    QString* error = nullptr);
    // With a window, the main thread never waits on the Keychain (it may show a prompt):
    // while the key is not in memory, a request from the main thread starts loading it on
    // the keychain thread and answers `locked`; the listeners hear when it has arrived.
    // Requests from other threads (but the keychain thread) wait for that load, until
    // stopWaitingForKey(), which the application's aboutToQuit calls before the stores flush.
    void setLoadInBackground(bool inBackground);
    // Called, on the loading thread, each time a key loaded in the background arrives.
    // Listeners must not block; they hand the news to their own thread.
    void addKeyListener(std::function<void()> listener);
    // Called, on the loading thread, each time a background load fails, with why.
    void addKeyProblemListener(std::function<void(KeyProblem)> listener);

private:
    // unprovenKeyFailed: the key at hand, which has opened nothing yet, does not open it.
    // Opens the bytes where they lie (a shared copy is copied once, as an opened copy would be).
    ProtectedRead open(QByteArray bytes, bool& unprovenKeyFailed);
    std::optional<QByteArray> key(KeychainResult* failure, KeyProblem* problem = nullptr);
    std::optional<QByteArray> loadKey(KeychainResult* failure, KeyProblem* problem = nullptr);
    std::optional<QByteArray> findOrMakeKey(KeychainResult* failure, KeyProblem* problem);
    QByteArray checkOf(const QByteArray& key) const;
    bool passesCheck(const QByteArray& key) const;
    void recordCheck(const QByteArray& key);
    std::vector<std::shared_ptr<KeychainBackend>> places() const;
    void startBackgroundLoad();
    bool keyOpensAnotherFile(const QString& path);

    Keychain& m_keychain;
    QString m_service;
    QString m_account;
    Options m_options;
    std::atomic<bool> m_loadInBackground = false;
    QMetaObject::Connection m_quitConnection;
    mutable QMutex m_mutex;  // guards the members below
    std::optional<QByteArray> m_key;
    bool m_keyProven = false;  // the key has opened a sealed file or passed its check
    bool m_loading = false;    // a load is queued or runs on the keychain thread
    int m_queuedLoads = 0;     // loads on the keychain thread that still use this instance
    QWaitCondition m_loadEnded;
    QWaitCondition m_loadAnswered;  // a background load has ended, or waiting has stopped
    bool m_waitingStopped = false;
    KeyProblem m_lastProblem = KeyProblem::none;  // why the last background load failed
    KeychainResult m_lastFailure;                 // the keychain's answer to it
    QDeadlineTimer m_retryAfter{0};
    std::vector<std::function<void()>> m_listeners;
    std::vector<std::function<void(KeyProblem)>> m_problemListeners;
    QMutex m_loadMutex;  // one load at a time
};

}  // namespace ts
