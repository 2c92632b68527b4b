/*
 * Turns a plan, its goals and a list of spending entries into the month's budget numbers. Expenses
 * and bills already due are joined by monthSpending into one list, which spendByLine cuts to the
 * month from monthInterval and shares out over the plan's lines; advice then reads those sums by
 * line id. Bills are split at now: one due by then counts as spending and a later one as still
 * due, so callers must pass the same now to both sides or a bill may be counted twice or missed.
 * Nothing is kept between calls.
 */
#include "Tessaly/Organizer/BudgetPlannerEngine.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Secretary/ExpenseTracker.h"

#include <cmath>

namespace BudgetPlannerEngine {

// The fixed shares look at income alone: 4000 gives 2000 for needs, 1200 for wants and 800 for
// savings, whatever the lines plan. Any other method ignores income and sums the planned amounts
// by bucket.
std::map<BudgetBucket, double> bucketTargets(BudgetMethod method, const QList<BudgetLine>& lines, double income) {
    std::map<BudgetBucket, double> out;
    if (method == BudgetMethod::fiftyThirtyTwenty) {
        out[BudgetBucket::needs] = 0.5 * income;
        out[BudgetBucket::wants] = 0.3 * income;
        out[BudgetBucket::savings] = 0.2 * income;
        return out;
    }
    // A bucket seen for the first time starts at 0, because operator[] value-initialises the entry
    // before the addition.
    for (const BudgetLine& line : lines) out[line.bucket] += line.planned;
    return out;
}

double monthlyGoalSaving(const QList<SavingsGoal>& goals, const QDateTime& from, const QTimeZone& zone) {
    double sum = 0;
    for (const SavingsGoal& goal : goals) sum += goal.monthlyAmount(from, zone).amount;
    return sum;
}

double leftToAssign(const QList<BudgetLine>& lines, const QList<SavingsGoal>& goals, double income,
                    const QDateTime& now, const QTimeZone& zone) {
    double planned = 0;
    for (const BudgetLine& line : lines) planned += line.planned;
    // The sign matters to advice: with an income of 3000, lines of 2500 and goals needing 600 the
    // result is -100, which is reported as planning more than is earned.
    return income - planned - monthlyGoalSaving(goals, now, zone);
}

// No month filter is applied here, so entries of earlier months pass through; spendByLine drops
// them later.
QList<Spend> monthSpending(const QList<Expense>& expenses, const QList<Bill>& bills, const QDateTime& now) {
    QList<Spend> out;
    // The category is joined to the title so that a line's keyword can match an expense by its
    // category when the title alone says nothing of it.
    for (const Expense& e : expenses) out.append(Spend{e.title + u' ' + ts::rawValue(e.category), e.amount, e.date});
    for (const Bill& b : bills)
        if (b.dueDate <= now) out.append(Spend{b.name, b.amount, b.dueDate});
    return out;
}

QList<Spend> monthSpending(const QDateTime& now) {
    return monthSpending(ExpenseTracker::shared().expenses(), LifeAdminAgent::shared().bills(), now);
}

std::pair<QDateTime, QDateTime> monthInterval(const QDateTime& now, const QTimeZone& zone) {
    // The year and month are read in the zone, since an instant near midnight can belong to
    // different months in different zones.
    const ts::DateComponents c = ts::Calendar::components(now, zone);
    const QDateTime start = ts::Calendar::dateAt(QDate(c.year, c.month, 1), 0, 0, 0, zone);
    // The end is found by calendar arithmetic from the start, so the length of the month and the
    // step from December to January need no special case.
    return {start, ts::Calendar::addMonths(start, 1, zone)};
}

SpendByLine spendByLine(const QList<BudgetLine>& lines, const QList<Spend>& entries, const QDateTime& now,
                        const QTimeZone& zone) {
    SpendByLine out;
    const auto [start, end] = monthInterval(now, zone);
    // Without a valid month there is nothing to compare dates against, so the result stays empty:
    // no line entries and 0 unmatched.
    if (!start.isValid() || !end.isValid()) return out;
    // The amount test below is written as a negated "greater than" so that NaN is skipped along
    // with 0 and negative amounts; a single NaN would spoil the sum it was added to.
    for (const Spend& entry : entries) {
        // The month is half-open: the first instant of the next month belongs to that month.
        if (!(entry.date >= start && entry.date < end) || !(entry.amount > 0)) continue;
        const QString title = entry.title.toLower();
        // Matching is by substring, not by whole word: the keyword "car" also takes an entry
        // titled "Scarf".
        const auto matches = [&](const BudgetLine& line) {
            for (const QString& keyword : line.keywords)
                if (!keyword.isEmpty() && title.contains(keyword.toLower())) return true;
            // An empty name would occur in every title: such a line matches by keywords only.
            return !line.name.isEmpty() && title.contains(line.name.toLower());
        };
        // The search stops at the first matching line, so an entry is counted once and the order
        // of the plan's lines decides between several that match. Moving a line can therefore move
        // spending.
        const auto it = std::find_if(lines.begin(), lines.end(), matches);
        if (it == lines.end())
            out.unmatched += entry.amount;
        else
            out.byLine[it->id] += entry.amount;
    }
    return out;
}

// The strict "after now" complements the "at or before now" test in monthSpending: a bill due
// exactly now is already spending and is not added here. An invalid month gives 0.
double billsDueThisMonth(const QList<Bill>& bills, const QDateTime& now, const QTimeZone& zone) {
    const QDateTime end = monthInterval(now, zone).second;
    if (!end.isValid()) return 0;
    double sum = 0;
    for (const Bill& b : bills)
        if (b.dueDate > now && b.dueDate < end) sum += b.amount;
    return sum;
}

double billsDueThisMonth(const QDateTime& now) { return billsDueThisMonth(LifeAdminAgent::shared().bills(), now); }

QString formatCurrency(double amount, const QString& locale) { return ts::Formatters::money(amount, locale); }

QStringList advice(BudgetMethod method, const QList<BudgetLine>& lines, const QList<SavingsGoal>& goals,
                   const QHash<QUuid, double>& spendByLine, double income, const QDateTime& now,
                   const QString& locale) {
    // The negated test also catches a NaN income. Returning here keeps the division by income
    // further down away from 0.
    if (!(income > 0)) return {QStringLiteral("Add your monthly take-home income to start planning.")};
    QStringList out;
    if (method == BudgetMethod::zeroBased) {
        const double left = leftToAssign(lines, goals, income, now);
        // Differences under one currency unit stay silent, so 0.75 left over gives no advice while
        // 1 does.
        if (std::abs(left) >= 1) {
            if (left > 0)
                out << formatCurrency(left, locale) +
                           QStringLiteral(" isn't assigned yet — give it a job (savings counts).");
            else
                out << QStringLiteral("You've planned ") + formatCurrency(-left, locale) +
                           QStringLiteral(" more than you earn.");
        }
    }
    // A line with no matched spending has no entry in the hash, so the iterator is compared with
    // the end before it is read. Lines planned at 0 are never reported as over.
    for (const BudgetLine& line : lines) {
        const auto spent = spendByLine.constFind(line.id);
        if (line.planned > 0 && spent != spendByLine.constEnd() && *spent > line.planned)
            out << line.name + QStringLiteral(" is over by ") + formatCurrency(*spent - line.planned, locale) + u'.';
    }
    // Each needs line counts with the larger of plan and actual spending: planned 500 and spent
    // 620 counts 620, planned 500 and spent 100 counts 500. An overspent line thus raises the
    // share before its plan is changed.
    double needs = 0;
    for (const BudgetLine& line : lines)
        if (line.bucket == BudgetBucket::needs) needs += std::max(line.planned, spendByLine.value(line.id, 0.0));
    const double share = needs / income;
    // The advice starts above 60%: needs of 1900 on an income of 3000 are about 63% and are
    // reported, while a share of 55% is not.
    if (share > 0.6)
        out << QStringLiteral("Needs take ") + ts::Formatters::percent(share, 0, locale) +
                   QStringLiteral(" of income; above ~50% leaves little room for saving.");
    return out;
}

}  // namespace BudgetPlannerEngine
