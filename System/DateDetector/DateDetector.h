#pragma once
// Finds dates written in free text: ISO dates ("2026-12-20"), month names with a day
// ("Dec 20", "20 December 2026", "December 20th, 2026"), numeric month/day[/year]
// ("12/20", "12/20/2026"), weekday names ("Friday", "next Monday"), "today", "tonight",
// "tomorrow" and "in N days|weeks". A time ("at 3pm", "15:30") after the date sets the
// time of day; a date alone is taken at noon. Relative forms count from `reference`, in
// the default calendar zone; a date without a year is the next such day on or after it.
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace ts {

class DateDetector {
public:
    struct Found {
        qsizetype position = 0;  // in UTF-16 code units
        qsizetype length = 0;
        QDateTime date;
        bool operator==(const Found&) const = default;
    };
    // Every date in the text, in order of appearance; of overlapping matches the one
    // starting first (the longest at one position) is kept.
    static QList<Found> matches(const QString& text, const QDateTime& reference = QDateTime::currentDateTimeUtc());
    // The date of the first match in the text, or nothing.
    static std::optional<QDateTime> firstDate(const QString& text,
                                              const QDateTime& reference = QDateTime::currentDateTimeUtc());
};

}  // namespace ts
