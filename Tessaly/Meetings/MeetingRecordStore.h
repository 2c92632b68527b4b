#pragma once
// The saved meeting recordings: "Meetings/meetings.json" under the data folder (or a
// given base folder), sealed at rest and written whole, newest first as loaded; the
// recordings' audio files live in "Meetings/Audio" (0700) beside it. An undecodable
// file is kept aside as "meetings.json.unreadable" before the store starts empty.
#include "Tessaly/Meetings/MeetingRecords.h"
#include "Tessaly/Platform/SealedRecordFile.h"

#include <QObject>
#include <optional>

class SecureStore;
namespace ts {
class FileProtection;
}

class MeetingRecordStore : public QObject {
    Q_OBJECT
public:
    static MeetingRecordStore& shared();

    // Below `baseFolder`, or the data folder when none is given. `reloads` (may be null)
    // reads the file again after a restore.
    MeetingRecordStore(std::optional<QString> baseFolder, ts::FileProtection& protection,
                       SecureStore* reloads = nullptr, QObject* parent = nullptr);

    const QList<MeetingRecord>& records() const { return m_records; }
    // <base>/Meetings, holding meetings.json.
    const QString& folder() const { return m_folder; }
    // <base>/Meetings/Audio, where the recorder writes each recording's audio file.
    const QString& audioFolder() const { return m_audioFolder; }
    bool isLocked() const { return m_file.isLocked(); }

    // Replaces the record of the same id where it stands, or puts a new one first, then
    // saves. The list keeps the change even when the save fails; answers whether it saved.
    bool upsert(const MeetingRecord& record);
    bool save();

Q_SIGNALS:
    void changed();

private:
    void load();

    QString m_folder;
    QString m_audioFolder;
    SealedRecordFile m_file;
    QList<MeetingRecord> m_records;
};
