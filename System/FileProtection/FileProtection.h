#pragma once
// "Complete file protection" on Linux: a protected file is sealed with AES-256-GCM under
// a random 256-bit data key kept in the Keychain. While the key cannot be had (a locked
// keyring, a failing Secret Service) or does not open the file (a different key),
// reading answers `locked`, the state the stores already handle for a locked device.
//
// Sealed file: "TSPROT01" (8 bytes), a random 12-byte nonce, the ciphertext, the 16-byte
// tag; the 8 magic bytes are authenticated too. Files are written atomically with mode
// 0600 in 0700 folders. A file without the magic is returned as it is (files written
// before they were protected); the next write seals it.
#include "System/Keychain/Keychain.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <optional>

namespace ts {

struct ProtectedRead {
    enum class Status { ok, notFound, locked, failed };
    Status status = Status::ok;
    QByteArray data;  // the plain bytes when ok
    QString message;  // why it failed, for logs

    bool ok() const { return status == Status::ok; }
};

class FileProtection {
public:
    // The data key lives in `keychain` under (service, account).
    FileProtection(Keychain& keychain, QString service, QString account = QStringLiteral("data-key"));

    // The application's instance: the standard Keychain, service "<bundle identifier>.dataprotection".
    static FileProtection& standard();
    static QString defaultService();

    static const QByteArray& magic();
    static bool isSealed(const QByteArray& bytes);

    QString service() const { return m_service; }

    // Reads and opens the file. notFound when there is no file; locked when the key
    // cannot be had or does not open the file; failed when the file cannot be read.
    ProtectedRead readFile(const QString& path);
    // Seals and writes the file atomically (0600, folders 0700). False when the key
    // cannot be had or the write fails; the old file is then unchanged.
    bool writeFile(const QString& path, const QByteArray& plain, QString* error = nullptr);

    std::optional<QByteArray> seal(const QByteArray& plain, QString* error = nullptr);
    ProtectedRead open(const QByteArray& bytes);

    // Loads the data key, creating it when the Keychain has none. Answers the Keychain's
    // status when it fails (locked, unavailable, failed).
    KeychainResult prepareKey();
    // Drops the key kept in memory (after an erase, or when the Keychain item changed).
    void forgetKey();

private:
    std::optional<QByteArray> key(KeychainResult* failure);

    Keychain& m_keychain;
    QString m_service;
    QString m_account;
    QMutex m_mutex;
    std::optional<QByteArray> m_key;
};

}  // namespace ts
