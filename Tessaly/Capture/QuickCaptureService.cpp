/*
 * Takes a sentence from text to stored item in two separate steps, with the history linking them.
 * parse() records the sentence, awaits the model's reply and passes it to parseReply(), which
 * leaves date and time to parseDate() and applyTime(). execute() turns the reading, possibly
 * edited by then, into one record of the fitting store, and markExecuted() finds the history entry
 * again by its raw sentence. Edits of the history go through change(), while a Busy object keeps
 * the processing flag raised across each await. The reading functions are static and take the
 * current time as an argument where they need it.
 */
#include "Tessaly/Capture/QuickCaptureService.h"

#include "System/Foundation/AmountReader.h"
#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/Life/HabitTracker.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <cmath>

using ts::Calendar;

namespace {

// Every character of the platform's newline set ends a line (CR LF gives an empty line).
QStringList splitAtNewlines(const QString& text) {
    // Both callers pass over empty lines, so the extra one from CR LF has no effect on them.
    static const QRegularExpression newline(QStringLiteral("[\\x{000A}-\\x{000D}\\x{0085}\\x{2028}\\x{2029}]"));
    return text.split(newline);
}

// The whole text is an integer: an optional sign and ASCII digits.
std::optional<int> wholeInteger(const QString& text) {
    // Nine digits at most keep the value within int: 999999999 is below 2147483647, so toInt()
    // cannot overflow.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    if (!integer.match(text).hasMatch()) return std::nullopt;
    return text.toInt();
}

// An ISO 8601 date with a time ("2025-03-14T15:00:00", seconds and fraction optional, a
// blank for the "T"), in the user's zone, or at the offset it names ("Z", "+05:30").
std::optional<QDateTime> isoDateTime(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,][0-9]+)?)?"
                       "(Z|([+-])([0-9]{2}):?([0-9]{2}))?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    // Groups that did not take part in the match are empty and convert to 0, so "15:00" reads as
    // 15:00:00. The fraction is matched but not captured, and is therefore dropped.
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern checks only the number of digits; this turns away values such as month 13 or
    // hour 24.
    if (!day.isValid() || !time.isValid()) return std::nullopt;
    // Group 7 holds the whole zone part. Without it the reading is a wall clock time in the
    // calendar's zone.
    if (m.captured(7).isEmpty()) {
        const QDateTime local = Calendar::dateAt(day, time);
        return local.isValid() ? std::optional(local) : std::nullopt;
    }
    int offset = 0;
    // For "Z" the sign group is empty and the offset stays 0.
    if (!m.captured(8).isEmpty()) {
        const int hours = m.captured(9).toInt(), minutes = m.captured(10).toInt();
        if (hours > 18 || minutes > 59) return std::nullopt;
        offset = (hours * 3600 + minutes * 60) * (m.captured(8) == u"-" ? -1 : 1);
    }
    // The offset is subtracted to reach UTC: 15:00 at "+05:30" has an offset of 5 * 3600 + 30 * 60
    // = 19800 seconds and becomes 09:30 UTC.
    return QDateTime(day, time, Qt::UTC).addSecs(-offset);
}

}  // namespace

const QString QuickCaptureService::parseSystemText = QStringLiteral(
    "You are a natural language parser for a personal secretary app. Extract structured data from casual input. "
    "Be precise with dates, times, and people. Always provide the exact format requested.");

const QString QuickCaptureService::suggestionsSystemText = QStringLiteral(
    "Suggest practical, contextual quick actions. Be specific. Match the user's likely needs based on time of day and "
    "workload.");

QuickCaptureService& QuickCaptureService::shared() {
    // Created on the first call and never deleted, so the stores it points to are fetched at that
    // moment. Whether the history loads on a worker is also settled then, by whether an
    // application object already exists.
    static auto* instance = new QuickCaptureService(Services{&LLMClient::shared(),
                                                             &SecretaryManager::shared(),
                                                             &ExpenseTracker::shared(),
                                                             &HabitTracker::shared(),
                                                             &SecureStore::shared(),
                                                             QCoreApplication::instance() != nullptr,
                                                             {}});
    return *instance;
}

// The base class is initialised first and reads store and background from the argument; only
// afterwards is the argument moved into m_services.
QuickCaptureService::QuickCaptureService(Services services, QObject* parent)
    : OrganizerStore(services.store, services.background, parent), m_services(std::move(services)) {
    // The loaded list replaces m_recent as a whole.
    startLoading<QList<CaptureEntry>>(capturesKey,
                                      [this](QList<CaptureEntry> entries) { m_recent = std::move(entries); });
}

QDateTime QuickCaptureService::now() const {
    // A supplied clock sets the time for entries, prompts and created items alike, which makes
    // results repeatable; without one the time is in UTC.
    return m_services.clock ? m_services.clock() : QDateTime::currentDateTimeUtc();
}

void QuickCaptureService::save() {
    // Without a store the history lives in memory only.
    if (SecureStore* store = secureStore()) saveStoredValue(m_recent, capturesKey, *store);
}

void QuickCaptureService::setProcessing(bool processing) {
    // Setting the same value again emits nothing, so listeners hear real changes only.
    if (m_processing == processing) return;
    m_processing = processing;
    Q_EMIT isProcessingChanged(processing);
}

QuickCaptureService::Busy::Busy(QuickCaptureService* service) : m_service(service) { service->setProcessing(true); }

QuickCaptureService::Busy::~Busy() {
    // The service can be destroyed while a request is suspended; the guarded pointer is then null
    // and the flag is left alone.
    if (m_service) m_service->setProcessing(false);
}

// ---- history ------------------------------------------------------------------------------

void QuickCaptureService::recordCapture(const QString& text) {
    CaptureEntry entry;
    entry.rawText = text;
    entry.timestamp = now();
    // The lambda holds its own copy of the entry, so it does not depend on this function's locals
    // when change() runs it.
    change([this, entry] {
        m_recent.prepend(entry);
        // New entries go to the front, so cutting the tail drops the oldest: the 101st entry is
        // lost.
        if (m_recent.size() > historyLimit) m_recent.resize(historyLimit);
    });
}

void QuickCaptureService::markExecuted(const QString& rawText, const QString& label) {
    const auto mark = [this, rawText, label] {
        // The search runs from the newest entry and stops at the first match, so an older entry
        // with the same sentence keeps its status.
        for (CaptureEntry& entry : m_recent) {
            if (entry.rawText != rawText) continue;
            entry.status = CaptureStatus::executed;
            entry.createdType = label;
            return;
        }
    };
    const bool known = std::any_of(m_recent.cbegin(), m_recent.cend(),
                                   [&](const CaptureEntry& entry) { return entry.rawText == rawText; });
    // During loading the entry may not be in m_recent yet, so the change is made even when the
    // search above found nothing. Otherwise an unknown sentence causes no change at all.
    if (known || isLoading()) change(mark);
}

// ---- parsing ------------------------------------------------------------------------------

QString QuickCaptureService::parsePrompt(const QString& text) const {
    // The current moment is written out in full, weekday included, so the model has a base for
    // words such as "tomorrow". The labels in the format below are the ones parseReply() looks
    // for, in the same upper case, and the TYPE words are the raw values of CaptureType; change
    // them together. The examples answer DATE with words, which is why parseDate() reads words as
    // well as ISO dates.
    const QString current = ts::Formatters::dateTime(now(), ts::DateStyle::Complete, ts::TimeStyle::Short);
    return QStringLiteral("Parse this natural language input into structured actions:\n\nINPUT: \"") + text +
           QStringLiteral("\"\nCURRENT DATE/TIME: ") + current +
           QStringLiteral(
               "\n\nDetermine what the user wants to create and respond in this EXACT format:\n\n"
               "TYPE: [task/reminder/note/meeting/email/expense/habit]\n"
               "TITLE: [extracted title]\n"
               "DATE: [extracted date in ISO 8601 format, or NONE]\n"
               "TIME: [extracted time in HH:mm format, or NONE]\n"
               "PRIORITY: [urgent/high/medium/low]\n"
               "CATEGORY: [work/personal/meeting/call/email/follow_up/deadline/general]\n"
               "DETAILS: [any additional details extracted]\n"
               "PEOPLE: [any people mentioned, comma-separated, or NONE]\n\n"
               "Examples:\n"
               "- \"Remind me to call John tomorrow at 3pm\" \u2192 TYPE: reminder, TITLE: Call John, DATE: tomorrow, "
               "TIME: 15:00\n"
               "- \"Meeting with Maren next Monday 10am about Q4 budget\" \u2192 TYPE: meeting, TITLE: Q4 Budget "
               "Discussion, DATE: next Monday, TIME: 10:00, PEOPLE: Maren\n"
               "- \"Buy groceries\" \u2192 TYPE: task, TITLE: Buy groceries, PRIORITY: medium\n"
               "- \"Note: the API key for production is updated\" \u2192 TYPE: note, TITLE: API key updated, "
               "DETAILS: Production API key has been updated\n\n"
               "Parse accurately. Infer reasonable defaults. Be precise with dates.");
}

// The text is taken by value because the coroutine still needs it after suspension, when the
// caller's string may be gone.
QCoro::Task<ParsedCapture> QuickCaptureService::parse(QString text) {
    // Lives in the coroutine frame, so the flag is lowered on a normal return and also when the
    // awaited request throws.
    const Busy busy(this);
    // Recorded before the request starts, so a sentence whose request fails is still in the
    // history.
    recordCapture(text);
    const QString prompt = parsePrompt(text);
    // After the await, members are reached only when this pointer shows the service still exists.
    // The reply is read either way, with the system clock standing in for the service's own.
    QPointer<QuickCaptureService> self(this);
    LLMClient* llm = m_services.llm;
    QCoro::Task<QString> request = llm->generate(prompt, parseSystemText);
    const QString reply = co_await std::move(request);
    ParsedCapture parsed = parseReply(reply, text, self ? now() : QDateTime::currentDateTimeUtc());
    if (self) {
        // Stored before the signal, so a listener that calls lastParsedResult() gets the new
        // reading. A failed request never comes here and leaves the previous one in place.
        m_lastParsed = parsed;
        Q_EMIT lastParsedResultChanged();
    }
    co_return parsed;
}

ParsedCapture QuickCaptureService::parseReply(const QString& reply, const QString& rawText, const QDateTime& now) {
    ParsedCapture parsed;
    // The raw sentence is kept unchanged because execute() later finds the history entry by it. It
    // is also the title until a TITLE line with a value replaces it.
    parsed.rawText = rawText;
    parsed.title = rawText;
    static const QStringList keys{QStringLiteral("TYPE:"),    QStringLiteral("TITLE:"),    QStringLiteral("DATE:"),
                                  QStringLiteral("TIME:"),    QStringLiteral("PRIORITY:"), QStringLiteral("CATEGORY:"),
                                  QStringLiteral("DETAILS:"), QStringLiteral("PEOPLE:")};
    bool dateUnreadable = false;
    for (const QString& rawLine : splitAtNewlines(reply)) {
        const QString line = ts::trimmedOfSpaces(rawLine);
        // The label must open the trimmed line in upper case; other lines, such as an introduction
        // or an empty line, are skipped. The position in keys selects the case below, so the two
        // orders must stay in step.
        const auto key = std::find_if(keys.cbegin(), keys.cend(), [&](const QString& k) { return line.startsWith(k); });
        if (key == keys.cend()) continue;
        const QString value = ts::trimmedOfSpaces(QString(line).remove(*key));
        const bool none = value.toUpper() == u"NONE";
        switch (key - keys.cbegin()) {
        case 0: parsed.type = ts::enumFromRaw<CaptureType>(value.toLower()).value_or(CaptureType::task); break;
        case 1:
            if (!value.isEmpty()) parsed.title = value;
            break;
        case 2:
            if (!none) {
                parsed.date = parseDate(value, now);
                // Kept for the TIME line, which the requested format places after DATE. "DATE:
                // someday" followed by "TIME: 15:00" leaves the date empty instead of giving today
                // at 15:00.
                dateUnreadable = !parsed.date;
            }
            break;
        case 3:
            // A time without a date is today's; with a date that does not read, no date.
            if (!none && !dateUnreadable)
                parsed.date = applyTime(value, parsed.date.value_or(Calendar::startOfDay(now)));
            break;
        case 4: parsed.priority = value.toLower(); break;
        case 5: parsed.category = value.toLower(); break;
        case 6:
            if (!none && !value.isEmpty()) parsed.details = value;
            break;
        case 7:
            if (none) break;
            // A second PEOPLE line replaces the names of the first instead of adding to them.
            parsed.people.clear();
            for (const QString& part : value.split(u',')) {
                const QString name = ts::trimmedOfSpaces(part);
                // Skips the empty parts that doubled or trailing commas leave.
                if (!name.isEmpty()) parsed.people << name;
            }
            break;
        }
    }
    return parsed;
}

std::optional<QDateTime> QuickCaptureService::parseDate(const QString& text, const QDateTime& now) {
    const QString lower = text.toLower();
    const QDateTime today = Calendar::startOfDay(now);
    // The words are searched anywhere in the text, so "tomorrow morning" works too, and the first
    // hit wins. Today and tomorrow start at midnight, whereas next week and next month count from
    // the present moment.
    if (lower.contains(u"today")) return today;
    if (lower.contains(u"tomorrow")) return Calendar::addDays(today, 1);
    if (lower.contains(u"next week")) return Calendar::addDays(now, 7);
    if (lower.contains(u"next month")) return Calendar::addMonths(now, 1);
    static const QStringList weekdays{
        QStringLiteral("sunday"),   QStringLiteral("monday"), QStringLiteral("tuesday"), QStringLiteral("wednesday"),
        QStringLiteral("thursday"), QStringLiteral("friday"), QStringLiteral("saturday")};
    for (qsizetype i = 0; i < weekdays.size(); ++i) {
        if (!lower.contains(weekdays[i])) continue;
        // The list starts at Sunday, so i + 1 is compared with the calendar's weekday number. If
        // today is 4, "friday" gives 6 - 4 = 2 days; "monday" gives 2 - 4 = -2, raised to 5, and
        // "next monday" 12. Today's own name gives 0 and so means a week from now.
        int distance = int(i) + 1 - Calendar::weekday(now);
        if (distance <= 0) distance += 7;
        if (lower.contains(u"next")) distance += 7;
        return Calendar::addDays(today, distance);
    }
    static const QRegularExpression iso(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    // A date of the right shape that the calendar lacks, such as 2025-02-30, is not accepted here
    // and falls through to the readers below.
    if (const QRegularExpressionMatch m = iso.match(text); m.hasMatch()) {
        const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (day.isValid()) return Calendar::dateAt(day, 0, 0);
    }
    if (const std::optional<QDateTime> moment = isoDateTime(text)) return moment;
    // These take the original text, not the lower-case copy. They are tried in turn, the month
    // stands first in the slash form, and startOfDay() drops any time of day.
    for (const char* format : {"yyyy-MM-dd", "MM/dd/yyyy", "MMM d, yyyy", "MMMM d, yyyy", "d MMM yyyy"}) {
        if (const std::optional<QDateTime> date = ts::Formatters::parse(text, QString::fromLatin1(format)))
            return Calendar::startOfDay(*date);
    }
    return std::nullopt;
}

QDateTime QuickCaptureService::applyTime(const QString& text, const QDateTime& base) {
    // A trailing AM or PM turns a 12-hour clock reading into the day's hour.
    static const QRegularExpression meridiem(QStringLiteral("\\s*([AaPp])[Mm]$"));
    QString rest = text;
    std::optional<bool> afternoon;
    if (const QRegularExpressionMatch m = meridiem.match(rest); m.hasMatch()) {
        afternoon = m.captured(1).toLower() == u"p";
        // The match includes the blanks before the letters, so "3:30 PM" leaves "3:30" with no
        // trailing space that would produce an empty part.
        rest.truncate(m.capturedStart());
    }
    // Colons become blanks, so "15:30" and "15 30" split alike. Parts after the second are not
    // read.
    const QStringList parts = rest.replace(u':', u' ').split(u' ');
    std::optional<int> hour = wholeInteger(parts.value(0));
    if (!hour) return base;
    int minute = 0;
    if (parts.size() > 1) {
        const std::optional<int> m = wholeInteger(parts[1]);
        if (!m) return base;
        minute = *m;
    }
    if (afternoon) {
        // With AM or PM only the hours 1 to 12 make sense. The remainder maps 12 to 0 before the
        // half day is added: 12 AM is 0, 12 PM is 12, 3 PM is 15, while "15:00 PM" returns the
        // base.
        if (*hour < 1 || *hour > 12) return base;
        *hour = *hour % 12 + (*afternoon ? 12 : 0);
    }
    if (*hour < 0 || *hour > 23 || minute < 0 || minute > 59) return base;
    const QDateTime result = Calendar::setTime(base, *hour, minute, 0);
    return result.isValid() ? result : base;
}

// ---- suggestions --------------------------------------------------------------------------

QString QuickCaptureService::suggestionsPrompt(const QString& context, qsizetype pending, qsizetype overdue) const {
    // Read once, so the time and the day in the prompt come from the same moment and cannot
    // disagree around midnight.
    const QDateTime current = now();
    return QStringLiteral(
               "Based on the current context, suggest 5 quick actions the user might want to capture:\n\n"
               "CONTEXT: ") +
           context + QStringLiteral("\nPENDING TASKS: ") + QString::number(pending) +
           QStringLiteral("\nOVERDUE TASKS: ") + QString::number(overdue) + QStringLiteral("\nTIME: ") +
           ts::Formatters::time(current, ts::TimeStyle::Short) + QStringLiteral("\nDAY: ") +
           ts::Formatters::date(current, ts::DateStyle::Complete) +
           QStringLiteral(
               "\n\nReturn 5 natural language suggestions, one per line. Make them specific and actionable.\n"
               "Examples: \"Schedule team sync for tomorrow at 10am\", \"Remind me to review Q4 report by "
               "Friday\"");
}

QStringList QuickCaptureService::suggestionLines(const QString& reply) {
    // Strips list numbers such as "1. " or "2) ". The dot or bracket is required, so "10 minute
    // walk" keeps its number.
    static const QRegularExpression number(QStringLiteral("^\\d+[\\.\\)]\\s*"));
    QStringList out;
    for (const QString& rawLine : splitAtNewlines(reply)) {
        QString line = ts::trimmedOfSpaces(rawLine);
        // Empty lines do not count towards the limit.
        if (line.isEmpty()) continue;
        out << line.remove(number);
        if (out.size() == suggestionLimit) break;
    }
    return out;
}

QCoro::Task<QStringList> QuickCaptureService::suggestions(QString context) {
    const Busy busy(this);
    SecretaryManager& secretary = *m_services.secretary;
    // The counts are read before the await. Afterwards only the static suggestionLines() runs, so
    // no check that the service still exists is needed there.
    const QString prompt = suggestionsPrompt(context, secretary.pendingTaskCount(), secretary.overdueTaskCount());
    LLMClient* llm = m_services.llm;
    QCoro::Task<QString> request = llm->generate(prompt, suggestionsSystemText);
    const QString reply = co_await std::move(request);
    co_return suggestionLines(reply);
}

// ---- creating -------------------------------------------------------------------------------

TaskPriority QuickCaptureService::taskPriority(const QString& word) {
    const QString w = word.toLower();
    if (w == u"urgent") return TaskPriority::urgent;
    if (w == u"high") return TaskPriority::high;
    if (w == u"low") return TaskPriority::low;
    // An unknown or empty word gives medium, which is also the default in ParsedCapture.
    return TaskPriority::medium;
}

TaskCategory QuickCaptureService::taskCategory(const QString& word) {
    const QString w = word.toLower();
    if (w == u"work") return TaskCategory::work;
    if (w == u"personal") return TaskCategory::personal;
    if (w == u"meeting") return TaskCategory::meeting;
    if (w == u"call") return TaskCategory::call;
    if (w == u"email") return TaskCategory::email;
    // The prompt asks for the underscore form; the spaced form is accepted because a reading can
    // be edited or a reply can vary.
    if (w == u"follow_up" || w == u"follow up") return TaskCategory::followUp;
    if (w == u"deadline") return TaskCategory::deadline;
    return TaskCategory::general;
}

double QuickCaptureService::expenseAmount(const std::optional<QString>& details) {
    if (!details) return 0;
    // The first amount with a currency sign or code or a fraction, else the first number.
    const QLocale locale(ts::Calendar::defaultLocale());
    // The locale decides which mark starts the decimals and whether a blank can group digits, so
    // the same text can read differently under another locale.
    const QList<ts::FoundAmount> amounts =
        ts::findAmounts(*details, ts::decimalMarkOf(locale), ts::groupsWithSpace(locale));
    // Prefers what looks like a price over a count: where the dot marks decimals, "2 lunches
    // 14.50" gives 14.50, not 2. In "4 people 30" neither number is marked and the first, 4, is
    // taken.
    const auto marked = std::find_if(amounts.begin(), amounts.end(), [](const ts::FoundAmount& amount) {
        return amount.currency || amount.reading.fractionDigits > 0;
    });
    if (marked != amounts.end()) return marked->reading.value;
    return amounts.isEmpty() ? 0 : amounts.front().reading.value;
}

CapturedItem QuickCaptureService::execute(const ParsedCapture& capture) {
    const QDateTime current = now();
    // One id is made up front and given to both the stored record and the returned item, which is
    // how removeItem() finds the record again.
    CapturedItem made{capture.type, QUuid::createUuid()};
    SecretaryManager& secretary = *m_services.secretary;
    switch (capture.type) {
    case CaptureType::task: {
        SecretaryTask task;
        task.id = made.id;
        task.title = capture.title;
        task.description = capture.details;
        // Stays empty without a date; only reminders and meetings get a substitute.
        task.dueDate = capture.date;
        task.priority = taskPriority(capture.priority);
        task.category = taskCategory(capture.category);
        task.createdAt = current;
        secretary.addTask(task);
        break;
    }
    case CaptureType::reminder: {
        SecretaryReminder reminder;
        reminder.id = made.id;
        reminder.title = capture.title;
        reminder.notes = capture.details;
        // A reminder needs a moment, so without a date it is set one hour ahead.
        reminder.reminderDate = capture.date.value_or(current.addSecs(3600));
        reminder.createdAt = current;
        secretary.addReminder(reminder);
        break;
    }
    case CaptureType::note: {
        QuickNote note;
        note.id = made.id;
        note.title = capture.title;
        // Without details the note keeps the full sentence, so nothing the user wrote is lost to a
        // shortened title.
        note.content = capture.details.value_or(capture.rawText);
        note.createdAt = note.updatedAt = current;
        secretary.addNote(note);
        break;
    }
    case CaptureType::meeting: {
        Meeting meeting;
        meeting.id = made.id;
        meeting.title = capture.title;
        // Without a date the meeting starts 24 hours from now.
        meeting.startTime = capture.date.value_or(current.addSecs(86400));
        meeting.duration = 3600;
        meeting.attendees = capture.people;
        meeting.createdAt = current;
        secretary.addMeeting(meeting);
        break;
    }
    case CaptureType::email: {
        EmailDraft draft;
        draft.id = made.id;
        draft.to = capture.people;
        draft.subject = capture.title;
        draft.body = capture.details.value_or(QString());
        draft.createdAt = draft.updatedAt = current;
        secretary.addEmailDraft(draft);
        break;
    }
    case CaptureType::expense: {
        Expense expense;
        expense.id = made.id;
        expense.title = capture.title;
        // The amount comes from the details alone; without details, or without a number in them,
        // it is 0.
        expense.amount = expenseAmount(capture.details);
        expense.date = current;
        m_services.expenses->addExpense(expense);
        break;
    }
    case CaptureType::habit: {
        Habit habit;
        habit.id = made.id;
        habit.name = capture.title;
        habit.goalDescription = capture.details.value_or(QString());
        habit.createdAt = current;
        // A finite habit is never refused.
        (void)m_services.habits->addHabit(habit);
        break;
    }
    }
    // The lookup uses the raw sentence, so editing the title or the kind beforehand does not break
    // the link. If rawText matches no entry, the item is still created but no entry is marked.
    markExecuted(capture.rawText, capture::createdLabel(capture.type));
    return made;
}

void QuickCaptureService::removeItem(const CapturedItem& item) {
    SecretaryManager& secretary = *m_services.secretary;
    // The counterpart of the switch in execute(): the kind selects the store and the id the
    // record. A new kind needs a case in both, or its items could not be taken back.
    switch (item.type) {
    case CaptureType::task: secretary.deleteTask(item.id); break;
    case CaptureType::reminder: secretary.deleteReminder(item.id); break;
    case CaptureType::note: secretary.deleteNote(item.id); break;
    case CaptureType::meeting: secretary.deleteMeeting(item.id); break;
    case CaptureType::email: secretary.deleteEmailDraft(item.id); break;
    case CaptureType::expense: m_services.expenses->deleteExpense(item.id); break;
    case CaptureType::habit: m_services.habits->deleteHabit(item.id); break;
    }
}

#include "moc_QuickCaptureService.cpp"
