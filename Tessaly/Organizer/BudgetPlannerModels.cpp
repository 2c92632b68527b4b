/*
 * Two table models show copies of the store's lines and goals and turn edits into new plans. Data
 * comes in one way: the store's changed signal runs reload, which replaces the cached rows in a
 * model reset. Edits go out the other way: the row's id is looked up in a fresh copy of the
 * store's plan, the copy is changed and m_apply receives it. The models never write to their
 * cached rows, so an applied edit shows only once the store announces the change.
 */
#include "Tessaly/Organizer/BudgetPlannerModels.h"

#include "System/Foundation/Formatters.h"

#include <cmath>

using BudgetPlannerEngine::formatCurrency;

// ---- lines -------------------------------------------------------------------------------------

BudgetLinesModel::BudgetLinesModel(BudgetPlanStore& store, BudgetBucket bucket, budget_models::Apply apply,
                                   QObject* parent)
    : QAbstractTableModel(parent), m_store(&store), m_bucket(bucket), m_apply(std::move(apply)) {
    // The fallback writes straight to the store and ignores the undo text. It holds a QPointer, so
    // a call after the store is destroyed does nothing instead of using a dangling reference.
    if (!m_apply)
        m_apply = [s = QPointer<BudgetPlanStore>(&store)](const MonthlyBudget& plan, const QString&) {
            if (s) s->setBudget(plan);
        };
    // The signal reports later changes only, so the constructor also calls reload once for the
    // first rows.
    connect(&store, &OrganizerStore::changed, this, &BudgetLinesModel::reload);
    reload();
}

// A full reset makes views drop their indexes, as rows may have been added, removed or reordered.
// If the store is gone, the QPointer is null and the list becomes empty.
void BudgetLinesModel::reload() {
    beginResetModel();
    m_lines = m_store ? BudgetPlannerFigures::linesOf(m_store->budget(), m_bucket) : QList<BudgetLine>();
    endResetModel();
}

// Amounts are kept by line id, not by row, so they remain valid across a reload. All columns are
// announced because OverRole answers for every cell of a row. With no rows the last index would be
// invalid, hence the check.
void BudgetLinesModel::setSpending(const QHash<QUuid, double>& byLine) {
    m_spent = byLine;
    if (!m_lines.isEmpty()) Q_EMIT dataChanged(index(0, 0), index(int(m_lines.size()) - 1, ColumnCount - 1));
}

// A table has no children, so a valid parent gets 0 rows and, below, 0 columns, as Qt expects of
// flat models.
int BudgetLinesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_lines.size()); }
int BudgetLinesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant BudgetLinesModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const BudgetLine& line = m_lines[index.row()];
    const double spent = m_spent.value(line.id, 0.0);
    // The roles handled before the column switch are properties of the row: OverRole and IdRole
    // give the same answer in every column.
    if (role == OverRole) return line.planned > 0 && spent > line.planned;
    if (role == IdRole) return line.id;
    if (role == Qt::TextAlignmentRole && index.column() != NameColumn)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    // Display and edit share one text, so an editor on the plan column opens with the formatted
    // amount. setData can read it back because formatCurrency and parseAmount are both called with
    // the default locale.
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (index.column()) {
    case NameColumn: return line.name;
    case SpentColumn: return QString(QStringLiteral("Spent ") + formatCurrency(spent));
    case PlanColumn: return formatCurrency(line.planned);
    default: return {};
    }
}

QVariant BudgetLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case NameColumn: return QStringLiteral("Name");
    case SpentColumn: return QStringLiteral("Spent");
    case PlanColumn: return QStringLiteral("Plan");
    default: return {};
    }
}

Qt::ItemFlags BudgetLinesModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Spent is computed from the matched spending and has no stored value to edit.
    if (index.column() != SpentColumn) f |= Qt::ItemIsEditable;
    return f;
}

bool BudgetLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!m_store || role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return false;
    // The row is used only to get the id. The line is then searched in the store's current plan,
    // so the edit starts from the latest data and fails if the line no longer exists there.
    const QUuid id = m_lines[index.row()].id;
    MonthlyBudget plan = m_store->budget();
    const auto it = std::find_if(plan.lines.begin(), plan.lines.end(), [&](const BudgetLine& l) { return l.id == id; });
    if (it == plan.lines.end()) return false;
    if (index.column() == NameColumn) {
        // An unchanged name counts as accepted but is not applied, which avoids an undo step that
        // does nothing. The plan amount below is treated alike.
        if (it->name == value.toString()) return true;
        it->name = value.toString();
        // Nothing after m_apply may use index or m_lines[index.row()]: applying can make the store
        // signal a change, and reload then replaces the rows.
        m_apply(plan, QStringLiteral("Rename Line"));
        return true;
    }
    if (index.column() != PlanColumn) return false;
    const std::optional<double> amount = BudgetPlannerFigures::parseAmount(value.toString());
    if (!amount) {
        // The field shows the stored amount again.
        Q_EMIT dataChanged(index, index);
        return false;
    }
    if (it->planned == *amount) return true;
    it->planned = *amount;
    m_apply(plan, QStringLiteral("Change Plan"));
    return true;
}

// The new row is not inserted here; it appears through reload when the store reports the change.
void BudgetLinesModel::addLine() {
    if (m_store) m_apply(BudgetPlannerFigures::withLineAdded(m_store->budget(), m_bucket), QStringLiteral("Add Line"));
}

// The rows are positions within this bucket, which is what withLinesDeleted expects. An empty
// selection returns early so that no unchanged plan is applied.
void BudgetLinesModel::deleteRows(const QList<int>& rows) {
    if (!m_store || rows.isEmpty()) return;
    m_apply(BudgetPlannerFigures::withLinesDeleted(m_store->budget(), m_bucket, rows), QStringLiteral("Delete Line"));
}

// ---- goals -------------------------------------------------------------------------------------

SavingsGoalsModel::SavingsGoalsModel(BudgetPlanStore& store, budget_models::Apply apply, Clock clock, QObject* parent)
    : QAbstractTableModel(parent), m_store(&store), m_apply(std::move(apply)), m_clock(std::move(clock)) {
    // The same fallback as in BudgetLinesModel: write to the store while it exists and drop the
    // undo text.
    if (!m_apply)
        m_apply = [s = QPointer<BudgetPlanStore>(&store)](const MonthlyBudget& plan, const QString&) {
            if (s) s->setBudget(plan);
        };
    connect(&store, &OrganizerStore::changed, this, &SavingsGoalsModel::reload);
    reload();
}

void SavingsGoalsModel::reload() {
    beginResetModel();
    // Goals are not filtered, so a row is also the position in the plan's goal list, and
    // deleteRows passes rows on unchanged.
    m_goals = m_store ? m_store->budget().goals : QList<SavingsGoal>();
    endResetModel();
}

int SavingsGoalsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_goals.size()); }
int SavingsGoalsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString SavingsGoalsModel::planText(const SavingsGoal& goal, const QDateTime& now, const QString& locale) {
    return QStringLiteral("Save ") + formatCurrency(goal.monthlyAmount(now).amount, locale) +
           QStringLiteral(" a month to reach it by ") + ts::Formatters::date(goal.by, ts::DatePlace::row, locale) +
           u'.';
}

// The three custom roles feed a progress bar and a stepper and answer in any column. The edit role
// gives the raw number in the saved column only; in the others it falls through to the display
// text.
QVariant SavingsGoalsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const SavingsGoal& goal = m_goals[index.row()];
    switch (role) {
    case FractionRole: return BudgetPlannerFigures::progressFraction(goal.saved, goal.target);
    case StepRole: return BudgetPlannerFigures::goalStep(goal.target);
    case MaximumRole: return BudgetPlannerFigures::goalMaximum(goal.target);
    case Qt::EditRole:
        if (index.column() == SavedColumn) return goal.saved;
        break;
    case Qt::DisplayRole: break;
    default: return {};
    }
    switch (index.column()) {
    case NameColumn: return goal.name;
    case ProgressColumn:
        return QString(formatCurrency(goal.saved) + QStringLiteral(" / ") + formatCurrency(goal.target));
    case SavedColumn: return QString(QStringLiteral("Saved: ") + formatCurrency(goal.saved));
    // The clock is asked at each call, so the monthly amount follows the current time without a
    // reload, and a supplied clock can fix it.
    case PlanColumn: return planText(goal, now());
    default: return {};
    }
}

QVariant SavingsGoalsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The titles are indexed by Column, so a change to that enum needs the same change here.
    static const char* titles[] = {"Goal", "Progress", "Saved", "Monthly"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}

Qt::ItemFlags SavingsGoalsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == SavedColumn) f |= Qt::ItemIsEditable;
    return f;
}

bool SavingsGoalsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!m_store || role != Qt::EditRole || index.column() != SavedColumn ||
        !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    bool ok = false;
    const double saved = value.toDouble(&ok);
    // Infinity and NaN are refused before the clamp, which would turn the first into the maximum
    // and let the second through.
    if (!ok || !std::isfinite(saved)) return false;
    const QUuid id = m_goals[index.row()].id;
    MonthlyBudget plan = m_store->budget();
    for (SavingsGoal& goal : plan.goals) {
        if (goal.id != id) continue;
        // For a target of 500, an input of 620 is stored as 500 and -5 as 0. The comparison that
        // follows uses the bounded value, so 620 entered on a goal already at 500 is accepted
        // without an undo step.
        const double bounded = std::clamp(saved, 0.0, BudgetPlannerFigures::goalMaximum(goal.target));
        if (goal.saved == bounded) return true;
        goal.saved = bounded;
        m_apply(plan, QStringLiteral("Change Saved Amount"));
        return true;
    }
    // Reached when the goal shown in the row is no longer in the store's plan.
    return false;
}

void SavingsGoalsModel::addGoal() {
    if (m_store) m_apply(BudgetPlannerFigures::withGoalAdded(m_store->budget(), now()), QStringLiteral("Add Goal"));
}

void SavingsGoalsModel::deleteRows(const QList<int>& rows) {
    if (!m_store || rows.isEmpty()) return;
    m_apply(BudgetPlannerFigures::withGoalsDeleted(m_store->budget(), rows), QStringLiteral("Delete Goal"));
}
