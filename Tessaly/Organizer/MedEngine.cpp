/*
 * Works out doses, their states, refills and reminder slots from medication records, without
 * keeping any state. doses() expands the records into the dated doses of one day, and status()
 * then judges a single dose against the logs and the clock. reminderSlots() ignores dates and
 * groups the records by time and weekdays instead.
 */
#include "Tessaly/Organizer/MedEngine.h"

#include "System/Foundation/Calendar.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

using ts::Calendar;

namespace MedEngine {

QDateTime placeOnDay(QDate day, DoseTime time, const QTimeZone& zone) {
    // An out-of-range time gives an invalid QDateTime, which doses() drops.
    if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59) return {};
    return Calendar::dateAt(day, time.hour, time.minute, 0, zone);
}

double dosesPerDay(const Medication& medication) {
    const double times = static_cast<double>(medication.times.size());
    if (medication.weekdays.isEmpty()) return times;
    // Two times on three weekdays give 2 * 3 / 7, about 0.86 a day.
    return times * static_cast<double>(medication.weekdays.size()) / 7.0;
}

QList<Dose> doses(const QDateTime& day, const QList<Medication>& medications, const QTimeZone& zone) {
    const QDateTime dayStart = Calendar::startOfDay(day, zone);
    const int weekday = Calendar::weekday(day, zone);
    const QDate date = day.toTimeZone(Calendar::resolvedZone(zone)).date();
    QList<Dose> out;
    for (const Medication& m : medications) {
        if (!m.active) continue;
        // Start and end are compared as whole days, so both the first and the last day have all
        // their doses, whatever time of day the records carry.
        if (Calendar::startOfDay(m.start, zone) > dayStart) continue;
        if (m.end && Calendar::startOfDay(*m.end, zone) < dayStart) continue;
        if (!m.weekdays.isEmpty() && !m.weekdays.contains(weekday)) continue;
        QList<DoseTime> times = m.times;
        std::stable_sort(times.begin(), times.end());
        for (const DoseTime& t : times) {
            const QDateTime at = placeOnDay(date, t, zone);
            if (at.isValid()) out.append(Dose{m, at});
        }
    }
    // Orders across medications by instant; being stable, it keeps list order for doses at the
    // same moment.
    std::stable_sort(out.begin(), out.end(), [](const Dose& a, const Dose& b) { return a.scheduled < b.scheduled; });
    return out;
}

DoseStatus status(const QUuid& medID, const QDateTime& scheduled, const QList<DoseLog>& logs, const QDateTime& now) {
    const auto log =
        std::find_if(logs.begin(), logs.end(), [&](const DoseLog& l) { return l.matches(medID, scheduled); });
    if (log != logs.end()) {
        // A skip wins over a taken time. A log with neither falls through and is judged by the
        // clock.
        if (log->skipped) return DoseStatus::of(DoseStatus::Kind::skipped);
        if (log->takenAt) return DoseStatus::taken(*log->takenAt);
    }
    // Positive when late. Both limits are still due: a dose at 08:00 is due from 07:00 to 09:00
    // inclusive, and missed a millisecond later.
    const qint64 lateness = scheduled.msecsTo(now);
    if (lateness < -dueWindowSeconds * 1000) return DoseStatus::of(DoseStatus::Kind::upcoming);
    if (lateness > dueWindowSeconds * 1000) return DoseStatus::of(DoseStatus::Kind::missed);
    return DoseStatus::of(DoseStatus::Kind::due);
}

bool needsRefill(const Medication& medication, const QDateTime& now) {
    if (!medication.active || !medication.supply) return false;
    const std::optional<QDateTime> runOut = medication.runOutDate(now);
    if (!runOut) return false;
    // A run-out date already past gives a negative difference and so asks for a refill. The cast
    // matters: 25 days in milliseconds already exceed a 32-bit int.
    return now.msecsTo(*runOut) <= qint64(medication.refillDays) * 86400 * 1000;
}

QList<Slot> reminderSlots(const QList<Medication>& medications) {
    using Key = std::tuple<int, int, QList<int>>;
    std::map<Key, qsizetype> index;
    QList<Slot> slots;
    for (const Medication& m : medications) {
        if (!m.active) continue;
        QList<int> weekdays = m.weekdays;
        // Sorted so that the same days entered in another order share one slot.
        std::sort(weekdays.begin(), weekdays.end());
        const QString label = m.dose.isEmpty() ? m.name : m.name + QLatin1Char(' ') + m.dose;
        for (const DoseTime& t : m.times) {
            const Key key{t.hour, t.minute, weekdays};
            auto it = index.find(key);
            if (it == index.end()) {
                it = index.emplace(key, slots.size()).first;
                slots.append(Slot{t, weekdays, {}});
            }
            slots[it->second].names.append(label);
        }
    }
    std::stable_sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) {
        // An empty weekday list has size 0, so at equal times the everyday slot comes first.
        return std::tuple(a.time.hour, a.time.minute, a.weekdays.size()) <
               std::tuple(b.time.hour, b.time.minute, b.weekdays.size());
    });
    return slots;
}

}  // namespace MedEngine
