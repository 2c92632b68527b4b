/*
 * Keeps budget plans in memory and in the protected store, and feeds reports, list models and an
 * AI estimate. An edit passes through BudgetManager: it is put off while a load runs, otherwise
 * applied to the list, saved as a whole and announced with changed(). BudgetPlanListModel answers
 * that signal by taking a fresh copy of the plans, while BudgetItemListModel shows what setItems
 * gives it. BudgetEstimator stands apart from the store and keeps only the text of its last
 * answer.
 */
#include "Tessaly/Documents/BudgetTrackerViews.h"

#include "System/Foundation/Errors.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/Platform/StoredValue.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The pointer leads into the list itself and holds only until the list is next changed or
// replaced. Walking a non-const QList first detaches it from shared copies, so edits through the
// pointer do not reach the copy a list model holds.
BudgetPlan* planWithId(QList<BudgetPlan>& plans, const QUuid& id) {
    for (BudgetPlan& plan : plans)
        if (plan.id == id) return &plan;
    return nullptr;
}

}  // namespace

// Adds planned amounts, which are independent of totalBudget: items planned at 300 and 500 in a
// budget of 1000 give 800 and leave 200 unallocated.
double BudgetPlan::plannedTotal() const {
    double sum = 0;
    for (const BudgetItem& item : items) sum += item.plannedAmount;
    return sum;
}

double BudgetPlan::spent() const {
    double sum = 0;
    for (const BudgetItem& item : items) sum += item.actualAmount;
    return sum;
}

QString BudgetPlan::monthLabel(const QLocale& locale) const {
    QDate first(year, month, 1);
    // A month such as 0 or 13 makes an invalid QDate, which would otherwise format as an empty
    // label.
    if (!first.isValid()) first = QDate::currentDate();
    return locale.toString(first, QStringLiteral("MMMM yyyy"));
}

QString budget::money(double amount, const QString& locale) { return ts::Formatters::money(amount, locale); }

// Reads the text independently of the locale and accepts it only when all of it is one number.
std::optional<double> budget::readAmount(const QString& text) {
    // The C reader takes one leading "+"; from_chars does not.
    QStringView view(text);
    if (view.startsWith(u'+')) {
        view = view.mid(1);
        // With the plus taken off, "+-5" would otherwise read as -5; a second sign is therefore
        // refused here.
        if (view.startsWith(u'+') || view.startsWith(u'-')) return std::nullopt;
    }
    // Characters outside Latin-1 become '?' in this conversion, hence the test for it on the next
    // line.
    const QByteArray bytes = view.toLatin1();
    if (bytes.isEmpty() || bytes.contains('?')) return std::nullopt;
    double value = 0;
    const char* end = bytes.constData() + bytes.size();
    const auto [ptr, ec] = std::from_chars(bytes.constData(), end, value);
    // Three separate refusals: "1e999" is out of range and sets ec, "12abc" stops before the end,
    // and "inf" parses but is not finite.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

double budget::fillFraction(double value, double total) {
    // Written as a negated comparison so that a NaN total also gives 0, and the division below has
    // a positive divisor.
    if (!(total > 0)) return 0;
    // 150 of 200 gives 0.75, 300 of 200 is cut from 1.5 to 1, and a negative value gives 0.
    return std::clamp(value / total, 0.0, 1.0);
}

QList<ExpenseCategory> budget::categoriesByLabel() {
    const std::vector<ExpenseCategory> all = ts::allCases<ExpenseCategory>();
    QList<ExpenseCategory> categories(all.begin(), all.end());
    // Sorts on the raw strings, not on the enum's declaration order, so renaming a raw value can
    // move its category in the report.
    std::sort(categories.begin(), categories.end(),
              [](ExpenseCategory a, ExpenseCategory b) { return ts::rawValue(a) < ts::rawValue(b); });
    return categories;
}

// ---- the store ----------------------------------------------------------------------------------

BudgetManager& BudgetManager::shared() {
    // Made on first use and not deleted, so no destructor runs at exit. Whether reads go to a
    // worker is settled at that first call, by whether an application object exists yet.
    static auto* manager = new BudgetManager(SecureStore::shared(), QCoreApplication::instance() != nullptr);
    return *manager;
}

BudgetManager::BudgetManager(SecureStore& store, bool onWorker, Clock clock, QObject* parent)
    : QObject(parent), m_store(store), m_onWorker(onWorker), m_clock(std::move(clock)) {
    startLoading();
    // The store holds on to this callback, possibly longer than the manager lives; the QPointer
    // makes it do nothing once the manager is gone.
    store.registerReloader([self = QPointer<BudgetManager>(this)] {
        if (self) self->startLoading();
    });
}

QDateTime BudgetManager::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

void BudgetManager::startLoading() { read(m_onWorker); }

void BudgetManager::load() { read(false); }

void BudgetManager::read(bool inBackground) {
    // The reading step captures just the store's address, so it touches no member of the manager
    // while it runs on a worker. The store must outlive the read.
    m_load.read(
        this, inBackground, [store = &m_store] { return loadStoredValue<QList<BudgetPlan>>(key, *store); },
        [](BudgetManager& self, std::optional<QList<BudgetPlan>> read) {
            // Without a value the present plans stay, so a failed read does not empty the list.
            if (read) self.m_plans = std::move(*read);
        },
        [](BudgetManager& self, bool) { Q_EMIT self.changed(); });
}

// Writes the whole list each time; there is no saving of single plans.
void BudgetManager::save() { saveStoredValue(m_plans, key, m_store); }

void BudgetManager::setPlans(QList<BudgetPlan> plans) {
    m_plans = std::move(plans);
    Q_EMIT changed();
}

// A change made while the plans are read waits for them (its plan and item are looked for
// in what the read brings).
void BudgetManager::change(const std::function<void()>& apply) {
    // Saving comes before the signal, so listeners run when the new list has already been handed
    // to the store.
    apply();
    save();
    Q_EMIT changed();
}

void BudgetManager::addPlan(const BudgetPlan& plan) {
    // A put-off call runs this method again from the start. The plan is captured by copy because
    // the caller's reference may be gone by then.
    if (m_load.keep([=, this] { addPlan(plan); })) return;
    change([&] { m_plans.append(plan); });
}

void BudgetManager::removePlan(const QUuid& id) {
    if (m_load.keep([=, this] { removePlan(id); })) return;
    // Saves and signals even when no plan has the id.
    change([&] { m_plans.removeIf([&](const BudgetPlan& p) { return p.id == id; }); });
}

void BudgetManager::addItem(const QUuid& planId, const BudgetItem& item) {
    if (m_load.keep([=, this] { addItem(planId, item); })) return;
    // Looked up only after the loading check, since a finished load replaces the list and would
    // leave an earlier pointer dangling.
    BudgetPlan* plan = planWithId(m_plans, planId);
    if (!plan) return;
    change([&] { plan->items.append(item); });
}

void BudgetManager::updateItem(const QUuid& planId, const BudgetItem& item) {
    if (m_load.keep([=, this] { updateItem(planId, item); })) return;
    BudgetPlan* plan = planWithId(m_plans, planId);
    if (!plan) return;
    const auto found =
        std::find_if(plan->items.begin(), plan->items.end(), [&](const BudgetItem& i) { return i.id == item.id; });
    if (found == plan->items.end()) return;
    // Assigns the whole item, so fields the caller left at their defaults overwrite the stored
    // ones.
    change([&] { *found = item; });
}

void BudgetManager::deleteItem(const QUuid& planId, const QUuid& itemId) {
    if (m_load.keep([=, this] { deleteItem(planId, itemId); })) return;
    BudgetPlan* plan = planWithId(m_plans, planId);
    if (!plan) return;
    change([&] { plan->items.removeIf([&](const BudgetItem& i) { return i.id == itemId; }); });
}

std::optional<BudgetPlan> BudgetManager::currentMonthPlan() const {
    // Converted to local time before the date is taken: 23:30 UTC on 31 January is already 1
    // February one hour east, and the February plan is looked for.
    const QDate today = now().toLocalTime().date();
    for (const BudgetPlan& plan : m_plans)
        if (plan.month == today.month() && plan.year == today.year()) return plan;
    return std::nullopt;
}

QString BudgetManager::generateReport(const BudgetPlan& plan, const QLocale& locale) const {
    // The money helper takes a locale name instead of a QLocale, so the name is captured once for
    // the whole report.
    const auto money = [name = locale.name()](double amount) { return budget::money(amount, name); };
    const double spent = plan.spent();
    QString report =
        QStringLiteral("BUDGET REPORT: ") + plan.name + QStringLiteral("\nPeriod: ") + plan.monthLabel(locale) + u'\n';
    // Variance is budget less spending, so 1000 budgeted and 1200 spent shows as minus 200.
    report += QStringLiteral("Total Budget: ") + money(plan.totalBudget) + QStringLiteral("\nSpent: ") + money(spent) +
              QStringLiteral("\nVariance: ") + money(plan.totalBudget - spent) + QStringLiteral("\n\n");
    for (const ExpenseCategory category : budget::categoriesByLabel()) {
        QList<BudgetItem> group;
        for (const BudgetItem& item : plan.items)
            if (item.category == category) group.append(item);
        // Categories without items get no line, and a plan without items has just the totals and
        // the closing stamp.
        if (group.isEmpty()) continue;
        double planned = 0, actual = 0;
        for (const BudgetItem& item : group) {
            planned += item.plannedAmount;
            actual += item.actualAmount;
        }
        report += ts::rawValue(category) + QStringLiteral(": Planned ") + money(planned) +
                  QStringLiteral(" | Actual ") + money(actual) + u'\n';
        // Item lines put the actual amount first and the planned one second, the other way round
        // from the category line above them.
        for (const BudgetItem& item : group)
            report += QStringLiteral("  • ") + item.name + QStringLiteral(" — ") + money(item.actualAmount) + u'/' +
                      money(item.plannedAmount) + u'\n';
    }
    report += QStringLiteral("\nGenerated by Tessaly • ") +
              ts::Formatters::dateTime(now(), ts::DateStyle::Long, ts::TimeStyle::Short, locale.name());
    return report;
}

// ---- list models --------------------------------------------------------------------------------

BudgetPlanListModel::BudgetPlanListModel(BudgetManager& manager, QObject* parent)
    : QAbstractListModel(parent), m_manager(manager), m_plans(manager.plans()) {
    // Passing this as context ends the connection when the model is destroyed. The copy is
    // replaced between begin and end, because views must not see the row count change outside a
    // reset; reading the manager's list directly would break that.
    connect(&manager, &BudgetManager::changed, this, [this] {
        beginResetModel();
        m_plans = m_manager.plans();
        endResetModel();
    });
}

int BudgetPlanListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_plans.size());
}

QVariant BudgetPlanListModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid, out-of-range and child indexes before at(), which requires a row within the
    // list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const BudgetPlan& p = m_plans.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return p.name;
    case IdRole: return p.id;
    case MonthLabelRole: return p.monthLabel();
    case TotalRole: return p.totalBudget;
    case SpentRole: return p.spent();
    case OverBudgetRole: return p.isOverBudget();
    default: return {};
    }
}

QHash<int, QByteArray> BudgetPlanListModel::roleNames() const {
    return {{Qt::DisplayRole, "name"},  {IdRole, "id"},       {MonthLabelRole, "monthLabel"},
            {TotalRole, "totalBudget"}, {SpentRole, "spent"}, {OverBudgetRole, "overBudget"}};
}

BudgetItemListModel::BudgetItemListModel(qsizetype limit, QObject* parent)
    : QAbstractListModel(parent), m_limit(limit) {}

void BudgetItemListModel::setItems(const QList<BudgetItem>& items) {
    beginResetModel();
    // A negative limit means no limit. With a limit of 3, five items give 3 rows and two give 2;
    // the min keeps first() within the list.
    m_items = m_limit >= 0 ? items.first(std::min(m_limit, items.size())) : items;
    endResetModel();
}

int BudgetItemListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant BudgetItemListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const BudgetItem& i = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return i.name;
    case IdRole: return i.id;
    // Sent as the enum's number, so a view has to map it to a label itself.
    case CategoryRole: return int(i.category);
    case PlannedRole: return i.plannedAmount;
    case ActualRole: return i.actualAmount;
    case OverPlanRole: return i.isOverPlan();
    default: return {};
    }
}

QHash<int, QByteArray> BudgetItemListModel::roleNames() const {
    return {{Qt::DisplayRole, "name"},    {IdRole, "id"},
            {CategoryRole, "category"},   {PlannedRole, "plannedAmount"},
            {ActualRole, "actualAmount"}, {OverPlanRole, "overPlan"}};
}

// ---- the estimator --------------------------------------------------------------------------------

BudgetEstimator::BudgetEstimator(LLMClient& llm, QObject* parent) : QObject(parent), m_llm(llm) {}

QString BudgetEstimator::prompt(const QString& description) {
    return QStringLiteral("Create a detailed budget estimation with categories and amounts for: ") + description +
           QStringLiteral("\n\nFormat as a clear budget breakdown with category, item, and estimated cost.");
}

QString BudgetEstimator::systemText() {
    return QStringLiteral("You are a financial planning expert. Provide realistic budget estimations.");
}

QCoro::Task<void> BudgetEstimator::estimate() {
    // The running flag is set below before the first suspension, so a second call made while
    // waiting ends here.
    if (m_generating || description.isEmpty()) co_return;
    // The estimator may be deleted while the request is awaited, and this pointer then becomes
    // null.
    QPointer<BudgetEstimator> self(this);
    m_generating = true;
    Q_EMIT changed();
    // Held in the coroutine's own frame, so later edits of description do not affect the request
    // under way.
    const QString text = prompt(description);
    const QString system = systemText();
    QString result;
    try {
        QCoro::Task<QString> request = m_llm.complete(text, system, false);
        result = co_await std::move(request);
    } catch (...) {
        result = QStringLiteral("Error: ") + ts::errorDescription(std::current_exception());
    }
    // Comes before any member is touched after the wait; until here the answer lives in a local
    // variable only.
    if (!self) co_return;
    m_result = result;
    // Reached after a failure as well, since the handler turned it into text, so a new request can
    // start.
    m_generating = false;
    Q_EMIT changed();
}
