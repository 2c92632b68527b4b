/*
 * Works out what a savings goal needs each month, supplies the starter lines and keeps the budget
 * plan in storage. The store begins with a default MonthlyBudget and swaps it for the stored one
 * when loading delivers it. setBudget vets a plan before it replaces the one in memory, and save
 * writes whatever is held there.
 */
#include "Tessaly/Organizer/BudgetPlan.h"

#include "System/Foundation/Calendar.h"

#include <QCoreApplication>

namespace {

// Whole months from `from` to `to`, counted toward zero (month arithmetic clamps days).
int wholeMonthsBetween(const QDateTime& from, const QDateTime& to, const QTimeZone& zone) {
    const ts::DateComponents a = ts::Calendar::components(from, zone);
    const ts::DateComponents b = ts::Calendar::components(to, zone);
    int months = (b.year - a.year) * 12 + (b.month - a.month);
    // The difference above ignores days, so an unfinished last month is taken back: 20 January to
    // 10 March counts 2, but two months on is 20 March, which leaves 1.
    if (months > 0 && ts::Calendar::addMonths(from, months, zone) > to) --months;
    if (months < 0 && ts::Calendar::addMonths(from, months, zone) < to) ++months;
    return months;
}

}  // namespace

SavingsGoal::Monthly SavingsGoal::monthlyAmount(const QDateTime& from, const QTimeZone& zone) const {
    // Saving beyond the target leaves 0 to save, not a negative amount.
    const double remaining = std::max(target - saved, 0.0);
    int months = 1;
    if (from.isValid() && by.isValid()) months = wholeMonthsBetween(from, by, zone);
    // A missing, past or very near date counts as one month, so the whole remainder falls due at
    // once and the division never meets zero. With 1200 as target, 300 saved and 6 months left,
    // the amount is 150.
    months = std::max(months, 1);
    return {remaining / months, months};
}

const QList<BudgetLine>& MonthlyBudget::defaultLines() {
    // Built once so the ids are shared: two default-made plans compare equal, which fresh ids on
    // each call would prevent.
    static const QList<BudgetLine> lines = [] {
        using B = BudgetBucket;
        const auto line = [](const char* name, B bucket, std::initializer_list<const char*> keywords) {
            BudgetLine out{QUuid::createUuid(), QString::fromUtf8(name), bucket, 0, {}};
            for (const char* k : keywords) out.keywords.append(QString::fromUtf8(k));
            return out;
        };
        return QList<BudgetLine>{
            line("Rent / mortgage", B::needs, {"rent", "mortgage"}),
            line("Utilities", B::needs, {"electric", "water", "gas", "utility", "power"}),
            line("Groceries", B::needs,
                 {"grocery", "supermarket", "market", "aldi", "tesco", "walmart", "kroger", "lidl"}),
            line("Transport", B::needs,
                 {"uber", "bolt", "lyft", "fuel", "petrol", "transit", "train", "bus", "parking"}),
            line("Phone & internet", B::needs, {"phone", "mobile", "internet", "broadband"}),
            line("Insurance", B::needs, {"insurance"}),
            line("Eating out", B::wants, {"restaurant", "cafe", "coffee", "takeaway", "delivery", "pizza"}),
            line("Fun & entertainment", B::wants, {"cinema", "movie", "concert", "game", "ticket"}),
            line("Shopping", B::wants, {"amazon", "clothing", "shop"}),
            line("Emergency fund", B::savings, {}),
            line("Debt payments", B::savings, {"loan", "credit card payment"}),
        };
    }();
    return lines;
}

BudgetPlanStore& BudgetPlanStore::shared() {
    // Allocated and never deleted, so its destructor does not run during static teardown at exit.
    static auto* instance = new BudgetPlanStore(&SecureStore::shared(), QCoreApplication::instance() != nullptr);
    return *instance;
}

BudgetPlanStore::BudgetPlanStore(SecureStore* store, bool background, QObject* parent)
    : OrganizerStore(store, background, parent) {
    // A plan read back is written once, so it lands in the current file form.
    startLoading<MonthlyBudget>(key, [this](MonthlyBudget budget) {
        // The member must be set first, because save writes m_budget.
        m_budget = std::move(budget);
        save();
    });
}

bool BudgetPlanStore::setBudget(const MonthlyBudget& budget) {
    // Checked before the change, so a refused plan never reaches m_budget.
    if (!organizer::encodable(budget)) return false;
    change([this, budget] { m_budget = budget; });
    return true;
}

void BudgetPlanStore::save() {
    if (SecureStore* store = secureStore()) saveStoredValue(m_budget, key, *store);
}

#include "moc_BudgetPlan.cpp"
