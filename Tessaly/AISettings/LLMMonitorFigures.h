#pragma once
// The AI usage monitor's rules that are not layout: token count text, chart bar tone,
// heat-map cell tone and calendar shape, provider success figures and failure groups.
#include "Tessaly/AI/LLMUsageTracker.h"

#include <QDate>
#include <QList>
#include <QRectF>
#include <QString>

namespace ts::aisettings::monitor {

// The monitor's tabs, left to right; any other value shows Failures.
enum Tab { overview = 0, calendar = 1, providers = 2, failures = 3 };

// Time range entries of the monitor's menu: title and number of days.
struct TimeRange {
    const char* title;
    int days;
};
inline constexpr TimeRange kTimeRanges[] = {{"7 Days", 7}, {"30 Days", 30}, {"90 Days", 90}, {"All Time", 3650}};

// 999 → "999", 12,345 → "12.3K", 1,500,000 → "1.5M".
QString formatTokens(qint64 tokens);
// "$%.4f".
QString formatCost(double dollars);
// "%.1f%%".
QString formatPercent(double value);

// Colour of a throughput bar: failed days, days above twice the period's average, others.
enum class BarTone { normal, high, failed };
BarTone barTone(const DailyUsageSummary& day, const QList<DailyUsageSummary>& period);

// Fill of a heat-map cell: a named colour and its opacity (grey has opacity 1).
enum class CellTone { grey, blue, red };
struct CellFill {
    CellTone tone;
    double opacity;
    friend bool operator==(const CellFill&, const CellFill&) = default;
};
CellFill calendarCellColor(bool hasFailures, double intensity);
// The legend's five levels, 0 to 1.
inline constexpr double kLegendLevels[] = {0, 0.25, 0.5, 0.75, 1};

// Shape of the heat-map calendar for a time range ending today.
struct CalendarShape {
    int weeks = 0;
    int cells = 0;
    QDate firstDay;
    int leadingBlanks = 0;  // weekday of the first day (1 = Sunday) minus 1
};
CalendarShape calendarShape(int timeRange, QDate today);
// The calendar day of an instant where the user is (the calendar's default zone): the day
// the heat map's columns and "today" are counted in.
QDate localDay(const QDateTime& instant);
// One day cell of the heat map: its local day, its place in the grid (row-major, seven a
// row, Sunday first) and that day's tokens and failures.
struct CalendarCell {
    QDate date;
    int slot = 0;
    qint64 tokens = 0;
    bool failed = false;
};
// The cells of the range ending on `today`, each with the summary of its local day.
QList<CalendarCell> calendarCells(const QList<DailyUsageSummary>& summaries, int timeRange, QDate today);
// Where a slot's cell is drawn in a heat map `width` wide.
QRectF calendarCellRect(int slot, double width);
// The largest day's tokens, at least 1.
qint64 peakTokens(const QList<DailyUsageSummary>& summaries);

// Success percentage of a provider card and whether it counts as good (exact ≥ 95).
double successPercent(const ProviderStats& stats);
bool successIsGood(const ProviderStats& stats);

// Failed records grouped by provider text, most first.
struct FailureGroup {
    QString provider;
    int count = 0;
};
QList<FailureGroup> failureGroups(const QList<LLMUsageRecord>& records);
int failureTotal(const QList<LLMUsageRecord>& records);
// Failed records of today.
int todayFailures(const QList<LLMUsageRecord>& records, const QDateTime& now);

// The symbol of a recorded provider text; "cpu" for an unknown one.
QString providerSymbol(const QString& provider);

}  // namespace ts::aisettings::monitor
