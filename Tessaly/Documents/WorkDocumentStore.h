#pragma once
// The user's work PDFs: those of "Work Documents" and "Captures" in the document library,
// newest first, with their page counts; PDFs opened with the application or shared into
// it are imported into "Work Documents".
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

struct WorkDocument {
    QString url;           // the file's path; its identity
    QString name;          // the file name without its extension
    qint64 pageCount = 0;  // 0 when the file cannot be opened as a PDF
    QDateTime modified;    // UTC; invalid when the system reports none
    qint64 size = 0;
    bool operator==(const WorkDocument&) const = default;
};

class WorkDocumentStore : public QObject {
    Q_OBJECT
public:
    static WorkDocumentStore& shared();
    // Base = the given root, else the document library root. Creates "Work Documents" and
    // scans at once.
    explicit WorkDocumentStore(std::optional<QString> root = std::nullopt, QObject* parent = nullptr);

    const QList<WorkDocument>& documents() const { return m_documents; }
    const std::optional<QString>& error() const { return m_error; }
    const QString& folder() const { return m_folder; }
    const QStringList& extraFolders() const { return m_extraFolders; }

    // Rescans the folders and replaces the list (one documentsChanged).
    void reload();
    // Copies a PDF from outside into "Work Documents" under a free name and answers its
    // document; nothing (and `error` set) when it cannot be read, is no PDF or cannot be written.
    std::optional<WorkDocument> importDocument(const QString& sourcePath);
    // importDocument() with the reading, copying and rescanning on a worker: the window
    // never waits on them. Answers once the copy is on disk.
    QCoro::Task<std::optional<WorkDocument>> importDocumentInBackground(QString sourcePath);
    // A free path for a PDF named after `baseName` in `folder` (default: the store's folder).
    QString uniqueDestination(const QString& baseName, const QString& folder = {}) const;
    static WorkDocument makeDocument(const QString& path);
    // The PDFs of the folders, newest first (reads the disk; callable off the UI thread).
    static QList<WorkDocument> scan(const QStringList& folders);

Q_SIGNALS:
    void documentsChanged();
    void errorChanged();

private:
    struct CopiedIn {
        QString destination;  // empty on failure
        QString error;
        QList<WorkDocument> documents;  // the folders rescanned after the copy
    };
    // Reads the PDF, checks it and writes it atomically under a free name; any thread.
    static CopiedIn copyIn(const QString& sourcePath, const QString& folder, const QStringList& scanned);
    static QString freeDestination(const QString& baseName, const QString& folder);
    std::optional<WorkDocument> finishImport(const QString& sourcePath, CopiedIn copied);

    QString m_folder;
    QStringList m_extraFolders;
    QList<WorkDocument> m_documents;
    std::optional<QString> m_error;
};
