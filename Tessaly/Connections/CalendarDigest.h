#pragma once
// The calendar accounts of the device and the digest of the coming days, with its
// queries and findings.
#include "Tessaly/Connections/CalendarDayLoad.h"
#include "Tessaly/Documents/WorkSignal.h"

#include <QList>
#include <QString>

struct CalendarAccountInfo {
    QString title;
    QString kind;  // "On this device", "Exchange / Outlook", "iCloud", "CalDAV", "Subscribed", ...
    int calendars = 1;
    bool isGoogle = false;
    // The title directly followed by the kind.
    QString id() const { return title + kind; }
    bool operator==(const CalendarAccountInfo&) const = default;
};

size_t qHash(const CalendarAccountInfo& account, size_t seed = 0);

struct CalendarDigest {
    QList<CalendarDayLoad> days;  // in date order; empty before the calendar was read
    bool operator==(const CalendarDigest&) const = default;

    // All meeting minutes in hours; 0 without days.
    double meetingHours() const { return CalendarDayLoad::meetingHours(days); }
    // Workdays without room for a 90-minute focus block.
    QList<CalendarDayLoad> daysWithoutFocusBlock() const;
    // Days with five hours of meetings or more, workdays or not.
    QList<CalendarDayLoad> heavyDays() const;
    // Heavy days, back-to-back chains and missing focus time, in that order.
    QList<WorkSignal> suggestions() const;
};
