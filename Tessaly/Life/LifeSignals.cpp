/*
 * Runs thirteen independent rules over one snapshot; each appends its findings to a shared list,
 * which is put in order of severity once at the end. No rule looks at what another has appended,
 * so overlaps are avoided by the conditions themselves. Rules about coming dates look forward from
 * the snapshot's `now` through within(), while those on sleep, mood and steps look back over
 * recent days and stay silent when there are too few values.
 */
#include "Tessaly/Life/LifeSignals.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Life/LifeAnalyzer.h"
#include "Tessaly/Life/LifeMath.h"

#include <QStringList>
#include <cmath>

namespace {

using Area = WorkSignal::Area;
using Severity = WorkSignal::Severity;
constexpr qint64 kDay = life::kDaySeconds;
constexpr qint64 kWeek = life::kWeekSeconds;
using life::kTolerance;
using life::mean;

// Both word forms bring their own leading space, since the number is joined to them directly. Zero
// takes the plural form.
QString plural(qsizetype n, const char* one, const char* many) {
    return QString::number(n) + QLatin1String(n == 1 ? one : many);
}
QString relative(const QDateTime& date, const QDateTime& now) { return ts::Formatters::relativeDate(date, now); }
QString percent(double fraction) { return ts::Formatters::percent(fraction, 0); }
// The window is half open: a date equal to `now` is inside, one exactly `seconds` later is not.
// Past dates never match. The length is counted in elapsed seconds, not calendar days, so 3 * kDay
// is 72 hours from this moment.
bool within(const QDateTime& date, const QDateTime& now, qint64 seconds) {
    return date >= now && date < now.addSecs(seconds);
}

}  // namespace

QList<WorkSignal> lifeSignals(const LifeSnapshot& s) {
    const QDateTime& now = s.now;
    QList<WorkSignal> out;

    // 1. Overdue bills.
    QStringList overdue;
    // Overdue means due before `now`, while within() in rule 2 starts at `now`, so no bill is
    // counted by both rules.
    for (const auto& b : s.bills)
        if (b.isOverdue(now) && !b.autoPay) overdue << b.name;
    // All overdue bills share one signal: bills A and B give "2 overdue bills", the detail "A · B"
    // and the action "Pay A, B".
    if (!overdue.isEmpty())
        out.append({Area::money, Severity::urgent, plural(overdue.size(), " overdue bill", " overdue bills"),
                    overdue.join(QStringLiteral(" · ")), QStringLiteral("Pay ") + overdue.join(QStringLiteral(", "))});

    // 2. Bills due this week.
    int dueCount = 0;
    double dueSum = 0;
    // The isSettled() test matters for a one-off bill paid early: its due date still lies ahead,
    // and without the test it would be announced and summed as unpaid. A recurring bill is never
    // settled, so its next due date counts here even after a payment.
    for (const auto& b : s.bills)
        if (!b.autoPay && !b.isSettled() && within(b.due, now, kWeek)) {
            ++dueCount;
            dueSum += b.amount;
        }
    if (dueCount > 0)
        out.append({Area::money, Severity::watch, plural(dueCount, " bill due this week", " bills due this week"),
                    ts::Formatters::money(dueSum) + QStringLiteral(" total, not on autopay."),
                    QStringLiteral("Schedule payments for this week's bills")});

    // 3. Trials ending and renewals soon.
    for (const auto& sub : s.subscriptions) {
        // A trial about to end hides the renewal notice, so a subscription yields at most one
        // signal here. With no trial end in the next 72 hours the renewal is tried, and it must
        // cost at least 10 a month. The cost is the monthly equivalent: a yearly price of 120
        // comes to 10 and passes, 119 does not.
        if (sub.trialEnd && within(*sub.trialEnd, now, 3 * kDay))
            out.append({Area::money, Severity::urgent,
                        sub.name + QStringLiteral(" trial ends ") + relative(*sub.trialEnd, now),
                        QStringLiteral("Cancel now if you don't want to be charged."),
                        QStringLiteral("Keep or cancel ") + sub.name + QStringLiteral(" before trial ends")});
        else if (sub.renewal && within(*sub.renewal, now, 3 * kDay) && sub.monthlyCost >= 10)
            out.append({Area::money, Severity::watch, sub.name + QStringLiteral(" renews soon"),
                        ts::Formatters::money(sub.monthlyCost) + QStringLiteral("/month."),
                        QStringLiteral("Review whether to keep ") + sub.name});
    }

    // 4. Subscription cost.
    double monthly = 0;
    // The sum takes every subscription in the snapshot, whatever its renewal date. A lifetime plan
    // adds 0 to the cost but is still included in the number after "across".
    for (const auto& sub : s.subscriptions) monthly += sub.monthlyCost;
    if (monthly > 0)
        out.append({Area::money, Severity::info,
                    QStringLiteral("Subscriptions cost ") + ts::Formatters::money(monthly) + u"/month",
                    ts::Formatters::money(monthly * 12) + QStringLiteral(" a year across ") +
                        QString::number(s.subscriptions.size()) + u'.',
                    std::nullopt});

    // 5. Warranties expiring within 30 days.
    for (const auto& w : s.warranties)
        if (within(w.date, now, 30 * kDay))
            out.append({Area::admin, Severity::watch,
                        w.name + QStringLiteral(" warranty expires ") + relative(w.date, now),
                        QStringLiteral("Check for faults while you're still covered."),
                        QStringLiteral("Check ") + w.name + QStringLiteral(" before warranty expires")});

    // 6. Important dates within their lead days (at least 1).
    for (const auto& d : s.importantDates)
        if (within(d.date, now, qint64(d.leadDays >= 2 ? d.leadDays : 1) * kDay))
            out.append({Area::people, Severity::watch, d.name + u' ' + relative(d.date, now),
                        QStringLiteral("Plan ahead."), QStringLiteral("Prepare for ") + d.name});

    // 7. Streaks at risk.
    for (const auto& h : s.habits)
        if (h.dueToday && !h.doneToday && h.streak > 2)
            out.append({Area::habits, Severity::watch,
                        QStringLiteral("Keep your ") + QString::number(h.streak) + QStringLiteral("-day ") + h.name +
                            QStringLiteral(" streak"),
                        QStringLiteral("Not done yet today."),
                        QStringLiteral("Do ") + h.name + QStringLiteral(" today")});

    // 8. Habits below 40%.
    QStringList low;
    // A rate of exactly 0 is left out, and so is 0.4 itself; 0.39 is listed.
    for (const auto& h : s.habits)
        if (h.rate30 > 0 && h.rate30 < 0.4) low << h.name;
    if (!low.isEmpty())
        out.append({Area::habits, Severity::info, plural(low.size(), " habit is below 40%", " habits are below 40%"),
                    low.join(QStringLiteral(" · ")) + QStringLiteral(" — consider making them smaller."),
                    std::nullopt});

    // 9. Short sleep.
    if (const QList<double> sleep = LifeAnalyzer::lastWeekValues(s.sleepByDay, now);
        sleep.size() >= 3 && s.sleepAverage7) {
        // The list of daily values only decides whether there is enough data; the figure compared
        // and shown is the snapshot's average. With a target of 8, an average of 6.9 raises the
        // signal and 7.0 does not. The tolerance keeps an average that rounding left a hair under
        // 7 from raising it.
        const double m = *s.sleepAverage7;
        if (s.sleepTarget - 1 > m + kTolerance)
            out.append({Area::health, Severity::watch,
                        QStringLiteral("Averaging %1h sleep").arg(QString::asprintf("%.1f", m)),
                        QStringLiteral("Below your ") + QString::number(qint64(std::trunc(s.sleepTarget))) +
                            QStringLiteral("h target this week."),
                        QStringLiteral("Set a wind-down reminder for tonight")});
    }

    // 10. Mood down against the week before.
    const QList<double> thisWeek = LifeAnalyzer::lastWeekValues(s.moodByDay, now);
    // The same series is read again for the period from 14 to 7 days back. Both weeks need three
    // values, so a single bad day cannot pass for a trend.
    const QList<double> weekBefore =
        LifeAnalyzer::lastWeekValues(s.moodByDay, now.addSecs(-2 * kWeek), now.addSecs(-kWeek));
    if (thisWeek.size() >= 3 && weekBefore.size() >= 3) {
        const double a = mean(thisWeek), b = mean(weekBefore);
        // Here the tolerance widens the condition: a drop of exactly half a point, such as 3.5 to
        // 3.0, must count even if rounding leaves the difference slightly above -0.5.
        if (a - b <= -0.5 + kTolerance)
            out.append({Area::health, Severity::watch, QStringLiteral("Mood is down this week"),
                        QString::asprintf("%.1f vs %.1f last week (out of 5).", a, b),
                        QStringLiteral("Plan something restorative this week")});
    }

    // 11. Low hydration.
    if (s.waterGoal > 0 && s.waterAverage7 > 0 && s.waterAverage7 < 0.6 * s.waterGoal)
        out.append(
            {Area::health, Severity::info,
             QStringLiteral("Hydration at ") + percent(s.waterAverage7 / s.waterGoal) + QStringLiteral(" of goal"),
             QStringLiteral("7-day average."), std::nullopt});

    // 12. Few steps since the start of the day a week ago.
    QList<double> steps;
    const QDateTime stepsFrom = ts::Calendar::startOfDay(now).addSecs(-7 * kDay);
    // The map is ordered by day, so everything from the lower bound to the end is recent. Today's
    // entry is included when there is one, so the seven days before today and today itself can all
    // enter the mean.
    for (auto it = s.stepsByDay.lowerBound(stepsFrom); it != s.stepsByDay.cend(); ++it) steps.append(*it);
    if (steps.size() >= 4) {
        const double m = mean(steps);
        // Below 3000 the signal is a watch, from 3000 to just under 5000 only information. The
        // mean is truncated for display, so 4999.6 reads as 4,999 and not as the 5,000 that would
        // raise no signal.
        if (m < 5000)
            out.append(
                {Area::health, m < 3000 ? Severity::watch : Severity::info,
                 QStringLiteral("Averaging ") + ts::Formatters::decimal(std::trunc(m), 0) +
                     QStringLiteral(" steps a day"),
                 QStringLiteral("Last ") + QString::number(steps.size()) + QStringLiteral(" days of health data."),
                 QStringLiteral("Take a 20-minute walk today")});
    }

    // 13. Packing behind for trips within a week.
    for (const auto& t : s.trips)
        if (within(t.start, now, kWeek) && t.packingProgress < 0.5)
            out.append({Area::admin, Severity::watch, t.destination + QStringLiteral(" trip ") + relative(t.start, now),
                        QStringLiteral("Packing ") + percent(t.packingProgress) + QStringLiteral(" done."),
                        QStringLiteral("Finish packing for ") + t.destination});

    // Rules append in the order they run, whatever the severity, so the order promised to callers
    // comes from this step alone.
    sortBySeverity(out);
    return out;
}
