#include "System/Preferences/Preferences.h"

#include "System/Foundation/Json.h"
#include "System/Paths/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QThread>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <pthread.h>
#include <set>
#include <thread>
#include <unistd.h>
#include <utility>

namespace ts {

namespace {

// Each value is stored as {"type": ..., "value": ...}.
std::optional<QJsonValue> encodeTyped(const QVariant& v) {
    auto tagged = [](const char* type, QJsonValue value) {
        return QJsonValue(
            QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)}, {QStringLiteral("value"), value}});
    };
    switch (v.typeId()) {
    case QMetaType::Bool: return tagged("bool", v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short: return tagged("integer", v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return std::nullopt;
        return tagged("double", d);
    }
    case QMetaType::QString: return tagged("text", v.toString());
    case QMetaType::QByteArray: return tagged("data", QString::fromLatin1(v.toByteArray().toBase64()));
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        if (!d.isValid()) return std::nullopt;
        return tagged("date", json::toReferenceSeconds(d));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const QVariant& e : v.toList()) {
            auto j = encodeTyped(e);
            if (!j) return std::nullopt;
            a.append(*j);
        }
        return tagged("array", a);
    }
    case QMetaType::QVariantMap: {
        QJsonObject o;
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it) {
            auto j = encodeTyped(it.value());
            if (!j || it.key().contains(QChar(0))) return std::nullopt;
            o.insert(it.key(), *j);
        }
        return tagged("dictionary", o);
    }
    default: return std::nullopt;
    }
}

std::optional<QVariant> decodeTyped(const QJsonValue& j) {
    if (!j.isObject()) return std::nullopt;
    const QJsonObject o = j.toObject();
    const QString type = o.value(QStringLiteral("type")).toString();
    const QJsonValue value = o.value(QStringLiteral("value"));
    if (type == u"bool" && value.isBool()) return QVariant(value.toBool());
    if (type == u"integer" && value.isDouble()) return QVariant(value.toInteger());
    if (type == u"double" && value.isDouble()) return QVariant(value.toDouble());
    if (type == u"text" && value.isString()) return QVariant(value.toString());
    if (type == u"data" && value.isString()) return QVariant(QByteArray::fromBase64(value.toString().toLatin1()));
    if (type == u"date" && value.isDouble()) return QVariant(json::fromReferenceSeconds(value.toDouble()));
    if (type == u"array" && value.isArray()) {
        QVariantList list;
        for (const QJsonValue& e : value.toArray()) {
            auto d = decodeTyped(e);
            if (!d) return std::nullopt;
            list.append(*d);
        }
        return QVariant(list);
    }
    if (type == u"dictionary" && value.isObject()) {
        QVariantMap map;
        const QJsonObject m = value.toObject();
        for (auto it = m.begin(); it != m.end(); ++it) {
            auto d = decodeTyped(it.value());
            if (!d) return std::nullopt;
            map.insert(it.key(), *d);
        }
        return QVariant(map);
    }
    return std::nullopt;
}

// The same value of the same type, nested values included (a bool and the integer 1 are not).
bool identical(const QVariant& a, const QVariant& b) {
    if (a.typeId() != b.typeId()) return false;
    if (a.typeId() == QMetaType::QVariantList || a.typeId() == QMetaType::QVariantMap)
        return encodeTyped(a) == encodeTyped(b);
    return a == b;
}

}  // namespace

// The stores alive in the process, and the writer thread that writes their changes in
// the order they became due. A store being written (by the writer or a flush of
// flushAll) is "busy": its destructor waits until it is not.
class PreferenceWriter {
public:
    static PreferenceWriter& shared() {
        static PreferenceWriter* writer = [] {
            auto* w = new PreferenceWriter;  // kept for the whole process
            std::atexit([] { PreferenceWriter::shared().forEach([](Preferences*) { return true; }); });
            // A child forked while a store was being written would wait for it forever:
            // fork only between writes. The child starts its own writer when it needs one.
            pthread_atfork([] { PreferenceWriter::shared().holdForFork(); },
                           [] { PreferenceWriter::shared().m_mutex.unlock(); },
                           [] {
                               PreferenceWriter& self = PreferenceWriter::shared();
                               self.m_writerRunning = false;
                               self.m_mutex.unlock();
                           });
            return w;
        }();
        return *writer;
    }

    void add(Preferences* store) {
        connectToQuit();
        std::lock_guard lock(m_mutex);
        m_live.insert(store);
    }

    // Forgets the store once no one is writing it.
    void remove(Preferences* store) {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [&] { return !m_busy.count(store); });
        m_live.erase(store);
        m_queued.erase(store);
    }

    // Hands the store's due write to the writer thread (once, however many changes wait).
    void enqueue(Preferences* store) {
        std::lock_guard lock(m_mutex);
        if (!m_queued.insert(store).second) return;
        m_queue.push_back(Item{store, {}});
        wake();
    }

    // Finishes once the writer has written every store queued before.
    QFuture<void> written() {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        QFuture<void> future = promise->future();
        std::lock_guard lock(m_mutex);
        m_queue.push_back(Item{nullptr, std::move(promise)});
        wake();
        return future;
    }

    // Writes, on the calling thread, every live store (other than `except`) that `which` picks.
    void forEach(const std::function<bool(Preferences*)>& which, const Preferences* except = nullptr) {
        std::unique_lock lock(m_mutex);
        const std::set<Preferences*> stores = m_live;
        for (Preferences* store : stores) {
            if (store == except || !m_live.count(store) || !which(store)) continue;
            writeBusy(store, lock, [store] { store->flush(); });
        }
    }

private:
    struct Item {
        Preferences* store = nullptr;             // a store to write, or
        std::shared_ptr<QPromise<void>> reached;  // a point of the queue someone waits for
    };

    // m_mutex held: the writer thread runs (this process's own, after a fork) and hears of work.
    void wake() {
        if (!m_writerRunning) {
            m_writerRunning = true;
            std::thread([this] { run(); }).detach();  // lives as long as the process
        }
        m_work.notify_one();
    }

    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [&] { return !m_queue.empty(); });
            Item item = std::move(m_queue.front());
            m_queue.pop_front();
            if (item.store) {
                // Changes made from here on queue it again.
                m_queued.erase(item.store);
                if (!m_live.count(item.store)) continue;
                writeBusy(item.store, lock, [store = item.store] { store->writeDue(); });
            } else {
                lock.unlock();
                item.reached->finish();
                lock.lock();
            }
        }
    }

    // Runs the write outside the lock, the store marked busy so that it outlives it.
    void writeBusy(Preferences* store, std::unique_lock<std::mutex>& lock, const std::function<void()>& write) {
        m_busy.insert(store);
        lock.unlock();
        write();
        lock.lock();
        m_busy.erase(m_busy.find(store));
        m_idle.notify_all();
    }

    // Takes the lock once no store is being written (the lock is held across the fork).
    void holdForFork() {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [&] { return m_busy.empty(); });
        lock.release();
    }

    // Quitting the application (termination signals quit through it) writes what is due.
    void connectToQuit() {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        std::lock_guard lock(m_mutex);
        if (m_connectedApp == app) return;
        m_connectedApp = app;
        QObject::connect(
            app, &QCoreApplication::aboutToQuit, app, [] { Preferences::flushAll(); }, Qt::DirectConnection);
    }

    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::condition_variable m_work;
    std::set<Preferences*> m_live;
    std::multiset<Preferences*> m_busy;
    std::deque<Item> m_queue;
    std::set<Preferences*> m_queued;  // stores in m_queue
    bool m_writerRunning = false;
    QPointer<QCoreApplication> m_connectedApp;
};

namespace {

// The batches open on this thread, and the stores with a write due when they close.
thread_local int openBatches = 0;
thread_local std::set<Preferences*> dueInBatch;

QString suitePath(const QString& name) { return QDir(paths::configFolder()).filePath(name + QStringLiteral(".json")); }

Preferences& instanceFor(const QString& path) {
    static QMutex mutex;
    static std::map<QString, Preferences*> instances;  // kept for the whole process
    QMutexLocker lock(&mutex);
    auto& slot = instances[path];
    if (!slot) slot = new Preferences(path);
    return *slot;
}

}  // namespace

Preferences& Preferences::standard() {
    // The file follows the variables the config folder is made of; the path is made again
    // only when one of them changed (tests move $TESSALY_HOME). setenv never frees a value
    // it replaces and gives each new value its own string, so the same three pointers mean
    // the same three values, and the usual call reads them without copying.
    struct Variables {
        const char* home;
        const char* xdgConfig;
        const char* userHome;
        bool operator==(const Variables&) const = default;
    };
    static QMutex mutex;
    static Variables lastVariables{};
    static Preferences* last = nullptr;
    // Read in one pass over the environment, each as getenv finds it (its first entry).
    Variables variables{};
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* e = *entry;
        auto take = [e](const char*& slot, const char* prefix, size_t length) {
            if (!slot && std::strncmp(e, prefix, length) == 0) slot = e + length;
        };
        switch (e[0]) {
        case 'T': take(variables.home, "TESSALY_HOME=", 13); break;
        case 'X': take(variables.xdgConfig, "XDG_CONFIG_HOME=", 16); break;
        case 'H': take(variables.userHome, "HOME=", 5); break;
        default: break;
        }
    }
    {
        QMutexLocker lock(&mutex);
        if (last && variables == lastVariables) return *last;
    }
    Preferences& store = instanceFor(suitePath(QStringLiteral("preferences")));
    QMutexLocker lock(&mutex);
    lastVariables = variables;
    last = &store;
    return store;
}

Preferences& Preferences::suite(const QString& name) {
    QString safe = name;
    safe.replace(u'/', u'_');
    return instanceFor(suitePath(QStringLiteral("suite.") + safe));
}

void Preferences::removeSuite(const QString& name) {
    Preferences& s = suite(name);
    s.removeAll();
    s.flush();
    QFile::remove(s.filePath());
}

Preferences::Preferences(QString filePath, QObject* parent) : QObject(parent), m_path(std::move(filePath)) {
    PreferenceWriter::shared().add(this);
    load();
}

Preferences::~Preferences() {
    PreferenceWriter::shared().remove(this);
    dueInBatch.erase(this);
    flush();
}

void Preferences::load() {
    // Another store of this process may hold changes of the file not yet written.
    PreferenceWriter::shared().forEach([this](Preferences* other) { return other->m_path == m_path; }, this);
    QMutexLocker writing(&m_writeMutex);
    QMutexLocker lock(&m_mutex);
    m_values.clear();
    m_onDisk.clear();
    m_frozen = false;
    m_writtenGeneration = ++m_generation;
    m_allChangedAt = m_generation;
    QFile file(m_path);
    if (!file.exists()) return;
    bool good = file.open(QIODevice::ReadOnly);
    if (good) {
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        good = file.error() == QFileDevice::NoError && doc.isObject();
        const QJsonObject o = doc.object();
        for (auto it = o.begin(); good && it != o.end(); ++it) {
            auto v = decodeTyped(it.value());
            if (v) m_values.insert(it.key(), *v);
            good = v.has_value();
        }
        file.close();
    }
    if (good) {
        m_onDisk = m_values;
        return;
    }
    // Never overwrite what could not be read: move it aside and start empty. When it
    // cannot even be moved, nothing is written to it for the life of this store.
    m_values.clear();
    const std::optional<QString> aside = paths::keepAside(m_path);
    m_frozen = !aside;
    if (aside)
        qWarning("Preferences: %s could not be read; kept it as %s", qUtf8Printable(m_path), qUtf8Printable(*aside));
    else
        qWarning("Preferences: %s could not be read or moved aside; changes stay in memory", qUtf8Printable(m_path));
    lock.unlock();
    writing.unlock();
    reportUnreadable(Unreadable{m_path, aside});
}

namespace {

struct UnreadableFiles {
    QMutex mutex;
    QList<Preferences::Unreadable> found;
    std::function<void(const Preferences::Unreadable&)> sink;
};

UnreadableFiles& unreadableFiles() {
    static auto* files = new UnreadableFiles;  // kept for the whole process
    return *files;
}

}  // namespace

void Preferences::reportUnreadable(const Unreadable& file) {
    UnreadableFiles& files = unreadableFiles();
    std::function<void(const Unreadable&)> sink;
    {
        QMutexLocker lock(&files.mutex);
        files.found.append(file);
        sink = files.sink;
    }
    if (sink) sink(file);
}

void Preferences::onUnreadable(std::function<void(const Unreadable& file)> sink) {
    UnreadableFiles& files = unreadableFiles();
    QList<Unreadable> found;
    {
        QMutexLocker lock(&files.mutex);
        files.sink = sink;
        found = files.found;
    }
    if (sink)
        for (const Unreadable& file : std::as_const(found)) sink(file);
}

void Preferences::reload() {
    flush();
    load();
    Q_EMIT changed(QString());
}

bool Preferences::changedLocked(const QString* key) {
    ++m_generation;
    if (key) {
        const quint64 changes = ++m_keyChanges[*key];
        if (*key == m_askedKey) m_askedKeyChanges = changes;
        m_keyChangedAt.insert(*key, m_generation);
    } else {
        m_allChangedAt = m_generation;
    }
    return !m_frozen;
}

void Preferences::queueWrite() {
    if (openBatches > 0)
        dueInBatch.insert(this);
    else
        PreferenceWriter::shared().enqueue(this);
}

Preferences::Batch::Batch() { ++openBatches; }

Preferences::Batch::~Batch() {
    if (--openBatches > 0) return;
    const std::set<Preferences*> due = std::exchange(dueInBatch, {});
    for (Preferences* store : due) PreferenceWriter::shared().enqueue(store);
}

bool Preferences::flush() {
    quint64 asked = 0;
    {
        QMutexLocker lock(&m_mutex);
        asked = m_generation;
    }
    writeDue();
    QMutexLocker lock(&m_mutex);
    if (m_frozen) return m_writtenGeneration >= asked;
    // A write the writer thread failed (and undid) before this call is a failure too.
    const bool failedMeanwhile = std::exchange(m_failedSinceFlush, false);
    return !failedMeanwhile && (m_failedAt < asked || m_failedAt == 0);
}

void Preferences::flushAll() {
    PreferenceWriter::shared().forEach([](Preferences*) { return true; });
}

QFuture<void> Preferences::written() { return PreferenceWriter::shared().written(); }

namespace {

struct WriteFailures {
    QMutex mutex;
    std::function<void(const Preferences::WriteFailure&)> sink;
};

WriteFailures& writeFailures() {
    static auto* failures = new WriteFailures;  // kept for the whole process
    return *failures;
}

bool sameValue(const QVariantMap& a, const QVariantMap& b, const QString& key) {
    const auto x = a.constFind(key);
    const auto y = b.constFind(key);
    if (x == a.constEnd() || y == b.constEnd()) return (x == a.constEnd()) == (y == b.constEnd());
    return identical(*x, *y);
}

bool sameValues(const QVariantMap& a, const QVariantMap& b) {
    if (a.size() != b.size()) return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (!sameValue(a, b, it.key())) return false;
    return true;
}

}  // namespace

void Preferences::onWriteFailed(std::function<void(const WriteFailure& failure)> sink) {
    QMutexLocker lock(&writeFailures().mutex);
    writeFailures().sink = std::move(sink);
}

QStringList Preferences::undoLocked(const QVariantMap& written, quint64 generation) {
    QSet<QString> keys(written.keyBegin(), written.keyEnd());
    for (auto it = m_onDisk.keyBegin(); it != m_onDisk.keyEnd(); ++it) keys.insert(*it);
    QStringList undone;
    for (const QString& key : std::as_const(keys)) {
        if (sameValue(written, m_onDisk, key)) continue;
        // A change made after the failed write's snapshot stands: it is written next.
        if (std::max(m_keyChangedAt.value(key), m_allChangedAt) > generation) continue;
        const auto disk = m_onDisk.constFind(key);
        if (disk == m_onDisk.constEnd())
            m_values.remove(key);
        else
            m_values.insert(key, *disk);
        undone.append(key);
    }
    undone.sort();
    return undone;
}

bool Preferences::writeDue() {
    QMutexLocker writing(&m_writeMutex);
    QVariantMap snapshot;
    quint64 generation = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_frozen || m_generation == m_writtenGeneration) return !m_frozen;
        snapshot = m_values;  // shared, not copied
        generation = m_generation;
    }
    // Changed and changed back: the file already holds it (m_onDisk changes only under
    // m_writeMutex).
    if (sameValues(snapshot, m_onDisk)) {
        QMutexLocker lock(&m_mutex);
        m_writtenGeneration = std::max(m_writtenGeneration, generation);
        return true;
    }
    QJsonObject o;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        auto j = encodeTyped(it.value());
        if (j) o.insert(it.key(), *j);
    }
    QString why;
    if (paths::writeFileAtomically(m_path, QJsonDocument(o).toJson(QJsonDocument::Indented), &why)) {
        QMutexLocker lock(&m_mutex);
        m_onDisk = snapshot;
        m_writtenGeneration = std::max(m_writtenGeneration, generation);
        return true;
    }
    // Refused: the changes it carried are undone, so that none reaches the file later unasked.
    QStringList undone;
    {
        QMutexLocker lock(&m_mutex);
        m_failedAt = generation;
        m_failedSinceFlush = true;
        undone = undoLocked(snapshot, generation);
        const bool changedSince = m_generation != generation;
        for (const QString& key : std::as_const(undone)) changedLocked(&key);
        // Nothing else due: memory is what the file holds again.
        if (!changedSince) m_writtenGeneration = m_generation;
    }
    qWarning("Preferences: %s could not be written (%s); %lld change(s) undone", qUtf8Printable(m_path),
             qUtf8Printable(why), qlonglong(undone.size()));
    writing.unlock();
    if (!undone.isEmpty()) {
        if (QThread::currentThread() == thread()) {
            for (const QString& key : std::as_const(undone)) Q_EMIT changed(key);
        } else {
            QMetaObject::invokeMethod(
                this,
                [this, undone] {
                    for (const QString& key : undone) Q_EMIT changed(key);
                },
                Qt::QueuedConnection);
        }
    }
    std::function<void(const WriteFailure&)> sink;
    {
        QMutexLocker lock(&writeFailures().mutex);
        sink = writeFailures().sink;
    }
    if (sink) sink(WriteFailure{m_path, why, undone});
    return false;
}

quint64 Preferences::generation() const {
    QMutexLocker lock(&m_mutex);
    return m_generation;
}

quint64 Preferences::generationWithout(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    // Asked about the same key again and again: its count is kept at hand.
    if (key != m_askedKey) {
        m_askedKey = key;
        m_askedKeyChanges = m_keyChanges.value(key);
    }
    return m_generation - m_askedKeyChanges;
}

bool Preferences::contains(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

QStringList Preferences::keys() const {
    QMutexLocker lock(&m_mutex);
    return m_values.keys();
}

QVariant Preferences::value(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return m_values.value(key);
}

std::optional<bool> Preferences::boolValue(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

std::optional<qint64> Preferences::integerValue(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::LongLong) return std::nullopt;
    return v.toLongLong();
}

std::optional<double> Preferences::doubleValue(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::LongLong) return std::nullopt;
    return v.toDouble();
}

std::optional<QString> Preferences::stringValue(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

std::optional<QByteArray> Preferences::dataValue(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QByteArray) return std::nullopt;
    return v.toByteArray();
}

std::optional<QDateTime> Preferences::dateValue(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QDateTime) return std::nullopt;
    return v.toDateTime();
}

std::optional<QVariantList> Preferences::arrayValue(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    return v.toList();
}

std::optional<QVariantMap> Preferences::dictionaryValue(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

std::optional<QStringList> Preferences::stringArray(const QString& key) const {
    auto list = arrayValue(key);
    if (!list) return std::nullopt;
    QStringList out;
    for (const QVariant& e : *list) {
        if (e.typeId() != QMetaType::QString) return std::nullopt;
        out.append(e.toString());
    }
    return out;
}

bool Preferences::set(const QString& key, const QVariant& value) {
    if (key.contains(QChar(0))) {
        qWarning("Preferences: a key holding a NUL character is refused (%s)",
                 qUtf8Printable(QString(key).replace(QChar(0), u'?')));
        return false;
    }
    if (!value.isValid()) {
        remove(key);
        return true;
    }
    // Normalise to the stored types, so reads see what a reload would see (bytes are
    // stored as they are).
    QVariant normal = value;
    if (value.typeId() != QMetaType::QByteArray) {
        auto encoded = encodeTyped(value);
        if (!encoded) {
            qWarning("Preferences: the value of %s cannot be stored (its type, a non-finite number or a NUL in a key)",
                     qUtf8Printable(key));
            return false;
        }
        normal = *decodeTyped(*encoded);
    }
    bool queue = false;
    {
        QMutexLocker lock(&m_mutex);
        const auto current = m_values.constFind(key);
        if (current != m_values.constEnd() && identical(*current, normal)) return true;
        m_values.insert(key, normal);
        queue = changedLocked(&key);
    }
    if (queue) queueWrite();
    Q_EMIT changed(key);
    return true;
}

void Preferences::remove(const QString& key) {
    bool queue = false;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_values.contains(key)) return;
        m_values.remove(key);
        queue = changedLocked(&key);
    }
    if (queue) queueWrite();
    Q_EMIT changed(key);
}

void Preferences::removeAll() {
    QStringList removed;
    bool queue = false;
    {
        QMutexLocker lock(&m_mutex);
        removed = m_values.keys();
        if (removed.isEmpty()) return;
        m_values.clear();
        queue = changedLocked(nullptr);
    }
    if (queue) queueWrite();
    for (const QString& key : removed) Q_EMIT changed(key);
}

}  // namespace ts

#include "moc_Preferences.cpp"
