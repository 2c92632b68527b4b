#include "Tessaly/Documents/TSFileManager.h"

#include "Tessaly/Platform/LibraryFolders.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/StoredValue.h"

#include <QDir>
#include <QFileInfo>

QString ManagedDocument::iconName() const {
    const QString ext = fileExtension.toLower();
    if (ext == u"pdf") return QStringLiteral("doc.fill");
    if (ext == u"doc" || ext == u"docx") return QStringLiteral("doc.text.fill");
    if (ext == u"txt" || ext == u"md") return QStringLiteral("doc.plaintext");
    if (ext == u"jpg" || ext == u"jpeg" || ext == u"png" || ext == u"heic") return QStringLiteral("photo.fill");
    if (ext == u"xlsx" || ext == u"csv") return QStringLiteral("tablecells.fill");
    return QStringLiteral("doc");
}

QString ManagedDocument::iconColor() const {
    const QString ext = fileExtension.toLower();
    if (ext == u"pdf") return QStringLiteral("red");
    if (ext == u"doc" || ext == u"docx") return QStringLiteral("blue");
    if (ext == u"txt" || ext == u"md") return QStringLiteral("gray");
    if (ext == u"jpg" || ext == u"jpeg" || ext == u"png" || ext == u"heic" || ext == u"xlsx" || ext == u"csv")
        return QStringLiteral("green");
    return QStringLiteral("secondary");
}

TSFileManager& TSFileManager::shared() {
    static TSFileManager* manager = [] {
        auto* m = new TSFileManager(SecureStore::shared());
        m->loadDocuments();
        return m;
    }();
    return *manager;
}

TSFileManager::TSFileManager(SecureStore& store, QObject* parent) : QObject(parent), m_store(store) {}

void TSFileManager::setDocuments(QList<ManagedDocument> documents) {
    m_documents = std::move(documents);
    Q_EMIT documentsChanged();
}

void TSFileManager::loadDocuments() {
    const auto stored = loadStoredValue<QList<ManagedDocument>>(storageKey, m_store);
    if (!stored) return;
    const QString folder = ensureImportedFolder();
    QList<ManagedDocument> kept;
    for (const ManagedDocument& d : *stored)
        if (const auto path = fileInFolder(folder, d.relativePath); path && QFileInfo(*path).isFile()) kept << d;
    setDocuments(std::move(kept));
}

void TSFileManager::saveDocuments() {
    if (const auto bytes = ts::json::encode(m_documents)) m_store.setData(*bytes, storageKey);
}

QString TSFileManager::ensureImportedFolder() {
    const QString folder = libraryFolderPath(CorvaneFolder::imported);
    QDir().mkpath(folder);
    return folder;
}

std::optional<QString> TSFileManager::fileInFolder(const QString& folder, const QString& relativePath) {
    if (relativePath.isEmpty() || relativePath == u"." || relativePath == u".." || relativePath.contains(u'/') ||
        relativePath.contains(u'\\') || relativePath.contains(QChar(0)))
        return std::nullopt;
    const QString path = QDir(folder).filePath(relativePath);
    const QFileInfo info(path);
    if (info.exists()) {
        // A link may point anywhere: the file it resolves to must lie inside the folder.
        const QString root = QFileInfo(folder).canonicalFilePath();
        const QString resolved = info.canonicalFilePath();
        if (root.isEmpty() || !resolved.startsWith(root + u'/')) return std::nullopt;
    }
    return path;
}

#include "moc_TSFileManager.cpp"
