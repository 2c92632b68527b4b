#pragma once
// The money overview: this month's and last month's spending, reimbursable expenses,
// spending by category, the subscriptions' monthly total, the payments due within 30
// days and the current month's work budget. Built by a pure function over store values;
// calendar arithmetic in the default calendar zone.
#include "Tessaly/Connections/WorkspaceRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct Expense;
struct Bill;
struct Subscription;

struct MoneySummary {
    struct Due {
        QString name;
        double amount = 0;
        QDateTime date;
        QString kind;  // "Bill", "Overdue bill", "Renewal" or "Trial ends"
        bool operator==(const Due&) const = default;
        // The name followed by the date as seconds since 1970 ("Rent1718000000.0").
        QString id() const;
    };
    struct Category {
        QString name;
        double amount = 0;
        bool operator==(const Category&) const = default;
    };
    double spentThisMonth = 0;
    double spentLastMonth = 0;
    double reimbursable = 0;
    QList<Category> byCategory;  // largest first
    double subscriptionsMonthly = 0;
    int subscriptionCount = 0;
    QList<Due> upcoming;  // earliest first, bills before subscriptions on the same date
    std::optional<double> budgetTotal;
    std::optional<double> budgetActual;
    // The plan's own spent figure (its items' actual amounts), as the work budget screen shows it.
    std::optional<double> budgetItemsSpent;

    // Equal on this month's spending, reimbursable, subscriptions per month and dues.
    bool operator==(const MoneySummary& other) const {
        return spentThisMonth == other.spentThisMonth && reimbursable == other.reimbursable &&
               subscriptionsMonthly == other.subscriptionsMonthly && upcoming == other.upcoming;
    }

    static constexpr qint64 dueWindowSeconds = 2'592'000;

    static MoneySummary make(const QList<Expense>& expenses, const QList<Bill>& bills,
                             const QList<Subscription>& subscriptions,
                             const std::function<double(const Subscription&)>& monthlyCost,
                             const QList<workspace::BudgetPlan>& budgetPlans, const QDateTime& now);
    // The monthly cost of a subscription by billing cycle: weekly × 52 ÷ 12, monthly as is,
    // quarterly ÷ 3, annually ÷ 12, lifetime 0.
    static double monthlyCost(const Subscription& subscription);
};
