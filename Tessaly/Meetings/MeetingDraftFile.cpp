/*
 * Keeps the latest record of a running recording in memory and hands it, encoded, to the ordered
 * writer. begin names the draft after the audio file and enters that name in a process-wide set;
 * update only replaces the waiting record and starts the timer, whose timeout calls flush. end
 * queues the removal on the same writer as the writes, so that a write queued earlier cannot bring
 * the file back.
 */
#include "Tessaly/Meetings/MeetingDraftFile.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/WorkerPool.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QTimer>

namespace {

// Recovery asks isRecording from a worker thread, so the set needs a lock.
QMutex g_recordingMutex;
QSet<QString>& recordingFiles() {
    static QSet<QString> files;
    return files;
}

}  // namespace

MeetingDraftFile::MeetingDraftFile(QString folder, ts::FileProtection& protection, int intervalMsecs, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_protection(protection), m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    m_timer->setInterval(intervalMsecs);
    connect(m_timer, &QTimer::timeout, this, [this] { flush(); });
}

MeetingDraftFile::~MeetingDraftFile() {
    if (!m_audioFileName) return;
    flush();
    QMutexLocker lock(&g_recordingMutex);
    recordingFiles().remove(*m_audioFileName);
}

QString MeetingDraftFile::pathFor(const QString& folder, const QString& audioFileName) {
    // Only the last suffix goes: "a.b.m4a" gives "a.b.json". Recovery turns the name back by
    // adding ".m4a".
    return QDir(folder).filePath(QFileInfo(audioFileName).completeBaseName() + QStringLiteral(".json"));
}

bool MeetingDraftFile::isRecording(const QString& audioFileName) {
    QMutexLocker lock(&g_recordingMutex);
    return recordingFiles().contains(audioFileName);
}

QString MeetingDraftFile::path() const { return m_audioFileName ? pathFor(m_folder, *m_audioFileName) : QString(); }

void MeetingDraftFile::begin(const QString& audioPath) {
    if (m_audioFileName) end();
    m_audioFileName = QFileInfo(audioPath).fileName();
    QMutexLocker lock(&g_recordingMutex);
    recordingFiles().insert(*m_audioFileName);
}

void MeetingDraftFile::update(const MeetingRecord& record) {
    if (!m_audioFileName) return;
    m_pending = record;
    // A running timer is not restarted, or steady updates would keep putting the write off: at
    // 1000 ms, updates at 0, 400 and 900 give one write, holding the third.
    if (!m_timer->isActive()) m_timer->start();
}

void MeetingDraftFile::flush(bool wait) {
    m_timer->stop();
    if (!m_audioFileName || !m_pending) return;
    QString error;
    const std::optional<QByteArray> bytes = ts::json::encode(*m_pending, &error);
    m_pending.reset();
    if (!bytes) {
        TSAppLogger::shared().logError(QStringLiteral("Meeting draft not written: ") + error,
                                       TSAppLogger::Category::secretary);
        return;
    }
    // The job may outlive this object, so it has copies of the path and bytes; the protection is a
    // reference and must last until the job has run.
    ts::orderedWriter().start([path = path(), bytes = *bytes, &protection = m_protection] {
        QString why;
        if (!protection.writeFile(path, bytes, &why))
            TSAppLogger::shared().logWarning(QStringLiteral("Meeting draft not written: ") + why,
                                             TSAppLogger::Category::secretary);
    });
    // The session is ending: the draft must be on the disk before the process goes.
    if (wait) ts::orderedWriter().waitForDone(10000);
}

void MeetingDraftFile::end() {
    if (!m_audioFileName) return;
    m_timer->stop();
    m_pending.reset();
    ts::orderedWriter().start([path = path()] { QFile::remove(path); });
    QMutexLocker lock(&g_recordingMutex);
    recordingFiles().remove(*m_audioFileName);
    m_audioFileName.reset();
}

#include "moc_MeetingDraftFile.cpp"
