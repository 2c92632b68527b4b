#pragma once
// What the weekend planner screen derives at each redraw: whether this month's budget is
// tight (under 15 a day left), the chores due, the calendar items on the weekend days,
// the texts of a suggestion's row and the plan's share text, and the reminder that
// "Plan It" makes of a suggestion.
#include "Tessaly/Organizer/BudgetPlannerEngine.h"
#include "Tessaly/Organizer/WeekendEngine.h"
#include "Tessaly/Secretary/SecretaryRecords.h"
#include "Tessaly/Sources/SourceRecords.h"

struct Chore;

namespace WeekendPlanner {

inline constexpr double tightPerDay = 15;

// Money left after savings, goals, spending and bills, per day to the month's end; a
// budget without income is never tight.
bool isBudgetTight(const MonthlyBudget& plan, const QList<BudgetPlannerEngine::Spend>& spending, double billsDue,
                   const QDateTime& now, const QTimeZone& zone = {});
int choresDueCount(const QList<Chore>& chores, const QDateTime& now, const QTimeZone& zone = {});
// The items on one of the days, in their order.
QList<SourceItem> calendarItems(const QList<SourceItem>& upcoming, const QList<QDateTime>& days,
                                const QTimeZone& zone = {});
// The first forecast day on the same calendar day, if any.
std::optional<DayWeather> forecastFor(const QDateTime& day, const QList<DayWeather>& forecast,
                                      const QTimeZone& zone = {});
// "<summary> · <n>% rain", the rain part when its chance is known.
QString weatherValue(const DayWeather& day);
// "Sat afternoon: Bike ride"
QString rowTitle(const WeekendEngine::Pick& pick, const QString& locale = {});
// "<reason> · $ · ~2.5 h"
QString rowDetail(const WeekendEngine::Pick& pick);
// "Weekend plan", then "Sat Afternoon: Bike ride" per suggestion.
QString shareText(const QList<WeekendEngine::Pick>& picks, const QString& locale = {});
// 10:00 for a morning, 14:00 for an afternoon, else 18:00, on the suggestion's day.
QDateTime planTime(const WeekendEngine::Pick& pick, const QTimeZone& zone = {});
SecretaryReminder reminderFor(const WeekendEngine::Pick& pick, const QDateTime& now, const QTimeZone& zone = {});
// The calendar's week of year of now (the default locale's weeks, not ISO's): the first
// seed of a visit.
int firstSeed(const QDateTime& now, const QTimeZone& zone = {});

}  // namespace WeekendPlanner
