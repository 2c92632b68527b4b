/*
 * Lays out the budget page and keeps it in step with the plan store. The constructor builds the
 * sections, hands the line and goal models one shared apply callback, and connects the store's
 * change signal to refresh. An edit of the income or the method copies the stored plan, alters one
 * field and goes through apply, which writes the store and records the undo step. Refresh runs the
 * other way: it reads plan, spending, bills and time, computes the figures once and spreads them
 * over labels, bars, warnings and line models. The store is held weakly, so the methods that use
 * it first check that it still exists.
 */
#include "Tessaly/Organizer/Screens/BudgetPlannerView.h"

#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Organizer/BudgetPlannerModels.h"
#include "Tessaly/Organizer/Screens/MoneyRows.h"
#include "Tessaly/Secretary/ExpenseTracker.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using namespace ts::design;
using BudgetPlannerEngine::formatCurrency;

namespace {

// The order matters: the constructor creates the progress bars in this order, and refresh pairs
// them by index with the computed buckets. A different order here would put figures under the
// wrong bucket name.
constexpr BudgetBucket buckets[] = {BudgetBucket::needs, BudgetBucket::wants, BudgetBucket::savings};

// The key becomes part of object names such as "lines_needs", so changing a key renames those
// widgets for whatever looks them up or styles them. The empty result is reached only for a value
// outside the three cases.
QString bucketKey(BudgetBucket bucket) {
    switch (bucket) {
    case BudgetBucket::needs: return QStringLiteral("needs");
    case BudgetBucket::wants: return QStringLiteral("wants");
    case BudgetBucket::savings: return QStringLiteral("savings");
    }
    return {};
}

// Colours a label through WindowText and a progress bar through Highlight, so one function serves
// both. The text role gets a readable variant of the colour, while the bar gets the colour itself.
// The name is also kept as a dynamic property, which lets the chosen tint be read back from the
// widget.
void tint(QWidget* widget, const QString& colorName) {
    widget->setProperty("tint", colorName);
    QPalette palette = widget->palette();
    const QColor color = money_ui::designColor(colorName, palette);
    palette.setColor(QPalette::WindowText, readableText(color, palette));
    palette.setColor(QPalette::Highlight, color);
    widget->setPalette(palette);
}

// Spent texts in red over their plan; plans edited right-aligned.
class LineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call comes first because it fills the option from the model; the font and text
    // colour set afterwards then win for the spent column. The other columns keep what the base
    // gave them.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() != BudgetLinesModel::SpentColumn) return;
        option->font = textStyleFont(TextStyle::caption);
        const QColor color = index.data(BudgetLinesModel::OverRole).toBool()
                                 ? readableText(systemRed(), option->palette)
                                 : secondaryLabel(option->palette);
        option->palette.setColor(QPalette::Text, color);
    }
    // The base picks the editor from the type of the edit value. Just a line edit is named and
    // styled here; the cast gives null for anything else, and that editor is returned as it came.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* field = qobject_cast<QLineEdit*>(editor)) {
            field->setObjectName(index.column() == BudgetLinesModel::PlanColumn ? QStringLiteral("linePlanEditor")
                                                                                : QStringLiteral("lineNameEditor"));
            if (index.column() == BudgetLinesModel::PlanColumn) {
                field->setAlignment(Qt::AlignRight);
                field->setPlaceholderText(QStringLiteral("Plan"));
            } else {
                field->setPlaceholderText(QStringLiteral("Name"));
            }
        }
        return editor;
    }
};

// A goal's bar under its amounts, and its stepper.
class GoalDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The normal cell is painted first and the bar goes on top of it, close to the lower edge. In
    // a cell 150 wide the track is 142 wide, so a fraction of 0.25 fills 35.5. The fraction is
    // used as it comes, so the model has to keep it between 0 and 1 for the fill to stay inside
    // the track.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (index.column() != SavingsGoalsModel::ProgressColumn) return;
        const double fraction = index.data(SavingsGoalsModel::FractionRole).toDouble();
        const QRectF track(option.rect.left() + 4, option.rect.bottom() - 7, option.rect.width() - 8, 4);
        // Save and restore keep the pen, brush and antialiasing from leaking into the cells
        // painted next with the same painter.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(secondaryLabel(option.palette).lighter(160));
        painter->drawRoundedRect(track, 2, 2);
        painter->setBrush(brandPrimary());
        painter->drawRoundedRect(QRectF(track.left(), track.top(), track.width() * fraction, track.height()), 2, 2);
        painter->restore();
    }
    // The limits are set here, before setEditorData puts the value in, because a spin box clamps
    // what it is given to its range. With the default maximum of 99.99, a saved amount of 250
    // would be cut down.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* stepper = new QDoubleSpinBox(parent);
        stepper->setObjectName(QStringLiteral("goalSavedEditor"));
        stepper->setDecimals(0);
        stepper->setRange(0, index.data(SavingsGoalsModel::MaximumRole).toDouble());
        stepper->setSingleStep(index.data(SavingsGoalsModel::StepRole).toDouble());
        stepper->setPrefix(QStringLiteral("Saved: "));
        return stepper;
    }
    // The unchecked cast here and in setModelData holds because createEditor returns a
    // QDoubleSpinBox for each cell. A second editor type there would need a check in both.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QDoubleSpinBox*>(editor)->setValue(index.data(Qt::EditRole).toDouble());
    }
    // Passes on the number and not the shown text, so the "Saved: " prefix stays out of the model.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QDoubleSpinBox*>(editor)->value(), Qt::EditRole);
    }
};

// Builds a table that never scrolls by itself: it is made as tall as its rows, and the page around
// it scrolls. The delegate is parented to the view because setItemDelegate takes no ownership. The
// model's lifetime stays with the caller.
QTableView* table(const QString& name, QAbstractItemModel* model, QStyledItemDelegate* delegate) {
    auto* view = new QTableView;
    view->setObjectName(name);
    view->setModel(model);
    delegate->setParent(view);
    view->setItemDelegate(delegate);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setShowGrid(false);
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->verticalHeader()->setDefaultSectionSize(34);
    // Three rows of 34 give a height of 3 * 34 + 2 = 104. An empty table is hidden, as it would
    // otherwise leave a thin strip.
    const auto fit = [view] {
        view->setFixedHeight(view->model()->rowCount() * view->verticalHeader()->defaultSectionSize() + 2);
        view->setVisible(view->model()->rowCount() > 0);
    };
    // The height follows model resets alone, so a model used here must reset when its row count
    // changes. Rows inserted or removed by finer signals would leave the height as it was.
    QObject::connect(model, &QAbstractItemModel::modelReset, view, fit);
    fit();
    return view;
}

// A template because the line model and the goal model are used here just through a deleteRows
// method of the same shape. The selected rows go over in one call, so the model can handle them as
// one change.
template <typename Model>
void deletableRows(QTableView* view, Model* model, QWidget*) {
    ts::design::addDeleteAction(view, [model](const QList<int>& rows) { model->deleteRows(rows); });
}

// Returns the card and hands its layout back through rows. The constructor reuses one rows pointer
// for its sections, so widgets added to it land in the card made last; a section must be filled
// before the next one is created.
QWidget* sectionBox(const QString& objectName, QVBoxLayout** rows, const QString& header = {}) {
    auto* box = new TSCard(12);
    box->setObjectName(objectName);
    *rows = new QVBoxLayout(box);
    (*rows)->setContentsMargins(0, 0, 0, 0);
    if (!header.isEmpty()) (*rows)->addWidget(money_ui::headerLabel(header));
    return box;
}

// Hands the value label back for refresh to fill. The name label is handed back just on request,
// for a row whose name is tinted along with its value.
QWidget* valueRow(const QString& name, QLabel** value, const QString& valueName, QLabel** nameLabel = nullptr) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    auto* label = new QLabel(name);
    line->addWidget(label, 1);
    *value = new QLabel;
    (*value)->setObjectName(valueName);
    line->addWidget(*value);
    if (nameLabel) *nameLabel = label;
    return row;
}

}  // namespace

// The clock is left empty on purpose of the fallback in now(), which then reads the system time.
// The expense tracker is passed as the object whose changed() signal triggers a refresh, since the
// spending function itself announces nothing.
BudgetPlannerView::BudgetPlannerView(QWidget* parent)
    : BudgetPlannerView(BudgetPlanStore::shared(),
                        {[](const QDateTime& now) { return BudgetPlannerEngine::monthSpending(now); },
                         [](const QDateTime& now) { return BudgetPlannerEngine::billsDueThisMonth(now); },
                         {},
                         &ExpenseTracker::shared()},
                        parent) {}

BudgetPlannerView::BudgetPlannerView(BudgetPlanStore& store, Sources sources, QWidget* parent)
    : QWidget(parent), m_store(&store), m_sources(std::move(sources)) {
    setObjectName(QStringLiteral("BudgetPlannerView"));
    // The models keep this callback, so it holds the view through a QPointer: a call that arrives
    // once the view is gone does nothing instead of reaching a dead object.
    const budget_models::Apply applyPlan = [guard = QPointer<BudgetPlannerView>(this)](const MonthlyBudget& plan,
                                                                                       const QString& text) {
        if (guard) guard->apply(plan, text);
    };
    QVBoxLayout* column = money_ui::scrollingPage(this, QStringLiteral("Budget Planner"), 12);
    QVBoxLayout* rows = nullptr;

    // Plan settings.
    QWidget* settings = sectionBox(QStringLiteral("planSection"), &rows);
    auto* form = new QFormLayout;
    m_income = new QLineEdit;
    m_income->setObjectName(QStringLiteral("incomeField"));
    m_income->setPlaceholderText(QStringLiteral("0"));
    m_income->setAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Monthly take-home income"), m_income);
    m_method = new QComboBox;
    m_method->setObjectName(QStringLiteral("methodPicker"));
    // The method's number travels as item data. Both refresh and the change handler go by that
    // data, so the items can be reordered without changing which method is stored.
    for (const BudgetMethod method : ts::allCases<BudgetMethod>())
        m_method->addItem(ts::displayText(method), int(method));
    form->addRow(QStringLiteral("Method"), m_method);
    rows->addLayout(form);
    m_methodFooter = money_ui::captionLabel({}, QStringLiteral("methodFooter"));
    rows->addWidget(m_methodFooter);
    column->addWidget(settings);

    // This month.
    m_thisMonth = sectionBox(QStringLiteral("thisMonthSection"), &rows, QStringLiteral("This month"));
    rows->addWidget(valueRow(QStringLiteral("Spent so far"), &m_spent, QStringLiteral("spentSoFar")));
    QWidget* safeRow =
        valueRow(QStringLiteral("Safe to spend per day"), &m_safe, QStringLiteral("safePerDay"), &m_safeName);
    QFont bold = m_safe->font();
    bold.setBold(true);
    m_safe->setFont(bold);
    m_safeName->setFont(bold);
    rows->addWidget(safeRow);
    m_notAssignedRow = valueRow(QStringLiteral("Not yet assigned"), &m_notAssigned, QStringLiteral("notAssigned"));
    rows->addWidget(m_notAssignedRow);
    for (const BudgetBucket bucket : buckets) {
        auto* progress = new QWidget;
        progress->setObjectName(QStringLiteral("bucketProgress_") + bucketKey(bucket));
        auto* stack = new QVBoxLayout(progress);
        stack->setContentsMargins(0, 4, 0, 0);
        stack->setSpacing(4);
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(ts::displayText(bucket)), 1);
        auto* amounts = money_ui::captionLabel({}, QStringLiteral("bucketAmounts_") + bucketKey(bucket));
        line->addWidget(amounts);
        stack->addLayout(line);
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("bucketBar_") + bucketKey(bucket));
        // A progress bar holds whole numbers, so the range of 1000 gives steps of a tenth of a
        // percent.
        bar->setRange(0, 1000);
        bar->setTextVisible(false);
        bar->setMaximumHeight(6);
        stack->addWidget(bar);
        rows->addWidget(progress);
        // These two lists grow together, one entry per bucket, because refresh uses the same index
        // for both.
        m_bucketAmounts << amounts;
        m_bucketBars << bar;
    }
    column->addWidget(m_thisMonth);

    // Warnings.
    m_warnings = sectionBox(QStringLiteral("warningsSection"), &m_warningRows);
    column->addWidget(m_warnings);

    // The buckets' lines.
    for (const BudgetBucket bucket : buckets) {
        QWidget* section =
            sectionBox(QStringLiteral("bucketSection_") + bucketKey(bucket), &rows, ts::displayText(bucket));
        // The model is owned by the view and receives the apply callback, so that a line edit can
        // take the same store and undo path as the fields above.
        auto* model = new BudgetLinesModel(store, bucket, applyPlan, this);
        QTableView* view = table(QStringLiteral("lines_") + bucketKey(bucket), model, new LineDelegate);
        view->horizontalHeader()->setSectionResizeMode(BudgetLinesModel::NameColumn, QHeaderView::Stretch);
        view->horizontalHeader()->setSectionResizeMode(BudgetLinesModel::SpentColumn, QHeaderView::ResizeToContents);
        view->setColumnWidth(BudgetLinesModel::PlanColumn, 110);
        deletableRows(view, model, this);
        rows->addWidget(view);
        auto* add = new QPushButton(symbolIcon(QStringLiteral("plus"), brandPrimary()), QStringLiteral("Add line"));
        add->setObjectName(QStringLiteral("addLine_") + bucketKey(bucket));
        add->setFlat(true);
        connect(add, &QPushButton::clicked, model, &BudgetLinesModel::addLine);
        rows->addWidget(add, 0, Qt::AlignLeft);
        column->addWidget(section);
        m_lines << model;
        m_lineTables << view;
    }

    // Unmatched spending.
    m_unmatched = sectionBox(QStringLiteral("unmatchedSection"), &rows);
    rows->addWidget(valueRow(QStringLiteral("Other spending (no matching line)"), &m_unmatchedAmount,
                             QStringLiteral("unmatchedSpending")));
    rows->addWidget(
        money_ui::captionLabel(QStringLiteral("Name lines after what you buy (e.g. “Groceries”) or add "
                                              "keywords so spending is matched automatically.")));
    column->addWidget(m_unmatched);

    // Savings goals.
    QWidget* goals = sectionBox(QStringLiteral("goalsSection"), &rows, QStringLiteral("Savings goals"));
    // The goals model gets the clock function itself and not now(), so with the default sources it
    // receives an empty function.
    m_goals = new SavingsGoalsModel(store, applyPlan, m_sources.clock, this);
    m_goalTable = table(QStringLiteral("goalsTable"), m_goals, new GoalDelegate);
    m_goalTable->verticalHeader()->setDefaultSectionSize(40);
    m_goalTable->horizontalHeader()->setSectionResizeMode(SavingsGoalsModel::PlanColumn, QHeaderView::Stretch);
    m_goalTable->setColumnWidth(SavingsGoalsModel::NameColumn, 140);
    m_goalTable->setColumnWidth(SavingsGoalsModel::ProgressColumn, 150);
    m_goalTable->setColumnWidth(SavingsGoalsModel::SavedColumn, 130);
    deletableRows(m_goalTable, m_goals, this);
    rows->addWidget(m_goalTable);
    auto* addGoal = new QPushButton(symbolIcon(QStringLiteral("plus"), brandPrimary()), QStringLiteral("Add a goal"));
    addGoal->setObjectName(QStringLiteral("addGoalButton"));
    addGoal->setFlat(true);
    connect(addGoal, &QPushButton::clicked, m_goals, &SavingsGoalsModel::addGoal);
    rows->addWidget(addGoal, 0, Qt::AlignLeft);
    column->addWidget(goals);
    column->addStretch();

    // The income is committed when editing ends, by Return or by leaving the field. Committing at
    // each keystroke would store half-typed amounts and fill the undo stack.
    connect(m_income, &QLineEdit::editingFinished, this, &BudgetPlannerView::commitIncome);
    // Connected after the items were added: the first addItem moves the index from -1 to 0, which
    // would otherwise count as the user choosing the first method.
    connect(m_method, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_store) return;
        MonthlyBudget plan = m_store->budget();
        const auto method = static_cast<BudgetMethod>(m_method->currentData().toInt());
        if (plan.method == method) return;
        plan.method = method;
        apply(plan, QStringLiteral("Change Method"));
    });
    // A successful apply does not call refresh itself; the page is brought up to date through this
    // signal, as it is for changes made elsewhere.
    connect(&store, &OrganizerStore::changed, this, &BudgetPlannerView::refresh);
    // The string form is needed because the source is a plain QObject, whose type declares no
    // changed() signal to point at. The names are therefore matched at run time, and refresh has
    // to stay a slot.
    if (m_sources.spendingStore) connect(m_sources.spendingStore, SIGNAL(changed()), this, SLOT(refresh()));
    refresh();
}

QDateTime BudgetPlannerView::now() const {
    return m_sources.clock ? m_sources.clock() : QDateTime::currentDateTimeUtc();
}

BudgetLinesModel* BudgetPlannerView::linesModel(BudgetBucket bucket) const {
    for (BudgetLinesModel* model : m_lines)
        if (model->bucket() == bucket) return model;
    return nullptr;
}

// Writes the whole plan and records it for undo. If nothing changed or the store refuses the plan,
// no undo step is made, and refresh puts the stored values back into the widgets. The undo
// closures hold full copies of both plans: after a change of income from 3000 to 3200, undo writes
// back the entire earlier plan, not just the income.
void BudgetPlannerView::apply(const MonthlyBudget& plan, const QString& text) {
    if (!m_store) return;
    const MonthlyBudget before = m_store->budget();
    if (before == plan || !m_store->setBudget(plan)) {
        refresh();
        return;
    }
    recordStoreChange(
        this, text, *m_store, [before](BudgetPlanStore& s) { s.setBudget(before); },
        [plan](BudgetPlanStore& s) { s.setBudget(plan); });
}

// A blank field means an income of 0. Text that cannot be read leaves the copied plan unchanged,
// so apply finds it equal to the stored one and records nothing.
void BudgetPlannerView::commitIncome() {
    if (!m_store) return;
    const std::optional<double> income = BudgetPlannerFigures::parseAmount(m_income->text());
    MonthlyBudget plan = m_store->budget();
    if (m_income->text().trimmed().isEmpty())
        plan.income = 0;
    else if (income)
        plan.income = *income;
    // A text that is no amount gives way to the stored one.
    apply(plan, QStringLiteral("Change Income"));
    refresh();
}

// Recomputes everything from the store and the sources, so it can be called at any time and
// repeated without harm. The goals table is not touched here, as its model was given the store
// directly.
void BudgetPlannerView::refresh() {
    if (!m_store) return;
    const MonthlyBudget& plan = m_store->budget();
    // The time is read once so that spending, bills and figures agree on the month; separate
    // readings around midnight on the last day could mix two months.
    const QDateTime moment = now();
    // A missing spending function counts as no spending, and a missing bills function as 0.
    const QList<BudgetPlannerEngine::Spend> spending =
        m_sources.spending ? m_sources.spending(moment) : QList<BudgetPlannerEngine::Spend>();
    const double bills = m_sources.billsDue ? m_sources.billsDue(moment) : 0;
    const BudgetPlannerFigures::Figures f = BudgetPlannerFigures::compute(plan, spending, bills, moment);

    // Text being typed is not overwritten while the field has focus, unless it is empty. An income
    // of 0 is shown as an empty field, which lets the placeholder appear.
    if (!m_income->hasFocus() || m_income->text().isEmpty())
        m_income->setText(plan.income == 0 ? QString() : formatCurrency(plan.income));
    {
        // Without the blocker, selecting the stored method would run the handler meant for the
        // user's choice.
        const QSignalBlocker blocker(m_method);
        m_method->setCurrentIndex(m_method->findData(int(plan.method)));
    }
    m_methodFooter->setText(BudgetPlannerFigures::methodFooter(plan.method));

    // Without an income above 0, the month section and the warnings stay hidden, though their
    // contents are still updated. The bucket lines and unmatched spending do not depend on it.
    const bool income = plan.income > 0;
    m_thisMonth->setVisible(income);
    m_spent->setText(formatCurrency(f.spentSoFar));
    m_safe->setText(formatCurrency(f.safePerDay));
    // The limit itself is green: 9.99 a day gives orange, 10 gives green, and a negative amount is
    // orange too.
    const QString safeTint = f.safePerDay < 10 ? QStringLiteral("orange") : QStringLiteral("green");
    tint(m_safe, safeTint);
    tint(m_safeName, safeTint);
    // What counts is whether a figure exists, not its size: an unassigned amount of 0 still shows
    // the row.
    m_notAssignedRow->setVisible(f.notAssigned.has_value());
    m_notAssigned->setText(f.notAssigned ? formatCurrency(*f.notAssigned) : QString());
    for (int i = 0; i < f.buckets.size() && i < m_bucketBars.size(); ++i) {
        const BudgetPlannerFigures::BucketProgress& p = f.buckets[i];
        m_bucketAmounts[i]->setText(formatCurrency(p.spent) + QStringLiteral(" of ") + formatCurrency(p.target));
        // A fraction of 0.374 becomes 374. QProgressBar ignores a value outside its range and
        // keeps the old one, so the bar follows only fractions from 0 to 1.
        m_bucketBars[i]->setValue(int(std::lround(p.fraction * 1000)));
        tint(m_bucketBars[i], p.tint);
    }

    // The warning rows hold no state, so they are rebuilt from scratch; without the clearing, each
    // refresh would add another set below the last.
    ts::design::clearLayout(m_warningRows);
    for (const QString& warning : f.warnings) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("warning"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* symbol = new SymbolLabel(QStringLiteral("exclamationmark.triangle"));
        symbol->setColor(systemOrange());
        line->addWidget(symbol);
        line->addWidget(plainTextLabel(warning, TextStyle::subheadline), 1);
        m_warningRows->addWidget(row);
    }
    m_warnings->setVisible(income && !f.warnings.isEmpty());

    // The models all receive the same per-line result, not a share cut down to their own bucket.
    for (BudgetLinesModel* model : std::as_const(m_lines)) model->setSpending(f.byLine.byLine);
    m_unmatched->setVisible(f.byLine.unmatched > 0);
    m_unmatchedAmount->setText(formatCurrency(f.byLine.unmatched));
}
