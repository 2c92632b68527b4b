#pragma once
// The chief of staff's card on the Today dashboard: the morning brief, the first three
// suggestions waiting for an OK (with a link to all of them), today's plan as a short
// timeline with start-focus buttons, and the result line of the last action taken on
// the card (failures in warning style). Each time it is shown it has the chief of staff
// plan again when the last plan is more than five minutes old.
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <functional>

class FocusSessionManager;
class PlanBlockListModel;
class ProposalListModel;
class QLabel;
class QPushButton;
class QToolButton;
class StaffRowList;

namespace ts {
class Preferences;
}

// The result line of an action: a green check, or a warning sign for a failure.
class ResultLine : public QWidget {
    Q_OBJECT
public:
    explicit ResultLine(QWidget* parent = nullptr);
    void showOutcome(const ApprovalOutcome& outcome);
    QString text() const;
    bool isFailure() const { return m_failure; }

private:
    ts::design::SymbolLabel* m_symbol;
    QLabel* m_text;
    bool m_failure = false;
};

class CommandCenterSection : public ts::design::TSCard {
    Q_OBJECT
public:
    struct Services {
        ChiefOfStaff* staff = nullptr;
        FocusSessionManager* focus = nullptr;
        ts::Preferences* preferences = nullptr;
        std::function<QDateTime()> clock;     // the current time when empty
        std::function<void()> openApprovals;  // the approvals screen ("tessaly://approvals" when empty)
    };
    // Over the shared chief of staff, focus session and standard preferences.
    explicit CommandCenterSection(QWidget* parent = nullptr);
    explicit CommandCenterSection(Services services, QWidget* parent = nullptr);

    QLabel* briefLabel() const { return m_brief; }
    QPushButton* allLink() const { return m_all; }
    StaffRowList* proposalList() const { return m_proposals; }
    StaffRowList* planList() const { return m_plan; }
    QPushButton* focusBlocksButton() const { return m_focusBlocks; }
    QLabel* unscheduledLabel() const { return m_unscheduled; }
    QLabel* noteLabel() const { return m_note; }
    ResultLine* resultLine() const { return m_result; }
    QWidget* suggestionsPart() const { return m_suggestions; }
    QWidget* planPart() const { return m_planPart; }

    // The planner settings in a sheet of its own.
    void openPlannerSettings();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshContent();
    void showResult(const ApprovalOutcome& outcome);

    Services m_services;
    ProposalListModel* m_proposalModel;
    PlanBlockListModel* m_planModel;
    QLabel* m_brief;
    QWidget* m_suggestions;
    QPushButton* m_all;
    StaffRowList* m_proposals;
    QWidget* m_planPart;
    QLabel* m_note;
    StaffRowList* m_plan;
    QPushButton* m_focusBlocks;
    QLabel* m_unscheduled;
    ResultLine* m_result;
};
