#pragma once
// A small detector of calendar dates written in English free text: month-name dates
// ("Oct 12", "October 12th, 2025", "12 October", "12th of Oct 2025"), ISO dates
// ("2025-10-12") and numeric dates ("10/12/2025" and "10/12" month first, "12.10.2025"
// day first). A date without a year is the next such day on or after `today`.
#include <QDate>
#include <QStringView>
#include <optional>

namespace ts {

struct DetectedDate {
    qsizetype start = 0;   // position of the matched text
    qsizetype length = 0;  // its length
    QDate date;            // invalid when the text names a day that does not exist
    bool operator==(const DetectedDate&) const = default;
};

// The first date in the text (by position); nothing when there is none. A month-name or
// ISO date naming a day that does not exist ("31 April", "Feb 30", "2023-02-29") is found
// with an invalid date, so that a reader can tell a wrong date from no date; a numeric
// date that makes no day ("10/40") is no date.
std::optional<DetectedDate> detectDate(QStringView text, QDate today);

}  // namespace ts
