#pragma once
// What the Today dashboard reads of areas that live outside the secretary: the
// intelligence hub (refresh, attention items, the context line for AI prompts, the life
// score), the household chores and the renewals. Until those areas plug in their own
// sources through setShared(), the dashboard gets the least: no attention items,
// "Nothing urgent across work, career, or life.", a life score of 0, no chores and no
// renewals.
#include "Tessaly/Navigation/TessalyTab.h"

#include <QDateTime>
#include <QObject>
#include <optional>

enum class AttentionSeverity { info, watch, urgent };

struct DashboardAttentionItem {
    QString id;  // unique within the list
    QString title;
    QString detail;
    TessalyTab tab = TessalyTab::today;
    AttentionSeverity severity = AttentionSeverity::watch;
    std::optional<QString> suggestedTask;
};

// A chore as the dashboard counts it: how often it is due and when it was last done.
struct ChoreDueInfo {
    enum class Frequency { daily, weekly, biweekly, monthly };
    Frequency frequency = Frequency::weekly;
    std::optional<QDateTime> lastDone;
};

class DashboardSources : public QObject {
    Q_OBJECT
public:
    // One object for the dashboard's whole life, answering with the sources installed now:
    // installing others says "changed", so a dashboard built before them reads them.
    static DashboardSources& shared();
    // Installs the sources the dashboard reads (not owned; null restores the least ones).
    static void setShared(DashboardSources* sources);

    using QObject::QObject;

    // Refreshes the hub when its last refresh is missing or older than 300 seconds.
    virtual void refreshIfStale() {}
    // At most eight, most important first.
    virtual QList<DashboardAttentionItem> attentionItems() const { return {}; }
    // One line per attention item and a line of scores, or the "nothing urgent" line.
    virtual QString assistantContext() const { return QStringLiteral("Nothing urgent across work, career, or life."); }
    // 0 to 100; none while nothing it is made from is logged.
    virtual std::optional<int> lifeScore() const { return std::nullopt; }
    virtual QList<ChoreDueInfo> chores() const { return {}; }
    virtual int renewalsNeedingAttention() const { return 0; }

Q_SIGNALS:
    // The hub published a change.
    void changed();
};

// The chores due at `now`: never done, or the start of the day last done plus the
// interval (1, 7, 14 or 30 days) is on or before the start of today.
int dueChoreCount(const QList<ChoreDueInfo>& chores, const QDateTime& now);
