/*
 * Rates goals from their stored numbers and dates. Progress averages equal shares, the on-track
 * check compares it with the time elapsed, and the check-in list looks only at when a goal was
 * last reviewed. Nothing here changes a goal.
 */
#include "Tessaly/Life/LifeGoal.h"

#include "System/Foundation/Calendar.h"

#include <algorithm>
#include <cmath>

namespace {

// NaN needs its own test because std::min would pass it on and spoil the whole sum. Overshooting
// counts as 1, so one key result cannot make up for another.
double clampedShare(double value) {
    if (std::isnan(value) || value < 0) return 0;
    return std::min(value, 1.0);
}

}  // namespace

QDateTime LifeGoal::defaultTargetDate(const QDateTime& now) {
    const QDateTime date = ts::Calendar::addMonths(now, 3);
    return date.isValid() ? date : now;
}

LifeGoal LifeGoal::blank(const QDateTime& now) {
    LifeGoal goal;
    goal.targetDate = defaultTargetDate(now);
    goal.createdAt = now;
    return goal;
}

double LifeGoal::progress() const {
    double sum = 0;
    int shares = 0;
    for (const KeyResult& kr : keyResults) {
        sum += kr.target <= 0 ? 0 : clampedShare(kr.current / kr.target);
        ++shares;
    }
    if (!milestones.isEmpty()) {
        int done = 0;
        // Counts only texts still among the milestones, so ticks left from removed ones add
        // nothing. One key result at 5 of 10 and one of four milestones done give (0.5 + 0.25) / 2
        // = 0.375.
        for (const QString& text : completedMilestones)
            if (milestones.contains(text)) ++done;
        sum += double(done) / double(milestones.size());
        ++shares;
    }
    return shares == 0 ? 0 : sum / shares;
}

bool LifeGoal::isOnTrack(const QDateTime& now) const {
    const double span = createdAt.msecsTo(targetDate) / 1000.0;
    if (span > 0) {
        // Halfway through the span 0.5 is expected, so a progress of 0.45 is on track.
        const double expected = std::clamp(createdAt.msecsTo(now) / 1000.0 / span, 0.0, 1.0);
        return progress() + 0.1 >= expected;
    }
    return progress() >= 1;
}

bool LifeGoal::hasFiniteValues() const {
    return std::all_of(keyResults.begin(), keyResults.end(),
                       [](const KeyResult& kr) { return std::isfinite(kr.current) && std::isfinite(kr.target); });
}

QList<LifeGoal> goalsDueForCheckIn(const QList<LifeGoal>& goals, const QDateTime& now) {
    QList<LifeGoal> due;
    for (const LifeGoal& goal : goals) {
        // A goal without key results has no values to enter and is never due.
        if (goal.keyResults.isEmpty()) continue;
        const QDateTime reference = goal.lastCheckIn.value_or(goal.createdAt);
        if (reference.msecsTo(now) >= kGoalCheckInIntervalSeconds * 1000) due.append(goal);
    }
    return due;
}

std::optional<double> average(const QList<double>& values) {
    if (values.isEmpty()) return std::nullopt;
    double sum = 0;
    for (double v : values) sum += v;
    return sum / values.size();
}
