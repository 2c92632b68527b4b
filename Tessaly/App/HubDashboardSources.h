#pragma once
// The Today dashboard's view of the intelligence hub: its refresh, attention items,
// context line and life score; the household's chores and the renewals from their stores.
#include "Tessaly/Secretary/DashboardSources.h"

class TessalyIntelligenceHub;

class HubDashboardSources : public DashboardSources {
    Q_OBJECT
public:
    explicit HubDashboardSources(TessalyIntelligenceHub& hub, QObject* parent = nullptr);

    void refreshIfStale() override;
    QList<DashboardAttentionItem> attentionItems() const override;
    QString assistantContext() const override;
    std::optional<int> lifeScore() const override;
    QList<ChoreDueInfo> chores() const override;
    int renewalsNeedingAttention() const override;

private:
    TessalyIntelligenceHub& m_hub;
};
