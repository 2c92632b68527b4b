/*
 * Carries the screen's input through two flows and signals changed after each update. backUp seals
 * the folders on the worker pool and leaves the bytes in m_exportDoc; once exportReady has fired,
 * exportTo writes them to the chosen path. filePicked has to load a file before restore does
 * anything. A failed save or restore keeps the bytes and passwords, so the user can try again;
 * success clears them.
 */
#include "Tessaly/Platform/BackupRestoreModel.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/Text.h"
#include "System/Foundation/WorkerPool.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Platform/SecureStore.h"

#include <QFile>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The worker's result: error counts only when bytes is empty. Failures travel as a value because
// QFuture carries only QException types across threads intact.
struct BuiltBackup {
    std::optional<QByteArray> bytes;
    QString error;
};

QString failureText(const std::exception& e) {
    if (const auto* facing = dynamic_cast<const ts::UserFacingError*>(&e)) return facing->message();
    return QString::fromLocal8Bit(e.what());
}

}  // namespace

const QString BackupRestoreModel::savedMessage = QStringLiteral("Backup saved. Keep the password somewhere safe.");
const QString BackupRestoreModel::unreadableFileMessage = QStringLiteral("Couldn't read that file.");

QString BackupRestoreModel::restoredMessage(int count) {
    return QStringLiteral(
               "Restored %1 item%2. Quit and reopen Tessaly to finish loading goals, journal, career "
               "coaching and meetings.")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

BackupRestoreModel::BackupRestoreModel(QObject* parent)
    : BackupRestoreModel(BackupService::roots(), SecureStore::shared(), ts::FileProtection::standard(), parent) {}

BackupRestoreModel::BackupRestoreModel(BackupService::Roots roots, SecureStore& store, ts::FileProtection& protection,
                                       QObject* parent)
    : QObject(parent), m_roots(std::move(roots)), m_store(store), m_protection(protection) {}

void BackupRestoreModel::setPassword(const QString& text) {
    m_password = text;
    Q_EMIT changed();
}

void BackupRestoreModel::setConfirm(const QString& text) {
    m_confirm = text;
    Q_EMIT changed();
}

void BackupRestoreModel::setIncludeDocuments(bool on) {
    m_includeDocuments = on;
    Q_EMIT changed();
}

void BackupRestoreModel::setRestorePassword(const QString& text) {
    m_restorePassword = text;
    Q_EMIT changed();
}

void BackupRestoreModel::setMessage(std::optional<QString> text) {
    m_message = std::move(text);
    Q_EMIT changed();
}

bool BackupRestoreModel::canBackUp() const {
    return ts::graphemeCount(m_password) >= minimumPasswordLength && m_confirm == m_password && !m_working;
}

void BackupRestoreModel::backUp() {
    if (!canBackUp()) return;
    // Set before the worker starts, so canBackUp turns down a second call until the finished
    // handler clears it.
    m_working = true;
    Q_EMIT changed();
    auto* watcher = new QFutureWatcher<BuiltBackup>(this);
    // Connected before setFuture so that a quick finish can't be missed. With this as context, the
    // handler runs on the model's thread and is dropped if the model is destroyed.
    connect(watcher, &QFutureWatcher<BuiltBackup>::finished, this, [this, watcher] {
        watcher->deleteLater();
        const BuiltBackup built = watcher->result();
        if (built.bytes) {
            m_exportDoc = built.bytes;
            Q_EMIT exportReady();
        } else {
            // Assigned directly rather than through setMessage, so that one changed signal below
            // covers both the message and m_working.
            m_message = built.error;
        }
        m_working = false;
        Q_EMIT changed();
    });
    // The password, option and roots are copied, so typing during the build can't alter it. The
    // model itself is not captured, but the store and protection are plain pointers and must
    // outlive the task.
    watcher->setFuture(
        QtConcurrent::run(&ts::workerPool(), [password = m_password, include = m_includeDocuments, roots = m_roots,
                                              store = &m_store, protection = &m_protection] {
            try {
                return BuiltBackup{BackupService::makeBackup(password, include, roots, *store, *protection), {}};
            } catch (const std::exception& e) {
                return BuiltBackup{std::nullopt, failureText(e)};
            }
        }));
}

void BackupRestoreModel::exportTo(const QString& path) {
    if (!m_exportDoc) return;
    QString error;
    if (!ts::paths::writeFileAtomically(path, *m_exportDoc, &error)) {
        setMessage(QStringLiteral("Couldn't save the backup: ") + error);
        return;
    }
    m_exportDoc.reset();
    m_password.clear();
    m_confirm.clear();
    setMessage(savedMessage);
}

void BackupRestoreModel::filePicked(const QString& path) {
    QFile file(path);
    std::optional<QByteArray> data;
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray bytes = file.readAll();
        // readAll returns whatever it got before an error, so only this check keeps a partly read
        // file out.
        if (file.error() == QFileDevice::NoError) data = std::move(bytes);
    }
    // Assigned on failure too: an unreadable pick also discards the file picked earlier.
    m_restoreData = std::move(data);
    setMessage(m_restoreData ? std::nullopt : std::optional(unreadableFileMessage));
}

void BackupRestoreModel::restore() {
    if (!m_restoreData) return;
    try {
        // Decrypting and parsing finish before the first file is written, so a wrong password or
        // malformed archive leaves the existing data untouched.
        const QList<BackupService::Entry> entries =
            BackupService::parseArchive(BackupService::decrypt(*m_restoreData, m_restorePassword));
        const int count = BackupService::restore(entries, m_roots.support, m_roots.documents, m_store, m_protection);
        // Has to follow the writes, or the reloaders would pick up the old contents.
        m_store.runReloaders();
        m_restoreData.reset();
        m_restorePassword.clear();
        setMessage(restoredMessage(count));
    } catch (const std::exception& e) {
        setMessage(failureText(e));
    }
}

#include "moc_BackupRestoreModel.cpp"
