#pragma once
// The meeting preparation dialog: prepares the brief when first shown ("Preparing
// you…"), then lists who is coming, recent mail, the last meeting on the subject, open
// tasks and the brief (objective, context, talking points, questions, risks), with Copy
// Brief and the Save / Copy / Delete bar; a failure offers Try Again. Ctrl+C copies the
// brief, Escape closes.
#include <QDialog>

class MeetingPrepModel;
struct Meeting;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class MeetingPrepView : public QDialog {
    Q_OBJECT
public:
    explicit MeetingPrepView(MeetingPrepModel& model, QWidget* parent = nullptr);
    // The dialog for a meeting over the shared secretary and AI engine; it owns its model.
    static MeetingPrepView* create(const Meeting& meeting, QWidget* parent = nullptr);

    MeetingPrepModel& model() const { return m_model; }
    QLabel* statusTitle() const { return m_statusTitle; }
    QPushButton* tryAgainButton() const { return m_tryAgain; }
    // "Open AI Settings", shown under an error that AI Settings mend.
    QPushButton* openSettingsButton() const { return m_openSettings; }
    QWidget* briefList() const { return m_brief; }
    // The header texts of the sections shown, in order.
    QStringList sectionTitles() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void refresh();
    void clearBrief();
    MeetingPrepModel& m_model;
    bool m_started = false;
    QWidget* m_status;
    QProgressBar* m_progress;
    QWidget* m_failureSymbol;
    QLabel* m_statusTitle;
    QLabel* m_statusText;
    QPushButton* m_tryAgain;
    QPushButton* m_openSettings;
    QScrollArea* m_scroll;
    QWidget* m_brief = nullptr;
};
