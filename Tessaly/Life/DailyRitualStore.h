#pragma once
// The journal of daily check-ins: at most one entry per calendar day, newest first, kept
// in "Life/journal.json" under the data folder, sealed at rest and written whole after
// every change. An undecodable file is kept aside as "journal.json.unreadable" before
// the journal starts empty; after a backup restore the file is read again. The
// application's journal reads on the worker pool: the changes made meanwhile go on top
// of what it reads.
#include "Tessaly/Life/JournalEntry.h"
#include "Tessaly/Platform/BackgroundLoad.h"
#include "Tessaly/Platform/SealedRecordFile.h"

#include <QObject>
#include <functional>
#include <memory>

class SecureStore;
namespace ts {
class FileProtection;
}

class DailyRitualStore : public QObject {
    Q_OBJECT
public:
    static DailyRitualStore& shared();
    // <data folder>/Life/journal.json
    static QString defaultPath();

    // `reloads` (may be null) runs the reload after a restore. `inBackground` reads the
    // file on the worker pool (the application's journal, which tells `changed` once the
    // read is back and brought something), else at once.
    DailyRitualStore(QString path, ts::FileProtection& protection, SecureStore* reloads = nullptr,
                     QObject* parent = nullptr, bool inBackground = false);

    const QList<JournalEntry>& entries() const { return m_entries; }
    bool isLocked() const { return m_file.isLocked(); }
    // A background read is out: the entries are what changed since, until it is back.
    bool isLoading() const { return m_load.isLoading(); }

    // The first entry (newest first) on the calendar day of `moment`.
    std::optional<JournalEntry> entry(const QDateTime& moment) const;
    // Applies `change` to the entry of the day of `moment` (a new one when the day has
    // none), keeps one entry for the day unless it became empty, and saves. While a read
    // is out, `change` is kept and runs again later on the day's entry that read brings,
    // after the caller has returned: it must hold what it sets by value.
    void update(const QDateTime& moment, std::function<void(JournalEntry&)> change);
    // Removes the entries with these ids and saves (again on the entries read, while a
    // read is out).
    void remove(const QSet<QUuid>& ids);
    // Puts removed entries back and saves; a day that has an entry again keeps that one
    // (again on the entries read, while a read is out).
    void restore(const QList<JournalEntry>& entries);
    // Consecutive days with an entry ending on the day of `moment` or the day before.
    int streak(const QDateTime& moment) const;

    // Nothing is written while a background read is out: what changed is written once it
    // is back.
    void save();
    // Reads the file again, as the journal was made to read it.
    void reload();

Q_SIGNALS:
    void changed();

private:
    void load();
    // update() on the entries as they are now; false when the change was refused.
    bool applyToDay(const JournalEntry& fresh, const std::function<void(JournalEntry&)>& change);
    static void sortNewestFirst(QList<JournalEntry>& entries);

    SealedRecordFile m_file;
    QList<JournalEntry> m_entries;
    bool m_inBackground = false;
    BackgroundLoad m_load;
};
