/*
 * Shows the state of an AIDiagnostics object that the card holds by reference, so that object has
 * to outlive the card. The constructor builds the rows, the report label and the button once;
 * after that redraw() copies the object's values into them whenever it emits changed. Control goes
 * the other way at two points: a click starts a run, and showing the card asks for fresh statuses.
 * The card keeps no results of its own.
 */
#include "Tessaly/AISettings/Screens/AIDiagnosticsCard.h"

#include <QLabel>
#include <QPushButton>

namespace design = ts::design;
using ts::aisettings::StatusBadge;

AIDiagnosticsCard::AIDiagnosticsCard(AIDiagnostics& diagnostics, QWidget* parent)
    : SettingsCard(QStringLiteral("AI Diagnostics"), QStringLiteral("stethoscope"), 14, parent),
      m_diagnostics(diagnostics) {
    setObjectName(QStringLiteral("aiDiagnosticsCard"));
    struct Row {
        const char* icon;
        const char* title;
    };
    // The order here is tied to redraw(), which fills index 0 with the on-device values, 1 with
    // the providers and 2 with the network.
    const Row rows[] = {{"cpu", "On-Device Intelligence"}, {"server.rack", "Connected providers"}, {"wifi", "Network"}};
    auto* checks = new QVBoxLayout;
    checks->setSpacing(10);
    for (const Row& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        auto* icon = new design::SymbolLabel(QString::fromLatin1(row.icon));
        icon->setPointSize(16);
        icon->setColor(design::brandPrimary());
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(QString::fromUtf8(row.title));
        title->setFont(design::scaledFont(13, QFont::Bold));
        auto* detail = ts::aisettings::captionLabel(QString());
        texts->addWidget(title);
        texts->addWidget(detail);
        auto* badge = new StatusBadge;
        line->addWidget(icon);
        line->addLayout(texts, 1);
        line->addWidget(badge);
        checks->addLayout(line);
        m_badges.append(badge);
        m_details.append(detail);
    }
    body()->addLayout(checks);

    m_report = ts::aisettings::captionLabel(QString());
    m_report->setObjectName(QStringLiteral("diagnosticsReport"));
    m_report->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_report->setMargin(10);
    // A label does not paint its background by default, so the Window colour set below would not
    // show without this.
    m_report->setAutoFillBackground(true);
    QPalette palette = m_report->palette();
    palette.setColor(QPalette::Window, design::groupedBackground(palette));
    m_report->setPalette(palette);
    body()->addWidget(m_report);

    m_run = new QPushButton;
    m_run->setObjectName(QStringLiteral("runDiagnosticsButton"));
    m_run->setDefault(true);
    m_run->setFont(design::scaledFont(13, QFont::Bold));
    body()->addWidget(m_run);
    connect(m_run, &QPushButton::clicked, this, [this] { m_diagnostics.runDiagnostics(); });
    connect(&m_diagnostics, &AIDiagnostics::changed, this, &AIDiagnosticsCard::redraw);
    // Gives the button its caption and hides a still empty report before the first changed signal
    // arrives.
    redraw();
}

void AIDiagnosticsCard::showEvent(QShowEvent* event) {
    SettingsCard::showEvent(event);
    // A run in progress is left alone; otherwise the statuses are asked for anew each time the
    // card is shown.
    if (!m_diagnostics.isRunning()) m_diagnostics.refreshStatuses();
}

void AIDiagnosticsCard::redraw() {
    m_badges[0]->setStatus(m_diagnostics.appleStatus());
    m_badges[1]->setStatus(m_diagnostics.providerStatus());
    m_badges[2]->setStatus(m_diagnostics.networkStatus());
    m_details[0]->setText(m_diagnostics.onDeviceDetail());
    m_details[1]->setText(m_diagnostics.providersDetail());
    m_details[2]->setText(m_diagnostics.networkDetail());
    m_report->setText(m_diagnostics.lastResult());
    m_report->setVisible(!m_diagnostics.lastResult().isEmpty());
    const bool running = m_diagnostics.isRunning();
    // The button is off during a run, so a second click can't start another one on top of it.
    m_run->setEnabled(!running);
    m_run->setText(running ? QStringLiteral("Testing...") : QStringLiteral("Run Diagnostics"));
    m_run->setIcon(design::symbolIcon(QStringLiteral("arrow.clockwise"), palette().color(QPalette::ButtonText), 16));
}

#include "moc_AIDiagnosticsCard.cpp"
