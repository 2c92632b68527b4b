/*
 * Draws the hub's life snapshot as a ring and a grid of pillar rows. The main constructor builds
 * the widgets once, connects to the hub's refreshed signal and calls refresh, which picks
 * showScores or showNothingLogged. Both write to the same widgets, so each replaces the numbers,
 * bar values and accessible name the other left behind.
 */
#include "Tessaly/Life/Screens/LifeScoreCard.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Life/LifeHubSegment.h"
#include "Tessaly/Life/Screens/LifeScreenParts.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

using namespace ts::design;
using Pillar = LifeAnalyzer::Pillar;

LifeScoreCard::LifeScoreCard(QWidget* parent) : LifeScoreCard(TessalyIntelligenceHub::shared(), parent) {}

LifeScoreCard::LifeScoreCard(TessalyIntelligenceHub& hub, QWidget* parent) : QWidget(parent), m_hub(hub) {
    setObjectName(QStringLiteral("LifeScoreCard"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(16);
    m_ring = new life_ui::ScoreRing(70, 7);
    m_ring->setObjectName(QStringLiteral("lifeScoreRing"));
    m_ring->setNumberStyle(textStyleFont(TextStyle::title2, QFont::Bold));
    m_ring->setCaption(QStringLiteral("Life"), textStyleFont(TextStyle::caption2));
    row->addWidget(m_ring);

    auto* pillars = new QGridLayout;
    pillars->setHorizontalSpacing(6);
    pillars->setVerticalSpacing(5);
    // m_bars and m_values are later read by int(pillar), so the cases must arrive in the order of
    // their values, from 0 without gaps.
    for (Pillar pillar : ts::allCases<Pillar>()) {
        const int r = int(pillar);
        auto* title = plainTextLabel(ts::displayText(pillar), TextStyle::caption);
        title->setFixedWidth(52);
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("pillar.") + ts::displayText(pillar));
        bar->setRange(0, 25);
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        bar->setAccessibleName(ts::displayText(pillar));
        QFont digits = textStyleFont(TextStyle::caption2);
        // The hint has to come first: defaultFamily answers with the family that matches it.
        digits.setStyleHint(QFont::Monospace);
        digits.setFamily(digits.defaultFamily());
        auto* value = new QLabel;
        value->setObjectName(QStringLiteral("pillarValue.") + ts::displayText(pillar));
        value->setFont(digits);
        value->setFixedWidth(24);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        pillars->addWidget(title, r, 0);
        pillars->addWidget(bar, r, 1);
        pillars->addWidget(value, r, 2);
        m_bars.append(bar);
        m_values.append(value);
    }
    row->addLayout(pillars, 1);
    setFocusPolicy(Qt::TabFocus);

    connect(&hub, &TessalyIntelligenceHub::refreshed, this, &LifeScoreCard::refresh);
    // The signal tells only of later refreshes, so the state the hub already has is drawn here.
    refresh();
}

void LifeScoreCard::refresh() {
    if (LifeAnalyzer::hasLoggedData(m_hub.lifeSnapshot()))
        showScores(LifeAnalyzer::pillarScores(m_hub.lifeSnapshot(), m_hub.lifeSignals()));
    else
        showNothingLogged();
}

void LifeScoreCard::showNothingLogged() {
    // The arc's earlier colour can stay, because the ring draws no arc at 0.
    m_ring->setValue(0);
    m_ring->setText(QStringLiteral("—"));
    setAccessibleName(QStringLiteral("Life score: nothing logged yet"));
    for (Pillar pillar : ts::allCases<Pillar>()) {
        m_bars.at(int(pillar))->setValue(0);
        m_values.at(int(pillar))->setText(QStringLiteral("—"));
    }
}

void LifeScoreCard::showScores(const LifeAnalyzer::PillarScores& scores) {
    LifeAnalyzer::PillarScores complete;
    // Missing pillars become explicit zeros first, so the total, bars and labels share one
    // complete set.
    for (Pillar pillar : ts::allCases<Pillar>()) complete.insert(pillar, scores.value(pillar, 0));
    const int total = LifeAnalyzer::totalScore(complete);
    m_ring->setValue(total);
    // A text set on the ring stops following its value, so the dash from showNothingLogged must be
    // replaced here.
    m_ring->setText(QString::number(m_ring->value()));
    m_ring->setArcColor(life_ui::bandColor(LifeHub::scoreBand(total)));
    setAccessibleName(QStringLiteral("Life score %1 out of 100").arg(total));
    for (Pillar pillar : ts::allCases<Pillar>()) {
        const int score = complete.value(pillar);
        QProgressBar* bar = m_bars.at(int(pillar));
        // Only the bar is held to its range: a score of 27 fills it at 25, while the label and the
        // band still use 27.
        bar->setValue(std::clamp(score, 0, 25));
        QPalette pal = bar->palette();
        pal.setColor(QPalette::Highlight, life_ui::bandColor(LifeHub::pillarBand(score)));
        bar->setPalette(pal);
        m_values.at(int(pillar))->setText(QString::number(score));
    }
}

QColor LifeScoreCard::pillarColor(Pillar pillar) const {
    return m_bars.at(int(pillar))->palette().color(QPalette::Highlight);
}

#include "moc_LifeScoreCard.cpp"
