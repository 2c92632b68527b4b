#pragma once
// One event of the device calendars, and the meeting load of one day of the calendar
// digest with the rule that turns events into day loads.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>

struct CalendarEventInfo {
    QString title;  // empty when the event has none
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;
    QString calendar;  // the calendar's title, empty when none
    bool operator==(const CalendarEventInfo&) const = default;
};

struct CalendarDayLoad {
    QDateTime date;  // the start of the day
    int meetings = 0;
    int meetingMinutes = 0;
    int backToBack = 0;
    int longestFreeMinutes = 0;
    std::optional<QDateTime> largestFreeStart;
    bool isWorkday = true;
    const QDateTime& id() const { return date; }
    bool operator==(const CalendarDayLoad&) const = default;

    // One load per day from the start of the day holding `now`, for the working window
    // startHour:00 to endHour:00 of each day in the zone (the default zone when invalid).
    // Free time of the first day counts from `now` when that is later than the window's
    // start. A day whose window cannot be formed is left out.
    static QList<CalendarDayLoad> loads(const QList<CalendarEventInfo>& events, const QDateTime& now, int days,
                                        int startHour, int endHour, const QTimeZone& zone = {});

    // The meeting minutes of the days in hours; 0 for no days.
    static double meetingHours(const QList<CalendarDayLoad>& days) {
        double minutes = 0;
        for (const CalendarDayLoad& day : days) minutes += day.meetingMinutes;
        return minutes / 60;
    }
};

struct Meeting;

// The meetings the app keeps, as events (a cancelled one left out).
QList<CalendarEventInfo> meetingEvents(const QList<Meeting>& meetings);
// The device calendar's events and the app's own meetings, each meeting once: one that an
// event already holds (the same title, case and spaces aside, starting the same minute)
// is not counted again.
QList<CalendarEventInfo> withAppMeetings(QList<CalendarEventInfo> events, const QList<CalendarEventInfo>& meetings);

size_t qHash(const CalendarEventInfo& event, size_t seed = 0);
size_t qHash(const CalendarDayLoad& day, size_t seed = 0);
