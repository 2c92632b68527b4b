#pragma once
// The Diagnostics tab: three checks with their badges, the report of the last run and
// the "Run Diagnostics" button.
#include "Tessaly/AISettings/AIDiagnostics.h"
#include "Tessaly/AISettings/Screens/AISettingsWidgets.h"

#include <QPointer>

class QLabel;
class QPushButton;

class AIDiagnosticsCard : public ts::aisettings::SettingsCard {
    Q_OBJECT
public:
    using DiagnosticStatus = ::DiagnosticStatus;

    AIDiagnosticsCard(AIDiagnostics& diagnostics, QWidget* parent = nullptr);

    ts::aisettings::StatusBadge* badge(int row) const { return m_badges.at(row); }
    QLabel* detail(int row) const { return m_details.at(row); }
    QLabel* report() const { return m_report; }
    QPushButton* runButton() const { return m_run; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void redraw();

    AIDiagnostics& m_diagnostics;
    QList<ts::aisettings::StatusBadge*> m_badges;
    QList<QLabel*> m_details;
    QLabel* m_report;
    QPushButton* m_run;
};
