#pragma once
// A small line reader of iCalendar text: unfolds lines, reads the VEVENT blocks and a
// handful of their properties, reads dates (a day; UTC, a named zone or floating time),
// expands daily, weekly (with week days), monthly and yearly rules with interval, count
// and end, and returns one event per occurrence that overlaps a window, by start.
// A series that began long ago is advanced to the window arithmetically (its count and
// end kept); occurrences named by EXDATE, and those that a RECURRENCE-ID block moves,
// are dropped from their series. Lines of components nested in an event are not the
// event's. Pure; any thread.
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

// The occurrences overlapping [windowStart, windowEnd] (an end exactly at the window
// start does not overlap; a start exactly at its end does), sorted by start, file order
// kept for equal starts. Dates are read and stepped in `zone` (the device's when invalid).
QList<Event> parse(const QString& text, const QDateTime& windowStart, const QDateTime& windowEnd,
                   const QTimeZone& zone = {});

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
