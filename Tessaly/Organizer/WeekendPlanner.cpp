/*
 * Turns budget, chores, calendar items, forecast and picks into the answers and texts of the
 * weekend plan; nothing is stored here. Days are matched through the calendar in the zone passed
 * in, so WeekendEngine::picks() and these functions need the same zone for a row, its weather and
 * its reminder to agree on the day.
 */
#include "Tessaly/Organizer/WeekendPlanner.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Organizer/ChoreStore.h"

#include <QUuid>

using ts::Calendar;

namespace WeekendPlanner {

bool isBudgetTight(const MonthlyBudget& plan, const QList<BudgetPlannerEngine::Spend>& spending, double billsDue,
                   const QDateTime& now, const QTimeZone& zone) {
    // Written as a negation so that an income that is not a number ends here too.
    if (!(plan.income > 0)) return false;
    const auto [start, end] = BudgetPlannerEngine::monthInterval(now, zone);
    // A month whose limits cannot be worked out counts as tight.
    if (!start.isValid() || !end.isValid()) return true;
    const BudgetPlannerEngine::SpendByLine byLine = BudgetPlannerEngine::spendByLine(plan.lines, spending, now, zone);
    double spent = byLine.unmatched;
    for (const double amount : byLine.byLine) spent += amount;
    const auto targets = BudgetPlannerEngine::bucketTargets(plan.method, plan.lines, plan.income);
    const auto savings = targets.find(BudgetBucket::savings);
    const double setAside = (savings == targets.end() ? 0 : savings->second) +
                            BudgetPlannerEngine::monthlyGoalSaving(plan.goals, now, zone);
    const double left = plan.income - setAside - spent - billsDue;
    // Counted from the start of today, so the hour does not matter, and at least 1, so the
    // division below holds on the last day.
    const int daysLeft = std::max(1, Calendar::daysBetween(Calendar::startOfDay(now, zone), end, zone));
    // With 30 days left, 450 gives exactly 15 a day and is not tight, while 449 is. Overspending
    // is raised to 0, which is still tight.
    return std::max(0.0, left / daysLeft) < tightPerDay;
}

int choresDueCount(const QList<Chore>& chores, const QDateTime& now, const QTimeZone& zone) {
    return int(std::count_if(chores.begin(), chores.end(), [&](const Chore& c) { return c.isDue(now, zone); }));
}

QList<SourceItem> calendarItems(const QList<SourceItem>& upcoming, const QList<QDateTime>& days,
                                const QTimeZone& zone) {
    QList<SourceItem> out;
    for (const SourceItem& item : upcoming) {
        if (!item.date) continue;
        if (std::any_of(days.begin(), days.end(),
                        [&](const QDateTime& d) { return Calendar::isSameDay(*item.date, d, zone); }))
            out.append(item);
    }
    return out;
}

// Matches days as picks() does and takes the first hit, so with the same list and zone the weather
// shown is the one the pick was based on.
std::optional<DayWeather> forecastFor(const QDateTime& day, const QList<DayWeather>& forecast, const QTimeZone& zone) {
    for (const DayWeather& w : forecast)
        if (Calendar::isSameDay(w.date, day, zone)) return w;
    return std::nullopt;
}

QString weatherValue(const DayWeather& day) {
    // Asks whether the chance is known, not how large it is: a known 0 still shows as "0% rain".
    if (!day.rainChance) return day.summary();
    return day.summary() + QStringLiteral(" · ") + QString::number(*day.rainChance) + QStringLiteral("% rain");
}

namespace {
QString shortWeekday(const QDateTime& day, const QString& locale) {
    return ts::Formatters::withSkeleton(day, QStringLiteral("EEE"), locale);
}
QString costMark(WeekendCost cost) {
    switch (cost) {
    case WeekendCost::free: return QStringLiteral("Free");
    case WeekendCost::low: return QStringLiteral("$");
    case WeekendCost::medium: return QStringLiteral("$$");
    }
    // Reached just by a value outside the enumerators; without a default case, compilers can warn
    // when a new cost is not handled above.
    return {};
}
}  // namespace

QString rowTitle(const WeekendEngine::Pick& pick, const QString& locale) {
    return shortWeekday(pick.day, locale) + u' ' + pick.part.toLower() + QStringLiteral(": ") + pick.idea.title;
}

QString rowDetail(const WeekendEngine::Pick& pick) {
    return pick.reason + QStringLiteral(" · ") + costMark(pick.idea.cost) + QStringLiteral(" · ~") +
           QString::asprintf("%g", pick.idea.hours) + QStringLiteral(" h");
}

QString shareText(const QList<WeekendEngine::Pick>& picks, const QString& locale) {
    QStringList lines{QStringLiteral("Weekend plan")};
    for (const WeekendEngine::Pick& pick : picks)
        lines << shortWeekday(pick.day, locale) + u' ' + pick.part + QStringLiteral(": ") + pick.idea.title;
    return lines.join(u'\n');
}

QDateTime planTime(const WeekendEngine::Pick& pick, const QTimeZone& zone) {
    // Compares with the very texts picks() writes: if "Morning" were reworded there, mornings
    // would fall through to 18:00, where "Evening" and "Later" belong.
    const int hour = pick.part == u"Morning" ? 10 : pick.part == u"Afternoon" ? 14 : 18;
    const QDateTime at = Calendar::setTime(pick.day, hour, 0, 0, zone);
    return at.isValid() ? at : pick.day;
}

SecretaryReminder reminderFor(const WeekendEngine::Pick& pick, const QDateTime& now, const QTimeZone& zone) {
    SecretaryReminder reminder;
    // A new id on each call, so planning the same suggestion twice gives two separate reminders.
    reminder.id = QUuid::createUuid();
    reminder.title = pick.idea.title;
    reminder.reminderDate = planTime(pick, zone);
    reminder.createdAt = now;
    return reminder;
}

// The number holds for a whole week, so visits within it start from the same picks as long as the
// other inputs are the same.
int firstSeed(const QDateTime& now, const QTimeZone& zone) { return Calendar::weekOfYear(now, zone); }

}  // namespace WeekendPlanner
