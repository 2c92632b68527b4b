/*
 * Computes a life score and mood correlations from a snapshot without changing it or keeping
 * state. For the score, lifeScore() first asks hasLoggedData(), then pillarScores() starts from
 * fixed values, takes off points for poor averages and open signals, and totalScore() adds up the
 * rounded pillars. Correlations go another way: each factor is a yes-or-no test on a day, which
 * splits the mood days into two groups whose means are compared. Both rely on series keyed by day
 * and sorted by key.
 */
#include "Tessaly/Life/LifeAnalyzer.h"

#include "System/Foundation/Calendar.h"
#include "Tessaly/Life/LifeMath.h"

#include <algorithm>
#include <cmath>

namespace {

using life::clamped;
using life::kDaySeconds;
using life::kTolerance;
using life::kWeekSeconds;
using life::mean;

// Below 25: the value (at least 0) rounded half away from zero; otherwise 25.
int pillarValue(double v) { return v < 25 ? int(std::lround(std::max(v, 0.0))) : 25; }

struct Factor {
    QString text;
    // Holds references into the snapshot, so a Factor must not outlive the moodCorrelations() call
    // that builds it.
    std::function<bool(const QDateTime&)> qualifies;
};

}  // namespace

QString LifeCorrelation::summary() const {
    // The sign becomes a word and the number is printed without it: -0.5 gives "0.5 points lower".
    return QStringLiteral("Your mood is ") + QString::asprintf("%.1f", std::fabs(difference)) +
           QStringLiteral(" points ") + (difference > 0 ? QStringLiteral("higher") : QStringLiteral("lower")) +
           QStringLiteral(" on days ") + factor + QStringLiteral(" (") + QString::number(withCount) +
           QStringLiteral(" vs ") + QString::number(withoutCount) + QStringLiteral(" days).");
}

namespace LifeAnalyzer {

QList<double> lastWeekValues(const DaySeries& series, const QDateTime& from, const QDateTime& to) {
    QList<double> out;
    const QDateTime start = ts::Calendar::startOfDay(from);
    // Both ends count. With now at Wednesday 15:00 the window opens last Wednesday at 00:00, so up
    // to eight day keys fit. Days without an entry add nothing, so means cover logged days only.
    for (auto it = series.lowerBound(start); it != series.cend() && it.key() <= to; ++it) out.append(*it);
    return out;
}

QList<double> lastWeekValues(const DaySeries& series, const QDateTime& now) {
    return lastWeekValues(series, now.addSecs(-kWeekSeconds), now);
}

PillarScores pillarScores(const LifeSnapshot& s, const QList<WorkSignal>& signals) {
    double health = 25;
    // Missing data costs nothing. With a sleep target of 8 and a mean of 7, 4 points go; a mood
    // mean of 2.5 takes 5; water at 1500 of 2000 takes 1.25. That leaves 14.75, which rounds to
    // 15.
    if (const QList<double> sleep = lastWeekValues(s.sleepByDay, s.now); !sleep.isEmpty())
        health -= clamped((s.sleepTarget - mean(sleep)) * 4, 10);
    if (const QList<double> mood = lastWeekValues(s.moodByDay, s.now); !mood.isEmpty())
        health -= clamped((3.5 - mean(mood)) * 5, 10);
    if (s.waterGoal > 0 && s.waterAverage7 > 0) health -= clamped((1 - s.waterAverage7 / s.waterGoal) * 5, 5);

    // The score when no habits exist. Otherwise the mean 30-day rate is scaled to 25: rates 0.5
    // and 0.7 give 15.
    double habits = 18;
    if (!s.habits.isEmpty()) {
        double sum = 0;
        for (const LifeSnapshot::HabitInfo& h : s.habits) sum += h.rate30;
        habits = sum / s.habits.size() * 25;
    }

    using A = WorkSignal::Area;
    using V = WorkSignal::Severity;
    int urgentMoney = 0, watchMoney = 0, admin = 0;
    for (const WorkSignal& sig : signals) {
        if (sig.area == A::money) {
            if (sig.severity == V::urgent) ++urgentMoney;
            if (sig.severity == V::watch) ++watchMoney;
        }
        // Admin and people signals share one count, and urgent weighs the same as watch here,
        // unlike for money. Info signals cost nothing in either pillar.
        if ((sig.area == A::admin || sig.area == A::people) && sig.severity != V::info) ++admin;
    }

    // Two watch and one urgent money signal give 25 - 6 - 8 = 11; four urgent ones would give -7,
    // which pillarValue() raises to 0.
    return {{Pillar::health, pillarValue(health)},
            {Pillar::habits, pillarValue(habits)},
            {Pillar::money, pillarValue(25.0 - 3.0 * watchMoney - 8.0 * urgentMoney)},
            {Pillar::admin, pillarValue(25.0 - 4.0 * admin)}};
}

int totalScore(const PillarScores& scores) {
    int total = 0;
    for (int v : scores) total += v;
    return total;
}

bool hasLoggedData(const LifeSnapshot& s) {
    // Wider than what pillarScores() reads: steps or trips alone are enough, and so are entries
    // older than a week. Signals are not looked at, so they cannot bring up a score by themselves.
    return !s.habits.isEmpty() || !s.moodByDay.isEmpty() || !s.sleepByDay.isEmpty() || s.waterAverage7 > 0 ||
           !s.stepsByDay.isEmpty() || !s.workoutDays.isEmpty() || !s.hrvByDay.isEmpty() ||
           !s.restingHRByDay.isEmpty() || !s.mindfulByDay.isEmpty() || !s.morningCheckIns.isEmpty() ||
           !s.eveningCheckIns.isEmpty() || !s.bills.isEmpty() || !s.subscriptions.isEmpty() ||
           !s.warranties.isEmpty() || !s.importantDates.isEmpty() || !s.trips.isEmpty() || !s.goalsProgress.isEmpty();
}

std::optional<int> lifeScore(const LifeSnapshot& snapshot, const QList<WorkSignal>& signals) {
    if (!hasLoggedData(snapshot)) return std::nullopt;
    return totalScore(pillarScores(snapshot, signals));
}

}  // namespace LifeAnalyzer

QList<LifeCorrelation> moodCorrelations(const LifeSnapshot& s, int days, int minDays, double minDifference) {
    const QDateTime cutoff = ts::Calendar::startOfDay(s.now.addSecs(-qint64(days) * kDaySeconds));
    QList<std::pair<QDateTime, double>> window;
    for (auto it = s.moodByDay.lowerBound(cutoff); it != s.moodByDay.cend(); ++it) window.append({it.key(), *it});
    // Each group needs minDays days, so fewer than twice that can never yield a result.
    if (window.size() < 2 * minDays) return {};

    QList<Factor> factors;
    for (const LifeSnapshot::HabitInfo& h : s.habits) {
        // Points at the set inside the snapshot, which outlives the loop variable and spares a
        // copy per habit.
        const DaySet* done = &h.completedDays;
        factors.append(
            {QStringLiteral("you complete ") + h.name, [done](const QDateTime& d) { return done->contains(d); }});
    }
    factors.append({QStringLiteral("you sleep 7+ hours"), [&s](const QDateTime& d) {
                        auto it = s.sleepByDay.constFind(d);
                        // A mood day with no sleep entry counts as a day without 7 hours, not as
                        // unknown; steps work the same way.
                        return it != s.sleepByDay.cend() && *it >= 7;
                    }});
    if (!s.stepsByDay.isEmpty())
        factors.append({QStringLiteral("you walk 8,000+ steps"), [&s](const QDateTime& d) {
                            auto it = s.stepsByDay.constFind(d);
                            return it != s.stepsByDay.cend() && *it >= 8000;
                        }});
    if (!s.workoutDays.isEmpty())
        factors.append(
            {QStringLiteral("you work out"), [&s](const QDateTime& d) { return s.workoutDays.contains(d); }});

    QList<LifeCorrelation> out;
    for (const Factor& f : factors) {
        double withSum = 0, withoutSum = 0;
        int with = 0, without = 0;
        for (const auto& [day, mood] : window) {
            if (f.qualifies(day)) {
                withSum += mood;
                ++with;
            } else {
                withoutSum += mood;
                ++without;
            }
        }
        // The floor of 1 keeps the divisions below from dividing by zero when minDays is 0.
        if (with < std::max(minDays, 1) || without < std::max(minDays, 1)) continue;
        const double difference = withSum / with - withoutSum / without;
        // The tolerance keeps a difference that falls just short of the limit through
        // floating-point error.
        if (std::fabs(difference) >= minDifference - kTolerance) out.append({f.text, difference, with, without});
    }
    // Sorted by size whatever the sign, so -0.8 comes before 0.5. Ties keep the factor order:
    // habits, sleep, steps, workouts.
    std::stable_sort(out.begin(), out.end(), [](const LifeCorrelation& a, const LifeCorrelation& b) {
        return std::fabs(a.difference) > std::fabs(b.difference);
    });
    return out;
}
