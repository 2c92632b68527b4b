#include "System/Foundation/DateDetector.h"

#include <QRegularExpression>
#include <array>

namespace ts {

namespace {

constexpr auto monthNames =
    "(jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?|sep(?:t(?:ember)?)?|"
    "oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)";

int monthNumber(const QString& name) {
    static const std::array<QString, 12> prefixes{QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                                  QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                                  QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                                  QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    const QString lower = name.toLower();
    for (size_t i = 0; i < prefixes.size(); ++i)
        if (lower.startsWith(prefixes[i])) return int(i) + 1;
    return 0;
}

enum class Order { yearMonthDay, monthDayYear, dayMonthYear, monthNameDay, dayMonthName };

struct Rule {
    QRegularExpression pattern;
    Order order;
};

const std::array<Rule, 5>& rules() {
    const auto make = [](const QString& text) {
        return QRegularExpression(
            text, QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    };
    const QString month = QString::fromLatin1(monthNames);
    const QString ordinal = QStringLiteral("(?:st|nd|rd|th)?");
    static const std::array<Rule, 5> table{
        Rule{make(QStringLiteral("\\b(\\d{4})-(\\d{1,2})-(\\d{1,2})\\b")), Order::yearMonthDay},
        Rule{make(QStringLiteral("\\b(\\d{1,2})/(\\d{1,2})(?:/(\\d{4}|\\d{2}))?\\b(?![/.\\d])")), Order::monthDayYear},
        Rule{make(QStringLiteral("\\b(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\b")), Order::dayMonthYear},
        Rule{make(QStringLiteral("\\b%1\\.?\\s+(\\d{1,2})%2\\b(?:,?\\s+(\\d{4})\\b)?").arg(month, ordinal)),
             Order::monthNameDay},
        Rule{make(QStringLiteral("\\b(\\d{1,2})%2\\s+(?:of\\s+)?%1\\b\\.?(?:,?\\s+(\\d{4})\\b)?").arg(month, ordinal)),
             Order::dayMonthName},
    };
    return table;
}

int number(const QString& text) { return text.isEmpty() ? 0 : text.toInt(); }

// The day the match names; invalid when it names none.
QDate dateOf(const QRegularExpressionMatch& match, Order order, QDate today) {
    int year = 0, month = 0, day = 0;
    switch (order) {
    case Order::yearMonthDay:
        year = number(match.captured(1)), month = number(match.captured(2)), day = number(match.captured(3));
        break;
    case Order::monthDayYear:
        month = number(match.captured(1)), day = number(match.captured(2)), year = number(match.captured(3));
        if (!match.captured(3).isEmpty() && match.captured(3).size() == 2) year += 2000;
        break;
    case Order::dayMonthYear:
        day = number(match.captured(1)), month = number(match.captured(2)), year = number(match.captured(3));
        break;
    case Order::monthNameDay:
        month = monthNumber(match.captured(1)), day = number(match.captured(2)), year = number(match.captured(3));
        break;
    case Order::dayMonthName:
        day = number(match.captured(1)), month = monthNumber(match.captured(2)), year = number(match.captured(3));
        break;
    }
    if (year != 0) return QDate(year, month, day);
    // No year: this year's day, or next year's once it has passed.
    QDate date(today.year(), month, day);
    if (!date.isValid() && month == 2 && day == 29) {
        for (int y = today.year() + 1; y <= today.year() + 4 && !date.isValid(); ++y) date = QDate(y, 2, 29);
        return date;
    }
    if (date.isValid() && date < today) date = QDate(today.year() + 1, month, day);
    return date;
}

}  // namespace

std::optional<DetectedDate> detectDate(QStringView text, QDate today) {
    std::optional<DetectedDate> best;
    for (const Rule& rule : rules()) {
        auto matches = rule.pattern.globalMatch(text);
        while (matches.hasNext()) {
            const auto match = matches.next();
            if (best && match.capturedStart(0) >= best->start) break;
            const QDate date = dateOf(match, rule.order, today);
            const bool named = rule.order != Order::monthDayYear && rule.order != Order::dayMonthYear;
            if (!date.isValid() && !named) continue;
            best = DetectedDate{match.capturedStart(0), match.capturedLength(0), date};
            break;
        }
    }
    return best;
}

}  // namespace ts
