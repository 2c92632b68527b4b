/*
 * Scores burnout risk as a percentage from whichever measurements are available, and words the
 * reasons and a suggestion. A measurement with enough data adds its points to one sum and its
 * maximum to another, and the score is the ratio of the two; a missing one leaves both sums alone.
 * Sleep, mood and heart values come from the last seven days, and the heart values are compared
 * with the person's own earlier average.
 */
#include "Tessaly/ChiefOfStaff/BurnoutAssessment.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Life/LifeMath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kDay = life::kDaySeconds;
using life::clamped;
using life::mean;

struct Driver {
    double points;
    QString text;
};

}  // namespace

QList<double> BurnoutAssessment::recentValues(const DaySeries& series, int days, const QDateTime& today) {
    QList<double> out;
    // upperBound leaves out the boundary itself: with 7 days and keys at day starts, today and the
    // six days before it count.
    const QDateTime after = today.addSecs(-qint64(days) * kDay);
    for (auto it = series.upperBound(after); it != series.cend(); ++it) out.append(*it);
    return out;
}

std::optional<double> BurnoutAssessment::baseline(const DaySeries& series, const QDateTime& today) {
    // Covers the 30 days ending 7 days ago, that last day included, so it meets the seven-day
    // recent window without overlapping it.
    const QDateTime after = today.addSecs(-37 * kDay);
    const QDateTime upTo = today.addSecs(-7 * kDay);
    double sum = 0;
    int count = 0;
    for (auto it = series.upperBound(after); it != series.cend() && it.key() <= upTo; ++it) {
        sum += *it;
        ++count;
    }
    if (count == 0) return std::nullopt;
    return sum / count;
}

BurnoutAssessment BurnoutAssessment::assess(const LifeSnapshot& life, std::optional<double> meetingHoursWeek,
                                            std::optional<int> lateNights14, const QDateTime& now) {
    const QDateTime today = ts::Calendar::startOfDay(now);
    double points = 0, possible = 0;
    QList<Driver> drivers;
    // A measurement counts in the score whatever its points, but is named as a driver only from
    // its threshold up.
    auto add = [&](double p, double max, double threshold, const QString& text) {
        points += p;
        possible += max;
        if (p >= threshold) drivers.append({p, text});
    };

    if (meetingHoursWeek) {
        const double h = *meetingHoursWeek;
        add(clamped((h - 10) / 15 * 25, 25), 25, 10, QString::asprintf("%.0f h of meetings this week", h));
    }
    // Needs at least three recent values. One hour short gives 12.5 points, two or more the full
    // 25.
    if (const QList<double> sleep = recentValues(life.sleepByDay, 7, today); sleep.size() >= 3) {
        const double d = std::max(life.sleepTarget - mean(sleep), 0.0);
        add(std::min(d * 0.5 * 25, 25.0), 25, 8, QString::asprintf("%.1f h short on sleep each night", d));
    }
    if (const QList<double> hrv = recentValues(life.hrvByDay, 7, today); hrv.size() >= 3) {
        // The baseline is divided by, so it must be above zero. Falling from 50 to 45 is a drop of
        // 0.1, worth 8 of 20 points; a quarter below gives all 20.
        if (const std::optional<double> base = baseline(life.hrvByDay, today); base && *base > 0) {
            const double f = std::max((*base - mean(hrv)) / *base, 0.0);
            add(std::min(f * 4 * 20, 20.0), 20, 6,
                QStringLiteral("Heart rate variability ") + ts::Formatters::percent(f, 0) +
                    QStringLiteral(" below your usual"));
        }
    }
    if (const QList<double> rhr = recentValues(life.restingHRByDay, 7, today); rhr.size() >= 3) {
        if (const std::optional<double> base = baseline(life.restingHRByDay, today); base && *base > 0) {
            const double r = std::max(mean(rhr) - *base, 0.0);
            add(std::min(r / 6 * 10, 10.0), 10, 4, QString::asprintf("Resting heart rate up %.0f bpm", r));
        }
    }
    if (const QList<double> mood = recentValues(life.moodByDay, 7, today); mood.size() >= 3) {
        const double m = mean(mood);
        add(clamped((3.5 - m) / 1.5 * 10, 10), 10, 4, QString::asprintf("Mood averaging %.1f/5", m));
    }
    if (lateNights14) {
        const int n = *lateNights14;
        // Dividing by 7.0 keeps the fraction: 3 nights give about 4.3 points, where whole numbers
        // would give 0.
        add(clamped(n / 7.0 * 10, 10), 10, 4, QString::number(n) + QStringLiteral(" late nights online in 2 weeks"));
    }

    BurnoutAssessment result;
    // The maxima add up to 100. Meetings alone (25) are too little for a score; sleep and mood (25
    // + 10) are just enough.
    if (possible < 35) return result;
    // Rounded before the level is chosen: 12.5 points for sleep and 5 for mood out of 35 give 50,
    // which is moderate.
    result.score = int(std::lround(points / possible * 100));
    result.level = result.score >= 60 ? Level::high : result.score >= 35 ? Level::moderate : Level::low;
    // Strongest first; drivers with equal points keep the order in which they were added.
    std::stable_sort(drivers.begin(), drivers.end(),
                     [](const Driver& a, const Driver& b) { return a.points > b.points; });
    for (const Driver& d : drivers) result.drivers << d.text;
    switch (result.level) {
    case Level::low:
        result.suggestion = QStringLiteral("You're in a sustainable rhythm. Keep protecting sleep and focus time.");
        break;
    case Level::moderate:
        result.suggestion = QStringLiteral("Keep tomorrow lighter: one fewer meeting, a real lunch break, and a walk.");
        break;
    case Level::high:
        result.suggestion = QStringLiteral(
            "Plan a recovery evening: stop work by 6 pm, no screens after 10, and protect 8 hours of sleep.");
        break;
    case Level::unknown: break;
    }
    return result;
}
