#pragma once
// Reading the events of a calendar file parsed by libical: the zones their times name,
// the instants those times stand for, their lengths and the occurrences of a series.
// Shared by the device calendar and the calendar subscriptions; free of state, so any
// thread may use it on a tree of its own.
#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <libical/ical.h>
#include <optional>
#include <vector>

namespace ts::calendar {

// The system's zone of an IANA name, else the zone ICU gives for a Windows zone name
// ("Eastern Standard Time"); none for another name.
icaltimezone* zoneNamed(const char* tzid);

// The zone named by a property's TZID: the file's own VTIMEZONE of that name, else the
// system's zone of that IANA name, else the zone ICU gives for a Windows zone name. None
// when the property names no zone or an unknown one.
icaltimezone* zoneOf(icalproperty* property, icalcomponent* component);

// The time with the zone of its property's TZID attached (dates, UTC and floating times
// as they are).
icaltimetype withZone(icaltimetype t, icalproperty* property, icalcomponent* component);

// The instant of a time. Dates (their midnight), floating times and times in an unknown
// zone are taken in `floating` (the default zone when invalid). A zoned time at a clock
// change follows the application's one rule: the next existing time in a gap, the first
// occurrence in a fold. Invalid for a null time.
QDateTime toDateTime(icaltimetype t, const QTimeZone& floating = {});

// The length of an event: whole days for an event on dates, seconds otherwise.
struct Length {
    int days = 0;
    qint64 seconds = 0;
};

// The length given by DTEND or DURATION (at least a day for dates, never negative), or
// none when the event gives neither in a readable form.
std::optional<Length> lengthOf(icalcomponent* vevent, icaltimetype start, const QTimeZone& floating = {});

// The end of an occurrence that starts at `start` (the instant of `occurrence`).
QDateTime endFor(icaltimetype occurrence, const QDateTime& start, const Length& length, const QTimeZone& floating = {});

// The DTSTART of an event with its zone, or a null time.
icaltimetype startOf(icalcomponent* vevent);

// The occurrences of one event in ascending order, each once: the start alone for an
// event without RRULE or RDATE, else those of its rules and dates, less its EXDATEs. A
// rule that libical cannot read was dropped by its parser: the event then stands alone
// (RDATEs kept). Rules are stepped in the start's own zone (wall-clock time kept across
// that zone's clock changes).
class SeriesOccurrences {
public:
    struct Occurrence {
        icaltimetype time;  // with the start's zone and kind (date or time)
        QDateTime start;
    };

    // `skipBefore`: occurrences before this instant are not needed, so rules may begin
    // near it instead of at the start. `maxSteps` bounds the rules' steps.
    SeriesOccurrences(icalcomponent* vevent, icaltimetype start, const QDateTime& skipBefore, const QTimeZone& floating,
                      qint64 maxSteps);
    ~SeriesOccurrences();
    SeriesOccurrences(const SeriesOccurrences&) = delete;
    SeriesOccurrences& operator=(const SeriesOccurrences&) = delete;

    // The next occurrence; none when the series has no more or its steps ran out.
    std::optional<Occurrence> next();
    // The rules' steps taken so far.
    qint64 steps() const { return m_steps; }

private:
    struct Rule {
        icalrecur_iterator* iterator = nullptr;
        std::optional<Occurrence> head;
    };
    void advance(Rule& rule);

    icaltimetype m_start;
    QTimeZone m_floating;
    qint64 m_maxSteps;
    qint64 m_steps = 0;
    std::vector<Rule> m_rules;
    std::vector<Occurrence> m_dates;  // the start (without rules) and the RDATEs, ascending
    std::size_t m_nextDate = 0;
    std::vector<qint64> m_excluded;  // EXDATE instants (ms), sorted
    std::optional<qint64> m_last;    // the last occurrence given (ms)
    // Occurrences of the rules before this wall-clock time (in the start's zone, two
    // days before the instants wanted) are passed over.
    std::optional<icaltimetype> m_skipWallClock;
};

}  // namespace ts::calendar
