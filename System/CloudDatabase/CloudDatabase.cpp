/*
 * Keeps records as JSON files, a folder for a zone and a file for a record, and syncs them with a
 * delegate by comparing file modification times. SyncEngine holds in m_state.known the time, in
 * milliseconds, at which each record was last seen or written. sendChanges carries out pending
 * changes and updates that map; fetchChanges reads the whole zone on a worker and reports what
 * differs from it. The timer sends before it fetches, so the engine's own writes are already known
 * and do not come back as changes.
 */
#include "System/CloudDatabase/CloudDatabase.h"

#include "System/Foundation/WorkerPool.h"
#include "System/Paths/Paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace ts::cloud {

namespace {

// The name becomes part of a path. It has no slash and cannot begin with a dot, so "..", "a/b" and
// hidden names fail.
bool isSafeName(const QString& name) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._@-]{0,199}$"));
    return safe.match(name).hasMatch();
}

// Other names become the 64 hex digits of their SHA-256. The digest need not be reversed, because
// the record's real name is stored inside the file.
QString fileStem(const QString& recordName) {
    if (isSafeName(recordName) && !recordName.endsWith(QStringLiteral(".json"))) return recordName;
    return QString::fromLatin1(QCryptographicHash::hash(recordName.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QJsonObject encodeValue(const Value& value) {
    QJsonObject o;
    auto put = [&](const char* type, QJsonValue v) {
        o.insert(QStringLiteral("type"), QString::fromLatin1(type));
        o.insert(QStringLiteral("value"), v);
    };
    if (auto s = std::get_if<QString>(&value)) put("string", *s);
    if (auto d = std::get_if<QDateTime>(&value)) put("date", d->toUTC().toString(Qt::ISODateWithMs));
    if (auto b = std::get_if<QByteArray>(&value)) put("data", QString::fromLatin1(b->toBase64()));
    if (auto l = std::get_if<QStringList>(&value)) put("stringList", QJsonArray::fromStringList(*l));
    if (auto n = std::get_if<Number>(&value)) {
        // An integer is written as "int" when both halves of the Number agree: 3.0 goes as "3",
        // while 2.5 has the integer half 2 and goes as "double". Seventeen digits are enough to
        // read the same double back. Numbers are stored as text, which also leaves room for "nan"
        // and "inf", for which JSON has no number.
        if (n->isBool)
            put("bool", n->integerValue != 0);
        else if (static_cast<double>(n->integerValue) == n->doubleValue && std::isfinite(n->doubleValue) &&
                 std::fabs(n->doubleValue) < 9.2e18)
            put("int", QString::number(n->integerValue));
        else
            put("double", QString::number(n->doubleValue, 'g', 17));
    }
    if (auto other = std::get_if<OtherValue>(&value)) put("other", other->kind);
    return o;
}

// Gives none for an unknown type or a value of the wrong JSON kind, and decode then refuses the
// whole record.
std::optional<Value> decodeValue(const QJsonObject& o) {
    const QString type = o.value(QStringLiteral("type")).toString();
    const QJsonValue v = o.value(QStringLiteral("value"));
    if (type == u"string" && v.isString()) return Value(v.toString());
    if (type == u"date" && v.isString()) {
        const QDateTime d = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        if (d.isValid()) return Value(d.toUTC());
        return std::nullopt;
    }
    if (type == u"data" && v.isString()) {
        // With this option a stray character fails the value; by default Qt would skip it and
        // return other bytes.
        auto decoded = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return std::nullopt;
        return Value(*decoded);
    }
    if (type == u"stringList" && v.isArray()) {
        QStringList list;
        for (const QJsonValue& e : v.toArray()) {
            if (!e.isString()) return std::nullopt;
            list.append(e.toString());
        }
        return Value(list);
    }
    if (type == u"bool" && v.isBool()) return Value(Number::boolean(v.toBool()));
    if (type == u"int" && v.isString()) {
        bool ok = false;
        const qint64 i = v.toString().toLongLong(&ok);
        if (!ok) return std::nullopt;
        return Value(Number::integer(i));
    }
    if (type == u"double" && v.isString()) {
        const QString text = v.toString();
        bool ok = false;
        double d = text.toDouble(&ok);
        if (!ok) {
            if (text == u"nan")
                d = std::numeric_limits<double>::quiet_NaN();
            else if (text == u"inf")
                d = std::numeric_limits<double>::infinity();
            else if (text == u"-inf")
                d = -std::numeric_limits<double>::infinity();
            else
                return std::nullopt;
        }
        return Value(Number::real(d));
    }
    if (type == u"other" && v.isString()) return Value(OtherValue{v.toString()});
    return std::nullopt;
}

}  // namespace

Number Number::real(double v) {
    Number n;
    n.doubleValue = v;
    // Converting a double beyond the range of qint64 is undefined, so the limit sits just below
    // 2^63 (about 9.22e18). 2.9 gives 2 and -2.9 gives -2; NaN, infinities and larger values give
    // 0.
    n.integerValue = std::isfinite(v) && std::fabs(v) < 9.2e18 ? static_cast<qint64>(v) : 0;
    return n;
}

std::optional<Value> Record::value(const QString& name) const {
    const auto it = m_fields.constFind(name);
    if (it == m_fields.cend()) return std::nullopt;
    return *it;
}

QString Database::zonePath(const QString& zoneName) const { return m_folder + u'/' + zoneName; }

// The zone name enters the path as it is, so save, remove and read check it first. The record name
// needs no check, since fileStem replaces an unsuitable one.
QString Database::recordPath(const RecordID& id) const {
    return zonePath(id.zoneID.zoneName) + u'/' + fileStem(id.recordName) + QStringLiteral(".json");
}

// save calls this before it writes a record, so a zone's folder need not exist beforehand.
bool Database::saveZone(const QString& zoneName, QString* error) {
    if (!isSafeName(zoneName)) {
        if (error) *error = QStringLiteral("The zone name cannot name a folder.");
        return false;
    }
    if (paths::ensurePrivateFolder(zonePath(zoneName))) return true;
    if (error) *error = QStringLiteral("The zone folder cannot be made.");
    return false;
}

QByteArray Database::encode(const Record& record) {
    QJsonObject fields;
    // Dereferencing the value relies on fieldNames listing just the names that are set.
    for (const QString& name : record.fieldNames()) fields.insert(name, encodeValue(*record.value(name)));
    // The zone and the modification date are left out: on reading, the folder gives the one and
    // the file's own time the other.
    QJsonObject o{{QStringLiteral("recordName"), record.recordID().recordName},
                  {QStringLiteral("recordType"), record.recordType()},
                  {QStringLiteral("fields"), fields}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<Record> Database::decode(const QByteArray& bytes, const QString& zoneName, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<Record> {
        if (error) *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) return fail(QStringLiteral("not JSON"));
    const QJsonObject o = doc.object();
    const QJsonValue name = o.value(QStringLiteral("recordName"));
    const QJsonValue type = o.value(QStringLiteral("recordType"));
    const QJsonValue fields = o.value(QStringLiteral("fields"));
    // An empty record name is refused, as the name is the key by which snapshots and the sync
    // state find the record.
    if (!name.isString() || name.toString().isEmpty() || !type.isString() || !fields.isObject())
        return fail(QStringLiteral("not a record"));
    Record record(type.toString(), RecordID{name.toString(), RecordZoneID{zoneName}});
    const QJsonObject f = fields.toObject();
    for (auto it = f.begin(); it != f.end(); ++it) {
        const std::optional<Value> v = it->isObject() ? decodeValue(it->toObject()) : std::nullopt;
        // One unreadable field refuses the record. If it were left out instead, the next save of
        // the record would erase it from the file.
        if (!v) return fail(QStringLiteral("the field %1 does not read").arg(it.key()));
        record.setValue(it.key(), *v);
    }
    return record;
}

bool Database::save(Record& record, QString* error) {
    if (!saveZone(record.recordID().zoneID.zoneName, error)) return false;
    const QString path = recordPath(record.recordID());
    if (!paths::writeFileAtomically(path, encode(record), error)) return false;
    // The time is read back from the file rather than taken from the clock, because read reports
    // the file's time and fetchChanges tests the two for equality.
    record.setModificationDate(QFileInfo(path).lastModified().toUTC());
    return true;
}

bool Database::remove(const RecordID& id, QString* error) {
    if (!isSafeName(id.zoneID.zoneName)) {
        if (error) *error = QStringLiteral("The zone name cannot name a folder.");
        return false;
    }
    const QString path = recordPath(id);
    // A file that is already gone counts as removed, so a repeated deletion succeeds and leaves
    // the pending list.
    if (!QFile::exists(path) || QFile::remove(path)) return true;
    if (error) *error = QStringLiteral("The record file cannot be removed.");
    return false;
}

std::optional<Database::Snapshot> Database::read(const QString& zoneName, QString* error) const {
    auto fail = [&](const QString& why) -> std::optional<Snapshot> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (!isSafeName(zoneName)) return fail(QStringLiteral("The zone name cannot name a folder."));
    const QDir dir(zonePath(zoneName));
    // A missing folder is an empty zone, not an error; fetchChanges then reports the records it
    // knew as deleted.
    if (!dir.exists()) return Snapshot{};
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // The count is taken before links and temporaries are passed over, so they count towards the
    // limit.
    if (files.size() > maxRecords) return fail(QStringLiteral("The zone holds more than %1 records.").arg(maxRecords));
    Snapshot snapshot;
    for (const QFileInfo& info : files) {
        if (info.isSymLink() || paths::isAtomicWriteTemporary(info.fileName())) continue;
        if (info.size() > maxRecordBytes) return fail(QStringLiteral("%1 is too large.").arg(info.fileName()));
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("%1 cannot be read.").arg(info.fileName()));
        // The file may have grown since it was listed. Asking for one byte more than allowed shows
        // this without reading the rest.
        const QByteArray bytes = f.read(maxRecordBytes + 1);
        if (bytes.size() > maxRecordBytes) return fail(QStringLiteral("%1 is too large.").arg(info.fileName()));
        QString why;
        std::optional<Record> record = decode(bytes, zoneName, &why);
        // One damaged file fails the whole read. If it were skipped, its record would be absent
        // from the snapshot and fetchChanges would report it as deleted.
        if (!record) return fail(QStringLiteral("%1 is damaged: %2").arg(info.fileName(), why));
        const QDateTime modified = info.lastModified().toUTC();
        record->setModificationDate(modified);
        // The key is the name inside the file, not the file name, which may be a digest.
        snapshot.modified.insert(record->recordID().recordName, modified.toMSecsSinceEpoch());
        snapshot.records.append(std::move(*record));
    }
    return snapshot;
}

QByteArray StateSerialization::toJson() const {
    QJsonObject records;
    // The times are written as text, and fromJson takes them as text alone: a JSON number would
    // read there as an empty string and fail.
    for (auto it = known.cbegin(); it != known.cend(); ++it) records.insert(it.key(), QString::number(it.value()));
    return QJsonDocument(QJsonObject{{QStringLiteral("known"), records}}).toJson(QJsonDocument::Compact);
}

std::optional<StateSerialization> StateSerialization::fromJson(const QByteArray& bytes) {
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject() || !doc.object().value(QStringLiteral("known")).isObject()) return std::nullopt;
    StateSerialization state;
    const QJsonObject records = doc.object().value(QStringLiteral("known")).toObject();
    for (auto it = records.begin(); it != records.end(); ++it) {
        bool ok = false;
        const qint64 ms = it->toString().toLongLong(&ok);
        // One bad entry refuses the whole state. An engine made without a state knows no records,
        // so its first fetch reports the whole zone as modified.
        if (!ok) return std::nullopt;
        state.known.insert(it.key(), ms);
    }
    return state;
}

SyncEngine::SyncEngine(Database& database, const QString& zoneName, std::optional<StateSerialization> state,
                       SyncEngineDelegate* delegate, QObject* parent)
    : QObject(parent),
      m_database(database),
      m_zone(zoneName),
      m_state(state.value_or(StateSerialization{})),
      m_delegate(delegate) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(scheduleDelayMs);
    // One shot covers one round; a further round needs another call of schedule.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        sendChanges();
        fetchChanges();
    });
    // Asks for a first round even with nothing pending, so the zone gets read. The timer fires
    // from the event loop, so the delegate is not called during construction.
    schedule();
}

// Switching off cancels a waiting round but not a read already on the worker. Switching on starts
// nothing by itself; the next call of schedule does.
void SyncEngine::setScheduled(bool scheduled) {
    m_scheduled = scheduled;
    if (!scheduled) m_timer.stop();
}

void SyncEngine::schedule() {
    // A running timer is left alone instead of restarted, so a steady flow of changes cannot put
    // the round off forever.
    if (m_scheduled && !m_timer.isActive()) m_timer.start();
}

void SyncEngine::addPendingRecordZoneChanges(const QList<PendingRecordZoneChange>& changes) {
    // A change equal to one already waiting is not queued twice; the first keeps its place.
    for (const PendingRecordZoneChange& change : changes)
        if (!m_pending.contains(change)) m_pending.append(change);
    schedule();
}

void SyncEngine::updateState() {
    // Hands the delegate the state after a send or fetch. Given to the constructor of a later
    // engine, it lets that engine report just what changed in between.
    if (m_delegate) m_delegate->handleEvent(SyncEvent{SyncEvent::Kind::stateUpdate, m_state, false, {}, {}}, *this);
}

bool SyncEngine::sendChanges(QString* error) {
    bool ok = true;
    // The list is emptied before the loop, so a zone that fails can be put back for the next send
    // without altering the list being walked.
    for (const QString& zone : std::exchange(m_pendingZones, {}))
        if (!m_database.saveZone(zone, error)) {
            m_pendingZones.append(zone);
            ok = false;
        }
    if (!m_delegate) return ok;
    const std::optional<RecordZoneChangeBatch> batch = m_delegate->nextRecordZoneChangeBatch(*this);
    if (!batch) return ok;
    for (const PendingRecordZoneChange& change : batch->changes) {
        bool sent = false;
        if (change.kind == PendingRecordZoneChange::Kind::deleteRecord) {
            sent = m_database.remove(change.recordID, error);
            // Forgetting the record here keeps the next fetch from reporting the engine's own
            // deletion; the insert after a save does the same for its own write.
            if (sent) m_state.known.remove(change.recordID.recordName);
        } else if (std::optional<Record> record = batch->recordProvider(change.recordID)) {
            sent = m_database.save(*record, error);
            // The date is set at this point, because save sets it whenever it succeeds.
            if (sent) m_state.known.insert(change.recordID.recordName, record->modificationDate()->toMSecsSinceEpoch());
        } else {
            sent = true;  // nothing to send for it any more
        }
        // A failed change stays in m_pending and makes the result false, while the rest of the
        // batch is still tried.
        if (sent)
            m_pending.removeAll(change);
        else
            ok = false;
    }
    updateState();
    return ok;
}

void SyncEngine::fetchChanges(std::function<void(QString)> done) {
    // The worker gets a pointer to the database and a copy of the zone name, not the engine. The
    // database must therefore outlive a read that is still running.
    Database* database = &m_database;
    const QString zone = m_zone;
    readOnWorker(
        this,
        [database, zone] {
            QString why;
            std::optional<Database::Snapshot> snapshot = database->read(zone, &why);
            return std::make_pair(std::move(snapshot), why);
        },
        [done](SyncEngine& self, std::pair<std::optional<Database::Snapshot>, QString> result) {
            // A failed read sends no event and leaves the known times as they were, so nothing is
            // taken for deleted. done receives the reason; after a success it receives an empty
            // string.
            if (!result.first) {
                if (done) done(result.second);
                return;
            }
            SyncEvent event{SyncEvent::Kind::fetchedRecordZoneChanges, {}, false, {}, {}};
            for (const Record& record : result.first->records) {
                const QString& name = record.recordID().recordName;
                // A record not yet known compares as -1 and so counts as modified. The test is for
                // a different time, not a later one, so a file put back with an older time is
                // reported too.
                if (self.m_state.known.value(name, -1) != result.first->modified.value(name))
                    event.modifications.append(record);
            }
            for (auto it = self.m_state.known.cbegin(); it != self.m_state.known.cend(); ++it)
                if (!result.first->modified.contains(it.key()))
                    event.deletions.append(RecordID{it.key(), RecordZoneID{self.m_zone}});
            // Comes after both loops, which need the old times, and before the events, so that a
            // delegate calling sendChanges from its handler updates the new map.
            self.m_state.known = result.first->modified;
            if (self.m_delegate) {
                self.m_delegate->handleEvent(SyncEvent{SyncEvent::Kind::fetchedDatabaseChanges, {}, false, {}, {}},
                                             self);
                self.m_delegate->handleEvent(event, self);
            }
            self.updateState();
            if (done) done(QString());
        });
}

}  // namespace ts::cloud

#include "moc_CloudDatabase.cpp"
