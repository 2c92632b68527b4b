/*
 * Backs two flat list models: one row per library folder, and one row per file of a single folder.
 * Both read the disk on the worker pool, await the result and only then change their own state and
 * signal it. The folder model keeps the full list and a filtered copy, and its rows always index
 * the filtered one. Its actions (remove, move, rename, import) change the disk first and then
 * reload, so the rows come from a new listing rather than from edits in place.
 */
#include "Tessaly/Documents/LibraryFolderModel.h"

#include "System/Foundation/Formatters.h"
#include "System/Foundation/WorkerPool.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace library {

QString fileSymbol(const QString& extension) {
    static const std::initializer_list<std::pair<QStringList, const char*>> table = {
        {{QStringLiteral("pdf")}, "doc.richtext"},
        {{QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("rtf")}, "doc.plaintext"},
        {{QStringLiteral("doc"), QStringLiteral("docx")}, "doc.text"},
        {{QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("numbers")},
         "tablecells"},
        {{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("heic")}, "photo"},
        {{QStringLiteral("m4a"), QStringLiteral("mp3"), QStringLiteral("wav")}, "waveform"},
        {{QStringLiteral("json")}, "curlybraces"},
    };
    // The table holds lower-case extensions, so "PDF" has to be lowered before it can match "pdf".
    const QString lower = extension.toLower();
    for (const auto& [extensions, symbol] : table)
        if (extensions.contains(lower)) return QString::fromLatin1(symbol);
    return QStringLiteral("doc");
}

QString fileDetailLine(const StoredFile& file) {
    const QString name = QFileInfo(file.url).fileName();
    // What follows the stored name and its dot: "report.pdf" with the name "report" has 10 > 7
    // characters, so mid(7) gives "pdf". A stored name as long as the whole file name gives no
    // extension.
    const QString extension = name.size() > file.name.size() + 1 ? name.mid(file.name.size() + 1) : QString();
    return extension.toUpper() + QStringLiteral(" · ") + ts::Formatters::byteCount(file.size) + QStringLiteral(" · ") +
           ts::Formatters::dateTime(file.modified, ts::Formatters::dateStyle(ts::DatePlace::row), ts::TimeStyle::Short);
}

QList<CorvaneFolder> moveTargets(CorvaneFolder current) {
    QList<CorvaneFolder> targets;
    for (CorvaneFolder folder : ts::allCases<CorvaneFolder>())
        if (folder != current) targets.append(folder);
    return targets;
}

QString usedSpaceFooter(qint64 bytes) {
    return QStringLiteral(
               "%1 used. These folders are in %2, so you can open them from your file manager and "
               "other apps. Private data like chats, health and keys is never stored here.")
        .arg(ts::Formatters::byteCount(bytes), QDir::toNativeSeparators(libraryRootURL()));
}

}  // namespace library

LibraryOverviewModel::LibraryOverviewModel(QObject* parent) : QAbstractListModel(parent) {}

int LibraryOverviewModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(ts::allCases<CorvaneFolder>().size());
}

CorvaneFolder LibraryOverviewModel::folderAt(int row) const { return ts::allCases<CorvaneFolder>().at(row); }

QVariant LibraryOverviewModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const CorvaneFolder folder = folderAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case library::PathRole: return ts::rawValue(folder);
    case library::SubtitleRole: return folderSubtitle(folder);
    case library::SymbolRole: return ts::symbolName(folder);
    case library::TrailingRole:
        // The counts are empty until the first refresh ends; until then a row gives no value, not
        // a misleading 0.
        return index.row() < m_counts.size() ? QVariant(QString::number(m_counts.at(index.row()))) : QVariant();
    case Qt::AccessibleDescriptionRole: return folderSubtitle(folder);
    default: return {};
    }
}

QHash<int, QByteArray> LibraryOverviewModel::roleNames() const {
    return {{Qt::DisplayRole, "name"},
            {library::PathRole, "folder"},
            {library::SubtitleRole, "subtitle"},
            {library::SymbolRole, "symbol"},
            {library::TrailingRole, "count"}};
}

namespace library {

// The files of each folder counted, and their bytes, read on a worker.
struct Overview {
    // One count per folder in the order of allCases(), which is also the row order, so a row
    // number indexes it directly.
    QList<int> counts;
    qint64 used = 0;
};

Overview readOverview() {
    // Runs before the listing, so that the counts and the total describe the folders as the
    // migration leaves them.
    migrateDocumentLibrary();
    Overview overview;
    for (CorvaneFolder folder : ts::allCases<CorvaneFolder>()) {
        const QList<StoredFile> files = listFiles(folder);
        overview.counts.append(int(files.size()));
        for (const StoredFile& file : files) overview.used += file.size;
    }
    return overview;
}

}  // namespace library

QCoro::Task<void> LibraryOverviewModel::refresh() {
    using library::Overview;
    // The model can be destroyed while the worker reads. The guarded pointer turns null then, and
    // the coroutine ends before it touches a member.
    QPointer<LibraryOverviewModel> self(this);
    QFuture<Overview> reading = QtConcurrent::run(&ts::workerPool(), &library::readOverview);
    const Overview overview = co_await reading;
    if (!self) co_return;
    m_counts = overview.counts;
    m_used = overview.used;
    // The folders are fixed, so no row comes or goes and a data change for the whole range is
    // enough; views keep their selection.
    Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    Q_EMIT refreshed();
}

LibraryFolderModel::LibraryFolderModel(CorvaneFolder folder, QObject* parent)
    : QAbstractListModel(parent), m_folder(folder) {}

int LibraryFolderModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_filtered.size());
}

QVariant LibraryFolderModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    // Rows count through the filtered list, so the same row can mean another file after a new
    // query or reload.
    const StoredFile& file = m_filtered.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return file.name;
    case library::PathRole: return file.url;
    case library::SubtitleRole:
    case Qt::AccessibleDescriptionRole: return library::fileDetailLine(file);
    case library::SymbolRole: return library::fileSymbol(QFileInfo(file.url).suffix());
    default: return {};
    }
}

QHash<int, QByteArray> LibraryFolderModel::roleNames() const {
    return {{Qt::DisplayRole, "name"},
            {library::PathRole, "path"},
            {library::SubtitleRole, "detail"},
            {library::SymbolRole, "symbol"}};
}

void LibraryFolderModel::setQuery(const QString& query) {
    // An unchanged query returns early, since applying the filter resets the model and costs views
    // their selection and scroll position.
    if (query == m_query) return;
    m_query = query;
    applyFilter();
}

void LibraryFolderModel::applyFilter() {
    // Rebuilds the filtered list from the full one, whose order it keeps. The change has to stay
    // between the begin and end calls, because views drop their indexes there.
    beginResetModel();
    if (m_query.isEmpty()) {
        m_filtered = m_files;
    } else {
        m_filtered.clear();
        for (const StoredFile& file : m_files)
            if (file.name.contains(m_query, Qt::CaseInsensitive)) m_filtered.append(file);
    }
    endResetModel();
}

QCoro::Task<void> LibraryFolderModel::reload() {
    // Numbers this reload. If reloads 1 and 2 overlap and 1 finishes last, it finds 1 != 2 and
    // drops its older list.
    const quint64 generation = ++m_generation;
    QPointer<LibraryFolderModel> self(this);
    // Copied, so the worker never reads the model, which may be gone by then.
    const CorvaneFolder folder = m_folder;
    QFuture<QList<StoredFile>> reading = QtConcurrent::run(&ts::workerPool(), [folder] { return listFiles(folder); });
    QList<StoredFile> files = co_await reading;
    // A later reload owns the list.
    if (!self || generation != m_generation) co_return;
    m_files = std::move(files);
    // Set before the filter runs, so whoever reacts to the model reset already finds the list
    // marked as loaded.
    m_loaded = true;
    applyFilter();
    Q_EMIT refreshed();
}

void LibraryFolderModel::setError(const QString& message) {
    // Stored before the signal, so a receiver can read error() too. The message stays until
    // clearError() or the next failure; a later success doesn't remove it.
    m_error = message;
    Q_EMIT errorOccurred(message);
}

namespace {

// Whether the user's desktop trash is there or can be made. Without one, Qt 6.4 moves the
// file into "files" under the working folder and calls that success, so it is checked first.
bool desktopTrashAvailable() {
    // The trash needs both its "files" and "info" folders under the user's data folder. mkpath()
    // also succeeds when they exist already, so the check can be repeated at no harm.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || QDir::isRelativePath(data)) return false;
    const QDir trash(QDir(data).filePath(QStringLiteral("Trash")));
    return QDir().mkpath(trash.filePath(QStringLiteral("files"))) &&
           QDir().mkpath(trash.filePath(QStringLiteral("info")));
}

bool moveToDesktopTrash(const QString& path) {
    if (!desktopTrashAvailable()) return false;
    QFile file(path);
    if (!file.moveToTrash()) return false;
    // After a successful move, fileName() is the file's new path in the trash; an absolute one
    // means a real trash took it.
    if (QDir::isAbsolutePath(file.fileName())) return true;
    // Trashed into a relative place after all: put it back and treat it as no trash.
    QFile::rename(file.fileName(), path);
    return false;
}

}  // namespace

void LibraryFolderModel::remove(const StoredFile& file,
                                const std::function<bool(const StoredFile&)>& confirmPermanent) {
    if (!moveToDesktopTrash(file.url)) {
        // No trash here (or it refused): deleting for good needs a yes first.
        if (confirmPermanent && confirmPermanent(file)) {
            QFile again(file.url);
            if (!again.remove()) setError(again.errorString());
        }
    }
    // Runs after a refusal or failure as well, so the list shows what the disk holds. The
    // coroutine starts at once and goes on though its task is dropped.
    reload();
}

void LibraryFolderModel::move(const StoredFile& file, CorvaneFolder folder) {
    // The file functions report failure by exception. It ends here as a message, so callers of
    // move() see no throw and the reload still takes place.
    try {
        moveFile(file.url, folder);
    } catch (const LibraryFileError& error) {
        setError(error.message());
    }
    reload();
}

void LibraryFolderModel::rename(const StoredFile& file, const QString& newName) {
    // As in move(), a failure becomes the error message and the list is read again in both cases.
    try {
        renameFile(file.url, newName);
    } catch (const LibraryFileError& error) {
        setError(error.message());
    }
    reload();
}

QCoro::Task<void> LibraryFolderModel::importPicked(QStringList paths) {
    QPointer<LibraryFolderModel> self(this);
    const CorvaneFolder folder = m_folder;
    // Copies one after the other; the message names the last file that failed.
    QFuture<QString> copying = QtConcurrent::run(&ts::workerPool(), [folder, paths] {
        // A failure doesn't stop the loop: with three picks and a failing second one, the first
        // and third are still copied and the message names the second.
        QString failure;
        for (const QString& path : paths) {
            const QString name = QFileInfo(path).fileName();
            QFile source(path);
            if (!source.copy(uniqueFileURL(folder, name)))
                failure = QStringLiteral("Couldn't add %1: %2").arg(name, source.errorString());
        }
        return failure;
    });
    const QString failure = co_await copying;
    if (!self) co_return;
    // Told before the reload, so the message doesn't wait for the new listing. Files that were
    // copied show up even when others failed.
    if (!failure.isEmpty()) setError(failure);
    co_await reload();
}

#include "moc_LibraryFolderModel.cpp"
