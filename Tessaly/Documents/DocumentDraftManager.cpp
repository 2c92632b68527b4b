#include "Tessaly/Documents/DocumentDraftManager.h"

#include "System/Foundation/Text.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Platform/DataNotices.h"
#include "Tessaly/Platform/LibraryFolders.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <utility>

void DocumentDraft::recount() {
    const QString text = content.trimmed();
    wordCount = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord) ++wordCount;
        inWord = !space;
    }
    characterCount = ts::graphemeCount(text);
}

struct DocumentDraftManager::Read {
    QList<DocumentDraft> drafts;
    bool keepIndex = false;     // an index that could not be read nor moved aside
    bool rewriteIndex = false;  // a damaged index was moved aside: written anew
};

namespace {

const QString kStoreName = QStringLiteral("document drafts");

// More than any draft holds: a file of the folder that is larger is no draft of ours.
constexpr qint64 kMostDraftFileBytes = 64 << 20;

// The drafts' own files of the folder (regular files named after a draft's id), by id.
QHash<QUuid, DocumentDraft> draftFiles(const QDir& dir) {
    QHash<QUuid, DocumentDraft> found;
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::NoSymLinks)) {
        const QUuid id = QUuid::fromString(info.completeBaseName());
        if (id.isNull() || info.fileName() != DocumentDraftManager::draftFileName(id)) continue;
        if (info.size() > kMostDraftFileBytes) continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        if (std::optional<DocumentDraft> draft = ts::json::decode<DocumentDraft>(file.readAll());
            draft && draft->id == id)
            found.insert(id, std::move(*draft));
    }
    return found;
}

}  // namespace

DocumentDraftManager& DocumentDraftManager::shared() {
    static auto* manager = new DocumentDraftManager({}, QCoreApplication::instance() != nullptr);
    return *manager;
}

DocumentDraftManager::DocumentDraftManager(QString folder, bool onWorker, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_onWorker(onWorker) {
    m_load.read(
        this, m_onWorker, [folder = m_folder] { return readIndex(resolveFolder(folder)); },
        [](DocumentDraftManager& self, Read read) { self.publish(std::move(read)); },
        [](DocumentDraftManager& self, bool changedMeanwhile) {
            if (changedMeanwhile || std::exchange(self.m_rewriteIndex, false)) self.writeIndex();
            Q_EMIT self.changed();
        });
}

QString DocumentDraftManager::draftsDirectory() const { return resolveFolder(m_folder); }

QString DocumentDraftManager::resolveFolder(const QString& configured) {
    QString folder = configured;
    if (folder.isEmpty())
        folder = folderURL(CorvaneFolder::inProgress);
    else
        ts::paths::ensurePrivateFolder(folder);
    const QDir dir(folder);
    if (QFile::exists(dir.filePath(olderIndexFileName)) && !QFile::exists(dir.filePath(indexFileName)))
        QFile::rename(dir.filePath(olderIndexFileName), dir.filePath(indexFileName));
    return folder;
}

QString DocumentDraftManager::draftFileName(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json");
}

DocumentDraftManager::Read DocumentDraftManager::readIndex(const QString& folder) {
    const QDir dir(folder);
    const QString path = dir.filePath(indexFileName);
    Read read;
    std::optional<QList<DocumentDraft>> listed;
    if (const QFileInfo info(path); info.exists() || info.isSymLink()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) listed = ts::json::decode<QList<DocumentDraft>>(file.readAll());
        if (!listed) {
            // Moved aside before the next write replaces the index; an earlier copy stays.
            if (const std::optional<QString> aside = ts::paths::keepAside(path)) {
                TSAppLogger::shared().logWarning(QStringLiteral("Couldn't read the drafts index; kept it as ") +
                                                 *aside);
                DataNotices::shared().keptAside(kStoreName, *aside);
            } else {
                // Not written over: the drafts are listed from their own files meanwhile.
                TSAppLogger::shared().logError(QStringLiteral("Couldn't read the drafts index nor move it aside"));
                read.keepIndex = true;
            }
        }
    }
    // Each entry is matched with its draft's own file once. A draft whose own file is newer
    // than the index (or that the index lacks) is taken from its file: its index write did
    // not happen.
    QHash<QUuid, DocumentDraft> files = draftFiles(dir);
    QSet<QUuid> listedIds;
    QList<DocumentDraft> withoutFile;
    bool damaged = false;
    for (DocumentDraft& draft : listed.value_or(QList<DocumentDraft>())) {
        if (listedIds.contains(draft.id)) {
            damaged = true;  // an id listed twice: its draft once
            continue;
        }
        listedIds.insert(draft.id);
        const auto file = files.constFind(draft.id);
        if (file == files.constEnd()) {
            withoutFile.append(std::move(draft));
            continue;
        }
        if (file->modifiedAt > draft.modifiedAt) draft = *file;
        files.erase(file);
        read.drafts.append(std::move(draft));
    }
    for (DocumentDraft& draft : withoutFile) {
        // An id damaged in the index: the unclaimed file made at the same moment is its draft's.
        const auto file = std::find_if(files.begin(), files.end(), [&](const DocumentDraft& d) {
            return d.createdAt == draft.createdAt && !listedIds.contains(d.id);
        });
        if (file != files.end()) {
            damaged = true;
            if (file->modifiedAt > draft.modifiedAt) draft = *file;
            draft.id = file->id;
            files.erase(file);
        }
        read.drafts.append(std::move(draft));
    }
    for (const DocumentDraft& draft : std::as_const(files)) read.drafts.append(draft);
    if (damaged && !read.keepIndex) {
        // The damaged index is kept aside, told, and written anew from the matched list.
        if (const std::optional<QString> aside = ts::paths::keepAside(path)) {
            TSAppLogger::shared().logWarning(QStringLiteral("The drafts index was damaged; kept it as ") + *aside);
            DataNotices::shared().keptAside(kStoreName, *aside);
            read.rewriteIndex = true;
        } else {
            TSAppLogger::shared().logError(QStringLiteral("The drafts index was damaged and could not be moved aside"));
            read.keepIndex = true;
        }
    }
    return read;
}

void DocumentDraftManager::publish(Read read) {
    m_indexKept = read.keepIndex;
    m_rewriteIndex = read.rewriteIndex;
    std::stable_sort(read.drafts.begin(), read.drafts.end(),
                     [](const DocumentDraft& a, const DocumentDraft& b) { return a.modifiedAt > b.modifiedAt; });
    m_drafts = std::move(read.drafts);
}

void DocumentDraftManager::writeFile(const QString& name, const QByteArray& bytes) {
    QString error;
    if (!ts::paths::writeFileAtomically(QDir(draftsDirectory()).filePath(name), bytes, &error))
        DataNotices::shared().writeFailed(kStoreName, error);
}

void DocumentDraftManager::writeIndex() {
    if (m_indexKept) {
        DataNotices::shared().writeFailed(
            kStoreName, QStringLiteral("the drafts index could not be read nor moved aside, so it is not replaced"));
        return;
    }
    if (const std::optional<QByteArray> bytes = ts::json::encode(m_drafts)) writeFile(indexFileName, *bytes);
}

void DocumentDraftManager::change(const std::function<void()>& apply, std::optional<DocumentDraft> file) {
    if (m_load.keep([=, this] { change(apply, file); })) return;
    apply();
    // The draft's own file first: a draft whose index write does not happen is read back
    // from it.
    if (file) {
        if (const std::optional<QByteArray> bytes = ts::json::encode(*file)) writeFile(draftFileName(file->id), *bytes);
    }
    writeIndex();
    Q_EMIT changed();
}

DocumentDraft* DocumentDraftManager::find(const QUuid& id) {
    for (DocumentDraft& d : m_drafts)
        if (d.id == id) return &d;
    return nullptr;
}

DocumentDraft DocumentDraftManager::addDraft(DocumentDraft draft) {
    draft.recount();
    change([this, draft] { m_drafts.prepend(draft); }, draft);
    return draft;
}

void DocumentDraftManager::replace(DocumentDraft draft, bool autoSave) {
    // While the read is out, the draft is looked for in what it brings.
    if (m_load.keep([=, this] { replace(draft, autoSave); })) return;
    if (!find(draft.id)) return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (autoSave) draft.lastAutoSavedAt = now;
    draft.modifiedAt = now;
    draft.recount();
    change(
        [this, draft] {
            if (DocumentDraft* d = find(draft.id)) *d = draft;
        },
        draft);
}

void DocumentDraftManager::updateDraft(DocumentDraft draft) { replace(std::move(draft), false); }

void DocumentDraftManager::autoSaveDraft(DocumentDraft draft) { replace(std::move(draft), true); }

bool DocumentDraftManager::deleteDraft(const QUuid& id) {
    if (m_load.keep([=, this] { deleteDraft(id); })) return true;
    // The file goes first: a draft whose file stayed would come back at the next start, so
    // it stays listed and the user hears why.
    QFile file(QDir(draftsDirectory()).filePath(draftFileName(id)));
    if ((file.exists() || QFileInfo(file.fileName()).isSymLink()) && !file.remove()) {
        DataNotices::shared().writeFailed(
            kStoreName,
            QStringLiteral("a draft's file could not be removed (%1), so it is kept").arg(file.errorString()));
        return false;
    }
    change([this, id] { m_drafts.removeIf([&](const DocumentDraft& d) { return d.id == id; }); });
    return true;
}

DocumentDraft DocumentDraftManager::duplicateDraft(const DocumentDraft& source) {
    DocumentDraft copy;
    copy.title = source.title + QStringLiteral(" (Copy)");
    copy.content = source.content;
    copy.templateId = source.templateId;
    copy.templateName = source.templateName;
    copy.category = source.category;
    copy.fieldValues = source.fieldValues;
    copy.tags = source.tags;
    copy.outputFormat = source.outputFormat;
    copy.documentStyle = source.documentStyle;
    return addDraft(std::move(copy));
}

void DocumentDraftManager::setStatus(const QUuid& id, DocumentStatus status) {
    if (m_load.keep([=, this] { setStatus(id, status); })) return;
    if (!find(id)) return;
    change([this, id, status, now = QDateTime::currentDateTimeUtc()] {
        DocumentDraft* d = find(id);
        if (!d) return;
        if (status == DocumentStatus::final_ && d->status != DocumentStatus::final_) ++d->version;
        d->status = status;
        d->modifiedAt = now;
    });
}

QList<DocumentDraft> DocumentDraftManager::draftsWithStatus(std::optional<DocumentStatus> status) const {
    if (!status) return m_drafts;
    QList<DocumentDraft> out;
    for (const DocumentDraft& d : m_drafts)
        if (d.status == *status) out.append(d);
    return out;
}

int DocumentDraftManager::activeDrafts() const {
    return int(std::count_if(m_drafts.begin(), m_drafts.end(), [](const DocumentDraft& d) { return d.isActive(); }));
}

qint64 DocumentDraftManager::totalWordCount() const {
    qint64 total = 0;
    for (const DocumentDraft& d : m_drafts) total += d.wordCount;
    return total;
}

#include "moc_DocumentDraftManager.cpp"
