#pragma once
// The meeting load of one day of the calendar digest.
#include <QDateTime>
#include <QList>
#include <optional>

struct CalendarDayLoad {
    QDateTime date;  // the start of the day
    int meetings = 0;
    int meetingMinutes = 0;
    int backToBack = 0;
    int longestFreeMinutes = 0;
    std::optional<QDateTime> largestFreeStart;
    bool isWorkday = true;
    bool operator==(const CalendarDayLoad&) const = default;

    // The meeting minutes of the days in hours; 0 for no days.
    static double meetingHours(const QList<CalendarDayLoad>& days) {
        double minutes = 0;
        for (const CalendarDayLoad& day : days) minutes += day.meetingMinutes;
        return minutes / 60;
    }
};
