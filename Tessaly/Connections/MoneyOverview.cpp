/*
 * Derives display-ready figures from an already built MoneySummary, the subscription list and the
 * budget plans, and keeps no state between calls. The change line, budget bar and flex calculator
 * read the summary's totals, while the efficiency series goes back to the plans because the
 * summary covers only the current month's budget. Missing data comes back as an empty optional, a
 * dash or a left-out month, so a caller needn't tell a real zero from an unknown one.
 */
#include "Tessaly/Connections/MoneyOverview.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Life/LifeAdminRecords.h"

#include <algorithm>
#include <cmath>

namespace money_overview {

QString currencyText(double amount, const QString& locale) { return ts::Formatters::money(amount, locale); }

std::optional<ChangeLine> changeLine(double spentThisMonth, double spentLastMonth, const QString& locale) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // amounts, before the division below.
    if (!(spentLastMonth > 0)) return std::nullopt;
    const double change = (spentThisMonth - spentLastMonth) / spentLastMonth;
    const QString arrow = change >= 0 ? QStringLiteral("▲") : QStringLiteral("▼");
    // The text carries the size without a sign, as the arrow shows the direction. Going from 100
    // to 110 gives exactly 0.1 and isn't highlighted, while 111 is.
    return ChangeLine{
        arrow + u' ' + ts::Formatters::percent(std::abs(change), 0, locale) + QStringLiteral(" vs last month"),
        change > 0.1};
}

std::optional<BudgetBar> budgetBar(const MoneySummary& summary) {
    if (!summary.budgetTotal || !summary.budgetActual || !(*summary.budgetTotal > 0)) return std::nullopt;
    // The fraction stops at 1 but actual keeps its real value: 1200 of 1000 fills the bar and
    // still turns red below. 900 of 1000 gives 0.9 and orange, and exactly 1000 is orange too.
    BudgetBar bar{*summary.budgetActual, *summary.budgetTotal,
                  std::min(*summary.budgetActual / *summary.budgetTotal, 1.0), BarTint::green};
    if (bar.actual > bar.total)
        bar.tint = BarTint::red;
    else if (bar.actual > 0.85 * bar.total)
        bar.tint = BarTint::orange;
    return bar;
}

bool isOverdueKind(const QString& kind) { return kind.contains(QStringLiteral("Overdue")); }

FlexCalculator flexCalculator(const MoneySummary& summary, const QList<Subscription>& subscriptions,
                              const QDateTime& now) {
    FlexCalculator flex;
    // The kinds are matched by the texts MoneySummary::make writes, so a change of wording there
    // must be made here too. Renewals and ending trials are passed over.
    for (const MoneySummary::Due& due : summary.upcoming)
        if (due.kind == u"Bill" || isOverdueKind(due.kind)) flex.fixedMonthlyBills += due.amount;
    for (const Subscription& subscription : subscriptions)
        if (subscription.billingCycle == SubscriptionCycle::quarterly ||
            subscription.billingCycle == SubscriptionCycle::annually)
            flex.sinkingFund += MoneySummary::monthlyCost(subscription);
    if (summary.budgetTotal && summary.budgetActual) {
        const ts::DateComponents day = ts::Calendar::components(now);
        // Today counts as a day left: on the 21st of a 30-day month this gives 10, so 300 unspent
        // allows 30 a day. An overspent budget gives a negative amount.
        const int daysLeft = QDate(day.year, day.month, 1).daysInMonth() - day.day + 1;
        flex.safeToSpendToday = (*summary.budgetTotal - *summary.budgetActual) / std::max(daysLeft, 1);
    }
    return flex;
}

QString safeToSpendText(const FlexCalculator& flex, const QString& locale) {
    return flex.safeToSpendToday ? currencyText(*flex.safeToSpendToday, locale) : QStringLiteral("—");
}

QList<EfficiencyMonth> efficiencySeries(const QList<workspace::BudgetPlan>& plans, const QDateTime& now,
                                        const QString& locale) {
    QList<EfficiencyMonth> series;
    const ts::DateComponents today = ts::Calendar::components(now);
    // The first day exists in every month, so stepping back can't land on a missing date such as
    // 31 February.
    const QDateTime monthStart = ts::Calendar::dateAt(QDate(today.year, today.month, 1), 12, 0);
    for (int back = 5; back >= 0; --back) {
        const QDateTime month = ts::Calendar::addMonths(monthStart, -back);
        const ts::DateComponents c = ts::Calendar::components(month);
        const auto plan = std::find_if(plans.begin(), plans.end(), [&](const workspace::BudgetPlan& p) {
            return p.month == c.month && p.year == c.year;
        });
        // A month without a usable plan is left out, not shown as zero, so the series can be
        // shorter than six. Only the first plan found is tested, even if a later one for that
        // month has a budget.
        if (plan == plans.end() || !(plan->totalBudget > 0)) continue;
        double actual = 0;
        for (const workspace::BudgetItem& item : plan->items) actual += item.actualAmount;
        // Spending 750 of 1000 gives a share of 0.25, and overspending gives 0.
        series.append({ts::Formatters::withSkeleton(month, QStringLiteral("MMM"), locale),
                       std::clamp(1.0 - actual / plan->totalBudget, 0.0, 1.0)});
    }
    return series;
}

}  // namespace money_overview
