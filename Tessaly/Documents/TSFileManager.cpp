/*
 * Keeps a list of document records in step with the file copies they describe. Imports, deletions
 * and edits go through change(), which applies the change, saves the list and announces it, or
 * hands it to a read in progress to be applied over the incoming list. Reads bring the stored list
 * in through readDocuments(), which leaves out records without a file. fileInFolder() checks a
 * record's file name before the path built from it is used, both on reading and on deletion.
 */
#include "Tessaly/Documents/TSFileManager.h"

#include "Tessaly/Platform/LibraryFolders.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/StoredValue.h"

#include <QCoreApplication>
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

namespace {

// The stored records whose file exists in the Imported folder.
QList<ManagedDocument> withFiles(const QList<ManagedDocument>& stored) {
    const QString folder = TSFileManager::ensureImportedFolder();
    QList<ManagedDocument> kept;
    // fileInFolder() also returns a path for a file that is missing, so the isFile() test is what
    // drops those records.
    for (const ManagedDocument& d : stored)
        if (const auto path = TSFileManager::fileInFolder(folder, d.relativePath); path && QFileInfo(*path).isFile())
            kept << d;
    return kept;
}

std::optional<QList<ManagedDocument>> readDocuments(SecureStore& store) {
    std::optional<QList<ManagedDocument>> stored =
        loadStoredValue<QList<ManagedDocument>>(TSFileManager::storageKey, store);
    // No value is different from an empty list: read() then keeps the current list, whereas an
    // empty list replaces it.
    if (!stored) return std::nullopt;
    return withFiles(*stored);
}

// One plain file name: no separator or NUL of an outside name reaches the path.
QString plainComponent(QString name) {
    // fileInFolder() refuses these three characters, so a copy stored under a name with one of
    // them could not be found again. "a\b.pdf" becomes "a-b.pdf".
    for (QChar& c : name)
        if (c == u'/' || c == u'\\' || c == QChar(0)) c = u'-';
    return name;
}

}  // namespace

TSFileManager& TSFileManager::shared() {
    // Never deleted, so no destructor runs at exit. The first call decides whether reads use a
    // worker: only when an application object exists by then.
    static auto* manager = new TSFileManager(SecureStore::shared(), QCoreApplication::instance() != nullptr);
    return *manager;
}

TSFileManager::TSFileManager(SecureStore& store, bool onWorker, QObject* parent)
    : QObject(parent), m_store(store), m_onWorker(onWorker) {
    startLoading();
    // The callback may run after this manager is gone; the QPointer is then null and nothing is
    // called.
    store.registerReloader([self = QPointer<TSFileManager>(this)] {
        if (self) self->startLoading();
    });
}

void TSFileManager::setSelectedCloud(CloudProvider cloud) { m_selectedCloud = cloud; }

void TSFileManager::setDocuments(QList<ManagedDocument> documents) {
    m_documents = std::move(documents);
    Q_EMIT changed();
}

void TSFileManager::startLoading() { read(m_onWorker); }

void TSFileManager::loadDocuments() { read(false); }

void TSFileManager::read(bool inBackground) {
    // The reading function captures only the store and returns a new list, so it does not touch
    // m_documents from a worker.
    m_load.read(
        this, inBackground, [store = &m_store] { return readDocuments(*store); },
        [](TSFileManager& self, std::optional<QList<ManagedDocument>> read) {
            if (read) self.m_documents = std::move(*read);
        },
        [](TSFileManager& self, bool changedMeanwhile) {
            // Without changes made during the read nothing is written, so records dropped for a
            // missing file stay in the store until the next save.
            if (changedMeanwhile) self.saveDocuments();
            Q_EMIT self.changed();
        });
}

void TSFileManager::saveDocuments() { saveStoredValue(m_documents, storageKey, m_store); }

void TSFileManager::change(const std::function<void()>& apply) {
    // A kept change runs later, on a list that has been replaced, so it must capture values and
    // look up its record by id, not hold a pointer.
    if (m_load.keep(apply)) return;
    apply();
    saveDocuments();
    Q_EMIT changed();
}

// The pointer leads into m_documents and is good only until the list changes.
ManagedDocument* TSFileManager::find(const QUuid& id) {
    for (ManagedDocument& d : m_documents)
        if (d.id == id) return &d;
    return nullptr;
}

std::optional<ManagedDocument> TSFileManager::importDocument(const QString& path, DocCategory category) {
    const QString folder = ensureImportedFolder();
    const QFileInfo picked(path);
    if (!picked.isFile()) return std::nullopt;
    const QString fileName = picked.fileName();
    // A new UUID for each import keeps two files called report.pdf apart; QFile::copy does not
    // overwrite an existing file.
    const QString relativePath =
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'_' + plainComponent(fileName);
    const QString destination = QDir(folder).filePath(relativePath);
    if (!QFile::copy(path, destination)) return std::nullopt;
    QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner);
    const QFileInfo copied(destination);
    if (!copied.isFile()) {
        QFile::remove(destination);
        return std::nullopt;
    }
    // The name is what comes before the last dot, the extension what follows it.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // "a.b.pdf" gives the name "a.b" and the extension "pdf". ".profile" (dot at 0) and "notes."
    // (dot at the end) keep the whole name and get no extension.
    const bool hasExtension = dot > 0 && dot < fileName.size() - 1;
    ManagedDocument document;
    document.id = QUuid::createUuid();
    document.name = hasExtension ? fileName.left(dot) : fileName;
    document.fileExtension = hasExtension ? fileName.mid(dot + 1) : QString();
    document.category = category;
    document.dateAdded = document.dateModified = QDateTime::currentDateTimeUtc();
    document.fileSize = copied.size();
    document.relativePath = relativePath;
    change([this, document] { m_documents.append(document); });
    return document;
}

void TSFileManager::deleteDocument(const ManagedDocument& document) {
    if (const auto path = fileInFolder(ensureImportedFolder(), document.relativePath)) QFile::remove(*path);
    change([this, id = document.id] { m_documents.removeIf([&](const ManagedDocument& d) { return d.id == id; }); });
}

void TSFileManager::toggleFavorite(const QUuid& id) {
    // During a read the record may be in the list still to come, so a missing id ends the call
    // only when no read is out.
    if (!isLoading() && !find(id)) return;
    change([this, id] {
        if (ManagedDocument* d = find(id)) d->isFavorite = !d->isFavorite;
    });
}

void TSFileManager::renameDocument(const QUuid& id, const QString& newName) {
    if (!isLoading() && !find(id)) return;
    // The time is taken at the call, so a change that waits for a read still bears the moment of
    // the rename.
    change([this, id, newName, now = QDateTime::currentDateTimeUtc()] {
        if (ManagedDocument* d = find(id)) {
            d->name = newName;
            d->dateModified = now;
        }
    });
}

void TSFileManager::moveDocument(const QUuid& id, DocCategory category) {
    if (!isLoading() && !find(id)) return;
    change([this, id, category] {
        if (ManagedDocument* d = find(id)) d->category = category;
    });
}

QList<ManagedDocument> TSFileManager::searchDocuments(const QString& query) const {
    if (query.isEmpty()) return m_documents;
    const QString q = query.toLower();
    QList<ManagedDocument> found;
    for (const ManagedDocument& d : m_documents) {
        const bool inTags =
            std::any_of(d.tags.begin(), d.tags.end(), [&](const QString& tag) { return tag.toLower().contains(q); });
        if (d.name.toLower().contains(q) || inTags || ts::rawValue(d.category).toLower().contains(q) ||
            d.fileExtension.toLower().contains(q))
            found << d;
    }
    return found;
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
        // The added slash keeps a sibling folder out: with the root /x/Imported, the file
        // /x/Imported2/a must not pass.
        if (root.isEmpty() || !resolved.startsWith(root + u'/')) return std::nullopt;
    }
    return path;
}

#include "moc_TSFileManager.cpp"
