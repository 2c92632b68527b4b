#include "Tessaly/Sources/ICSParser.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Text.h"

#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <algorithm>

namespace ICSParser {
namespace {

using ts::Calendar;
using Params = QHash<QString, QString>;

constexpr int maxPeriods = 2000;
constexpr int maxOccurrences = 2000;
constexpr int examinedOccurrences = 400;

struct Block {
    QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QString summary = QStringLiteral("Event");
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    bool allDay = false;
    std::optional<QString> location;
    std::optional<QString> notes;
    std::optional<QUrl> url;
    std::optional<QHash<QString, QString>> rrule;
    QList<QDateTime> exdates;
    std::optional<QDateTime> recurrenceID;
};

// One left-to-right pass: "\n" and "\N" give a line break, "\," "\;" "\\" their character.
QString unescaped(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[i + 1];
        if (next == u'n' || next == u'N')
            out += u'\n';
        else if (next == u',' || next == u';' || next == u'\\')
            out += next;
        else {
            out += c;
            continue;
        }
        ++i;
    }
    return out;
}

// "NAME=value" pieces split at `separator`; names upper-cased, the first occurrence counts.
QHash<QString, QString> namedParts(const QStringList& pieces) {
    QHash<QString, QString> out;
    for (const QString& piece : pieces) {
        const qsizetype eq = piece.indexOf(u'=');
        if (eq <= 0 || eq == piece.size() - 1) continue;
        const QString name = piece.left(eq).toUpper();
        if (!out.contains(name)) out.insert(name, piece.mid(eq + 1));
    }
    return out;
}

QList<Block> blocks(const QString& text, const QTimeZone& zone) {
    QString unfolded = text;
    unfolded.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unfolded.remove(QStringLiteral("\n "));
    unfolded.remove(QStringLiteral("\n\t"));
    QList<Block> out;
    std::optional<Block> open;
    int nested = 0;  // depth of components inside the open event
    for (const QString& line : unfolded.split(u'\n', Qt::SkipEmptyParts)) {
        if (line == u"BEGIN:VEVENT") {
            open = Block();
            nested = 0;
            continue;
        }
        if (line == u"END:VEVENT" && nested == 0) {
            if (open) out.append(std::move(*open));
            open.reset();
            continue;
        }
        if (!open) continue;
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0) continue;
        const QStringList head = line.left(colon).split(u';', Qt::SkipEmptyParts);
        if (head.isEmpty()) continue;
        const QString name = head.first().toUpper();
        const QString value = line.mid(colon + 1);
        if (name == u"BEGIN") {
            ++nested;
            continue;
        }
        if (name == u"END") {
            if (nested > 0) --nested;
            continue;
        }
        if (nested > 0) continue;
        const Params params = namedParts(head.mid(1));
        Block& b = *open;
        if (name == u"UID") {
            b.uid = value;
        } else if (name == u"SUMMARY") {
            b.summary = unescaped(value);
        } else if (name == u"LOCATION") {
            b.location = nonBlank(unescaped(value));
        } else if (name == u"DESCRIPTION") {
            b.notes = nonBlank(ts::graphemePrefix(unescaped(value), 500));
        } else if (name == u"URL") {
            const QUrl url(value, QUrl::StrictMode);
            b.url = url.isValid() && !value.isEmpty() ? std::optional<QUrl>(url) : std::nullopt;
        } else if (name == u"DTSTART") {
            const DateValue d = date(value, params, zone);
            b.start = d.date;
            b.allDay = d.allDay;
        } else if (name == u"DTEND") {
            b.end = date(value, params, zone).date;
        } else if (name == u"RRULE") {
            b.rrule = namedParts(value.split(u';', Qt::SkipEmptyParts));
        } else if (name == u"EXDATE") {
            for (const QString& one : value.split(u',', Qt::SkipEmptyParts))
                if (const auto d = date(one, params, zone).date) b.exdates.append(*d);
        } else if (name == u"RECURRENCE-ID") {
            b.recurrenceID = date(value, params, zone).date;
        }
    }
    return out;
}

std::optional<int> decimal(const QHash<QString, QString>& rule, const char* key) {
    const auto it = rule.constFind(QString::fromLatin1(key));
    if (it == rule.constEnd()) return std::nullopt;
    const auto n = ts::parseInteger(*it);
    if (!n || *n > std::numeric_limits<int>::max() || *n < std::numeric_limits<int>::min()) return std::nullopt;
    return static_cast<int>(*n);
}

enum class Unit { day, week, month, year };

QDateTime addUnits(const QDateTime& start, Unit unit, qint64 n, const QTimeZone& zone) {
    if (n > std::numeric_limits<int>::max() / 7) return {};
    const int k = static_cast<int>(n);
    switch (unit) {
    case Unit::day: return Calendar::addDays(start, k, zone);
    case Unit::week: return Calendar::addDays(start, k * 7, zone);
    case Unit::month: return Calendar::addMonths(start, k, zone);
    case Unit::year: return Calendar::addYears(start, k, zone);
    }
    return {};
}

// Whole units from `from` to `to` (0 when `to` is not later), by calendar fields.
qint64 unitsBetween(const QDateTime& from, const QDateTime& to, Unit unit, const QTimeZone& zone) {
    if (to <= from) return 0;
    const QDate a = from.toTimeZone(Calendar::resolvedZone(zone)).date();
    const QDate b = to.toTimeZone(Calendar::resolvedZone(zone)).date();
    switch (unit) {
    case Unit::day: return a.daysTo(b);
    case Unit::week: return a.daysTo(b) / 7;
    case Unit::month: return (b.year() - a.year()) * 12LL + (b.month() - a.month());
    case Unit::year: return b.year() - a.year();
    }
    return 0;
}

// The occurrence starts of a block's series from the first period that can reach the
// window (`earliest`: the window start minus the event's duration) to `windowEnd`.
QList<QDateTime> expand(const QDateTime& start, const std::optional<QHash<QString, QString>>& rule,
                        const QDateTime& earliest, const QDateTime& windowEnd, const QTimeZone& zone) {
    if (!rule || !rule->contains(QStringLiteral("FREQ"))) return {start};
    int interval = decimal(*rule, "INTERVAL").value_or(1);
    if (interval <= 0) interval = 1;
    const std::optional<int> count = decimal(*rule, "COUNT");
    if (count && *count <= 0) return {};
    QDateTime end = windowEnd;
    if (const auto until = rule->constFind(QStringLiteral("UNTIL")); until != rule->constEnd())
        if (const auto d = date(*until, {}, zone).date) end = std::min(end, *d);

    const QString freq = rule->value(QStringLiteral("FREQ"));
    Unit unit;
    if (freq == u"DAILY")
        unit = Unit::day;
    else if (freq == u"WEEKLY")
        unit = Unit::week;
    else if (freq == u"MONTHLY")
        unit = Unit::month;
    else if (freq == u"YEARLY")
        unit = Unit::year;
    else
        return {start};

    QList<int> days;
    if (unit == Unit::week) {
        static const QHash<QString, int> codes{{"SU", 1}, {"MO", 2}, {"TU", 3}, {"WE", 4},
                                               {"TH", 5}, {"FR", 6}, {"SA", 7}};
        for (const QString& piece : rule->value(QStringLiteral("BYDAY")).split(u',', Qt::SkipEmptyParts)) {
            const auto it = codes.constFind(piece.right(2));
            if (it != codes.constEnd() && !days.contains(*it)) days.append(*it);
        }
        std::sort(days.begin(), days.end());
    }
    const auto weekStart = [&](const QDateTime& period) {
        const QDateTime sunday = Calendar::addDays(period, -(Calendar::weekday(period, zone) - 1), zone);
        return sunday.isValid() ? sunday : period;
    };
    // Occurrences of one period (before the count and end checks).
    const auto periodOccurrences = [&](const QDateTime& period) {
        if (days.isEmpty()) return QList<QDateTime>{period};
        QList<QDateTime> out;
        const QDateTime sunday = weekStart(period);
        for (int day : days) {
            const QDateTime occurrence = Calendar::addDays(sunday, day - 1, zone);
            if (occurrence.isValid() && occurrence >= start) out.append(occurrence);
        }
        return out;
    };

    // Skip the periods that end before `earliest`, counting their occurrences.
    qint64 first = std::max<qint64>(0, unitsBetween(start, earliest, unit, zone) / interval - 1);
    qint64 used = 0;
    if (first > 0) {
        const QDateTime firstPeriod = addUnits(start, unit, first * interval, zone);
        if (!firstPeriod.isValid()) return {};
        const qint64 firstPeriodCount = periodOccurrences(start).size();
        used = days.isEmpty() ? first : firstPeriodCount + (first - 1) * days.size();
        // The skipped periods also all lie before the end (or the series stops there).
        if (addUnits(start, unit, (first - 1) * interval, zone) > end) return {};
    }
    if (count && used >= *count) return {};
    const qint64 limit = count ? *count - used : maxOccurrences;

    QList<QDateTime> out;
    for (qint64 i = first; i < first + maxPeriods && out.size() < limit; ++i) {
        const QDateTime period = addUnits(start, unit, i * interval, zone);
        if (!period.isValid() || period > end) break;
        for (const QDateTime& occurrence : periodOccurrences(period)) {
            if (out.size() >= limit) break;
            if (occurrence <= end) out.append(occurrence);
        }
    }
    return out;
}

}  // namespace

std::optional<QString> nonBlank(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text;
}

DateValue date(const QString& value, const QHash<QString, QString>& params, const QTimeZone& zone) {
    static const QRegularExpression day(QStringLiteral(R"(\A(\d{4})(\d{2})(\d{2})\z)"));
    static const QRegularExpression dateTime(QStringLiteral(R"(\A(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})(Z?)\z)"));
    if (params.value(QStringLiteral("VALUE")) == u"DATE" || value.size() == 8) {
        const QRegularExpressionMatch m = day.match(value);
        if (!m.hasMatch()) return {std::nullopt, true};
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!d.isValid()) return {std::nullopt, true};
        return {Calendar::dateAt(d, 0, 0, 0, zone), true};
    }
    const QRegularExpressionMatch m = dateTime.match(value);
    if (!m.hasMatch()) return {};
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!d.isValid() || !t.isValid()) return {};
    if (!m.captured(7).isEmpty()) return {QDateTime(d, t, Qt::UTC), false};
    QTimeZone in = zone;
    if (const auto tzid = params.constFind(QStringLiteral("TZID")); tzid != params.constEnd()) {
        QString name = *tzid;
        while (name.startsWith(u'"')) name.remove(0, 1);
        while (name.endsWith(u'"')) name.chop(1);
        const QTimeZone named(name.toUtf8());
        if (!name.isEmpty() && named.isValid()) in = named;
    }
    return {Calendar::dateAt(d, t, in), false};
}

QList<Event> parse(const QString& text, const QDateTime& windowStart, const QDateTime& windowEnd,
                   const QTimeZone& zone) {
    const QList<Block> read = blocks(text, zone);
    // Occurrences that a RECURRENCE-ID block moves or changes, by UID.
    QHash<QString, QSet<qint64>> overridden;
    for (const Block& b : read)
        if (b.recurrenceID) overridden[b.uid].insert(b.recurrenceID->toMSecsSinceEpoch());

    QList<Event> events;
    for (const Block& b : read) {
        if (!b.start) continue;
        const qint64 duration = b.end ? b.start->secsTo(*b.end) : (b.allDay ? 86400 : 3600);
        const QDateTime earliest = windowStart.addSecs(-std::max<qint64>(duration, 0));
        const std::optional<QHash<QString, QString>> rule = b.recurrenceID ? std::nullopt : b.rrule;
        QSet<qint64> skipped = b.recurrenceID ? QSet<qint64>() : overridden.value(b.uid);
        for (const QDateTime& ex : b.exdates) skipped.insert(ex.toMSecsSinceEpoch());
        const QList<QDateTime> occurrences = expand(*b.start, rule, earliest, windowEnd, zone);
        for (qsizetype i = 0; i < occurrences.size() && i < examinedOccurrences; ++i) {
            const QDateTime& occurrence = occurrences[i];
            const QDateTime end = occurrence.addSecs(duration);
            if (!(end > windowStart) || occurrence > windowEnd) continue;
            if (skipped.contains(occurrence.toMSecsSinceEpoch())) continue;
            events.append(Event{b.uid + u'|' + QString::number(occurrence.toSecsSinceEpoch()), b.summary, occurrence,
                                end, b.allDay, b.location, b.notes, b.url});
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.start < b.start; });
    return events;
}

}  // namespace ICSParser
