/*
 * Turns app meetings and calendar events into one load per day. meetingEvents() converts the
 * meetings, withAppMeetings() joins them to the calendar's events without counting a shared one
 * twice, and loads() measures each day's working window. Within a day, the events are sorted and
 * merged into busy stretches; their sum gives the meeting minutes, and the gaps between them the
 * free time.
 */
#include "Tessaly/Connections/CalendarDayLoad.h"

#include "System/Foundation/Calendar.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

struct BusyInterval {
    QDateTime start;
    QDateTime end;
};

// Rounds down: 90 seconds count as 1 minute.
qint64 wholeMinutes(const QDateTime& from, const QDateTime& to) { return from.msecsTo(to) / 60000; }

bool sameMeeting(const CalendarEventInfo& a, const CalendarEventInfo& b) {
    // Compares minute numbers, not distance: 9:00:10 and 9:00:50 match, 9:00:59 and 9:01:00 do
    // not.
    return a.start.toSecsSinceEpoch() / 60 == b.start.toSecsSinceEpoch() / 60 &&
           a.title.simplified().compare(b.title.simplified(), Qt::CaseInsensitive) == 0;
}

}  // namespace

QList<CalendarEventInfo> meetingEvents(const QList<Meeting>& meetings) {
    QList<CalendarEventInfo> events;
    for (const Meeting& m : meetings) {
        if (m.status == MeetingStatus::cancelled || !m.startTime.isValid()) continue;
        // The finite check must precede the cast, as converting NaN or infinity to an integer is
        // undefined. Negative durations become 0 and leave an event of no length.
        const qint64 seconds = std::isfinite(m.duration) ? qint64(std::max(m.duration, 0.0)) : 0;
        events << CalendarEventInfo{m.title, m.startTime, m.startTime.addSecs(seconds), false, {}};
    }
    return events;
}

QList<CalendarEventInfo> withAppMeetings(QList<CalendarEventInfo> events, const QList<CalendarEventInfo>& meetings) {
    // Fixed before anything is appended, so meetings are compared with calendar events only; two
    // alike app meetings both stay.
    const qsizetype fromCalendar = events.size();
    for (const CalendarEventInfo& meeting : meetings) {
        // Taken again on each pass because appending can invalidate iterators.
        const auto end = events.begin() + fromCalendar;
        if (std::none_of(events.begin(), end, [&](const CalendarEventInfo& e) { return sameMeeting(e, meeting); }))
            events << meeting;
    }
    return events;
}

QList<CalendarDayLoad> CalendarDayLoad::loads(const QList<CalendarEventInfo>& events, const QDateTime& now, int days,
                                              int startHour, int endHour, const QTimeZone& zone) {
    using ts::Calendar;
    QList<CalendarDayLoad> out;
    const QDateTime today = Calendar::startOfDay(now, zone);
    for (int i = 0; i < days; ++i) {
        const QDateTime day = Calendar::startOfDay(Calendar::addDays(today, i, zone), zone);
        if (!day.isValid()) continue;
        const QDateTime windowStart = Calendar::setTime(day, startHour, 0, 0, zone);
        const QDateTime windowEnd = Calendar::setTime(day, endHour, 0, 0, zone);
        if (!windowStart.isValid() || !windowEnd.isValid()) continue;
        const QDateTime effectiveStart = i == 0 ? std::max(now, windowStart) : windowStart;

        QList<CalendarEventInfo> dayEvents;
        // Events that merely touch the window's edge are left out. One that crosses an edge counts
        // as a whole meeting, but only its part inside adds minutes.
        for (const CalendarEventInfo& e : events)
            if (!e.isAllDay && e.end > windowStart && e.start < windowEnd) dayEvents.append(e);
        std::stable_sort(dayEvents.begin(), dayEvents.end(),
                         [](const CalendarEventInfo& a, const CalendarEventInfo& b) { return a.start < b.start; });

        CalendarDayLoad load;
        load.date = day;
        load.meetings = int(dayEvents.size());
        // A gap under ten minutes counts, and so does an overlap, whose gap is negative. After an
        // end at 10:00, a start at 10:09 counts and one at 10:10 does not.
        for (qsizetype k = 1; k < dayEvents.size(); ++k)
            if (dayEvents[k - 1].end.msecsTo(dayEvents[k].start) < 600 * 1000) ++load.backToBack;

        QList<BusyInterval> busy;
        for (const CalendarEventInfo& e : dayEvents) {
            const QDateTime start = std::max(windowStart, e.start);
            const QDateTime end = std::min(windowEnd, e.end);
            if (end <= start) continue;
            // Relies on the sort by start. 9:00–10:00 and 9:30–11:00 merge into 120 minutes, not
            // 150; the max keeps a long meeting's end when a shorter one lies inside it.
            if (!busy.isEmpty() && start <= busy.last().end)
                busy.last().end = std::max(busy.last().end, end);
            else
                busy.append({start, end});
        }
        qint64 minutes = 0;
        for (const BusyInterval& b : busy) minutes += wholeMinutes(b.start, b.end);
        load.meetingMinutes = int(minutes);

        if (effectiveStart < windowEnd) {
            QDateTime cursor = effectiveStart;
            qint64 longest = 0;
            // An empty interval at the window's end closes the last gap. With a 9–17 window, now
            // at 10:20 and meetings 9–10 and 13–14, the gaps are 160 and 180 minutes, so the
            // longest starts at 14:00.
            busy.append({windowEnd, windowEnd});
            for (const BusyInterval& b : busy) {
                if (b.start > cursor) {
                    const qint64 gap = wholeMinutes(cursor, b.start);
                    // Strictly greater, so the earliest of equal gaps wins and a gap under one
                    // minute sets no start.
                    if (gap > longest) {
                        longest = gap;
                        load.largestFreeStart = cursor;
                    }
                }
                // The cursor never moves back, so a meeting that ended before `now` does not
                // reopen past time.
                if (b.end >= cursor) cursor = b.end;
            }
            load.longestFreeMinutes = int(longest);
        }
        const int weekday = Calendar::weekday(day, zone);
        load.isWorkday = weekday != 1 && weekday != 7;
        out.append(load);
    }
    return out;
}

size_t qHash(const CalendarEventInfo& e, size_t seed) {
    return qHashMulti(seed, e.title, e.start, e.end, e.isAllDay, e.calendar);
}

size_t qHash(const CalendarDayLoad& d, size_t seed) {
    // Whether a start exists is hashed first, and its value only when there is one.
    seed = qHashMulti(seed, d.date, d.meetings, d.meetingMinutes, d.backToBack, d.longestFreeMinutes,
                      d.largestFreeStart.has_value());
    if (d.largestFreeStart) seed = qHashMulti(seed, *d.largestFreeStart);
    return qHashMulti(seed, d.isWorkday);
}
