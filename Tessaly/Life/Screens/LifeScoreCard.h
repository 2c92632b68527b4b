#pragma once
// The life score at a glance: a ring with the score from 0 to 100 beside one bar per
// pillar (health, habits, money, admin; 0 to 25 each), coloured by band. It follows the
// intelligence hub's refreshes and never refreshes it.
#include "Tessaly/Life/LifeAnalyzer.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class TessalyIntelligenceHub;
namespace life_ui {
class ScoreRing;
}

class LifeScoreCard : public QWidget {
    Q_OBJECT
public:
    explicit LifeScoreCard(QWidget* parent = nullptr);  // the shared hub
    explicit LifeScoreCard(TessalyIntelligenceHub& hub, QWidget* parent = nullptr);

    // Shows these pillar scores; a pillar they lack shows 0.
    void showScores(const LifeAnalyzer::PillarScores& scores);
    // Nothing the score is made from is logged: dashes, never the pillars' starting values.
    void showNothingLogged();

    life_ui::ScoreRing* ring() const { return m_ring; }
    QProgressBar* pillarBar(LifeAnalyzer::Pillar pillar) const { return m_bars.at(int(pillar)); }
    QLabel* pillarValue(LifeAnalyzer::Pillar pillar) const { return m_values.at(int(pillar)); }
    // The colour a pillar's bar is drawn in.
    QColor pillarColor(LifeAnalyzer::Pillar pillar) const;

private:
    void refresh();
    TessalyIntelligenceHub& m_hub;
    life_ui::ScoreRing* m_ring;
    QList<QProgressBar*> m_bars;
    QList<QLabel*> m_values;
};
