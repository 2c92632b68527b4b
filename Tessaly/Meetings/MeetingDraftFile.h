#pragma once
// The sealed draft of a recording in progress: the record as it would be saved now (the
// transcript so far, the notes, the flagged moments), kept in the drafts folder under the
// audio file's base name with ".json", so that a crash loses none of it. Written on the
// ordered writer at most once every `intervalMsecs`; removed once the record is saved or
// the recording discarded. A draft whose recording never ended stays for the store's
// recovery at the next start. The audio files of running recordings are known
// process-wide, so that the recovery never takes one of them for an interrupted one.
#include "Tessaly/Meetings/MeetingRecords.h"

#include <QObject>
#include <QString>
#include <optional>

class QTimer;
namespace ts {
class FileProtection;
}

class MeetingDraftFile : public QObject {
    Q_OBJECT
public:
    MeetingDraftFile(QString folder, ts::FileProtection& protection, int intervalMsecs = 1000,
                     QObject* parent = nullptr);
    // A draft not ended is written out and stays.
    ~MeetingDraftFile() override;

    // Keeps the draft of the recording into `audioPath` from now on.
    void begin(const QString& audioPath);
    bool isActive() const { return m_audioFileName.has_value(); }
    QString path() const;

    // The record as it stands; written within the interval.
    void update(const MeetingRecord& record);
    // Writes what waits now; with `wait`, returns once it is written.
    void flush(bool wait = false);
    // Deletes the draft: the recording was saved or discarded.
    void end();

    static QString pathFor(const QString& folder, const QString& audioFileName);
    // True while a draft of this process keeps the recording into that audio file.
    static bool isRecording(const QString& audioFileName);

private:
    QString m_folder;
    ts::FileProtection& m_protection;
    QTimer* m_timer;
    std::optional<QString> m_audioFileName;
    std::optional<MeetingRecord> m_pending;
};
