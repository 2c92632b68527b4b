#pragma once
// The figures of the Finance screen beyond the money summary itself: the change line
// against last month, the budget bar, the flex calculator and the budget-efficiency
// series. Amounts are shown in whole units of the locale's currency ("USD" when the
// locale names none).
#include "Tessaly/Connections/MoneySummary.h"

#include <QString>
#include <optional>

struct Subscription;

namespace money_overview {

// The amount as money in the user's currency (Formatters::money).
QString currencyText(double amount, const QString& locale = {});

struct ChangeLine {
    QString text;            // "▲ 10% vs last month"
    bool highlight = false;  // more than ten per cent up: shown in orange
};
// None without spending last month.
std::optional<ChangeLine> changeLine(double spentThisMonth, double spentLastMonth, const QString& locale = {});

enum class BarTint { green, orange, red };
struct BudgetBar {
    double actual = 0;
    double total = 0;
    double fraction = 0;  // min(actual ÷ total, 1)
    BarTint tint = BarTint::green;
};
// None without a budget for the month or with a total of 0 or less.
std::optional<BudgetBar> budgetBar(const MoneySummary& summary);

// A due's kind line is red for overdue bills.
bool isOverdueKind(const QString& kind);

struct FlexCalculator {
    double fixedMonthlyBills = 0;            // the bills coming due within 30 days
    double sinkingFund = 0;                  // quarterly and annual subscriptions per month
    std::optional<double> safeToSpendToday;  // (budget − actual) ÷ days left in the month
};
FlexCalculator flexCalculator(const MoneySummary& summary, const QList<Subscription>& subscriptions,
                              const QDateTime& now);
// The safe-to-spend text: the amount, or "—" without a budget.
QString safeToSpendText(const FlexCalculator& flex, const QString& locale = {});

struct EfficiencyMonth {
    QString name;      // "May"
    double share = 0;  // 1 − actual ÷ total, within 0 … 1
    bool operator==(const EfficiencyMonth&) const = default;
};
// The six months up to the current one that have a budget plan with a total above 0,
// oldest first (the first plan of a month counts).
QList<EfficiencyMonth> efficiencySeries(const QList<workspace::BudgetPlan>& plans, const QDateTime& now,
                                        const QString& locale = {});

}  // namespace money_overview
