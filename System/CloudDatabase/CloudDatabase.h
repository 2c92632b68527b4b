#pragma once
// The private cloud database as a folder that any file-sync tool can carry: one folder
// per record zone, one JSON file per record, and a sync engine per zone that queues
// saves and deletions, sends them when asked, and fetches what changed in the zone
// since its state was taken (files whose modification time differs, records gone).
//
// The zone files are outside content: a record file is read up to maxRecordBytes and a
// zone up to maxRecords files; a fetch that meets a larger, cut or damaged file fails
// whole and hands nothing on.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>
#include <variant>

namespace ts::cloud {

inline const QString currentUserName = QStringLiteral("__defaultOwner__");

struct RecordZoneID {
    QString zoneName;
    QString ownerName = currentUserName;
    bool operator==(const RecordZoneID&) const = default;
};

struct RecordID {
    QString recordName;
    RecordZoneID zoneID;
    bool operator==(const RecordID&) const = default;
};

// A number as the database keeps it: a Boolean number, or a number with its double
// and its signed 64-bit integer value.
struct Number {
    bool isBool = false;
    double doubleValue = 0;
    qint64 integerValue = 0;
    static Number boolean(bool v) { return {true, v ? 1.0 : 0.0, v ? 1 : 0}; }
    static Number integer(qint64 v) { return {false, static_cast<double>(v), v}; }
    static Number real(double v);
    bool operator==(const Number&) const = default;
};
// A value of a kind the engine does not read (an asset, a reference, a location).
struct OtherValue {
    QString kind;
    bool operator==(const OtherValue&) const = default;
};
using Value = std::variant<QString, QDateTime, QByteArray, QStringList, Number, OtherValue>;

class Record {
public:
    Record(QString recordType, RecordID id) : m_type(std::move(recordType)), m_id(std::move(id)) {}
    const QString& recordType() const { return m_type; }
    const RecordID& recordID() const { return m_id; }
    std::optional<QDateTime> modificationDate() const { return m_modified; }
    void setModificationDate(std::optional<QDateTime> date) { m_modified = std::move(date); }
    QStringList fieldNames() const { return m_fields.keys(); }
    std::optional<Value> value(const QString& name) const;
    void setValue(const QString& name, Value value) { m_fields.insert(name, std::move(value)); }

private:
    QString m_type;
    RecordID m_id;
    std::optional<QDateTime> m_modified;
    QMap<QString, Value> m_fields;
};

// One database: a folder with a folder per zone.
class Database {
public:
    static constexpr qint64 maxRecordBytes = 1 << 20;
    static constexpr int maxRecords = 50000;

    explicit Database(QString folder) : m_folder(std::move(folder)) {}
    const QString& folder() const { return m_folder; }

    bool saveZone(const QString& zoneName, QString* error = nullptr);
    // Writes the record's file atomically; its modification date becomes the file's.
    bool save(Record& record, QString* error = nullptr);
    // Removing a record that is not there succeeds.
    bool remove(const RecordID& id, QString* error = nullptr);

    // What a fetch reads: every record of the zone with its file's time, or nothing with
    // a reason. Any thread.
    struct Snapshot {
        QList<Record> records;
        QHash<QString, qint64> modified;  // record name -> file time (ms)
    };
    std::optional<Snapshot> read(const QString& zoneName, QString* error = nullptr) const;

    static QByteArray encode(const Record& record);
    static std::optional<Record> decode(const QByteArray& bytes, const QString& zoneName, QString* error = nullptr);

private:
    QString zonePath(const QString& zoneName) const;
    QString recordPath(const RecordID& id) const;
    QString m_folder;
};

// A change waiting to be sent.
struct PendingRecordZoneChange {
    enum class Kind { saveRecord, deleteRecord };
    Kind kind;
    RecordID recordID;
    bool operator==(const PendingRecordZoneChange&) const = default;
};

// What a sync engine keeps between runs: the time of each record's file when it was
// last fetched or sent. JSON both ways.
struct StateSerialization {
    QHash<QString, qint64> known;
    QByteArray toJson() const;
    static std::optional<StateSerialization> fromJson(const QByteArray& bytes);
    bool operator==(const StateSerialization&) const = default;
};

struct SyncEvent {
    enum class Kind {
        stateUpdate,
        accountChange,
        fetchedDatabaseChanges,
        fetchedRecordZoneChanges,
        sentRecordZoneChanges
    };
    Kind kind;
    StateSerialization state;     // stateUpdate
    bool signOut = false;         // accountChange
    QList<Record> modifications;  // fetchedRecordZoneChanges
    QList<RecordID> deletions;    // fetchedRecordZoneChanges
};

// Changes to send and where their records come from; a provider's nothing skips one.
struct RecordZoneChangeBatch {
    QList<PendingRecordZoneChange> changes;
    std::function<std::optional<Record>(const RecordID&)> recordProvider;
};

class SyncEngine;
class SyncEngineDelegate {
public:
    virtual ~SyncEngineDelegate() = default;
    virtual void handleEvent(const SyncEvent& event, SyncEngine& engine) = 0;
    virtual std::optional<RecordZoneChangeBatch> nextRecordZoneChangeBatch(SyncEngine& engine) = 0;
};

// The sync engine of one zone. Lives on the main thread; calls its delegate there.
class SyncEngine : public QObject {
    Q_OBJECT
public:
    SyncEngine(Database& database, const QString& zoneName, std::optional<StateSerialization> state,
               SyncEngineDelegate* delegate, QObject* parent = nullptr);

    const QString& zoneName() const { return m_zone; }
    void addPendingDatabaseChange(const QString& saveZone) {
        m_pendingZones.append(saveZone);
        schedule();
    }
    void addPendingRecordZoneChanges(const QList<PendingRecordZoneChange>& changes);
    const QList<PendingRecordZoneChange>& pendingRecordZoneChanges() const { return m_pending; }
    const StateSerialization& state() const { return m_state; }

    // Pending changes are sent, and the zone fetched, a moment after they were added and
    // once after the engine was made; off, only the calls below send and fetch.
    static constexpr int scheduleDelayMs = 2000;
    void setScheduled(bool scheduled);

    // Sends the pending zones and the batch the delegate gives; false with a reason when
    // a write failed (what failed stays pending).
    bool sendChanges(QString* error = nullptr);
    // Reads the zone on a worker and hands what changed to the delegate on the main
    // thread; `done` gets the reason of a failure, or an empty text.
    void fetchChanges(std::function<void(QString)> done = {});

private:
    void updateState();
    void schedule();

    Database& m_database;
    QString m_zone;
    StateSerialization m_state;
    SyncEngineDelegate* m_delegate;
    QStringList m_pendingZones;
    QList<PendingRecordZoneChange> m_pending;
    QTimer m_timer;
    bool m_scheduled = true;
};

}  // namespace ts::cloud
