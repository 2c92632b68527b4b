/*
 * Checks Calendar's conversions between local dates and UTC instants where a plain 24-hour day
 * gives wrong answers: clock changes, month ends, leap days and zones on either side of midnight.
 * The fixture makes New York the default zone, so calls without a zone argument are read there,
 * while others pass a zone of their own. Inputs and expected results are written as UTC text and
 * go through one helper, which keeps the machine's own zone out of them. The last test holds
 * LocalDays against Qt's own zone conversion over about three years.
 */
#include "System/Foundation/Calendar.h"

#include <gtest/gtest.h>

using namespace ts;

namespace {

QDateTime calendarUtc(const char* isoText) {
    // The trailing Z in the text makes Qt parse it as UTC. Text without it would be read as the
    // machine's local time, and the expectation would change from one machine to the next.
    QDateTime date = QDateTime::fromString(QString::fromLatin1(isoText), Qt::ISODate);
    return date.toUTC();
}

}  // namespace

class CalendarTest : public testing::Test {
protected:
    void SetUp() override {
        // The default zone and locale are static state of Calendar, not of the fixture, so they
        // are set before each test and put back in TearDown. A test may therefore change the
        // default zone midway, as the gap test does with Berlin.
        Calendar::setDefaultTimeZone(newYork);
        Calendar::setDefaultLocale(QStringLiteral("en_US"));
    }
    void TearDown() override {
        Calendar::setDefaultTimeZone(QTimeZone());
        Calendar::setDefaultLocale(QString());
    }
    const QTimeZone newYork{"America/New_York"};
    const QTimeZone berlin{"Europe/Berlin"};
};

TEST_F(CalendarTest, WallClockTimesInGapsAndFolds) {
    struct Case {
        const char* zone;
        QDate date;
        QTime time;
        const char* expected;
    };
    // New York goes from 02:00 EST to 03:00 EDT at 07:00Z, so 02:30 on Mar 10 gives 07:00Z, not
    // 07:30Z, which is 03:30 EDT. On Nov 3 01:30 happens at 05:30Z (EDT) and again at 06:30Z
    // (EST), and the earlier one is expected. Berlin's changes both fall at 01:00Z.
    const Case cases[] = {
        // Gaps: the first instant after the gap.
        {"America/New_York", {2024, 3, 10}, {2, 30}, "2024-03-10T07:00:00Z"},
        {"Europe/Berlin", {2024, 3, 31}, {2, 30}, "2024-03-31T01:00:00Z"},
        {"Europe/Berlin", {2024, 3, 31}, {2, 0}, "2024-03-31T01:00:00Z"},
        // Folds: the first occurrence.
        {"America/New_York", {2024, 11, 3}, {1, 30}, "2024-11-03T05:30:00Z"},
        {"Europe/Berlin", {2024, 10, 27}, {2, 30}, "2024-10-27T00:30:00Z"},
        // Next to them, ordinary times.
        {"America/New_York", {2024, 3, 10}, {3, 30}, "2024-03-10T07:30:00Z"},
        {"America/New_York", {2024, 3, 10}, {1, 59, 59}, "2024-03-10T06:59:59Z"},
        {"America/New_York", {2024, 11, 3}, {2, 30}, "2024-11-03T07:30:00Z"},
        {"Europe/Berlin", {2024, 10, 27}, {3, 0}, "2024-10-27T02:00:00Z"},
    };
    for (const Case& c : cases) {
        const QDateTime result = Calendar::dateAt(c.date, c.time, QTimeZone(c.zone));
        EXPECT_EQ(result, calendarUtc(c.expected))
            << c.zone << ' ' << c.date.toString(Qt::ISODate).toStdString() << ' ' << c.time.toString().toStdString()
            << " gave " << result.toString(Qt::ISODate).toStdString();
        // QDateTime equality compares instants and ignores how they are expressed, so a result in
        // local time would pass the check above. The UTC form needs a check of its own.
        EXPECT_EQ(result.timeSpec(), Qt::UTC);
    }
    // The default zone is used when none is given.
    EXPECT_EQ(Calendar::dateAt({2024, 3, 10}, 2, 30), calendarUtc("2024-03-10T07:00:00Z"));
    Calendar::setDefaultTimeZone(berlin);
    // 12:00Z is 13:00 in Berlin on Oct 27, the day the clock goes back. Only the day is kept, and
    // 02:30 on it is the first occurrence, in summer time (UTC+2).
    EXPECT_EQ(Calendar::setTime(calendarUtc("2024-10-27T12:00:00Z"), 2, 30), calendarUtc("2024-10-27T00:30:00Z"));
}

TEST_F(CalendarTest, DayBoundariesAndDistances) {
    const QDateTime springNoon = calendarUtc("2024-03-10T16:00:00Z");  // noon EDT
    // Mar 10 in New York starts at midnight EST (05:00Z) and ends at midnight EDT (04:00Z), so it
    // has 23 hours. Adding 24 hours to its start would miss the next day's start by one hour.
    EXPECT_EQ(Calendar::startOfDay(springNoon), calendarUtc("2024-03-10T05:00:00Z"));
    EXPECT_EQ(Calendar::startOfNextDay(springNoon), calendarUtc("2024-03-11T04:00:00Z"));
    // The end of a day is its last millisecond, one before the next day starts, not the next
    // midnight itself.
    EXPECT_EQ(Calendar::endOfDay(springNoon), calendarUtc("2024-03-11T03:59:59.999Z"));
    EXPECT_EQ(Calendar::startOfDay(springNoon, berlin), calendarUtc("2024-03-09T23:00:00Z"));

    // 23:30 and 00:10 local are one calendar day apart though 40 minutes apart.
    const QDateTime lateEvening = calendarUtc("2024-03-10T03:30:00Z");  // Mar 9, 22:30 EST
    const QDateTime afterMidnight = calendarUtc("2024-03-10T05:10:00Z");
    EXPECT_EQ(Calendar::daysBetween(lateEvening, afterMidnight), 1);
    EXPECT_EQ(Calendar::daysBetween(afterMidnight, lateEvening), -1);
    EXPECT_FALSE(Calendar::isSameDay(lateEvening, afterMidnight));
    // In Berlin the same two instants are 04:30 and 06:10 on Mar 10, so the zone alone decides
    // whether they share a day.
    EXPECT_TRUE(Calendar::isSameDay(lateEvening, afterMidnight, berlin));
    // 2024 has 366 days, so its first and last day are 365 apart.
    EXPECT_EQ(Calendar::daysBetween(calendarUtc("2024-01-01T12:00:00Z"), calendarUtc("2024-12-31T12:00:00Z")), 365);

    // Adding a day keeps the wall-clock time across the change (23 hours later here).
    EXPECT_EQ(Calendar::addDays(calendarUtc("2024-03-09T17:00:00Z"), 1), calendarUtc("2024-03-10T16:00:00Z"));
    // 07:30Z is 02:30 EST. The same wall-clock time on Mar 10 falls in the gap, so the result is
    // 03:00 EDT (07:00Z), as with dateAt.
    EXPECT_EQ(Calendar::addDays(calendarUtc("2024-03-09T07:30:00Z"), 1), calendarUtc("2024-03-10T07:00:00Z"));
    // Noon EST on Nov 4 goes back to noon EDT on Nov 2, which is 49 hours rather than 48.
    EXPECT_EQ(Calendar::addDays(calendarUtc("2024-11-04T17:00:00Z"), -2), calendarUtc("2024-11-02T16:00:00Z"));
}

TEST_F(CalendarTest, MonthsAndYearsClampToTheLastDay) {
    // A row sets either months or years and leaves the other at 0; a nonzero years value picks
    // addYears, and then months is not used.
    struct Case {
        const char* start;
        int months;
        int years;
        const char* expected;
    };
    // Local 09:15 EST (14:15Z) or EDT (13:15Z).
    const Case cases[] = {
        {"2024-01-31T14:15:00Z", 1, 0, "2024-02-29T14:15:00Z"},
        {"2023-01-31T14:15:00Z", 1, 0, "2023-02-28T14:15:00Z"},
        {"2024-03-31T13:15:00Z", -1, 0, "2024-02-29T14:15:00Z"},
        {"2024-01-31T14:15:00Z", 13, 0, "2025-02-28T14:15:00Z"},
        {"2024-01-31T14:15:00Z", 2, 0, "2024-03-31T13:15:00Z"},
        {"2024-02-29T14:15:00Z", 0, 1, "2025-02-28T14:15:00Z"},
        {"2024-02-29T14:15:00Z", 0, 4, "2028-02-29T14:15:00Z"},
    };
    // The day is clamped once, against the final month: Jan 31 plus 2 months is Mar 31, not Mar 29
    // by way of February. The 09:15 wall-clock time stays, so the UTC hour moves from 14 to 13
    // when the result lies in summer time.
    for (const Case& c : cases) {
        const QDateTime start = calendarUtc(c.start);
        const QDateTime result = c.years ? Calendar::addYears(start, c.years) : Calendar::addMonths(start, c.months);
        EXPECT_EQ(result, calendarUtc(c.expected)) << c.start << " + " << c.months << "m " << c.years << "y gave "
                                                   << result.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(CalendarTest, WeekdaysStartOnSundayAndFollowTheZone) {
    // Weekdays run from 1 for Sunday to 7 for Saturday, unlike QDate::dayOfWeek(), where Monday is
    // 1 and Sunday 7.
    EXPECT_EQ(Calendar::weekday(QDate(2024, 3, 10)), 1);  // Sunday
    EXPECT_EQ(Calendar::weekday(QDate(2024, 3, 11)), 2);  // Monday
    EXPECT_EQ(Calendar::weekday(QDate(2024, 3, 16)), 7);  // Saturday
    const QDateTime instant = calendarUtc("2024-03-10T03:00:00Z");
    EXPECT_EQ(Calendar::weekday(instant), 7);          // Saturday evening in New York
    EXPECT_EQ(Calendar::weekday(instant, berlin), 1);  // Sunday morning in Berlin

    // The clock went back at 06:00Z, so 06:30:45Z is 01:30:45 EST. The parts would read the same
    // an hour earlier, in EDT, so they don't identify the instant by themselves.
    const DateComponents parts = Calendar::components(calendarUtc("2024-11-03T06:30:45Z"));
    EXPECT_EQ(parts.year, 2024);
    EXPECT_EQ(parts.month, 11);
    EXPECT_EQ(parts.day, 3);
    EXPECT_EQ(parts.hour, 1);  // the second 01:30, in EST
    EXPECT_EQ(parts.minute, 30);
    EXPECT_EQ(parts.second, 45);
    EXPECT_EQ(parts.weekday, 1);
}

TEST_F(CalendarTest, NextDateMatchingComponents) {
    struct Case {
        const char* zone;
        const char* after;
        MatchingComponents matching;
        const char* expected;  // nullptr: no date
    };
    // Fields left unset match anything, and smaller units than the ones given start at zero: {.day
    // = 1} gives midnight. {.minute = 30} after 01:45 EST on Mar 10 would be 02:30, which the gap
    // moves to 03:00. Feb 29 sought from 2025 is found in 2028, so the search must reach years
    // ahead, yet it must also end for Feb 30 and hour 24, which never come.
    const Case cases[] = {
        // Across a gap: 02:30 does not exist on Mar 10, the trigger fires at 03:00.
        {"America/New_York", "2024-03-09T17:00:00Z", {.hour = 2, .minute = 30}, "2024-03-10T07:00:00Z"},
        {"America/New_York", "2024-03-10T07:00:00Z", {.hour = 2, .minute = 30}, "2024-03-11T06:30:00Z"},
        {"America/New_York", "2024-03-10T06:45:00Z", {.minute = 30}, "2024-03-10T07:00:00Z"},
        {"Europe/Berlin", "2024-03-30T12:00:00Z", {.weekday = 1, .hour = 2, .minute = 30}, "2024-03-31T01:00:00Z"},
        // In a fold the first occurrence, and after it the next day (not the second one).
        {"America/New_York", "2024-11-02T16:00:00Z", {.hour = 1, .minute = 30}, "2024-11-03T05:30:00Z"},
        {"America/New_York", "2024-11-03T05:30:00Z", {.hour = 1, .minute = 30}, "2024-11-04T06:30:00Z"},
        // Strictly after; weekday, day and month.
        {"America/New_York", "2024-03-11T13:00:00Z", {.hour = 9}, "2024-03-12T13:00:00Z"},
        {"America/New_York", "2024-03-11T12:59:59Z", {.hour = 9}, "2024-03-11T13:00:00Z"},
        {"America/New_York", "2024-03-11T13:00:00Z", {.weekday = 2, .hour = 9}, "2024-03-18T13:00:00Z"},
        {"Europe/Berlin", "2025-01-01T00:00:00Z", {.month = 2, .day = 29, .hour = 9}, "2028-02-29T08:00:00Z"},
        {"Europe/Berlin", "2024-12-31T22:59:00Z", {.day = 1}, "2024-12-31T23:00:00Z"},
        {"Europe/Berlin", "2025-01-01T00:00:00Z", {.month = 2, .day = 30}, nullptr},
        {"Europe/Berlin", "2025-01-01T00:00:00Z", {.hour = 24}, nullptr},
    };
    for (const Case& c : cases) {
        const QDateTime result = Calendar::nextDate(calendarUtc(c.after), c.matching, QTimeZone(c.zone));
        // Qt treats invalid QDateTimes as equal to each other and unlike any valid one, so the
        // rows without a date can use the same comparison.
        const QDateTime expected = c.expected ? calendarUtc(c.expected) : QDateTime();
        EXPECT_EQ(result, expected) << c.zone << " after " << c.after << " gave "
                                    << result.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(CalendarTest, LocalDaysMatchTheZonesDates) {
    // Zones whose changes fall at midnight (Beirut goes back from 00:00 to 23:00), on the
    // half hour (Lord Howe) or not at all (UTC), beside the usual ones.
    const char* zones[] = {"America/New_York", "Europe/Berlin", "Asia/Beirut", "Australia/Lord_Howe", "UTC"};
    const QDateTime first = calendarUtc("2023-12-30T00:00:00Z");
    const QDateTime last = calendarUtc("2025-01-02T00:00:00Z");
    for (const char* name : zones) {
        const QTimeZone zone(name);
        // A zone missing from the system's time zone data stops the test here, before an invalid
        // zone is used for comparisons.
        ASSERT_TRUE(zone.isValid()) << name;
        const LocalDays days(first, last, zone);
        // Every 7 minutes through the span, and a year before and after it.
        for (QDateTime at = first.addDays(-365); at <= last.addDays(365); at = at.addSecs(7 * 60 + 13)) {
            // Qt's conversion of each instant is the reference. The step is 433 seconds, which
            // shares no factor with an hour's 3600, so the samples drift through the hour instead
            // of landing on the same minutes. Those outside first and last show that days beyond
            // the given span are right too.
            const qint64 expected = at.toTimeZone(zone).date().toJulianDay();
            ASSERT_EQ(days.day(at), expected) << name << ' ' << at.toString(Qt::ISODateWithMs).toStdString();
        }
        EXPECT_EQ(days.day(QDateTime()), 0);
    }
    // The default zone when none is given.
    EXPECT_EQ(LocalDays(first, last).day(calendarUtc("2024-03-10T03:30:00Z")), QDate(2024, 3, 9).toJulianDay());
}
