#pragma once
// Nights of sleep from raw sleep samples, and their import into the wellness sleep log.
//
// A night is credited to the day of waking (sleep that ends at 18:00 or later counts for
// the next day); daytime naps (from 11:00, ending by 17:59 the same day) are left out.
// Its hours are the length of the union of its asleep intervals, so the same sleep
// recorded by two devices counts once. Nights under one hour are dropped.
#include "System/Health/HealthStore.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <utility>

class HealthWellnessAgent;

namespace HealthSleepImport {

// The sample values that count as asleep: unspecified, core, deep and REM.
inline const QSet<int> asleepValues{ts::health::sleep::asleepUnspecified, ts::health::sleep::asleepCore,
                                    ts::health::sleep::asleepDeep, ts::health::sleep::asleepREM};

struct Night {
    QDateTime wakeDay;  // start of the day the night is credited to
    QDateTime bedtime;  // earliest start of its intervals
    QDateTime wake;     // latest end of its intervals
    double hours = 0;   // asleep, overlaps counted once
    bool operator==(const Night&) const = default;
};

using Interval = std::pair<QDateTime, QDateTime>;

// The asleep intervals of the samples, in their order.
QList<Interval> asleepIntervals(const QList<ts::health::CategorySample>& samples);
// Nights of at least one hour, by wake day, in the calendar helper's default zone.
QList<Night> nights(const QList<Interval>& intervals);
// Adds each night whose wake day has no sleep log yet, with the bedtime `hours` before
// waking and a quality by its hours; returns the number added.
int importNights(const QList<Night>& nights, HealthWellnessAgent& wellness);

}  // namespace HealthSleepImport
