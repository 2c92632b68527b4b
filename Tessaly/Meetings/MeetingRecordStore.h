#pragma once
// The saved meeting recordings: "Meetings/meetings.json" under the data folder (or a
// given base folder), sealed at rest and written whole, newest first as loaded; the
// recordings' audio files live in "Meetings/Audio" (0700) beside it. An undecodable
// file is kept aside as "meetings.json.unreadable" before the store starts empty.
//
// Recordings cut short (a crash, a power cut) are offered as records once the file is
// read: each sealed draft left in "Meetings/Drafts" becomes a record with its audio file
// and transcript, and an audio file that no record names becomes a record of its own,
// so none is left behind unlisted. Running recordings of this process are left alone.
#include "Tessaly/Meetings/MeetingRecords.h"
#include "Tessaly/Platform/BackgroundLoad.h"
#include "Tessaly/Platform/SealedRecordFile.h"

#include <QObject>
#include <QSet>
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
    // reads the file again after a restore. `inBackground` reads the file on the worker
    // pool (the application's store), else at once.
    MeetingRecordStore(std::optional<QString> baseFolder, ts::FileProtection& protection,
                       SecureStore* reloads = nullptr, QObject* parent = nullptr, bool inBackground = false);

    const QList<MeetingRecord>& records() const { return m_records; }
    // <base>/Meetings, holding meetings.json.
    const QString& folder() const { return m_folder; }
    // <base>/Meetings/Audio, where the recorder writes each recording's audio file.
    const QString& audioFolder() const { return m_audioFolder; }
    // <base>/Meetings/Drafts, where running recordings keep their sealed drafts.
    const QString& draftFolder() const { return m_draftFolder; }
    bool isLocked() const { return m_file.isLocked(); }
    // A background read is out.
    bool isLoading() const { return m_load.isLoading(); }

    // Replaces the record of the same id where it stands, or puts a new one first, then
    // saves. The list keeps the change even when the save fails; answers whether it saved.
    // While a background read is out the change waits for it, is made on what it brings
    // and saved then (true).
    bool upsert(const MeetingRecord& record);
    // Nothing is written while a background read is out (false).
    bool save();

    // Looks for interrupted recordings on a worker and adds them; done after each load.
    void recoverInterrupted();

    // What recovery found: the records to add and the drafts they came from.
    struct Interrupted {
        QList<MeetingRecord> records;
        QStringList drafts;
        bool locked = false;  // some draft could not be opened yet
    };
    static Interrupted findInterrupted(const QString& draftFolder, const QString& audioFolder,
                                       const QSet<QString>& named, ts::FileProtection& protection);

Q_SIGNALS:
    void changed();
    // Interrupted recordings were added as records (after the save).
    void recovered(const QList<QUuid>& ids);

private:
    void load();
    void adopt(Interrupted found);
    static void sortNewestFirst(QList<MeetingRecord>& records);

    QString m_folder;
    QString m_audioFolder;
    QString m_draftFolder;
    ts::FileProtection& m_protection;
    bool m_recovering = false;
    bool m_draftsLocked = false;
    SealedRecordFile m_file;
    QList<MeetingRecord> m_records;
    bool m_inBackground = false;
    BackgroundLoad m_load;
};
