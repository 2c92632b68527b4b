/*
 * Turns the times of a parsed VEVENT into instants, lengths and one ascending stream of
 * occurrences. A property's time first gets its zone through withZone, which asks zoneOf and then
 * zoneNamed; toDateTime then maps its fields to an instant. SeriesOccurrences builds on both: its
 * constructor gathers an iterator per RRULE, the sorted single dates and the sorted exclusions,
 * and next merges them. Times hold bare zone pointers, and a zone from a VTIMEZONE belongs to the
 * component tree, so the tree must outlive the times and the series made from it.
 */
#include "System/Calendar/IcsReading.h"

#include "System/Foundation/Calendar.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace ts::calendar {

namespace {

// The IANA zone ICU gives for a Windows zone name ("Eastern Standard Time"), or empty.
std::string ianaForWindows(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString id;
    // Without a region ICU gives the default mapping: "Eastern Standard Time" becomes
    // "America/New_York". An unknown name is no error to ICU but leaves the id empty, so both are
    // tested.
    icu::TimeZone::getIDForWindowsID(icu::UnicodeString::fromUTF8(name), nullptr, id, status);
    if (U_FAILURE(status) || id.isEmpty()) return {};
    std::string out;
    id.toUTF8String(out);
    return out;
}

// Letters, digits, "_", "+", "-", "." and "/" without a ".." (an IANA name, perhaps behind
// libical's own prefix).
bool isZoneFileName(const char* name) {
    const std::string_view text(name);
    // Any ".." is refused, even inside a longer name. An empty name would pass the test below;
    // zoneNamed turns it away before calling.
    if (text.size() > 200 || text.find("..") != std::string_view::npos) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '+' ||
               c == '-' || c == '.' || c == '/';
    });
}

// The zone's offset from UTC in seconds at an instant.
int utcOffsetAt(icaltimezone* zone, qint64 msecs) {
    // Rounds down to whole seconds on both sides of 1970: -1500 ms gives -(2499 / 1000) = -2,
    // where plain division would give -1, a later second.
    const qint64 secs = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
    icaltimetype utc = icaltime_from_timet_with_zone(static_cast<time_t>(secs), 0, icaltimezone_get_utc_timezone());
    return icaltimezone_get_utc_offset_of_utc_time(zone, &utc, nullptr);
}

// The wall-clock time of an instant in the zone of `like` (or in `floating` for a date or
// a floating time), of the same kind as `like`.
icaltimetype wallClock(const QDateTime& instant, icaltimetype like, const QTimeZone& floating) {
    icaltimetype t;
    // A date goes through the other branch even when it carries a zone, because toDateTime also
    // reads dates in the floating zone.
    if (like.zone && !like.is_date) {
        t = icaltime_from_timet_with_zone(static_cast<time_t>(instant.toSecsSinceEpoch()), 0,
                                          const_cast<icaltimezone*>(like.zone));
        t.zone = like.zone;
    } else {
        const QDateTime local = instant.toTimeZone(Calendar::resolvedZone(floating));
        t = icaltime_null_time();
        t.year = local.date().year();
        t.month = local.date().month();
        t.day = local.date().day();
        t.hour = local.time().hour();
        t.minute = local.time().minute();
        t.second = local.time().second();
        t.zone = like.zone;
    }
    if (like.is_date) {
        t.is_date = 1;
        t.hour = t.minute = t.second = 0;
    }
    return t;
}

// Occurrences and exclusions are compared by this number, so two times in different zones are
// equal when they name the same instant.
qint64 key(const QDateTime& instant) { return instant.toMSecsSinceEpoch(); }

// Whether the wall-clock time a is before b, field by field (zones aside).
bool fieldsBefore(const icaltimetype& a, const icaltimetype& b) {
    // The first differing field decides: 2024-12-31 is before 2025-01-01 although its month is
    // greater.
    const int x[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
    const int y[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
    return std::lexicographical_compare(std::begin(x), std::end(x), std::begin(y), std::end(y));
}

}  // namespace

icaltimezone* zoneNamed(const char* tzid) {
    if (!tzid || !*tzid) return nullptr;
    icaltimezone* zone = nullptr;
    // libical opens a zone file by the name it is given: only names of zone files reach it.
    if (isZoneFileName(tzid)) {
        zone = icaltimezone_get_builtin_timezone(tzid);
        // The second lookup is for names that carry libical's own prefix, which the plain lookup
        // does not take for a location.
        if (!zone) zone = icaltimezone_get_builtin_timezone_from_tzid(tzid);
    }
    // Windows names with spaces fail the file name test and come straight here. What goes to
    // libical now is ICU's answer, not the text of the file.
    if (!zone) {
        const std::string iana = ianaForWindows(tzid);
        if (!iana.empty()) zone = icaltimezone_get_builtin_timezone(iana.c_str());
    }
    return zone;
}

icaltimezone* zoneOf(icalproperty* property, icalcomponent* component) {
    icalparameter* param = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (!param) return nullptr;
    const char* tzid = icalparameter_get_tzid(param);
    if (!tzid || !*tzid) return nullptr;
    icaltimezone* zone = nullptr;
    // Climbs from the component to its ancestors, since VTIMEZONEs lie beside the events in the
    // VCALENDAR. The first calendar that defines the name ends the search, so the file's
    // definition wins over a system zone of the same name.
    for (icalcomponent* parent = icalcomponent_get_parent(component); parent && !zone;
         parent = icalcomponent_get_parent(parent))
        if (icalcomponent_isa(parent) == ICAL_VCALENDAR_COMPONENT) zone = icalcomponent_get_timezone(parent, tzid);
    return zone ? zone : zoneNamed(tzid);
}

icaltimetype withZone(icaltimetype t, icalproperty* property, icalcomponent* component) {
    if (icaltime_is_null_time(t) || t.is_date || icaltime_is_utc(t) || t.zone) return t;
    // With an unknown name the zone stays null, which toDateTime then treats as a floating time.
    if (icaltimezone* zone = zoneOf(property, component)) t.zone = zone;
    return t;
}

QDateTime toDateTime(icaltimetype t, const QTimeZone& floating) {
    if (icaltime_is_null_time(t)) return {};
    // Fields that form no real date, such as 30 February, give an invalid result instead of
    // rolling over into March. The same holds for the clock time below: 23:59:60 is no QTime.
    const QDate date(t.year, t.month, t.day);
    if (!date.isValid()) return {};
    if (t.is_date) return Calendar::dateAt(date, 0, 0, 0, floating);
    const QTime time(t.hour, t.minute, t.second);
    if (!time.isValid()) return {};
    // Tested before the zone branch because libical marks UTC by a zone pointer too; UTC needs no
    // search for an offset.
    if (icaltime_is_utc(t)) return QDateTime(date, time, Qt::UTC);
    if (t.zone) {
        auto* zone = const_cast<icaltimezone*>(t.zone);
        // dateAt gets the offset as a function of the instant, so a file's own VTIMEZONE is
        // resolved by the same code as a QTimeZone.
        return Calendar::dateAt(date, time, [zone](qint64 msecs) { return utcOffsetAt(zone, msecs); });
    }
    return Calendar::dateAt(date, time, floating);
}

icaltimetype startOf(icalcomponent* vevent) {
    icalproperty* p = icalcomponent_get_first_property(vevent, ICAL_DTSTART_PROPERTY);
    return p ? withZone(icalproperty_get_dtstart(p), p, vevent) : icaltime_null_time();
}

std::optional<Length> lengthOf(icalcomponent* vevent, icaltimetype start, const QTimeZone& floating) {
    Length length;
    // DTEND wins over DURATION. A DTEND that is a null time falls through to DURATION, but one
    // that yields no instant ends the search with no length.
    if (icalproperty* p = icalcomponent_get_first_property(vevent, ICAL_DTEND_PROPERTY)) {
        const icaltimetype end = withZone(icalproperty_get_dtend(p), p, vevent);
        if (!icaltime_is_null_time(end)) {
            if (start.is_date) {
                // DTEND is the first day after the event: 1 June to 3 June is 2 days. The same
                // day, or an end before the start, is raised to 1, and 36600 days is the most.
                length.days = static_cast<int>(std::clamp<qint64>(
                    QDate(start.year, start.month, start.day).daysTo(QDate(end.year, end.month, end.day)), 1,
                    366 * 100));
            } else {
                const QDateTime s = toDateTime(start, floating), e = toDateTime(end, floating);
                if (!s.isValid() || !e.isValid()) return std::nullopt;
                length.seconds = std::max<qint64>(0, s.secsTo(e));
            }
            return length;
        }
    }
    if (icalproperty* d = icalcomponent_get_first_property(vevent, ICAL_DURATION_PROPERTY)) {
        const icaldurationtype duration = icalproperty_get_duration(d);
        if (icaldurationtype_is_bad_duration(duration)) return std::nullopt;
        const qint64 seconds = std::max<qint64>(0, icaldurationtype_as_int(duration));
        // Whole days are cut, not rounded: 36 hours is 129600 / 86400 = 1 day, and 12 hours gives
        // 0, raised to 1.
        if (start.is_date)
            length.days = static_cast<int>(std::max<qint64>(1, seconds / 86400));
        else
            length.seconds = seconds;
        return length;
    }
    return std::nullopt;
}

QDateTime endFor(icaltimetype occurrence, const QDateTime& start, const Length& length, const QTimeZone& floating) {
    // Days are added on the calendar, so the end stays at a day's beginning even when a clock
    // change makes a day 23 or 25 hours long. Timed events add elapsed seconds instead.
    if (occurrence.is_date)
        return Calendar::dateAt(QDate(occurrence.year, occurrence.month, occurrence.day).addDays(length.days), 0, 0, 0,
                                floating);
    return start.addSecs(length.seconds);
}

SeriesOccurrences::SeriesOccurrences(icalcomponent* vevent, icaltimetype start, const QDateTime& skipBefore,
                                     const QTimeZone& floating, qint64 maxSteps)
    : m_start(start), m_floating(floating), m_maxSteps(maxSteps) {
    const QDateTime startInstant = toDateTime(start, floating);
    // Without a usable start there are no rules and no dates, so next reports the end at once.
    if (!startInstant.isValid()) return;
    bool hasRule = false;
    for (icalproperty* p = icalcomponent_get_first_property(vevent, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(vevent, ICAL_RRULE_PROPERTY)) {
        hasRule = true;
        const icalrecurrencetype recurrence = icalproperty_get_rrule(p);
        icalrecur_iterator* iterator = icalrecur_iterator_new(recurrence, start);
        if (!iterator) continue;
        // Rules of a day or longer begin near the instants wanted; a count must be
        // counted from the start, and libical keeps the phase of shorter steps only
        // when it walks them all.
        const bool daysOrLonger =
            recurrence.freq == ICAL_DAILY_RECURRENCE || recurrence.freq == ICAL_WEEKLY_RECURRENCE ||
            recurrence.freq == ICAL_MONTHLY_RECURRENCE || recurrence.freq == ICAL_YEARLY_RECURRENCE;
        // With skipBefore at 10 March 09:00 a daily rule begins at 8 March 09:00, so next can
        // still give occurrences before skipBefore. m_skipWallClock serves all the rules together;
        // whichever rule sets it, the value is the same.
        if (daysOrLonger && recurrence.count == 0 && skipBefore.isValid() && skipBefore.addDays(-2) > startInstant)
            icalrecur_iterator_set_start(iterator, wallClock(skipBefore.addDays(-2), start, floating));
        else if (skipBefore.isValid() && skipBefore.addDays(-2) > startInstant)
            m_skipWallClock = wallClock(skipBefore.addDays(-2), start, floating);
        // From here the Rule owns the iterator; advance frees it when the rule ends, the
        // destructor otherwise.
        m_rules.push_back(Rule{iterator, std::nullopt});
    }
    // The start and the RDATEs are kept even when they lie before skipBefore; the skipping
    // concerns rules alone.
    if (!hasRule) m_dates.push_back(Occurrence{start, startInstant});
    for (icalproperty* p = icalcomponent_get_first_property(vevent, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(vevent, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
        // An RDATE holds either a time or a period. Of a period just the start is used; its length
        // is not read.
        icaltimetype time = icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
        if (icaltime_is_null_time(time)) continue;
        time = withZone(time, p, vevent);
        const QDateTime instant = toDateTime(time, floating);
        if (instant.isValid()) m_dates.push_back(Occurrence{time, instant});
    }
    // The stable order keeps the start ahead of an RDATE at the same instant, so next gives the
    // start and drops the RDATE.
    std::stable_sort(m_dates.begin(), m_dates.end(),
                     [](const Occurrence& a, const Occurrence& b) { return a.start < b.start; });
    for (icalproperty* p = icalcomponent_get_first_property(vevent, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(vevent, ICAL_EXDATE_PROPERTY)) {
        // Exclusions work by instant: an EXDATE of 14:00 UTC removes a winter occurrence at 09:00
        // in New York.
        const QDateTime instant = toDateTime(withZone(icalproperty_get_exdate(p), p, vevent), floating);
        if (instant.isValid()) m_excluded.push_back(key(instant));
    }
    std::sort(m_excluded.begin(), m_excluded.end());
    // Comes after the loop over the rules because advance reads m_skipWallClock, which a later
    // rule may have set. Steps are used up here already, before the first call of next.
    for (Rule& rule : m_rules) advance(rule);
}

SeriesOccurrences::~SeriesOccurrences() {
    for (Rule& rule : m_rules)
        if (rule.iterator) icalrecur_iterator_free(rule.iterator);
}

void SeriesOccurrences::advance(Rule& rule) {
    rule.head.reset();
    // The budget is shared by the rules, and steps that are passed over count too. A rule that
    // meets the limit ends just like one that has run out.
    while (rule.iterator && m_steps < m_maxSteps) {
        ++m_steps;
        icaltimetype t = icalrecur_iterator_next(rule.iterator);
        if (icaltime_is_null_time(t)) break;
        // The zone and kind of the start are put on each step, since toDateTime chooses its branch
        // by them.
        t.zone = m_start.zone;
        t.is_date = m_start.is_date;
        // Well before the instants wanted: passed over without working out its instant.
        if (m_skipWallClock && fieldsBefore(t, *m_skipWallClock)) continue;
        const QDateTime instant = toDateTime(t, m_floating);
        if (!instant.isValid()) continue;
        rule.head = Occurrence{t, instant};
        return;
    }
    // Reached when the rule has ended or the budget is spent. The head is empty and the null
    // iterator makes later calls do nothing, and keeps the destructor from freeing it twice.
    if (rule.iterator) icalrecur_iterator_free(rule.iterator);
    rule.iterator = nullptr;
}

std::optional<SeriesOccurrences::Occurrence> SeriesOccurrences::next() {
    for (;;) {
        // The earliest of the rules' next occurrences and the next date.
        Rule* earliestRule = nullptr;
        for (Rule& rule : m_rules)
            if (rule.head && (!earliestRule || rule.head->start < earliestRule->head->start)) earliestRule = &rule;
        // On a tie the rule goes first; the date comes up in a later round and is dropped there as
        // already given.
        const bool fromDates =
            m_nextDate < m_dates.size() && (!earliestRule || m_dates[m_nextDate].start < earliestRule->head->start);
        std::optional<Occurrence> found;
        if (fromDates) {
            found = m_dates[m_nextDate++];
        } else if (earliestRule) {
            found = earliestRule->head;
            // Must follow the copy into found, because advance clears the head.
            advance(*earliestRule);
        } else {
            return std::nullopt;
        }
        const qint64 at = key(found->start);
        // The comparison with "at or before" keeps the results strictly ascending, also when two
        // wall-clock times of one rule fall on the same instant at a clock change.
        if (m_last && at <= *m_last) continue;  // given already (a rule and a date agree)
        // An excluded instant is not recorded in m_last; if another rule or date gives it again,
        // this search removes it again.
        if (std::binary_search(m_excluded.begin(), m_excluded.end(), at)) continue;
        m_last = at;
        return found;
    }
}

}  // namespace ts::calendar
