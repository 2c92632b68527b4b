/*
 * Turns raw sleep samples into nights and adds the new ones to the wellness sleep log, in three
 * steps that each take the result of the one before. asleepIntervals() filters the samples,
 * nights() groups the intervals by wake day, and importNights() logs the nights it finds no entry
 * for. Nothing is kept between calls.
 */
#include "Tessaly/Life/HealthSleepImport.h"

#include "System/Foundation/Calendar.h"
#include "Tessaly/Life/HealthWellnessAgent.h"

#include <QMap>
#include <algorithm>

using ts::Calendar;

namespace HealthSleepImport {

namespace {

// Hours covered by the intervals, overlaps counted once.
double unionHours(QList<Interval> intervals) {
    std::sort(intervals.begin(), intervals.end());
    qint64 msecs = 0;
    QDateTime coveredTo;
    for (const auto& [start, end] : intervals) {
        // Counting resumes where the covered time ends, which relies on the sort by start: 23:00
        // to 03:00 and 01:00 to 05:00 give 4 + 2 = 6 hours, and an interval inside covered time
        // adds nothing.
        const QDateTime from = coveredTo.isValid() && coveredTo > start ? coveredTo : start;
        if (end > from) msecs += from.msecsTo(end);
        if (!coveredTo.isValid() || end > coveredTo) coveredTo = end;
    }
    return static_cast<double>(msecs) / 3'600'000.0;
}

SleepQuality qualityFor(double hours) {
    if (hours >= 8) return SleepQuality::excellent;
    if (hours >= 7) return SleepQuality::good;
    if (hours >= 6) return SleepQuality::fair;
    if (hours >= 5) return SleepQuality::poor;
    return SleepQuality::terrible;
}

}  // namespace

QList<Interval> asleepIntervals(const QList<ts::health::CategorySample>& samples) {
    QList<Interval> out;
    for (const ts::health::CategorySample& s : samples)
        if (asleepValues.contains(s.value)) out.append({s.start, s.end});
    return out;
}

QList<Night> nights(const QList<Interval>& intervals) {
    struct Building {
        Night night;
        QList<Interval> intervals;
    };
    QMap<QDateTime, Building> byDay;
    for (const auto& [start, end] : intervals) {
        if (!(end > start)) continue;
        const int startHour = Calendar::components(start).hour;
        const int endHour = Calendar::components(end).hour;
        // The same-day test is needed because a night from 23:00 to 07:00 also meets both hour
        // limits.
        if (startHour >= 11 && endHour <= 17 && Calendar::isSameDay(start, end)) continue;  // a daytime nap
        // A stretch from 22:00 to 23:30 thus joins the sleep that follows after midnight.
        const QDateTime wakeDay = Calendar::startOfDay(endHour >= 18 ? end.addSecs(86400) : end);
        auto it = byDay.find(wakeDay);
        if (it == byDay.end()) it = byDay.insert(wakeDay, Building{Night{wakeDay, start, end, 0}, {}});
        Night& night = it->night;
        if (start < night.bedtime) night.bedtime = start;
        if (end >= night.wake) night.wake = end;
        it->intervals.append({start, end});
    }
    QList<Night> out;
    for (Building& b : byDay) {
        b.night.hours = unionHours(b.intervals);
        if (b.night.hours >= 1) out.append(b.night);
    }
    return out;  // the map keeps wake days in order
}

int importNights(const QList<Night>& nights, HealthWellnessAgent& wellness) {
    QSet<QDateTime> known;
    for (const SleepLog& log : wellness.sleepLogs()) known.insert(Calendar::startOfDay(log.wakeTime));
    int added = 0;
    for (const Night& night : nights) {
        if (known.contains(night.wakeDay)) continue;
        // logSleep() derives the duration from its two times, so the bedtime is moved to fit:
        // seven hours asleep between 23:00 and 07:00 is logged as 00:00 to 07:00.
        const QDateTime bedtime = night.wake.addMSecs(-qRound64(night.hours * 3'600'000.0));
        wellness.logSleep(bedtime, night.wake, qualityFor(night.hours));
        ++added;
    }
    return added;
}

}  // namespace HealthSleepImport
