#include "Tessaly/Documents/WorkSignal.h"

#include <QStringList>
#include <algorithm>

QString WorkSignal::id() const { return areaTitle(area) + u'|' + title; }

QString areaTitle(WorkSignal::Area area) { return ts::rawValue(area); }

void sortBySeverity(QList<WorkSignal>& signals) {
    std::stable_sort(signals.begin(), signals.end(),
                     [](const WorkSignal& a, const WorkSignal& b) { return a.severity > b.severity; });
}

int workHealthScore(const QList<WorkSignal>& signals) {
    int score = 100;
    for (const WorkSignal& s : signals) {
        if (s.severity == WorkSignal::Severity::urgent) score -= 15;
        if (s.severity == WorkSignal::Severity::watch) score -= 6;
    }
    return std::clamp(score, 0, 100);
}

QString signalLines(const QList<WorkSignal>& signals) {
    if (signals.isEmpty()) return QStringLiteral("No open risks detected.");
    QStringList lines;
    lines.reserve(signals.size());
    for (const WorkSignal& s : signals) {
        const char* level = s.severity == WorkSignal::Severity::urgent  ? "URGENT"
                            : s.severity == WorkSignal::Severity::watch ? "WATCH"
                                                                        : "INFO";
        lines << QStringLiteral("- [") + areaTitle(s.area) + QStringLiteral(" · ") + QLatin1String(level) +
                     QStringLiteral("] ") + s.title + QStringLiteral(": ") + s.detail;
    }
    return lines.join(u'\n');
}
