/*
 * Adapts the intelligence hub and the shared chore and renewal stores to the interface the
 * dashboard reads. Values are computed from those sources on each call and nothing is cached here,
 * while a change in a source is passed on as this object's own changed signal, telling listeners
 * to read again.
 */
#include "Tessaly/App/HubDashboardSources.h"

#include "Tessaly/Life/LifeAnalyzer.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Organizer/ChoreStore.h"
#include "Tessaly/Organizer/RenewalStore.h"

// The hub is held by reference and not owned, so it must outlive this object. The connections end
// by themselves when either side is destroyed.
HubDashboardSources::HubDashboardSources(TessalyIntelligenceHub& hub, QObject* parent)
    : DashboardSources(parent), m_hub(hub) {
    connect(&hub, &TessalyIntelligenceHub::refreshed, this, &DashboardSources::changed);
    connect(&ChoreStore::shared(), &OrganizerStore::changed, this, &DashboardSources::changed);
    connect(&RenewalStore::shared(), &OrganizerStore::changed, this, &DashboardSources::changed);
}

void HubDashboardSources::refreshIfStale() { m_hub.refreshIfStale(); }

QList<DashboardAttentionItem> HubDashboardSources::attentionItems() const {
    QList<DashboardAttentionItem> out;
    for (const AttentionItem& item : m_hub.attentionItems()) {
        // Info is the fallback: a severity other than watch or urgent keeps it.
        AttentionSeverity severity = AttentionSeverity::info;
        if (item.severity == WorkSignal::Severity::watch) severity = AttentionSeverity::watch;
        if (item.severity == WorkSignal::Severity::urgent) severity = AttentionSeverity::urgent;
        out << DashboardAttentionItem{item.id, item.title, item.detail, item.tab, severity, item.suggestedTask};
    }
    return out;
}

QString HubDashboardSources::assistantContext() const { return m_hub.assistantContext(); }

std::optional<int> HubDashboardSources::lifeScore() const {
    return LifeAnalyzer::lifeScore(m_hub.lifeSnapshot(), m_hub.lifeSignals());
}

QList<ChoreDueInfo> HubDashboardSources::chores() const {
    QList<ChoreDueInfo> out;
    for (const Chore& chore : ChoreStore::shared().chores()) {
        ChoreDueInfo info;
        // With no default branch, a frequency not listed here would leave the value that
        // ChoreDueInfo starts with, so a new one needs its own case.
        switch (chore.frequency) {
        case ChoreFrequency::daily: info.frequency = ChoreDueInfo::Frequency::daily; break;
        case ChoreFrequency::weekly: info.frequency = ChoreDueInfo::Frequency::weekly; break;
        case ChoreFrequency::biweekly: info.frequency = ChoreDueInfo::Frequency::biweekly; break;
        case ChoreFrequency::monthly: info.frequency = ChoreDueInfo::Frequency::monthly; break;
        }
        info.lastDone = chore.lastDone;
        out << info;
    }
    return out;
}

int HubDashboardSources::renewalsNeedingAttention() const {
    // Only the count is passed on; the cast narrows the container's size to the interface's int.
    return int(RenewalStore::shared().needsAttention().size());
}

#include "moc_HubDashboardSources.cpp"
