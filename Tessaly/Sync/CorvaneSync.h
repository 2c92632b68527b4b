#pragma once
// Sync of registered stores with the private cloud database: the field value and the
// store-neutral record, the last-writer-wins rules, the per-zone switches, the store
// protocol, and the engine that runs one sync engine per zone. The database is a folder
// (the preference "corvane.sync.containerFolder", empty by default): without one the
// engine is inert. No store of the application registers with it.
#include "System/CloudDatabase/CloudDatabase.h"

#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

namespace ts {
class Preferences;
}

// The value of one synced field. A double never equals an int holding the same number.
class SyncValue {
public:
    enum class Kind { string, int_, double_, bool_, date, data, stringList };
    using Storage = std::variant<QString, qint64, double, bool, QDateTime, QByteArray, QStringList>;

    SyncValue() = default;  // the empty text
    static SyncValue string(QString v) { return SyncValue(Storage(std::in_place_index<0>, std::move(v))); }
    static SyncValue integer(qint64 v) { return SyncValue(Storage(std::in_place_index<1>, v)); }
    static SyncValue real(double v) { return SyncValue(Storage(std::in_place_index<2>, v)); }
    static SyncValue boolean(bool v) { return SyncValue(Storage(std::in_place_index<3>, v)); }
    static SyncValue date(QDateTime v) { return SyncValue(Storage(std::in_place_index<4>, std::move(v))); }
    static SyncValue data(QByteArray v) { return SyncValue(Storage(std::in_place_index<5>, std::move(v))); }
    static SyncValue stringList(QStringList v) { return SyncValue(Storage(std::in_place_index<6>, std::move(v))); }

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    const Storage& storage() const { return m_value; }
    bool operator==(const SyncValue& other) const;

    // {"int": {"_0": 42}}: one member named after the case, holding the payload under "_0".
    QJsonValue toJson() const;
    // Throws SyncDecodingError; members that are no case name are ignored.
    static SyncValue fromJson(const QJsonValue& json);

private:
    explicit SyncValue(Storage value) : m_value(std::move(value)) {}
    Storage m_value;
};

struct SyncDecodingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SyncRecord {
    QString id;
    QString recordType;
    QMap<QString, SyncValue> fields;
    QDateTime modifiedAt;
    bool isTombstone = false;

    bool operator==(const SyncRecord&) const = default;
    QJsonValue toJson() const;
    // All five members are required; throws SyncDecodingError.
    static SyncRecord fromJson(const QJsonValue& json);
};

// Last writer wins on modifiedAt: a record is newer only when its time is strictly later.
namespace SyncMerge {
// The remote records absent locally or newer than their local copy, in remote order.
QList<SyncRecord> incoming(const QList<SyncRecord>& local, const QList<SyncRecord>& remote);
// The local records absent remotely or newer than their remote copy, in local order.
QList<SyncRecord> outgoing(const QList<SyncRecord>& local, const QList<SyncRecord>& remote);
// The ids of the incoming tombstones.
QStringList remoteDeletions(const QList<SyncRecord>& local, const QList<SyncRecord>& remote);
}  // namespace SyncMerge

namespace SyncSettings {
QString enabledKey(const QString& zone);
bool isEnabled(const QString& zone, ts::Preferences& defaults);
void setEnabled(bool enabled, const QString& zone, ts::Preferences& defaults);
}  // namespace SyncSettings

// A store that takes part: its records (tombstones for what it deleted included) and
// how it folds in what the cloud sent. Called on the main thread.
class SyncableStore {
public:
    virtual ~SyncableStore() = default;
    virtual QString zoneName() const = 0;
    virtual QString displayName() const = 0;
    virtual QList<SyncRecord> exportRecords() = 0;
    virtual void applyRemote(const QList<SyncRecord>& records, const QStringList& deletedIDs) = 0;
};

class CorvaneSyncEngine : public QObject {
    Q_OBJECT
public:
    inline static const QString tombstoneType = QStringLiteral("CorvaneTombstone");
    inline static const QString containerFolderKey = QStringLiteral("corvane.sync.containerFolder");
    static QString stateKey(const QString& zone) { return QStringLiteral("corvane.sync.state.") + zone; }

    // With the standard preferences and the folder they name, if any.
    static CorvaneSyncEngine& shared();
    // No folder: no container, and no sync engine ever starts.
    CorvaneSyncEngine(std::optional<QString> containerFolder, ts::Preferences& preferences, QObject* parent = nullptr);
    ~CorvaneSyncEngine() override;

    bool isAvailable() const { return m_available; }
    std::optional<QDateTime> lastSyncAt() const { return m_lastSyncAt; }
    std::optional<QString> lastError() const { return m_lastError; }
    const QHash<QString, std::shared_ptr<SyncableStore>>& stores() const { return m_stores; }
    bool hasContainer() const { return m_container != nullptr; }

    void registerStore(std::shared_ptr<SyncableStore> store);
    void setEnabled(bool enabled, const std::shared_ptr<SyncableStore>& store);
    void push(const QString& zoneName);
    void pushAll();

    // The zone's running sync engine, or none.
    ts::cloud::SyncEngine* engine(const QString& zoneName) const;

    // The conversions of fields to and from cloud records.
    static ts::cloud::Record makeCloudRecord(const SyncRecord& record, const QString& zoneName);
    static SyncRecord makeSyncRecord(const ts::cloud::Record& record);

Q_SIGNALS:
    void changed();

private:
    class SyncBridge;
    void startEngine(const std::shared_ptr<SyncableStore>& store);
    std::optional<ts::cloud::StateSerialization> loadState(const QString& zoneName) const;
    void saveState(const ts::cloud::StateSerialization& state, const QString& zoneName);
    std::optional<ts::cloud::Record> cloudRecord(const ts::cloud::RecordID& id);

    ts::Preferences& m_preferences;
    std::unique_ptr<ts::cloud::Database> m_container;
    bool m_available = false;
    std::optional<QDateTime> m_lastSyncAt;
    std::optional<QString> m_lastError;
    QHash<QString, std::shared_ptr<SyncableStore>> m_stores;
    std::map<QString, std::unique_ptr<SyncBridge>> m_bridges;
    std::map<QString, std::unique_ptr<ts::cloud::SyncEngine>> m_engines;
    QHash<QString, QHash<QString, QDateTime>> m_lastPushed;
};
