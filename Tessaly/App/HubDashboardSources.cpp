#include "Tessaly/App/HubDashboardSources.h"

#include "Tessaly/Life/LifeAnalyzer.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"

HubDashboardSources::HubDashboardSources(TessalyIntelligenceHub& hub, QObject* parent)
    : DashboardSources(parent), m_hub(hub) {
    connect(&hub, &TessalyIntelligenceHub::refreshed, this, &DashboardSources::changed);
}

void HubDashboardSources::refreshIfStale() { m_hub.refreshIfStale(); }

QList<DashboardAttentionItem> HubDashboardSources::attentionItems() const {
    QList<DashboardAttentionItem> out;
    for (const AttentionItem& item : m_hub.attentionItems()) {
        AttentionSeverity severity = AttentionSeverity::info;
        if (item.severity == WorkSignal::Severity::watch) severity = AttentionSeverity::watch;
        if (item.severity == WorkSignal::Severity::urgent) severity = AttentionSeverity::urgent;
        out << DashboardAttentionItem{item.id, item.title, item.detail, item.tab, severity, item.suggestedTask};
    }
    return out;
}

QString HubDashboardSources::assistantContext() const { return m_hub.assistantContext(); }

int HubDashboardSources::lifeScore() const {
    return LifeAnalyzer::totalScore(LifeAnalyzer::pillarScores(m_hub.lifeSnapshot(), m_hub.lifeSignals()));
}

#include "moc_HubDashboardSources.cpp"
