/*
 * Gathers the engine's results into one Figures value, makes the plan edits and reads typed
 * amounts. In compute the order of steps counts: matching the spending comes first, its total and
 * the targets follow, and the daily allowance, bucket bars and warnings are built from those. The
 * edit functions take the plan by value and return the changed copy, so the caller's plan is
 * untouched until it stores the result. No state is held between calls.
 */
#include "Tessaly/Organizer/BudgetPlannerFigures.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"

#include <unicode/numfmt.h>
#include <unicode/parsepos.h>

#include <cmath>
#include <memory>

using ts::Calendar;

namespace BudgetPlannerFigures {

namespace {
// The order here is the order in which compute fills Figures::buckets.
constexpr BudgetBucket bucketOrder[] = {BudgetBucket::needs, BudgetBucket::wants, BudgetBucket::savings};

// Looks up without inserting, and reads a bucket missing from the map as 0, which happens under
// the zero-based method when a bucket has no lines.
double targetOf(const std::map<BudgetBucket, double>& targets, BudgetBucket bucket) {
    const auto it = targets.find(bucket);
    return it == targets.end() ? 0 : it->second;
}

// Parses the whole text with the format; nothing when any of it is left over.
std::optional<double> parseWhole(icu::NumberFormat* format, const icu::UnicodeString& text) {
    if (!format) return std::nullopt;
    icu::Formattable value;
    icu::ParsePosition position(0);
    format->parse(text, value, position);
    // Parsing may stop early without an error, so the position must also reach the end of the
    // text: with a plain number format "12abc" stops at 2 of 5 and is refused.
    if (position.getErrorIndex() >= 0 || position.getIndex() != text.length()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // getDouble converts integer results as well, and reports through status a value that is not
    // numeric.
    const double number = value.getDouble(status);
    if (U_FAILURE(status)) return std::nullopt;
    return number;
}
}  // namespace

// Counting from the start of today makes today a full day: on 20 April the result is 11, up to 1
// May. The result is at least 1, also when the month is invalid, because safePerDay divides by it.
int daysLeftInMonth(const QDateTime& now, const QTimeZone& zone) {
    const QDateTime end = BudgetPlannerEngine::monthInterval(now, zone).second;
    if (!end.isValid()) return 1;
    return std::max(1, Calendar::daysBetween(Calendar::startOfDay(now, zone), end, zone));
}

double safePerDay(const MonthlyBudget& plan, const std::map<BudgetBucket, double>& targets, double spentSoFar,
                  double billsDue, const QDateTime& now, const QTimeZone& zone) {
    const auto [start, end] = BudgetPlannerEngine::monthInterval(now, zone);
    if (!start.isValid() || !end.isValid()) return 0;
    // As an example, take an income of 3000, a savings target of 600, goals needing 100, 900 spent
    // and 300 of bills due: 1100 is left, and on 20 April, with 11 days to go, that is 100 a day.
    const double setAside =
        targetOf(targets, BudgetBucket::savings) + BudgetPlannerEngine::monthlyGoalSaving(plan.goals, now, zone);
    const double left = plan.income - setAside - spentSoFar - billsDue;
    const double perDay = left / daysLeftInMonth(now, zone);
    // NaN is tested by itself because the comparison with 0 is false for it and would let it
    // through.
    return std::isnan(perDay) || perDay < 0 ? 0 : perDay;
}

// Both comparisons are strict. For a target of 200, spending 150 is green, 171 and exactly 200 are
// orange, and 201 is red. With nothing spent on a target of 0 the answer is green.
QString progressTint(double spent, double target) {
    if (spent > target) return QStringLiteral("red");
    if (spent > 0.85 * target) return QStringLiteral("orange");
    return QStringLiteral("green");
}

double progressFraction(double value, double total) { return total > 0 ? std::min(value / total, 1.0) : 0; }

// A target of 1000 steps by 50; a target of 150 gives 7.5, rounds to 8 and is raised to 10.
double goalStep(double target) { return std::max(10.0, double(std::lround(target / 20))); }
// The floor of 1 keeps the range from 0 upwards non-empty for a goal without a target, which the
// clamp in SavingsGoalsModel::setData depends on.
double goalMaximum(double target) { return std::max(1.0, target); }

Figures compute(const MonthlyBudget& plan, const QList<BudgetPlannerEngine::Spend>& spending, double billsDue,
                const QDateTime& now, const QTimeZone& zone, const QString& locale) {
    Figures f;
    f.byLine = BudgetPlannerEngine::spendByLine(plan.lines, spending, now, zone);
    // The total starts from the unmatched spending, so money that fits no line still lowers the
    // daily allowance.
    f.spentSoFar = f.byLine.unmatched;
    for (const double amount : std::as_const(f.byLine.byLine)) f.spentSoFar += amount;
    f.targets = BudgetPlannerEngine::bucketTargets(plan.method, plan.lines, plan.income);
    f.billsDue = billsDue;
    f.safePerDay = safePerDay(plan, f.targets, f.spentSoFar, billsDue, now, zone);
    // Under the other method the optional stays empty, which differs from a value of 0, meaning
    // that everything is assigned.
    if (plan.method == BudgetMethod::zeroBased)
        f.notAssigned = BudgetPlannerEngine::leftToAssign(plan.lines, plan.goals, plan.income, now, zone);
    for (const BudgetBucket bucket : bucketOrder) {
        BucketProgress p{bucket, 0, targetOf(f.targets, bucket), 0, {}};
        for (const BudgetLine& line : plan.lines)
            if (line.bucket == bucket) p.spent += f.byLine.byLine.value(line.id, 0.0);
        // Spending that matched no line is charged to wants; otherwise it would be in the total
        // but in none of the bars.
        if (bucket == BudgetBucket::wants) p.spent += f.byLine.unmatched;
        p.fraction = progressFraction(p.spent, p.target);
        p.tint = progressTint(p.spent, p.target);
        f.buckets.append(p);
    }
    // For a missing income advice returns a prompt instead of warnings; this guard keeps that
    // prompt out of the list.
    if (plan.income > 0)
        f.warnings =
            BudgetPlannerEngine::advice(plan.method, plan.lines, plan.goals, f.byLine.byLine, plan.income, now, locale);
    return f;
}

// The positions in this result are the ones withLinesDeleted takes, and the rows BudgetLinesModel
// shows, so the order must stay the same for all three.
QList<BudgetLine> linesOf(const MonthlyBudget& plan, BudgetBucket bucket) {
    QList<BudgetLine> out;
    for (const BudgetLine& line : plan.lines)
        if (line.bucket == bucket) out.append(line);
    return out;
}

MonthlyBudget withLineAdded(MonthlyBudget plan, BudgetBucket bucket) {
    BudgetLine line;
    line.name = QStringLiteral("New line");
    line.bucket = bucket;
    plan.lines.append(line);
    return plan;
}

// Positions are turned into ids before anything is removed, since they count within the bucket and
// not the whole list. With lines needs A, wants B, needs C, position 1 of needs is C, at index 2
// of the plan. Positions out of range are skipped and repeated ones collapse in the set.
MonthlyBudget withLinesDeleted(MonthlyBudget plan, BudgetBucket bucket, const QList<int>& positions) {
    const QList<BudgetLine> section = linesOf(plan, bucket);
    QSet<QUuid> ids;
    for (int p : positions)
        if (p >= 0 && p < section.size()) ids.insert(section[p].id);
    plan.lines.removeIf([&](const BudgetLine& line) { return ids.contains(line.id); });
    return plan;
}

MonthlyBudget withGoalAdded(MonthlyBudget plan, const QDateTime& now, const QTimeZone& zone) {
    SavingsGoal goal;
    goal.name = QStringLiteral("Emergency fund");
    // An income of 2500 gives a target of 7500; an income of 200 would give 600 and is raised to
    // 1000.
    goal.target = std::max(3 * plan.income, 1000.0);
    const QDateTime by = Calendar::addMonths(now, 12, zone);
    // A goal always gets some date: if twelve months ahead cannot be computed, now is used.
    goal.by = by.isValid() ? by : now;
    plan.goals.append(goal);
    return plan;
}

MonthlyBudget withGoalsDeleted(MonthlyBudget plan, const QList<int>& positions) {
    // Ids are collected from the unchanged list first, because removing goals one at a time would
    // shift the later positions.
    QSet<QUuid> ids;
    for (int p : positions)
        if (p >= 0 && p < plan.goals.size()) ids.insert(plan.goals[p].id);
    plan.goals.removeIf([&](const SavingsGoal& goal) { return ids.contains(goal.id); });
    return plan;
}

QString methodFooter(BudgetMethod method) {
    return method == BudgetMethod::fiftyThirtyTwenty
               ? QStringLiteral("50% needs · 30% wants · 20% savings and debt.")
               : QStringLiteral("Plan every line until income minus plans is zero.");
}

std::optional<double> parseAmount(const QString& input, const QString& locale) {
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    const QString name = locale.isEmpty() ? Calendar::defaultLocale() : locale;
    const icu::Locale icuLocale(name.toUtf8().constData());
    // QString and ICU both count UTF-16 units, so the length given here is comparable with the
    // parse position that parseWhole checks.
    const icu::UnicodeString text(reinterpret_cast<const char16_t*>(trimmed.utf16()), int32_t(trimmed.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> currency(icu::NumberFormat::createCurrencyInstance(icuLocale, status));
    if (U_SUCCESS(status) && currency) {
        const QString code = ts::Formatters::currencyCode(locale);
        // The currency code has its own status, so a failure to set it does not mark the format
        // itself as failed and the currency reading is still tried.
        UErrorCode codeStatus = U_ZERO_ERROR;
        currency->setCurrency(reinterpret_cast<const char16_t*>(code.utf16()), codeStatus);
        // A typed space stands for the no-break space of the locale's pattern.
        currency->setLenient(true);
    }
    std::optional<double> value = U_SUCCESS(status) ? parseWhole(currency.get(), text) : std::nullopt;
    if (!value) {
        // The status is cleared before the second attempt because ICU functions do nothing when
        // handed a status that already holds a failure. This attempt reads as a plain number a
        // text the currency format did not take whole.
        status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberFormat> plain(icu::NumberFormat::createInstance(icuLocale, status));
        if (U_SUCCESS(status)) value = parseWhole(plain.get(), text);
    }
    // A plan holding a number that is not finite cannot be stored.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace BudgetPlannerFigures
