/*
 * Builds the screens of the work budgets: a hub with four tabs, the dialogs for new plans and
 * items, and the plan, editor and estimator screens that the hub pushes onto its stack. The
 * screens work on copies of plans and items and write through BudgetManager by id; its changed
 * signal then makes the hub refresh its figures. Edits also leave an undo and a redo step, made of
 * ids and copies so that they need nothing from the screen. A plan screen asks the hub through a
 * callback to push the item editor, and the editor's finished signal leads back.
 */
#include "Tessaly/Documents/Screens/BudgetTrackerViews.h"

#include "System/Foundation/AmountReader.h"
#include "System/Foundation/Calendar.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Platform/ProtectedClipboard.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/SecretaryListModels.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using ts::design::TextStyle;

namespace {

QLabel* budgetLabel(const QString& text, TextStyle style, const char* name = nullptr,
                    QFont::Weight weight = QFont::Normal) {
    QLabel* label = ts::design::plainTextLabel(text, style, weight);
    if (name) label->setObjectName(QString::fromLatin1(name));
    return label;
}

void setLabelColor(QLabel* label, const QColor& color) {
    // The colour sits in the label's style sheet, so each call replaces the whole earlier sheet.
    // name() writes #rrggbb and leaves the alpha out.
    label->setStyleSheet(QStringLiteral("color: %1").arg(color.name()));
}

QLabel* budgetSecondary(const QString& text, TextStyle style, const char* name = nullptr) {
    QLabel* label = budgetLabel(text, style, name);
    setLabelColor(label, ts::design::secondaryLabel(label->palette()));
    return label;
}

QColor categoryColor(ExpenseCategory category, const QPalette& palette) {
    return ts::design::namedColor(colorName(category), palette);
}

// Shared by the plan rows, the plan's summary and the hub's spent bar, so that over budget looks
// the same in all three.
QColor spentColor(bool over) { return over ? ts::design::systemRed() : ts::design::systemGreen(); }

void fillCategories(QComboBox* box) {
    // The item data is the enum's number, which is what the dialogs look up with findData and read
    // back with currentData or itemData; the visible text plays no part in it.
    for (const ExpenseCategory category : ts::allCases<ExpenseCategory>())
        box->addItem(ts::design::symbolIcon(ts::symbolName(category), box->palette().color(QPalette::ButtonText), 18),
                     ts::rawValue(category), int(category));
}

// A card of the hub: the grouped background behind, rounded corners.
QWidget* budgetCard(const char* name) {
    auto* card = new QWidget;
    card->setObjectName(QString::fromLatin1(name));
    card->setAttribute(Qt::WA_StyledBackground);
    // The #name selector keeps the background and the corners to the card itself; a bare rule
    // would reach the labels and buttons inside too. The name must therefore be the card's object
    // name.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 16px; }")
                            .arg(QString::fromLatin1(name), ts::design::cardBackground(card->palette()).name()));
    return card;
}

QListView* budgetList(const char* name, QAbstractItemModel* model, QAbstractItemDelegate* delegate) {
    auto* list = new QListView;
    list->setObjectName(QString::fromLatin1(name));
    list->setModel(model);
    // A view does not take ownership of its model or its delegate, so callers give both a parent
    // of their own.
    list->setItemDelegate(delegate);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view may then take one row's size for all of them, so a delegate used here must not vary
    // its height by row.
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
    return list;
}

// Item rows: the category's symbol in its colour, the name above "$actual / $planned",
// and "OVER" when the item is over plan.
class BudgetItemDelegate : public ts::design::PaintedRowDelegate {
public:
    explicit BudgetItemDelegate(QObject* parent) : PaintedRowDelegate(parent) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        paintBackground(p, option, index);
        const ts::design::RowInk ink = this->ink(option);
        const QRect r = option.rect.adjusted(10, 4, -10, -4);
        const auto category = ExpenseCategory(index.data(BudgetItemListModel::CategoryRole).toInt());
        ts::design::drawSymbol(*p, QRectF(r.left(), r.top(), 24, r.height()), ts::symbolName(category), 18,
                               ink.accent(categoryColor(category, option.palette)));
        // A 48 pixel row leaves 40 inside: the name sits at the bottom of the upper 20, the
        // amounts start at 22, and the 50 kept free on the right leave room for OVER.
        const QRect text = r.adjusted(34, 0, -50, 0);
        p->setPen(ink.primary());
        p->setFont(ts::design::textStyleFont(TextStyle::subheadline));
        p->drawText(text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
                    index.data().toString());
        p->setPen(ink.secondary());
        p->setFont(ts::design::textStyleFont(TextStyle::caption));
        const QString amounts = budget::money(index.data(BudgetItemListModel::ActualRole).toDouble()) +
                                QStringLiteral(" / ") +
                                budget::money(index.data(BudgetItemListModel::PlannedRole).toDouble());
        p->drawText(text.adjusted(0, text.height() / 2 + 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, amounts);
        if (index.data(BudgetItemListModel::OverPlanRole).toBool()) {
            p->setPen(ink.accent(ts::design::systemRed()));
            p->setFont(ts::design::textStyleFont(TextStyle::caption2, QFont::Bold));
            p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("OVER"));
        }
    }
    // The overview's fixed height in BudgetTrackerHubView::refresh allows 56 for each of these
    // rows; keep the two in step.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {320, 48}; }
};

// Plan rows: name over month, total over the spent text; `generate` rows end in "Generate".
class BudgetPlanDelegate : public ts::design::PaintedRowDelegate {
public:
    // `report` picks one of two looks for the same model: report rows have a document symbol in
    // front and "Generate" at the end, plan rows have the money and a chevron.
    BudgetPlanDelegate(bool report, QObject* parent) : PaintedRowDelegate(parent), m_report(report) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        paintBackground(p, option, index);
        const ts::design::RowInk ink = this->ink(option);
        QRect r = option.rect.adjusted(12, 6, -12, -6);
        if (m_report) {
            ts::design::drawSymbol(*p, QRectF(r.left(), r.top(), 24, r.height()), u"doc.text.fill", 18,
                                   ink.accent(ts::design::systemBlue()));
            r.adjust(34, 0, 0, 0);
        }
        // With the 54 of sizeHint the inner height is 42 and half is 21, so the lower text starts
        // 23 below the top.
        const int half = r.height() / 2;
        p->setPen(ink.primary());
        p->setFont(ts::design::textStyleFont(TextStyle::subheadline, m_report ? QFont::Medium : QFont::DemiBold));
        p->drawText(r.adjusted(0, 0, 0, -half), Qt::AlignLeft | Qt::AlignBottom, index.data().toString());
        p->setPen(ink.secondary());
        p->setFont(ts::design::textStyleFont(TextStyle::caption));
        p->drawText(r.adjusted(0, half + 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                    index.data(BudgetPlanListModel::MonthLabelRole).toString());
        if (m_report) {
            // Still in the caption font set for the month above. The return keeps the plan's
            // money, which goes to the same right edge, from being drawn over this word.
            p->setPen(ink.accent(ts::design::systemBlue()));
            p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Generate"));
            return;
        }
        // Leaves 18 for the chevron, which is drawn 12 wide at the row's end.
        const QRect right = r.adjusted(0, 0, -18, 0);
        p->setPen(ink.primary());
        p->setFont(ts::design::textStyleFont(TextStyle::headline, QFont::DemiBold));
        p->drawText(right.adjusted(0, 0, 0, -half), Qt::AlignRight | Qt::AlignBottom,
                    budget::money(index.data(BudgetPlanListModel::TotalRole).toDouble()));
        p->setPen(ink.accent(spentColor(index.data(BudgetPlanListModel::OverBudgetRole).toBool())));
        p->setFont(ts::design::textStyleFont(TextStyle::caption));
        p->drawText(right.adjusted(0, half + 2, 0, 0), Qt::AlignRight | Qt::AlignTop,
                    budget::money(index.data(BudgetPlanListModel::SpentRole).toDouble()) + QStringLiteral(" spent"));
        ts::design::drawSymbol(*p, QRectF(r.right() - 12, r.top(), 12, r.height()), u"chevron.right", 12,
                               ink.secondary());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {320, 54}; }

private:
    bool m_report;
};

// An amount field's text read back: what budget::money wrote, or a number as typed.
std::optional<double> readDollars(const QString& text) {
    // The decimal mark is that of the calendar's default locale. Text that cannot be read gives
    // nothing, and the item editor then keeps its last amount.
    const auto reading = ts::readAmount(text, ts::decimalMarkOf(QLocale(ts::Calendar::defaultLocale())));
    if (!reading) return std::nullopt;
    return reading->value;
}

QPushButton* namedButton(const QString& text, const char* name) {
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

// ---- bar and expenses model ------------------------------------------------------------------------

BudgetProgressBar::BudgetProgressBar(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(8);
}

void BudgetProgressBar::set(double value, double total, const QColor& color) {
    // The values are turned into a fraction once, here, so paintEvent knows nothing of money;
    // update() is needed because a new fraction does not repaint the widget by itself.
    m_fraction = budget::fillFraction(value, total);
    m_color = color;
    update();
}

void BudgetProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ts::design::isDark(palette()) ? QColor(44, 44, 46) : QColor(229, 229, 234));
    p.drawRoundedRect(rect(), 4, 4);
    // Nothing to fill leaves the bare track. Above zero, a bar 400 wide at 0.25 gets 100 filled
    // pixels.
    if (m_fraction <= 0) return;
    p.setBrush(m_color);
    p.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 4, 4);
}

RecentExpensesModel::RecentExpensesModel(ExpenseTracker& tracker, qsizetype limit, QObject* parent)
    : QAbstractListModel(parent), m_tracker(tracker), m_limit(limit) {
    connect(&tracker, &ExpenseTracker::expensesChanged, this, &RecentExpensesModel::refresh);
    refresh();
}

void RecentExpensesModel::refresh() {
    // The whole model is reset, as one changed expense can move any row; views lose their
    // selection with it.
    beginResetModel();
    QList<Expense> all = m_tracker.expenses();
    // Newest first. The stable sort keeps expenses of the same moment in the tracker's order, so
    // equal rows do not swap between refreshes.
    std::stable_sort(all.begin(), all.end(), [](const Expense& a, const Expense& b) { return a.date > b.date; });
    // first() must not be asked for more than there is: 3 expenses under a limit of 5 give 3 rows.
    m_rows = all.first(std::min(m_limit, all.size()));
    endResetModel();
}

int RecentExpensesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant RecentExpensesModel::data(const QModelIndex& index, int role) const {
    // Turns away an index that is invalid, nested or past the last row before at() is reached,
    // which needs a row that exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Expense& e = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return e.title;
    case secretary::IdRole: return e.id;
    case secretary::DateRole: return e.date;
    case secretary::CategoryRole: return int(e.category);
    case secretary::AmountRole: return e.amount;
    default: return {};
    }
}

// ---- new plan ---------------------------------------------------------------------------------------

NewBudgetPlanView::NewBudgetPlanView(BudgetManager& manager, QWidget* parent)
    : QDialog(parent),
      m_manager(manager),
      m_month(manager.now().toLocalTime().date().month()),
      m_year(manager.now().toLocalTime().date().year()) {
    // m_month and m_year already hold the local month and year of the manager's clock, so Create
    // works without the pickers being touched.
    setObjectName(QStringLiteral("NewBudgetPlanView"));
    setWindowTitle(QStringLiteral("New Budget Plan"));
    auto* column = new QVBoxLayout(this);
    auto* planBox = new QGroupBox(QStringLiteral("Plan"));
    auto* plan = new QFormLayout(planBox);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("nameField"));
    m_total = new QLineEdit;
    m_total->setObjectName(QStringLiteral("totalBudgetField"));
    plan->addRow(QStringLiteral("Name"), m_name);
    plan->addRow(QStringLiteral("Total Budget ($)"), m_total);
    column->addWidget(planBox);
    auto* periodBox = new QGroupBox(QStringLiteral("Period"));
    auto* period = new QFormLayout(periodBox);
    auto* months = new QComboBox;
    months->setObjectName(QStringLiteral("monthPicker"));
    // Each entry carries its number as data: March is index 2 with data 3, which is why the index
    // set below is m_month - 1.
    for (int m = 1; m <= 12; ++m) months->addItem(QLocale().standaloneMonthName(m, QLocale::LongFormat), m);
    months->setCurrentIndex(m_month - 1);
    m_years = new QComboBox;
    m_years->setObjectName(QStringLiteral("yearPicker"));
    for (int y = 2024; y <= 2030; ++y) m_years->addItem(QString::number(y), y);
    // A year outside 2024 to 2030 is not found: findData gives -1, the picker stays blank and
    // m_year keeps the clock's year until one is picked.
    m_years->setCurrentIndex(m_years->findData(m_year));
    period->addRow(QStringLiteral("Month"), months);
    period->addRow(QStringLiteral("Year"), m_years);
    column->addWidget(periodBox);
    auto* buttons = new QDialogButtonBox;
    auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    m_create = buttons->addButton(QStringLiteral("Create"), QDialogButtonBox::AcceptRole);
    m_create->setObjectName(QStringLiteral("createButton"));
    m_create->setDefault(true);
    column->addWidget(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &NewBudgetPlanView::create);
    // Connected after the first selections above, so that setting those does not run these
    // handlers.
    connect(months, &QComboBox::currentIndexChanged, this, [this, months] { m_month = months->currentData().toInt(); });
    connect(m_years, &QComboBox::currentIndexChanged, this, [this] {
        if (m_years->currentIndex() >= 0) m_year = m_years->currentData().toInt();
    });
    connect(m_name, &QLineEdit::textChanged, this, &NewBudgetPlanView::refresh);
    connect(m_total, &QLineEdit::textChanged, this, &NewBudgetPlanView::refresh);
    refresh();
}

// Asks only for some text in both fields; whether the amount can be read is settled in create.
void NewBudgetPlanView::refresh() { m_create->setEnabled(!m_name->text().isEmpty() && !m_total->text().isEmpty()); }

void NewBudgetPlanView::create() {
    // Covers a call that does not come from the button, which is disabled while a field is empty.
    if (!m_create->isEnabled()) return;
    const std::optional<double> total = budget::readAmount(m_total->text());
    // An amount that cannot be read leaves the dialog open with what was typed, and nothing is
    // added.
    if (!total) return;
    BudgetPlan plan;
    plan.id = QUuid::createUuid();
    plan.name = m_name->text();
    plan.month = m_month;
    plan.year = m_year;
    plan.totalBudget = *total;
    plan.dateCreated = m_manager.now();
    m_manager.addPlan(plan);
    // Recorded on the parent where there is one, as this dialog closes right after. Undo finds the
    // plan by its id and redo adds the same copy with the same id, so undo works again after a
    // redo.
    ts::design::recordStoreChange(
        parentWidget() ? parentWidget() : this, QStringLiteral("New Budget Plan"), m_manager,
        [id = plan.id](BudgetManager& m) { m.removePlan(id); }, [plan](BudgetManager& m) { m.addPlan(plan); });
    accept();
}

// ---- add item ---------------------------------------------------------------------------------------

AddBudgetItemView::AddBudgetItemView(BudgetManager& manager, QUuid planId, std::function<void()> onDone,
                                     QWidget* parent)
    : QDialog(parent), m_manager(manager), m_planId(planId), m_onDone(std::move(onDone)) {
    setObjectName(QStringLiteral("AddBudgetItemView"));
    setWindowTitle(QStringLiteral("Add Item"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("nameField"));
    m_amount = new QLineEdit;
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_category = new QComboBox;
    m_category->setObjectName(QStringLiteral("categoryPicker"));
    fillCategories(m_category);
    // Looked up by value rather than by position, so the order of the categories may change.
    m_category->setCurrentIndex(m_category->findData(int(ExpenseCategory::other)));
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Planned Amount ($)"), m_amount);
    form->addRow(QStringLiteral("Category"), m_category);
    column->addLayout(form);
    auto* buttons = new QDialogButtonBox;
    auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    m_add = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setDefault(true);
    column->addWidget(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &AddBudgetItemView::add);
    // Also run once by hand below, since no text change has come yet and Add must start disabled.
    const auto refresh = [this] { m_add->setEnabled(!m_name->text().isEmpty() && !m_amount->text().isEmpty()); };
    connect(m_name, &QLineEdit::textChanged, this, refresh);
    connect(m_amount, &QLineEdit::textChanged, this, refresh);
    refresh();
}

void AddBudgetItemView::add() {
    if (!m_add->isEnabled()) return;
    const std::optional<double> amount = budget::readAmount(m_amount->text());
    if (!amount) return;
    // Taken in local time: at 20:00 on 31 March, five hours behind UTC, the UTC date is already 1
    // April and would give the item another month.
    const QDate today = m_manager.now().toLocalTime().date();
    BudgetItem item;
    item.id = QUuid::createUuid();
    item.name = m_name->text();
    item.category = ExpenseCategory(m_category->currentData().toInt());
    item.plannedAmount = *amount;
    item.month = today.month();
    item.year = today.year();
    // The item is stored first, then the step is recorded, then m_onDone lets the plan screen
    // reread its plan; called before addItem, it would show the list without the new item.
    m_manager.addItem(m_planId, item);
    ts::design::recordStoreChange(
        parentWidget() ? parentWidget() : this, QStringLiteral("Add Budget Item"), m_manager,
        [planId = m_planId, id = item.id](BudgetManager& m) { m.deleteItem(planId, id); },
        [planId = m_planId, item](BudgetManager& m) { m.addItem(planId, item); });
    if (m_onDone) m_onDone();
    accept();
}

// ---- edit item ----------------------------------------------------------------------------------------

EditBudgetItemView::EditBudgetItemView(BudgetManager& manager, QUuid planId, BudgetItem item, QWidget* parent)
    : QWidget(parent), m_manager(manager), m_planId(planId), m_item(std::move(item)) {
    // m_item is a working copy: the fields alter it as the user types, and the manager hears of it
    // only in save. Leaving by the back button therefore drops the edits.
    setObjectName(QStringLiteral("EditBudgetItemView"));
    auto* column = new QVBoxLayout(this);
    auto* itemBox = new QGroupBox(QStringLiteral("Item"));
    auto* itemRows = new QFormLayout(itemBox);
    auto* name = new QLineEdit(m_item.name);
    name->setObjectName(QStringLiteral("nameField"));
    itemRows->addRow(QStringLiteral("Name"), name);
    column->addWidget(itemBox);
    auto* amountsBox = new QGroupBox(QStringLiteral("Amounts"));
    auto* amounts = new QFormLayout(amountsBox);
    m_planned = new QLineEdit(budget::money(m_item.plannedAmount));
    m_planned->setObjectName(QStringLiteral("plannedField"));
    m_actual = new QLineEdit(budget::money(m_item.actualAmount));
    m_actual->setObjectName(QStringLiteral("actualField"));
    for (QLineEdit* field : {m_planned, m_actual}) {
        field->setAlignment(Qt::AlignRight);
        field->setPlaceholderText(QStringLiteral("$"));
    }
    amounts->addRow(QStringLiteral("Planned"), m_planned);
    amounts->addRow(QStringLiteral("Actual"), m_actual);
    column->addWidget(amountsBox);
    auto* categoryBox = new QGroupBox(QStringLiteral("Category"));
    auto* categoryRows = new QFormLayout(categoryBox);
    auto* category = new QComboBox;
    category->setObjectName(QStringLiteral("categoryPicker"));
    fillCategories(category);
    category->setCurrentIndex(category->findData(int(m_item.category)));
    categoryRows->addRow(QStringLiteral("Category"), category);
    column->addWidget(categoryBox);
    auto* varianceRow = new QHBoxLayout;
    varianceRow->addWidget(budgetLabel(QStringLiteral("Variance"), TextStyle::body), 1);
    m_variance = budgetLabel({}, TextStyle::body, "varianceValue");
    varianceRow->addWidget(m_variance);
    column->addLayout(varianceRow);
    auto* save = namedButton(QStringLiteral("Save"), "saveButton");
    save->setShortcut(QKeySequence::Save);
    column->addWidget(save, 0, Qt::AlignRight);
    column->addStretch(1);
    connect(name, &QLineEdit::textEdited, this, [this](const QString& text) { m_item.name = text; });
    // Unreadable or non-finite text leaves the amount as it was.
    connect(m_planned, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const auto value = readDollars(text)) m_item.plannedAmount = *value;
        refresh();
    });
    connect(m_actual, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const auto value = readDollars(text)) m_item.actualAmount = *value;
        refresh();
    });
    // When editing ends, the text is written again from the kept amount, so after unreadable text
    // the last amount comes back. setText does not emit textEdited, so this does not run the two
    // readers above.
    for (QLineEdit* field : {m_planned, m_actual})
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            field->setText(budget::money(field == m_planned ? m_item.plannedAmount : m_item.actualAmount));
        });
    // activated comes only from a choice by the user, so the setCurrentIndex above leaves the
    // item's category alone.
    connect(category, &QComboBox::activated, this,
            [this, category](int index) { m_item.category = ExpenseCategory(category->itemData(index).toInt()); });
    connect(save, &QPushButton::clicked, this, &EditBudgetItemView::save);
    refresh();
}

void EditBudgetItemView::refresh() {
    // Planned 200 and actual 250 give -50 in red; an exact match gives 0 and stays green.
    const double variance = m_item.plannedAmount - m_item.actualAmount;
    m_variance->setText(budget::money(variance));
    setLabelColor(m_variance, variance >= 0 ? ts::design::systemGreen() : ts::design::systemRed());
}

void EditBudgetItemView::save() {
    // The stored item is copied before updateItem replaces it, as undo needs the old one. If the
    // plan or the item is not found, no step is recorded, but finished() is still emitted.
    std::optional<BudgetItem> before;
    for (const BudgetPlan& plan : m_manager.plans())
        if (plan.id == m_planId) {
            for (const BudgetItem& i : plan.items)
                if (i.id == m_item.id) {
                    before = i;
                    break;
                }
            break;
        }
    m_manager.updateItem(m_planId, m_item);
    if (before)
        ts::design::recordStoreChange(
            this, QStringLiteral("Edit Budget Item"), m_manager,
            [planId = m_planId, old = *before](BudgetManager& m) { m.updateItem(planId, old); },
            [planId = m_planId, item = m_item](BudgetManager& m) { m.updateItem(planId, item); });
    Q_EMIT finished();
}

// ---- plan detail ----------------------------------------------------------------------------------------

BudgetPlanDetailView::BudgetPlanDetailView(BudgetManager& manager, BudgetPlan plan,
                                           std::function<void(QWidget*, QString)> push, QWidget* parent)
    : QWidget(parent), m_manager(manager), m_plan(std::move(plan)), m_push(std::move(push)) {
    // m_plan is a copy taken when the screen is made; reloadPlan brings it up to date, and the
    // rows, the header and the figures are filled from it.
    setObjectName(QStringLiteral("BudgetPlanDetailView"));
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    auto* add = new QPushButton(ts::design::symbolIcon(QStringLiteral("plus"), ts::design::brandPrimary(), 18), {});
    add->setObjectName(QStringLiteral("addItemButton"));
    add->setAccessibleName(QStringLiteral("Add budget item"));
    add->setToolTip(QStringLiteral("Add budget item (Ctrl+N)"));
    add->setShortcut(QKeySequence::New);
    top->addWidget(add);
    column->addLayout(top);
    auto* summary = budgetCard("planSummary");
    auto* summaryRow = new QHBoxLayout(summary);
    auto* left = new QVBoxLayout;
    left->addWidget(budgetSecondary(QStringLiteral("Budget"), TextStyle::caption));
    m_budget = budgetLabel({}, TextStyle::title2, "budgetValue", QFont::Bold);
    left->addWidget(m_budget);
    auto* right = new QVBoxLayout;
    right->addWidget(budgetSecondary(QStringLiteral("Spent"), TextStyle::caption), 0, Qt::AlignRight);
    m_spent = budgetLabel({}, TextStyle::title2, "spentValue", QFont::Bold);
    right->addWidget(m_spent, 0, Qt::AlignRight);
    summaryRow->addLayout(left);
    summaryRow->addStretch(1);
    summaryRow->addLayout(right);
    column->addWidget(summary);
    m_header = budgetLabel({}, TextStyle::headline, "itemsHeader");
    column->addWidget(m_header);
    m_model = new BudgetItemListModel(-1, this);
    m_items = budgetList("itemsList", m_model, new BudgetItemDelegate(this));
    m_items->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Key presses go to the list, not to this screen, so eventFilter catches Delete and Backspace
    // there; the action below carries no shortcut of its own.
    m_items->installEventFilter(this);
    m_items->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* remove = new QAction(QStringLiteral("Delete"), m_items);
    remove->setObjectName(QStringLiteral("deleteItemAction"));
    m_items->addAction(remove);
    column->addWidget(m_items, 1);
    connect(remove, &QAction::triggered, this, [this] {
        // Plain row numbers are gathered, since the indexes would go stale once the model is
        // filled anew.
        QList<int> rows;
        for (const QModelIndex& index : m_items->selectionModel()->selectedIndexes()) rows << index.row();
        deleteItems(rows);
    });
    connect(m_items, &QListView::activated, this, [this](const QModelIndex& index) {
        // The editor gets the row's item and the plan's id, so it does not depend on this screen's
        // list staying as it is.
        auto* editor = new EditBudgetItemView(m_manager, m_plan.id, m_model->item(index.row()));
        if (m_push) m_push(editor, QStringLiteral("Edit Item"));
    });
    connect(add, &QPushButton::clicked, this, &BudgetPlanDetailView::showAdd);
    refresh();
}

void BudgetPlanDetailView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The plan may have changed while another page covered this one, as after an edit of an item.
    reloadPlan();
}

bool BudgetPlanDetailView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_items && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            QList<int> rows;
            for (const QModelIndex& index : m_items->selectionModel()->selectedIndexes()) rows << index.row();
            deleteItems(rows);
            // Handled here: the list must not see the key as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BudgetPlanDetailView::showAdd() {
    // The guard turns the callback into nothing if this screen is gone by the time the sheet calls
    // it.
    QPointer<BudgetPlanDetailView> self(this);
    auto* sheet = new AddBudgetItemView(
        m_manager, m_plan.id,
        [self] {
            if (self) self->reloadPlan();
        },
        this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void BudgetPlanDetailView::reloadPlan() {
    // A plan that the manager no longer holds is not found, and the last copy stays on the screen;
    // refresh runs either way.
    for (const BudgetPlan& p : m_manager.plans())
        if (p.id == m_plan.id) {
            m_plan = p;
            break;
        }
    refresh();
}

void BudgetPlanDetailView::deleteItems(QList<int> rows) {
    // Rows can come in any order. Sorted and without repeats, 3, 1, 1 becomes 1, 3, so no item is
    // deleted twice and undo adds the items in the order of the list.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<BudgetItem> removed;
    for (const int row : rows) {
        // m_plan is a copy that the deletions below do not touch, so the row numbers stay right
        // through the loop; reloadPlan must wait until it is over.
        if (row < 0 || row >= m_plan.items.size()) continue;
        removed << m_plan.items.at(row);
        m_manager.deleteItem(m_plan.id, m_plan.items.at(row).id);
    }
    // All the rows make one undo step, and none is recorded when no row was valid.
    if (!removed.isEmpty())
        ts::design::recordStoreChange(
            this, removed.size() == 1 ? QStringLiteral("Delete Budget Item") : QStringLiteral("Delete Budget Items"),
            m_manager,
            [planId = m_plan.id, removed](BudgetManager& m) {
                // The items return with their old ids, by which the redo step finds them again.
                for (const BudgetItem& item : removed) m.addItem(planId, item);
            },
            [planId = m_plan.id, removed](BudgetManager& m) {
                for (const BudgetItem& item : removed) m.deleteItem(planId, item.id);
            });
    reloadPlan();
}

void BudgetPlanDetailView::refresh() {
    m_budget->setText(budget::money(m_plan.totalBudget));
    m_spent->setText(budget::money(m_plan.spent()));
    setLabelColor(m_spent, spentColor(m_plan.isOverBudget()));
    m_header->setText(QStringLiteral("Items (") + QString::number(m_plan.items.size()) + u')');
    // The model is given the very list that deleteItems later indexes by row number, so the two
    // must be kept together.
    m_model->setItems(m_plan.items);
}

// ---- report and estimator ----------------------------------------------------------------------------

ReportPreviewView::ReportPreviewView(QString reportText, QWidget* parent)
    : QDialog(parent), m_text(std::move(reportText)) {
    setObjectName(QStringLiteral("ReportPreviewView"));
    setWindowTitle(QStringLiteral("Budget Report"));
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* done = namedButton(QStringLiteral("Done"), "doneButton");
    auto* copy = new QPushButton(ts::design::symbolIcon(QStringLiteral("doc.on.doc"), ts::design::brandPrimary(), 18),
                                 QStringLiteral("Copy"));
    copy->setObjectName(QStringLiteral("copyReportButton"));
    copy->setAccessibleName(QStringLiteral("Copy report"));
    copy->setShortcut(QKeySequence::Copy);
    bar->addWidget(done);
    bar->addWidget(budgetLabel(QStringLiteral("Budget Report"), TextStyle::headline), 1, Qt::AlignCenter);
    bar->addWidget(copy);
    column->addLayout(bar);
    auto* text = new QPlainTextEdit(m_text);
    text->setObjectName(QStringLiteral("reportText"));
    text->setReadOnly(true);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont caption = ts::design::textStyleFont(TextStyle::caption);
    // A QFont holds its size in pixels or in points and gives -1 for the other, so whichever is
    // set is carried over to the fixed-width font.
    if (caption.pixelSize() > 0)
        mono.setPixelSize(caption.pixelSize());
    else if (caption.pointSizeF() > 0)
        mono.setPointSizeF(caption.pointSizeF());
    text->setFont(mono);
    column->addWidget(text, 1);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    // Copies the whole report, whatever is selected in the text.
    connect(copy, &QPushButton::clicked, this, [this] { copyToPasteboard(m_text); });
    resize(520, 560);
}

AIBudgetEstimatorView::AIBudgetEstimatorView(LLMClient& llm, QWidget* parent)
    : QWidget(parent), m_estimator(new BudgetEstimator(llm, this)) {
    setObjectName(QStringLiteral("AIBudgetEstimatorView"));
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea;
    // Lets the content follow the width of the view, which the word-wrapped labels need; without
    // it the content would keep a size of its own.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(16);
    scroll->setWidget(content);
    auto* intro = budgetSecondary(
        QStringLiteral("Describe your project or monthly needs and AI will estimate a budget breakdown."),
        TextStyle::subheadline);
    intro->setAlignment(Qt::AlignCenter);
    intro->setWordWrap(true);
    column->addWidget(intro);
    m_description = new QPlainTextEdit;
    m_description->setObjectName(QStringLiteral("descriptionEditor"));
    m_description->setMinimumHeight(120);
    column->addWidget(m_description);
    m_estimate = namedButton({}, "estimateButton");
    // Plain Return makes a new line in the editor, so starting the estimate takes Ctrl as well.
    m_estimate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    column->addWidget(m_estimate);
    m_result = budgetLabel({}, TextStyle::subheadline, "resultText");
    // The answer is shown as written: left to guess, a label would take text with tags for rich
    // text.
    m_result->setTextFormat(Qt::PlainText);
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_result);
    column->addStretch(1);
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        // The description is set before refresh, which reads it back to enable the button.
        m_estimator->description = m_description->toPlainText();
        refresh();
    });
    connect(m_estimate, &QPushButton::clicked, this, &AIBudgetEstimatorView::estimate);
    connect(m_estimator, &BudgetEstimator::changed, this, &AIBudgetEstimatorView::refresh);
    refresh();
}

void AIBudgetEstimatorView::estimate() { m_estimator->estimate(); }

void AIBudgetEstimatorView::refresh() {
    const bool generating = m_estimator->isGenerating();
    // No text gives a gray, disabled button, and text a purple, enabled one; while an estimate
    // runs the button is disabled but stays purple as long as there is text.
    const bool filled = !m_estimator->description.isEmpty();
    m_estimate->setText(generating ? QStringLiteral("Estimating...") : QStringLiteral("Estimate Budget"));
    m_estimate->setEnabled(filled && !generating);
    const QColor fill = filled ? ts::design::systemPurple() : ts::design::systemGray();
    m_estimate->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 12px; "
                                             "padding: 10px; }")
                                  .arg(fill.name()));
    m_result->setText(m_estimator->result());
    // An empty label left visible would still take up room in the column.
    m_result->setVisible(!m_estimator->result().isEmpty());
}

// ---- the hub ----------------------------------------------------------------------------------------------

BudgetTrackerHubView::Services BudgetTrackerHubView::Services::application() {
    // expenseRow is left unset here, and buildExpenses then falls back to a plain delegate. A
    // caller that fills Services itself must set the other three: the manager and the expenses are
    // used while the hub is built, the client when the estimator opens.
    Services services;
    services.manager = &BudgetManager::shared();
    services.expenses = &ExpenseTracker::shared();
    services.llm = &LLMClient::shared();
    return services;
}

BudgetTrackerHubView::BudgetTrackerHubView(Services services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)) {
    setObjectName(QStringLiteral("BudgetTrackerHubView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // This outer stack holds the hub page at index 0 and the pushed pages above it; m_pages,
    // further down, switches the tabs inside the hub.
    m_stack = new QStackedWidget;
    outer->addWidget(m_stack);
    auto* hub = new QWidget;
    auto* column = new QVBoxLayout(hub);
    auto* bar = new QHBoxLayout;
    bar->addWidget(budgetLabel(QStringLiteral("Budget Tracker"), TextStyle::title2, nullptr, QFont::Bold), 1);
    auto* newPlan =
        new QPushButton(ts::design::symbolIcon(QStringLiteral("plus.circle.fill"), ts::design::brandPrimary(), 22), {});
    newPlan->setObjectName(QStringLiteral("newPlanButton"));
    newPlan->setAccessibleName(QStringLiteral("New budget plan"));
    newPlan->setToolTip(QStringLiteral("New budget plan (Ctrl+N)"));
    newPlan->setFlat(true);
    bar->addWidget(newPlan);
    column->addLayout(bar);
    // Owned by the hub page, not by the window: while a pushed page hides it, the shortcut is off
    // and Ctrl+N goes to the plan screen's add button.
    auto* shortcut = new QShortcut(QKeySequence::New, hub);
    connect(shortcut, &QShortcut::activated, this, &BudgetTrackerHubView::showNewPlan);
    connect(newPlan, &QPushButton::clicked, this, &BudgetTrackerHubView::showNewPlan);
    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("segments"));
    m_tabs->setAccessibleName(QStringLiteral("Tab"));
    // The labels and the pages below are matched by position alone, so both lists must keep the
    // same order.
    for (const char* label : {"Overview", "Planning", "Expenses", "Reports"})
        m_tabs->addTab(QString::fromLatin1(label));
    m_tabs->setExpanding(true);
    column->addWidget(m_tabs);
    m_pages = new QStackedWidget;
    // The order of building matters: buildPlanning makes m_plans, which buildReports shows in its
    // own list. A braced list is evaluated from left to right, so the model is there in time.
    for (QWidget* page : {buildOverview(), buildPlanning(), buildExpenses(), buildReports()}) {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(page);
        m_pages->addWidget(scroll);
    }
    column->addWidget(m_pages, 1);
    m_stack->addWidget(hub);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    connect(m_services.manager, &BudgetManager::changed, this, &BudgetTrackerHubView::refresh);
    connect(m_services.expenses, &ExpenseTracker::changed, this, &BudgetTrackerHubView::refresh);
    // Comes last, because refresh writes to widgets of all four pages, which must exist by then.
    refresh();
}

// Made twice, for the overview and for the planning page: `name` tells the cards apart, while the
// button inside has the same object name in both.
QWidget* BudgetTrackerHubView::emptyState(const char* name, const QString& title) {
    QWidget* card = budgetCard(name);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(12);
    auto* symbol = new ts::design::SymbolLabel(QStringLiteral("chart.pie"));
    symbol->setPointSize(40);
    symbol->setColor(ts::design::secondaryLabel(palette()));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    // These are work budgets; the household one is another screen's. Centred in the card's
    // width, so that a wrapped line keeps its height.
    for (QLabel* text :
         {budgetSecondary(title, TextStyle::headline),
          budgetSecondary(QStringLiteral("The household budget is kept in the Budget Planner."), TextStyle::caption)}) {
        text->setAlignment(Qt::AlignHCenter);
        column->addWidget(text);
    }
    auto* create =
        new QPushButton(ts::design::symbolIcon(QStringLiteral("plus"), Qt::white, 16), QStringLiteral("Create Plan"));
    create->setObjectName(QStringLiteral("createPlanButton"));
    create->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 10px; "
                                         "padding: 10px 20px; }")
                              .arg(ts::design::systemBlue().name()));
    connect(create, &QPushButton::clicked, this, &BudgetTrackerHubView::showNewPlan);
    column->addWidget(create, 0, Qt::AlignHCenter);
    return card;
}

QWidget* BudgetTrackerHubView::buildOverview() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setSpacing(16);
    m_overviewEmpty = emptyState("overviewEmpty", QStringLiteral("No Work Budget Plan for This Month"));
    column->addWidget(m_overviewEmpty);
    m_planCard = budgetCard("planCard");
    auto* card = new QVBoxLayout(m_planCard);
    card->setSpacing(12);
    auto* header = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    m_monthLabel = budgetLabel({}, TextStyle::headline, "monthLabel", QFont::DemiBold);
    m_planName = budgetSecondary({}, TextStyle::caption, "planName");
    names->addWidget(m_monthLabel);
    names->addWidget(m_planName);
    header->addLayout(names, 1);
    m_total = budgetLabel({}, TextStyle::title2, "totalBudget", QFont::Bold);
    header->addWidget(m_total);
    card->addLayout(header);
    // Writes the new label and bar into the members given by address, so that refresh can fill
    // them later; each call adds its line and then its bar to the card, below what is already
    // there.
    const auto block = [&](const QString& title, QLabel** text, BudgetProgressBar** barOut, const char* textName,
                           const char* barName) {
        auto* line = new QHBoxLayout;
        line->addWidget(budgetSecondary(title, TextStyle::caption), 1);
        *text = budgetLabel({}, TextStyle::caption, textName);
        line->addWidget(*text);
        card->addLayout(line);
        *barOut = new BudgetProgressBar;
        (*barOut)->setObjectName(QString::fromLatin1(barName));
        card->addWidget(*barOut);
    };
    block(QStringLiteral("Planned"), &m_plannedText, &m_plannedBar, "plannedText", "plannedBar");
    // The plan's spent figure is what its items record, not the month's expenses.
    block(QStringLiteral("Spent (recorded on items)"), &m_spentText, &m_spentBar, "spentText", "spentBar");
    auto* figures = new QHBoxLayout;
    // Works like the block above, but side by side: the stretch of 1 gives each figure an equal
    // share of the width.
    const auto figure = [&](const QString& label, QLabel** value, const char* name) {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(2);
        *value = budgetLabel({}, TextStyle::subheadline, name, QFont::Bold);
        (*value)->setAlignment(Qt::AlignCenter);
        auto* caption = budgetSecondary(label, TextStyle::caption2);
        caption->setAlignment(Qt::AlignCenter);
        stack->addWidget(*value);
        stack->addWidget(caption);
        figures->addLayout(stack, 1);
    };
    figure(QStringLiteral("Remaining"), &m_remaining, "remainingValue");
    figure(QStringLiteral("Items"), &m_itemCount, "itemsValue");
    card->addLayout(figures);
    column->addWidget(m_planCard);
    m_overviewItems = new BudgetItemListModel(overviewItemCount, this);
    m_overviewList = budgetList("overviewItems", m_overviewItems, new BudgetItemDelegate(this));
    m_overviewList->setSpacing(4);
    // refresh gives the list a fixed height for its rows, and scrolling is left to the page's own
    // scroll area.
    m_overviewList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_overviewList);
    column->addStretch(1);
    return page;
}

QWidget* BudgetTrackerHubView::buildPlanning() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    m_planningEmpty = emptyState("planningEmpty", QStringLiteral("No Work Budget Plans"));
    column->addWidget(m_planningEmpty);
    m_plans = new BudgetPlanListModel(*m_services.manager, this);
    m_planList = budgetList("planList", m_plans, new BudgetPlanDelegate(false, this));
    m_planList->setSpacing(4);
    column->addWidget(m_planList, 1);
    connect(m_planList, &QListView::activated, this,
            [this](const QModelIndex& index) { openPlan(m_plans->plan(index.row())); });
    return page;
}

QWidget* BudgetTrackerHubView::buildExpenses() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setSpacing(16);
    QWidget* total = budgetCard("monthTotalCard");
    auto* totalColumn = new QVBoxLayout(total);
    totalColumn->addWidget(budgetSecondary(QStringLiteral("This Month"), TextStyle::caption));
    m_monthTotal = budgetLabel({}, TextStyle::title, "monthTotal", QFont::Bold);
    totalColumn->addWidget(m_monthTotal);
    column->addWidget(total);
    auto* model = new RecentExpensesModel(*m_services.expenses, recentExpenseCount, this);
    // The look of the rows can be supplied from outside; with no factory, or one that returns
    // null, Qt's own delegate shows the model's display role, the title.
    QAbstractItemDelegate* row = m_services.expenseRow ? m_services.expenseRow(this) : nullptr;
    m_expenseList = budgetList("recentExpenses", model, row ? row : new QStyledItemDelegate(this));
    column->addWidget(m_expenseList, 1);
    return page;
}

QWidget* BudgetTrackerHubView::buildReports() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setSpacing(16);
    // The same model as the planning list, so both show the same plans in the same order and a row
    // number means the same plan in each.
    m_reportList = budgetList("reportList", m_plans, new BudgetPlanDelegate(true, this));
    m_reportList->setSpacing(4);
    column->addWidget(m_reportList, 1);
    connect(m_reportList, &QListView::activated, this,
            [this](const QModelIndex& index) { showReport(m_plans->plan(index.row())); });
    auto* estimator =
        new QPushButton(ts::design::symbolIcon(QStringLiteral("wand.and.stars"), ts::design::systemPurple(), 18),
                        QStringLiteral("AI Budget Estimator"));
    estimator->setObjectName(QStringLiteral("estimatorLink"));
    // The alpha of 0.08 comes out as 14 in hex, giving #14 and then the six colour digits. That
    // needs HexArgb, as the plain name() would leave the alpha out and paint full purple.
    QColor tint = ts::design::systemPurple();
    tint.setAlphaF(0.08);
    estimator->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 12px; border-radius: 12px; "
                                            "background: %1; font-weight: 600; }")
                                 .arg(tint.name(QColor::HexArgb)));
    connect(estimator, &QPushButton::clicked, this, &BudgetTrackerHubView::openEstimator);
    column->addWidget(estimator);
    column->addStretch(1);
    return page;
}

int BudgetTrackerHubView::tab() const { return m_tabs->currentIndex(); }
// Changes the page as well, through the tab bar's currentChanged signal.
void BudgetTrackerHubView::setTab(int tab) { m_tabs->setCurrentIndex(tab); }

void BudgetTrackerHubView::refresh() {
    // Without a plan for this month the card keeps its old texts, but it is hidden and the empty
    // card stands in its place.
    const std::optional<BudgetPlan> current = m_services.manager->currentMonthPlan();
    m_overviewEmpty->setVisible(!current);
    m_planCard->setVisible(current.has_value());
    m_overviewList->setVisible(current.has_value());
    if (current) {
        const BudgetPlan& p = *current;
        m_monthLabel->setText(p.monthLabel());
        m_planName->setText(p.name);
        m_total->setText(budget::money(p.totalBudget));
        m_plannedText->setText(budget::money(p.plannedTotal()) + QStringLiteral(" / ") + budget::money(p.totalBudget));
        // The planned bar is blue whatever its length; only the spent bar changes colour with
        // isOverBudget().
        m_plannedBar->set(p.plannedTotal(), p.totalBudget, ts::design::systemBlue());
        m_spentText->setText(budget::money(p.spent()) + QStringLiteral(" / ") + budget::money(p.totalBudget));
        m_spentBar->set(p.spent(), p.totalBudget, spentColor(p.isOverBudget()));
        m_remaining->setText(budget::money(p.unallocated()));
        setLabelColor(m_remaining, p.unallocated() >= 0 ? ts::design::systemGreen() : ts::design::systemRed());
        m_itemCount->setText(QString::number(p.items.size()));
        setLabelColor(m_itemCount, ts::design::systemBlue());
        m_overviewItems->setItems(p.items);
        // Three items, with a cap of three or more, give 3 * 56 + 8 = 176. The min keeps a long
        // plan from stretching the page beyond the capped rows.
        m_overviewList->setFixedHeight(int(std::min(p.items.size(), overviewItemCount)) * 56 + 8);
    }
    // The report rows stand above the estimator link, as tall as they are.
    m_reportList->setFixedHeight(int(m_services.manager->plans().size()) * 58 + 8);
    // Exactly one of the two is set to show: the empty card or the list.
    m_planningEmpty->setVisible(m_services.manager->plans().isEmpty());
    m_planList->setVisible(!m_services.manager->plans().isEmpty());
    // Comes from the expense tracker, not from the items of a plan, so it can differ from the
    // spent figure on the overview.
    m_monthTotal->setText(budget::money(m_services.expenses->totalThisMonth()));
}

void BudgetTrackerHubView::showNewPlan() {
    // A sheet that is already open stays, so a second request does not stack another one on it.
    if (m_sheet) return;
    m_sheet = new NewBudgetPlanView(*m_services.manager, this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}

void BudgetTrackerHubView::showReport(const BudgetPlan& plan) {
    // Unlike in showNewPlan, an open sheet gives way to the new one.
    if (m_sheet) m_sheet->close();
    // The text is made once, from the plan as it is now; later edits do not reach an open report.
    m_sheet = new ReportPreviewView(m_services.manager->generateReport(plan), this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}

void BudgetTrackerHubView::openPlan(const BudgetPlan& plan) {
    // The plan screen pushes its item editor through this callback; the guard covers a call that
    // comes after the hub is gone.
    QPointer<BudgetTrackerHubView> self(this);
    push(new BudgetPlanDetailView(*m_services.manager, plan,
                                  [self](QWidget* screen, QString title) {
                                      if (self) self->push(screen, title);
                                  }),
         plan.name);
}

void BudgetTrackerHubView::openEstimator() {
    push(new AIBudgetEstimatorView(*m_services.llm), QStringLiteral("AI Budget Estimator"));
}

void BudgetTrackerHubView::push(QWidget* screen, const QString& title) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("budgetPushed"));
    auto* column = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    // Read before the new page joins the trail. With a plan "March" opened and then "Edit Item",
    // the editor's button says "March" and the plan's says "Budget Tracker"; read later, each
    // button would name its own page.
    const QString backTo =
        m_pushedTrail.isEmpty() ? QStringLiteral("Budget Tracker") : m_pushedTrail.last()->property("title").toString();
    QPushButton* backButton = ts::design::backButton(backTo);
    backButton->setObjectName(QStringLiteral("backButton"));
    bar->addWidget(backButton);
    bar->addWidget(budgetLabel(title, TextStyle::headline, "pushedTitle", QFont::DemiBold), 1, Qt::AlignCenter);
    // As wide as the back button on the other side, so that the title stands in the middle of the
    // bar.
    bar->addSpacing(backButton->sizeHint().width());
    column->addLayout(bar);
    column->addWidget(screen, 1);
    page->setProperty("title", title);
    // The stack becomes the parent of the page, and the page is the parent of the screen, so
    // deleting the page in back frees both.
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    // The trail runs from the page pushed first to the one shown; m_pushedPage and m_pushed follow
    // its last page and the screen inside it.
    m_pushedTrail.append(page);
    m_pushedPage = page;
    m_pushed = screen;
    connect(backButton, &QPushButton::clicked, this, &BudgetTrackerHubView::back);
    // The editor leaves by itself after a save; the other screens wait for the back button.
    if (auto* editor = qobject_cast<EditBudgetItemView*>(screen))
        connect(editor, &EditBudgetItemView::finished, this, &BudgetTrackerHubView::back);
}

void BudgetTrackerHubView::back() {
    if (m_pushedTrail.isEmpty()) return;
    QPointer<QWidget> page = m_pushedTrail.takeLast();
    if (page) {
        m_stack->removeWidget(page);
        // Not deleted at once: back may run inside a signal of this very page, its button's
        // clicked or the editor's finished, which still has to return.
        page->deleteLater();
    }
    m_pushedPage = m_pushedTrail.isEmpty() ? nullptr : m_pushedTrail.last();
    // Widget 0 is the hub page, added first in the constructor; it shows again when the trail is
    // empty.
    m_stack->setCurrentWidget(m_pushedPage ? m_pushedPage.data() : m_stack->widget(0));
    m_pushed = m_pushedPage ? m_pushedPage->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // The screen below shows again: a plan screen reads its plan afresh.
    if (m_pushedPage)
        if (auto* detail = m_pushedPage->findChild<BudgetPlanDetailView*>()) {
            detail->reloadPlan();
            m_pushed = detail;
        }
}
