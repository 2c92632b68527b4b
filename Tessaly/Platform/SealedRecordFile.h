#pragma once
// A record file of a store's own under the data folder, sealed at rest like the protected
// store's files and written whole and atomically. Reading keeps what cannot be decoded:
// the file is moved aside to "<name>.unreadable" before the store starts empty, and the
// data notices name it. While the file exists but cannot be opened (the data key is
// locked), writes are refused so the file is never replaced by a list that lacks its
// content; the notices hear of the lock and of each refused write.
#include "System/FileProtection/FileProtection.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <functional>
#include <optional>

class DataNotices;
class QObject;
class SecureStore;

class SealedRecordFile {
public:
    // `owner` names the store in logs and notices.
    SealedRecordFile(QString path, ts::FileProtection& protection, QString owner,
                     TSAppLogger::Category category = TSAppLogger::Category::general, DataNotices* notices = nullptr);
    // Waits for a write under way on the worker.
    ~SealedRecordFile();
    SealedRecordFile(const SealedRecordFile&) = delete;
    SealedRecordFile& operator=(const SealedRecordFile&) = delete;

    const QString& path() const { return m_path; }
    bool isLocked() const { return m_locked; }

    // The file's bytes when `decodes` accepts them; nothing for a missing file, a locked
    // one, or one that does not decode (then kept aside).
    std::optional<QByteArray> read(const std::function<bool(const QByteArray&)>& decodes);
    // read() in two halves, for a store that reads on a worker: fetch() reads and decodes
    // there and touches nothing of the file's object; settle() tells what came of it on
    // the file's thread, as read() does (the lock, the notices, the copy kept aside).
    struct Fetched {
        ts::ProtectedRead file;
        bool decoded = false;
    };
    static Fetched fetch(const QString& path, ts::FileProtection& protection,
                         const std::function<bool(const QByteArray&)>& decodes);
    std::optional<QByteArray> settle(const Fetched& fetched);
    ts::FileProtection& protection() const { return m_protection; }
    // Seals and writes; failures and refusals are logged as "<owner> save failed: ..." and
    // told to the data notices.
    bool write(const std::optional<QByteArray>& bytes, const QString& encodeError = {});
    // The bytes `encode` gives (or nothing, with its reason in `error`).
    using Encode = std::function<std::optional<QByteArray>(QString* error)>;
    // As write(), but the encoding, sealing and writing run on the ordered writer: the
    // caller's thread only checks the lock (a refusal is told at once, as write() tells
    // it). The future says whether the file was written. write(), erase() and a later
    // writeOnWorker() come after a write still under way, never before it. Without the
    // data key at hand it is write(), on the caller's thread: no worker waits for a keyring.
    QFuture<bool> writeOnWorker(Encode encode);
    // Erases the store's file and every copy kept aside of it; the next write starts it
    // anew. False when one of them could not be removed.
    bool erase();

    // Runs `reload` on the main thread while `owner` lives: when a data key loaded in the
    // background arrives while the file is locked, and after a restore (through `reloads`,
    // when given).
    void reloadWhenReadable(QObject* owner, SecureStore* reloads, std::function<void()> reload);

private:
    // Logs the failure of a write and tells the notices of it.
    bool failed(QString error);

    QString m_path;
    ts::FileProtection& m_protection;
    QString m_owner;
    TSAppLogger::Category m_category;
    DataNotices& m_notices;
    bool m_locked = false;
    QFuture<bool> m_pending;  // the last write started on the ordered writer
};
