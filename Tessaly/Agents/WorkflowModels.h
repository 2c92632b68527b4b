#pragma once
// What the workflow screens list, as item models over the engine: the templates grouped
// by category (a header row before each group), the user's own workflows, the run
// history, and the ordered steps of one workflow (editable while one is being built).
// The form rules of the screens sit beside them so they can be checked without widgets.
#include "Tessaly/Agents/WorkflowRecords.h"

#include <QAbstractListModel>
#include <QHash>

class WorkflowEngine;

namespace workflow_text {
// "4 steps": the word is the same for every count.
QString stepsText(qsizetype count);
// "4 steps • Career".
QString stepsAndCategoryText(const Workflow& workflow);
// "×3", or nothing before the first run.
QString runCountText(qint64 runCount);
// The run's seconds as "12.4s"; nothing while it has not ended.
QString historyDurationText(const WorkflowExecution& execution);
// "12.4 seconds".
QString secondsText(double seconds);
// The abbreviated date and the short time.
QString startedText(const QDateTime& startedAt);
}  // namespace workflow_text

namespace workflow_forms {
// The creation sheet saves once it has a name and a step; a step is added once it has a
// name and a prompt. Blanks count as text.
bool canSave(const QString& name, const QList<WorkflowStep>& steps);
bool canAdd(const QString& name, const QString& prompt);
// The kinds whose system prompt can be edited.
bool takesSystemPrompt(WorkflowStepType type);
// A new workflow of the user's own: the standard symbol and colour, whatever the category.
Workflow newWorkflow(const QString& name, const QString& description, WorkflowCategory category,
                     const QList<WorkflowStep>& steps, const QDateTime& now);
// A template's copy: a new id, not a template, "<name> (Copy)", created now.
Workflow templateCopy(const Workflow& workflow, const QDateTime& now);
// The inputs with every empty key filled from the sample table.
QHash<QString, QString> withSampleInputs(const QStringList& keys, QHash<QString, QString> inputs);
// The Copy All text of a run: "## <step>\n\n<output>" per step with an output, joined by
// "\n\n---\n\n".
QString copyAllText(const WorkflowExecution& execution);
}  // namespace workflow_forms

// The templates by category, in the categories' order; a category without templates has
// no header.
class WorkflowCatalogueModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IsHeaderRole = Qt::UserRole + 1,
        NameRole,
        DescriptionRole,
        SymbolRole,
        ColorRole,
        StepsTextRole,
        IsTemplateRole,
    };
    explicit WorkflowCatalogueModel(WorkflowEngine& engine, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The template of a card row; nothing for a header.
    std::optional<Workflow> workflow(int row) const;
    // The category headers, in order.
    QList<WorkflowCategory> sections() const;

private:
    void reload();
    struct Row {
        WorkflowCategory category;
        std::optional<Workflow> workflow;  // none: the category's header
    };
    WorkflowEngine& m_engine;
    QList<Row> m_rows;
};

class UserWorkflowListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, SymbolRole, ColorRole, DetailRole, RunCountRole, IdRole };
    explicit UserWorkflowListModel(WorkflowEngine& engine, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    Workflow workflow(int row) const { return m_rows.value(row); }
    // The workflows at the rows as shown, each with its place in the engine's list, in
    // the order of the rows given: what deleting them removes.
    QList<std::pair<qsizetype, Workflow>> entries(const QList<int>& rows) const;

private:
    void reload();
    WorkflowEngine& m_engine;
    QList<Workflow> m_rows;
};

class ExecutionHistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, StatusTextRole, StatusColorRole, StartedTextRole, DurationTextRole };
    explicit ExecutionHistoryModel(WorkflowEngine& engine, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    WorkflowExecution execution(int row) const { return m_rows.value(row); }

private:
    void reload();
    WorkflowEngine& m_engine;
    QList<WorkflowExecution> m_rows;
};

// The steps of one workflow, numbered from 1. Editable: rows are removed and moved (also
// by dragging inside the view).
class WorkflowStepListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NumberRole = Qt::UserRole + 1, NameRole, KindTextRole, KindSymbolRole };
    explicit WorkflowStepListModel(QList<WorkflowStep> steps = {}, bool editable = false, QObject* parent = nullptr);

    const QList<WorkflowStep>& steps() const { return m_steps; }
    void setSteps(QList<WorkflowStep> steps);
    void append(const WorkflowStep& step);
    // Removes the rows (any order) and answers what stood there, with its row.
    QList<std::pair<int, WorkflowStep>> removeSteps(QList<int> rows);
    // Moves the row to stand before `destination` (the list move rule: an index of the
    // list before the move, count() for the end).
    bool moveStep(int row, int destination);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

Q_SIGNALS:
    void stepsChanged();

private:
    QList<WorkflowStep> m_steps;
    bool m_editable;
};
