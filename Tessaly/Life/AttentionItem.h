#pragma once
// One ranked cross-area item that needs the user's attention, and the ranking over the
// work, career, life and connection findings.
#include "Tessaly/Career/CareerAction.h"
#include "Tessaly/Documents/WorkSignal.h"
#include "Tessaly/Navigation/TessalyTab.h"

#include <QList>
#include <QString>
#include <optional>

struct AttentionItem {
    QString id;  // source, area or kind, and title joined by "|"
    QString title;
    QString detail;
    TessalyTab tab = TessalyTab::life;
    WorkSignal::Severity severity = WorkSignal::Severity::watch;
    std::optional<QString> suggestedTask;

    bool operator==(const AttentionItem&) const = default;
    // "- [Life · URGENT] Title: detail"
    QString contextLine() const;
};

// Connection (298/198), work (300/200), life (295/195) signals without info, and career
// actions of priority 50 or more (300/200 + min(priority, 99) / 10), highest score first
// (stable); items whose tab is not in `tabs` (when given) are dropped before the cut to
// `limit`.
QList<AttentionItem> rankAttentionItems(const QList<WorkSignal>& work, const QList<CareerAction>& career,
                                        const QList<WorkSignal>& life, const QList<WorkSignal>& connected, int limit,
                                        const QSet<TessalyTab>& tabs = {});
