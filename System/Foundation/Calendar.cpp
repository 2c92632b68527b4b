/*
 * Turns wall-clock times into UTC instants and back, and builds the day, month, week and matching
 * rules on that. Most methods settle the zone with resolvedZone, read the local day and time
 * there, do their arithmetic on QDate and QTime, and let resolveWallClock find the instant again,
 * so clock changes are handled in one place. The default zone and locale are shared by the whole
 * process behind one mutex. ICU supplies the locale's week rules, Qt the zone offsets. LocalDays
 * avoids repeated zone lookups by keeping the offsets of a span.
 */
#include "System/Foundation/Calendar.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace ts {

namespace {

// Guards the two defaults below and the cached system zone in defaultTimeZone. It is not
// recursive, so code holding it must not call a function that locks it again; defaultLocale may
// call systemLocale because that takes no lock.
QMutex calendarDefaultsMutex;
QTimeZone calendarDefaultZone;  // invalid: the system zone
QString calendarDefaultLocaleName;

constexpr qint64 msPerDay = 86'400'000;

// A wall-clock time in a zone as milliseconds "as if UTC", for offset arithmetic.
qint64 wallClockMsecs(QDate date, QTime time) { return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch(); }

qint64 zoneOffsetMsecsAt(const QTimeZone& zone, qint64 instant) {
    return qint64(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC))) * 1000;
}

// The instant of a wall-clock time: the first occurrence in a fold, the first instant
// after the gap in a gap. Qt's own QDateTime(date, time, zone) does neither, so the
// offsets in effect around the time are tried one by one and checked.
QDateTime resolveWallClock(QDate date, QTime time, const std::function<qint64(qint64)>& offsetMsecsAt) {
    if (!date.isValid() || !time.isValid()) return {};
    const qint64 local = wallClockMsecs(date, time);
    // Offsets from a day before to a day after cover both sides of a clock change. A candidate
    // counts only if the zone has that offset at the resulting instant. With clocks going back
    // from +2 to +1 at 01:00 UTC, 02:30 fits both 00:30 and 01:30 UTC, and the smaller is kept.
    const qint64 offsets[] = {offsetMsecsAt(local - msPerDay), offsetMsecsAt(local), offsetMsecsAt(local + msPerDay)};
    std::optional<qint64> earliest;
    for (qint64 offset : offsets) {
        const qint64 instant = local - offset;
        if (offsetMsecsAt(instant) == offset && (!earliest || instant < *earliest)) earliest = instant;
    }
    if (earliest) return QDateTime::fromMSecsSinceEpoch(*earliest, Qt::UTC);

    // In a gap: the transition is the first instant whose wall clock reaches `local`.
    // Below `low` the wall clock is before `local`, at `high` it is past it.
    const auto [minOffset, maxOffset] = std::minmax({offsets[0], offsets[1], offsets[2]});
    // With clocks going forward from +1 to +2 at 01:00 UTC, 02:30 gives low 00:30 and high 01:30
    // UTC; the halving ends at 01:00 UTC, which reads 03:00.
    qint64 low = local - maxOffset;
    qint64 high = local - minOffset;
    while (high - low > 1) {
        const qint64 middle = low + (high - low) / 2;
        if (middle + offsetMsecsAt(middle) >= local)
            high = middle;
        else
            low = middle;
    }
    return QDateTime::fromMSecsSinceEpoch(high, Qt::UTC);
}

QDateTime resolveWallClock(QDate date, QTime time, const QTimeZone& zone) {
    return resolveWallClock(date, time, [&zone](qint64 instant) { return zoneOffsetMsecsAt(zone, instant); });
}

QDateTime inZone(const QDateTime& date, const QTimeZone& zone) { return date.toTimeZone(zone); }

}  // namespace

QTimeZone Calendar::defaultTimeZone() {
    QMutexLocker lock(&calendarDefaultsMutex);
    if (calendarDefaultZone.isValid()) return calendarDefaultZone;
    // The system's zone is read from /etc/localtime on every call; asked for thousands
    // of times in one pass over the lists, it is looked up at most once a second, so a
    // change of the system's zone shows within a second.
    static QTimeZone system;
    static std::chrono::steady_clock::time_point lookedUp;
    const auto now = std::chrono::steady_clock::now();
    if (!system.isValid() || now - lookedUp >= std::chrono::seconds(1)) {
        system = QTimeZone::systemTimeZone();
        lookedUp = now;
    }
    return system;
}

void Calendar::setDefaultTimeZone(const QTimeZone& zone) {
    QMutexLocker lock(&calendarDefaultsMutex);
    calendarDefaultZone = zone;
}

QString Calendar::defaultLocale() {
    QMutexLocker lock(&calendarDefaultsMutex);
    if (!calendarDefaultLocaleName.isEmpty()) return calendarDefaultLocaleName;
    return systemLocale();
}

QString Calendar::systemLocale() {
    const QString name = QString::fromLatin1(icu::Locale::getDefault().getName());
    if (name.isEmpty() || name == u"root" || name.startsWith(QLatin1String("en_US_POSIX")))
        return QStringLiteral("en_US");
    return name;
}

void Calendar::setDefaultLocale(const QString& locale) {
    QMutexLocker lock(&calendarDefaultsMutex);
    calendarDefaultLocaleName = locale;
}

// A valid zone returns without touching the defaults lock; only an invalid one reaches
// defaultTimeZone.
QTimeZone Calendar::resolvedZone(const QTimeZone& zone) { return zone.isValid() ? zone : defaultTimeZone(); }

QDateTime Calendar::dateAt(QDate date, QTime time, const QTimeZone& zone) {
    return resolveWallClock(date, time, resolvedZone(zone));
}

QDateTime Calendar::dateAt(QDate date, QTime time, const UtcOffsetAt& offsetAt) {
    // The callback answers in seconds, the resolver counts in milliseconds. It is asked several
    // times per date, and some twenty times more when the time falls in a one-hour gap.
    return resolveWallClock(date, time, [&offsetAt](qint64 instant) { return qint64(offsetAt(instant)) * 1000; });
}

QDateTime Calendar::dateAt(QDate date, int hour, int minute, int second, const QTimeZone& zone) {
    // QTime is invalid for an hour, minute or second out of range, and the result is then invalid
    // too.
    return dateAt(date, QTime(hour, minute, second), zone);
}

QDateTime Calendar::setTime(const QDateTime& day, int hour, int minute, int second, const QTimeZone& zone) {
    const QTimeZone z = resolvedZone(zone);
    return resolveWallClock(inZone(day, z).date(), QTime(hour, minute, second), z);
}

QDateTime Calendar::startOfDay(const QDateTime& date, const QTimeZone& zone) { return setTime(date, 0, 0, 0, zone); }

QDateTime Calendar::startOfNextDay(const QDateTime& date, const QTimeZone& zone) {
    const QTimeZone z = resolvedZone(zone);
    // Steps by the calendar and not by 24 hours, so days of 23 or 25 hours work; where midnight is
    // skipped, the day begins right after the gap.
    return resolveWallClock(inZone(date, z).date().addDays(1), QTime(0, 0), z);
}

QDateTime Calendar::endOfDay(const QDateTime& date, const QTimeZone& zone) {
    return startOfNextDay(date, zone).addMSecs(-1);
}

bool Calendar::isSameDay(const QDateTime& a, const QDateTime& b, const QTimeZone& zone) {
    const QTimeZone z = resolvedZone(zone);
    return inZone(a, z).date() == inZone(b, z).date();
}

int Calendar::daysBetween(const QDateTime& a, const QDateTime& b, const QTimeZone& zone) {
    const QTimeZone z = resolvedZone(zone);
    return int(inZone(a, z).date().daysTo(inZone(b, z).date()));
}

int Calendar::wholeDaysBetween(const QDateTime& a, const QDateTime& b, const QTimeZone& zone) {
    int days = daysBetween(a, b, zone);
    // The date difference is at most one day too large, so one correction is enough. Monday 18:00
    // to Wednesday 06:00 counts 2, but Monday plus 2 days is Wednesday 18:00, past b, which leaves
    // 1. The next line mirrors this for negative counts.
    if (days > 0 && addDays(a, days, zone) > b) --days;
    if (days < 0 && addDays(a, days, zone) < b) ++days;
    return days;
}

QDateTime Calendar::addDays(const QDateTime& date, int days, const QTimeZone& zone) {
    const QTimeZone z = resolvedZone(zone);
    const QDateTime local = inZone(date, z);
    return resolveWallClock(local.date().addDays(days), local.time(), z);
}

QDate Calendar::dayInMonth(int year, int month, int day) {
    const QDate first(year, month, 1);
    // The range is checked before the clamp: day 31 in April becomes 30, while day 32 is invalid
    // instead of becoming 30.
    if (!first.isValid() || day < 1 || day > 31) return {};
    return QDate(year, month, std::min(day, first.daysInMonth()));
}

QDateTime Calendar::addMonths(const QDateTime& date, int months, const QTimeZone& zone) {
    const QTimeZone z = resolvedZone(zone);
    const QDateTime local = inZone(date, z);
    const QDate day = local.date();
    // Months are added to the 1st and the original day is put back afterwards, so 31 January plus
    // two months is 31 March, untouched by the short February between.
    const QDate month = QDate(day.year(), day.month(), 1).addMonths(months);
    return resolveWallClock(dayInMonth(month.year(), month.month(), day.day()), local.time(), z);
}

QDateTime Calendar::addYears(const QDateTime& date, int years, const QTimeZone& zone) {
    return addMonths(date, years * 12, zone);
}

// Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday's 7 into 0, so Sunday gives 1,
// Monday 2 and Saturday 7.
int Calendar::weekday(QDate date) { return date.dayOfWeek() % 7 + 1; }

int Calendar::firstWeekday(const QString& locale) {
    const QString name = locale.isEmpty() ? defaultLocale() : locale;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::Locale(name.toUtf8().constData()), status));
    // Sunday is the answer when ICU cannot provide a calendar. ICU's own weekday numbers also
    // start at Sunday = 1, so they need no conversion.
    if (U_FAILURE(status) || !calendar) return 1;
    const UCalendarDaysOfWeek first = calendar->getFirstDayOfWeek(status);
    return U_FAILURE(status) ? 1 : int(first);
}

int Calendar::weekOfYear(const QDateTime& date, const QTimeZone& zone, const QString& locale) {
    const QDate day = inZone(date, resolvedZone(zone)).date();
    const QString name = locale.isEmpty() ? defaultLocale() : locale;
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::Locale(name.toUtf8().constData()), status);
    if (U_FAILURE(status)) return day.weekNumber();
    // A new ICU calendar holds the current time; clearing it leaves only the date set next. The
    // day was already found in the wanted zone, so ICU gets bare fields, with months counted from
    // 0. If ICU fails, the ISO week is returned.
    calendar.clear();
    calendar.set(day.year(), day.month() - 1, day.day());
    const int week = calendar.get(UCAL_WEEK_OF_YEAR, status);
    return U_FAILURE(status) ? day.weekNumber() : week;
}

int Calendar::weekday(const QDateTime& date, const QTimeZone& zone) {
    return weekday(inZone(date, resolvedZone(zone)).date());
}

DateComponents Calendar::components(const QDateTime& date, const QTimeZone& zone) {
    const QDateTime local = inZone(date, resolvedZone(zone));
    const QDate d = local.date();
    const QTime t = local.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), weekday(d)};
}

QDateTime Calendar::nextDate(const QDateTime& after, const MatchingComponents& matching, const QTimeZone& zone) {
    const auto inRange = [](const std::optional<int>& value, int low, int high) {
        return !value || (*value >= low && *value <= high);
    };
    // Only single fields are checked here. An impossible pair such as February 30 passes and ends
    // as an invalid result after the whole search.
    if (!after.isValid() || !inRange(matching.month, 1, 12) || !inRange(matching.day, 1, 31) ||
        !inRange(matching.weekday, 1, 7) || !inRange(matching.hour, 0, 23) || !inRange(matching.minute, 0, 59) ||
        !inRange(matching.second, 0, 59))
        return {};

    // Index of the finest time field given, -1 for none. With {minute 30} it is 1: hours run
    // through 0 to 23, minutes are just 30, and seconds, being finer, are just 0.
    const int finest = matching.second ? 2 : matching.minute ? 1 : matching.hour ? 0 : -1;
    const auto candidates = [finest](const std::optional<int>& value, int index, int count) {
        std::vector<int> values;
        if (value)
            values.push_back(*value);
        else if (index > finest)
            values.push_back(0);
        else
            for (int v = 0; v < count; ++v) values.push_back(v);
        return values;
    };
    const std::vector<int> hours = candidates(matching.hour, 0, 24);
    const std::vector<int> minutes = candidates(matching.minute, 1, 60);
    const std::vector<int> seconds = candidates(matching.second, 2, 60);

    const QTimeZone z = resolvedZone(zone);
    const QDateTime afterLocal = inZone(after, z);
    const qint64 afterWallClock = wallClockMsecs(afterLocal.date(), afterLocal.time());
    // Wall-clock times this far before `after` cannot resolve to an instant after it.
    constexpr qint64 margin = 6 * 3'600'000;

    // The day before is included: a gap at its end can push its times past `after`.
    const QDate first = afterLocal.date().addDays(-1);
    // Eight years reach the next 29 February even across a century year without one, as from 2096
    // to 2104. The two extra days make up for starting a day early.
    const QDate last = first.addYears(8).addDays(2);
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        // Reads matching.day without a check, so it may be called only after the condition below
        // has found that field set.
        const auto wantedDay = [&] {
            return matching.clampDay ? dayInMonth(day.year(), day.month(), *matching.day).day() : *matching.day;
        };
        if ((matching.month && day.month() != *matching.month) || (matching.day && day.day() != wantedDay()) ||
            (matching.weekday && weekday(day) != *matching.weekday))
            continue;
        // Days and times are tried in ascending order, so the first instant past `after` is the
        // earliest match.
        for (int h : hours)
            for (int m : minutes)
                for (int s : seconds) {
                    const QTime time(h, m, s);
                    if (wallClockMsecs(day, time) < afterWallClock - margin) continue;
                    const QDateTime instant = resolveWallClock(day, time, z);
                    // Strictly later, so feeding a result back in moves on. A time that occurs
                    // twice resolves to its first occurrence and is not returned again for the
                    // second.
                    if (instant > after) return instant;
                }
    }
    return {};
}

LocalDays::LocalDays(const QDateTime& first, const QDateTime& last, const QTimeZone& zone)
    : m_zone(Calendar::resolvedZone(zone)) {
    // Returning here keeps the empty span 0 to -1, which no instant lies within, so day() then
    // looks up each instant in the zone.
    if (!first.isValid() || !last.isValid() || last < first || !m_zone.hasTransitions()) return;
    m_first = first.toMSecsSinceEpoch();
    m_last = last.toMSecsSinceEpoch();
    m_offsets.emplace_back(m_first, zoneOffsetMsecsAt(m_zone, m_first));
    for (const QTimeZone::OffsetData& change : m_zone.transitions(first, last)) {
        const qint64 at = change.atUtc.toMSecsSinceEpoch();
        // A change exactly at m_first is already in the first entry's offset, so it is not added
        // again; the entries stay in ascending order.
        if (at > m_first) m_offsets.emplace_back(at, qint64(change.offsetFromUtc) * 1000);
    }
}

qint64 LocalDays::day(const QDateTime& instant) const {
    if (!instant.isValid()) return 0;
    const qint64 at = instant.toMSecsSinceEpoch();
    if (at < m_first || at > m_last) return inZone(instant, m_zone).date().toJulianDay();
    // Finds the first entry that starts after the instant; the one before it is in effect. It
    // exists because the first entry starts at m_first, which is not later than `at`.
    const auto next = std::upper_bound(m_offsets.begin(), m_offsets.end(), at,
                                       [](qint64 value, const auto& entry) { return value < entry.first; });
    // Local time before 1970 is negative, and integer division would round it towards zero: -1 ms
    // would land on 1 January 1970 instead of 31 December 1969, day 2440587.
    const qint64 local = at + std::prev(next)->second;
    // Days since 1970-01-01 (Julian day 2440588), rounded towards the past.
    return 2'440'588 + (local >= 0 ? local / msPerDay : -((-local + msPerDay - 1) / msPerDay));
}

}  // namespace ts
