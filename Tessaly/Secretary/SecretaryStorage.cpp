#include "Tessaly/Secretary/SecretaryStorage.h"

#include "System/Foundation/Runs.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QDataStream>
#include <QJsonDocument>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <vector>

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
const QByteArray kReminderListMagic = QByteArrayLiteral("TSREMB01");
constexpr auto kStreamVersion = QDataStream::Qt_6_0;
enum TaskFlags : quint8 { hasDescription = 1, hasDueDate = 2, completed = 4, hasCompletedAt = 8 };
enum ReminderFlags : quint8 { reminderHasNotes = 1, reminderCompleted = 2 };

// A list's encoding as it is written: the magic, the record count, then the records the
// caller writes to out().
class ListEncoding {
public:
    ListEncoding(const QByteArray& magic, qsizetype count, qsizetype bytesPerRecord)
        : m_bytes(reserved(magic.size() + 4 + count * bytesPerRecord)) {
        m_out.setVersion(kStreamVersion);
        m_out.writeRawData(magic.constData(), int(magic.size()));
        m_out << quint32(count);
    }
    QDataStream& out() { return m_out; }
    QByteArray bytes() const { return m_bytes; }

private:
    static QByteArray reserved(qsizetype size) {
        QByteArray bytes;
        bytes.reserve(size);
        return bytes;
    }
    QByteArray m_bytes;
    QDataStream m_out{&m_bytes, QIODevice::WriteOnly};
};

qint64 milliseconds(const QDateTime& time) { return time.toMSecsSinceEpoch(); }
QDateTime dateAt(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }

}  // namespace

std::optional<QByteArray> encodeTaskList(const QList<SecretaryTask>& list, QString* error) {
    for (const SecretaryTask& t : list)
        if (!t.createdAt.isValid() || (t.dueDate && !t.dueDate->isValid()) ||
            (t.completedAt && !t.completedAt->isValid()))
            return ts::json::encode(list, error);  // refused there, with why
    ListEncoding encoding(kTaskListMagic, list.size(), 160);
    QDataStream& out = encoding.out();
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
    return encoding.bytes();
}

namespace {

// Reads the layout QDataStream writes (big-endian, Qt 6.0) straight from the bytes: the
// list's records decode without a device call per field.
class RecordReader {
public:
    explicit RecordReader(QByteArrayView bytes)
        : m_at(bytes.data()), m_end(bytes.data() + bytes.size()), m_size(bytes.size()) {}

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_end; }
    qsizetype size() const { return m_size; }
    void skip(qsizetype n) { take(n); }

    template <typename I>
    I integer() {
        const char* p = take(sizeof(I));
        return p ? qFromBigEndian<I>(p) : I(0);
    }
    QUuid uuid() {
        const char* p = take(16);
        return p ? QUuid::fromRfc4122(QByteArrayView(p, 16)) : QUuid();
    }
    // A string: its length in bytes (all ones for a null string), then UTF-16, big-endian.
    QString string() {
        const quint32 bytes = integer<quint32>();
        if (!m_ok || bytes == 0xffffffffu) return QString();
        if (bytes % 2 != 0) return fail(), QString();
        const char* p = take(bytes);
        if (!p) return QString();
        if (bytes == 0) return QString(QLatin1StringView(""));
        QString out(qsizetype(bytes / 2), Qt::Uninitialized);
        qFromBigEndian<char16_t>(p, qsizetype(bytes / 2), out.data());
        return out;
    }
    void skipString() {
        const quint32 bytes = integer<quint32>();
        if (m_ok && bytes != 0xffffffffu) take(bytes);
    }
    void skipStrings() {
        const quint32 count = integer<quint32>();
        if (m_ok && count > quint32(m_end - m_at) / 4) return fail();
        for (quint32 i = 0; i < count && m_ok; ++i) skipString();
    }
    // A string's raw bytes, for comparing with known values.
    QByteArrayView rawString() {
        const quint32 bytes = integer<quint32>();
        if (!m_ok || bytes == 0xffffffffu) return {};
        const char* p = take(bytes);
        return p ? QByteArrayView(p, bytes) : QByteArrayView();
    }
    QStringList strings() {
        const quint32 count = integer<quint32>();
        QStringList out;
        // Each string takes at least its four bytes of length.
        if (!m_ok || count > quint32(m_end - m_at) / 4) return fail(), out;
        if (count == 0) return out;
        out.reserve(count);
        for (quint32 i = 0; i < count && m_ok; ++i) out.append(string());
        return out;
    }

private:
    const char* take(qsizetype n) {
        if (!m_ok || m_end - m_at < n) {
            fail();
            return nullptr;
        }
        const char* p = m_at;
        m_at += n;
        return p;
    }
    void fail() { m_ok = false; }

    const char* m_at;
    const char* m_end;
    qsizetype m_size;  // of all the bytes read
    bool m_ok = true;
};

// The value of its stored name (UTF-16); the few names of a list are matched once each.
template <typename E>
class EnumNames {
public:
    std::optional<E> operator()(QByteArrayView raw) {
        if (raw.size() % 2 != 0) return std::nullopt;
        for (const auto& [bytes, value] : m_known)
            if (bytes == raw) return value;
        QString name(raw.size() / 2, Qt::Uninitialized);
        qFromBigEndian<char16_t>(raw.data(), raw.size() / 2, name.data());
        const std::optional<E> value = ts::enumFromRaw<E>(name);
        if (value) m_known.emplace_back(raw.toByteArray(), *value);
        return value;
    }

private:
    std::vector<std::pair<QByteArray, E>> m_known;
};
using CategoryNames = EnumNames<TaskCategory>;

// Steps over the magic and reads the record count; nothing when the bytes could not hold
// that many records of at least `leastBytes` each (damage, not a list).
std::optional<quint32> recordCount(RecordReader& in, const QByteArray& magic, qsizetype leastBytes) {
    in.skip(magic.size());
    const quint32 count = in.integer<quint32>();
    if (!in.ok() || count > quint64(in.size()) / quint64(leastBytes)) return std::nullopt;
    return count;
}

}  // namespace

namespace {

// One record into `t`; false when it does not read.
bool readTask(RecordReader& in, SecretaryTask& t, CategoryNames& categories) {
    t.id = in.uuid();
    t.title = in.string();
    const auto flags = in.integer<quint8>();
    if (flags & hasDescription) t.description = in.string();
    const qint64 due = flags & hasDueDate ? in.integer<qint64>() : 0;
    const auto priority = ts::enumFromRaw<TaskPriority>(in.integer<qint32>());
    const QByteArrayView category = in.rawString();
    const qint64 completedAt = flags & hasCompletedAt ? in.integer<qint64>() : 0;
    t.tags = in.strings();
    t.attachments = in.strings();
    const qint64 created = in.integer<qint64>();
    if (!in.ok() || !priority) return false;
    const std::optional<TaskCategory> c = categories(category);
    if (!c) return false;
    t.priority = *priority;
    t.category = *c;
    t.isCompleted = flags & completed;
    if (flags & hasDueDate) t.dueDate = dateAt(due);
    if (flags & hasCompletedAt) t.completedAt = dateAt(completedAt);
    t.createdAt = dateAt(created);
    return true;
}

// Steps over one record, reading only its lengths; false when it does not read.
bool skipTask(RecordReader& in) {
    in.skip(16);
    in.skipString();
    const auto flags = in.integer<quint8>();
    if (flags & hasDescription) in.skipString();
    if (flags & hasDueDate) in.skip(8);
    in.skip(4);
    in.skipString();
    if (flags & hasCompletedAt) in.skip(8);
    in.skipStrings();
    in.skipStrings();
    in.skip(8);
    return in.ok();
}

// Records per part of a large list read in parallel, and the most parts.
constexpr quint32 kTasksPerPart = 12500;
constexpr unsigned kMostParts = 8;

}  // namespace

std::optional<QList<SecretaryTask>> decodeTaskList(const QByteArray& bytes) {
    if (!bytes.startsWith(kTaskListMagic)) return ts::json::decode<QList<SecretaryTask>>(bytes);
    RecordReader in(bytes);
    const std::optional<quint32> counted = recordCount(in, kTaskListMagic, 40);
    if (!counted) return std::nullopt;
    const quint32 count = *counted;
    const unsigned parts = ts::runsFor(count, kTasksPerPart, kMostParts);
    if (parts == 1) {
        QList<SecretaryTask> list;
        list.reserve(count);
        CategoryNames categories;
        for (quint32 i = 0; i < count; ++i)
            if (!readTask(in, list.emplaceBack(), categories)) return std::nullopt;
        if (!in.atEnd()) return std::nullopt;
        return list;
    }
    // A large list: where each part starts is found by stepping over the records, then
    // the parts are read at once into their places.
    const quint32 perPart = (count + parts - 1) / parts;
    std::vector<RecordReader> starts{in};
    for (quint32 i = 0; i < count; ++i) {
        if (i > 0 && i % perPart == 0) starts.push_back(in);
        if (!skipTask(in)) return std::nullopt;
    }
    if (!in.atEnd()) return std::nullopt;
    // Each part constructs its own records, then reads them.
    auto [header, records] = QTypedArrayData<SecretaryTask>::allocate(count);
    QArrayDataPointer<SecretaryTask> storage(header, records);  // owns the memory, holds no record yet
    std::atomic<bool> failed{false};
    const auto readPart = [&](unsigned part) {
        const quint32 begin = part * perPart;
        const quint32 end = std::min(count, begin + perPart);
        std::uninitialized_default_construct(records + begin, records + end);
        RecordReader reader = starts[part];
        CategoryNames categories;
        for (quint32 i = begin; i < end; ++i)
            if (!readTask(reader, records[i], categories)) return failed.store(true);
    };
    ts::inRuns(unsigned(starts.size()), readPart);
    // Every record is constructed (a failed read stops after its part's construction).
    storage.size = count;
    if (failed) return std::nullopt;
    return QList<SecretaryTask>(std::move(storage));
}

std::optional<QByteArray> encodeReminderList(const QList<SecretaryReminder>& list, QString* error) {
    for (const SecretaryReminder& r : list)
        if (!r.reminderDate.isValid() || !r.createdAt.isValid())
            return ts::json::encode(list, error);  // refused there, with why
    ListEncoding encoding(kReminderListMagic, list.size(), 96);
    QDataStream& out = encoding.out();
    for (const SecretaryReminder& r : list) {
        const quint8 flags = (r.notes ? reminderHasNotes : 0) | (r.isCompleted ? reminderCompleted : 0);
        out << r.id << r.title << flags;
        if (r.notes) out << *r.notes;
        out << milliseconds(r.reminderDate) << ts::rawValue(r.repeatInterval) << milliseconds(r.createdAt);
    }
    return encoding.bytes();
}

std::optional<QList<SecretaryReminder>> decodeReminderList(const QByteArray& bytes) {
    if (!bytes.startsWith(kReminderListMagic)) return ts::json::decode<QList<SecretaryReminder>>(bytes);
    RecordReader in(bytes);
    const std::optional<quint32> counted = recordCount(in, kReminderListMagic, 41);
    if (!counted) return std::nullopt;
    const quint32 count = *counted;
    QList<SecretaryReminder> list;
    list.reserve(count);
    EnumNames<RepeatInterval> repeats;
    for (quint32 i = 0; i < count; ++i) {
        SecretaryReminder& r = list.emplaceBack();
        r.id = in.uuid();
        r.title = in.string();
        const auto flags = in.integer<quint8>();
        if (flags & reminderHasNotes) r.notes = in.string();
        const auto when = in.integer<qint64>();
        const std::optional<RepeatInterval> repeat = repeats(in.rawString());
        const auto created = in.integer<qint64>();
        if (!in.ok() || !repeat) return std::nullopt;
        r.reminderDate = dateAt(when);
        r.repeatInterval = *repeat;
        r.isCompleted = flags & reminderCompleted;
        r.createdAt = dateAt(created);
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

void appendJournalEntry(const QByteArray& entry, const QString& key, SecureStore& store, qsizetype bound,
                        std::function<std::optional<QByteArray>()> fold) {
    // A refused entry is reported by the store, as a refused whole write would be.
    if (!store.appendJournal(entry, key)) return;
    // The change is on disk in the journal: the whole list it folds into holds nothing that
    // is not there already, so it is written off this thread.
    if (store.journalLength(key) >= bound) store.setEncodedData(std::move(fold), key, SecureStore::Change::derived);
}

}  // namespace secretary
