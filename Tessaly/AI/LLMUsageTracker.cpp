/*
 * Holds the list of AI call records, loads and saves it as JSON in the preference store, and
 * computes figures from it. The figures are worked out afresh on each call, so there are no cached
 * totals to keep in step with m_records. Period figures first filter by timestamp, then group by
 * day or provider. The snapshot text is put together from these same methods. Replacing the list
 * does not store it; that takes a separate save().
 */
#include "Tessaly/AI/LLMUsageTracker.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"
#include "System/Preferences/Preferences.h"

#include <algorithm>
#include <map>

namespace {

// A template because the two summary types share field names but no base. The latency sum is kept
// outside the group, as the average can be taken only after the last record. Failed calls add
// their latency here, unlike in averageLatency.
template <typename Group>
void addUsageRecord(Group& group, const LLMUsageRecord& r, qint64& latencySum) {
    group.totalTokens += r.promptTokens + r.completionTokens;
    group.totalRequests += 1;
    if (!r.success) group.failures += 1;
    group.totalCost += r.estimatedCost;
    latencySum += r.latencyMs;
}

// `format` must take exactly one double.
QString formattedFigure(const char* format, double value) { return QString::asprintf(format, value); }

QString formatSnapshotDate(const QDateTime& date) {
    return ts::Formatters::dateTime(date, ts::DateStyle::Abbreviated, ts::TimeStyle::Short);
}

}  // namespace

LLMUsageTracker& LLMUsageTracker::shared() {
    static LLMUsageTracker* tracker = new LLMUsageTracker(ts::Preferences::standard());
    return *tracker;
}

LLMUsageTracker::LLMUsageTracker(ts::Preferences& preferences, QObject* parent)
    : QObject(parent), m_preferences(preferences) {
    // Any recordsChanged() from this load fires before a listener can connect, so a new user
    // should read records() once by itself.
    load();
}

void LLMUsageTracker::setRecords(QList<LLMUsageRecord> records) {
    m_records = std::move(records);
    Q_EMIT recordsChanged();
}

void LLMUsageTracker::load() {
    const auto data = m_preferences.dataValue(QString::fromLatin1(kStorageKey));
    if (!data) return;
    auto decoded = ts::json::decode<QList<LLMUsageRecord>>(*data);
    if (!decoded) return;
    // Goes through setRecords so that listeners hear of a reload.
    setRecords(std::move(*decoded));
}

void LLMUsageTracker::save() {
    const auto bytes = ts::json::encode(m_records);
    if (!bytes) return;
    m_preferences.set(QString::fromLatin1(kStorageKey), *bytes);
}

qint64 LLMUsageTracker::totalTokens() const {
    qint64 sum = 0;
    for (const auto& r : m_records) sum += r.promptTokens + r.completionTokens;
    return sum;
}

qint64 LLMUsageTracker::failureCount() const {
    return std::count_if(m_records.begin(), m_records.end(), [](const auto& r) { return !r.success; });
}

double LLMUsageTracker::totalCost() const {
    double sum = 0;
    for (const auto& r : m_records) sum += r.estimatedCost;
    return sum;
}

double LLMUsageTracker::successRate() const {
    // Also avoids dividing by zero.
    if (m_records.isEmpty()) return 100;
    const double successes = static_cast<double>(m_records.size() - failureCount());
    // With 8 records and 1 failure this gives 7 / 8 * 100 = 87.5.
    return successes / static_cast<double>(m_records.size()) * 100;
}

qint64 LLMUsageTracker::averageLatency() const {
    qint64 sum = 0;
    qint64 count = 0;
    for (const auto& r : m_records) {
        // Failed calls are left out of both sum and count. Successes of 100 and 201 ms give 301 /
        // 2 = 150.
        if (!r.success) continue;
        sum += r.latencyMs;
        ++count;
    }
    return count == 0 ? 0 : sum / count;
}

// The start itself is included and there is no upper limit, so a record dated in the future counts
// as well. The stored order is kept.
QList<LLMUsageRecord> LLMUsageTracker::recordsSince(const QDateTime& start) const {
    QList<LLMUsageRecord> out;
    for (const auto& r : m_records)
        if (r.timestamp >= start) out.append(r);
    return out;
}

qint64 LLMUsageTracker::todayRequestCount() const {
    return recordsSince(ts::Calendar::startOfDay(QDateTime::currentDateTimeUtc())).size();
}

qint64 LLMUsageTracker::todayTokens() const {
    qint64 sum = 0;
    for (const auto& r : recordsSince(ts::Calendar::startOfDay(QDateTime::currentDateTimeUtc())))
        sum += r.promptTokens + r.completionTokens;
    return sum;
}

namespace {
// An invalid result from the date arithmetic falls back to now, which leaves past records out. The
// start is not rounded to the beginning of a day here, so the oldest day in a summary may be
// counted in part.
QDateTime usagePeriodStart(int days) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime start = ts::Calendar::addDays(now, -days);
    return start.isValid() ? start : now;
}
}  // namespace

QList<DailyUsageSummary> LLMUsageTracker::dailySummaries(int days) const {
    // The map's date order gives the result its oldest-first order. A new entry starts with a
    // latency sum of zero.
    std::map<QDateTime, std::pair<DailyUsageSummary, qint64>> byDay;
    for (const auto& r : recordsSince(usagePeriodStart(days))) {
        const QDateTime day = ts::Calendar::startOfDay(r.timestamp);
        auto& [summary, latencySum] = byDay[day];
        summary.date = day;
        addUsageRecord(summary, r, latencySum);
    }
    QList<DailyUsageSummary> out;
    for (auto& [day, entry] : byDay) {
        auto& [summary, latencySum] = entry;
        // A new id is made on each call, so ids cannot be used to match rows between two calls.
        summary.id = QUuid::createUuid();
        // An entry exists only once a record has been added, so the divisor is at least 1.
        summary.avgLatencyMs = latencySum / summary.totalRequests;
        out.append(summary);
    }
    return out;
}

QList<ProviderStats> LLMUsageTracker::providerStats(int days) const {
    std::map<QString, std::pair<ProviderStats, qint64>> byProvider;
    for (const auto& r : recordsSince(usagePeriodStart(days))) {
        // Grouping is by the exact provider text; two spellings make two rows.
        auto& [stats, latencySum] = byProvider[r.provider];
        stats.provider = r.provider;
        addUsageRecord(stats, r, latencySum);
    }
    QList<ProviderStats> out;
    for (auto& [provider, entry] : byProvider) {
        auto& [stats, latencySum] = entry;
        stats.id = QUuid::createUuid();
        stats.avgLatencyMs = latencySum / stats.totalRequests;
        out.append(stats);
    }
    // The sort is stable, so providers with equal counts stay in the map's text order. A with 3, B
    // with 5 and C with 3 come out as B, A, C.
    std::stable_sort(out.begin(), out.end(),
                     [](const ProviderStats& a, const ProviderStats& b) { return a.totalRequests > b.totalRequests; });
    return out;
}

QList<LLMUsageRecord> LLMUsageTracker::recentFailures(int limit) const {
    QList<LLMUsageRecord> failures;
    for (const auto& r : m_records)
        if (!r.success) failures.append(r);
    // A negative limit is treated as 0 and gives an empty list.
    if (limit < 0) limit = 0;
    // Keeps the tail of the list: with 25 failures and a limit of 10, mid(15) leaves the last 10.
    // Order follows storage, not timestamps.
    if (failures.size() > limit) failures = failures.mid(failures.size() - limit);
    std::reverse(failures.begin(), failures.end());
    return failures;
}

QString LLMUsageTracker::snapshotText() const {
    const QString rule = QString(35, QChar(0x2550));
    const QString thinRule = QString(18, QChar(0x2500));
    QString s;
    // Adds the text and a line break to `s`; without an argument it makes a blank line.
    auto line = [&s](const QString& text = {}) { s += text + u'\n'; };

    line(rule);
    line(QStringLiteral("  Tessaly LLM MONITOR SNAPSHOT"));
    line(QStringLiteral("  Generated: ") + formatSnapshotDate(QDateTime::currentDateTimeUtc()));
    line(rule);
    line();
    line(QStringLiteral("📊 OVERALL METRICS"));
    line(thinRule);
    line(QStringLiteral("Total Requests:   ") + QString::number(m_records.size()));
    line(QStringLiteral("Total Tokens:     ") + QString::number(totalTokens()));
    // The doubled percent sign prints a single one.
    line(QStringLiteral("Success Rate:     ") + formattedFigure("%.1f%%", successRate()));
    line(QStringLiteral("Failures:         ") + QString::number(failureCount()));
    line(QStringLiteral("Avg Latency:      ") + QString::number(averageLatency()) + QStringLiteral("ms"));
    line(QStringLiteral("Est. Total Cost:  $") + formattedFigure("%.4f", totalCost()));
    line();
    line(QStringLiteral("📅 TODAY"));
    line(thinRule);
    line(QStringLiteral("Requests:  ") + QString::number(todayRequestCount()));
    line(QStringLiteral("Tokens:    ") + QString::number(todayTokens()));
    line();
    line(QStringLiteral("🏢 BY PROVIDER (Last 30d)"));
    line(thinRule);
    // This section covers 30 days while the overall metrics cover every record, so its sums can be
    // smaller than the totals above.
    for (const auto& p : providerStats(30)) {
        const double success = p.totalRequests == 0 ? 0
                                                    : static_cast<double>(p.totalRequests - p.failures) /
                                                          static_cast<double>(p.totalRequests) * 100;
        line(p.provider);
        line(QStringLiteral("  Requests: ") + QString::number(p.totalRequests) + QStringLiteral("  |  Tokens: ") +
             QString::number(p.totalTokens) + QStringLiteral("  |  Failures: ") + QString::number(p.failures));
        line(QStringLiteral("  Avg Latency: ") + QString::number(p.avgLatencyMs) + QStringLiteral("ms  |  Success: ") +
             formattedFigure("%.1f%%", success) + QStringLiteral("  |  Cost: $") +
             formattedFigure("%.4f", p.totalCost));
        line();
    }
    // Taken from the whole list, not just the last 30 days; the section is left out when there are
    // no failures.
    const auto failures = recentFailures(10);
    if (!failures.isEmpty()) {
        line(QStringLiteral("❌ RECENT FAILURES"));
        line(thinRule);
        for (const auto& f : failures) {
            line(u'[' + formatSnapshotDate(f.timestamp) + QStringLiteral("] ") + f.provider + u'/' + f.model);
            // Cut by grapheme so that a combined character or emoji is not split. A failure
            // without a message gets no second line.
            if (f.errorMessage) line(QStringLiteral("  → ") + ts::graphemePrefix(*f.errorMessage, 100));
        }
    }
    return s;
}

#include "moc_LLMUsageTracker.cpp"
