#pragma once
// Amounts as people and programs write them: "1,234.56", "1.234,56", "2 450,00",
// "1'234.50", "(9.99)", "9.99-", "-£12.99", "12,50 €". A grouping mark is told from a
// decimal mark by position: a mark that occurs twice, or stands before another kind of
// mark, groups; a lone mark before one, two or four digits is decimal. Only a lone "," or
// "." before exactly three digits ("1,234") can be either; the decimal mark given (the
// one the rest of the text shows, else the locale's) decides it.
#include <QList>
#include <QLocale>
#include <QStringView>
#include <optional>

namespace ts {

enum class DecimalMark { unknown, point, comma };

// The decimal mark of the locale's numbers.
DecimalMark decimalMarkOf(const QLocale& locale);

struct AmountReading {
    double value = 0;  // negative when the text says so
    int fractionDigits = 0;
    // The decimal mark the text proves by itself ("12,50", "1,234.5"), if any.
    DecimalMark shown = DecimalMark::unknown;
    // A lone mark before three digits, read by the decimal mark given.
    bool ambiguous = false;
};

// One amount that is the whole text: white space, currency signs and codes around it, a
// leading or trailing minus sign or brackets for a negative amount. Nothing for no
// number, two signs, letters inside it, groups of the wrong size or a non-finite value.
std::optional<AmountReading> readAmount(QStringView text, DecimalMark mark = DecimalMark::unknown);

struct FoundAmount {
    qsizetype position = 0;  // of the number in the text
    qsizetype length = 0;
    AmountReading reading;  // unsigned
    bool currency = false;  // a currency sign or code stands next to it
};

// The amounts in running text, in order. A lone mark before three digits is read by the
// decimal mark the text's other amounts show, else by `mark`. A plain space groups digits
// when `spaceGroups` (the locale groups with a space) or the number's form shows it ("1 234
// 567", "2 450,00"); otherwise it parts two numbers ("4 250 €" is 4 and 250 €).
QList<FoundAmount> findAmounts(QStringView text, DecimalMark mark = DecimalMark::unknown, bool spaceGroups = false);
// Whether the locale's digit groups are parted by a space of some kind.
bool groupsWithSpace(const QLocale& locale);

// The decimal mark that most of the readings show; unknown when none shows one.
DecimalMark decimalMarkShown(const QList<AmountReading>& readings);

}  // namespace ts
