#pragma once
// The secretary's add sheets: a dialog with "Cancel" at the leading end of its top bar,
// which closes without a trace, and "Save" at the trailing end, enabled by each sheet's
// rule, which hands the built record to the store's add call (undoable from the window)
// and closes. Every sheet starts from fresh state with the focus in its first field;
// Return saves while Save is enabled and Escape cancels.
#include "Tessaly/Secretary/SecretaryForms.h"

#include <QDialog>

class ExpenseTracker;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;
class SecretaryManager;

class SecretarySheet : public QDialog {
    Q_OBJECT
public:
    SecretarySheet(const QString& designName, const QString& title, QWidget* parent);
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    // A titled group of controls (no title when empty); gives the layout to fill.
    QVBoxLayout* addSection(const QString& header);
    // The whole section (title and card) of a layout given by addSection.
    static QWidget* sectionWidget(QVBoxLayout* section);
    void setSaveEnabled(bool enabled);
    virtual void save() = 0;
    void showEvent(QShowEvent* event) override;

private:
    QVBoxLayout* m_sections;
    QPushButton* m_save;
    QPushButton* m_cancel;
    bool m_shown = false;
};

class AddTaskView : public SecretarySheet {
    Q_OBJECT
public:
    explicit AddTaskView(SecretaryManager& secretary, QWidget* parent = nullptr);
    explicit AddTaskView(QWidget* parent = nullptr);
    const TaskDraft& draft() const { return m_draft; }

protected:
    void save() override;

private:
    SecretaryManager& m_secretary;
    TaskDraft m_draft;
    QDateTimeEdit* m_due;
};

class AddMeetingView : public SecretarySheet {
    Q_OBJECT
public:
    explicit AddMeetingView(SecretaryManager& secretary, QWidget* parent = nullptr);
    explicit AddMeetingView(QWidget* parent = nullptr);
    const MeetingDraft& draft() const { return m_draft; }

protected:
    void save() override;

private:
    SecretaryManager& m_secretary;
    MeetingDraft m_draft;
};

class AddReminderView : public SecretarySheet {
    Q_OBJECT
public:
    explicit AddReminderView(SecretaryManager& secretary, QWidget* parent = nullptr);
    explicit AddReminderView(QWidget* parent = nullptr);
    const ReminderDraft& draft() const { return m_draft; }

protected:
    void save() override;
    void showEvent(QShowEvent* event) override;

private:
    SecretaryManager& m_secretary;
    ReminderDraft m_draft;
};

class AddNoteView : public SecretarySheet {
    Q_OBJECT
public:
    explicit AddNoteView(SecretaryManager& secretary, QWidget* parent = nullptr);
    explicit AddNoteView(QWidget* parent = nullptr);

protected:
    void save() override;

private:
    SecretaryManager& m_secretary;
    NoteDraft m_draft;
};

class AddExpenseView : public SecretarySheet {
    Q_OBJECT
public:
    explicit AddExpenseView(ExpenseTracker& tracker, QWidget* parent = nullptr);
    explicit AddExpenseView(QWidget* parent = nullptr);
    const ExpenseDraft& draft() const { return m_draft; }

protected:
    void save() override;

private:
    ExpenseTracker& m_tracker;
    ExpenseDraft m_draft;
};
