#pragma once
// The Today dashboard's view of the intelligence hub: its refresh, attention items,
// context line and life score. Chores and renewals stay empty until their areas exist.
#include "Tessaly/Secretary/DashboardSources.h"

class TessalyIntelligenceHub;

class HubDashboardSources : public DashboardSources {
    Q_OBJECT
public:
    explicit HubDashboardSources(TessalyIntelligenceHub& hub, QObject* parent = nullptr);

    void refreshIfStale() override;
    QList<DashboardAttentionItem> attentionItems() const override;
    QString assistantContext() const override;
    int lifeScore() const override;

private:
    TessalyIntelligenceHub& m_hub;
};
