#pragma once
// The usage monitor's stored list of AI calls and the figures its screens show:
// totals, success rate, latency, today's figures, per-day summaries, per-provider
// statistics, recent failures and a plain-text snapshot. Nothing in the application
// adds records; the list is read from the preference store and can be cleared.
#include "System/Foundation/Json.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace ts {
class Preferences;
}

// One AI call.
struct LLMUsageRecord {
    QUuid id;
    QString provider;  // the provider's display name
    QString model;
    qint64 promptTokens = 0;
    qint64 completionTokens = 0;
    qint64 latencyMs = 0;
    bool success = false;
    std::optional<QString> errorMessage;
    double estimatedCost = 0;
    QDateTime timestamp;
};
TS_JSON_FIELDS(LLMUsageRecord, id, provider, model, promptTokens, completionTokens, latencyMs, success, errorMessage,
               estimatedCost, timestamp)

// The figures of one calendar day (computed, never stored).
struct DailyUsageSummary {
    QUuid id;
    QDateTime date;  // the start of the day
    qint64 totalTokens = 0;
    qint64 totalRequests = 0;
    qint64 failures = 0;
    qint64 avgLatencyMs = 0;
    double totalCost = 0;
};

// The figures of one provider text over a period (computed, never stored).
struct ProviderStats {
    QUuid id;
    QString provider;
    qint64 totalRequests = 0;
    qint64 totalTokens = 0;
    qint64 failures = 0;
    qint64 avgLatencyMs = 0;
    double totalCost = 0;
};

class LLMUsageTracker : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kStorageKey = "tessaly_llm_usage_records";
    static constexpr int kMaxRecords = 5000;

    // The one tracker over the standard preference store, loaded on first use.
    static LLMUsageTracker& shared();
    // A tracker over the given store (tests); loaded at once.
    explicit LLMUsageTracker(ts::Preferences& preferences, QObject* parent = nullptr);

    const QList<LLMUsageRecord>& records() const { return m_records; }
    // Replaces the list (clearing sets it empty and then calls save()).
    void setRecords(QList<LLMUsageRecord> records);

    // Reads the stored list; nothing changes when there is none or it does not decode.
    void load();
    // Writes the list as one JSON array; an encoding failure writes nothing.
    void save();

    qint64 totalTokens() const;
    qint64 failureCount() const;
    double totalCost() const;
    // Percentage of successful records; 100 with no records.
    double successRate() const;
    // Average latency of the successful records (integer division); 0 with none.
    qint64 averageLatency() const;
    qint64 todayRequestCount() const;
    qint64 todayTokens() const;
    // The days of the last `days` days that have records, oldest first.
    QList<DailyUsageSummary> dailySummaries(int days) const;
    // The providers of the last `days` days, most requests first.
    QList<ProviderStats> providerStats(int days) const;
    // The last `limit` failed records of the stored list, last stored first.
    QList<LLMUsageRecord> recentFailures(int limit) const;
    QString snapshotText() const;

Q_SIGNALS:
    void recordsChanged();

private:
    QList<LLMUsageRecord> recordsSince(const QDateTime& start) const;

    ts::Preferences& m_preferences;
    QList<LLMUsageRecord> m_records;
};
