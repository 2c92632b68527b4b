/*
 * Keeps registered stores in step with a cloud container, one sync engine per zone, and converts
 * records to and from JSON and cloud records. On the way out, push queues only record ids; the
 * engine later asks its bridge for a batch, and the content is read from the store at that moment.
 * On the way in, the bridge turns fetched changes into SyncRecords and hands them to the store of
 * its zone. A zone's engine runs only if there is a container and the zone is enabled in the
 * preferences, where its sync state is kept as well. The merge functions work on plain lists and
 * need no engine.
 */
#include "Tessaly/Sync/CorvaneSync.h"

#include "System/Foundation/Json.h"
#include "System/Preferences/Preferences.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <cmath>

using namespace ts::cloud;

namespace {

// The order must match both the alternatives of the stored variant and the Kind values: toJson
// picks a name by variant index, and fromJson casts the position found here to Kind.
constexpr std::array<const char*, 7> kCaseNames{"string", "int", "double", "bool", "date", "data", "stringList"};

QString jsonTypeName(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("a null value");
    case QJsonValue::Bool: return QStringLiteral("a Bool");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("a dictionary");
    default: return QStringLiteral("nothing");
    }
}

// Never returns, so callers can go on to use the value right after their check.
[[noreturn]] void typeMismatch(const char* expected, const QJsonValue& found) {
    throw SyncDecodingError(QStringLiteral("Expected to decode %1 but found %2 instead.")
                                .arg(QString::fromLatin1(expected), jsonTypeName(found))
                                .toStdString());
}

// The result refers to holder, so the next call with the same holder overwrites it; use or copy it
// first. A JSON null counts as present and is left for the caller's type check to refuse.
const QJsonValue& member(const QJsonObject& o, const QString& key, QJsonValue& holder) {
    holder = o.value(key);
    if (holder.isUndefined())
        throw SyncDecodingError(QStringLiteral("No value associated with key %1.").arg(key).toStdString());
    return holder;
}

QString stringOf(const QJsonValue& v) {
    if (!v.isString()) typeMismatch("String", v);
    return v.toString();
}

QDateTime dateOf(const QJsonValue& v) {
    // A QJsonValue built in code can hold NaN or infinity, which give no usable date.
    if (!v.isDouble() || !std::isfinite(v.toDouble())) typeMismatch("Double", v);
    return ts::json::fromReferenceSeconds(v.toDouble());
}

// The newer-than rule: the candidates absent from the base or strictly newer than it.
QList<SyncRecord> newerThan(const QList<SyncRecord>& base, const QList<SyncRecord>& candidates) {
    QHash<QString, QDateTime> times;
    for (const SyncRecord& r : base) times.insert(r.id, r.modifiedAt);
    QList<SyncRecord> kept;
    for (const SyncRecord& c : candidates) {
        const auto it = times.constFind(c.id);
        // Equal times are not kept, so a record both sides hold with the same time moves in
        // neither direction. With a at 10 in the base, candidates a at 10 and b at 5 leave only b,
        // because the base does not know it.
        if (it == times.cend() || c.modifiedAt > *it) kept.append(c);
    }
    return kept;
}

// Just under 2^53 (about 9.007e15), up to which a double holds every whole number exactly.
constexpr double kWholeLimit = 9'000'000'000'000'000.0;

}  // namespace

// ---- SyncValue -------------------------------------------------------------------------

bool SyncValue::operator==(const SyncValue& other) const { return m_value == other.m_value; }

QJsonValue SyncValue::toJson() const {
    QJsonValue payload;
    switch (kind()) {
    case Kind::string: payload = std::get<0>(m_value); break;
    case Kind::int_: payload = std::get<1>(m_value); break;
    case Kind::double_: payload = std::get<2>(m_value); break;
    case Kind::bool_: payload = std::get<3>(m_value); break;
    case Kind::date: payload = ts::json::toReferenceSeconds(std::get<4>(m_value)); break;
    case Kind::data: payload = QString::fromLatin1(std::get<5>(m_value).toBase64()); break;
    case Kind::stringList: payload = QJsonArray::fromStringList(std::get<6>(m_value)); break;
    }
    // The case name wraps an object with the single key "_0": the integer 5 becomes
    // {"int":{"_0":5}}. fromJson expects the same shape.
    return QJsonObject{
        {QString::fromLatin1(kCaseNames[m_value.index()]), QJsonObject{{QStringLiteral("_0"), payload}}}};
}

// Throws SyncDecodingError on any mismatch and converts between types nowhere: a number in a
// "string" case is refused.
SyncValue SyncValue::fromJson(const QJsonValue& json) {
    if (!json.isObject()) typeMismatch("Dictionary", json);
    const QJsonObject o = json.toObject();
    int found = -1;
    int count = 0;
    for (std::size_t i = 0; i < kCaseNames.size(); ++i)
        if (o.contains(QString::fromLatin1(kCaseNames[i]))) {
            found = static_cast<int>(i);
            ++count;
        }
    // Only known names are counted. {"int":{"_0":5},"note":1} is accepted, while an object with
    // both "int" and "bool", or with neither a known name nor a value, is refused.
    if (count != 1) throw SyncDecodingError("Invalid number of keys found, expected one.");
    const QJsonValue inner = o.value(QString::fromLatin1(kCaseNames[found]));
    if (!inner.isObject()) typeMismatch("Dictionary", inner);
    QJsonValue holder;
    const QJsonValue& v = member(inner.toObject(), QStringLiteral("_0"), holder);
    switch (static_cast<Kind>(found)) {
    case Kind::string: return string(stringOf(v));
    case Kind::int_: {
        const double d = v.toDouble();
        if (!v.isDouble() || d != std::trunc(d)) typeMismatch("Int64", v);
        return integer(v.toInteger());
    }
    case Kind::double_:
        if (!v.isDouble()) typeMismatch("Double", v);
        return real(v.toDouble());
    case Kind::bool_:
        if (!v.isBool()) typeMismatch("Bool", v);
        return boolean(v.toBool());
    case Kind::date: return date(dateOf(v));
    case Kind::data: {
        // Without the abort option Qt skips invalid characters, and damaged text would decode to
        // wrong bytes instead of failing.
        auto bytes = QByteArray::fromBase64Encoding(stringOf(v).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!bytes) typeMismatch("Data", v);
        return data(*bytes);
    }
    case Kind::stringList: {
        if (!v.isArray()) typeMismatch("Array<String>", v);
        QStringList list;
        // One element that is not a string makes the whole list fail.
        for (const QJsonValue& e : v.toArray()) list.append(stringOf(e));
        return stringList(list);
    }
    }
    throw SyncDecodingError("Invalid number of keys found, expected one.");
}

// ---- SyncRecord ------------------------------------------------------------------------

QJsonValue SyncRecord::toJson() const {
    QJsonObject f;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) f.insert(it.key(), it.value().toJson());
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("recordType"), recordType},
                       {QStringLiteral("fields"), f},
                       {QStringLiteral("modifiedAt"), ts::json::toReferenceSeconds(modifiedAt)},
                       {QStringLiteral("isTombstone"), isTombstone}};
}

// All five keys are required and a bad field value throws as well, so the caller gets a complete
// record or none. Other keys are ignored.
SyncRecord SyncRecord::fromJson(const QJsonValue& json) {
    if (!json.isObject()) typeMismatch("Dictionary", json);
    const QJsonObject o = json.toObject();
    QJsonValue holder;
    SyncRecord r;
    r.id = stringOf(member(o, QStringLiteral("id"), holder));
    r.recordType = stringOf(member(o, QStringLiteral("recordType"), holder));
    // Copied out of holder, which the later lookups overwrite.
    const QJsonValue fields = member(o, QStringLiteral("fields"), holder);
    if (!fields.isObject()) typeMismatch("Dictionary", fields);
    const QJsonObject f = fields.toObject();
    for (auto it = f.begin(); it != f.end(); ++it) r.fields.insert(it.key(), SyncValue::fromJson(it.value()));
    r.modifiedAt = dateOf(member(o, QStringLiteral("modifiedAt"), holder));
    const QJsonValue tomb = member(o, QStringLiteral("isTombstone"), holder);
    if (!tomb.isBool()) typeMismatch("Bool", tomb);
    r.isTombstone = tomb.toBool();
    return r;
}

// ---- SyncMerge, SyncSettings --------------------------------------------------------------

QList<SyncRecord> SyncMerge::incoming(const QList<SyncRecord>& local, const QList<SyncRecord>& remote) {
    // With a at 10 locally, and a at 12 and b at 5 remotely, both remote records come in: a is
    // newer and b is unknown here. Tombstones are included.
    return newerThan(local, remote);
}

QList<SyncRecord> SyncMerge::outgoing(const QList<SyncRecord>& local, const QList<SyncRecord>& remote) {
    // The same rule with the sides swapped: local records that the remote side lacks or holds in
    // an older state.
    return newerThan(remote, local);
}

QStringList SyncMerge::remoteDeletions(const QList<SyncRecord>& local, const QList<SyncRecord>& remote) {
    QStringList ids;
    // Going through incoming means a tombstone older than the local record does not delete it. An
    // id unknown locally can appear in the result, since incoming keeps records absent from the
    // base.
    for (const SyncRecord& r : incoming(local, remote))
        if (r.isTombstone) ids.append(r.id);
    return ids;
}

QString SyncSettings::enabledKey(const QString& zone) { return QStringLiteral("corvane.sync.enabled.") + zone; }

bool SyncSettings::isEnabled(const QString& zone, ts::Preferences& defaults) {
    // A zone with no stored choice counts as disabled, so nothing syncs until it is turned on.
    return defaults.boolValue(enabledKey(zone), false);
}

void SyncSettings::setEnabled(bool enabled, const QString& zone, ts::Preferences& defaults) {
    defaults.set(enabledKey(zone), enabled);
}

// ---- the engine ----------------------------------------------------------------------------

class CorvaneSyncEngine::SyncBridge : public SyncEngineDelegate {
public:
    // Links one sync engine to the owning CorvaneSyncEngine for a single zone. The owner is held
    // through a QPointer, so callbacks can tell when it is gone.
    SyncBridge(CorvaneSyncEngine* engine, QString zoneName) : m_engine(engine), m_zone(std::move(zoneName)) {}

    void handleEvent(const SyncEvent& event, SyncEngine&) override {
        if (!m_engine) return;
        switch (event.kind) {
        case SyncEvent::Kind::stateUpdate: m_engine->saveState(event.state, m_zone); return;
        case SyncEvent::Kind::accountChange:
            // Only a sign-out while available changes anything, so a repeated one sends no further
            // signal.
            if (event.signOut && m_engine->m_available) {
                m_engine->m_available = false;
                Q_EMIT m_engine->changed();
            }
            return;
        case SyncEvent::Kind::fetchedRecordZoneChanges: {
            QList<SyncRecord> records;
            for (const Record& r : event.modifications) records.append(makeSyncRecord(r));
            QStringList deleted;
            for (const RecordID& id : event.deletions) deleted.append(id.recordName);
            // value() returns a shared pointer of its own, which keeps the store alive during the
            // call even if it is replaced in m_stores meanwhile.
            if (auto store = m_engine->m_stores.value(m_zone)) store->applyRemote(records, deleted);
            // applyRemote runs the store's code, which may lead to the engine being deleted, so
            // the pointer is tested again before its members are written.
            if (!m_engine) return;
            m_engine->m_lastSyncAt = QDateTime::currentDateTimeUtc();
            Q_EMIT m_engine->changed();
            return;
        }
        default: return;
        }
    }

    std::optional<RecordZoneChangeBatch> nextRecordZoneChangeBatch(SyncEngine& engine) override {
        if (!m_engine) return std::nullopt;
        RecordZoneChangeBatch batch;
        // Only changes of this bridge's zone go into the batch; with none left the result is empty
        // rather than a batch without changes.
        for (const PendingRecordZoneChange& change : engine.pendingRecordZoneChanges())
            if (change.recordID.zoneID.zoneName == m_zone) batch.changes.append(change);
        if (batch.changes.isEmpty()) return std::nullopt;
        // The provider looks up each record when it is called, so an edit made after push is sent
        // in its current state. It holds its own QPointer because it may outlive this call.
        batch.recordProvider = [engine = m_engine](const RecordID& id) -> std::optional<Record> {
            if (!engine) return std::nullopt;
            return engine->cloudRecord(id);
        };
        return batch;
    }

private:
    QPointer<CorvaneSyncEngine> m_engine;
    QString m_zone;
};

CorvaneSyncEngine& CorvaneSyncEngine::shared() {
    // Built on first use and never deleted. The folder is read only then, so a later change of the
    // preference does not affect this instance.
    static CorvaneSyncEngine* engine = [] {
        ts::Preferences& prefs = ts::Preferences::standard();
        const QString folder = prefs.stringValue(containerFolderKey).value_or(QString()).trimmed();
        return new CorvaneSyncEngine(folder.isEmpty() ? std::nullopt : std::optional<QString>(folder), prefs);
    }();
    return *engine;
}

CorvaneSyncEngine::CorvaneSyncEngine(std::optional<QString> containerFolder, ts::Preferences& preferences,
                                     QObject* parent)
    : QObject(parent), m_preferences(preferences) {
    // Without a folder m_container stays null: stores can still be registered and enabled, but no
    // engine starts, and push returns early.
    if (containerFolder && !containerFolder->isEmpty()) m_container = std::make_unique<Database>(*containerFolder);
}

// Defined here because destroying the bridges needs the complete SyncBridge type, which only this
// source file has.
CorvaneSyncEngine::~CorvaneSyncEngine() = default;

// Null means that sync is not running for the zone.
SyncEngine* CorvaneSyncEngine::engine(const QString& zoneName) const {
    const auto it = m_engines.find(zoneName);
    return it == m_engines.end() ? nullptr : it->second.get();
}

void CorvaneSyncEngine::registerStore(std::shared_ptr<SyncableStore> store) {
    const QString zone = store->zoneName();
    // A second store for the same zone replaces the first. A running engine then uses the new one,
    // since the store is looked up by zone on each use.
    m_stores.insert(zone, store);
    if (m_container && SyncSettings::isEnabled(zone, m_preferences)) startEngine(store);
}

void CorvaneSyncEngine::setEnabled(bool enabled, const std::shared_ptr<SyncableStore>& store) {
    const QString zone = store->zoneName();
    // Stored even without a container, so the choice takes effect when the store is next
    // registered with an engine that has one.
    SyncSettings::setEnabled(enabled, zone, m_preferences);
    if (enabled && m_container) {
        startEngine(store);
    } else if (!enabled) {
        // The engine goes first because it holds a plain pointer to the bridge. The state saved in
        // the preferences stays, and enabling the zone again resumes from it.
        m_engines.erase(zone);
        m_bridges.erase(zone);
    }
}

void CorvaneSyncEngine::startEngine(const std::shared_ptr<SyncableStore>& store) {
    const QString zone = store->zoneName();
    // A second start must do nothing: replacing the bridge below would destroy the one the running
    // engine still points to.
    if (m_engines.count(zone)) return;
    auto bridge = std::make_unique<SyncBridge>(this, zone);
    // The engine gets the bridge's raw address, which stays valid when the unique_ptr moves into
    // the map. The zone's saved state, if there is one, lets it carry on where it left off.
    auto engine = std::make_unique<SyncEngine>(*m_container, zone, loadState(zone), bridge.get());
    engine->addPendingDatabaseChange(zone);
    m_bridges.insert_or_assign(zone, std::move(bridge));
    m_engines.insert_or_assign(zone, std::move(engine));
    m_available = true;
    Q_EMIT changed();
}

std::optional<StateSerialization> CorvaneSyncEngine::loadState(const QString& zoneName) const {
    const std::optional<QByteArray> bytes = m_preferences.dataValue(stateKey(zoneName));
    // With nothing saved the engine is created without a state.
    if (!bytes) return std::nullopt;
    return StateSerialization::fromJson(*bytes);
}

void CorvaneSyncEngine::saveState(const StateSerialization& state, const QString& zoneName) {
    m_preferences.set(stateKey(zoneName), state.toJson());
}

// Queues what changed since the last push of this zone; does nothing if the zone has no running
// engine or no store.
void CorvaneSyncEngine::push(const QString& zoneName) {
    SyncEngine* engine = this->engine(zoneName);
    const auto store = m_stores.value(zoneName);
    if (!engine || !store) return;
    const QHash<QString, QDateTime> pushed = m_lastPushed.value(zoneName);
    // Comparisons use pushed, as it was before this call, while new times go into working, so the
    // loop never compares against its own additions.
    QHash<QString, QDateTime> working = pushed;
    QList<PendingRecordZoneChange> changes;
    for (const SyncRecord& record : store->exportRecords()) {
        const RecordID id{record.id, RecordZoneID{zoneName}};
        if (record.isTombstone) {
            // Tombstones skip the time check and are queued as deletions on every push for as long
            // as the store exports them.
            changes.append({PendingRecordZoneChange::Kind::deleteRecord, id});
        } else {
            const auto it = pushed.constFind(record.id);
            // Any difference in time counts, not just a later one. A record last pushed at 10:00
            // is skipped while it still says 10:00 and queued once it says 10:05. In a new engine
            // object m_lastPushed is empty, so the first push queues every live record.
            if (it != pushed.cend() && *it == record.modifiedAt) continue;
            changes.append({PendingRecordZoneChange::Kind::saveRecord, id});
        }
        working.insert(record.id, record.modifiedAt);
    }
    m_lastPushed.insert(zoneName, working);
    // With nothing to send, the last sync time stays as it was and no signal goes out.
    if (changes.isEmpty()) return;
    engine->addPendingRecordZoneChanges(changes);
    m_lastSyncAt = QDateTime::currentDateTimeUtc();
    Q_EMIT changed();
}

void CorvaneSyncEngine::pushAll() {
    // keys() returns a copy, so a change to m_stores during a push does not disturb the loop.
    for (const QString& zone : m_stores.keys()) push(zone);
}

std::optional<Record> CorvaneSyncEngine::cloudRecord(const RecordID& id) {
    const auto store = m_stores.value(id.zoneID.zoneName);
    if (!store) return std::nullopt;
    // Exports the whole store for each id asked for, so the cost of a batch grows with its length
    // times the store's size. A record that has vanished since it was queued gives nothing.
    for (const SyncRecord& r : store->exportRecords())
        if (r.id == id.recordName) return makeCloudRecord(r, id.zoneID.zoneName);
    return std::nullopt;
}

Record CorvaneSyncEngine::makeCloudRecord(const SyncRecord& record, const QString& zoneName) {
    // A tombstone travels under tombstoneType in place of its own type, and makeSyncRecord
    // recognises it by that. Its original type is not carried along, so it reads back with
    // tombstoneType as recordType.
    Record cloud(record.isTombstone ? tombstoneType : record.recordType, RecordID{record.id, RecordZoneID{zoneName}});
    for (auto it = record.fields.cbegin(); it != record.fields.cend(); ++it) {
        const SyncValue::Storage& v = it.value().storage();
        switch (it.value().kind()) {
        case SyncValue::Kind::string: cloud.setValue(it.key(), std::get<0>(v)); break;
        // Integers, reals and booleans all become Number; its isBool flag is what lets
        // makeSyncRecord tell a boolean from 0 or 1.
        case SyncValue::Kind::int_: cloud.setValue(it.key(), Number::integer(std::get<1>(v))); break;
        case SyncValue::Kind::double_: cloud.setValue(it.key(), Number::real(std::get<2>(v))); break;
        case SyncValue::Kind::bool_: cloud.setValue(it.key(), Number::boolean(std::get<3>(v))); break;
        case SyncValue::Kind::date: cloud.setValue(it.key(), std::get<4>(v)); break;
        case SyncValue::Kind::data: cloud.setValue(it.key(), std::get<5>(v)); break;
        case SyncValue::Kind::stringList: cloud.setValue(it.key(), std::get<6>(v)); break;
        }
    }
    return cloud;
}

// The reverse of makeCloudRecord, except that a Number does not always come back as the kind it
// left as. Fields without a value are left out.
SyncRecord CorvaneSyncEngine::makeSyncRecord(const Record& record) {
    SyncRecord r;
    for (const QString& name : record.fieldNames()) {
        const std::optional<Value> value = record.value(name);
        if (!value) continue;
        if (auto s = std::get_if<QString>(&*value))
            r.fields.insert(name, SyncValue::string(*s));
        else if (auto d = std::get_if<QDateTime>(&*value))
            r.fields.insert(name, SyncValue::date(*d));
        else if (auto b = std::get_if<QByteArray>(&*value))
            r.fields.insert(name, SyncValue::data(*b));
        else if (auto l = std::get_if<QStringList>(&*value))
            r.fields.insert(name, SyncValue::stringList(*l));
        else if (auto n = std::get_if<Number>(&*value)) {
            // Tested first, since a boolean is stored as a whole number and would otherwise come
            // back as an integer.
            if (n->isBool) {
                r.fields.insert(name, SyncValue::boolean(n->integerValue != 0));
            } else {
                const double d = n->doubleValue;
                // A real 3.0 comes back as the integer 3, while 2.5 stays real, so readers of a
                // real field should accept both kinds. Infinity equals its own trunc, but the
                // limit keeps it real.
                const bool whole = !std::isnan(d) && d == std::trunc(d) && std::fabs(d) < kWholeLimit;
                r.fields.insert(name, whole ? SyncValue::integer(n->integerValue) : SyncValue::real(d));
            }
        }
    }
    r.id = record.recordID().recordName;
    r.recordType = record.recordType();
    // The time comes from the cloud record itself, not from a field; a record without one counts
    // as modified now.
    r.modifiedAt = record.modificationDate().value_or(QDateTime::currentDateTimeUtc());
    r.isTombstone = record.recordType() == tombstoneType;
    return r;
}

#include "moc_CorvaneSync.cpp"
