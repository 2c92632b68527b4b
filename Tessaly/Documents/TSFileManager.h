#pragma once
// The managed documents: copies of the user's files in the library's "Imported"
// folder, each described by a ManagedDocument record, kept as one JSON array in the
// protected store under "tessaly_managed_documents". The list is read again whenever
// the protected store runs its reloaders, so a restore is not written over.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Platform/BackgroundLoad.h"

#include <QObject>

class SecureStore;

enum class DocCategory { letter, report, contract, resume, financial, scanned, imported, other };
// Where managed documents would be kept; no record stores it.
enum class CloudProvider { icloud, local };

template <>
struct ts::EnumTable<DocCategory> {
    using E = DocCategory;
    static constexpr std::array cases{
        EnumCase<E>{E::letter, "Letters"},      EnumCase<E>{E::report, "Reports"},
        EnumCase<E>{E::contract, "Contracts"},  EnumCase<E>{E::resume, "Resumes"},
        EnumCase<E>{E::financial, "Financial"}, EnumCase<E>{E::scanned, "Scanned"},
        EnumCase<E>{E::imported, "Imported"},   EnumCase<E>{E::other, "Other"},
    };
};

template <>
struct ts::EnumTable<CloudProvider> {
    static constexpr std::array cases{
        EnumCase<CloudProvider>{CloudProvider::icloud, "iCloud Drive"},
        EnumCase<CloudProvider>{CloudProvider::local, "On Device"},
    };
};

struct ManagedDocument {
    QUuid id;
    QString name;
    QString fileExtension;  // without the dot, letter case kept
    DocCategory category = DocCategory::other;
    QDateTime dateAdded;
    QDateTime dateModified;
    qint64 fileSize = 0;
    QStringList tags;
    bool isFavorite = false;
    bool cloudSynced = false;
    QString relativePath;  // the file's name inside the Imported folder

    // The symbol and its tint (a standard colour name, or "secondary"), by the lower-cased extension.
    QString iconName() const;
    QString iconColor() const;
};
TS_JSON_FIELDS(ManagedDocument, id, name, fileExtension, category, dateAdded, dateModified, fileSize, tags, isFavorite,
               cloudSynced, relativePath)

class TSFileManager : public QObject {
    Q_OBJECT
public:
    inline static const QString storageKey = QStringLiteral("tessaly_managed_documents");

    // The application's store: it reads on a worker, so the window never waits on it.
    static TSFileManager& shared();
    // Reads now (or, with `onWorker`, on a worker) and again whenever the protected store
    // runs its reloaders.
    explicit TSFileManager(SecureStore& store, bool onWorker = false, QObject* parent = nullptr);

    const QList<ManagedDocument>& documents() const { return m_documents; }
    bool isLoading() const { return m_load.isLoading(); }
    CloudProvider selectedCloud() const { return m_selectedCloud; }
    void setSelectedCloud(CloudProvider cloud);

    // Copies a regular file into the Imported folder under "<new UUID>_<its name>" and
    // appends its record: the name without the extension, the extension as it was. The
    // copy's name is one plain file name ("/", "\" and NUL become "-"). Nothing when the
    // file is not a regular file, the copy fails or its size cannot be read (the copy is
    // then removed again).
    std::optional<ManagedDocument> importDocument(const QString& path, DocCategory category);
    // Removes the record's file (a file already gone is no error) and every record with its id.
    void deleteDocument(const ManagedDocument& document);
    // These act on the first record with the id; with none, nothing changes or is saved.
    void toggleFavorite(const QUuid& id);
    // Sets the shown name (as given) and dateModified; the file keeps its name.
    void renameDocument(const QUuid& id, const QString& newName);
    void moveDocument(const QUuid& id, DocCategory category);
    // Empty: every record. Otherwise the records whose name, a tag, the category's text or
    // the extension contains the lower-cased query, in list order.
    QList<ManagedDocument> searchDocuments(const QString& query) const;

    // Reads the stored list and keeps the records whose file exists; bytes that do not
    // decode are kept under "tessaly_managed_documents.unreadable" and the list stays.
    void loadDocuments();
    void saveDocuments();
    // For tests: replaces the list without saving.
    void setDocuments(QList<ManagedDocument> documents);

    // The Imported folder of the document library, created when missing (a failure is ignored).
    static QString ensureImportedFolder();
    // The file of a record inside `folder`, when its name is one plain file name and the
    // resolved file lies inside the folder; nothing for "/", "\", "." or ".." in it, an
    // empty name, or a link that leads out of the folder.
    static std::optional<QString> fileInFolder(const QString& folder, const QString& relativePath);

Q_SIGNALS:
    // After every change of the list, also after a load.
    void changed();

private:
    void startLoading();
    void read(bool inBackground);
    // Applies the change, writes and announces it; while a read is out, the change waits
    // for it and is applied over what it brings.
    void change(const std::function<void()>& apply);
    ManagedDocument* find(const QUuid& id);

    SecureStore& m_store;
    bool m_onWorker;
    QList<ManagedDocument> m_documents;
    CloudProvider m_selectedCloud = CloudProvider::local;
    BackgroundLoad m_load;
};
