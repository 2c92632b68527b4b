#pragma once
// Wall-clock rules in a time zone: day boundaries, day/month arithmetic, weekdays,
// components and the next date matching components.
//
// Every function takes an optional zone; an invalid QTimeZone (the default argument)
// means Calendar::defaultTimeZone(). Dates come back as QDateTime in UTC.
//
// A wall-clock time that does not exist (inside a DST gap) resolves to the first instant
// after the gap (02:30 on a 02:00 -> 03:00 day gives 03:00); a wall-clock time that
// happens twice (inside a fold) resolves to its first occurrence.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace ts {

// Weekdays are numbered 1 = Sunday ... 7 = Saturday.
struct DateComponents {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;
};

// What a date must match; fields left empty match anything. Time fields below the
// finest one given are 0 ({hour 9} is 09:00:00; {minute 30} is every hour at :30);
// with no time field at all the time is 00:00:00.
struct MatchingComponents {
    std::optional<int> month = std::nullopt;
    std::optional<int> day = std::nullopt;
    std::optional<int> weekday = std::nullopt;  // 1 = Sunday ... 7 = Saturday
    std::optional<int> hour = std::nullopt;
    std::optional<int> minute = std::nullopt;
    std::optional<int> second = std::nullopt;
    // A day past the end of a month matches that month's last day (the 31st matches
    // 30 April, 29 February matches 28 February): the monthly rule of Calendar.
    bool clampDay = false;
};

class Calendar {
public:
    // Defaults used wherever no zone or locale is given (also by the formatters).
    static QTimeZone defaultTimeZone();
    static void setDefaultTimeZone(const QTimeZone& zone);  // invalid zone: back to the system zone
    static QString defaultLocale();                         // ICU locale name, e.g. "en_US"
    static void setDefaultLocale(const QString& locale);    // empty: back to the system locale
    // The system's ICU locale; "en_US" on a system without a language setting (the C and
    // POSIX locales, whose money and dates read like nobody's: "$ 1321.45").
    static QString systemLocale();

    // The instant of a wall-clock time on a day (gap and fold rules above).
    static QDateTime dateAt(QDate date, int hour, int minute, int second = 0, const QTimeZone& zone = {});
    static QDateTime dateAt(QDate date, QTime time, const QTimeZone& zone = {});
    // The same for a zone that Qt does not know (a calendar file's own zone definition):
    // `offsetAt` gives the zone's offset from UTC in seconds at an instant (ms since 1970).
    using UtcOffsetAt = std::function<int(qint64 utcMsecs)>;
    static QDateTime dateAt(QDate date, QTime time, const UtcOffsetAt& offsetAt);
    // The same day as `day` (in the zone) at the given wall-clock time.
    static QDateTime setTime(const QDateTime& day, int hour, int minute, int second = 0, const QTimeZone& zone = {});

    static QDateTime startOfDay(const QDateTime& date, const QTimeZone& zone = {});
    static QDateTime startOfNextDay(const QDateTime& date, const QTimeZone& zone = {});
    // The last millisecond of the day; prefer `< startOfNextDay` in range checks.
    static QDateTime endOfDay(const QDateTime& date, const QTimeZone& zone = {});
    static bool isSameDay(const QDateTime& a, const QDateTime& b, const QTimeZone& zone = {});
    // Calendar days from a to b (negative when b is earlier), whatever the times of day.
    static int daysBetween(const QDateTime& a, const QDateTime& b, const QTimeZone& zone = {});
    // Whole days from a to b, a day running from a time on one date to the same wall-clock
    // time on the next, the remainder dropped toward zero (23 hours is 0, 36 hours is 1).
    static int wholeDaysBetween(const QDateTime& a, const QDateTime& b, const QTimeZone& zone = {});

    // Monthly dates follow one rule everywhere in the app (bills, subscriptions, repeating
    // reminders, quick add, goals): a date keeps its day of the month, and in a month too
    // short for that day it falls on the month's last day (the 31st gives 30 April, 28 or
    // 29 February). The day is never carried into the next month: a rent, a bill or a
    // payday set for the 31st belongs to the month it is in, and carrying would move the
    // series to the 1st for good. A series counts from its first date (31 January
    // monthly: 29 February, 31 March, 30 April), which the repeating notifications do;
    // stepping from the last clamped date keeps the shorter day.
    // The day `day` of a month under that rule; invalid for a month that does not exist
    // or a day outside 1...31.
    static QDate dayInMonth(int year, int month, int day);

    // Day and month arithmetic keeping the wall-clock time; months and years follow the
    // monthly rule above (Jan 31 + 1 month = Feb 28/29).
    static QDateTime addDays(const QDateTime& date, int days, const QTimeZone& zone = {});
    static QDateTime addMonths(const QDateTime& date, int months, const QTimeZone& zone = {});
    static QDateTime addYears(const QDateTime& date, int years, const QTimeZone& zone = {});

    static int weekday(const QDateTime& date, const QTimeZone& zone = {});
    static int weekday(QDate date);
    // The weekday a week begins on in the locale (1 = Sunday; empty: the default locale).
    static int firstWeekday(const QString& locale = {});
    static DateComponents components(const QDateTime& date, const QTimeZone& zone = {});
    // The week of the year of the date's day in the zone, by the locale's weeks (its first
    // weekday and the days a first week needs; empty: the default locale), not ISO's:
    // 1 January 2021 is in week 1 in en_US and in week 53 in de_DE.
    static int weekOfYear(const QDateTime& date, const QTimeZone& zone = {}, const QString& locale = {});

    // The first instant strictly after `after` matching the components; invalid when no
    // date within eight years matches (for example February 30).
    static QDateTime nextDate(const QDateTime& after, const MatchingComponents& matching, const QTimeZone& zone = {});

    // The zone actually used for `zone` (the default when it is invalid).
    static QTimeZone resolvedZone(const QTimeZone& zone);
};

// The local calendar day of many instants in one zone, for sorting and grouping long
// lists by day: the zone's offsets between `first` and `last` are read once, so a day
// costs a search among the transitions instead of a zone lookup. Instants outside that
// span are looked up one by one. Days are counted like QDate::toJulianDay(): a later
// local date has a larger number.
class LocalDays {
public:
    LocalDays(const QDateTime& first, const QDateTime& last, const QTimeZone& zone = {});
    // The day of a valid instant; 0 for an invalid one.
    qint64 day(const QDateTime& instant) const;

private:
    QTimeZone m_zone;
    qint64 m_first = 0, m_last = -1;  // the span read, in ms since 1970
    // Offsets in effect from each instant on (ms since 1970, ms), the first from m_first.
    std::vector<std::pair<qint64, qint64>> m_offsets;
};

// A number that orders instants as QDateTime's comparison does: milliseconds since 1970,
// an invalid time before every valid one. A loop over many records compares these, the
// bound's computed once, rather than QDateTimes.
inline qint64 timeOrderKey(const QDateTime& time) {
    return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

}  // namespace ts
