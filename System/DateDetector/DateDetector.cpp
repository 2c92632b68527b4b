/*
 * Finds dates in free text by running seven patterns over it, each paired with a lambda that turns
 * a match into a calendar day. The matches gather in one list whatever their pattern, so they are
 * sorted by position and then thinned, so that no two results overlap. Only a surviving match has
 * the text behind it searched for a time of day, with noon as the fallback. Relative and yearless
 * forms all count from one "today", taken from the reference once per call.
 */
#include "System/DateDetector/DateDetector.h"

#include "System/Foundation/Calendar.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <vector>

namespace ts {

namespace {

const QStringList& monthNames() {
    static const QStringList names{QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                   QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                   QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                   QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    return names;
}

// Three letters are enough: "Sept" becomes "sep", index 8, so 9. An unknown word has index -1 and
// gives 0, which no valid QDate accepts.
int monthNumber(const QString& word) { return int(monthNames().indexOf(word.left(3).toLower())) + 1; }

// 1 = Sunday ... 7 = Saturday, 0 when not a weekday name.
int weekdayNumber(const QString& word) {
    static const QStringList names{QStringLiteral("sun"), QStringLiteral("mon"), QStringLiteral("tue"),
                                   QStringLiteral("wed"), QStringLiteral("thu"), QStringLiteral("fri"),
                                   QStringLiteral("sat")};
    return int(names.indexOf(word.left(3).toLower())) + 1;
}

struct Match {
    qsizetype position = 0;
    // One past the last character of the date; a time that follows is not counted in.
    qsizetype end = 0;
    QDate day;
};

// A day without a year: this year's, or next year's when it has passed.
QDate nextOccurrence(int month, int day, QDate today) {
    QDate date(today.year(), month, day);
    // Strictly earlier, so today's own date stays: with today 2026-12-21, "Dec 21" is 2026 and
    // "Dec 20" becomes 2027-12-20.
    if (date.isValid() && date < today) date = QDate(today.year() + 1, month, day);
    return date;
}

// A year that is written is taken as it stands, even when the day has passed; only an empty
// capture looks ahead. Two digits count from 2000, so "26" is 2026.
QDate withYear(const QString& yearText, int month, int day, QDate today) {
    if (yearText.isEmpty()) return nextOccurrence(month, day, today);
    int year = yearText.toInt();
    if (yearText.size() == 2) year += 2000;
    return QDate(year, month, day);
}

// Holds exactly one capturing group, as does kWeekday. The lambdas in matches() read captures by
// number, so another capturing group here would shift the day and year behind it.
const QString kMonth = QStringLiteral(
    "(jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?|sep(?:t(?:ember)?)?|"
    "oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)\\.?");
const QString kWeekday = QStringLiteral(
    "(sun(?:day)?|mon(?:day)?|tue(?:s(?:day)?)?|wed(?:nesday)?|thu(?:rs(?:day)?)?|fri(?:day)?|sat(?:urday)?)");

void collect(std::vector<Match>& out, const QString& text, const QString& pattern,
             const std::function<QDate(const QRegularExpressionMatch&)>& day) {
    // Compiled once per thread and pattern.
    thread_local QHash<QString, QRegularExpression> compiled;
    auto it0 = compiled.find(pattern);
    if (it0 == compiled.end())
        it0 = compiled.insert(pattern, QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
    // The reference points into the hash, so `day` must not call collect(): an insertion could
    // move the entry during the loop.
    const QRegularExpression& re = *it0;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QDate date = day(m);
        // The one range check for days: "2026-13-45" matches its pattern but gives an invalid
        // QDate and is dropped here, so the lambdas pass numbers on unchecked.
        if (date.isValid()) out.push_back({m.capturedStart(), m.capturedEnd(), date});
    }
}

// "at 3pm", "3:30 pm", "15:30" right after the date.
std::optional<QTime> timeAfter(const QString& text, qsizetype from) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:,\\s*)?(?:at\\s+)?(\\d{1,2})(?::(\\d{2}))?\\s*(am|pm|a\\.m\\.|p\\.m\\.)?(?![\\w:])"),
        QRegularExpression::CaseInsensitiveOption);
    // Cutting the text at the end of the date lets "^" tie the time to it; a time further on is
    // not picked up.
    const QRegularExpressionMatch m = re.match(text.mid(from));
    // A bare number is no time: in "Dec 20, 5 people" the 5 has neither minutes nor am/pm.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return std::nullopt;
    int hour = m.captured(1).toInt();
    const int minute = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    const QString half = m.captured(3).toLower();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12) return std::nullopt;
        // The remainder turns 12 into 0 before the half day is added: 12 am is 0, 12 pm is 12, 3
        // pm is 15.
        hour = hour % 12 + (half.startsWith(u'p') ? 12 : 0);
    }
    const QTime time(hour, minute);
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

}  // namespace

QList<DateDetector::Found> DateDetector::matches(const QString& text, const QDateTime& reference) {
    const DateComponents now = Calendar::components(reference);
    const QDate today(now.year, now.month, now.day);
    if (!today.isValid()) return {};
    std::vector<Match> matches;
    const QString b = QStringLiteral("\\b");
    collect(matches, text, b + QStringLiteral("(\\d{4})-(\\d{1,2})-(\\d{1,2})") + b,
            [](const auto& m) { return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()); });
    collect(matches, text, b + kMonth + QStringLiteral("\\s+(\\d{1,2})(?:st|nd|rd|th)?(?:,?\\s+(\\d{4}))?") + b,
            [today](const auto& m) {
                return withYear(m.captured(3), monthNumber(m.captured(1)), m.captured(2).toInt(), today);
            });
    collect(matches, text,
            b + QStringLiteral("(\\d{1,2})(?:st|nd|rd|th)?\\s+(?:of\\s+)?") + kMonth +
                QStringLiteral("(?:,?\\s+(\\d{4}))?") + b,
            [today](const auto& m) {
                return withYear(m.captured(3), monthNumber(m.captured(2)), m.captured(1).toInt(), today);
            });
    // Month first, with no swap: "13/5" asks for month 13 and is dropped. The lookarounds refuse a
    // piece of a longer run of digits and slashes, such as "1/2/3/4".
    collect(matches, text, QStringLiteral("(?<![\\d/])(\\d{1,2})/(\\d{1,2})(?:/(\\d{4}|\\d{2}))?(?![\\d/])"),
            [today](const auto& m) {
                return withYear(m.captured(3), m.captured(1).toInt(), m.captured(2).toInt(), today);
            });
    collect(matches, text, b + QStringLiteral("(today|tonight|tomorrow)") + b,
            [today](const auto& m) { return m.captured(1).toLower() == u"tomorrow" ? today.addDays(1) : today; });
    collect(matches, text, b + QStringLiteral("in\\s+(\\d{1,3})\\s+(day|days|week|weeks)") + b, [today](const auto& m) {
        const int n = m.captured(1).toInt();
        return today.addDays(m.captured(2).startsWith(u'w', Qt::CaseInsensitive) ? 7 * n : n);
    });
    collect(matches, text, b + QStringLiteral("(next\\s+)?") + kWeekday + b, [today](const auto& m) {
        const int target = weekdayNumber(m.captured(2));
        // A plain weekday may be today; "next" always lies ahead.
        const int ahead = (target - Calendar::weekday(today) + 7) % 7;
        // On a Wednesday (4), "Monday" (2) is (2 - 4 + 7) % 7 = 5 days ahead. "next" changes the
        // result only when the weekday is today's, from 0 to 7 days; otherwise "next Friday" and
        // "Friday" are the same day.
        return today.addDays(ahead == 0 && !m.captured(1).isEmpty() ? 7 : ahead);
    });
    // The pass below keeps whatever comes first, so this order decides which of two overlapping
    // matches wins.
    std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        return a.position != b.position ? a.position < b.position : a.end > b.end;
    });
    QList<Found> found;
    qsizetype covered = 0;
    for (const Match& m : matches) {
        // In "12 May 20" the day-first pattern finds "12 May" at 0 to 6 and the month-first one
        // "May 20" at 3. The second starts before 6 and is skipped, leaving May 12.
        if (m.position < covered) continue;
        covered = m.end;
        found.append(
            {m.position, m.end - m.position, Calendar::dateAt(m.day, timeAfter(text, m.end).value_or(QTime(12, 0)))});
    }
    return found;
}

std::optional<QDateTime> DateDetector::firstDate(const QString& text, const QDateTime& reference) {
    const QList<Found> found = matches(text, reference);
    if (found.isEmpty()) return std::nullopt;
    return found.first().date;
}

}  // namespace ts
