#pragma once
// The one detector of dates written in English free text.
//
// Calendar dates: month names with a day ("Oct 12", "October 12th, 2025", "12 October",
// "12th of Oct 2025"), ISO dates ("2025-10-12"), numeric dates month first ("10/12",
// "10/12/2025", "10/12/25") and day first with dots ("12.10.2025"). Relative dates, where
// asked for: "today", "tonight", "tomorrow", "in N days|weeks", weekday names ("Friday",
// "next Monday"; a plain weekday may be today, "next" always lies ahead). A date without
// a year is the next such day on or after today.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace ts {

struct DetectedDate {
    qsizetype start = 0;   // position of the matched text, in UTF-16 code units
    qsizetype length = 0;  // its length
    QDate date;            // invalid when the text names a day that does not exist
    bool operator==(const DetectedDate&) const = default;
};

// Which forms are read: calendar dates only (for a reader that takes the relative words
// itself, and where a weekday's short name may be a word: "sun cream"), or also the
// relative ones.
enum class DateForms { calendar, calendarAndRelative };

// Every date in the text, in order of position; of overlapping matches the one starting
// first (the longest at one position) is kept. A month-name or ISO date naming a day that
// does not exist ("31 April", "Feb 30", "2023-02-29") is found with an invalid date, so
// that a reader can tell a wrong date from no date; a numeric date that makes no day
// ("10/40") is no date.
QList<DetectedDate> detectDates(QStringView text, QDate today, DateForms forms);

// The first calendar date in the text; nothing when there is none.
std::optional<DetectedDate> detectDate(QStringView text, QDate today);

// Dates as moments, for readers of when something is due (mail, action items): every
// form, days that exist only, counted from `reference` in the default calendar zone. A
// time right after the date ("at 3pm", "15:30") sets the time of day; a date alone is
// taken at noon.
class DateDetector {
public:
    struct Found {
        qsizetype position = 0;  // in UTF-16 code units
        qsizetype length = 0;
        QDateTime date;
        bool operator==(const Found&) const = default;
    };
    // Every date in the text, in order of appearance.
    static QList<Found> matches(const QString& text, const QDateTime& reference = QDateTime::currentDateTimeUtc());
    // The date of the first match in the text, or nothing.
    static std::optional<QDateTime> firstDate(const QString& text,
                                              const QDateTime& reference = QDateTime::currentDateTimeUtc());
};

}  // namespace ts
