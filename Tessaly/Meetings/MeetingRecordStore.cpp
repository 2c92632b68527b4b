/*
 * Holds the meeting records in memory, reads them from one sealed file and writes the whole list
 * back on a save. A finished load starts recovery: findInterrupted looks through drafts and audio
 * files on a worker, using only what it is passed, and adopt then merges its findings into the
 * list, saves, and deletes the drafts. While a background read is out, save refuses and upsert
 * leaves its change with the loader. One recovery runs at a time, and one that met a locked draft
 * is repeated when a key arrives.
 */
#include "Tessaly/Meetings/MeetingRecordStore.h"

#include "System/Audio/M4aWriter.h"
#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/WorkerPool.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Meetings/MeetingDraftFile.h"
#include "Tessaly/Meetings/MeetingRecordingDraft.h"
#include "Tessaly/Platform/SecureStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>

namespace {

QString meetingsFolder(const std::optional<QString>& baseFolder) {
    QString base = baseFolder.value_or(ts::paths::dataFolder());
    // An empty base would make QDir resolve "Meetings" against the working directory.
    if (base.isEmpty()) base = ts::paths::temporaryFolder();
    return QDir(base).filePath(QStringLiteral("Meetings"));
}

}  // namespace

MeetingRecordStore& MeetingRecordStore::shared() {
    // Allocated and not deleted, so references to it stay valid while the process shuts down.
    static MeetingRecordStore* instance =
        new MeetingRecordStore(std::nullopt, ts::FileProtection::standard(), &SecureStore::shared(), nullptr, true);
    return *instance;
}

MeetingRecordStore::MeetingRecordStore(std::optional<QString> baseFolder, ts::FileProtection& protection,
                                       SecureStore* reloads, QObject* parent, bool inBackground)
    : QObject(parent),
      m_folder(meetingsFolder(baseFolder)),
      m_audioFolder(QDir(m_folder).filePath(QStringLiteral("Audio"))),
      m_draftFolder(QDir(m_folder).filePath(QStringLiteral("Drafts"))),
      m_protection(protection),
      m_file(QDir(m_folder).filePath(QStringLiteral("meetings.json")), protection, QStringLiteral("MeetingRecordStore"),
             TSAppLogger::Category::secretary),
      m_inBackground(inBackground) {
    // A folder that cannot be made shows later, as an empty list or a failed save.
    ts::paths::ensurePrivateFolder(m_audioFolder);
    load();
    m_file.reloadWhenReadable(this, reloads, [this] {
        load();
        Q_EMIT changed();
    });
    // Drafts that could not be opened yet are tried again when the data key arrives.
    protection.addKeyListener([guard = QPointer<MeetingRecordStore>(this)] {
        // The guard is tested on the application's thread, inside the call, so a store deleted in
        // the meantime is skipped.
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [guard] {
                if (guard && guard->m_draftsLocked) guard->recoverInterrupted();
            });
    });
}

void MeetingRecordStore::sortNewestFirst(QList<MeetingRecord>& records) {
    // Stable, so records with equal dates keep the order they had.
    std::stable_sort(records.begin(), records.end(),
                     [](const MeetingRecord& a, const MeetingRecord& b) { return a.date > b.date; });
}

void MeetingRecordStore::load() {
    m_load.readFile<QList<MeetingRecord>>(
        this, m_inBackground, m_file,
        [](QList<MeetingRecord>& records) {
            sortNewestFirst(records);
            return true;
        },
        [](MeetingRecordStore& self, std::optional<QList<MeetingRecord>> records) {
            self.m_records = std::move(records).value_or(QList<MeetingRecord>());
        },
        [](MeetingRecordStore& self, bool changedMeanwhile) {
            // Changes that upsert left with the loader are in the list by now but not yet in the
            // file.
            if (changedMeanwhile) self.save();
            // A direct read is done before load returns, and the reload callback emits changed()
            // itself; a background read ends later, so listeners must be told here.
            if (self.m_inBackground) Q_EMIT self.changed();
            self.recoverInterrupted();
        });
}

bool MeetingRecordStore::upsert(const MeetingRecord& record) {
    // The record is captured by value because the change may run only once the background read is
    // in, when the caller's reference may be gone.
    const auto apply = [this, record] {
        const auto found =
            std::find_if(m_records.begin(), m_records.end(), [&](const MeetingRecord& r) { return r.id == record.id; });
        if (found != m_records.end())
            *found = record;
        else
            m_records.prepend(record);
    };
    if (m_load.keep(apply)) return true;  // applied over what the read brings, and saved then
    apply();
    Q_EMIT changed();
    return save();
}

void MeetingRecordStore::recoverInterrupted() {
    // A file that could not be read is not written, so nothing could be added now.
    if (m_file.isLocked() || m_recovering) return;
    // Stays set until adopt runs; calls in between are dropped, not queued.
    m_recovering = true;
    m_draftsLocked = false;
    // The worker gets this copy of the names, as m_records may change while it searches.
    QSet<QString> named;
    for (const MeetingRecord& record : std::as_const(m_records))
        if (record.audioFileName) named.insert(*record.audioFileName);
    ts::readOnWorker(
        this,
        [drafts = m_draftFolder, audio = m_audioFolder, named, protection = &m_protection] {
            return findInterrupted(drafts, audio, named, *protection);
        },
        [](MeetingRecordStore& self, Interrupted found) { self.adopt(std::move(found)); });
}

// Drafts are gone through first, so that an audio file with a draft is listed with its transcript.
// With "a.json", "a.m4a" and "b.m4a", the first pass makes a record for "a.m4a" and covers it, and
// the second makes a bare record for "b.m4a" alone.
MeetingRecordStore::Interrupted MeetingRecordStore::findInterrupted(const QString& draftFolder,
                                                                    const QString& audioFolder,
                                                                    const QSet<QString>& named,
                                                                    ts::FileProtection& protection) {
    Interrupted found;
    QSet<QString> covered = named;
    const auto playable = [&audioFolder](const QString& name) {
        const QString path = QDir(audioFolder).filePath(name);
        // A crash while a fragment was written leaves part of it, which would play as a fault.
        if (!ts::audio::M4aWriter::cutToWholeFragments(path))
            TSAppLogger::shared().logError(QStringLiteral("MeetingRecordStore: could not repair %1").arg(name),
                                           TSAppLogger::Category::secretary);
        return ts::audio::M4aWriter::playableSeconds(path);
    };
    const QFileInfoList drafts =
        QDir(draftFolder).entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& draft : drafts) {
        const QString audioName = draft.completeBaseName() + QStringLiteral(".m4a");
        if (MeetingDraftFile::isRecording(audioName)) {
            // Covered too, so that the second pass leaves the file even if the recording ends
            // before it gets there.
            covered.insert(audioName);
            continue;
        }
        const ts::ProtectedRead read = protection.readFile(draft.filePath());
        if (read.status == ts::ProtectedRead::Status::locked || read.status == ts::ProtectedRead::Status::failed) {
            // Its audio waits with it.
            found.locked = true;
            covered.insert(audioName);
            continue;
        }
        std::optional<MeetingRecord> record;
        if (read.ok()) record = ts::json::decode<MeetingRecord>(read.data);
        if (!record) {
            // The audio is still offered below, as a recording of its own.
            ts::paths::keepAside(draft.filePath());
            continue;
        }
        // Listed before the test for a saved record, so that adopt also removes a draft that was
        // merely left over.
        found.drafts << draft.filePath();
        if (named.contains(audioName)) continue;  // saved already; only the draft was left
        covered.insert(audioName);
        const bool hasAudio = QFileInfo(QDir(audioFolder).filePath(audioName)).isFile();
        // The name comes from the draft's own file name, not from its content; when the audio is
        // gone, the record stays with its transcript alone.
        record->audioFileName = hasAudio ? std::optional<QString>(audioName) : std::nullopt;
        // When no length can be read, the duration stored in the draft stands.
        if (const std::optional<double> seconds = hasAudio ? playable(audioName) : std::nullopt)
            record->duration = *seconds;
        found.records << *record;
    }
    const QFileInfoList audioFiles =
        QDir(audioFolder).entryInfoList({QStringLiteral("*.m4a")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& audio : audioFiles) {
        // Asked again here, because a recording may have begun since the drafts were listed.
        if (covered.contains(audio.fileName()) || MeetingDraftFile::isRecording(audio.fileName())) continue;
        MeetingRecord record;
        // Nothing else tells the date of such a recording. It is taken before playable() below,
        // whose repair can change the file.
        const QDateTime when = audio.lastModified().toUTC();
        record.title = MeetingRecordingDraft::fallbackTitle(when);
        record.date = when;
        // A file whose length cannot be read is still listed, with a duration of 0.
        record.duration = playable(audio.fileName()).value_or(0);
        record.audioFileName = audio.fileName();
        found.records << record;
    }
    return found;
}

void MeetingRecordStore::adopt(Interrupted found) {
    m_recovering = false;
    m_draftsLocked = found.locked;
    if (m_file.isLocked()) return;
    // Collected afresh: an upsert may have saved one of these recordings while the worker was
    // searching, and adding it again would list it twice.
    QSet<QString> named;
    for (const MeetingRecord& record : std::as_const(m_records))
        if (record.audioFileName) named.insert(*record.audioFileName);
    QList<QUuid> added;
    for (const MeetingRecord& record : std::as_const(found.records)) {
        if (record.audioFileName &&
            (named.contains(*record.audioFileName) || MeetingDraftFile::isRecording(*record.audioFileName)))
            continue;
        m_records.append(record);
        added << record.id;
    }
    if (!added.isEmpty()) {
        sortNewestFirst(m_records);
        Q_EMIT changed();
        // Unsaved, the drafts stay for the next try.
        if (!save()) return;
        TSAppLogger::shared().logInfo(
            QStringLiteral("MeetingRecordStore: %1 interrupted recording(s) added").arg(added.size()),
            TSAppLogger::Category::secretary);
    }
    // Reached when nothing was added or the save succeeded. Deleting earlier would lose a
    // transcript if that save failed.
    for (const QString& draft : std::as_const(found.drafts)) QFile::remove(draft);
    if (!added.isEmpty()) Q_EMIT recovered(added);
}

bool MeetingRecordStore::save() {
    if (m_load.isLoading()) return false;  // nothing replaces the file before it is read
    QString error;
    // A failed encoding goes on to write() as no bytes with the reason.
    const std::optional<QByteArray> bytes = ts::json::encode(m_records, &error);
    return m_file.write(bytes, error);
}

#include "moc_MeetingRecordStore.cpp"
