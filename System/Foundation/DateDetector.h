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
    QDate date;
    bool operator==(const DetectedDate&) const = default;
};

// The first date in the text (by position); nothing when there is none or the text names
// a day that does not exist (31 April).
std::optional<DetectedDate> detectDate(QStringView text, QDate today);

}  // namespace ts
