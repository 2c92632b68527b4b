/*
 * Places a day's work items in the free time between fixed appointments, giving important work the
 * hours with the most energy. The plan is built in steps that depend on each other: working window
 * and sleep factor, meeting blocks, the gaps between them, then the items by priority, and a final
 * sort by time. The energy curve ranks the gaps and is also stored with meeting and focus blocks.
 * Nothing is kept between calls, and items that do not fit are returned as unscheduled.
 */
#include "Tessaly/ChiefOfStaff/DayPlanner.h"

#include "System/Foundation/Calendar.h"

#include <algorithm>
#include <charconv>
#include <cmath>

// Writes the moment as seconds since the epoch, so the key does not depend on the time zone or
// locale: 1500 ms gives "1.5" and 2000 ms gives "2.0". The fixed format keeps large values free of
// exponents, and the added ".0" gives whole seconds the same shape as the others.
QString staffDayKey(const QDateTime& moment) {
    const double seconds = double(moment.toMSecsSinceEpoch()) / 1000.0;
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    QString key = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!key.contains(u'.')) key += QStringLiteral(".0");
    return key;
}

namespace DayPlanner {

namespace {

using Chronotype = DayPlannerSettings::Chronotype;

// A bell curve over the hours of the day: the full weight at the centre, about 37% of it one width
// away, and close to nothing beyond three.
struct Bell {
    double centre, width, weight;
    double at(double hour) const {
        const double x = (hour - centre) / width;
        return weight * std::exp(-x * x);
    }
};

// The two peaks are added to the base and the dip is taken off. For the morning type at 9.5 the
// later terms hardly count, which leaves about 0.35 + 0.6 = 0.95.
struct Curve {
    double base;
    Bell early, late, dip;
};

const Curve& curveFor(Chronotype chronotype) {
    static const Curve morning{0.35, {9.5, 1.8, 0.6}, {16, 1.5, 0.2}, {14, 1.2, 0.15}};
    static const Curve neutral{0.35, {10.5, 1.8, 0.5}, {16, 1.6, 0.3}, {14, 1, 0.15}};
    static const Curve evening{0.30, {11.5, 1.6, 0.25}, {17, 2.2, 0.55}, {14, 1, 0.10}};
    switch (chronotype) {
    case Chronotype::morning: return morning;
    case Chronotype::evening: return evening;
    case Chronotype::neutral: break;
    }
    return neutral;
}

double energyAt(Chronotype chronotype, const QDateTime& moment, double sleepFactor) {
    const ts::DateComponents parts = ts::Calendar::components(moment);
    // Minutes count as a fraction of the hour, so 09:30 is read at 9.5.
    return energy(chronotype, parts.hour + parts.minute / 60.0, sleepFactor);
}

// The cursor: now forward to the whole minute, then to the next quarter hour.
QDateTime roundedUp(const QDateTime& now) {
    QDateTime moment = now;
    const ts::DateComponents parts = ts::Calendar::components(now);
    // Even one second pushes the moment on: 09:00:01 becomes 09:01 and then 09:15, while exactly
    // 09:00 stays where it is.
    if (parts.second != 0 || now.time().msec() != 0)
        moment = now.addMSecs(-(qint64(parts.second) * 1000 + now.time().msec())).addSecs(60);
    const int minute = ts::Calendar::components(moment).minute % 15;
    if (minute > 0) moment = moment.addSecs(qint64(15 - minute) * 60);
    return moment;
}

// The start moves forward as items are placed and the end stays put, so the span in seconds is the
// room still left.
struct Gap {
    QDateTime start;
    QDateTime end;
    std::optional<int> focusMinutes;  // back-to-back focus since the gap's last break
    qint64 span() const { return start.secsTo(end); }
};

// The source is tested before the priority, so a follow-up of priority 3 still gets 20 minutes,
// not 60.
int lengthOf(const WorkItem& item) {
    if (item.source == WorkItemSource::followUp || item.source == WorkItemSource::meeting) return 20;
    if (item.priority == 3) return 60;
    if (item.priority == 2) return 45;
    return 30;
}

}  // namespace

double energy(Chronotype chronotype, double hour, double sleepFactor) {
    const Curve& c = curveFor(chronotype);
    const double value = (c.base + c.early.at(hour) + c.late.at(hour) - c.dip.at(hour)) * sleepFactor;
    // std::clamp would let a NaN through, so it is caught first.
    if (std::isnan(value)) return 0;
    return std::clamp(value, 0.0, 1.0);
}

DayPlan plan(const QDateTime& day, const QDateTime& now, const QList<Fixed>& fixed, const QList<WorkItem>& items,
             int startHour, int endHour, std::optional<double> sleepHours, double sleepTarget, Chronotype chronotype) {
    // Hour 24 is refused, so a window cannot run to midnight. One that crosses it, such as 22 to
    // 6, fails the later test of end against start. Both give an empty plan without the items in
    // unscheduled.
    const auto hourOK = [](int hour) { return hour >= 0 && hour <= 23; };
    if (!hourOK(startHour) || !hourOK(endHour)) return {};
    const QDateTime dayStart = ts::Calendar::setTime(day, startHour, 0);
    const QDateTime dayEnd = ts::Calendar::setTime(day, endHour, 0);
    if (!dayStart.isValid() || !dayEnd.isValid() || dayEnd <= dayStart) return {};

    DayPlan result;
    double sleepFactor = 1;
    if (sleepHours) {
        // The division is only made for a target above 1, which keeps zero out of the divisor. Six
        // hours of eight give 0.75; four give 0.5, which is raised to 0.6.
        const double ratio = sleepTarget > 1 ? *sleepHours / sleepTarget : *sleepHours;
        sleepFactor = std::clamp(ratio, 0.6, 1.0);
        if (*sleepHours < sleepTarget - 1)
            result.note = QString::asprintf(
                "You slept %.1f h, so today's plan is lighter, with demanding work at your best hours.", *sleepHours);
    }

    // Only today starts from the present moment. Once that is past the end of the window no gap is
    // left, and all items end up unscheduled.
    QDateTime cursor = dayStart;
    if (ts::Calendar::isSameDay(day, now)) cursor = std::max(dayStart, roundedUp(now));

    QList<Fixed> kept;
    for (const Fixed& appointment : fixed)
        if (appointment.end > dayStart && appointment.start < dayEnd) kept.append(appointment);
    std::stable_sort(kept.begin(), kept.end(), [](const Fixed& a, const Fixed& b) { return a.start < b.start; });

    // Meetings keep their full times, even where they reach outside the window or have already
    // passed.
    for (const Fixed& appointment : kept)
        result.blocks.append(
            PlanBlock{QStringLiteral("meeting|") + staffDayKey(appointment.start) + u'|' + appointment.title,
                      appointment.title, appointment.start, appointment.end, PlanBlock::Kind::meeting,
                      energyAt(chronotype, appointment.start, sleepFactor), std::nullopt});

    QList<Gap> gaps;
    // Holds the latest end seen so far, which is why the appointments had to be sorted. From
    // 09:00, with meetings at 10:00-12:00 and 10:30-11:00, the shorter one does not pull it back,
    // and the gaps begin at 09:00 and 12:00.
    QDateTime position = cursor;
    for (const Fixed& appointment : kept) {
        if (appointment.start > position) gaps.append({position, appointment.start, std::nullopt});
        if (appointment.end >= position) position = appointment.end;
    }
    if (dayEnd > position) gaps.append({position, dayEnd, std::nullopt});
    for (Gap& gap : gaps) {
        const bool afterMeeting = std::any_of(kept.begin(), kept.end(),
                                              [&](const Fixed& appointment) { return appointment.end == gap.start; });
        // Ten minutes of rest after a meeting, if the gap has at least 40: 11:00-11:40 becomes
        // 11:10-11:40, while a gap of 35 minutes is kept whole.
        if (afterMeeting && gap.span() >= 2400) gap.start = gap.start.addSecs(600);
    }
    // Runs after the rest has been taken off and drops what is shorter than 15 minutes.
    gaps.removeIf([](const Gap& gap) { return gap.span() < 900; });

    // Minutes of focus work for the day. Six hours of sleep out of eight give a factor of 0.75 and
    // 180 minutes; seven give 0.875 and the full 360.
    const int capacity = sleepFactor < 0.85 ? 180 : 360;
    QList<WorkItem> ordered = items;
    // Higher priority first, then the earlier due date, with dated items before undated ones. The
    // sort is stable, so equal items keep the order they came in.
    std::stable_sort(ordered.begin(), ordered.end(), [](const WorkItem& a, const WorkItem& b) {
        if (a.priority != b.priority) return a.priority > b.priority;
        if (a.due && b.due) return *a.due < *b.due;
        return a.due.has_value() && !b.due.has_value();
    });

    int placed = 0;
    for (const WorkItem& item : ordered) {
        const int length = lengthOf(item);
        // An item over the limit is passed over, but the loop goes on: with 140 of 180 minutes
        // placed, one of 45 is left out and a later one of 30 still fits.
        if (placed + length > capacity) {
            result.unscheduled.append(item);
            continue;
        }
        Gap* chosen = nullptr;
        for (Gap& gap : gaps) {
            if (gap.span() < qint64(length) * 60) continue;
            if (!chosen) {
                chosen = &gap;
            } else if (item.priority >= 2) {
                // Compares the energy at the start of the free part of each gap. Only a strictly
                // higher value wins, so the earlier gap is kept on a tie.
                if (energyAt(chronotype, gap.start, sleepFactor) > energyAt(chronotype, chosen->start, sleepFactor))
                    chosen = &gap;
            } else if (gap.start < chosen->start) {
                chosen = &gap;
            }
        }
        if (!chosen) {
            result.unscheduled.append(item);
            continue;
        }
        QDateTime start = chosen->start;
        // After 90 minutes of focus in the gap a break comes first, provided the gap holds both it
        // and the item. Otherwise the item follows directly. Breaks do not count towards the
        // capacity.
        if (chosen->focusMinutes.value_or(0) >= 90 && chosen->span() >= qint64(length) * 60 + 600) {
            result.blocks.append(PlanBlock{QStringLiteral("break|") + staffDayKey(start), QStringLiteral("Break"),
                                           start, start.addSecs(600), PlanBlock::Kind::breakTime, 0, std::nullopt});
            start = start.addSecs(600);
            chosen->focusMinutes = 0;
        }
        const QDateTime end = start.addSecs(qint64(length) * 60);
        result.blocks.append(PlanBlock{QStringLiteral("focus|") + item.id, item.title, start, end,
                                       PlanBlock::Kind::focus, energyAt(chronotype, start, sleepFactor), item.id});
        // The next item in this gap begins where this one ends, which keeps blocks from
        // overlapping.
        chosen->start = end;
        chosen->focusMinutes = chosen->focusMinutes.value_or(0) + length;
        placed += length;
    }

    // Blocks were added as meetings first and then by priority, so they are put in order of time
    // here.
    std::stable_sort(result.blocks.begin(), result.blocks.end(),
                     [](const PlanBlock& a, const PlanBlock& b) { return a.start < b.start; });
    return result;
}

}  // namespace DayPlanner
