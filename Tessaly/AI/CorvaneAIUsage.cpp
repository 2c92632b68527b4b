#include "Tessaly/AI/CorvaneAIUsage.h"

#include "System/Foundation/JsonString.h"
#include "System/Foundation/Text.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// Whether the text is written as it stands inside a JSON string (route names: their order
// as keys is then the JSON writer's too).
bool plainText(const QString& text) {
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || c >= 0x7F || c == u'"' || c == u'\\') return false;
    }
    return true;
}

// The writers below write at `to`, which has room for what they write (24 bytes for an
// integer, 40 for a number, 36 for an id), and give the end of what they wrote.
char* writeInteger(char* to, qint64 value) { return std::to_chars(to, to + 24, value).ptr; }

char* writeNumber(char* to, double value) {
    // As the JSON writer does: an integral value as an integer, else the shortest form.
    if (value >= -9007199254740992.0 && value <= 9007199254740992.0 && value == std::floor(value))
        return writeInteger(to, static_cast<qint64>(value));
    // Between 1 and 10^15 (a date's seconds with their milliseconds) the writer's shortest
    // form is the shortest plain decimal that reads back as the same value.
    if (const double magnitude = std::fabs(value); magnitude >= 1 && magnitude < 1e15) {
        const auto written = std::to_chars(to, to + 40, value, std::chars_format::fixed);
        if (written.ec == std::errc()) return written.ptr;
    }
    const QByteArray shortest = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    std::memcpy(to, shortest.constData(), size_t(shortest.size()));  // at most 24 bytes
    return to + shortest.size();
}

void appendNumber(QByteArray& out, double value) {
    const qsizetype at = out.size();
    out.resize(at + 40);
    out.truncate(writeNumber(out.data() + at, value) - out.constData());
}

// The id as QUuid::toByteArray(WithoutBraces).toUpper() writes it.
char* writeUuid(char* to, const QUuid& id) {
    static constexpr char hex[] = "0123456789ABCDEF";
    auto put = [&to](quint64 value, int nibbles) {
        for (int shift = (nibbles - 1) * 4; shift >= 0; shift -= 4) *to++ = hex[(value >> shift) & 15];
    };
    put(id.data1, 8);
    *to++ = '-';
    put(id.data2, 4);
    *to++ = '-';
    put(id.data3, 4);
    *to++ = '-';
    put((quint64(id.data4[0]) << 8) | id.data4[1], 4);
    *to++ = '-';
    quint64 node = 0;
    for (int i = 2; i < 8; ++i) node = (node << 8) | id.data4[i];
    put(node, 12);
    return to;
}

}  // namespace

std::optional<QByteArray> CorvaneAIUsage::encodeEntry(const Entry& entry) {
    if (!entry.date.isValid() || entry.id.isNull()) return ts::json::encode(entry);
    // The keys in the order the JSON writer sorts them, written through a pointer into room
    // for the longest form (the fixed pieces, the numbers and the id take under 192 bytes).
    using ts::json::maxStringSize;
    QByteArray out;
    out.resize(192 + maxStringSize(entry.route.size()) + (entry.model ? maxStringSize(entry.model->size()) : 0) +
               (entry.detail ? maxStringSize(entry.detail->size()) : 0));
    char* to = out.data();
    auto put = [&to](std::string_view bytes) {
        std::memcpy(to, bytes.data(), bytes.size());
        to += bytes.size();
    };
    put("{\"date\":");
    to = writeNumber(to, ts::json::toReferenceSeconds(entry.date));
    if (entry.detail) {
        put(",\"detail\":");
        if (!(to = ts::json::writeString(to, *entry.detail))) return ts::json::encode(entry);
    }
    put(",\"id\":\"");
    to = writeUuid(to, entry.id);
    put("\",\"latencyMs\":");
    to = writeInteger(to, entry.latencyMs);
    if (entry.model) {
        put(",\"model\":");
        if (!(to = ts::json::writeString(to, *entry.model))) return ts::json::encode(entry);
    }
    put(",\"route\":");
    if (!(to = ts::json::writeString(to, entry.route))) return ts::json::encode(entry);
    put(entry.success ? ",\"success\":true}" : ",\"success\":false}");
    out.truncate(to - out.constData());
    return out;
}

std::optional<QByteArray> CorvaneAIUsage::encodeStats(const std::map<QString, Stats>& stats) {
    for (const auto& [route, s] : stats)
        if (!plainText(route) || !std::isfinite(s.estimatedCost)) return ts::json::encode(stats);
    QByteArray out;
    out.reserve(qsizetype(stats.size()) * 160 + 2);
    out += '{';
    for (const auto& [route, s] : stats) {
        if (out.size() > 1) out += ',';
        out += '"';
        out += route.toLatin1();
        out += "\":{\"estimatedCost\":";
        appendNumber(out, s.estimatedCost);
        out += ",\"failures\":" + QByteArray::number(s.failures);
        out += ",\"inputTokens\":" + QByteArray::number(s.inputTokens);
        out += ",\"outputTokens\":" + QByteArray::number(s.outputTokens);
        out += ",\"requests\":" + QByteArray::number(s.requests);
        out += ",\"totalLatencyMs\":" + QByteArray::number(s.totalLatencyMs);
        out += '}';
    }
    out += '}';
    return out;
}

quint64 CorvaneAIUsage::settingsGeneration(const ts::Preferences& preferences) {
    static const QString key = QString::fromLatin1(kStorageKey);
    return preferences.generationWithout(key);
}

CorvaneAIUsage& CorvaneAIUsage::shared() {
    static CorvaneAIUsage* usage = new CorvaneAIUsage(ts::Preferences::standard());
    return *usage;
}

CorvaneAIUsage::CorvaneAIUsage(ts::Preferences& preferences, QObject* parent)
    : QObject(parent), m_preferences(preferences) {
    m_burst.setSingleShot(true);
    connect(&m_burst, &QTimer::timeout, this, &CorvaneAIUsage::savePending);
    if (const auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_savePending) save();
        });
    const QString key = QString::fromLatin1(kStorageKey);
    if (!m_preferences.contains(key)) return;
    if (const auto bytes = m_preferences.dataValue(key)) {
        if (const auto saved = ts::json::decode<CorvaneAIUsageSaved>(*bytes)) {
            m_stats = saved->stats;
            m_recent.assign(saved->recent.begin(), saved->recent.end());
            m_encodedRecent.resize(m_recent.size());
            m_unencoded = m_recent.size();
            return;
        }
    }
    // Kept aside before the log starts empty, so the next save cannot destroy it.
    m_preferences.set(key + QStringLiteral(".unreadable"), m_preferences.value(key));
    TSAppLogger::shared().logWarning(QStringLiteral("AI usage log could not be read; a copy was kept aside."),
                                     TSAppLogger::Category::ai);
}

CorvaneAIUsage::~CorvaneAIUsage() {
    if (m_savePending) save();
}

std::optional<double> CorvaneAIUsage::pricePerThousandTokens(const CorvaneRoute& route) {
    const auto provider = route.asProvider();
    if (!provider) return std::nullopt;
    switch (*provider) {
    case CorvaneProvider::openAI: return 0.004;
    case CorvaneProvider::anthropic: return 0.006;
    case CorvaneProvider::googleGemini: return 0.0005;
    case CorvaneProvider::mistral: return 0.002;
    case CorvaneProvider::xai: return 0.004;
    case CorvaneProvider::deepSeek: return 0.0006;
    case CorvaneProvider::meta: return 0.0025;
    default: return 0.0;
    }
}

void CorvaneAIUsage::recordSuccess(const CorvaneRoute& route, const std::optional<QString>& model, qint64 latencyMs,
                                   const QString& prompt, const QString& answer,
                                   const std::optional<CorvaneTokenUsage>& usage) {
    QString name = route.name();
    Stats& s = m_stats[name];
    s.requests += 1;
    s.totalLatencyMs += latencyMs;
    const qint64 input = usage ? usage->input : ts::graphemeCount(prompt) / 4;
    const qint64 output = usage ? usage->output : ts::graphemeCount(answer) / 4;
    s.inputTokens += input;
    s.outputTokens += output;
    if (const auto price = pricePerThousandTokens(route)) s.estimatedCost += *price * double(input + output) / 1000.0;
    insert(Entry{QUuid::createUuid(), QDateTime::currentDateTimeUtc(), std::move(name), model, latencyMs, true,
                 std::nullopt});
}

void CorvaneAIUsage::recordFailure(const CorvaneRoute& route, const std::optional<QString>& model, qint64 latencyMs,
                                   const QString& reason) {
    Stats& s = m_stats[route.name()];
    s.requests += 1;
    s.failures += 1;
    s.totalLatencyMs += latencyMs;
    insert(Entry{QUuid::createUuid(), QDateTime::currentDateTimeUtc(), route.name(), model, latencyMs, false, reason});
}

void CorvaneAIUsage::insert(Entry entry) {
    m_encodedRecent.push_front(std::nullopt);  // encoded by the next save
    ++m_unencoded;
    m_recent.push_front(std::move(entry));
    while (m_recent.size() > size_t(kRecentLimit)) {
        m_recent.pop_back();
        m_encodedRecent.pop_back();
    }
    m_unencoded = std::min(m_unencoded, m_recent.size());
    saveSoon();
    Q_EMIT changed();
}

void CorvaneAIUsage::saveSoon() {
    // Without an event loop of this thread to run the save, every record is saved at once.
    if (!QCoreApplication::instance() || QThread::currentThread() != thread()) {
        save();
        return;
    }
    m_savePending = true;
    // After a quiet spell the save runs at the next turn of the event loop, once the
    // request that recorded has finished; within a burst, at the end of its time.
    if (!m_burst.isActive()) m_burst.start(0);
}

void CorvaneAIUsage::savePending() {
    if (!m_savePending) return;  // the burst is over
    save();
    m_burst.start(kBurstMsecs);
}

void CorvaneAIUsage::clear() {
    // The copy kept aside of an unreadable log goes too.
    m_preferences.remove(QString::fromLatin1(kStorageKey) + QStringLiteral(".unreadable"));
    m_stats.clear();
    m_recent.clear();
    m_encodedRecent.clear();
    m_unencoded = 0;
    save();
    Q_EMIT changed();
}

std::optional<QByteArray> CorvaneAIUsage::encoded() {
    // The compact encoding of CorvaneAIUsageSaved: its keys in order, "recent" then "stats".
    for (size_t i = 0; i < m_unencoded; ++i) m_encodedRecent[i] = encodeEntry(m_recent[i]);
    m_unencoded = 0;
    const auto stats = encodeStats(m_stats);
    if (!stats) return std::nullopt;
    qsizetype size = stats->size() + 24;
    for (const auto& entry : m_encodedRecent) {
        if (!entry) return ts::json::encode(CorvaneAIUsageSaved{m_stats, {m_recent.begin(), m_recent.end()}});
        size += entry->size() + 1;
    }
    QByteArray out;
    out.reserve(size);
    out += "{\"recent\":[";
    for (const auto& entry : m_encodedRecent) {
        if (out.back() != '[') out += ',';
        out += *entry;
    }
    out += "],\"stats\":";
    out += *stats;
    out += '}';
    return out;
}

void CorvaneAIUsage::save() {
    m_savePending = false;
    const auto bytes = encoded();
    if (!bytes) return;  // the in-memory log is still current
    m_preferences.set(QString::fromLatin1(kStorageKey), *bytes);
}

#include "moc_CorvaneAIUsage.cpp"
