#pragma once
// The protected key-value store every feature store keeps its records in.
//
// One file per key in the data folder's "SecureData" (every "/" of the key replaced by
// "_", then ".json"), sealed by FileProtection and written atomically. A change is made in
// memory at once (data() gives it) and handed to the store's ordered writer, a thread
// that writes each change in the order made, with no delay (tmp file, fsync, rename,
// fsync of the folder): setData(), setEncodedData() and appendJournal() never wait for
// the disk, and a large value's encoder runs on the writer. A caller that must answer only
// once its change is on disk (an intent, an import, quitting) waits with written() or
// waitForWrites(). A write the disk refuses (a full disk, a read-only folder) is undone:
// the change is dropped, never written later unasked, the data notices hear why, and
// the stores read again what is on disk. Changes made inside a Batch go to the writer
// together when the outermost batch of the thread closes. Two kinds of change wait:
// those made while the data key is still being loaded (written the moment it arrives)
// and derived values (written by the writer once a burst of them ends, as nothing the
// user entered is in them). A key whose
// file cannot be read (locked data key, unreadable file) is locked: reads give nothing
// and writes are refused until a read succeeds or protected data becomes available, so
// a file that could not be read is never overwritten. A refused write answers false and
// is reported to the data notices, which the window and the intents tell the user about.
// A damaged file (the data key is known to be the files' key but does not open it) is
// moved aside to "<file>.unreadable", a warning is logged and a notice names it, and its
// key starts empty and can be written again. Data values of older
// versions in the preference store move into files on first read. Temporary files that
// a killed write left behind are removed when the store opens its folder.
//
// File writes are serialised: a write takes its snapshot only once every earlier write
// (and every deletion) has finished, so the value written last always wins on disk.
// A deletion is a write too: the file goes in turn, and the folder is synced after it.
//
// A large value can also change by journal entries (appendJournal): each write appends
// the entries sealed one by one to "<key>.journal" beside the value's file, so a small
// change writes in proportion to it. The journal names the file it follows (its sealed
// header and size): a full write of the value starts a new journal, and a journal left
// over from an earlier file (a kill between the two writes, a restore) is ignored. A
// torn last entry (a kill mid-append) ends the journal where it tore. Owners fold their
// journal into the value (a full write) when it grows; foldJournals() asks them to.
#include "System/FileProtection/FileProtection.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QThread;
class DataNotices;

namespace ts {
class FileProtection;
class Preferences;
}  // namespace ts

class SecureStore : public QObject {
    Q_OBJECT
public:
    // Runs work after a delay (the writes of derived values). Tests pass their own to
    // control time; the default runs it on the store's writer thread.
    using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> work)>;
    static constexpr std::chrono::milliseconds flushDelay{400};

    // Changes made on this thread while a batch of the store is open go to the writer
    // together when the outermost one closes: a burst of changes (an import, a restore of
    // many records) writes each file once.
    class Batch {
    public:
        explicit Batch(SecureStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SecureStore& m_store;
    };

    // The application's store on the default folder, the standard preferences and the
    // standard file protection; created on first use.
    static SecureStore& shared();
    // Makes shared() answer `store` (tests of stores that use the shared instance);
    // nullptr restores the application's store.
    static void setSharedForTesting(SecureStore* store);
    static QString defaultDirectory();

    SecureStore(QString directory, ts::Preferences& defaults, ts::FileProtection& protection, Scheduler scheduler = {},
                QObject* parent = nullptr);
    // Stops the writer, then writes what is still pending.
    ~SecureStore() override;

    QString directory() const { return m_directory; }
    // "a/b" -> "a_b.json"
    static QString fileName(const QString& key);
    QString filePath(const QString& key) const;

    // The current value: pending, else the file, else (once, moved into a file) a data
    // value of the same key in the preference store. Any thread.
    std::optional<QByteArray> data(const QString& key);
    // Bytes store a value, nothing deletes it: the file goes, with the copies kept aside
    // of it (its damaged files, and the value under "<key>.unreadable"). The writer writes
    // it (see above). False when refused at once (the key is locked, no data key): the
    // data notices hear why, as they hear of a write the disk refuses later. Any thread.
    bool setData(std::optional<QByteArray> bytes, const QString& key);
    // Stores the value `encode` gives, as setData() would, encoding it when it is written.
    // `encode` runs on the writer, so it holds an immutable copy of what it encodes
    // (implicitly shared lists copy cheaply); when it gives nothing, the change is dropped
    // and the value before stays. A derived value holds nothing
    // the user entered (the next start makes it again): it is encoded and written on the
    // writer once its burst ends, a quit does not wait for it, and it is not counted among the
    // unsaved changes, unless a change the user made to the key waits with it.
    using Encoder = std::function<std::optional<QByteArray>()>;
    enum class Change { entered, derived };
    bool setEncodedData(Encoder encode, const QString& key, Change change = Change::entered);
    // Writes every pending value now, on the calling thread (after the writer's write in
    // progress). A value whose write fails is dropped as the writer drops it; gives the
    // keys whose changes the disk refused.
    QStringList flush();
    // Finishes once every change made before the call (but derived values) is written or
    // refused: what an intent, an import or a quit waits for before it answers. Any thread;
    // never waits itself.
    QFuture<void> written();
    // written(), waited for on the calling thread (never the window's).
    void waitForWrites();
    // What an import waits for before it says "done", made before its changes: saved()
    // finishes once they are written, false when the disk refused a write since (the
    // notices tell why).
    class SaveWatch {
    public:
        explicit SaveWatch(SecureStore& store);
        QCoro::Task<bool> saved();

    private:
        SecureStore& m_store;
        std::function<std::optional<QString>()> m_refused;
    };

    // ---- journals -------------------------------------------------------------------
    // Appends an entry to the key's journal (after any full value set before it), written
    // by the writer as setData() writes. The owner gives entries whose replay on a value that already
    // holds them changes nothing (a record put by id, an id removed). Refused like
    // setData() while the key is locked.
    bool appendJournal(const QByteArray& entry, const QString& key);
    struct JournaledValue {
        std::optional<QByteArray> value;  // as data() gives it
        QList<QByteArray> entries;        // the journal that follows it, oldest first
    };
    // The value and its journal as one consistent read (no flush in between). Any thread.
    JournaledValue journaledData(const QString& key);
    // "a/b" -> "a_b.journal"
    QString journalPath(const QString& key) const;
    // Entries pending and on disk since the last full write, as far as this store knows.
    qsizetype journalLength(const QString& key) const;
    // The owner of a journaled key gives how to encode its whole value; foldJournals()
    // sets it as the key's value wherever a journal exists (before a backup copies files).
    void registerJournalFolder(const QString& key, Encoder encode);
    void foldJournals();

    // Stores register one closure that reloads them; it runs on the main thread after
    // a restore and when locked keys are released. Entries are never removed.
    void registerReloader(std::function<void()> reloader);
    // Runs `load` now and registers it as a reloader that runs while `owner` lives.
    void loadNowAndOnReload(QObject* owner, std::function<void()> load);
    // Runs every reloader once, in registration order, on the main thread.
    void runReloaders();

    // The data key can be had again (the keyring was unlocked): clears every lock,
    // flushes what is pending and, when a key had been locked, runs the reloaders.
    void protectedDataDidBecomeAvailable();

    // Replaces files of the folder (a restore): flushes first, runs `write` while no
    // flush or deletion can interleave, then drops pending values and locks of the keys
    // whose files `write` reports as written, so no cached value shadows them.
    void replaceFiles(const std::function<QStringList()>& write);

    // ---- quitting ----------------------------------------------------------------------
    // Changes made but not yet on disk (each set or journal entry counts), and the keys
    // they belong to. Any thread.
    int unsavedChanges() const;
    QStringList unsavedKeys() const;
    // How a key is named to the user ("habit_tracker_habits" -> "habit tracker habits").
    static QString storeName(const QString& key);
    // The store names whose changes the last quit could not write, once: the record goes.
    QStringList takeNotSavedAtLastQuit();
    // What the application's aboutToQuit runs: writes what it can, then logs and records
    // (for the next start's notice) the keys whose changes stay unwritten.
    void flushAtQuit();
    static QString notSavedRecordKey() { return QStringLiteral("secureStore.notSavedAtQuit"); }

    bool isLocked(const QString& key) const;
    // Where locks, refused writes and damaged files are reported (the shared notices
    // unless set).
    void setNotices(DataNotices& notices) { m_notices = &notices; }
    DataNotices& notices() const { return *m_notices; }
    bool hasPending(const QString& key) const;

    // Called by a write before it writes each file, on the writer (tests hold a write there).
    void setBeforeFileWriteForTesting(std::function<void(const QString& key)> hook);

Q_SIGNALS:
    // unsavedChanges() changed (from the thread that changed it).
    void unsavedChanged();

private Q_SLOTS:
    void onApplicationStateChanged(Qt::ApplicationState state);

private:
    struct Pending {
        QByteArray bytes;
        Encoder encode;  // set until the bytes are encoded
        quint64 generation = 0;
        bool removal = false;  // the file goes (a deletion that met a running flush)
        Change change = Change::entered;
    };
    bool setPending(Pending pending, const QString& key);
    void lockKey(const QString& key, const ts::ProtectedRead& read);
    void reportLocks();  // m_mutex not held
    bool refuseWrite(const QString& key);
    // Refused while a refused change of the key is being undone (its stores read again).
    bool refuseUntilUndone(const QString& key);
    // Runs `work` on the thread of `context` (the writer's, or this object's) while the store lives.
    void post(QObject* context, std::function<void()> work);
    // Asks the writer for a pass (once while one is asked for), unless a batch holds it.
    void requestWrite(bool evenInBatch = false);
    // Main thread: the stores read again what is on disk, without the refused changes.
    void undoRefused();
    // Every change up to `upTo` is written or refused: the waiters for them go on.
    void settleWaiters(quint64 upTo);
    // No key to seal with, and none coming by itself (a damaged key, a locked keyring).
    static bool keyWillNotCome(ts::KeyProblem problem);
    // No key to seal with, and none coming by itself: a value kept only in memory would
    // be lost, so the write is refused like a locked key's. The key is asked for once
    // more first (on a worker, when this is the window's thread). m_mutex not held.
    bool cannotSeal();
    void reportMissingKey(ts::KeyProblem problem);  // m_mutex not held
    // Encodes a pending value outside the lock and keeps the bytes; nothing when the
    // encoder failed (the change is then dropped).
    std::optional<QByteArray> pendingData(const QString& key, bool& found);
    std::optional<QByteArray> resolve(const QString& key, const Encoder& encode, quint64 generation);
    // Writes what is pending (derived values too when `withDerived`, else only those that
    // journal entries follow): the keys whose value or journal could not be written (their
    // changes are dropped and told), and those whose encoder gave nothing (dropped too).
    struct Written {
        QHash<QString, QString> failed;  // and why
        QSet<QString> dropped;
        QStringList undone;  // failed and dropped: the disk refused them
    };
    Written flushWhileWriting(bool withDerived);  // m_writeMutex held
    struct JournalEntry {
        QByteArray bytes;
        quint64 generation = 0;
    };
    // Writes entries after the key's value file; false when nothing could be written.
    bool writeJournal(const QString& key, const QList<JournalEntry>& entries, bool fresh);
    QByteArray fileIdentity(const QString& key) const;
    QList<QByteArray> readJournal(const QString& key);  // m_writeMutex held
    std::optional<QByteArray> setDamagedFileAside(const QString& key);
    void schedule(std::chrono::milliseconds delay);

    const QString m_directory;
    ts::Preferences& m_defaults;
    ts::FileProtection& m_protection;
    Scheduler m_scheduler;
    QThread* m_worker = nullptr;
    QObject* m_workerContext = nullptr;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);

    // Guards m_pending, m_lockedKeys, m_flushScheduled, m_reloaders, m_generation, m_unsaved and
    // the writer's state below.
    mutable QMutex m_mutex;
    // Held by a flush from its snapshot to its last file, by deletions and by restores.
    QMutex m_writeMutex;
    QHash<QString, Pending> m_pending;
    QSet<QString> m_lockedKeys;
    std::optional<std::pair<ts::KeyProblem, QString>> m_lock;  // why the last key locked
    DataNotices* m_notices = nullptr;
    bool m_flushScheduled = false;
    quint64 m_generation = 0;
    QList<std::function<void()>> m_reloaders;
    QHash<QString, QList<JournalEntry>> m_journal;  // entries not yet written
    QHash<QString, qsizetype> m_journalLength;      // entries since the last full write
    QHash<QString, qint64> m_journalEnd;            // where the last good entry ends on disk
    QHash<QString, Encoder> m_journalFolders;
    QHash<QString, int> m_unsaved;  // changes per key not yet written
    bool m_writeRequested = false;
    quint64 m_writtenUpTo = 0;  // every change up to it is written or refused
    QList<std::pair<quint64, std::shared_ptr<QPromise<void>>>> m_waiters;
    QSet<QString> m_undoing;  // keys whose refused changes the stores have not read away yet
    std::function<void(const QString&)> m_beforeFileWrite;
};
