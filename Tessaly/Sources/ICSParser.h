#pragma once
// The reader of subscribed calendars: the file is read by libical (lines unfolded as
// bytes first, so a fold inside a UTF-8 character is harmless; a file that is not UTF-8
// is read as Latin-1), its times in the zones their TZIDs name (the file's own
// VTIMEZONEs, IANA names, Windows zone names), its series expanded by libical's
// recurrence rules in the start's own zone with RDATE, EXDATE and DURATION. Occurrences
// that a RECURRENCE-ID event moves or changes are dropped from their series; the
// RECURRENCE-ID event stands for itself. Returns one event per occurrence that overlaps
// a window, by start. The occurrences expanded over the whole file are bounded: the
// earliest `limit` ones in the window are kept. Pure; any thread.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <optional>

namespace ICSParser {

struct Event {
    QString uid;  // the event's UID, "|", the occurrence's start in whole seconds since 1970
    QString summary;
    QDateTime start;
    std::optional<QDateTime> end;
    bool allDay = false;
    std::optional<QString> location;
    std::optional<QString> notes;  // at most 500 characters
    std::optional<QUrl> url;
    bool operator==(const Event&) const = default;
};

// The occurrences kept when no limit is given.
constexpr int defaultLimit = 2000;

// The earliest `limit` occurrences overlapping [windowStart, windowEnd] (an end exactly at
// the window start does not overlap; a start exactly at its end does), sorted by start,
// file order kept for equal starts. Dates and floating times are read in `zone` (the
// device's when invalid). None when the bytes are not a calendar that can be read: no
// VCALENDAR, a file cut short, events none of which has a readable start, or a file
// whose series take more work than any calendar needs.
std::optional<QList<Event>> read(const QByteArray& bytes, const QDateTime& windowStart, const QDateTime& windowEnd,
                                 const QTimeZone& zone = {}, int limit = defaultLimit);

// The same for text already decoded; a calendar that cannot be read gives no events.
QList<Event> parse(const QString& text, const QDateTime& windowStart, const QDateTime& windowEnd,
                   const QTimeZone& zone = {}, int limit = defaultLimit);

// A DTSTART, DTEND, UNTIL or EXDATE value with its parameters: the date (none when
// unreadable) and whether it is a day without time.
struct DateValue {
    std::optional<QDateTime> date;
    bool allDay = false;
};
DateValue date(const QString& value, const QHash<QString, QString>& params, const QTimeZone& zone = {});

// The text when it holds anything but white space, else none; not trimmed.
std::optional<QString> nonBlank(const QString& text);

}  // namespace ICSParser
