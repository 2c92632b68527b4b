#pragma once
// What the budget planner screen shows of a plan at one moment, computed afresh at every
// redraw from the plan, this month's spending and the bills still due; the plan edits the
// screen makes, each a whole new plan; and amounts read from and written as the locale's
// currency.
#include "Tessaly/Organizer/BudgetPlannerEngine.h"

#include <optional>

namespace BudgetPlannerFigures {

struct BucketProgress {
    BudgetBucket bucket = BudgetBucket::needs;
    double spent = 0;
    double target = 0;
    double fraction = 0;  // of the bar, 0 to 1
    QString tint;         // design colour name: red, orange or green
};

struct Figures {
    BudgetPlannerEngine::SpendByLine byLine;
    double spentSoFar = 0;
    std::map<BudgetBucket, double> targets;
    double billsDue = 0;
    double safePerDay = 0;
    std::optional<double> notAssigned;  // zero-based only
    QList<BucketProgress> buckets;      // needs, wants, savings
    QStringList warnings;               // none while the income is not above 0
};

Figures compute(const MonthlyBudget& plan, const QList<BudgetPlannerEngine::Spend>& spending, double billsDue,
                const QDateTime& now, const QTimeZone& zone = {}, const QString& locale = {});

// Whole days from the start of today to the start of next month (the last day counts 1).
int daysLeftInMonth(const QDateTime& now, const QTimeZone& zone = {});
// Money left after savings, spending and bills over the days left; never below 0.
double safePerDay(const MonthlyBudget& plan, const std::map<BudgetBucket, double>& targets, double spentSoFar,
                  double billsDue, const QDateTime& now, const QTimeZone& zone = {});
// Red over the target (any spending on a target of 0), orange above 85 % of it, else green.
QString progressTint(double spent, double target);
// min(value / total, 1), 0 without a total above 0.
double progressFraction(double value, double total);
// A goal's stepper: from 0 to max(1, target) in steps of target / 20 rounded, at least 10.
double goalStep(double target);
double goalMaximum(double target);

// The lines of a bucket in list order.
QList<BudgetLine> linesOf(const MonthlyBudget& plan, BudgetBucket bucket);
MonthlyBudget withLineAdded(MonthlyBudget plan, BudgetBucket bucket);
// Removes the lines at the positions counted within the bucket's lines.
MonthlyBudget withLinesDeleted(MonthlyBudget plan, BudgetBucket bucket, const QList<int>& positions);
MonthlyBudget withGoalAdded(MonthlyBudget plan, const QDateTime& now, const QTimeZone& zone = {});
MonthlyBudget withGoalsDeleted(MonthlyBudget plan, const QList<int>& positions);

// "50% needs · 30% wants · 20% savings and debt." or the zero-based line.
QString methodFooter(BudgetMethod method);

// The amount of a field: the locale's currency format or a plain number in the locale,
// the whole text; nothing for anything else, a number that is not finite included.
std::optional<double> parseAmount(const QString& text, const QString& locale = {});

}  // namespace BudgetPlannerFigures
