/*
 * Reads and writes one protected file for a named owner and reports trouble to the notices and the
 * log. A file that cannot be read, or cannot be kept aside when undecodable, sets m_locked, and
 * writes are refused until a later read or an erase clears it. m_pending holds the latest
 * background write; read, write, erase and the destructor wait for it, so they never overlap with
 * it.
 */
#include "Tessaly/Platform/SealedRecordFile.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/WorkerPool.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Platform/DataNotices.h"
#include "Tessaly/Platform/SecureStore.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

SealedRecordFile::SealedRecordFile(QString path, ts::FileProtection& protection, QString owner,
                                   TSAppLogger::Category category, DataNotices* notices)
    : m_path(std::move(path)),
      m_protection(protection),
      m_owner(std::move(owner)),
      m_category(category),
      m_notices(notices ? *notices : DataNotices::shared()) {}

// The worker uses the protection and the notices by reference; waiting also lets a started save
// finish.
SealedRecordFile::~SealedRecordFile() { m_pending.waitForFinished(); }

std::optional<QByteArray> SealedRecordFile::read(const std::function<bool(const QByteArray&)>& decodes) {
    m_pending.waitForFinished();
    return settle(fetch(m_path, m_protection, decodes));
}

// Works on its arguments alone and touches no member; the effects of the result are left to
// settle. `decodes` runs only on a file that was read successfully.
SealedRecordFile::Fetched SealedRecordFile::fetch(const QString& path, ts::FileProtection& protection,
                                                  const std::function<bool(const QByteArray&)>& decodes) {
    Fetched fetched{protection.readFile(path)};
    fetched.decoded = fetched.file.ok() && decodes(fetched.file.data);
    return fetched;
}

// Turns a fetch result into state. An empty result has several meanings: with no file, writes stay
// allowed; with an unreadable one, m_locked is set and writes are refused. A file that was read
// but not decoded takes the same path as a damaged one.
std::optional<QByteArray> SealedRecordFile::settle(const Fetched& fetched) {
    m_locked = false;
    const ts::ProtectedRead& file = fetched.file;
    switch (file.status) {
    case ts::ProtectedRead::Status::notFound: m_notices.setLocked(m_owner, std::nullopt); return std::nullopt;
    case ts::ProtectedRead::Status::locked:
    case ts::ProtectedRead::Status::failed:
        m_locked = true;
        m_notices.setLocked(m_owner, DataNotices::Lock{file.problem, file.message});
        TSAppLogger::shared().logWarning(m_owner + QStringLiteral(": file unreadable for now: ") + file.message,
                                         m_category);
        return std::nullopt;
    case ts::ProtectedRead::Status::ok:
        m_notices.setLocked(m_owner, std::nullopt);
        if (fetched.decoded) return file.data;
        break;
    case ts::ProtectedRead::Status::damaged: m_notices.setLocked(m_owner, std::nullopt); break;
    }
    // Kept aside, so the next save cannot lose what it holds.
    const std::optional<QString> aside = ts::paths::keepAside(m_path);
    // If no copy could be put aside, the original is the only one left, so writing is locked.
    if (aside)
        m_notices.keptAside(m_owner, *aside);
    else
        m_locked = true;
    TSAppLogger::shared().logWarning(m_owner + QStringLiteral(": file could not be decoded; kept aside"), m_category);
    return std::nullopt;
}

// Reports a save that did not happen and returns false, so callers can return its result directly.
// When locked, the passed error is replaced by the refusal.
bool SealedRecordFile::failed(QString error) {
    if (m_locked) {
        m_notices.writeRefused(m_owner, m_owner);
        error = QStringLiteral("the file could not be read, so it is not replaced");
    } else {
        m_notices.writeFailed(m_owner, error);
    }
    TSAppLogger::shared().logError(m_owner + QStringLiteral(" save failed: ") + error, m_category);
    return false;
}

bool SealedRecordFile::write(const std::optional<QByteArray>& bytes, const QString& encodeError) {
    m_pending.waitForFinished();
    QString error = encodeError;
    // Missing `bytes` means that encoding failed; `error` then still holds encodeError.
    if (!m_locked && bytes && m_protection.writeFile(m_path, *bytes, &error)) return true;
    return failed(error);
}

QFuture<bool> SealedRecordFile::writeOnWorker(Encode encode) {
    if (m_locked) return QtFuture::makeReadyFuture(failed({}));
    // Without the data key at hand the worker would wait for the keyring, and every later
    // read or write of this file with it: the write is tried (and refused) here.
    if (!m_protection.hasKey()) {
        QString error;
        const std::optional<QByteArray> bytes = encode(&error);
        return QtFuture::makeReadyFuture(write(bytes, error));
    }
    // The ordered writer's one thread takes the writes in the order they were started.
    m_pending = QtConcurrent::run(
        &ts::orderedWriter(), [path = m_path, &protection = m_protection, owner = m_owner, category = m_category,
                               &notices = m_notices, encode = std::move(encode)] {
            // Encoding happens on the worker too, so `encode` must not depend on data that the
            // calling thread goes on changing.
            QString error;
            const std::optional<QByteArray> bytes = encode(&error);
            if (bytes && protection.writeFile(path, *bytes, &error)) return true;
            TSAppLogger::shared().logError(owner + QStringLiteral(" save failed: ") + error, category);
            notices.writeFailed(owner, error);
            return false;
        });
    // Keeping only the newest future is enough: with ordered writes, its end means that the
    // earlier ones have ended too.
    return m_pending;
}

bool SealedRecordFile::erase() {
    // Otherwise a write still under way could bring the file back after the removal.
    m_pending.waitForFinished();
    m_locked = false;
    m_notices.setLocked(m_owner, std::nullopt);
    return ts::paths::removeWithAsideCopies(m_path);
}

// Sets up two triggers: a key event reloads only while m_locked is set, whereas `reloads`, which
// may be null, reloads whenever it fires.
void SealedRecordFile::reloadWhenReadable(QObject* owner, SecureStore* reloads, std::function<void()> reload) {
    // The key listener outlives the owner: it checks the guard on the main thread.
    m_protection.addKeyListener([this, guard = QPointer<QObject>(owner), reload] {
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [this, guard, reload] {
                // `guard` is tested first because m_locked is read through `this`; the owner must
                // therefore not outlive this object.
                if (guard && m_locked) reload();
            });
    });
    if (reloads)
        reloads->registerReloader([guard = QPointer<QObject>(owner), reload] {
            if (guard) reload();
        });
}
