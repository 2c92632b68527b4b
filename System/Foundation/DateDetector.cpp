/*
 * Finds dates by running a table of patterns over the text, each paired with a function that turns
 * its captures into a day. detectDates gathers the matches of all rules that apply, sorts them by
 * position and drops overlaps. detectDate takes the first calendar match from it, while
 * DateDetector::matches also reads the relative forms, discards days that do not exist and adds a
 * time of day found right behind the date. The table is built on first use and shared by later
 * calls; "today" is passed in throughout, so results depend on the caller's reference.
 */
#include "System/Foundation/DateDetector.h"

#include "System/Foundation/Calendar.h"

#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <vector>

namespace ts {

namespace {

// Three letters are enough to tell the months apart: "Sept" becomes "sep", index 8, month 9. An
// unknown word gives -1 + 1 = 0, which makes no valid date.
int monthNumber(QStringView word) {
    static const QStringList names{QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                   QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                   QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                   QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    return int(names.indexOf(word.left(3).toString().toLower())) + 1;
}

// 1 = Sunday ... 7 = Saturday.
int weekdayNumber(QStringView word) {
    static const QStringList names{QStringLiteral("sun"), QStringLiteral("mon"), QStringLiteral("tue"),
                                   QStringLiteral("wed"), QStringLiteral("thu"), QStringLiteral("fri"),
                                   QStringLiteral("sat")};
    return int(names.indexOf(word.left(3).toString().toLower())) + 1;
}

// An optional group that took no part in the match is an empty view and counts as 0.
int number(QStringView text) { return text.isEmpty() ? 0 : text.toInt(); }

// A day without a year: this year's, or next year's once it has passed; 29 February the
// next one there is. Invalid for a day no year has.
QDate nextOccurrence(int month, int day, QDate today) {
    // 2024 is a leap year, so 29 February passes this test while 31 April fails it at once.
    if (!QDate(2024, month, day).isValid()) return {};
    // Leap days can lie eight years apart, because a century year such as 2100 has none: from 1
    // March 2096 the next is 29 February 2104. A shorter search would miss it.
    for (int year = today.year(); year <= today.year() + 8; ++year)
        if (const QDate date(year, month, day); date.isValid() && date >= today) return date;
    return {};
}

// A written year is taken as it stands, even if the day has passed; just a missing year moves the
// date forward from today. Two digits mean this century: "25" is 2025.
QDate withYear(QStringView yearText, int month, int day, QDate today) {
    if (yearText.isEmpty()) return nextOccurrence(month, day, today);
    int year = yearText.toInt();
    if (yearText.size() == 2) year += 2000;
    return QDate(year, month, day);
}

// One written form of a date. The capture numbers used in `day` belong to the groups of `pattern`,
// so the two must be changed together.
struct Rule {
    QRegularExpression pattern;
    std::function<QDate(const QRegularExpressionMatch&, QDate)> day;
    bool named;     // a day that does not exist is still found (as an invalid date)
    bool relative;  // read only with the relative forms
};

// The table is compiled once and then only read. The order of the rules matters just for matches
// of equal start and length, where the stable sort in detectDates keeps the earlier rule's match.
const std::vector<Rule>& rules() {
    static const std::vector<Rule> table = [] {
        const auto make = [](const QString& text) {
            // With Unicode properties an accented letter is a word character too, so \b does not
            // end a month name in front of one.
            return QRegularExpression(
                text, QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
        };
        const QString month = QStringLiteral(
            "(jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?|sep(?:t(?:ember)?)?|"
            "oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)");
        const QString weekday = QStringLiteral(
            "(sun(?:day)?|mon(?:day)?|tue(?:s(?:day)?)?|wed(?:nesday)?|thu(?:rs(?:day)?)?|fri(?:day)?|sat(?:urday)?)");
        const QString ordinal = QStringLiteral("(?:st|nd|rd|th)?");
        std::vector<Rule> out;
        out.push_back({make(QStringLiteral("\\b(\\d{4})-(\\d{1,2})-(\\d{1,2})\\b")),
                       [](const auto& m, QDate) {
                           return QDate(number(m.capturedView(1)), number(m.capturedView(2)),
                                        number(m.capturedView(3)));
                       },
                       true, false});
        // Month first. The lookarounds refuse pieces of longer runs: "1/2/3/4" and "10/12.5" give
        // no date, while a full stop that ends the sentence after "10/12" does no harm.
        out.push_back({make(QStringLiteral("(?<![\\d/.])(\\d{1,2})/(\\d{1,2})(?:/(\\d{4}|\\d{2}))?(?![/\\d]|\\.\\d)")),
                       [](const auto& m, QDate today) {
                           return withYear(m.capturedView(3), number(m.capturedView(1)), number(m.capturedView(2)),
                                           today);
                       },
                       false, false});
        // Day first, and the year is required, so that "3.10" stays a number. A further ".7" after
        // the year also rules the match out.
        out.push_back({make(QStringLiteral("(?<![\\d.])(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\b(?!\\.\\d)")),
                       [](const auto& m, QDate) {
                           return QDate(number(m.capturedView(3)), number(m.capturedView(2)),
                                        number(m.capturedView(1)));
                       },
                       false, false});
        // %1 is the month and %2 the ordinal ending, which has no group of its own, so the
        // captures are month, day and year. The year needs four digits: in "Oct 12, 15:30" the 15
        // is left for timeAfter.
        out.push_back({make(QStringLiteral("\\b%1\\.?\\s+(\\d{1,2})%2\\b(?:,?\\s+(\\d{4})\\b)?").arg(month, ordinal)),
                       [](const auto& m, QDate today) {
                           return withYear(m.capturedView(3), monthNumber(m.capturedView(1)), number(m.capturedView(2)),
                                           today);
                       },
                       true, false});
        // The day stands first here, so the captures are day, month and year, although the
        // placeholders are filled in the same order as above.
        out.push_back(
            {make(QStringLiteral("\\b(\\d{1,2})%2\\s+(?:of\\s+)?%1\\b\\.?(?:,?\\s+(\\d{4})\\b)?").arg(month, ordinal)),
             [](const auto& m, QDate today) {
                 return withYear(m.capturedView(3), monthNumber(m.capturedView(2)), number(m.capturedView(1)), today);
             },
             true, false});
        out.push_back({make(QStringLiteral("\\b(today|tonight|tomorrow)\\b")),
                       [](const auto& m, QDate today) {
                           return m.capturedView(1).compare(u"tomorrow", Qt::CaseInsensitive) == 0 ? today.addDays(1)
                                                                                                   : today;
                       },
                       false, true});
        // One to three digits keep the product small; the first letter of the unit tells weeks
        // from days, so "in 2 weeks" adds 14 days.
        out.push_back({make(QStringLiteral("\\bin\\s+(\\d{1,3})\\s+(day|days|week|weeks)\\b")),
                       [](const auto& m, QDate today) {
                           const int n = number(m.capturedView(1));
                           return today.addDays(m.capturedView(2).startsWith(u'w', Qt::CaseInsensitive) ? 7 * n : n);
                       },
                       false, true});
        out.push_back({make(QStringLiteral("\\b(next\\s+)?%1\\b").arg(weekday)),
                       [](const auto& m, QDate today) {
                           const int target = weekdayNumber(m.capturedView(2));
                           // Adding 7 keeps the remainder from being negative. On a Friday (6),
                           // "Monday" (2) gives (2 - 6 + 7) % 7 = 3 days ahead. "Friday" gives 0,
                           // today, and "next Friday" is moved to 7. For other weekdays "next"
                           // changes nothing.
                           const int ahead = (target - Calendar::weekday(today) + 7) % 7;
                           return today.addDays(ahead == 0 && !m.capturedView(1).isEmpty() ? 7 : ahead);
                       },
                       false, true});
        return out;
    }();
    return table;
}

// "at 3pm", "3:30 pm", "15:30" right after a date.
std::optional<QTime> timeAfter(const QString& text, qsizetype from) {
    // Anchored at the start, so the time must follow the date directly, with at most spaces, a
    // comma and "at" between. The closing lookahead stops a match from ending inside a longer word
    // or number.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:,\\s*)?(?:at\\s+)?(\\d{1,2})(?::(\\d{2}))?\\s*(am|pm|a\\.m\\.|p\\.m\\.)?(?![\\w:])"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(QStringView(text).mid(from));
    // A bare number is not a time: "Oct 12 3 people" has neither minutes nor am/pm.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return std::nullopt;
    int hour = m.captured(1).toInt();
    const int minute = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    const QString half = m.captured(3).toLower();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the afternoon's 12 is added: 12 am is 0, 12 pm is
        // 12 and 3 pm is 15.
        hour = hour % 12 + (half.startsWith(u'p') ? 12 : 0);
    }
    const QTime time(hour, minute);
    // An hour or minute out of range, such as "25:00", counts as no time at all.
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

}  // namespace

QList<DetectedDate> detectDates(QStringView text, QDate today, DateForms forms) {
    std::vector<DetectedDate> found;
    for (const Rule& rule : rules()) {
        if (rule.relative && forms != DateForms::calendarAndRelative) continue;
        for (auto it = rule.pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QDate date = rule.day(m, today);
            // "Feb 30" is kept with an invalid date because its rule is named; "10/40" is dropped,
            // since numbers with a slash may mean something else.
            if (date.isValid() || rule.named) found.push_back({m.capturedStart(), m.capturedLength(), date});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const DetectedDate& a, const DetectedDate& b) {
        // At one position the longer match comes first, so the overlap pass below keeps it.
        return a.start != b.start ? a.start < b.start : a.length > b.length;
    });
    QList<DetectedDate> kept;
    qsizetype covered = 0;
    for (const DetectedDate& d : found) {
        // Because the list is sorted, one end position is enough to spot overlaps. In "12 Oct 14"
        // the match "12 Oct" covers up to 6, and "Oct 14", starting at 3, is skipped.
        if (d.start < covered) continue;
        covered = d.start + d.length;
        kept.append(d);
    }
    return kept;
}

std::optional<DetectedDate> detectDate(QStringView text, QDate today) {
    // The result may carry an invalid date, when the first match names a day that does not exist;
    // callers have to check it.
    const QList<DetectedDate> found = detectDates(text, today, DateForms::calendar);
    if (found.isEmpty()) return std::nullopt;
    return found.first();
}

QList<DateDetector::Found> DateDetector::matches(const QString& text, const QDateTime& reference) {
    const DateComponents now = Calendar::components(reference);
    const QDate today(now.year, now.month, now.day);
    // Without a valid reference day neither the relative forms nor the dates without a year can be
    // resolved.
    if (!today.isValid()) return {};
    QList<Found> out;
    for (const DetectedDate& d : detectDates(text, today, DateForms::calendarAndRelative)) {
        if (!d.date.isValid()) continue;
        // The time sets the moment but is not part of the reported span, whose length covers the
        // date alone.
        const QTime time = timeAfter(text, d.start + d.length).value_or(QTime(12, 0));
        out.append({d.start, d.length, Calendar::dateAt(d.date, time)});
    }
    return out;
}

std::optional<QDateTime> DateDetector::firstDate(const QString& text, const QDateTime& reference) {
    const QList<Found> found = matches(text, reference);
    if (found.isEmpty()) return std::nullopt;
    return found.first().date;
}

}  // namespace ts
