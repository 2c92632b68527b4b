/*
 * Keeps an in-memory list of the PDFs found in two library folders and copies new ones into the
 * first. The list is replaced as a whole by a scan of both, run by reload() or by copyIn()
 * straight after it writes. copyIn() is static and is handed its folders, so it can run on a
 * worker; finishImport() then puts the list or the error into the store and emits the signal. Both
 * import methods share these two steps and differ in where copyIn() runs.
 */
#include "Tessaly/Documents/WorkDocumentStore.h"

#include "System/Foundation/WorkerPool.h"
#include "System/Paths/Paths.h"
#include "System/Pdf/PdfDocument.h"
#include "Tessaly/Platform/LibraryFolders.h"

#include <QCoroFuture>
#include <QMutex>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QDir>
#include <QFile>
#include <QFileInfo>

WorkDocumentStore& WorkDocumentStore::shared() {
    // Created on first use and never deleted, so it doesn't depend on the order in which statics
    // are destroyed at exit.
    static auto* store = new WorkDocumentStore;
    return *store;
}

WorkDocumentStore::WorkDocumentStore(std::optional<QString> root, QObject* parent) : QObject(parent) {
    const QDir base(root.value_or(libraryRootURL()));
    m_folder = base.filePath(ts::rawValue(CorvaneFolder::workDocuments));
    m_extraFolders = {base.filePath(ts::rawValue(CorvaneFolder::captures))};
    ts::paths::ensurePrivateFolder(m_folder);
    reload();
}

WorkDocument WorkDocumentStore::makeDocument(const QString& path) {
    const QFileInfo info(path);
    WorkDocument document;
    document.url = path;
    document.name = info.completeBaseName();
    // A file that doesn't open still gets an entry. Each scan opens every PDF it finds, so its
    // cost grows with their number.
    if (const auto pdf = ts::PdfDocument::open(path)) document.pageCount = pdf->pageCount();
    const QDateTime modified = info.lastModified();
    document.modified = modified.isValid() ? modified.toUTC() : QDateTime();
    document.size = info.exists() ? info.size() : 0;
    return document;
}

QList<WorkDocument> WorkDocumentStore::scan(const QStringList& folders) {
    QList<WorkDocument> documents;
    for (const QString& folder : folders)
        for (const QFileInfo& entry :
             QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (entry.suffix().toLower() == u"pdf") documents.append(makeDocument(entry.filePath()));
    // Files with equal times keep the order in which the folders were given.
    std::stable_sort(documents.begin(), documents.end(),
                     [](const WorkDocument& a, const WorkDocument& b) { return a.modified > b.modified; });
    return documents;
}

void WorkDocumentStore::reload() {
    m_documents = scan(QStringList{m_folder} + m_extraFolders);
    Q_EMIT documentsChanged();
}

QString WorkDocumentStore::uniqueDestination(const QString& baseName, const QString& folder) const {
    return freeDestination(baseName, folder.isEmpty() ? m_folder : folder);
}

QString WorkDocumentStore::freeDestination(const QString& baseName, const QString& folder) {
    const QDir dir(folder);
    QString cleaned = sanitizedFileName(baseName);
    if (cleaned.isEmpty()) cleaned = QStringLiteral("Document");
    QString candidate = dir.filePath(cleaned + QStringLiteral(".pdf"));
    // exists() follows links and is false for a dangling one, hence the second test. With
    // Report.pdf and Report 2.pdf taken, the result is Report 3.pdf.
    for (qint64 n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = dir.filePath(QStringLiteral("%1 %2.pdf").arg(cleaned).arg(n));
    return candidate;
}

WorkDocumentStore::CopiedIn WorkDocumentStore::copyIn(const QString& sourcePath, const QString& folder,
                                                      const QStringList& scanned) {
    // Two imports at once would pick the same free name.
    static QMutex choosing;
    QFile file(sourcePath);
    if (!file.open(QIODevice::ReadOnly)) return {{}, file.errorString(), {}};
    // The bytes are read once, so those checked as a PDF are the ones written, even if the source
    // changes meanwhile.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError) return {{}, file.errorString(), {}};
    file.close();
    if (!ts::PdfDocument::openData(bytes))
        return {{}, QStringLiteral("The file couldn't be opened because it isn't in the correct format."), {}};
    if (!QDir(folder).exists()) return {{}, QStringLiteral("The folder “Work Documents” doesn't exist."), {}};
    // Held until the file is written, as freeDestination() sees a name as taken only once it is on
    // disk; released before the scan, so that other imports don't wait for that.
    QMutexLocker lock(&choosing);
    const QString destination = freeDestination(QFileInfo(sourcePath).completeBaseName(), folder);
    QString writeError;
    if (!ts::paths::writeFileAtomically(destination, bytes, &writeError)) return {{}, writeError, {}};
    lock.unlock();
    return {destination, {}, scan(scanned)};
}

std::optional<WorkDocument> WorkDocumentStore::finishImport(const QString& sourcePath, CopiedIn copied) {
    if (copied.destination.isEmpty()) {
        m_error = QStringLiteral("Couldn't import %1: %2").arg(QFileInfo(sourcePath).fileName(), copied.error);
        Q_EMIT errorChanged();
        return std::nullopt;
    }
    m_documents = std::move(copied.documents);
    Q_EMIT documentsChanged();
    for (const WorkDocument& document : m_documents)
        if (document.url == copied.destination) return document;
    return std::nullopt;
}

std::optional<WorkDocument> WorkDocumentStore::importDocument(const QString& sourcePath) {
    return finishImport(sourcePath, copyIn(sourcePath, m_folder, QStringList{m_folder} + m_extraFolders));
}

// The path is taken by value because it is used after the suspension, when a caller's string could
// be gone.
QCoro::Task<std::optional<WorkDocument>> WorkDocumentStore::importDocumentInBackground(QString sourcePath) {
    // The store may be destroyed during the wait, so the worker gets copies and `self` is tested
    // before a member is used again. The copied file then stays on disk although the answer is
    // empty.
    QPointer<WorkDocumentStore> self(this);
    const QStringList scanned = QStringList{m_folder} + m_extraFolders;
    QFuture<CopiedIn> copying = QtConcurrent::run(
        &ts::workerPool(), [sourcePath, folder = m_folder, scanned] { return copyIn(sourcePath, folder, scanned); });
    CopiedIn copied = co_await copying;
    if (!self) co_return std::nullopt;
    co_return finishImport(sourcePath, std::move(copied));
}

#include "moc_WorkDocumentStore.cpp"
