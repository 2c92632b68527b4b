/*
 * Turns stored wellness levels, ratings and amounts into what the screens draw: symbols, colour
 * names, bands, fractions and printed figures. The functions share no state and can be called in
 * any order. Only the night functions touch the calendar, to turn two clock times into dated
 * moments.
 */
#include "Tessaly/Life/WellnessDisplay.h"

#include "System/Foundation/Calendar.h"

#include <cmath>
#include <cstdio>

using ts::Calendar;

namespace WellnessDisplay {

Look moodLook(MoodLevel mood) {
    switch (mood) {
    case MoodLevel::great: return {QStringLiteral("face.smiling.inverse"), QStringLiteral("green")};
    case MoodLevel::good: return {QStringLiteral("face.smiling"), QStringLiteral("blue")};
    case MoodLevel::okay: return {QStringLiteral("minus.circle"), QStringLiteral("yellow")};
    case MoodLevel::low: return {QStringLiteral("cloud"), QStringLiteral("orange")};
    case MoodLevel::bad: return {QStringLiteral("cloud.rain"), QStringLiteral("red")};
    }
    // Reached only when the value is none of the named levels, such as after a bad cast; symbol
    // and colour are then empty.
    return {};
}

Look energyLook(WellnessEnergyLevel energy) {
    switch (energy) {
    case WellnessEnergyLevel::high: return {QStringLiteral("battery.100percent"), QStringLiteral("green")};
    case WellnessEnergyLevel::moderate: return {QStringLiteral("battery.50percent"), QStringLiteral("blue")};
    case WellnessEnergyLevel::low: return {QStringLiteral("battery.25percent"), QStringLiteral("orange")};
    case WellnessEnergyLevel::depleted: return {QStringLiteral("battery.0percent"), QStringLiteral("red")};
    }
    return {};
}

Look sleepLook(SleepQuality quality) {
    switch (quality) {
    case SleepQuality::excellent: return {QStringLiteral("moon.stars.fill"), QStringLiteral("green")};
    case SleepQuality::good: return {QStringLiteral("moon.fill"), QStringLiteral("blue")};
    case SleepQuality::fair: return {QStringLiteral("moon.haze.fill"), QStringLiteral("yellow")};
    case SleepQuality::poor: return {QStringLiteral("cloud.moon.fill"), QStringLiteral("orange")};
    case SleepQuality::terrible: return {QStringLiteral("cloud.moon.rain.fill"), QStringLiteral("red")};
    }
    return {};
}

QString ratingColor(int rating) {
    switch (rating) {
    case 1: return QStringLiteral("red");
    case 2: return QStringLiteral("orange");
    case 3: return QStringLiteral("yellow");
    case 4: return QStringLiteral("blue");
    case 5: return QStringLiteral("green");
    default: return QStringLiteral("gray");
    }
}

ScoreBand scoreBand(int score) {
    if (score >= 80 && score <= 100) return {QStringLiteral("Excellent"), QStringLiteral("green")};
    if (score >= 60 && score < 80) return {QStringLiteral("Good"), QStringLiteral("blue")};
    if (score >= 40 && score < 60) return {QStringLiteral("Fair"), QStringLiteral("orange")};
    return {QStringLiteral("Needs attention"), QStringLiteral("red")};
}

// A positive total over a goal of 0 gives infinity, and 0 over 0 gives NaN, which std::max would
// pass on without its own test. 6 of 8 glasses gives 0.75.
double waterProgress(double total, double goal) {
    const double q = total / goal;
    return std::isnan(q) || q >= 1 ? 1.0 : std::max(q, 0.0);
}

// A target of 8 with an average of 6.5 gives 1.5 hours in red; an average of 7 gives exactly 1,
// which is not yet red.
SleepDebt sleepDebt(double target, double average) {
    const double difference = target - average;
    return {std::max(difference, 0.0), difference > 1};
}

QString figure(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return QString::fromLatin1(buffer);
}

// Only the calendar date of `day` counts. Bed at 23:00 with waking at 07:00 moves back a date and
// gives 8 hours, while 00:30 stays and gives 6.5. The earlier bedtime is built from its date, not
// by taking off 24 hours, so the clock time holds across a daylight saving change.
Night night(const QDateTime& day, QTime bed, QTime wake) {
    const QDate date = day.toTimeZone(Calendar::resolvedZone({})).date();
    Night n;
    n.wakeTime = Calendar::dateAt(date, wake.hour(), wake.minute());
    n.bedtime = Calendar::dateAt(date, bed.hour(), bed.minute());
    // The same clock time a day earlier when today's lies at or after the wake time.
    if (n.bedtime >= n.wakeTime) n.bedtime = Calendar::dateAt(date.addDays(-1), bed.hour(), bed.minute());
    return n;
}

Night defaultNight(const QDateTime& now) { return night(now, QTime(23, 0), QTime(7, 0)); }

}  // namespace WellnessDisplay
