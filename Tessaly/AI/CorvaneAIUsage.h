#pragma once
// The request engine's own log of what each route did: running totals per route
// (requests, failures, latency, tokens, an estimated cost) and the 50 most recent
// attempts, saved in the standard preferences. No save runs inside a request: a record
// after a quiet spell is saved at the next turn of the event loop, and records that follow
// within kBurstMsecs share one save at the end of that time (a burst of
// requests encodes the log a few times a second, not once per request); what is pending
// is saved when the log goes and when the application quits. Each entry is encoded once,
// by the first save that holds it; a save joins the kept encodings.
#include "System/Foundation/Json.h"
#include "Tessaly/AI/CorvaneRequestSpec.h"
#include "Tessaly/AI/CorvaneRoute.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QUuid>
#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace ts {
class Preferences;
}

struct CorvaneAIUsageStats {
    qint64 requests = 0;
    qint64 failures = 0;
    qint64 totalLatencyMs = 0;
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
    double estimatedCost = 0;
    friend bool operator==(const CorvaneAIUsageStats&, const CorvaneAIUsageStats&) = default;
};
TS_JSON_FIELDS(CorvaneAIUsageStats, requests, failures, totalLatencyMs, inputTokens, outputTokens, estimatedCost)

struct CorvaneAIUsageEntry {
    QUuid id;
    QDateTime date;
    QString route;
    std::optional<QString> model;  // absent for the on-device route
    qint64 latencyMs = 0;
    bool success = false;
    std::optional<QString> detail;  // the short failure reason of a failure
    friend bool operator==(const CorvaneAIUsageEntry&, const CorvaneAIUsageEntry&) = default;
};
TS_JSON_FIELDS(CorvaneAIUsageEntry, id, date, route, model, latencyMs, success, detail)

// The stored form under "corvane.ai.usage.v1".
struct CorvaneAIUsageSaved {
    std::map<QString, CorvaneAIUsageStats> stats;
    std::vector<CorvaneAIUsageEntry> recent;
};
TS_JSON_FIELDS(CorvaneAIUsageSaved, stats, recent)

class CorvaneAIUsage : public QObject {
    Q_OBJECT
public:
    using Stats = CorvaneAIUsageStats;
    using Entry = CorvaneAIUsageEntry;
    static constexpr const char* kStorageKey = "corvane.ai.usage.v1";
    static constexpr int kRecentLimit = 50;
    // How long records after a save wait for one more.
    static constexpr int kBurstMsecs = 250;

    static CorvaneAIUsage& shared();
    // The preferences' generation not moved by this log's own saves: what is derived from
    // the settings stays current while only the log was written.
    static quint64 settingsGeneration(const ts::Preferences& preferences);
    // A log on the given preferences (tests); loads the stored form.
    explicit CorvaneAIUsage(ts::Preferences& preferences, QObject* parent = nullptr);
    ~CorvaneAIUsage() override;

    // Estimated cost per 1,000 tokens of a route; nothing for the on-device route.
    static std::optional<double> pricePerThousandTokens(const CorvaneRoute& route);

    const std::map<QString, Stats>& stats() const { return m_stats; }
    // Newest first.
    const std::deque<Entry>& recent() const { return m_recent; }

    // `prompt` is the caller's prompt before masking, without the system text. Without
    // reported usage, tokens are estimated as characters / 4.
    void recordSuccess(const CorvaneRoute& route, const std::optional<QString>& model, qint64 latencyMs,
                       const QString& prompt, const QString& answer, const std::optional<CorvaneTokenUsage>& usage);
    void recordFailure(const CorvaneRoute& route, const std::optional<QString>& model, qint64 latencyMs,
                       const QString& reason);
    // Stores the whole log now.
    void save();
    // Whether records wait for the end of a burst to be stored.
    bool hasPendingSave() const { return m_savePending; }
    // The entry's compact encoding, the bytes ts::json::encode gives (written directly unless
    // a text holds a lone surrogate).
    static std::optional<QByteArray> encodeEntry(const Entry& entry);
    // The same for the totals per route (written directly when every route name is plain).
    static std::optional<QByteArray> encodeStats(const std::map<QString, Stats>& stats);
    // Forgets every total and entry (and the copy kept aside of an unreadable log), and
    // stores the empty log.
    void clear();

Q_SIGNALS:
    void changed();

private:
    void insert(Entry entry);
    // A save at the next turn of the event loop after a quiet spell, else at the end of the burst.
    void saveSoon();
    void savePending();
    // The stored form, from the kept encodings of the entries (the new ones encoded now).
    std::optional<QByteArray> encoded();

    ts::Preferences& m_preferences;
    std::map<QString, Stats> m_stats;
    std::deque<Entry> m_recent;                             // a new entry goes in front
    std::deque<std::optional<QByteArray>> m_encodedRecent;  // parallel to m_recent
    size_t m_unencoded = 0;                                 // the newest entries, not encoded yet
    QTimer m_burst;  // the wait for the next save, then the burst's time after it
    bool m_savePending = false;
};
