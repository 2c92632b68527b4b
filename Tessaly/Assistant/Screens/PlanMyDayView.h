#pragma once
// The Plan My Day dialog: generates today's plan when shown, shows its overview,
// priorities, time blocks (each non-meeting block can go into the calendar) and
// warnings, and copies or deletes the plan.
#include <QDialog>

class PlanMyDayModel;
class QLabel;
class QPushButton;
class QVBoxLayout;

class PlanMyDayView : public QDialog {
    Q_OBJECT
public:
    explicit PlanMyDayView(PlanMyDayModel& model, QWidget* parent = nullptr);
    // Today's plan over the shared stores; the dialog owns its model.
    static PlanMyDayView* create(QWidget* parent = nullptr);
    QLabel* statusTitle() const { return m_statusTitle; }
    QPushButton* actionButton() const { return m_action; }
    // "Open AI Settings", shown under an error that AI Settings mend.
    QPushButton* openSettingsButton() const { return m_openSettings; }
    QWidget* planList() const { return m_plan; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    PlanMyDayModel& m_model;
    QWidget* m_status;
    QLabel* m_statusTitle;
    QLabel* m_statusText;
    QPushButton* m_action;
    QPushButton* m_openSettings;
    QWidget* m_plan;
    QVBoxLayout* m_rows;
};

// tessaly://plan-my-day opens today's plan over the parent's window.
void registerPlanMyDayLink(QWidget* parent);
