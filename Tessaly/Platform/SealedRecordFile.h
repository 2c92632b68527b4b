#pragma once
// A record file of a store's own under the data folder, sealed at rest like the protected
// store's files and written whole and atomically. Reading keeps what cannot be decoded:
// the file is moved aside to "<name>.unreadable" before the store starts empty, and the
// data notices name it. While the file exists but cannot be opened (the data key is
// locked), writes are refused so the file is never replaced by a list that lacks its
// content; the notices hear of the lock and of each refused write.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class DataNotices;
class QObject;
class SecureStore;
namespace ts {
class FileProtection;
}

class SealedRecordFile {
public:
    // `owner` names the store in logs and notices.
    SealedRecordFile(QString path, ts::FileProtection& protection, QString owner, DataNotices* notices = nullptr);

    const QString& path() const { return m_path; }
    bool isLocked() const { return m_locked; }

    // The file's bytes when `decodes` accepts them; nothing for a missing file, a locked
    // one, or one that does not decode (then kept aside).
    std::optional<QByteArray> read(const std::function<bool(const QByteArray&)>& decodes);
    // Seals and writes; failures and refusals are logged as "<owner> save failed: ...".
    bool write(const std::optional<QByteArray>& bytes, const QString& encodeError = {});

    // Runs `reload` on the main thread when a data key loaded in the background arrives
    // while the file is locked, and, with `reloads`, whenever the protected store runs
    // its reloaders (a restore, locks released); never once `store` is gone.
    void reloadWhenOpenable(QObject* store, std::function<void()> reload, SecureStore* reloads);

private:
    QString m_path;
    ts::FileProtection& m_protection;
    QString m_owner;
    DataNotices& m_notices;
    bool m_locked = false;
};
