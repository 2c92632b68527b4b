#include "Tessaly/Secretary/SecretaryStorage.h"

#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QDataStream>
#include <QJsonDocument>

namespace secretary {

void logRefusedRecord(const QString& what) {
    TSAppLogger::shared().logError(QStringLiteral("Refused %1 with a number that is not finite").arg(what),
                                   TSAppLogger::Category::secretary);
}

void logEncodingFailure(const QString& key, const QString& error) {
    TSAppLogger::shared().logError(QStringLiteral("Couldn't encode %1: %2").arg(key, error),
                                   TSAppLogger::Category::secretary);
}

void storeEncoded(const QByteArray& bytes, const QString& key, SecureStore& store) { store.setData(bytes, key); }

void storeLater(const QString& key, SecureStore& store, std::function<std::optional<QByteArray>()> encode) {
    store.setEncodedData(std::move(encode), key);
}

namespace {

const QByteArray kTaskListMagic = QByteArrayLiteral("TSTASKB1");
constexpr auto kStreamVersion = QDataStream::Qt_6_0;
enum TaskFlags : quint8 { hasDescription = 1, hasDueDate = 2, completed = 4, hasCompletedAt = 8 };

qint64 milliseconds(const QDateTime& time) { return time.toMSecsSinceEpoch(); }
QDateTime dateAt(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }

}  // namespace

std::optional<QByteArray> encodeTaskList(const QList<SecretaryTask>& list, QString* error) {
    for (const SecretaryTask& t : list)
        if (!t.createdAt.isValid() || (t.dueDate && !t.dueDate->isValid()) ||
            (t.completedAt && !t.completedAt->isValid()))
            return ts::json::encode(list, error);  // refused there, with why
    QByteArray bytes;
    bytes.reserve(kTaskListMagic.size() + 4 + list.size() * 160);
    bytes.append(kTaskListMagic);
    QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
    out.setVersion(kStreamVersion);
    out << quint32(list.size());
    for (const SecretaryTask& t : list) {
        const quint8 flags = (t.description ? hasDescription : 0) | (t.dueDate ? hasDueDate : 0) |
                             (t.isCompleted ? completed : 0) | (t.completedAt ? hasCompletedAt : 0);
        out << t.id << t.title << flags;
        if (t.description) out << *t.description;
        if (t.dueDate) out << milliseconds(*t.dueDate);
        out << qint32(ts::rawValue(t.priority)) << ts::rawValue(t.category);
        if (t.completedAt) out << milliseconds(*t.completedAt);
        out << t.tags << t.attachments << milliseconds(t.createdAt);
    }
    return bytes;
}

std::optional<QList<SecretaryTask>> decodeTaskList(const QByteArray& bytes) {
    if (!bytes.startsWith(kTaskListMagic)) return ts::json::decode<QList<SecretaryTask>>(bytes);
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    in.skipRawData(int(kTaskListMagic.size()));
    quint32 count = 0;
    in >> count;
    // Each record takes at least 40 bytes: a count past that is damage, not a list.
    if (in.status() != QDataStream::Ok || count > quint64(bytes.size()) / 40) return std::nullopt;
    QList<SecretaryTask> list;
    list.reserve(count);
    QString category;
    for (quint32 i = 0; i < count; ++i) {
        SecretaryTask t;
        quint8 flags = 0;
        qint32 priority = 0;
        qint64 due = 0, completedAt = 0, created = 0;
        in >> t.id >> t.title >> flags;
        if (flags & hasDescription) in >> t.description.emplace();
        if (flags & hasDueDate) in >> due;
        in >> priority >> category;
        if (flags & hasCompletedAt) in >> completedAt;
        in >> t.tags >> t.attachments >> created;
        const auto p = ts::enumFromRaw<TaskPriority>(priority);
        const auto c = ts::enumFromRaw<TaskCategory>(category);
        if (in.status() != QDataStream::Ok || !p || !c) return std::nullopt;
        t.priority = *p;
        t.category = *c;
        t.isCompleted = flags & completed;
        if (flags & hasDueDate) t.dueDate = dateAt(due);
        if (flags & hasCompletedAt) t.completedAt = dateAt(completedAt);
        t.createdAt = dateAt(created);
        list.append(std::move(t));
    }
    if (!in.atEnd()) return std::nullopt;
    return list;
}

QByteArray journalPut(const QJsonValue& record) {
    return QJsonDocument(QJsonObject{{QStringLiteral("put"), record}}).toJson(QJsonDocument::Compact);
}

QByteArray journalRemove(const QUuid& id) {
    return QJsonDocument(QJsonObject{{QStringLiteral("remove"), ts::json::uuidText(id)}})
        .toJson(QJsonDocument::Compact);
}

std::optional<JournalStep> readJournalStep(const QByteArray& entry) {
    const QJsonObject object = QJsonDocument::fromJson(entry).object();
    if (const QJsonValue put = object.value(QStringLiteral("put")); put.isObject()) return JournalStep{put, {}};
    if (const QJsonValue removed = object.value(QStringLiteral("remove")); removed.isString())
        if (const std::optional<QUuid> id = ts::json::parseUuid(removed.toString())) return JournalStep{{}, *id};
    return std::nullopt;
}

qsizetype journalBound(qsizetype size) { return std::clamp<qsizetype>(size / 16, 64, 2048); }

bool appendJournalEntry(const QByteArray& entry, const QString& key, SecureStore& store, qsizetype bound) {
    if (store.journalLength(key) >= bound) return false;
    // A refused entry is reported by the store, as a refused whole write would be.
    store.appendJournal(entry, key);
    return true;
}

}  // namespace secretary
