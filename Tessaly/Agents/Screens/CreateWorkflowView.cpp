/*
 * Two dialogs that together build a new workflow. AddStepView collects one step and emits it, and
 * CreateWorkflowView appends it to its own step model, where steps can be reordered or deleted.
 * Nothing reaches the engine before save(), so cancelling drops the whole draft. In both dialogs
 * refresh() enables the confirming button from the form checks, and the confirming slot looks at
 * that button again before acting. Saving also records an undo step.
 */
#include "Tessaly/Agents/Screens/AgentWidgets.h"
#include "Tessaly/Agents/Screens/WorkflowViews.h"
#include "Tessaly/Agents/Screens/WorkflowWidgets.h"

#include "Tessaly/Agents/WorkflowEngine.h"
#include "Tessaly/Agents/WorkflowModels.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/EmptyState.h"
#include "Tessaly/Design/Screens/ScreenWindow.h"
#include "Tessaly/Design/Screens/WindowUndo.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ts::design;
using agent_ui::plainLabel;
using agent_ui::secondaryLabel;

namespace {

// Cancel on the left and the sheet's action on the right, as the title bar of a sheet.
QPushButton* sheetBar(QVBoxLayout* column, QDialog* sheet, const QString& title, const QString& action,
                      const QString& actionName) {
    // Only Cancel is wired here. The action button is returned unconnected, because each dialog
    // must check its input and hand over the result before it accepts.
    auto* bar = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    // Buttons in a dialog are auto-default, so a focused Cancel would answer Return. With that
    // off, Return is left to the action button, which is made the default below.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    bar->addWidget(cancel);
    bar->addStretch();
    bar->addWidget(plainLabel(title, TextStyle::headline));
    bar->addStretch();
    auto* confirm = new QPushButton(action);
    confirm->setObjectName(actionName);
    QFont font = confirm->font();
    font.setWeight(QFont::DemiBold);
    confirm->setFont(font);
    confirm->setDefault(true);
    bar->addWidget(confirm);
    column->addLayout(bar);
    return confirm;
}

QLabel* sectionHeader(const QString& text) {
    QLabel* l = plainLabel(text, TextStyle::caption, QFont::Bold);
    l->setContentsMargins(0, 10, 0, 0);
    return l;
}

}  // namespace

// ---- one step ---------------------------------------------------------------------------------

AddStepView::AddStepView(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AddStepView"));
    setWindowTitle(QStringLiteral("Add Step"));
    resize(480, 520);
    auto* column = new QVBoxLayout(this);
    m_add = sheetBar(column, this, QStringLiteral("Add Step"), QStringLiteral("Add"), QStringLiteral("add"));
    // Return typed in the multi-line editors starts a new line, so the action needs a key of its
    // own there.
    m_add->setShortcut(QKeySequence(QStringLiteral("Ctrl+Return")));
    connect(m_add, &QPushButton::clicked, this, &AddStepView::add);

    column->addWidget(sectionHeader(QStringLiteral("Step Info")));
    auto* form = new QFormLayout;
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("stepName"));
    form->addRow(QStringLiteral("Step Name"), m_name);
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("stepType"));
    // Each item carries the enum value as its data, and reading goes through currentData(). The
    // order of the items can therefore change without changing what is stored.
    for (WorkflowStepType type : ts::allCases<WorkflowStepType>())
        m_type->addItem(symbolIcon(ts::symbolName(type), brandPrimary(), 16), ts::rawValue(type), int(type));
    form->addRow(QStringLiteral("Type"), m_type);
    column->addLayout(form);

    column->addWidget(sectionHeader(QStringLiteral("Prompt")));
    m_prompt = new QPlainTextEdit;
    m_prompt->setObjectName(QStringLiteral("stepPrompt"));
    m_prompt->setMinimumHeight(100);
    // Tab moves on to the next field instead of typing a tab into the prompt.
    m_prompt->setTabChangesFocus(true);
    column->addWidget(m_prompt, 1);
    QLabel* footer =
        secondaryLabel(QStringLiteral("Use {variable_name} for inputs and {previous_output} for chaining."),
                       TextStyle::caption, palette());
    footer->setWordWrap(true);
    column->addWidget(footer);

    // Header and editor share one container, so refresh() can show or hide them together.
    m_systemSection = new QWidget;
    m_systemSection->setObjectName(QStringLiteral("systemPromptSection"));
    auto* system = new QVBoxLayout(m_systemSection);
    system->setContentsMargins(0, 0, 0, 0);
    system->addWidget(sectionHeader(QStringLiteral("System Prompt (Optional)")));
    m_system = new QPlainTextEdit;
    m_system->setObjectName(QStringLiteral("stepSystemPrompt"));
    m_system->setMinimumHeight(60);
    m_system->setTabChangesFocus(true);
    system->addWidget(m_system);
    column->addWidget(m_systemSection);

    // Name and prompt decide whether the step can be added, and the type decides whether the
    // system section shows. The system text affects neither, so it is not connected.
    connect(m_name, &QLineEdit::textChanged, this, &AddStepView::refresh);
    connect(m_prompt, &QPlainTextEdit::textChanged, this, &AddStepView::refresh);
    connect(m_type, &QComboBox::currentIndexChanged, this, &AddStepView::refresh);
    closeWithKeys(this);
    // The type's items were added before the connections were made, so the first state has to be
    // set by hand.
    refresh();
}

void AddStepView::refresh() {
    m_add->setEnabled(workflow_forms::canAdd(m_name->text(), m_prompt->toPlainText()));
    const auto type = static_cast<WorkflowStepType>(m_type->currentData().toInt());
    m_systemSection->setVisible(workflow_forms::takesSystemPrompt(type));
}

void AddStepView::add() {
    // The button's state holds the result of the form check. Testing it keeps a direct call to
    // add() under the same rule as a click.
    if (!m_add->isEnabled()) return;
    // The system text stays also when the chosen kind hides its editor.
    const WorkflowStep step =
        WorkflowStep::make(m_name->text(), static_cast<WorkflowStepType>(m_type->currentData().toInt()),
                           m_prompt->toPlainText(), m_system->toPlainText());
    // Sent before accept(), so the receiver has the step before the dialog closes.
    Q_EMIT stepAdded(step);
    accept();
}

// ---- a new workflow ---------------------------------------------------------------------------

CreateWorkflowView::CreateWorkflowView(WorkflowEngine& engine, QWidget* parent)
    : QDialog(parent), m_engine(engine), m_steps(new WorkflowStepListModel({}, true, this)) {
    setObjectName(QStringLiteral("CreateWorkflowView"));
    setWindowTitle(QStringLiteral("New Workflow"));
    resize(520, 620);
    auto* column = new QVBoxLayout(this);
    m_save = sheetBar(column, this, QStringLiteral("New Workflow"), QStringLiteral("Save"), QStringLiteral("save"));
    m_save->setShortcut(QKeySequence::Save);
    connect(m_save, &QPushButton::clicked, this, &CreateWorkflowView::save);

    column->addWidget(sectionHeader(QStringLiteral("Workflow Info")));
    auto* form = new QFormLayout;
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("workflowName"));
    form->addRow(QStringLiteral("Name"), m_name);
    m_description = new QLineEdit;
    m_description->setObjectName(QStringLiteral("workflowDescription"));
    form->addRow(QStringLiteral("Description"), m_description);
    m_category = new QComboBox;
    m_category->setObjectName(QStringLiteral("workflowCategory"));
    for (WorkflowCategory category : ts::allCases<WorkflowCategory>())
        m_category->addItem(symbolIcon(ts::symbolName(category), brandPrimary(), 16), ts::rawValue(category),
                            int(category));
    // Looks the default category up by its value, so it does not depend on its place in the list.
    m_category->setCurrentIndex(m_category->findData(int(WorkflowCategory::general)));
    form->addRow(QStringLiteral("Category"), m_category);
    column->addLayout(form);

    auto* stepsHead = new QHBoxLayout;
    stepsHead->addWidget(sectionHeader(QStringLiteral("Steps")));
    stepsHead->addStretch();
    m_count = secondaryLabel(QString(), TextStyle::caption, palette());
    m_count->setObjectName(QStringLiteral("stepCount"));
    stepsHead->addWidget(m_count);
    column->addLayout(stepsHead);

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("stepList"));
    m_list->setModel(m_steps);
    m_list->setItemDelegate(new workflow_ui::StepRowDelegate(false, m_list));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Dragging only reorders the steps within this list. The default action is a move, so a drop
    // does not leave a copy behind.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    auto* up = new QAction(QStringLiteral("Move Up"), m_list);
    up->setShortcut(QKeySequence(QStringLiteral("Alt+Up")));
    // The key works only while the list itself has the focus. In a wider context Alt+Down would
    // compete with the category box, where it opens the popup.
    up->setShortcutContext(Qt::WidgetShortcut);
    connect(up, &QAction::triggered, this, [this] {
        // A move is defined for a single row, so with no row or several rows selected the key does
        // nothing.
        if (const QList<int> rows = selectedRows(); rows.size() == 1) moveStep(rows[0], -1);
    });
    m_list->addAction(up);
    auto* down = new QAction(QStringLiteral("Move Down"), m_list);
    down->setShortcut(QKeySequence(QStringLiteral("Alt+Down")));
    down->setShortcutContext(Qt::WidgetShortcut);
    connect(down, &QAction::triggered, this, [this] {
        if (const QList<int> rows = selectedRows(); rows.size() == 1) moveStep(rows[0], 1);
    });
    m_list->addAction(down);
    auto* separator = new QAction(m_list);
    separator->setSeparator(true);
    m_list->addAction(separator);
    // The row's menu offers only the moves its row can make; the keys stay on.
    connect(m_list, &QListView::customContextMenuRequested, this, [this, up, down](const QPoint& at) {
        // Below the last row indexAt() is invalid and its row is -1, which turns both moves off.
        // With three steps, row 0 offers only Move Down and row 2 only Move Up.
        const int row = m_list->indexAt(at).row();
        up->setEnabled(row > 0);
        down->setEnabled(row >= 0 && row < m_steps->rowCount() - 1);
    });
    // Slots run in the order they were connected. The handler above sets the moves for the clicked
    // row, anything addDeleteAction() connects to the same signal runs next, and the handler below
    // turns both moves on again. Keep this order, since a disabled action does not answer its
    // shortcut.
    addDeleteAction(m_list, [this](const QList<int>& rows) { deleteSteps(rows); });
    connect(m_list, &QListView::customContextMenuRequested, this, [up, down] {
        up->setEnabled(true);
        down->setEnabled(true);
    });
    // The hint names the shortcut given to the Add Step button below, so the two must change
    // together.
    new EmptyStateLabel(
        m_list, [] { return emptyListText(QStringLiteral("steps"), QKeySequence(QStringLiteral("Ctrl+Shift+N"))); });
    column->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout;
    auto* add =
        new QPushButton(symbolIcon(QStringLiteral("plus.circle"), brandPrimary(), 16), QStringLiteral("Add Step"));
    add->setObjectName(QStringLiteral("addStep"));
    add->setAutoDefault(false);
    add->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    add->setToolTip(QStringLiteral("Add a step (Ctrl+Shift+N)"));
    connect(add, &QPushButton::clicked, this, &CreateWorkflowView::openAddStep);
    buttons->addWidget(add);
    buttons->addStretch();
    for (const auto& [name, symbol, by] :
         {std::tuple{"moveStepUp", "chevron.up", -1}, {"moveStepDown", "chevron.down", 1}}) {
        auto* b = new QPushButton(symbolIcon(QString::fromLatin1(symbol), brandPrimary(), 16),
                                  by < 0 ? QStringLiteral("Move Up") : QStringLiteral("Move Down"));
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        // The capture makes a copy, because the button is clicked long after the loop's own value
        // is gone.
        connect(b, &QPushButton::clicked, this, [this, by = by] {
            if (const QList<int> rows = selectedRows(); rows.size() == 1) moveStep(rows[0], by);
        });
        buttons->addWidget(b);
    }
    column->addLayout(buttons);

    // Only the name and the steps count for saving, so description and category are not watched.
    connect(m_name, &QLineEdit::textChanged, this, &CreateWorkflowView::refresh);
    connect(m_steps, &WorkflowStepListModel::stepsChanged, this, &CreateWorkflowView::refresh);
    closeWithKeys(this);
    refresh();
}

void CreateWorkflowView::refresh() {
    m_save->setEnabled(workflow_forms::canSave(m_name->text(), m_steps->steps()));
    m_count->setText(QString::number(m_steps->rowCount()));
}

QList<int> CreateWorkflowView::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : m_list->selectionModel()->selectedRows()) rows << i.row();
    return rows;
}

void CreateWorkflowView::openAddStep() {
    // A step dialog that is already open is brought to the front instead of opening a second one.
    if (m_addStep && m_addStep->isVisible()) {
        m_addStep->raise();
        return;
    }
    m_addStep = new AddStepView(this);
    // The dialog is deleted when it closes, so each new step starts from an empty form.
    m_addStep->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_addStep, &AddStepView::stepAdded, this, [this](const WorkflowStep& step) { m_steps->append(step); });
    // open() returns at once, so the step arrives later through the signal connected above and not
    // as a result here.
    m_addStep->open();
}

void CreateWorkflowView::deleteSteps(const QList<int>& rows) { m_steps->removeSteps(rows); }

void CreateWorkflowView::moveStep(int row, int by) {
    const int target = row + by;
    // The first step cannot go up nor the last one down; such a request is dropped.
    if (target < 0 || target >= m_steps->rowCount()) return;
    // The destination is a gap counted before the step is taken out, so a move down has to point
    // past the neighbour. With steps A, B, C, moving A down gives target 1 and passes 2, the gap
    // before C, for B, A, C. Moving C up passes 1.
    m_steps->moveStep(row, by < 0 ? target : target + 1);
    // The moved step stays current, so pressing the key again carries the same step further.
    m_list->setCurrentIndex(m_steps->index(target));
}

void CreateWorkflowView::save() {
    if (!m_save->isEnabled()) return;
    // Built once and then used for both the insert and the redo, so a redone workflow keeps its id
    // and a further undo still finds it.
    const Workflow workflow = workflow_forms::newWorkflow(
        m_name->text(), m_description->text(), static_cast<WorkflowCategory>(m_category->currentData().toInt()),
        m_steps->steps(), QDateTime::currentDateTimeUtc());
    m_engine.insertWorkflow(workflow);
    // The change is recorded on the parent when there is one, because this dialog is about to
    // close. The two functions capture the id and the workflow by value, so they do not depend on
    // the dialog's fields when they run later.
    recordStoreChange(
        parentWidget() ? parentWidget() : this, QStringLiteral("New Workflow"), m_engine,
        [id = workflow.id](WorkflowEngine& engine) { engine.deleteWorkflows(id); },
        [workflow](WorkflowEngine& engine) { engine.insertWorkflow(workflow); });
    accept();
}
