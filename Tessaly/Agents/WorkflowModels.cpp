/*
 * Turns the engine's lists into rows for the workflow screens, and holds the text and form rules
 * those screens share. The three models over the engine keep their own copy of the rows: they fill
 * it once when built, then again inside a model reset at each change signal, so a view reads from
 * the copy and not from the engine's list. The step list does not use the engine. It owns its
 * steps, edits them between the begin and end calls that Qt requires, and emits stepsChanged once
 * the rows are consistent again.
 */
#include "Tessaly/Agents/WorkflowModels.h"

#include "System/Foundation/Formatters.h"
#include "Tessaly/Agents/WorkflowEngine.h"
#include "Tessaly/Documents/TemplateSampleValues.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace workflow_text {

QString stepsText(qsizetype count) { return QString::number(count) + QStringLiteral(" steps"); }

QString stepsAndCategoryText(const Workflow& workflow) {
    return stepsText(workflow.steps.size()) + QStringLiteral(" \u2022 ") + ts::rawValue(workflow.category);
}

QString runCountText(qint64 runCount) {
    // Zero and negative counts give an empty string, while a single run already shows as "×1".
    return runCount >= 1 ? QStringLiteral("\u00D7") + QString::number(runCount) : QString();
}

QString historyDurationText(const WorkflowExecution& execution) {
    if (!execution.completedAt) return {};
    // The division by 1000.0 keeps the fraction that whole seconds would lose: 12430 ms becomes
    // 12.43 and is shown as "12.4s".
    const double seconds = double(execution.startedAt.msecsTo(*execution.completedAt)) / 1000.0;
    return QString::asprintf("%.1fs", seconds);
}

QString secondsText(double seconds) { return QString::asprintf("%.1f seconds", seconds); }

QString startedText(const QDateTime& startedAt) {
    return ts::Formatters::dateTime(startedAt, ts::DateStyle::Abbreviated, ts::TimeStyle::Short);
}

}  // namespace workflow_text

namespace workflow_forms {

bool canSave(const QString& name, const QList<WorkflowStep>& steps) { return !name.isEmpty() && !steps.isEmpty(); }

bool canAdd(const QString& name, const QString& prompt) { return !name.isEmpty() && !prompt.isEmpty(); }

bool takesSystemPrompt(WorkflowStepType type) {
    return type == WorkflowStepType::aiGenerate || type == WorkflowStepType::aiAnalyze ||
           type == WorkflowStepType::aiTransform;
}

Workflow newWorkflow(const QString& name, const QString& description, WorkflowCategory category,
                     const QList<WorkflowStep>& steps, const QDateTime& now) {
    Workflow w;
    w.name = name;
    w.description = description;
    w.category = category;
    w.steps = steps;
    w.createdAt = now;
    return w;
}

Workflow templateCopy(const Workflow& workflow, const QDateTime& now) {
    // Whatever is not set below, the steps included, is carried over from the source workflow.
    Workflow copy = workflow;
    // The copy needs its own id because the engine deletes by id: with a shared one, deleting the
    // copy would remove the template too.
    copy.id = QUuid::createUuid();
    copy.isTemplate = false;
    copy.name = workflow.name + QStringLiteral(" (Copy)");
    copy.createdAt = now;
    return copy;
}

QHash<QString, QString> withSampleInputs(const QStringList& keys, QHash<QString, QString> inputs) {
    // A missing key and a key with an empty value are both filled, since value() gives an empty
    // string for either. Text already entered stays, even if it is only blanks, and entries
    // outside the key list are left alone. The hash is taken by value, so the caller's own inputs
    // do not change.
    for (const QString& key : keys)
        if (inputs.value(key).isEmpty()) inputs.insert(key, TemplateSampleValues::workflowInputSample(key));
    return inputs;
}

QString copyAllText(const WorkflowExecution& execution) {
    QStringList blocks;
    // A step without an output is skipped together with its heading, but an output that is present
    // and empty still gets its heading. With outputs "x" for A, none for B and "y" for C, the text
    // holds A and C with one separator between them. A run without outputs gives an empty string.
    for (const StepResult& r : execution.stepResults)
        if (r.output) blocks << QStringLiteral("## ") + r.stepName + QStringLiteral("\n\n") + *r.output;
    return blocks.join(QStringLiteral("\n\n---\n\n"));
}

}  // namespace workflow_forms

// ---- templates --------------------------------------------------------------------------------

WorkflowCatalogueModel::WorkflowCatalogueModel(WorkflowEngine& engine, QObject* parent)
    : QAbstractListModel(parent), m_engine(engine) {
    connect(&m_engine, &WorkflowEngine::workflowsChanged, this, &WorkflowCatalogueModel::reload);
    // The signal only reports later changes, so the first rows have to be fetched here.
    reload();
}

void WorkflowCatalogueModel::reload() {
    beginResetModel();
    m_rows.clear();
    const QList<Workflow> templates = m_engine.templates();
    // One pass over the templates per category gives the grouping: the outer loop fixes the order
    // of the groups, and the inner one keeps the engine's order within each group. The header is
    // added only when the first match turns up, so a category without templates leaves no row. Two
    // templates in one category and one in another make five rows.
    for (WorkflowCategory category : ts::allCases<WorkflowCategory>()) {
        bool headed = false;
        for (const Workflow& w : templates) {
            if (w.category != category) continue;
            if (!headed) m_rows.append(Row{category, std::nullopt});
            headed = true;
            m_rows.append(Row{category, w});
        }
    }
    endResetModel();
}

int WorkflowCatalogueModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

Qt::ItemFlags WorkflowCatalogueModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Headers stay enabled but cannot be selected, so a selection in the view holds only template
    // rows.
    return m_rows[index.row()].workflow ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

QVariant WorkflowCatalogueModel::data(const QModelIndex& index, int role) const {
    // Rejects an index that is out of range or has a parent, as the list is flat; the row lookup
    // below relies on it.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row& row = m_rows[index.row()];
    if (!row.workflow) {
        switch (role) {
        case Qt::DisplayRole:
        case NameRole: return ts::rawValue(row.category);
        case SymbolRole: return ts::symbolName(row.category);
        case IsHeaderRole: return true;
        default: return {};
        }
    }
    const Workflow& w = *row.workflow;
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return w.name;
    case Qt::ToolTipRole:
    case DescriptionRole: return w.description;
    case SymbolRole: return w.icon;
    case ColorRole: return w.displayColor();
    case StepsTextRole: return workflow_text::stepsText(w.steps.size());
    case IsTemplateRole: return w.isTemplate;
    case IsHeaderRole: return false;
    default: return {};
    }
}

std::optional<Workflow> WorkflowCatalogueModel::workflow(int row) const {
    if (row < 0 || row >= m_rows.size()) return std::nullopt;
    return m_rows[row].workflow;
}

QList<WorkflowCategory> WorkflowCatalogueModel::sections() const {
    QList<WorkflowCategory> out;
    // Each category has at most one header, so none is repeated here.
    for (const Row& r : m_rows)
        if (!r.workflow) out << r.category;
    return out;
}

// ---- the user's workflows ---------------------------------------------------------------------

UserWorkflowListModel::UserWorkflowListModel(WorkflowEngine& engine, QObject* parent)
    : QAbstractListModel(parent), m_engine(engine) {
    connect(&m_engine, &WorkflowEngine::workflowsChanged, this, &UserWorkflowListModel::reload);
    reload();
}

void UserWorkflowListModel::reload() {
    beginResetModel();
    m_rows = m_engine.userWorkflows();
    endResetModel();
}

int UserWorkflowListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant UserWorkflowListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Workflow& w = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return w.name;
    case Qt::ToolTipRole: return w.description;
    case SymbolRole: return w.icon;
    case ColorRole: return w.displayColor();
    case DetailRole: return workflow_text::stepsAndCategoryText(w);
    case RunCountRole: return workflow_text::runCountText(w.runCount);
    case IdRole: return w.id;
    default: return {};
    }
}

// Rows refer to this model's copy, while the positions returned refer to the engine's full list,
// which also holds the templates. The id links the two: row 0 here may be position 16 there. These
// positions fit insertWorkflow, which can put a deleted workflow back in its place. Rows out of
// range, and workflows the engine no longer has, are left out.
QList<std::pair<qsizetype, Workflow>> UserWorkflowListModel::entries(const QList<int>& rows) const {
    QList<std::pair<qsizetype, Workflow>> out;
    const QList<Workflow>& all = m_engine.workflows();
    for (int row : rows) {
        if (row < 0 || row >= m_rows.size()) continue;
        const QUuid id = m_rows[row].id;
        const auto it = std::find_if(all.cbegin(), all.cend(), [&](const Workflow& w) { return w.id == id; });
        if (it != all.cend()) out.append({it - all.cbegin(), *it});
    }
    return out;
}

// ---- history ----------------------------------------------------------------------------------

ExecutionHistoryModel::ExecutionHistoryModel(WorkflowEngine& engine, QObject* parent)
    : QAbstractListModel(parent), m_engine(engine) {
    connect(&m_engine, &WorkflowEngine::historyChanged, this, &ExecutionHistoryModel::reload);
    reload();
}

void ExecutionHistoryModel::reload() {
    beginResetModel();
    // The engine hands out a reference to its live list, so it is copied: the rows a view was told
    // about then stay valid until the next reset.
    m_rows = m_engine.executionHistory();
    endResetModel();
}

int ExecutionHistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ExecutionHistoryModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const WorkflowExecution& e = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return e.workflowName;
    case StatusTextRole: return ts::rawValue(e.status);
    case StatusColorRole: return statusColor(e.status);
    case StartedTextRole: return workflow_text::startedText(e.startedAt);
    case DurationTextRole: return workflow_text::historyDurationText(e);
    default: return {};
    }
}

// ---- steps ------------------------------------------------------------------------------------

namespace {
const QString kStepMime = QStringLiteral("application/x-tessaly-workflow-step-row");
}

WorkflowStepListModel::WorkflowStepListModel(QList<WorkflowStep> steps, bool editable, QObject* parent)
    : QAbstractListModel(parent), m_steps(std::move(steps)), m_editable(editable) {}

void WorkflowStepListModel::setSteps(QList<WorkflowStep> steps) {
    beginResetModel();
    m_steps = std::move(steps);
    endResetModel();
    Q_EMIT stepsChanged();
}

void WorkflowStepListModel::append(const WorkflowStep& step) {
    beginInsertRows({}, int(m_steps.size()), int(m_steps.size()));
    m_steps.append(step);
    // Only the end of the list grows, so no existing step changes its number and no dataChanged is
    // needed.
    endInsertRows();
    Q_EMIT stepsChanged();
}

// Duplicates are dropped, and rows are removed from the highest down so that the lower ones still
// point at the right steps. Prepending turns the result back into ascending order, with rows as
// they were before the removal. For {3, 1, 3} in a list of five, row 3 goes first, then row 1, and
// the answer lists 1 before 3. Putting the steps back in that order restores the list.
QList<std::pair<int, WorkflowStep>> WorkflowStepListModel::removeSteps(QList<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<std::pair<int, WorkflowStep>> removed;
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const int row = *it;
        if (row < 0 || row >= m_steps.size()) continue;
        beginRemoveRows({}, row, row);
        removed.prepend({row, m_steps.takeAt(row)});
        endRemoveRows();
    }
    // Numbers follow the positions.
    if (!m_steps.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_steps.size()) - 1), {NumberRole});
    if (!removed.isEmpty()) Q_EMIT stepsChanged();
    return removed;
}

bool WorkflowStepListModel::moveStep(int row, int destination) {
    if (row < 0 || row >= m_steps.size() || destination < 0 || destination > m_steps.size()) return false;
    // Both destinations would leave the step where it is, and Qt does not allow beginMoveRows for
    // them.
    if (destination == row || destination == row + 1) return false;
    beginMoveRows({}, row, row, {}, destination);
    // Qt counts the destination in the list before the move, but QList::move wants the final
    // index, which is one less when moving down because the step leaves a gap above. Moving row 0
    // of A, B, C to destination 2 calls move(0, 1) and gives B, A, C.
    m_steps.move(row, destination > row ? destination - 1 : destination);
    endMoveRows();
    Q_EMIT dataChanged(index(0), index(int(m_steps.size()) - 1), {NumberRole});
    Q_EMIT stepsChanged();
    return true;
}

int WorkflowStepListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_steps.size());
}

QVariant WorkflowStepListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const WorkflowStep& s = m_steps[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return s.name;
    // The number is derived from the position and not stored, so removing or moving steps has to
    // announce this role for the rows that remain.
    case NumberRole: return index.row() + 1;
    case KindTextRole: return ts::rawValue(s.type);
    case KindSymbolRole: return ts::symbolName(s.type);
    default: return {};
    }
}

Qt::ItemFlags WorkflowStepListModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags base = QAbstractListModel::flags(index);
    if (!m_editable) return base;
    // Steps can be dragged but do not accept drops themselves; only the invalid root index does. A
    // drop therefore lands between rows or after the last one, not on a step.
    return index.isValid() ? base | Qt::ItemIsDragEnabled : base | Qt::ItemIsDropEnabled;
}

QStringList WorkflowStepListModel::mimeTypes() const { return {kStepMime}; }

QMimeData* WorkflowStepListModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    // The payload is the row number as decimal text, taken from the first index alone, so one drag
    // moves one step. The caller takes ownership of the returned object.
    data->setData(kStepMime, QByteArray::number(indexes.first().row()));
    return data;
}

bool WorkflowStepListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                         const QModelIndex& parent) {
    if (!m_editable || action != Qt::MoveAction || !data || !data->hasFormat(kStepMime)) return false;
    bool ok = false;
    const int from = data->data(kStepMime).toInt(&ok);
    if (!ok) return false;
    // Qt passes row -1 when the drop is not between two rows. The step then goes before the
    // parent's row if there is one, otherwise to the end: in a list of three, a drop on the empty
    // area gives destination 3. moveStep checks the range of both numbers.
    const int to = row >= 0 ? row : parent.isValid() ? parent.row() : int(m_steps.size());
    moveStep(from, to);
    // The move is made here: the view must not remove the dragged row afterwards.
    return false;
}
