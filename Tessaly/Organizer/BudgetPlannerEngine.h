#pragma once
// The computations behind the monthly budget planner: bucket targets, goal saving, what
// is left to assign, this month's spending matched to the plan's lines, the bills still
// due this month, money texts and the advice lines. Pure functions of their arguments
// but for the two readers of the expense and bill stores; a zone left invalid is the
// shared calendar's default zone.
#include "Tessaly/Organizer/BudgetPlan.h"

#include <QHash>
#include <map>

struct Expense;
struct Bill;

namespace BudgetPlannerEngine {

// One spending entry to match against the plan.
struct Spend {
    QString title;
    double amount = 0;  // 0 or less is ignored by the matching
    QDateTime date;
    bool operator==(const Spend&) const = default;
};

struct SpendByLine {
    QHash<QUuid, double> byLine;  // a line with nothing matched has no entry
    double unmatched = 0;
};

// Under the zero-based method a bucket without lines has no entry (read it as 0).
std::map<BudgetBucket, double> bucketTargets(BudgetMethod method, const QList<BudgetLine>& lines, double income);
double monthlyGoalSaving(const QList<SavingsGoal>& goals, const QDateTime& from, const QTimeZone& zone = {});
// Income less every line's plan and the goals' monthly saving from `now`.
double leftToAssign(const QList<BudgetLine>& lines, const QList<SavingsGoal>& goals, double income,
                    const QDateTime& now = QDateTime::currentDateTimeUtc(), const QTimeZone& zone = {});

// Every expense ("<title> <category>") and then every bill due at or before now.
QList<Spend> monthSpending(const QList<Expense>& expenses, const QList<Bill>& bills, const QDateTime& now);
// The same over the shared expense and life-admin stores (main thread).
QList<Spend> monthSpending(const QDateTime& now);

// The month containing `now`, from its first instant up to (not including) the first
// instant of the next month.
std::pair<QDateTime, QDateTime> monthInterval(const QDateTime& now, const QTimeZone& zone = {});
// This month's entries above 0, each to the first line whose keyword or name occurs in
// its title (case-insensitive), else to the unmatched total.
SpendByLine spendByLine(const QList<BudgetLine>& lines, const QList<Spend>& entries, const QDateTime& now,
                        const QTimeZone& zone = {});

// Bills due after now and before the next month begins.
double billsDueThisMonth(const QList<Bill>& bills, const QDateTime& now, const QTimeZone& zone = {});
double billsDueThisMonth(const QDateTime& now);

// The amount as money (Formatters::money): the locale's currency, US dollars for a locale without one.
QString formatCurrency(double amount, const QString& locale = {});

QStringList advice(BudgetMethod method, const QList<BudgetLine>& lines, const QList<SavingsGoal>& goals,
                   const QHash<QUuid, double>& spendByLine, double income,
                   const QDateTime& now = QDateTime::currentDateTimeUtc(), const QString& locale = {});

}  // namespace BudgetPlannerEngine
