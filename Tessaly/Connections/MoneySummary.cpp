/*
 * Condenses expenses, bills, subscriptions and budget plans into one value in a single pass over
 * each list, with the time passed in so that equal inputs give equal results. Expenses are read
 * first, because the budget step at the end compares the plan's items with the month's spending.
 * Bills and subscriptions then feed one list of dues, which is sorted once both are in. Whether a
 * bill is settled or overdue, and what a billing cycle costs per month, is decided by
 * LifeAdminAgent.
 */
#include "Tessaly/Connections/MoneySummary.h"

#include "System/Foundation/Calendar.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/LifeAdminRecords.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QHash>
#include <QLocale>
#include <algorithm>

// Amount and kind take no part, so two dues with the same name and moment share an id.
QString MoneySummary::Due::id() const {
    const double seconds = double(date.toMSecsSinceEpoch()) / 1000.0;
    // The shortest text that reads back to the same number, always with a point.
    QString number = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    if (!number.contains(u'.') && !number.contains(u'e')) number += QStringLiteral(".0");
    return name + number;
}

double MoneySummary::monthlyCost(const Subscription& subscription) {
    return LifeAdminAgent::monthlyAmount(subscription.amount, subscription.billingCycle);
}

MoneySummary MoneySummary::make(const QList<Expense>& expenses, const QList<Bill>& bills,
                                const QList<Subscription>& subscriptions,
                                const std::function<double(const Subscription&)>& monthlyCost,
                                const QList<workspace::BudgetPlan>& budgetPlans, const QDateTime& now) {
    MoneySummary summary;
    const ts::DateComponents today = ts::Calendar::components(now);
    // Local midnight can be missing where clocks change, hence the fallbacks. If last month's
    // start falls back to this month's, the second branch of the loop below can't match and
    // spentLastMonth stays 0.
    QDateTime monthStart = ts::Calendar::dateAt(QDate(today.year, today.month, 1), 0, 0);
    if (!monthStart.isValid()) monthStart = now;
    QDateTime lastMonthStart = ts::Calendar::addMonths(monthStart, -1);
    if (!lastMonthStart.isValid()) lastMonthStart = monthStart;

    QHash<QString, double> categories;
    // QHash has no dependable order, so the names are kept in order of first appearance. With the
    // stable sort below, categories of equal amount stay in that order.
    QStringList categoryOrder;
    for (const Expense& expense : expenses) {
        if (expense.date >= monthStart) {
            summary.spentThisMonth += expense.amount;
            const QString name = ts::rawValue(expense.category);
            if (!categories.contains(name)) categoryOrder.append(name);
            categories[name] += expense.amount;
        } else if (expense.date >= lastMonthStart) {
            summary.spentLastMonth += expense.amount;
        }
        // Counted whatever the expense's date, unlike the two monthly totals.
        if (expense.isReimbursable) summary.reimbursable += expense.amount;
    }
    for (const QString& name : std::as_const(categoryOrder)) summary.byCategory.append({name, categories.value(name)});
    std::stable_sort(summary.byCategory.begin(), summary.byCategory.end(),
                     [](const Category& a, const Category& b) { return a.amount > b.amount; });

    // An empty function adds nothing, since calling it would throw std::bad_function_call.
    for (const Subscription& subscription : subscriptions)
        summary.subscriptionsMonthly += monthlyCost ? monthlyCost(subscription) : 0.0;
    summary.subscriptionCount = int(subscriptions.size());

    // The window is counted in seconds from now, not in calendar days, and its last moment is
    // included.
    const QDateTime windowEnd = now.addSecs(dueWindowSeconds);
    const QDateTime startOfToday = ts::Calendar::startOfDay(now);
    for (const Bill& bill : bills) {
        // A past due date drops only bills that pay themselves. Other unsettled bills stay however
        // old they are, as there is no lower limit on their date.
        if (bill.autoPay && bill.dueDate < startOfToday) continue;  // paid automatically
        if (LifeAdminAgent::isSettled(bill)) continue;              // paid, nothing more due
        if (bill.dueDate > windowEnd) continue;
        summary.upcoming.append(
            {bill.name, bill.amount, bill.dueDate,
             LifeAdminAgent::isOverdue(bill, now) ? QStringLiteral("Overdue bill") : QStringLiteral("Bill")});
    }
    for (const Subscription& subscription : subscriptions) {
        if (!subscription.nextBillingDate) continue;
        const QDateTime date = *subscription.nextBillingDate;
        // Compared with the start of today, so a renewal from earlier today is still listed.
        if (date < startOfToday || date > windowEnd) continue;
        const bool trial = subscription.trialEndDate && *subscription.trialEndDate >= now;
        summary.upcoming.append({subscription.name, subscription.amount, date,
                                 trial ? QStringLiteral("Trial ends") : QStringLiteral("Renewal")});
    }
    // The sort must be stable: bills were appended first, and that alone puts them ahead of
    // subscriptions on the same date.
    std::stable_sort(summary.upcoming.begin(), summary.upcoming.end(),
                     [](const Due& a, const Due& b) { return a.date < b.date; });

    for (const workspace::BudgetPlan& plan : budgetPlans) {
        if (plan.month != today.month || plan.year != today.year) continue;
        double actual = 0;
        for (const workspace::BudgetItem& item : plan.items) actual += item.actualAmount;
        summary.budgetTotal = plan.totalBudget;
        // The larger figure wins, so spending not entered in the plan still counts. With items of
        // 400 and expenses of 550, budgetActual is 550 and budgetItemsSpent is 400.
        summary.budgetActual = std::max(actual, summary.spentThisMonth);
        summary.budgetItemsSpent = actual;
        // Only the first plan for the current month is used.
        break;
    }
    return summary;
}
