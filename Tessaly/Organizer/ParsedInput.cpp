#include "Tessaly/Organizer/ParsedInput.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/DateDetector.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUuid>
#include <charconv>

using ts::Calendar;

namespace {

const QRegularExpression& compiled(const QString& pattern) {
    // The patterns are a fixed set: each is compiled once per thread.
    thread_local QHash<QString, QRegularExpression> cache;
    auto it = cache.find(pattern);
    if (it == cache.end())
        it = cache.insert(pattern, QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                                                   QRegularExpression::UseUnicodePropertiesOption));
    return *it;
}

std::optional<int> readNumber(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    int value = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    if (bytes.isEmpty() || error != std::errc() || end != bytes.constData() + bytes.size()) return std::nullopt;
    return value;
}

int firstWeekdayOf(const ParsedInput::Calendar& calendar) {
    if (calendar.firstWeekday >= 1 && calendar.firstWeekday <= 7) return calendar.firstWeekday;
    // Qt numbers Monday 1 ... Sunday 7.
    return int(QLocale(Calendar::defaultLocale()).firstDayOfWeek()) % 7 + 1;
}

// The start of the day `days` after the day of `day`.
QDateTime dayPlus(const QDateTime& day, int days, const QTimeZone& zone) {
    return Calendar::startOfDay(Calendar::addDays(day, days, zone), zone);
}

}  // namespace

const QHash<QString, int>& ParsedInput::weekdayNumbers() {
    static const QHash<QString, int> table{
        {QStringLiteral("sunday"), 1},   {QStringLiteral("sun"), 1},       {QStringLiteral("monday"), 2},
        {QStringLiteral("mon"), 2},      {QStringLiteral("tuesday"), 3},   {QStringLiteral("tue"), 3},
        {QStringLiteral("tues"), 3},     {QStringLiteral("wednesday"), 4}, {QStringLiteral("wed"), 4},
        {QStringLiteral("thursday"), 5}, {QStringLiteral("thu"), 5},       {QStringLiteral("thur"), 5},
        {QStringLiteral("thurs"), 5},    {QStringLiteral("friday"), 6},    {QStringLiteral("fri"), 6},
        {QStringLiteral("saturday"), 7}, {QStringLiteral("sat"), 7},
    };
    return table;
}

std::optional<QStringList> ParsedInput::takeMatch(const QString& pattern, QString& text) {
    const QRegularExpression& expression = compiled(pattern);
    if (!expression.isValid()) return std::nullopt;
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch()) return std::nullopt;
    QStringList groups;
    for (int i = 0; i <= expression.captureCount(); ++i) groups << match.captured(i);
    text.replace(match.capturedStart(0), match.capturedLength(0), QStringLiteral(" "));
    return groups;
}

ParsedInput ParsedInput::parse(const QString& text, const QDateTime& now, const Calendar& calendar) {
    const QTimeZone zone = ts::Calendar::resolvedZone(calendar.zone);
    const QDateTime today = ts::Calendar::startOfDay(now, zone);
    ParsedInput out;
    QString work = QStringLiteral(" ") + text.trimmed() + QStringLiteral(" ");
    std::optional<QDateTime> due;
    std::optional<int> dayOfMonth;
    int sameDayOffset = 7;
    bool repeatFound = false;
    bool timeSet = false;
    const auto take = [&work](const char* pattern) { return takeMatch(QString::fromUtf8(pattern), work); };

    // Tags.
    while (const auto tag = take(R"((?<=\s)#([\p{L}\p{N}_-]+))")) out.tags << (*tag)[1].toLower();

    // Priority.
    if (take(R"((?<=\s)(!!!|!urgent|!p1)(?=\s))"))
        out.priority = TaskPriority::urgent;
    else if (take(R"((?<=\s)(!!|!high|!p2)(?=\s))"))
        out.priority = TaskPriority::high;
    else if (take(R"((?<=\s)(!low|!p4)(?=\s))"))
        out.priority = TaskPriority::low;
    else if (take(R"(\b(urgent|asap)\b)"))
        out.priority = TaskPriority::urgent;

    // Repeat.
    if (const auto m = take(R"(\bevery\s+(\d{1,2})(?:st|nd|rd|th)?(?:\s+of\s+the\s+month)?\b)")) {
        out.repeatInterval = RepeatInterval::monthly;
        dayOfMonth = readNumber((*m)[1]);
        repeatFound = true;
    } else if (take(R"(\b(every\s+day|daily|each\s+day|every\s+weekday)\b)")) {
        out.repeatInterval = RepeatInterval::daily;
        repeatFound = true;
    } else if (
        const auto m = take(
            R"(\bevery\s+(monday|tuesday|wednesday|thursday|friday|saturday|sunday|mon|tue|wed|thu|fri|sat|sun)\b)")) {
        out.repeatInterval = RepeatInterval::weekly;
        work += QStringLiteral(" on ") + (*m)[1] + QStringLiteral(" ");
        sameDayOffset = 0;
        repeatFound = true;
    } else if (take(R"(\b(every\s+week|weekly|each\s+week)\b)")) {
        out.repeatInterval = RepeatInterval::weekly;
        sameDayOffset = 0;
        repeatFound = true;
    } else if (take(R"(\b(every\s+month|monthly|each\s+month)\b)")) {
        out.repeatInterval = RepeatInterval::monthly;
        repeatFound = true;
    } else if (take(R"(\b(every\s+year|yearly|annually|each\s+year)\b)")) {
        out.repeatInterval = RepeatInterval::yearly;
        repeatFound = true;
    }

    // In so many days, weeks or months.
    if (const auto m = take(R"(\bin\s+(\d{1,3})\s+(day|days|week|weeks|month|months)\b)")) {
        if (const auto n = readNumber((*m)[1])) {
            const QString unit = (*m)[2].toLower();
            QDateTime date = unit.startsWith(u"day")    ? ts::Calendar::addDays(today, *n, zone)
                             : unit.startsWith(u"week") ? ts::Calendar::addDays(today, *n * 7, zone)
                                                        : ts::Calendar::addMonths(today, *n, zone);
            due = date.isValid() ? std::optional(date) : std::nullopt;
        }
    }

    // Tonight.
    if (take(R"(\btonight\b)")) {
        const QDateTime date = ts::Calendar::setTime(now, 20, 0, 0, zone);
        due = date.isValid() ? std::optional(date) : std::nullopt;
        out.hasTime = true;
        timeSet = true;
    }

    // Next week: the next first day of the week (Monday where weeks start on Sunday).
    if (take(R"(\bnext\s+week\b)")) {
        const int firstWeekday = firstWeekdayOf(calendar);
        const int weekStart = firstWeekday == 1 ? 2 : firstWeekday;
        for (int days = 1; days <= 7; ++days) {
            const QDateTime day = dayPlus(today, days, zone);
            if (ts::Calendar::weekday(day, zone) == weekStart) {
                due = day;
                break;
            }
        }
    }

    // A named day.
    if (take(R"(\bday after tomorrow\b)")) {
        due = dayPlus(today, 2, zone);
    } else if (take(R"(\btomorrow\b)")) {
        due = dayPlus(today, 1, zone);
    } else if (take(R"(\btoday\b)")) {
        due = today;
    } else if (
        const auto m = take(
            R"(\b(?:(?:on|this|next)\s+(sun|mon|tues?|wed|thu(?:rs?)?|fri|sat)|(?:on\s+|this\s+|next\s+)?(sunday|monday|tuesday|wednesday|thursday|friday|saturday))\b)")) {
        const QString name = ((*m)[1].isEmpty() ? (*m)[2] : (*m)[1]).toLower();
        const auto it = weekdayNumbers().constFind(name);
        if (it != weekdayNumbers().constEnd()) {
            int offset = (*it - ts::Calendar::weekday(now, zone) + 7) % 7;
            if (offset == 0) offset = sameDayOffset;
            due = dayPlus(today, offset, zone);
        }
    }

    // Time of day.
    std::optional<std::pair<int, int>> time;
    bool twelveHourRead = false;
    if (const auto m = take(R"(\b(?:at\s+)?(\d{1,2})(?::(\d{2}))?\s?(am|pm)\b)")) {
        if (const auto hour = readNumber((*m)[1])) {
            twelveHourRead = true;
            int h = *hour;
            const int minute = (*m)[2].isEmpty() ? 0 : readNumber((*m)[2]).value_or(-1);
            const QString half = (*m)[3].toLower();
            if (half == u"pm" && h < 12) h += 12;
            if (half == u"am" && h == 12) h = 0;
            if (h >= 0 && h <= 23 && minute >= 0 && minute <= 59) time = std::pair(h, minute);
        }
    }
    if (!twelveHourRead) {
        if (const auto m = take(R"(\b(?:at\s+)?([01]?\d|2[0-3]):([0-5]\d)\b)"))
            time = std::pair(readNumber((*m)[1]).value_or(0), readNumber((*m)[2]).value_or(0));
        else if (take(R"(\b(?:at\s+)?noon\b)"))
            time = std::pair(12, 0);
        else if (take(R"(\b(?:at\s+)?midnight\b)"))
            time = std::pair(0, 0);
        else if (take(R"(\b(?:in the\s+)?morning\b)"))
            time = std::pair(9, 0);
        else if (take(R"(\b(?:in the\s+)?afternoon\b)"))
            time = std::pair(15, 0);
        else if (take(R"(\b(?:in the\s+)?evening\b)"))
            time = std::pair(18, 0);
    }

    // Any other date the detector finds.
    if (!due && !dayOfMonth) {
        if (const auto found = ts::detectDate(work, now.toTimeZone(zone).date())) {
            work.replace(found->start, found->length, QStringLiteral(" "));
            const QDateTime date = ts::Calendar::dateAt(found->date, 0, 0, 0, zone);
            due = date.isValid() ? std::optional(ts::Calendar::startOfDay(date, zone)) : std::nullopt;
        }
    }

    // The time, on the due day or today; a time already past today means tomorrow.
    if (time) {
        out.hasTime = true;
        timeSet = true;
        const QDateTime base = due.value_or(today);
        const QDate baseDate = base.toTimeZone(zone).date();
        QDateTime at = ts::Calendar::dateAt(baseDate, time->first, time->second, 0, zone);
        if (at.isValid() && at <= now && base == today && !dayOfMonth)
            at = ts::Calendar::dateAt(baseDate.addDays(1), time->first, time->second, 0, zone);
        due = at.isValid() ? std::optional(at) : std::nullopt;
    }

    // A day of the month: this month's, or next month's once past. A day beyond the
    // month's end is its last day ("every 31st" in April is 30 April).
    if (dayOfMonth && *dayOfMonth >= 1 && *dayOfMonth <= 31) {
        const ts::DateComponents parts = ts::Calendar::components(due.value_or(now), zone);
        const int hour = timeSet ? parts.hour : 0;
        const int minute = timeSet ? parts.minute : 0;
        const auto onDay = [&](int year, int month) {
            const QDate first(year, month, 1);
            if (!first.isValid()) return QDateTime();
            const QDate day(year, month, std::min(*dayOfMonth, first.daysInMonth()));
            return ts::Calendar::dateAt(day, hour, minute, 0, zone);
        };
        QDateTime date = onDay(parts.year, parts.month);
        if (date.isValid() && date < (timeSet ? now : today)) {
            const QDate next = QDate(parts.year, parts.month, 1).addMonths(1);
            date = onDay(next.year(), next.month());
        }
        due = date.isValid() ? std::optional(date) : std::nullopt;
    }

    if (due && !timeSet) due = ts::Calendar::startOfDay(*due, zone);
    if (repeatFound && !due) due = today;
    out.due = due;

    // Title.
    take(R"(\s+(at|on|by|from)\s*$)");
    static const QRegularExpression runs(QStringLiteral("\\s{2,}"));
    work.replace(runs, QStringLiteral(" "));
    static const QRegularExpression ends(QStringLiteral("^[\\s,;-]+|[\\s,;-]+$"));
    work.replace(ends, QString());
    out.title = work.isEmpty() ? text.trimmed() : work;
    return out;
}

QString ParsedInput::summary(const QTimeZone& zone) const {
    QStringList parts;
    if (due)
        parts << ts::Formatters::withSkeleton(*due, hasTime ? QStringLiteral("EEEMMMdjmm") : QStringLiteral("EEEMMMd"),
                                              {}, zone);
    if (repeatInterval != RepeatInterval::none)
        parts << QStringLiteral("repeats ") + ts::rawValue(repeatInterval).toLower();
    if (priority != TaskPriority::medium) parts << ts::displayText(priority) + QStringLiteral(" priority");
    for (const QString& tag : tags) parts << QStringLiteral("#") + tag;
    return parts.join(QStringLiteral(" · "));
}

void ParsedInput::addAsTask(SecretaryManager& secretary) const {
    const QDateTime now = secretary.now().toUTC();
    SecretaryTask task;
    task.id = QUuid::createUuid();
    task.title = title;
    task.dueDate = due;
    task.priority = priority;
    task.category = TaskCategory::general;
    task.tags = tags;
    task.createdAt = now;
    secretary.addTask(task);
    if (!due) return;

    std::optional<QDateTime> at;
    if (hasTime) {
        at = *due;
    } else if (repeatInterval != RepeatInterval::none) {
        const QDateTime nine = ts::Calendar::setTime(*due, 9, 0, 0);
        at = nine.isValid() ? nine : *due;
    }
    if (!at) return;
    SecretaryReminder reminder;
    reminder.id = QUuid::createUuid();
    reminder.title = title;
    reminder.reminderDate = at->toUTC();
    reminder.repeatInterval = repeatInterval;
    reminder.createdAt = now;
    secretary.addReminder(reminder);
}
