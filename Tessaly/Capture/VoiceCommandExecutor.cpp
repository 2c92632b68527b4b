/*
 * Turns a recognised voice intent into a change in the app or an answer, and returns each outcome
 * as a CommandResult. Commands that create something go through aiReading: the capture service
 * parses the text and its result is carried out, or fallback builds a plain item when that fails.
 * Notes, habits, moods and water are written directly, while statusAnswer picks a builder that
 * only reads the services and puts sentences together. Every service and the clock come from the
 * getters in VoiceCommandSources, so withDefaults has to have filled the empty ones before these
 * functions run. Nothing is remembered here between commands.
 */
#include "Tessaly/Capture/VoiceCommandExecutor.h"

#include "System/Foundation/AmountReader.h"
#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"
#include "Tessaly/Capture/QuickCaptureService.h"
#include "Tessaly/Capture/VoiceCommandGrammar.h"
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Life/HabitTracker.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/SmartInboxAgent.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Travel/TravelAgent.h"

#include <QRegularExpression>
#include <cmath>

// Works on a copy, so the object it is called on stays unchanged. Only empty getters are filled,
// which lets a caller replace one service and keep the shared ones for the rest. Each default
// calls shared() when the getter is used, not while the defaults are being filled in.
VoiceCommandSources VoiceCommandSources::withDefaults() const {
    VoiceCommandSources s = *this;
    if (!s.secretary) s.secretary = []() -> SecretaryManager& { return SecretaryManager::shared(); };
    if (!s.capture) s.capture = []() -> QuickCaptureService& { return QuickCaptureService::shared(); };
    if (!s.habits) s.habits = []() -> HabitTracker& { return HabitTracker::shared(); };
    if (!s.wellness) s.wellness = []() -> HealthWellnessAgent& { return HealthWellnessAgent::shared(); };
    if (!s.lifeAdmin) s.lifeAdmin = []() -> LifeAdminAgent& { return LifeAdminAgent::shared(); };
    if (!s.smartInbox) s.smartInbox = []() -> SmartInboxAgent& { return SmartInboxAgent::shared(); };
    // No value means that no account is connected, which is different from a connected inbox with
    // 0 unread. The briefing depends on that difference to choose its source.
    if (!s.connectedUnread)
        s.connectedUnread = []() -> std::optional<int> {
            const ConnectionsHub& hub = ConnectionsHub::shared();
            if (!hub.hasAnyConnection()) return std::nullopt;
            return hub.emailDigest().unread;
        };
    if (!s.travel) s.travel = []() -> TravelAgent& { return TravelAgent::shared(); };
    if (!s.clock) s.clock = [] { return QDateTime::currentDateTimeUtc(); };
    return s;
}

namespace voice_executor {

const QString helpText = QStringLiteral(
    "I can help you with: Add task, add reminder, schedule meeting, take a note, draft email, log expense. Check your "
    "briefing, schedule, tasks, habits, bills, travel, or inbox. Log a habit, mood, or water intake. Check your "
    "wellness. Say repeat to hear the last response, or stop to silence me.");

namespace {

// Only exactly 1 is singular, so zero reads "0 pending tasks".
QString plural(qsizetype n) { return n == 1 ? QString() : QStringLiteral("s"); }
// The word carries its own leading space and is given in the singular: count(2, " meeting") makes
// "2 meetings".
QString count(qsizetype n, const char* word) { return QString::number(n) + QLatin1String(word) + plural(n); }
QString whole(double value) { return QString::asprintf("%.0f", value); }

CommandResult answer(const QString& text) { return CommandResult::said(true, text); }

// ---- AI readings --------------------------------------------------------------------------

QString readingPrefix(VoiceIntent intent) {
    // The trailing space keeps the prefix apart from the words that follow. An intent without a
    // case, such as quickCapture, gets an empty prefix, so its text is parsed without a hint about
    // the type.
    switch (intent) {
    case VoiceIntent::addTask: return QStringLiteral("add task ");
    case VoiceIntent::addReminder: return QStringLiteral("remind me ");
    case VoiceIntent::addMeeting: return QStringLiteral("meeting ");
    case VoiceIntent::draftEmail: return QStringLiteral("email ");
    case VoiceIntent::addExpense: return QStringLiteral("expense ");
    default: return QString();
    }
}

// The wording follows the intent that was asked for; the type found by the parser is named only in
// the default case, which serves quickCapture.
CommandResult readAnswer(VoiceIntent intent, const ParsedCapture& capture) {
    const QString& title = capture.title;
    switch (intent) {
    case VoiceIntent::addTask:
        return CommandResult::said(true, u"Task: " + title, u"Done. I've added the task: " + title);
    case VoiceIntent::addReminder: {
        // A reminder parsed without a date is still confirmed, with "soon" in place of the time.
        const QString when =
            capture.date ? ts::Formatters::dateTime(*capture.date, ts::DateStyle::Abbreviated, ts::TimeStyle::Short)
                         : QStringLiteral("soon");
        return CommandResult::said(true, u"Reminder: " + title + u" \u2014 " + when, u"Reminder set for " + title);
    }
    case VoiceIntent::addMeeting:
        return CommandResult::said(true, u"Meeting: " + title, u"Meeting scheduled: " + title);
    case VoiceIntent::draftEmail:
        return CommandResult::said(true, u"Email draft: " + title, u"Email draft created: " + title);
    case VoiceIntent::addExpense: return CommandResult::said(true, u"Expense: " + title, u"Expense logged: " + title);
    default: {
        const QString kind = ts::rawValue(capture.type);
        return CommandResult::said(true, kind.left(1).toUpper() + kind.mid(1) + u": " + title,
                                   u"Got it. I created a " + kind + u": " + title);
    }
    }
}

// A spoken expense without the AI: its amount (spelled-out numbers read) and what it was
// for ("lunch" of "log expense twelve dollars for lunch"); none without an amount.
std::optional<ParsedCapture> spokenExpense(const QString& spoken) {
    // The text is parsed as a command once more to drop leading command words. When it isn't
    // recognised as an expense, the whole trimmed text is used, so bare words such as "twelve
    // dollars for lunch" can still be read.
    const voice_grammar::ParsedCommand parsed = voice_grammar::parseCommand(spoken);
    const QString said = voice_grammar::spelledNumbersAsDigits(
        parsed.intent == VoiceIntent::addExpense ? parsed.freeText : ts::trimmedOfSpaces(spoken));
    // The locale decides whether a comma or a point is the decimal mark, so the same digits can
    // mean different amounts in different regions.
    const QList<ts::FoundAmount> amounts =
        ts::findAmounts(said, ts::decimalMarkOf(QLocale(ts::Calendar::defaultLocale())));
    if (amounts.isEmpty()) return std::nullopt;
    static const QRegularExpression money(QStringLiteral("^\\s*(dollars?|euros?|pounds?|bucks|quid|cents?)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression purpose(QStringLiteral("^\\s*(for|on)\\s+"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Only the first amount is taken out of the words; a later number stays in the title, so "12
    // dollars for 2 coffees" is titled "2 coffees".
    const ts::FoundAmount& amount = amounts.front();
    QString after = said.mid(amount.position + amount.length);
    // Both patterns are anchored to the start, so the currency word has to go first: " dollars for
    // lunch" becomes " for lunch" and then "lunch". In the other order "for" would not be at the
    // start and would stay in the title.
    after.remove(money);
    after.remove(purpose);
    // Words on either side of the amount are kept, so "lunch 12 dollars" and "12 dollars for
    // lunch" both end up as "lunch".
    const QString words = ts::trimmedOfSpaces(said.left(amount.position)) + u' ' + ts::trimmedOfSpaces(after);
    const QString title = ts::cleanOutsideText(words, noteTitleLength);
    ParsedCapture capture;
    capture.rawText = spoken;
    capture.type = CaptureType::expense;
    // An amount with no other words, such as "12 dollars", leaves nothing for a title and gets the
    // generic one.
    capture.title = ts::trimmedOfSpaces(title).isEmpty() ? QStringLiteral("Expense") : ts::trimmedOfSpaces(title);
    // No separate amount is set on the capture; the figure travels inside the text, and details
    // holds the form with spelled-out numbers turned into digits.
    capture.details = said;
    return capture;
}

// What is made without the AI when its reading fails.
CommandResult fallback(const VoiceCommandSources& s, VoiceIntent intent, const QString& spoken, bool captureLives) {
    // One reading of the clock serves the whole item, so its creation time and any time derived
    // from it agree.
    const QDateTime now = s.clock();
    const QString content = ts::cleanOutsideText(spoken);
    SecretaryManager& secretary = s.secretary();
    switch (intent) {
    case VoiceIntent::addTask: {
        SecretaryTask task;
        task.id = QUuid::createUuid();
        task.title = content;
        task.createdAt = now;
        secretary.addTask(task);
        return CommandResult::said(true, u"Task: " + content, u"I've added the task: " + content);
    }
    case VoiceIntent::addReminder: {
        SecretaryReminder reminder;
        reminder.id = QUuid::createUuid();
        reminder.title = content;
        // No time is taken from the words here, so the reminder falls 3600 seconds, one hour,
        // after the command.
        reminder.reminderDate = now.addSecs(3600);
        reminder.createdAt = now;
        secretary.addReminder(reminder);
        return CommandResult::said(true, u"Reminder: " + content, u"I've set a reminder for " + content);
    }
    case VoiceIntent::addMeeting: {
        Meeting meeting;
        meeting.id = QUuid::createUuid();
        meeting.title = content;
        // As with the reminder, the start is a fixed offset: 86400 seconds ahead, so a command
        // given at 10:00 UTC makes a meeting at 10:00 UTC the next day.
        meeting.startTime = now.addSecs(86400);
        meeting.duration = 3600;
        meeting.createdAt = now;
        secretary.addMeeting(meeting);
        return CommandResult::said(true, u"Meeting: " + content, u"I've created a meeting for " + content);
    }
    case VoiceIntent::draftEmail: {
        EmailDraft draft;
        draft.id = QUuid::createUuid();
        // The words become the subject only; the recipient and body are not filled in here.
        draft.subject = content;
        draft.createdAt = draft.updatedAt = now;
        secretary.addEmailDraft(draft);
        return CommandResult::said(true, u"Draft: " + content, QStringLiteral("Email draft created."));
    }
    case VoiceIntent::addExpense:
        // This is the one case that needs the capture service again. When captureLives is false
        // the service has been destroyed, so the expense is not even read and the failure answer
        // below is returned. A spoken text without an amount ends there too.
        if (const std::optional<ParsedCapture> expense = captureLives ? spokenExpense(spoken) : std::nullopt) {
            s.capture().execute(*expense);
            return readAnswer(intent, *expense);
        }
        return CommandResult::said(false, QStringLiteral("Couldn't parse expense"),
                                   QStringLiteral("Sorry, I couldn't parse that expense."));
    // A failed quickCapture ends here: nothing is stored, and the words are shown back.
    default:
        return CommandResult::said(false, u"Couldn't process: " + ts::cleanOutsideText(spoken),
                                   QStringLiteral("Sorry, I couldn't process that command."));
    }
}

// ---- answers ------------------------------------------------------------------------------

QString habitPercentage(const HabitTracker& habits) {
    // Cuts to a whole percent instead of rounding, so the answer can't claim 100 percent too
    // early: 199 of 200 habits is 0.995, which becomes 0.99, where rounding would give 1. Two of
    // three gives 66 percent, not 67.
    return ts::Formatters::percent(std::trunc(habits.todayCompletionFraction() * 100) / 100, 0);
}

CommandResult briefing(const VoiceCommandSources& s) {
    SecretaryManager& secretary = s.secretary();
    const qsizetype pending = secretary.pendingTaskCount();
    const qsizetype overdue = secretary.overdueTaskCount();
    const qsizetype meetings = secretary.todayMeetings().size();
    const qsizetype reminders = secretary.upcomingReminders().size();
    // Connected mail takes precedence, even when its count is 0; the smart inbox counts only when
    // there is no connection. The argument of value_or is evaluated either way, so both getters
    // are called each time.
    const int unread = s.connectedUnread().value_or(s.smartInbox().unreadCount());
    const qsizetype bills = s.lifeAdmin().upcomingBills().size();
    QString text = QStringLiteral("Here's your update. ");
    // Meetings, overdue tasks, reminders, unread items and bills are left out at zero, while
    // pending tasks, habits and water are always spoken. With no meetings, 3 pending and 1
    // overdue, the text starts "Here's your update. 3 pending tasks, 1 overdue. "
    if (meetings > 0) text += count(meetings, " meeting") + u" today. ";
    text += count(pending, " pending task");
    if (overdue > 0) text += u", " + QString::number(overdue) + u" overdue";
    text += u". ";
    if (reminders > 0) text += count(reminders, " upcoming reminder") + u". ";
    if (unread > 0) text += count(unread, " unread inbox item") + u". ";
    text += u"Habits " + habitPercentage(s.habits()) + u" complete. ";
    text += whole(s.wellness().todayWaterTotal()) + u" glasses of water. ";
    if (bills > 0) text += count(bills, " bill") + u" coming up. ";
    return answer(text);
}

CommandResult schedule(const VoiceCommandSources& s) {
    const QList<Meeting> meetings = s.secretary().todayMeetings();
    if (meetings.isEmpty())
        return CommandResult::said(true, QStringLiteral("No meetings today"),
                                   QStringLiteral("You have no meetings today."));
    QString text = count(meetings.size(), " meeting") + u" today. ";
    // The count covers all of today's meetings, but at most five are read out: seven meetings give
    // "7 meetings today. " and five titles. mid() stops at the end of a shorter list.
    for (const Meeting& meeting : meetings.mid(0, 5))
        text += meeting.title + u" at " + ts::Formatters::time(meeting.startTime, ts::TimeStyle::Short) + u". ";
    return answer(text);
}

CommandResult tasks(const VoiceCommandSources& s) {
    SecretaryManager& secretary = s.secretary();
    const QList<SecretaryTask> pending = secretary.pendingTasks();
    if (pending.isEmpty())
        return CommandResult::said(true, QStringLiteral("No pending tasks"),
                                   QStringLiteral("No pending tasks. Nice work!"));
    const qsizetype overdue = secretary.overdueTaskCount();
    QString text = count(pending.size(), " pending task") + u". ";
    if (overdue > 0) text += QString::number(overdue) + u" overdue. ";
    text += u"Top: ";
    // The first three are named in the order the secretary returns them; no sorting happens here.
    for (const SecretaryTask& task : pending.mid(0, 3)) text += task.title + u". ";
    return answer(text);
}

CommandResult habitsAnswer(const VoiceCommandSources& s) {
    const HabitTracker& habits = s.habits();
    const QList<Habit> due = habits.habitsDueToday();
    if (due.isEmpty())
        return CommandResult::said(true, QStringLiteral("No habits due"), QStringLiteral("No habits due today."));
    const QDateTime now = s.clock();
    QList<Habit> remaining;
    // The done count is derived from what remains: with 5 habits due and 2 left in this list, the
    // answer says "3 of 5 done".
    for (const Habit& habit : due)
        if (!habits.isCompleted(habit.id, now)) remaining << habit;
    QString text = u"Habits: " + habitPercentage(habits) + u". " + QString::number(due.size() - remaining.size()) +
                   u" of " + QString::number(due.size()) + u" done. ";
    if (const int streak = habits.perfectDayStreak(); streak > 0) text += u"Streak: " + count(streak, " day") + u". ";
    if (!remaining.isEmpty()) {
        text += u"Still to do: ";
        for (const Habit& habit : remaining.mid(0, 3)) text += habit.name + u". ";
    }
    return answer(text);
}

CommandResult billsAnswer(const VoiceCommandSources& s) {
    const LifeAdminAgent& admin = s.lifeAdmin();
    // The monthly figure adds bills and subscriptions and is spoken even when nothing is due.
    QString text = u"Monthly costs: " +
                   ts::Formatters::money(admin.monthlyBillsTotal() + admin.monthlySubscriptionsTotal()) + u". ";
    const qsizetype overdue = admin.overdueBills().size();
    const QList<Bill> upcoming = admin.upcomingBills();
    if (overdue > 0) text += QString::number(overdue) + u" overdue. ";
    // "All caught up!" needs both lists to be empty. With 2 overdue and none upcoming, the answer
    // stops after "2 overdue. ".
    if (!upcoming.isEmpty()) {
        text += QString::number(upcoming.size()) + u" due soon. ";
        for (const Bill& bill : upcoming.mid(0, 3))
            text += bill.name + u' ' + ts::Formatters::date(bill.dueDate, ts::DateStyle::Abbreviated) + u". ";
    } else if (overdue == 0) {
        text += u"All caught up!";
    }
    return answer(text);
}

CommandResult travelAnswer(const VoiceCommandSources& s) {
    const TravelAgent& travel = s.travel();
    // A trip in progress hides the upcoming ones.
    if (const std::optional<Trip> active = travel.activeTrip())
        return CommandResult::said(true, u"In " + active->destination,
                                   u"You're on a trip to " + active->destination + u'.');
    const QList<Trip> upcoming = travel.upcomingTrips();
    if (upcoming.isEmpty())
        return CommandResult::said(true, QStringLiteral("No trips"), QStringLiteral("No upcoming trips."));
    // The first entry is announced as the next trip, so this relies on upcomingTrips() returning
    // the earliest start first.
    const Trip& next = upcoming.first();
    // The days are counted from the travel agent's own now(), not from the clock in the sources.
    const QString days = QString::number(next.daysUntilStart(travel.now()));
    return CommandResult::said(true, u"Next: " + next.destination + u" in " + days + u'd',
                               u"Next trip: " + next.destination + u" in " + days + u" days.");
}

CommandResult inboxAnswer(const VoiceCommandSources& s) {
    const SmartInboxAgent& inbox = s.smartInbox();
    const int unread = inbox.unreadCount();
    // Items needing action and late follow-ups are mentioned only when something is unread. This
    // count comes from the smart inbox alone, so it can differ from the briefing's, which prefers
    // connected mail.
    if (unread == 0) return answer(QStringLiteral("Inbox clear!"));
    QString text = QString::number(unread) + u" unread. ";
    if (const qsizetype action = inbox.actionRequiredItems().size(); action > 0)
        text += QString::number(action) + u" need action. ";
    if (const qsizetype followUps = inbox.overdueFollowUps().size(); followUps > 0)
        text += QString::number(followUps) + u" overdue follow-ups. ";
    return answer(text);
}

CommandResult wellnessAnswer(const VoiceCommandSources& s) {
    const HealthWellnessAgent& wellness = s.wellness();
    const int score = wellness.wellnessScore();
    // A score below 1 stands for no record and is spoken as such, not as 0 out of 100. An average
    // sleep of 0 is likewise left out below.
    QString text = u"Wellness score: " +
                   (score >= 1 ? QString::number(score) + u" out of 100" : QStringLiteral("not recorded yet")) + u". ";
    text += u"Water: " + whole(wellness.todayWaterTotal()) + u" of " + whole(wellness.dailyWaterGoal()) + u" glasses. ";
    if (const double sleep = wellness.averageSleep7(); sleep > 0)
        text += u"Sleep average: " + QString::asprintf("%.1f", sleep) + u" hours. ";
    if (const std::optional<MoodEntry> mood = wellness.todaysMood())
        text += u"Mood: " + ts::displayText(mood->mood) + u". Energy: " + ts::displayText(mood->energy) + u". ";
    return answer(text);
}

}  // namespace

bool readsWithAI(VoiceIntent intent) {
    switch (intent) {
    case VoiceIntent::addTask:
    case VoiceIntent::addReminder:
    case VoiceIntent::addMeeting:
    case VoiceIntent::draftEmail:
    case VoiceIntent::addExpense:
    case VoiceIntent::quickCapture: return true;
    default: return false;
    }
}

// The parameters are taken by value because the coroutine suspends while parsing, and references
// to the caller's objects could dangle by the time it resumes.
QCoro::Task<CommandResult> aiReading(VoiceCommandSources sources, VoiceIntent intent, QString content) {
    QuickCaptureService* service = &sources.capture();
    // The service can be destroyed during the wait. The guard then becomes null, while the raw
    // pointer beside it would still hold the old address, so the guard has to be checked before
    // that pointer is used again.
    QPointer<QuickCaptureService> guard(service);
    // Spoken amounts ("twelve dollars") are read in digits.
    const QString said = intent == VoiceIntent::addExpense ? voice_grammar::spelledNumbersAsDigits(content) : content;
    // The prefix is added after the cleaning, so the readingCharacters argument applies to the
    // spoken words alone.
    const QString text = readingPrefix(intent) + ts::cleanOutsideText(said, readingCharacters);
    std::optional<ParsedCapture> parsed;
    try {
        auto reading = service->parse(text);
        parsed = co_await std::move(reading);
    } catch (...) {
        // The reading's error is neither shown nor spoken: the fallback answers.
    }
    // Even a successful reading is dropped when the service is gone, because nothing is left to
    // carry it out. The fallback gets the original content, without the prefix or the digit
    // conversion, and is told whether the service still exists.
    if (!parsed || !guard) co_return fallback(sources, intent, content, bool(guard));
    // The title comes back from the parser as outside text. It is cleaned before execute, so the
    // stored item and the spoken answer use the same title.
    parsed->title = ts::cleanOutsideText(parsed->title);
    service->execute(*parsed);
    co_return readAnswer(intent, *parsed);
}

// The full words are kept as the content; only the title is cleaned and held to noteTitleLength.
CommandResult addNote(const VoiceCommandSources& s, const QString& content) {
    const QDateTime now = s.clock();
    QuickNote note;
    note.id = QUuid::createUuid();
    note.title = ts::cleanOutsideText(content, noteTitleLength);
    note.content = content;
    note.createdAt = note.updatedAt = now;
    s.secretary().addNote(note);
    return CommandResult::said(true, QStringLiteral("Note saved"), QStringLiteral("Note saved."));
}

CommandResult logHabit(const VoiceCommandSources& s, const QString& content) {
    HabitTracker& habits = s.habits();
    const QDateTime now = s.clock();
    const QString query = content.toLower();
    const QList<Habit> active = habits.activeHabits();
    auto named = std::find_if(active.cbegin(), active.cend(),
                              [&](const Habit& habit) { return query.contains(habit.name.toLower()); });
    std::optional<Habit> habit;
    if (named != active.cend()) {
        habit = *named;
    } else {
        // With no name recognised, the first habit due today that is still open is taken as the
        // one meant. The command fails only when none is open.
        const QList<Habit> due = habits.habitsDueToday();
        auto open =
            std::find_if(due.cbegin(), due.cend(), [&](const Habit& h) { return !habits.isCompleted(h.id, now); });
        if (open == due.cend())
            return CommandResult::said(false, QStringLiteral("No matching habit"),
                                       QStringLiteral("I couldn't find that habit. Try saying its name."));
        habit = *open;
    }
    // Toggling a completed habit would undo it, so the check makes a repeated command harmless:
    // the habit stays done and the streak is read out again.
    if (!habits.isCompleted(habit->id, now)) habits.toggleCompletion(habit->id, now);
    // Read after the toggle, so the streak reflects today's completion.
    const QString streak = QString::number(habits.currentStreak(habit->id));
    const QString message = habit->name + u" done (streak " + streak + u')';
    if (named != active.cend())
        return CommandResult::said(true, message,
                                   u"Great! " + habit->name + u" completed. Streak: " + streak + u" days.");
    return CommandResult::said(true, message, u"Completed " + habit->name + u". Streak: " + streak + u" days.");
}

CommandResult logMood(const VoiceCommandSources& s, const QString& content) {
    struct Group {
        std::initializer_list<const char*> words;
        MoodLevel mood;
        WellnessEnergyLevel energy;
    };
    // The order of the groups decides mixed phrases, because the first group with a matching word
    // wins: "good but tired" is logged as good with moderate energy, as that group comes before
    // the one holding "tired". Matching looks for the word anywhere in the text.
    static const Group groups[]{
        {{"great", "amazing", "fantastic"}, MoodLevel::great, WellnessEnergyLevel::high},
        {{"good", "happy", "well"}, MoodLevel::good, WellnessEnergyLevel::moderate},
        {{"okay", "fine", "alright"}, MoodLevel::okay, WellnessEnergyLevel::moderate},
        {{"low", "sad", "tired"}, MoodLevel::low, WellnessEnergyLevel::low},
        {{"bad", "terrible", "stressed"}, MoodLevel::bad, WellnessEnergyLevel::depleted},
    };
    const QString lower = content.toLower();
    MoodEntry entry;
    // When no group matches, the entry keeps the mood and energy that a new MoodEntry starts with,
    // and it is still logged with the spoken words as its notes.
    for (const Group& group : groups) {
        if (std::none_of(group.words.begin(), group.words.end(),
                         [&](const char* word) { return lower.contains(QLatin1String(word)); }))
            continue;
        entry.mood = group.mood;
        entry.energy = group.energy;
        break;
    }
    entry.id = QUuid::createUuid();
    entry.notes = content;
    entry.date = s.clock();
    s.wellness().addMoodEntry(entry);
    const QString mood = ts::displayText(entry.mood);
    return CommandResult::said(true, u"Mood: " + mood,
                               u"Mood logged as " + mood + u" with " + ts::displayText(entry.energy) + u" energy.");
}

CommandResult logWater(const VoiceCommandSources& s, const std::optional<QString>& amount) {
    // A missing amount and one that can't be read as a number both count as one glass.
    const double glasses = amount ? ts::parseDouble(*amount).value_or(1) : 1;
    // A negative amount would lower the day's total, and a huge one is no drink.
    if (glasses < 0 || glasses > maximumGlasses)
        return CommandResult::said(false, QStringLiteral("Water amount must be 0 to 50 glasses"));
    HealthWellnessAgent& wellness = s.wellness();
    if (!wellness.logWater(glasses)) return CommandResult::said(false, QStringLiteral("The water log was not stored"));
    // Both figures are read after the write, so the total includes the glasses just logged.
    const QString total = whole(wellness.todayWaterTotal());
    const QString goal = whole(wellness.dailyWaterGoal());
    return CommandResult::said(true, u"Water: " + total + u'/' + goal,
                               u"Logged " + QString::number(qint64(glasses)) + u" glass" +
                                   (glasses > 1 ? QStringLiteral("es") : QString()) + u". " + total + u" of " + goal +
                                   u" today.");
}

// These are the intents that statusAnswer has a builder for. The two switches must change
// together: an intent added only here would get the wellness answer.
bool isStatusAnswer(VoiceIntent intent) {
    switch (intent) {
    case VoiceIntent::getBriefing:
    case VoiceIntent::checkSchedule:
    case VoiceIntent::checkTasks:
    case VoiceIntent::checkHabits:
    case VoiceIntent::checkBills:
    case VoiceIntent::checkTravel:
    case VoiceIntent::checkInbox:
    case VoiceIntent::wellnessCheck: return true;
    default: return false;
    }
}

CommandResult statusAnswer(const VoiceCommandSources& s, VoiceIntent intent) {
    switch (intent) {
    case VoiceIntent::getBriefing: return briefing(s);
    case VoiceIntent::checkSchedule: return schedule(s);
    case VoiceIntent::checkTasks: return tasks(s);
    case VoiceIntent::checkHabits: return habitsAnswer(s);
    case VoiceIntent::checkBills: return billsAnswer(s);
    case VoiceIntent::checkTravel: return travelAnswer(s);
    case VoiceIntent::checkInbox: return inboxAnswer(s);
    // Stands for wellnessCheck, but catches every other intent as well, so callers should ask
    // isStatusAnswer first.
    default: return wellnessAnswer(s);
    }
}

}  // namespace voice_executor
