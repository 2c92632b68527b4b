// Collecting the folders into a backup and writing a backup's entries back.
#include "Tessaly/Platform/BackupService.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Platform/LibraryFolders.h"
#include "Tessaly/Platform/SecureStore.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

const QString kSupport = QStringLiteral("support");
const QString kDocuments = QStringLiteral("documents");

// The folder's path without symlinks, or the empty string.
QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

// True when `path` exists as a symlink (the link itself, not its target).
bool isSymlink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The target of an entry, or the empty string when the entry must be skipped: a path
// with NUL, "..", a leading "/", no component or a top folder outside `admitted`; a
// symlink anywhere below the base down to the target; a target that is not a regular
// file; or a resolved folder outside the base. The base itself may be a link: where the
// user keeps Tessaly's folders (another disk, say) is theirs to choose.
QString safeTarget(const QString& base, const QString& path, const QStringList& admitted) {
    if (path.contains(QChar(0)) || path.startsWith(u'/')) return QString();
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || !admitted.contains(parts.first()) || parts.contains(QStringLiteral(".."))) return QString();
    QString current = base;
    for (const QString& part : parts) {
        current = current + u'/' + part;
        if (isSymlink(current)) return QString();
    }
    const QFileInfo target(current);
    if (target.exists() && !target.isFile()) return QString();
    if (!ts::paths::ensurePrivateFolder(target.absolutePath())) return QString();
    const QString resolvedBase = canonical(base);
    const QString resolvedParent = canonical(target.absolutePath());
    if (resolvedBase.isEmpty() || !QString(resolvedParent + u'/').startsWith(QString(resolvedBase + u'/')))
        return QString();
    return current;
}

}  // namespace

const QStringList BackupService::documentFolders = libraryFolderNames();

BackupService::Roots BackupService::roots() { return {ts::paths::dataFolder(), ts::paths::documentsFolder()}; }

QString BackupService::defaultFileName() {
    return QStringLiteral("Tessaly Backup ") + QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate) +
           QStringLiteral(".tessalybackup");
}

void BackupService::collect(const QString& root, const QString& folder, const QString& rootName, QList<Entry>& into,
                            ts::FileProtection& protection) {
    const QString top = QDir(root).filePath(folder);
    if (isSymlink(top)) return;
    // No symlinks: a link could carry a file from outside the folder into the backup.
    QDirIterator it(top, QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System, QDirIterator::Subdirectories);
    const QString rootPath = QDir(root).absolutePath();
    while (it.hasNext()) {
        const QString file = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || !info.isFile()) continue;
        const QString relative = QDir(rootPath).relativeFilePath(info.absoluteFilePath());
        if (relative.startsWith(QStringLiteral("../"))) continue;
        if (folder == u"Meetings" && relative.split(u'/').contains(QStringLiteral("Audio"))) continue;
        // Only finished files: never a temporary file a killed write left behind, and of
        // the protected store only its key files (not the damaged files it set aside).
        if (ts::paths::isAtomicWriteTemporary(info.fileName())) continue;
        if (folder == u"SecureData" && !info.fileName().endsWith(QStringLiteral(".json"))) continue;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) continue;
        QByteArray bytes = f.readAll();
        if (f.error() != QFileDevice::NoError) continue;
        if (ts::FileProtection::isSealed(bytes)) {
            if (const ts::KeychainResult key = protection.prepareKey(); !key.ok())
                throw BackupError(BackupError::Kind::locked);
            ts::ProtectedRead opened = protection.open(bytes);
            if (!opened.ok()) continue;  // sealed under another key: unreadable, left out
            bytes = std::move(opened.data);
        }
        into.append(Entry{rootName, relative, std::move(bytes)});
    }
}

QByteArray BackupService::makeBackup(const QString& password, bool includeDocuments) {
    return makeBackup(password, includeDocuments, roots(), SecureStore::shared(), ts::FileProtection::standard());
}

QByteArray BackupService::makeBackup(const QString& password, bool includeDocuments, const Roots& roots,
                                     SecureStore& store, ts::FileProtection& protection) {
    // Journals fold into their files and values still in the write cache reach them first.
    store.foldJournals();
    store.flush();
    QList<Entry> entries;
    for (const QString& folder : supportFolders) collect(roots.support, folder, kSupport, entries, protection);
    if (includeDocuments)
        for (const QString& folder : documentFolders) collect(roots.documents, folder, kDocuments, entries, protection);
    if (entries.isEmpty()) throw BackupError(BackupError::Kind::empty);
    return encrypt(archive(entries), password);
}

int BackupService::restore(const QList<Entry>& entries, const QString& support, const QString& documents) {
    return restore(entries, support, documents, SecureStore::shared(), ts::FileProtection::standard());
}

int BackupService::restore(const QList<Entry>& entries, const QString& support, const QString& documents,
                           SecureStore& store, ts::FileProtection& protection) {
    int count = 0;
    const QString storeFolder = canonical(store.directory());
    // Under the store's write lock: no flush can put a cached value over a restored
    // file, and the cached values of restored keys are dropped afterwards.
    store.replaceFiles([&] {
        QStringList storeFiles;
        for (const Entry& e : entries) {
            const bool isSupport = e.root == kSupport;
            if (!isSupport && e.root != kDocuments) continue;
            const QString base = isSupport ? support : documents;
            const QString target = safeTarget(base, e.path, isSupport ? supportFolders : documentFolders);
            if (target.isEmpty()) continue;
            // Files of the data folder are protected; the document library stays plain.
            const bool written =
                isSupport ? protection.writeFile(target, e.data) : ts::paths::writeFileAtomically(target, e.data);
            if (!written) continue;
            ++count;
            const QFileInfo info(target);
            if (!storeFolder.isEmpty() && canonical(info.absolutePath()) == storeFolder)
                storeFiles.append(info.fileName());
        }
        return storeFiles;
    });
    return count;
}
