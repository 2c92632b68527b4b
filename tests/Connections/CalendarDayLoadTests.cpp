// Per-day meeting loads of the 09:00–18:00 working window, and the calendar findings.
#include "System/Foundation/Calendar.h"
#include "Tessaly/Connections/CalendarDigest.h"
#include "Tessaly/Secretary/SecretaryRecords.h"
#include "tests/Connections/Printers.h"

#include <gtest/gtest.h>

namespace {

// UTC has no clock changes, so each window in the table-driven tests is exactly 540 minutes long;
// the Berlin case below brings its own zone.
const QTimeZone kLoadZone = QTimeZone::utc();
// Day offsets count from this Monday, so 0 to 4 are workdays and 5 and 6 the weekend. The weekday
// names expected in the findings rest on that too.
const QDate kLoadMonday(2026, 12, 14);

// The time needs two-digit hours and minutes. Text that doesn't parse gives an invalid QTime,
// which QDateTime turns into midnight, so a typo here shows up as a wrong time and not as an
// error.
QDateTime at(int day, const char* time) {
    return QDateTime(kLoadMonday.addDays(day), QTime::fromString(QLatin1String(time), "hh:mm"), kLoadZone);
}

// Both ends lie on the same day, so an event built here can't cross midnight.
CalendarEventInfo meeting(int day, const char* start, const char* end, bool allDay = false) {
    return {QStringLiteral("Meeting"), at(day, start), at(day, end), allDay, QStringLiteral("Work")};
}

}  // namespace

// The 540 minutes from 09:00 to 18:00 are the base of each row: minutes sums the covered part of
// the window, longestFree is the widest gap left in it, and freeStart is where that gap begins.
TEST(CalendarDayLoads, FutureDays) {
    struct Case {
        const char* name;
        QList<CalendarEventInfo> events;
        int meetings, minutes, backToBack, longestFree;
        std::optional<QDateTime> freeStart;
    };
    // Overlaps are counted once: 10:00–11:00 and 10:30–11:30, given out of order, cover 90 minutes
    // and leave 11:30–18:00, or 390. A gap of 5 minutes is back-to-back, one of exactly 600 s is
    // not. When two gaps tie, as 09:00–11:00 and 16:00–18:00 do, the earlier one wins. A
    // zero-length meeting adds no minutes but still counts as a meeting and as a neighbour.
    const QList<Case> cases{
        {"empty", {}, 0, 0, 0, 540, at(1, "09:00")},
        {"starts before the window", {meeting(1, "08:00", "09:30")}, 1, 30, 0, 510, at(1, "09:30")},
        {"ends after the window", {meeting(1, "17:30", "19:00")}, 1, 30, 0, 510, at(1, "09:00")},
        {"outside the window",
         {meeting(1, "07:00", "08:30"), meeting(1, "18:00", "19:00")},
         0,
         0,
         0,
         540,
         at(1, "09:00")},
        {"overlapping", {meeting(1, "10:30", "11:30"), meeting(1, "10:00", "11:00")}, 2, 90, 1, 390, at(1, "11:30")},
        {"five minutes apart",
         {meeting(1, "10:00", "11:00"), meeting(1, "11:05", "12:00")},
         2,
         115,
         1,
         360,
         at(1, "12:00")},
        {"exactly 600 s apart",
         {meeting(1, "10:00", "11:00"), meeting(1, "11:10", "12:00")},
         2,
         110,
         0,
         360,
         at(1, "12:00")},
        {"later gap longer",
         {meeting(1, "09:00", "10:00"), meeting(1, "13:00", "14:00")},
         2,
         120,
         0,
         240,
         at(1, "14:00")},
        {"middle gap longest",
         {meeting(1, "10:00", "12:00"), meeting(1, "15:00", "17:00")},
         2,
         240,
         0,
         180,
         at(1, "12:00")},
        {"tie at the edges", {meeting(1, "11:00", "16:00")}, 1, 300, 0, 120, at(1, "09:00")},
        {"all-day", {meeting(1, "00:00", "23:59", true)}, 0, 0, 0, 540, at(1, "09:00")},
        {"zero length", {meeting(1, "10:00", "10:00"), meeting(1, "10:05", "11:00")}, 2, 55, 1, 420, at(1, "11:00")},
        {"other day", {meeting(2, "10:00", "11:00")}, 0, 0, 0, 540, at(1, "09:00")},
        {"whole window", {meeting(1, "08:00", "19:00")}, 1, 540, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        // The events sit on Tuesday while now is Monday 08:00, so the cut that now makes in the
        // first day's free time can't touch the checked day.
        const QList<CalendarDayLoad> days = CalendarDayLoad::loads(c.events, at(0, "08:00"), 3, 9, 18, kLoadZone);
        // Must stop the test on a wrong size, since days[1] is read next.
        ASSERT_EQ(days.size(), 3);
        const CalendarDayLoad& d = days[1];
        EXPECT_EQ(d.date, at(1, "00:00")) << c.name;
        EXPECT_EQ(d.meetings, c.meetings) << c.name;
        EXPECT_EQ(d.meetingMinutes, c.minutes) << c.name;
        EXPECT_EQ(d.backToBack, c.backToBack) << c.name;
        EXPECT_EQ(d.longestFreeMinutes, c.longestFree) << c.name;
        // A fully booked window has no start at all, rather than one at the window's end.
        EXPECT_EQ(d.largestFreeStart, c.freeStart) << c.name;
        EXPECT_TRUE(d.isWorkday) << c.name;
    }
}

// Now shortens only the free time: at 14:00 the gap is 14:00–18:00, or 240 minutes, yet the
// meeting that ended at 11:00 still counts with its 60 minutes. Before the window opens, now has
// no effect, so 08:00 gives the 420 minutes from 11:00. At 18:00 sharp nothing is left.
TEST(CalendarDayLoads, FirstDayFreeTimeStartsNow) {
    const QList<CalendarEventInfo> morning{meeting(0, "10:00", "11:00")};
    const struct {
        const char* now;
        int longestFree;
        std::optional<QDateTime> start;
    } cases[] = {
        {"14:00", 240, at(0, "14:00")}, {"17:30", 30, at(0, "17:30")},  {"20:00", 0, std::nullopt},
        {"18:00", 0, std::nullopt},     {"08:00", 420, at(0, "11:00")},
    };
    for (const auto& c : cases) {
        // value(0) yields a default load if the list is empty, so that failure shows as mismatches
        // instead of an out-of-range access.
        const CalendarDayLoad today = CalendarDayLoad::loads(morning, at(0, c.now), 1, 9, 18, kLoadZone).value(0);
        EXPECT_EQ(today.date, at(0, "00:00")) << c.now;
        EXPECT_EQ(today.meetings, 1) << c.now;
        EXPECT_EQ(today.meetingMinutes, 60) << c.now;
        EXPECT_EQ(today.longestFreeMinutes, c.longestFree) << c.now;
        EXPECT_EQ(today.largestFreeStart, c.start) << c.now;
    }
    // Asking for zero days gives an empty list, even with an event on the first day.
    EXPECT_TRUE(CalendarDayLoad::loads(morning, at(0, "08:00"), 0, 9, 18, kLoadZone).isEmpty());
}

TEST(CalendarDayLoads, WeekendsAndClockChanges) {
    const QList<CalendarDayLoad> week = CalendarDayLoad::loads({}, at(0, "08:00"), 7, 9, 18, kLoadZone);
    ASSERT_EQ(week.size(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(week[i].isWorkday, i < 5) << i;
    // A weekend day keeps its full window; only isWorkday sets it apart.
    EXPECT_EQ(week[5].longestFreeMinutes, 540);

    // Berlin springs forward at 02:00 on Sunday 29 March 2026.
    const QTimeZone berlin("Europe/Berlin");
    // The zone comes from the time zone data of the machine; without it the dates below would be
    // meaningless.
    ASSERT_TRUE(berlin.isValid());
    const QDateTime saturday(QDate(2026, 3, 28), QTime(7, 0), berlin);
    const CalendarEventInfo monday{"Standup", QDateTime(QDate(2026, 3, 30), QTime(9, 0), berlin),
                                   QDateTime(QDate(2026, 3, 30), QTime(10, 0), berlin), false, ""};
    const QList<CalendarDayLoad> days = CalendarDayLoad::loads({monday}, saturday, 3, 9, 18, berlin);
    ASSERT_EQ(days.size(), 3);
    EXPECT_EQ(days[1].date, QDateTime(QDate(2026, 3, 29), QTime(0, 0), berlin));
    // Sunday has only 23 hours. Stepping by 86400 s from Saturday's midnight would land on Monday
    // 01:00, so days have to be advanced by date.
    EXPECT_EQ(days[2].date, QDateTime(QDate(2026, 3, 30), QTime(0, 0), berlin));
    EXPECT_EQ(days[2].meetingMinutes, 60);
    EXPECT_EQ(days[2].largestFreeStart, QDateTime(QDate(2026, 3, 30), QTime(10, 0), berlin));
    EXPECT_FALSE(days[1].isWorkday);
    EXPECT_TRUE(days[2].isWorkday);
    // A window starting inside the gap starts at the next existing time.
    const QList<CalendarDayLoad> night = CalendarDayLoad::loads({}, saturday, 2, 2, 4, berlin);
    EXPECT_EQ(night[1].largestFreeStart, QDateTime(QDate(2026, 3, 29), QTime(3, 0), berlin));
    // The window 02:00–04:00 loses the skipped hour: 03:00–04:00 is 60 real minutes, not the 120
    // that the clock readings suggest.
    EXPECT_EQ(night[1].longestFreeMinutes, 60);
}

TEST(CalendarFindings, HeavyBackToBackAndFocus) {
    // The titles below hold weekday names, which depend on both defaults: another language changes
    // the words, and a zone west of UTC would turn Monday's midnight into Sunday.
    ts::Calendar::setDefaultLocale("en_US");
    ts::Calendar::setDefaultTimeZone(kLoadZone);
    // Fills a load directly instead of going through loads(), so each threshold can be set alone
    // and the numbers needn't fit one real day.
    const auto day = [](int offset, int minutes, int meetings, int backToBack, int free, bool workday = true) {
        CalendarDayLoad d;
        d.date = at(offset, "00:00");
        d.meetingMinutes = minutes;
        d.meetings = meetings;
        d.backToBack = backToBack;
        d.longestFreeMinutes = free;
        d.isWorkday = workday;
        return d;
    };
    // 300 minutes make a day heavy and 299 don't. Monday and Wednesday get the heavy findings;
    // Thursday, with 400 minutes, gets none after these two, so the list follows the order of days
    // and not their load.
    const CalendarDigest digest{{day(0, 330, 6, 2, 60), day(1, 299, 3, 3, 200), day(2, 300, 5, 4, 100),
                                 day(3, 400, 7, 0, 30), day(4, 0, 0, 0, 30), day(5, 60, 1, 0, 30, false)}};
    const QList<WorkSignal> s = digest.suggestions();
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s[0].title, "Monday has 5.5 h of meetings");
    EXPECT_EQ(s[0].detail, "6 meetings leave 60 min of free time at most.");
    EXPECT_EQ(s[0].suggestedTask, "Decline or shorten one meeting on Monday");
    EXPECT_EQ(s[1].title, "Wednesday has 5.0 h of meetings");
    // Three tight changeovers join four meetings, hence 4 from a backToBack of 3. Monday's 2 gives
    // no such finding.
    EXPECT_EQ(s[2].title, "4 back-to-back meetings on Tuesday");
    EXPECT_EQ(s[2].area, WorkSignal::Area::health);
    EXPECT_EQ(s[2].suggestedTask, "Add 10-minute buffers on Tuesday");
    // Friday has no meeting and Saturday is a weekend day: neither is counted.
    EXPECT_EQ(s[3].title, "No 90-minute focus block on 2 workdays");
    EXPECT_EQ(s[3].detail, "Monday, Thursday");

    // One workday with meetings and no focus block isn't reported; the second day here has no
    // meetings and so doesn't raise the count to two.
    const CalendarDigest single{{day(0, 60, 2, 0, 60), day(1, 0, 0, 0, 10)}};
    EXPECT_TRUE(single.suggestions().isEmpty());
    // The defaults are shared by the whole process, so the choices made for these texts must not
    // carry over into later tests.
    ts::Calendar::setDefaultLocale({});
    ts::Calendar::setDefaultTimeZone({});
}

// The app's own meetings count with the calendar's, each meeting once.
TEST(CalendarDayLoads, AppMeetingsCountOnceBesideTheCalendar) {
    const CalendarEventInfo standUp{QStringLiteral("Stand-up"), at(1, "09:00"), at(1, "09:30"), false,
                                    QStringLiteral("Work")};
    // The calendar name stays empty, unlike the stand-up's, so a match can't depend on it.
    const auto app = [](const char* title, const QDateTime& start) {
        return CalendarEventInfo{QString::fromUtf8(title), start, start.addSecs(1800), false, {}};
    };
    const struct {
        const char* name;
        CalendarEventInfo meeting;
        int counted;  // events after the merge
    } cases[] = {
        {"the same meeting", app("Stand-up", at(1, "09:00")), 1},
        {"its title in other case and spacing", app("  stand-UP ", at(1, "09:00").addSecs(20)), 1},
        {"another start", app("Stand-up", at(1, "09:15")), 2},
        {"another title", app("Planning", at(1, "09:00")), 2},
    };
    // Title case and outer spaces are ignored, and a start 20 seconds off still matches, while one
    // 15 minutes off is another meeting.
    for (const auto& c : cases) EXPECT_EQ(withAppMeetings({standUp}, {c.meeting}).size(), c.counted) << c.name;
    // Two of the app's own at the same time are two meetings.
    EXPECT_EQ(withAppMeetings({}, {app("A", at(1, "10:00")), app("A", at(1, "10:00"))}).size(), 2);

    Meeting kept;
    kept.title = QStringLiteral("1:1");
    kept.startTime = at(1, "13:00");
    // Durations are in seconds: 2700 is 45 minutes, which puts the end at 13:45.
    kept.duration = 2700;
    // Copied so that the status is the only difference; the drop from two meetings to one event
    // can then come only from the cancellation.
    Meeting cancelled = kept;
    cancelled.status = MeetingStatus::cancelled;
    const QList<CalendarEventInfo> events = meetingEvents({kept, cancelled});
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].end, at(1, "13:45"));
    const QList<CalendarDayLoad> days =
        CalendarDayLoad::loads(withAppMeetings({standUp}, events), at(1, "08:00"), 1, 9, 18, kLoadZone);
    ASSERT_EQ(days.size(), 1);
    EXPECT_EQ(days[0].meetings, 2);
    // 30 minutes of stand-up plus 45 of the app's meeting.
    EXPECT_EQ(days[0].meetingMinutes, 75);
}
