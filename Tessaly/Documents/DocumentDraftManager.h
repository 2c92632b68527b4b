#pragma once
// The documents the user is still writing, kept in the library's "In Progress" folder:
// the hidden index ".drafts_index.json" holds every draft, and each draft also has a
// file of its own, "<upper-case UUID>.json", written before the index. The list is the
// index, with any draft whose own file the index lacks (or holds an older state of)
// taken from that file, so a draft outlives an index write that did not happen. An older
// index named "drafts_index.json" is taken over when the folder is resolved, and an index
// that cannot be read or does not decode is moved aside (".drafts_index.json.unreadable",
// an earlier copy kept) before anything is written over it; one that cannot be moved
// aside either is not written over at all, and the data notices say so. Each index entry
// is matched with its draft's file once: an id listed twice, or damaged (its draft's
// unclaimed file made at the same moment), is one draft, and the damaged index is kept
// aside, named by the notices and written anew. Every file is
// written before the change's call returns.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Platform/BackgroundLoad.h"

#include <QMap>
#include <QObject>

enum class DocumentStatus { draft, inReview, final_, archived };

template <>
struct ts::EnumTable<DocumentStatus> {
    using E = DocumentStatus;
    static constexpr std::array cases{
        EnumCase<E>{E::draft, "Draft"},
        EnumCase<E>{E::inReview, "In Review"},
        EnumCase<E>{E::final_, "Final"},
        EnumCase<E>{E::archived, "Archived"},
    };
};

struct DocumentDraft {
    QUuid id = QUuid::createUuid();
    QString title;
    QString content;
    std::optional<QString> templateId;
    std::optional<QString> templateName;
    std::optional<QString> category;
    QMap<QString, QString> fieldValues;  // template field id -> value
    DocumentStatus status = DocumentStatus::draft;
    qint64 wordCount = 0;
    qint64 characterCount = 0;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    QDateTime modifiedAt = createdAt;
    std::optional<QDateTime> lastAutoSavedAt;
    QStringList tags;
    QString outputFormat = QStringLiteral("PDF Document");
    QString documentStyle = QStringLiteral("Professional");
    qint64 version = 1;
    QString notes;

    // Words are the pieces between white space; characters are the user-perceived ones of
    // the text without white space at its ends.
    void recount();
    // In draft or in review.
    bool isActive() const { return status == DocumentStatus::draft || status == DocumentStatus::inReview; }
};
TS_JSON_FIELDS(DocumentDraft, id, title, content, templateId, templateName, category, fieldValues, status, wordCount,
               characterCount, createdAt, modifiedAt, lastAutoSavedAt, tags, outputFormat, documentStyle, version,
               notes)

class DocumentDraftManager : public QObject {
    Q_OBJECT
public:
    inline static const QString indexFileName = QStringLiteral(".drafts_index.json");
    inline static const QString olderIndexFileName = QStringLiteral("drafts_index.json");
    inline static const QString unreadableIndexFileName = QStringLiteral(".drafts_index.json.unreadable");
    // A folder of an older layout in the library root; the library's migration empties it.
    inline static const QString draftsDirectoryName = QStringLiteral("Tessaly_Drafts");

    // The application's store on the library's "In Progress" folder: it reads on a
    // worker, so the window never waits on it.
    static DocumentDraftManager& shared();
    // `folder` empty is the library's "In Progress" folder. Without `onWorker` the read
    // happens in the call.
    explicit DocumentDraftManager(QString folder = {}, bool onWorker = false, QObject* parent = nullptr);

    const QList<DocumentDraft>& drafts() const { return m_drafts; }
    bool isLoading() const { return m_load.isLoading(); }
    // The folder, created when missing, with an older index taken over (when only it exists).
    QString draftsDirectory() const;
    static QString draftFileName(const QUuid& id);

    // Counts the draft, puts it first and writes the index and its file; gives it as added.
    DocumentDraft addDraft(DocumentDraft draft);
    // Replace the first draft with the id where it stands (stamping modifiedAt, and for
    // an auto-save lastAutoSavedAt), recounted; the index and its file are written. A
    // draft not in the list changes and writes nothing.
    void updateDraft(DocumentDraft draft);
    void autoSaveDraft(DocumentDraft draft);
    // Removes the draft's file, then every draft with the id, and writes the index. A file
    // that cannot be removed keeps the draft listed: false, and the data notices say why.
    bool deleteDraft(const QUuid& id);
    // A new draft first in the list: "<title> (Copy)" with the source's text, template,
    // category, field values, tags, format and style; written with its file.
    DocumentDraft duplicateDraft(const DocumentDraft& draft);
    // Sets the status and modifiedAt of the first draft with the id; entering final raises
    // the version. Only the index is written: the draft's own file keeps what it had.
    void setStatus(const QUuid& id, DocumentStatus status);

    // No status: every draft.
    QList<DocumentDraft> draftsWithStatus(std::optional<DocumentStatus> status = std::nullopt) const;
    int activeDrafts() const;
    qint64 totalWordCount() const;

Q_SIGNALS:
    // After every change of the list, also after the load.
    void changed();

private:
    struct Read;
    static Read readIndex(const QString& folder);
    // The configured folder (empty: the library's), created, with an older index taken over.
    static QString resolveFolder(const QString& configured);
    void publish(Read read);
    // Applies the change, then writes the draft's file (when given) and the index;
    // while the read is out, the change waits for it.
    void change(const std::function<void()>& apply, std::optional<DocumentDraft> file = std::nullopt);
    void writeIndex();
    // Writes a file of the folder; a failure is told to the data notices.
    void writeFile(const QString& name, const QByteArray& bytes);
    DocumentDraft* find(const QUuid& id);
    void replace(DocumentDraft draft, bool autoSave);

    QString m_folder;
    bool m_onWorker;
    QList<DocumentDraft> m_drafts;
    bool m_indexKept = false;     // an index this store could not read nor move aside is never written over
    bool m_rewriteIndex = false;  // the read moved a damaged index aside: written once it is in
    BackgroundLoad m_load;
};
