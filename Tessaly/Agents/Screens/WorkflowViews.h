#pragma once
// The workflow screens: the hub (templates by category, the user's own workflows, the
// run history), a workflow's detail and run screen, the detail of one run, and the
// creation sheet with its step sheet. The hub pushes the other pages in its own place,
// each with a back button; the creation sheet and a run's result open as dialogs.
#include "Tessaly/Agents/WorkflowRecords.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>

class WorkflowEngine;
class WorkflowCatalogueModel;
class UserWorkflowListModel;
class ExecutionHistoryModel;
class WorkflowStepListModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
namespace ts {
class CancellationSource;
}

// The workflow's symbol in white on a rounded square of its colour's gradient.
class WorkflowIconTile : public QWidget {
    Q_OBJECT
public:
    WorkflowIconTile(const Workflow& workflow, int size, int radius, double glyph, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_color;
    QString m_icon;
    int m_size;
    int m_radius;
    double m_glyph;
};

class ExecutionDetailView : public QWidget {
    Q_OBJECT
public:
    // `back` names the page the back button returns to; empty: no back button.
    explicit ExecutionDetailView(WorkflowExecution execution, const QString& back = {}, QWidget* parent = nullptr);
    const WorkflowExecution& execution() const { return m_execution; }
    QPushButton* copyAllButton() const { return m_copyAll; }
    // Copies every step's output as one Markdown text (nothing when none has one).
    void copyAll();

Q_SIGNALS:
    void backRequested();

private:
    WorkflowExecution m_execution;
    QPushButton* m_copyAll;
};

class WorkflowDetailView : public QWidget {
    Q_OBJECT
public:
    inline static const QString stoppedMessage =
        QStringLiteral("Workflow stopped. Completed steps were not discarded.");

    WorkflowDetailView(Workflow workflow, WorkflowEngine& engine, QWidget* parent = nullptr);
    ~WorkflowDetailView() override;

    const Workflow& workflow() const { return m_workflow; }
    const QStringList& inputKeys() const { return m_keys; }
    const QHash<QString, QString>& inputs() const { return m_inputs; }
    bool isRunning() const { return m_running; }
    QLineEdit* inputField(const QString& key) const { return m_fields.value(key); }
    QWidget* inputsSection() const { return m_inputsSection; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* runButton() const { return m_run; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* templateButton() const { return m_useAsTemplate; }
    // The result sheet of the last good run while it is open.
    QDialog* resultSheet() const { return m_sheet; }
    const std::optional<WorkflowExecution>& executionResult() const { return m_result; }

    void useSampleInputs();
    void run();
    void stop();
    void useAsTemplate();

Q_SIGNALS:
    void backRequested();
    void runEnded();

private:
    QCoro::Task<void> runTask();
    void setRunning(bool running);
    void showError(const std::optional<QString>& message);
    void showResult();

    Workflow m_workflow;
    WorkflowEngine& m_engine;
    QStringList m_keys;
    QHash<QString, QString> m_inputs;
    QHash<QString, QLineEdit*> m_fields;
    bool m_running = false;
    std::optional<WorkflowExecution> m_result;
    std::shared_ptr<ts::CancellationSource> m_cancel;
    QWidget* m_inputsSection = nullptr;
    QLabel* m_error;
    QWidget* m_errorBox;
    QPushButton* m_run;
    QPushButton* m_stop;
    QPushButton* m_useAsTemplate = nullptr;
    QPointer<QDialog> m_sheet;
};

class AddStepView : public QDialog {
    Q_OBJECT
public:
    explicit AddStepView(QWidget* parent = nullptr);
    QLineEdit* nameField() const { return m_name; }
    QComboBox* typePicker() const { return m_type; }
    QPlainTextEdit* promptEditor() const { return m_prompt; }
    QPlainTextEdit* systemPromptEditor() const { return m_system; }
    QWidget* systemPromptSection() const { return m_systemSection; }
    QPushButton* addButton() const { return m_add; }
    // Hands the step over and closes (only while Add is enabled).
    void add();

Q_SIGNALS:
    void stepAdded(const WorkflowStep& step);

private:
    void refresh();
    QLineEdit* m_name;
    QComboBox* m_type;
    QPlainTextEdit* m_prompt;
    QPlainTextEdit* m_system;
    QWidget* m_systemSection;
    QPushButton* m_add;
};

class CreateWorkflowView : public QDialog {
    Q_OBJECT
public:
    explicit CreateWorkflowView(WorkflowEngine& engine, QWidget* parent = nullptr);
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* descriptionField() const { return m_description; }
    QComboBox* categoryPicker() const { return m_category; }
    QListView* stepList() const { return m_list; }
    WorkflowStepListModel* steps() const { return m_steps; }
    QLabel* stepCount() const { return m_count; }
    QPushButton* saveButton() const { return m_save; }
    // The step sheet while it is open.
    AddStepView* addStepSheet() const { return m_addStep; }

    void openAddStep();
    void deleteSteps(const QList<int>& rows);
    void moveStep(int row, int by);
    // Stores the workflow first in the engine and closes (only while Save is enabled).
    void save();

private:
    void refresh();
    QList<int> selectedRows() const;
    WorkflowEngine& m_engine;
    QLineEdit* m_name;
    QLineEdit* m_description;
    QComboBox* m_category;
    WorkflowStepListModel* m_steps;
    QListView* m_list;
    QLabel* m_count;
    QPushButton* m_save;
    QPointer<AddStepView> m_addStep;
};

class WorkflowHubView : public QWidget {
    Q_OBJECT
public:
    enum Tab { templatesTab, mineTab, historyTab };
    // Over the shared engine.
    explicit WorkflowHubView(const QString& back = {}, QWidget* parent = nullptr);
    WorkflowHubView(WorkflowEngine& engine, const QString& back, QWidget* parent = nullptr);

    QTabBar* tabs() const { return m_tabs; }
    void selectTab(Tab tab);
    QListView* templateList() const { return m_templates; }
    QListView* mineList() const { return m_mine; }
    QListView* historyList() const { return m_history; }
    WorkflowCatalogueModel* catalogueModel() const { return m_catalogueModel; }
    UserWorkflowListModel* mineModel() const { return m_mineModel; }
    ExecutionHistoryModel* historyModel() const { return m_historyModel; }
    QWidget* mineEmptyState() const { return m_mineEmpty; }
    QWidget* historyEmptyState() const { return m_historyEmpty; }
    // The page pushed over the hub, or nothing.
    QWidget* pushedPage() const { return m_pushed; }
    CreateWorkflowView* createSheet() const { return m_create; }

    void openTemplate(int row);
    void openMine(int row);
    void openExecution(int row);
    void openCreate();
    // Deletes the workflows shown at the rows of My Workflows.
    void deleteMine(const QList<int>& rows);
    // Opens what a "tessaly://workflow-hub/..." link names: "mine", "history",
    // "history/N", "template/N" (rows counted from 0 among the cards) or "new".
    void openPath(const QString& path);

Q_SIGNALS:
    void backRequested();

private:
    void refresh();
    void push(QWidget* page);
    void pop();

    WorkflowEngine& m_engine;
    WorkflowCatalogueModel* m_catalogueModel;
    UserWorkflowListModel* m_mineModel;
    ExecutionHistoryModel* m_historyModel;
    QStackedWidget* m_pages;
    QTabBar* m_tabs;
    QStackedWidget* m_tabPages;
    QListView* m_templates;
    QListView* m_mine;
    QListView* m_history;
    QWidget* m_mineEmpty;
    QWidget* m_historyEmpty;
    QPointer<QWidget> m_pushed;
    QPointer<CreateWorkflowView> m_create;
};

// Registers "tessaly://workflow-hub": the hub in a window of its own beside `root`.
void registerWorkflowLinks(QWidget* root);
