/*
 * Turns text such as "1.234,56 €" into numbers when it is not known beforehand whether point or
 * comma marks the decimals. One parser splits digits at marks, decides which mark is the decimal
 * one and flags numbers that could be read either way. A whole field is stripped of its
 * surroundings and sign before it gets there. Running text is searched with a pattern, and the
 * clear numbers found then settle how the ambiguous ones are read. No state is kept between calls
 * apart from the compiled patterns.
 */
#include "System/Foundation/AmountReader.h"

#include "System/Foundation/Text.h"

#include <QRegularExpression>

namespace ts {

namespace {

// Digits of other scripts, which QChar::isDigit would accept, are refused, so the string built for
// parseDouble holds only 0-9 and a point.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isGroupSpace(QChar c) { return c == u' ' || c == u'\u00A0' || c == u'\u202F' || c == u'\u2009' || c == u'\u2007'; }
bool isMark(QChar c) { return c == u'.' || c == u',' || c == u'\'' || c == u'\u2019' || isGroupSpace(c); }
bool isMinus(QChar c) { return c == u'-' || c == u'\u2212' || c == u'\u2013'; }
bool isCurrency(QChar c) { return c.category() == QChar::Symbol_Currency; }

// Unknown here means a mark that can only group digits, such as a space or an apostrophe.
DecimalMark markOf(QChar c) {
    return c == u'.' ? DecimalMark::point : c == u',' ? DecimalMark::comma : DecimalMark::unknown;
}

// Digit groups after the first: all of three, or (Indian grouping) all of two but the
// last of three.
bool validGroups(const QList<QStringView>& groups) {
    // "12,34,567" passes as Indian grouping (2, 2, 3 digits); "123,45,678" fails because a first
    // group of three cannot precede groups of two.
    if (groups.isEmpty() || groups.front().isEmpty() || groups.front().size() > 3) return false;
    if (groups.size() == 1) return true;
    if (groups.back().size() != 3) return false;
    const qsizetype middle = groups.size() > 2 ? groups[1].size() : 3;
    if (middle != 3 && middle != 2) return false;
    if (middle == 2 && groups.front().size() > 2) return false;
    for (qsizetype i = 1; i + 1 < groups.size(); ++i)
        if (groups[i].size() != middle) return false;
    return true;
}

// The digits and marks of one number ("1.234,56"), read.
std::optional<AmountReading> readNumber(QStringView body, DecimalMark mark) {
    // There is one more group than there are marks, and groups may be empty: ".5" gives "" and
    // "5". The loop runs one step past the end to store the last group.
    QList<QStringView> groups;
    QList<QChar> marks;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= body.size(); ++i) {
        if (i < body.size() && isAsciiDigit(body[i])) continue;
        groups << body.mid(start, i - start);
        if (i == body.size()) break;
        if (!isMark(body[i])) return std::nullopt;
        marks << body[i];
        start = i + 1;
    }
    AmountReading reading;
    qsizetype decimalAt = -1;  // index of the decimal mark among the marks
    if (!marks.isEmpty()) {
        const QChar last = marks.back();
        const DecimalMark lastKind = markOf(last);
        // A mark that occurs twice cannot be the decimal one, so "1.234.567" is all grouping. With
        // different marks, as in "1.234,56", the last one is decimal and the number shows its
        // convention.
        if (lastKind == DecimalMark::unknown || marks.count(last) > 1) {
            decimalAt = -1;
        } else if (marks.size() > 1) {
            decimalAt = marks.size() - 1;
            reading.shown = lastKind;
        } else {
            const QStringView whole = groups[0], fraction = groups[1];
            // One mark before exactly three digits fits both readings: "1.234" is 1.234 or 1234.
            // "0.500", "1234.567" and "1.23" cannot be grouped, so their mark is decimal.
            const bool couldGroup = fraction.size() == 3 && !whole.isEmpty() && whole.size() <= 3 && whole != u"0";
            if (couldGroup) {
                reading.ambiguous = true;
                // The caller's mark decides, with point as the fallback. For "1.234" a comma
                // convention makes the point a grouping mark and gives 1234. `shown` is not set
                // here, because a guess must not count as evidence in decimalMarkShown.
                const DecimalMark decimal = mark == DecimalMark::unknown ? DecimalMark::point : mark;
                decimalAt = decimal == lastKind ? 0 : -1;
            } else {
                decimalAt = 0;
                reading.shown = lastKind;
            }
        }
    }
    const qsizetype groupingMarks = decimalAt >= 0 ? decimalAt : marks.size();
    const QList<QStringView> whole = groups.mid(0, groupingMarks + 1);
    const QStringView fraction = decimalAt >= 0 ? groups.back() : QStringView();
    // Grouping marks must all be alike: "1.234'567,8" is refused.
    for (qsizetype i = 0; i < groupingMarks; ++i)
        if (marks[i] != marks[0] || (decimalAt >= 0 && marks[i] == marks[decimalAt])) return std::nullopt;
    if (groupingMarks > 0) {
        if (!validGroups(whole)) return std::nullopt;
    } else if (whole.front().isEmpty() && fraction.isEmpty()) {
        return std::nullopt;  // no digit, or "." alone
    }
    if (decimalAt >= 0 && whole.front().isEmpty() && fraction.isEmpty()) return std::nullopt;
    QString digits;
    for (const QStringView group : whole) digits += group;
    // A number may start with its decimal mark: ".5" becomes "0.5".
    if (digits.isEmpty()) digits = QStringLiteral("0");
    if (!fraction.isEmpty()) digits += u'.' + fraction.toString();
    const std::optional<double> value = parseDouble(digits);
    if (!value) return std::nullopt;
    reading.value = *value;
    // Counts the digits as written, so "5,50" gives 2 although its value is 5.5.
    reading.fractionDigits = int(fraction.size());
    return reading;
}

// A currency sign, or a code of three capital letters, beside the text's range (white
// space between allowed).
bool currencyBeside(QStringView text, qsizetype begin, qsizetype end) {
    qsizetype before = begin;
    while (before > 0 && isGroupSpace(text[before - 1])) --before;
    if (before > 0 && isCurrency(text[before - 1])) return true;
    // Any three letters A-Z count, without a list of codes, provided no further letter adjoins
    // them: "EUR 50" matches, "NEUR 50" does not.
    if (before >= 3) {
        const QStringView code = text.mid(before - 3, 3);
        if (std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; }) &&
            (before == 3 || !text[before - 4].isLetter()))
            return true;
    }
    qsizetype after = end;
    while (after < text.size() && isGroupSpace(text[after])) ++after;
    if (after < text.size() && isCurrency(text[after])) return true;
    if (after + 3 <= text.size()) {
        const QStringView code = text.mid(after, 3);
        if (std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; }) &&
            (after + 3 == text.size() || !text[after + 3].isLetter()))
            return true;
    }
    return false;
}

}  // namespace

// A locale with another decimal sign gives unknown, which readNumber treats as point for ambiguous
// numbers.
DecimalMark decimalMarkOf(const QLocale& locale) {
    const QString point = locale.decimalPoint();
    return point == u"," ? DecimalMark::comma : point == u"." ? DecimalMark::point : DecimalMark::unknown;
}

std::optional<AmountReading> readAmount(QStringView text, DecimalMark mark) {
    qsizetype begin = 0, end = text.size();
    int minus = 0;
    bool open = false, close = false;
    // Skipped at both ends only. A letter left between digits makes readNumber refuse the text.
    const auto around = [](QChar c) { return c.isSpace() || c.isLetter() || isCurrency(c) || c == u'+'; };
    while (begin < end) {
        const QChar c = text[begin];
        if (around(c)) {
            ++begin;
        } else if (isMinus(c)) {
            // Signs from both ends share one count, so "5-" is negative and "-5-" is refused
            // below.
            ++minus, ++begin;
        } else if (c == u'(' && !open) {
            open = true, ++begin;
        } else {
            break;
        }
    }
    while (end > begin) {
        const QChar c = text[end - 1];
        if (around(c)) {
            --end;
        } else if (isMinus(c)) {
            ++minus, --end;
        } else if (c == u')' && !close) {
            close = true, --end;
        } else {
            break;
        }
    }
    // One sign at most: a minus, or brackets.
    if (open != close || minus > 1 || (minus == 1 && open) || begin == end) return std::nullopt;
    std::optional<AmountReading> reading = readNumber(text.mid(begin, end - begin), mark);
    // Brackets negate as in bookkeeping: "(1.234,56 €)" gives -1234.56.
    if (reading && (minus == 1 || open)) reading->value = -reading->value;
    return reading;
}

bool groupsWithSpace(const QLocale& locale) {
    const QString separator = locale.groupSeparator();
    // The size check comes first because a locale's separator may be empty.
    return separator.size() == 1 && isGroupSpace(separator[0]);
}

// The pattern takes in no sign, so values, positions and lengths leave out a minus or brackets
// around the number.
QList<FoundAmount> findAmounts(QStringView text, DecimalMark mark, bool spaceGroups) {
    // Grouped in threes by one kind of mark, with an optional fraction; or plain digits
    // with an optional fraction. Not part of a longer run of digits and marks.
    static const QRegularExpression anySpace(
        QStringLiteral("(?<!\\d)(?<!\\d[.,])(?:\\d{1,3}([,.'\\x{2019} \\x{00A0}\\x{202F}\\x{2009}])\\d{3}(?:\\1\\d{3})*"
                       "(?:[.,]\\d+)?|\\d+(?:[.,]\\d+)?)(?![.,]?\\d)"));
    // A plain space also parts numbers in running text ("for 4 250 €"): it groups only
    // where the number's form shows it, with more than one group or a decimal comma after.
    static const QRegularExpression shownSpace(
        QStringLiteral("(?<!\\d)(?<!\\d[.,])(?:\\d{1,3}([,.'\\x{2019}\\x{00A0}\\x{202F}\\x{2009}])\\d{3}(?:\\1\\d{3})*"
                       "(?:[.,]\\d+)?|\\d{1,3}(?: \\d{3}){2,}(?:[.,]\\d+)?|\\d{1,3} \\d{3},\\d+|\\d+(?:[.,]\\d+)?)"
                       "(?![.,]?\\d)"));
    // For "4 250 €" anySpace finds 4250, while shownSpace finds 4 and 250.
    const QRegularExpression& number = spaceGroups ? anySpace : shownSpace;
    QList<FoundAmount> found;
    QList<AmountReading> readings;
    for (auto it = number.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const std::optional<AmountReading> reading = readNumber(match.capturedView(0), DecimalMark::unknown);
        // The pattern is looser than readNumber: it matches "1,234,567,8", whose last group is too
        // short, and the whole match is dropped.
        if (!reading) continue;
        FoundAmount amount;
        amount.position = match.capturedStart(0);
        amount.length = match.capturedLength(0);
        amount.reading = *reading;
        amount.currency = currencyBeside(text, amount.position, amount.position + amount.length);
        found << amount;
        readings << *reading;
    }
    // What the text itself shows outranks the caller's mark. In "1.234 and 5,50" the second number
    // shows a decimal comma, so the first is read again as 1234.
    const DecimalMark shown = decimalMarkShown(readings);
    const DecimalMark decimal = shown != DecimalMark::unknown ? shown : mark;
    // An ambiguous number has a form that readNumber accepts both as grouped and as decimal, which
    // is why the second reading is used without a check.
    for (FoundAmount& amount : found)
        if (amount.reading.ambiguous) amount.reading = *readNumber(text.mid(amount.position, amount.length), decimal);
    return found;
}

// A majority vote: ambiguous and unmarked numbers add nothing, and a tie, including no votes at
// all, gives unknown.
DecimalMark decimalMarkShown(const QList<AmountReading>& readings) {
    qsizetype points = 0, commas = 0;
    for (const AmountReading& reading : readings) {
        points += reading.shown == DecimalMark::point;
        commas += reading.shown == DecimalMark::comma;
    }
    return points > commas ? DecimalMark::point : commas > points ? DecimalMark::comma : DecimalMark::unknown;
}

}  // namespace ts
