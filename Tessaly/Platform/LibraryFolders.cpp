/*
 * Manages the document library directly on disk: it maps folders to paths, lists their files, and
 * builds, renames and moves file names. Names pass through splitFileName() and cleanedFileName(),
 * so the extension survives while the base is made fit for a file name. uniqueFileURL() then looks
 * for a free path, which moveFile() and the launch migration use as their target. Most paths come
 * from folderURL(), which creates the folder as a side effect, so even listing can create one.
 */
#include "Tessaly/Platform/LibraryFolders.h"

#include "System/Foundation/Text.h"
#include "System/Paths/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// exists() follows a link and is false for one whose target is gone; the second test makes such a
// link count as taken as well.
bool occupied(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The base name and extension of a file name; an extension is what follows the last dot
// of a name that has more than the dot, when it holds no separator or control character.
std::pair<QString, QString> splitFileName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // "archive.tar.gz" splits into "archive.tar" and "gz"; ".profile" (dot at 0) and "notes." (dot
    // at the end) stay whole with no extension.
    if (dot <= 0 || dot == fileName.size() - 1) return {fileName, {}};
    const QString extension = fileName.mid(dot + 1);
    for (QChar c : extension)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return {fileName, {}};
    return {fileName.left(dot), extension};
}

QString withExtension(const QString& base, const QString& extension) {
    return extension.isEmpty() ? base : base + u'.' + extension;
}

}  // namespace

QString folderSubtitle(CorvaneFolder folder) { return ts::displayText(folder); }

QString folderLinkName(CorvaneFolder folder) { return ts::rawValue(folder).toLower().replace(u' ', u'-'); }

// Compares with the generated link names, so the match is exact: "in-progress" is found, "In
// Progress" is not.
std::optional<CorvaneFolder> folderFromLinkName(const QString& name) {
    for (CorvaneFolder folder : ts::allCases<CorvaneFolder>())
        if (folderLinkName(folder) == name) return folder;
    return std::nullopt;
}

QStringList libraryFolderNames() {
    QStringList names;
    for (CorvaneFolder folder : ts::allCases<CorvaneFolder>()) names.append(ts::rawValue(folder));
    return names;
}

QString libraryRootURL() { return ts::paths::documentsFolder(); }

QString libraryFolderPath(CorvaneFolder folder) { return QDir(libraryRootURL()).filePath(ts::rawValue(folder)); }

QString folderURL(CorvaneFolder folder) {
    const QString path = libraryFolderPath(folder);
    ts::paths::ensurePrivateFolder(path);
    return path;
}

QList<StoredFile> listFiles(CorvaneFolder folder) {
    QList<StoredFile> files;
    const QDir dir(folderURL(folder));
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort)) {
        // The Files filter still lets links to files through, so they are dropped here.
        if (info.isSymLink() || !info.isFile()) continue;
        const QDateTime modified = info.lastModified();
        files.append({info.filePath(), splitFileName(info.fileName()).first, info.size(),
                      modified.isValid() ? modified.toUTC() : QDateTime()});
    }
    // Stable, so files with the same time keep the order in which the directory gave them.
    std::stable_sort(files.begin(), files.end(),
                     [](const StoredFile& a, const StoredFile& b) { return a.modified > b.modified; });
    return files;
}

// Goes through listFiles(), so hidden files, links and subfolders are not counted.
qint64 libraryUsedBytes() {
    qint64 total = 0;
    for (CorvaneFolder folder : ts::allCases<CorvaneFolder>())
        for (const StoredFile& file : listFiles(folder)) total += file.size;
    return total;
}

QUrl filesAppURL(std::optional<CorvaneFolder> folder) {
    return QUrl::fromLocalFile(folder ? folderURL(*folder) : libraryRootURL());
}

namespace {

// The one file-name cleaner; `library` adds the library's rules.
QString cleanedFileName(const QString& name, bool library) {
    static const QString forbidden = QStringLiteral("/\\:?%*|\"<>");
    QString cleaned;
    cleaned.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        // Joins a surrogate pair into one code point, because the category of a character beyond
        // 16 bits cannot be read from half of it.
        const char32_t code = name.at(i).isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()
                                  ? QChar::surrogateToUcs4(name.at(i), name.at(i + 1))
                                  : name.at(i).unicode();
        const auto category = QChar::category(code);
        const bool invisible = category == QChar::Other_Control || category == QChar::Other_Format;
        if (forbidden.contains(name.at(i)) || (library && invisible)) {
            cleaned += u'-';
            // Skips the low half as well, so one replaced character gives one hyphen instead of
            // two.
            if (code > 0xFFFF) ++i;
            continue;
        }
        cleaned += name.at(i);
    }
    // Trimming follows the replacement: under the library rules a trailing tab has already become
    // a hyphen and stays, while under the plain rules it is still white space and goes.
    qsizetype start = 0, end = cleaned.size();
    const auto trimmable = [library](QChar c) { return c.isSpace() || (library && c == u'.'); };
    while (start < end && trimmable(cleaned.at(start))) ++start;
    while (end > start && trimmable(cleaned.at(end - 1))) --end;
    cleaned = cleaned.mid(start, end - start);
    // Cuts by graphemes, so a letter is not separated from its combining marks.
    return library ? ts::graphemePrefix(cleaned, 80) : cleaned;
}

}  // namespace

QString sanitizedFileName(const QString& name) { return cleanedFileName(name, false); }

QString sanitizedLibraryFileName(const QString& name, const QString& fallback) {
    const QString cleaned = cleanedFileName(name, true);
    return cleaned.isEmpty() ? fallback : cleaned;
}

// If "Report.pdf" is taken the result is "Report 2.pdf", then "Report 3.pdf". The path is found
// free but not reserved, so the caller should create the file promptly.
QString uniqueFileURL(const QString& folderPath, const QString& fileName) {
    ts::paths::ensurePrivateFolder(folderPath);
    // Split before cleaning, so the length limit and dot trimming act on the base and cannot eat
    // the extension.
    const auto [rawBase, extension] = splitFileName(fileName);
    const QString base = sanitizedLibraryFileName(rawBase, QStringLiteral("Document"));
    const QDir dir(folderPath);
    QString candidate = dir.filePath(withExtension(base, extension));
    for (qint64 n = 2; occupied(candidate); ++n)
        candidate = dir.filePath(withExtension(base + u' ' + QString::number(n), extension));
    return candidate;
}

QString uniqueFileURL(CorvaneFolder folder, const QString& fileName) {
    return uniqueFileURL(folderURL(folder), fileName);
}

// The new name is taken whole as the base: renaming "Report.pdf" to "Notes.txt" gives
// "Notes.txt.pdf".
QString renameFile(const QString& path, const QString& newName) {
    const QFileInfo info(path);
    const QString extension = splitFileName(info.fileName()).second;
    const QString target =
        info.dir().filePath(withExtension(sanitizedLibraryFileName(newName, QStringLiteral("Document")), extension));
    // Must come before the occupied test, since the file itself occupies its own name.
    if (target == path) return path;
    if (occupied(target)) throw LibraryFileError(QStringLiteral("A file with that name already exists."), true);
    QFile file(path);
    if (!file.rename(target)) throw LibraryFileError(file.errorString(), false);
    return target;
}

QString moveFile(const QString& path, CorvaneFolder folder) {
    const QString target = uniqueFileURL(folder, QFileInfo(path).fileName());
    QFile file(path);
    // QFile falls back to copying and removing when a plain rename is impossible, so a source on
    // another file system can work too.
    if (!file.rename(target)) throw LibraryFileError(file.errorString(), false);
    return target;
}

void migrateDocumentLibrary() {
    // Creates the five folders first, so the moves below have somewhere to go.
    for (CorvaneFolder folder : ts::allCases<CorvaneFolder>()) folderURL(folder);
    const QDir root(libraryRootURL());
    if (!root.exists()) return;
    const QStringList names = libraryFolderNames();
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo& entry : root.entryInfoList(all, QDir::Name)) {
        const QString name = entry.fileName();
        // Skips the library's own folders, which would otherwise be handled as old content.
        if (names.contains(name) || name.startsWith(u'.')) continue;
        // A link to a folder is not opened; it goes on as a loose item, and the link itself is
        // moved.
        if (entry.isDir() && !entry.isSymLink()) {
            std::optional<CorvaneFolder> destination;
            if (name.endsWith(QLatin1String("_Files")))
                destination = CorvaneFolder::imported;
            else if (name.endsWith(QLatin1String("_Drafts")))
                destination = CorvaneFolder::inProgress;
            // A folder with neither suffix stays where it is.
            if (!destination) continue;
            const QDir legacy(entry.filePath());
            const QString target = folderURL(*destination);
            for (const QFileInfo& child : legacy.entryInfoList(all, QDir::Name)) {
                const QString to = QDir(target).filePath(child.fileName());
                // A child whose name is taken stays behind, which also keeps its old folder from
                // being removed below.
                if (occupied(to)) continue;
                QDir().rename(child.filePath(), to);
            }
            // Tested with the same filter as the listing, so a remaining hidden item keeps the
            // folder.
            if (legacy.exists() && legacy.isEmpty(all)) root.rmdir(name);
            continue;
        }
        if (name.startsWith(QLatin1String("selftest-"))) continue;
        // The result is ignored: an item that cannot be moved stays in the root and is met again
        // on the next run.
        QDir().rename(entry.filePath(), uniqueFileURL(CorvaneFolder::generated, name));
    }
}
