#include "Tessaly/Documents/WorkDocumentStore.h"

#include "System/Paths/Paths.h"
#include "System/Pdf/PdfDocument.h"
#include "Tessaly/Platform/LibraryFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

WorkDocumentStore& WorkDocumentStore::shared() {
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
    std::stable_sort(documents.begin(), documents.end(),
                     [](const WorkDocument& a, const WorkDocument& b) { return a.modified > b.modified; });
    return documents;
}

void WorkDocumentStore::reload() {
    m_documents = scan(QStringList{m_folder} + m_extraFolders);
    Q_EMIT documentsChanged();
}

QString WorkDocumentStore::uniqueDestination(const QString& baseName, const QString& folder) const {
    const QDir dir(folder.isEmpty() ? m_folder : folder);
    QString cleaned = sanitizedFileName(baseName);
    if (cleaned.isEmpty()) cleaned = QStringLiteral("Document");
    QString candidate = dir.filePath(cleaned + QStringLiteral(".pdf"));
    for (qint64 n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = dir.filePath(QStringLiteral("%1 %2.pdf").arg(cleaned).arg(n));
    return candidate;
}

std::optional<WorkDocument> WorkDocumentStore::importDocument(const QString& sourcePath) {
    const QFileInfo source(sourcePath);
    const auto fail = [&](const QString& reason) -> std::optional<WorkDocument> {
        m_error = QStringLiteral("Couldn't import %1: %2").arg(source.fileName(), reason);
        Q_EMIT errorChanged();
        return std::nullopt;
    };
    QFile file(sourcePath);
    if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError) return fail(file.errorString());
    file.close();
    if (!ts::PdfDocument::openData(bytes))
        return fail(QStringLiteral("The file couldn't be opened because it isn't in the correct format."));
    if (!QDir(m_folder).exists()) return fail(QStringLiteral("The folder “Work Documents” doesn't exist."));
    const QString destination = uniqueDestination(source.completeBaseName());
    QString writeError;
    if (!ts::paths::writeFileAtomically(destination, bytes, &writeError)) return fail(writeError);
    reload();
    for (const WorkDocument& document : m_documents)
        if (document.url == destination) return document;
    return std::nullopt;
}

#include "moc_WorkDocumentStore.cpp"
