#pragma once
// The journal of daily check-ins: at most one entry per calendar day, newest first, kept
// in "Life/journal.json" under the data folder, sealed at rest and written whole after
// every change. An undecodable file is kept aside as "journal.json.unreadable" before
// the journal starts empty; after a backup restore the file is read again at once.
#include "Tessaly/Life/JournalEntry.h"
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

    // Loads the file at once; `reloads` (may be null) runs the reload after a restore.
    DailyRitualStore(QString path, ts::FileProtection& protection, SecureStore* reloads = nullptr,
                     QObject* parent = nullptr);

    const QList<JournalEntry>& entries() const { return m_entries; }
    bool isLocked() const { return m_file.isLocked(); }

    // The first entry (newest first) on the calendar day of `moment`.
    std::optional<JournalEntry> entry(const QDateTime& moment) const;
    // Applies `change` to the entry of the day of `moment` (a new one when the day has
    // none), keeps one entry for the day unless it became empty, and saves.
    void update(const QDateTime& moment, const std::function<void(JournalEntry&)>& change);
    // Removes the entries with these ids and saves.
    void remove(const QSet<QUuid>& ids);
    // Puts removed entries back and saves; a day that has an entry again keeps that one.
    void restore(const QList<JournalEntry>& entries);
    // Consecutive days with an entry ending on the day of `moment` or the day before.
    int streak(const QDateTime& moment) const;

    void save();
    void reload();

Q_SIGNALS:
    void changed();

private:
    void load();
    static void sortNewestFirst(QList<JournalEntry>& entries);

    SealedRecordFile m_file;
    QList<JournalEntry> m_entries;
};
