/*
 * Turns signals and career actions into one list by giving each a score, sorting on it and cutting
 * to the limit. Urgent items score 295 to 309 and watch items 195 to 208, so severity decides
 * first and the source only orders items within a severity.
 */
#include "Tessaly/Life/AttentionItem.h"

#include <algorithm>

QString AttentionItem::contextLine() const {
    return QStringLiteral("- [") + ts::rawValue(tab) + QStringLiteral(" · ") +
           (severity == WorkSignal::Severity::urgent ? QStringLiteral("URGENT") : QStringLiteral("WATCH")) +
           QStringLiteral("] ") + title + QStringLiteral(": ") + detail;
}

QList<AttentionItem> rankAttentionItems(const QList<WorkSignal>& work, const QList<CareerAction>& career,
                                        const QList<WorkSignal>& life, const QList<WorkSignal>& connected, int limit,
                                        const QSet<TessalyTab>& tabs) {
    using V = WorkSignal::Severity;
    QList<std::pair<int, AttentionItem>> scored;
    auto addSignals = [&](const QList<WorkSignal>& signals, const QString& source, TessalyTab tab, int urgent,
                          int watch) {
        for (const WorkSignal& s : signals) {
            if (s.severity == V::info) continue;
            scored.append({s.severity == V::urgent ? urgent : watch,
                           {source + u'|' + areaTitle(s.area) + u'|' + s.title, s.title, s.detail, tab, s.severity,
                            s.suggestedTask}});
        }
    };
    addSignals(connected, QStringLiteral("connected"), TessalyTab::life, 298, 198);
    addSignals(work, QStringLiteral("work"), TessalyTab::work, 300, 200);
    addSignals(life, QStringLiteral("life"), TessalyTab::life, 295, 195);
    for (const CareerAction& a : career) {
        if (a.priority < 50) continue;
        const bool urgent = a.priority >= 90;
        // Priority 72 gives 200 + 7 = 207 and 95 gives 300 + 9 = 309, so career actions come first
        // within each severity.
        scored.append({(urgent ? 300 : 200) + std::min(a.priority, 99) / 10,
                       {QStringLiteral("career|") + ts::rawValue(a.kind) + u'|' + a.title, a.title, a.detail,
                        TessalyTab::career, urgent ? V::urgent : V::watch, a.title}});
    }
    // Items of one source often share a score; stability keeps them in the order the caller gave.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<AttentionItem> items;
    for (const auto& [score, item] : scored) {
        // Tested before the append, so a limit of zero or less gives an empty list.
        if (items.size() >= limit) break;
        if (tabs.isEmpty() || tabs.contains(item.tab)) items.append(item);
    }
    return items;
}
