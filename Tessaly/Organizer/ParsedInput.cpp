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

// Days from the weekday `from` to the next `to` (1 = Sunday ... 7 = Saturday): 0 to 6.
int daysToWeekday(int from, int to) { return (to - from + 7) % 7; }

// A count as people write it: "3", "a", "two", "a couple of".
std::optional<int> countOf(const QString& text) {
    static const QHash<QString, int> words{
        {QStringLiteral("a"), 1},       {QStringLiteral("an"), 1},     {QStringLiteral("one"), 1},
        {QStringLiteral("two"), 2},     {QStringLiteral("three"), 3},  {QStringLiteral("four"), 4},
        {QStringLiteral("five"), 5},    {QStringLiteral("six"), 6},    {QStringLiteral("seven"), 7},
        {QStringLiteral("eight"), 8},   {QStringLiteral("nine"), 9},   {QStringLiteral("ten"), 10},
        {QStringLiteral("eleven"), 11}, {QStringLiteral("twelve"), 12}};
    const QString word = text.simplified().toLower();
    if (word.endsWith(u"couple of")) return 2;
    if (const auto it = words.constFind(word); it != words.constEnd()) return *it;
    return readNumber(word);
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
    int dayOfMonth = 0;  // 0: none read
    int sameDayOffset = 7;
    bool repeatFound = false;
    bool timeSet = false;
    const auto take = [&work](const char* pattern) { return takeMatch(QString::fromUtf8(pattern), work); };

    // A leading label that is no part of the title ("Reminder: ...", "Remind me to ...").
    take(R"(^\s(?:reminder|to-?do|to do)\s*:|^\s(?:remind me to|remember to|don'?t forget to)\b)");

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
        dayOfMonth = readNumber((*m)[1]).value_or(0);
        repeatFound = true;
    } else if (take(R"(\b(every\s+day|daily|each\s+day)\b)")) {
        out.repeatInterval = RepeatInterval::daily;
        repeatFound = true;
    } else if (
        take(R"(\b(?:(?:every|each)\s+(?:weekday|work\s?day|working\s+day|business\s+day)|(?:on\s+)?weekdays)\b)")) {
        out.repeatInterval = RepeatInterval::weekdays;
        repeatFound = true;
    } else if (const auto m = take(R"(\b(?:every|each)\s+(morning|afternoon|evening)\b)")) {
        // Every day at that part of it: the word stays for the time rules below.
        out.repeatInterval = RepeatInterval::daily;
        work += QStringLiteral(" ") + (*m)[1] + QStringLiteral(" ");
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

    // Working days only: the entry is first due on the next working day.
    const bool weekdaysOnly = out.repeatInterval == RepeatInterval::weekdays;

    // The text before the date and time rules: its words come back when the date they
    // name does not exist.
    const QString beforeDates = work;

    // In so many minutes, hours, days, weeks, months or years.
    if (const auto m = take(
            R"(\bin\s+(\d{1,3}|an?|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|(?:a\s+)?couple\s+of)\s+(minutes?|mins?|hours?|hrs?|days?|weeks?|fortnights?|months?|years?)\b)")) {
        if (const auto n = countOf((*m)[1])) {
            const QString unit = (*m)[2].toLower();
            const bool clock = unit.startsWith(u'h') || (unit.startsWith(u'm') && !unit.startsWith(u"mo"));
            QDateTime date = unit.startsWith(u'h')   ? now.addSecs(qint64(*n) * 3600)
                             : clock                 ? now.addSecs(qint64(*n) * 60)
                             : unit.startsWith(u'd') ? ts::Calendar::addDays(today, *n, zone)
                             : unit.startsWith(u'w') ? ts::Calendar::addDays(today, *n * 7, zone)
                             : unit.startsWith(u'f') ? ts::Calendar::addDays(today, *n * 14, zone)
                             : unit.startsWith(u'y') ? ts::Calendar::addYears(today, *n, zone)
                                                     : ts::Calendar::addMonths(today, *n, zone);
            if (clock && date.isValid()) {
                // A time from now, to the minute.
                date = date.addMSecs(-(date.time().second() * 1000 + date.time().msec()));
                out.hasTime = true;
                timeSet = true;
            }
            due = date.isValid() ? std::optional(date) : std::nullopt;
        }
    }

    // Tonight.
    const bool tonight = take(R"(\btonight\b)").has_value();
    if (tonight) {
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

    // Next month: its first day. The end of the month: its last day. The end of the week:
    // the next Friday.
    const ts::DateComponents nowParts = ts::Calendar::components(now, zone);
    const auto dueOn = [&](QDate day) {
        const QDateTime date = ts::Calendar::dateAt(day, 0, 0, 0, zone);
        due = date.isValid() ? std::optional(date) : std::nullopt;
    };
    if (take(R"(\bnext\s+month\b)"))
        dueOn(QDate(nowParts.year, nowParts.month, 1).addMonths(1));
    else if (take(R"(\b(?:(?:by|before|until|till)\s+)?(?:the\s+)?end\s+of\s+(?:the\s+|this\s+)?month\b)"))
        dueOn(ts::Calendar::dayInMonth(nowParts.year, nowParts.month, 31));
    else if (take(R"(\b(?:(?:by|before|until|till)\s+)?(?:the\s+)?end\s+of\s+(?:the\s+|this\s+)?week\b)"))
        due = dayPlus(today, daysToWeekday(nowParts.weekday, 6), zone);

    // The weekend: its Saturday (today on a Saturday or a Sunday); next weekend's a week later.
    if (const auto m = take(R"(\b(?:(this|next)\s+|(?:at|on|over|for|by)\s+the\s+)weekend\b)")) {
        int offset = nowParts.weekday == 1 ? 0 : daysToWeekday(nowParts.weekday, 7);
        if ((*m)[1].toLower() == u"next") offset = nowParts.weekday == 1 ? 6 : offset + 7;
        due = dayPlus(today, offset, zone);
    }

    // A named day.
    if (take(R"(\bday after tomorrow\b)")) {
        due = dayPlus(today, 2, zone);
    } else if (take(R"(\b(?:tomorrow|tmrw|tmr|tomorow|tommorow|tommorrow)\b)")) {
        due = dayPlus(today, 1, zone);
    } else if (take(R"(\btoday\b)")) {
        due = today;
    } else if (
        // A short name alone only where it is no word of the title: "Drinks fri", "Sat 11am",
        // not "sun cream".
        const auto m = take(
            R"(\b(?:(?:on|this|next)\s+(sun|mon|tues?|wed|thu(?:rs?)?|fri|sat)|(?:on\s+|this\s+|next\s+)?(sunday|monday|tuesday|wednesday|thursday|friday|saturday)|(mon|tues?|wed|thu(?:rs?)?|fri)(?=\s*(?:[,;]|$|\d|at\s))|(sat|sun)(?=\s+(?:at\s+)?\d))\b)")) {
        QString name;
        for (int group = 1; group <= 4 && name.isEmpty(); ++group) name = (*m)[group].toLower();
        const auto it = weekdayNumbers().constFind(name);
        if (it != weekdayNumbers().constEnd()) {
            int offset = daysToWeekday(ts::Calendar::weekday(now, zone), *it);
            if (offset == 0) offset = sameDayOffset;
            due = dayPlus(today, offset, zone);
        }
    }

    // A day of the month named once ("on the 1st", "by the 15th", "... the 14th" at the
    // end, not "the 2nd floor"): read like a monthly repeat's day; a day that no month
    // has is no date.
    bool unreadable = false;
    if (!due && !dayOfMonth) {
        if (const auto m = take(
                R"(\b(?:(?:on|by|before|until|till|due)\s+the\s+(\d{1,2})(?:st|nd|rd|th)\b(?:\s+of\s+(?:the|this)\s+month\b)?(?!\s+(?:of\s+)?(?:jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec))|(?:for\s+)?the\s+(\d{1,2})(?:st|nd|rd|th)(?=\s*(?:[,;]|$|at\s|\d))))")) {
            dayOfMonth = readNumber((*m)[1].isEmpty() ? (*m)[2] : (*m)[1]).value_or(0);
            unreadable = dayOfMonth < 1 || dayOfMonth > 31;
        }
    }

    // Time of day. A part of the day named ("morning", "tonight") gives its hour, or, beside
    // a clock hour without am or pm, says which half of the day that hour is in: a word of
    // the morning the morning, one of the night the evening (and 12 the midnight that ends
    // the day).
    enum class Half { unknown, am, pm, night };
    Half half = tonight ? Half::night : Half::unknown;
    std::optional<std::pair<int, int>> partOfDay;
    const auto mentions = [&work](const char* pattern) {
        return compiled(QString::fromUtf8(pattern)).match(work).hasMatch();
    };
    if (take(R"(\b(?:in the\s+|this\s+)?(?:early\s+)?morning\b)")) {
        half = Half::am;
        partOfDay = std::pair(9, 0);
    } else if (take(R"(\b(?:in the\s+|this\s+)?afternoon\b)")) {
        half = Half::pm;
        partOfDay = std::pair(15, 0);
    } else if (take(R"(\b(?:in the\s+|this\s+)?evening\b)")) {
        half = Half::night;
        partOfDay = std::pair(18, 0);
    } else if (take(R"(\b(?:at|in the)\s+night\b)")) {
        half = Half::night;
    } else if (half == Half::unknown) {
        // Words of the title that say the half of the day, and stay in it.
        if (mentions(R"(\b(?:dinner|supper)\b)"))
            half = Half::pm;
        else if (mentions(R"(\bnight\b)"))
            half = Half::night;
        else if (mentions(R"(\b(?:breakfast|wake|wakes|waking|woke|early|before\s+work|sunrise|dawn)\b)"))
            half = Half::am;
    }
    // A clock hour 1 to 12 written without am or pm: in the half of the day named, else
    // 1 to 7 in the afternoon or evening ("lunch at 1", "call at 3") and 8 to 12 as they
    // stand. 24 and on: after the midnight that ends the day ("tonight at 12", "tonight at 1").
    const auto placed = [&half, tonight](int hour) {
        if (half == Half::am) return hour;
        if (half == Half::night && hour == 12) return 24;
        if (tonight && hour <= 4) return hour + 24;
        if (half != Half::unknown || hour <= 7) return hour % 12 + 12;
        return hour;
    };
    std::optional<std::pair<int, int>> time;
    bool twelveHourRead = false;
    if (const auto m = take(R"(\b(?:at\s+)?(\d{1,2})(?::(\d{2}))?\s?(am|pm|a\.m\.|p\.m\.)(?!\w))")) {
        if (const auto hour = readNumber((*m)[1])) {
            twelveHourRead = true;
            int h = *hour;
            const int minute = (*m)[2].isEmpty() ? 0 : readNumber((*m)[2]).value_or(-1);
            const QString marker = (*m)[3].toLower();
            if (marker.startsWith(u'p') && h < 12) h += 12;
            if (marker.startsWith(u'a') && h == 12) h = 0;
            if (h >= 0 && h <= 23 && minute >= 0 && minute <= 59) time = std::pair(h, minute);
        }
    }
    if (!twelveHourRead) {
        if (const auto m = take(R"(\b(?:at\s+)?([01]?\d|2[0-3]):([0-5]\d)\b)")) {
            // Placed like a clock hour ("3:15", "tonight at 9:30"), unless written as 24-hour
            // time ("07:30", "16:00").
            const int hour = readNumber((*m)[1]).value_or(0);
            const bool clockHour = hour >= 1 && hour <= 12 && !(*m)[1].startsWith(u'0');
            time = std::pair(clockHour ? placed(hour) : hour, readNumber((*m)[2]).value_or(0));
        } else if (const auto m = take(R"(\b(?:at\s+)?(half|quarter)\s+(past|to)\s+(1[0-2]|[1-9])\b(?!\s*[:.]?\d))")) {
            const int hour = readNumber((*m)[3]).value_or(0);
            const bool past = (*m)[2].toLower() == u"past";
            const int minute = (*m)[1].toLower() == u"half" ? 30 : past ? 15 : 45;
            time = std::pair(placed(past ? hour : (hour + 10) % 12 + 1), minute);
        } else if (take(R"(\b(?:at\s+)?(?:noon|midday|mid-day)\b)")) {
            time = std::pair(12, 0);
        } else if (take(R"(\b(?:at\s+)?midnight\b)")) {
            time = std::pair(24, 0);
        } else {
            // A bare hour: "at 1", "at 9 o'clock", "3 o'clock"; not "at 5 Main Street".
            const QRegularExpressionMatch m =
                compiled(
                    QStringLiteral(
                        R"(\b(?:at\s+(1[0-2]|[1-9])(?:\s*o'?clock)?|(1[0-2]|[1-9])\s*o'?clock)\b(?!\s*(?:[:.,/%]?\d|(?:st|nd|rd|th|street|road|ave(?:nue)?|lane|people|persons|guests|min(?:ute)?s?|hours?|hrs?|days?|weeks?|months?|years?)\b)))"))
                    .match(work);
            const QString after = work.mid(m.capturedEnd()).trimmed();
            if (m.hasMatch() && (after.isEmpty() || !after.front().isUpper())) {
                time = std::pair(
                    placed(readNumber(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).value_or(0)), 0);
                work.replace(m.capturedStart(), m.capturedLength(), QStringLiteral(" "));
            }
        }
        if (!time) time = partOfDay;
    }

    // Any other date the detector finds, with an "on" or "the" before it.
    if (!due && !dayOfMonth) {
        if (const auto found = ts::detectDate(work, now.toTimeZone(zone).date())) {
            qsizetype start = found->start;
            const QRegularExpressionMatch lead =
                compiled(QStringLiteral(R"((?:\b(?:on|by|due|before|until|till)\s+(?:the\s+)?|\bthe\s+)$)"))
                    .match(QStringView(work).left(start));
            if (lead.hasMatch()) start = lead.capturedStart(0);
            work.replace(start, found->start + found->length - start, QStringLiteral(" "));
            const QDateTime date = ts::Calendar::dateAt(found->date, 0, 0, 0, zone);
            due = date.isValid() ? std::optional(ts::Calendar::startOfDay(date, zone)) : std::nullopt;
            unreadable = !found->date.isValid();
        }
    }

    // A date that does not exist gives no date, not today's: its words and its time stay
    // in the title.
    if (unreadable) {
        work = beforeDates;
        due.reset();
        dayOfMonth = 0;
        time.reset();
        out.hasTime = false;
        timeSet = false;
    }

    // The time, on the due day or today; a time already past today means tomorrow. Hours
    // from 24 are after the midnight that ends the day.
    const bool endOfDay = time && time->first >= 24;
    if (time) {
        out.hasTime = true;
        timeSet = true;
        const QDateTime base = due.value_or(today);
        const QDate baseDate = base.toTimeZone(zone).date().addDays(endOfDay ? 1 : 0);
        const int hour = time->first % 24;
        QDateTime at = ts::Calendar::dateAt(baseDate, hour, time->second, 0, zone);
        if (at.isValid() && at <= now && base == today && !dayOfMonth)
            at = ts::Calendar::dateAt(baseDate.addDays(1), hour, time->second, 0, zone);
        due = at.isValid() ? std::optional(at) : std::nullopt;
    }

    // A day of the month: this month's, or next month's once past, by the calendar's
    // monthly rule ("every 31st" in April is 30 April).
    if (const int day = dayOfMonth; day >= 1 && day <= 31) {
        const QDateTime from = due.value_or(now);
        const ts::DateComponents parts =
            ts::Calendar::components(endOfDay && due ? ts::Calendar::addDays(from, -1, zone) : from, zone);
        const int hour = timeSet ? parts.hour : 0;
        const int minute = timeSet ? parts.minute : 0;
        const auto onDay = [&](QDate month) {
            const QDate date = ts::Calendar::dayInMonth(month.year(), month.month(), day);
            return ts::Calendar::dateAt(date.addDays(endOfDay ? 1 : 0), hour, minute, 0, zone);
        };
        const QDate month(parts.year, parts.month, 1);
        QDateTime date = onDay(month);
        if (date.isValid() && date < (timeSet ? now : today)) date = onDay(month.addMonths(1));
        due = date.isValid() ? std::optional(date) : std::nullopt;
    }

    // Working days only: a Saturday or a Sunday moves on to Monday.
    if (weekdaysOnly) {
        if (!due) due = today;
        const auto weekend = [&](const QDateTime& day) {
            const int weekday = ts::Calendar::weekday(day, zone);
            return weekday == 1 || weekday == 7;
        };
        while (due && weekend(*due)) {
            const QDateTime next = ts::Calendar::addDays(*due, 1, zone);
            due = next.isValid() ? std::optional(next) : std::nullopt;
        }
    }

    if (due && !timeSet) due = ts::Calendar::startOfDay(*due, zone);
    if (repeatFound && !due) due = today;
    out.due = due;
    if (!due) out.hasTime = false;

    // Title.
    take(R"(\s+(at|on|by|from)\s*$)");
    static const QRegularExpression runs(QStringLiteral("\\s{2,}"));
    work.replace(runs, QStringLiteral(" "));
    static const QRegularExpression ends(QStringLiteral("^[\\s,;:-]+|[\\s,;:-]+$"));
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
