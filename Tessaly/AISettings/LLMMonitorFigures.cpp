#include "Tessaly/AISettings/LLMMonitorFigures.h"

#include "System/Foundation/Calendar.h"
#include "Tessaly/AI/CorvaneProvider.h"

#include <algorithm>
#include <map>

namespace ts::aisettings::monitor {

QString formatTokens(qint64 tokens) {
    if (tokens < 1000) return QString::number(tokens);
    if (tokens < 1000000) return QString::asprintf("%.1fK", double(tokens) / 1000.0);
    return QString::asprintf("%.1fM", double(tokens) / 1000000.0);
}

QString formatCost(double dollars) { return QString::asprintf("$%.4f", dollars); }

QString formatPercent(double value) { return QString::asprintf("%.1f%%", value); }

BarTone barTone(const DailyUsageSummary& day, const QList<DailyUsageSummary>& period) {
    if (day.failures > 0) return BarTone::failed;
    qint64 sum = 0;
    for (const auto& each : period) sum += each.totalTokens;
    const qint64 average = sum / std::max<qint64>(1, period.size());
    return day.totalTokens > 2 * average ? BarTone::high : BarTone::normal;
}

CellFill calendarCellColor(bool hasFailures, double intensity) {
    if (hasFailures) return {CellTone::red, std::max(intensity, 0.3)};
    if (intensity != 0) return {CellTone::blue, std::max(intensity * 0.85, 0.15)};
    return {CellTone::grey, 1};
}

CalendarShape calendarShape(int timeRange, QDate today) {
    CalendarShape shape;
    shape.weeks = std::min(timeRange / 7, 12);
    shape.cells = shape.weeks * 7;
    shape.firstDay = today.addDays(-(shape.cells - 1));
    shape.leadingBlanks = ts::Calendar::weekday(shape.firstDay) - 1;
    return shape;
}

QDate localDay(const QDateTime& instant) { return instant.toTimeZone(ts::Calendar::resolvedZone({})).date(); }

QList<CalendarCell> calendarCells(const QList<DailyUsageSummary>& summaries, int timeRange, QDate today) {
    const CalendarShape shape = calendarShape(timeRange, today);
    QList<CalendarCell> cells;
    for (int offset = 0; offset < shape.cells; ++offset)
        cells.append({shape.firstDay.addDays(offset), shape.leadingBlanks + offset, 0, false});
    // A summary's date is the start of its day, an instant: its day is where the user is.
    for (const DailyUsageSummary& day : summaries) {
        const qint64 at = shape.firstDay.daysTo(localDay(day.date));
        if (at < 0 || at >= cells.size()) continue;
        cells[at].tokens = day.totalTokens;
        cells[at].failed = day.failures > 0;
    }
    return cells;
}

QRectF calendarCellRect(int slot, double width) {
    const double columnWidth = (width - 6 * 4) / 7.0;
    return QRectF((slot % 7) * (columnWidth + 4), (slot / 7) * 24, columnWidth, 20);
}

qint64 peakTokens(const QList<DailyUsageSummary>& summaries) {
    qint64 peak = 0;
    for (const auto& each : summaries) peak = std::max(peak, each.totalTokens);
    return std::max<qint64>(peak, 1);
}

double successPercent(const ProviderStats& stats) {
    if (stats.totalRequests < 1) return 0;
    return double(stats.totalRequests - stats.failures) / double(stats.totalRequests) * 100.0;
}

bool successIsGood(const ProviderStats& stats) { return stats.totalRequests >= 1 && successPercent(stats) >= 95.0; }

QList<FailureGroup> failureGroups(const QList<LLMUsageRecord>& records) {
    std::map<QString, int> counts;
    QStringList order;
    for (const auto& r : records) {
        if (r.success) continue;
        if (!counts.contains(r.provider)) order.append(r.provider);
        ++counts[r.provider];
    }
    QList<FailureGroup> groups;
    for (const auto& provider : order) groups.append({provider, counts[provider]});
    std::stable_sort(groups.begin(), groups.end(),
                     [](const FailureGroup& a, const FailureGroup& b) { return a.count > b.count; });
    return groups;
}

int failureTotal(const QList<LLMUsageRecord>& records) {
    return int(std::count_if(records.begin(), records.end(), [](const auto& r) { return !r.success; }));
}

int todayFailures(const QList<LLMUsageRecord>& records, const QDateTime& now) {
    return int(std::count_if(records.begin(), records.end(),
                             [&](const auto& r) { return !r.success && ts::Calendar::isSameDay(r.timestamp, now); }));
}

QString providerSymbol(const QString& provider) {
    for (CorvaneProvider p : ts::allCases<CorvaneProvider>())
        if (corvane::displayName(p) == provider) return corvane::symbolName(p);
    return QStringLiteral("cpu");
}

}  // namespace ts::aisettings::monitor
