#pragma once
// The managed documents: copies of the user's files in the library's "Imported"
// folder, each described by a ManagedDocument record, kept as one JSON array in the
// protected store under "tessaly_managed_documents". This holds the records and
// their reading; importing and editing documents come with the document screens.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"

#include <QObject>

class SecureStore;

enum class DocCategory { letter, report, contract, resume, financial, scanned, imported, other };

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

    static TSFileManager& shared();
    explicit TSFileManager(SecureStore& store, QObject* parent = nullptr);

    const QList<ManagedDocument>& documents() const { return m_documents; }
    // Reads the stored list and keeps the records whose file exists.
    void loadDocuments();
    void saveDocuments();
    // For tests: replaces the list.
    void setDocuments(QList<ManagedDocument> documents);

    // The Imported folder of the document library, created when missing (a failure is ignored).
    static QString ensureImportedFolder();
    // The file of a record inside `folder`, when its name is one plain file name and the
    // resolved file lies inside the folder; nothing for "/", "\", "." or ".." in it, an
    // empty name, or a link that leads out of the folder.
    static std::optional<QString> fileInFolder(const QString& folder, const QString& relativePath);

Q_SIGNALS:
    void documentsChanged();

private:
    SecureStore& m_store;
    QList<ManagedDocument> m_documents;
};
