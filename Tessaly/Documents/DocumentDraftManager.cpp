#include "Tessaly/Documents/DocumentDraftManager.h"

#include "System/Foundation/Text.h"
#include "System/Foundation/WorkerPool.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Platform/DataNotices.h"
#include "Tessaly/Platform/LibraryFolders.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <algorithm>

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
    std::optional<QList<DocumentDraft>> drafts;  // nothing: no index, or one that does not decode
    bool keepIndex = false;                      // an index that could not be read nor kept aside
};

DocumentDraftManager& DocumentDraftManager::shared() {
    static auto* manager = new DocumentDraftManager({}, QCoreApplication::instance() != nullptr);
    return *manager;
}

DocumentDraftManager::DocumentDraftManager(QString folder, bool onWorker, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_onWorker(onWorker) {
    if (!m_onWorker) {
        Read read = readIndex(draftsDirectory());
        m_indexKept = read.keepIndex;
        m_load.finish(m_load.begin(),
                      read.drafts ? std::function<void()>([&] { publish(std::move(read)); }) : std::function<void()>());
        return;
    }
    // On the writer: every write queued later finds the older index taken over and an
    // unreadable one kept aside.
    const quint64 generation = m_load.begin();
    ts::orderedWriter().start([self = QPointer<DocumentDraftManager>(this), folder = m_folder, generation] {
        auto read = std::make_shared<Read>(readIndex(resolveFolder(folder)));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, read, generation] {
                if (!self) return;
                self->m_indexKept = read->keepIndex;
                const auto publish = read->drafts ? std::function<void()>([&] { self->publish(std::move(*read)); })
                                                  : std::function<void()>();
                const std::optional<bool> changedMeanwhile = self->m_load.finish(generation, publish);
                if (changedMeanwhile.value_or(false)) self->writeIndex();
                Q_EMIT self->changed();
            },
            Qt::QueuedConnection);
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
    QFile file(dir.filePath(indexFileName));
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly)) {
        TSAppLogger::shared().logError(QStringLiteral("Couldn't open the drafts index: ") + file.errorString());
        return {std::nullopt, true};
    }
    const QByteArray bytes = file.readAll();
    if (auto drafts = ts::json::decode<QList<DocumentDraft>>(bytes)) return {std::move(drafts)};
    // Kept once before the next write replaces the index; an earlier copy stays.
    const QString aside = dir.filePath(unreadableIndexFileName);
    if (!QFile::exists(aside) && !ts::paths::writeFileAtomically(aside, bytes)) {
        // Without a copy the index is not written over: its drafts stay unseen, not lost.
        TSAppLogger::shared().logError(QStringLiteral("Couldn't read the drafts index nor keep a copy of it"));
        return {std::nullopt, true};
    }
    TSAppLogger::shared().logWarning(
        QStringLiteral("Couldn't read the drafts index; kept a backup copy (%1 bytes)").arg(bytes.size()));
    DataNotices::shared().keptAside(QStringLiteral("document drafts"), aside);
    return {};
}

void DocumentDraftManager::publish(Read read) {
    std::stable_sort(read.drafts->begin(), read.drafts->end(),
                     [](const DocumentDraft& a, const DocumentDraft& b) { return a.modifiedAt > b.modifiedAt; });
    m_drafts = std::move(*read.drafts);
}

namespace {

void writeDraftFile(const QString& folder, const QString& name, const QByteArray& bytes) {
    QString error;
    if (!ts::paths::writeFileAtomically(QDir(folder).filePath(name), bytes, &error))
        TSAppLogger::shared().logWarning(QStringLiteral("Couldn't write the draft file %1: %2").arg(name, error));
}

}  // namespace

void DocumentDraftManager::writeIndex() {
    if (m_indexKept) {
        TSAppLogger::shared().logWarning(QStringLiteral("The drafts index was not written: it could not be read"));
        return;
    }
    const std::optional<QByteArray> bytes = ts::json::encode(m_drafts);
    if (!bytes) return;
    if (m_writing++ == 0) Q_EMIT savingChanged();
    const auto finished = [self = QPointer<DocumentDraftManager>(this)] {
        if (self && --self->m_writing == 0) Q_EMIT self->savingChanged();
    };
    if (!m_onWorker) {
        writeDraftFile(draftsDirectory(), indexFileName, *bytes);
        return finished();
    }
    ts::orderedWriter().start([folder = m_folder, bytes = *bytes, finished] {
        writeDraftFile(resolveFolder(folder), indexFileName, bytes);
        QMetaObject::invokeMethod(QCoreApplication::instance(), finished, Qt::QueuedConnection);
    });
}

void DocumentDraftManager::change(const std::function<void()>& apply, std::optional<DocumentDraft> file,
                                  std::optional<QUuid> removeFile) {
    apply();
    if (!m_load.keep(apply)) writeIndex();
    if (file) {
        if (const std::optional<QByteArray> bytes = ts::json::encode(*file))
            run([folder = m_folder, name = draftFileName(file->id), bytes = *bytes] {
                writeDraftFile(resolveFolder(folder), name, bytes);
            });
    }
    if (removeFile)
        run([folder = m_folder, name = draftFileName(*removeFile)] {
            QFile::remove(QDir(resolveFolder(folder)).filePath(name));
        });
    Q_EMIT changed();
}

void DocumentDraftManager::run(std::function<void()> work) {
    if (m_onWorker)
        ts::orderedWriter().start(std::move(work));
    else
        work();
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

void DocumentDraftManager::deleteDraft(const QUuid& id) {
    change([this, id] { m_drafts.removeIf([&](const DocumentDraft& d) { return d.id == id; }); }, std::nullopt, id);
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
