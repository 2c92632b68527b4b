/*
 * Turns short typed or spoken requests into stored records, or into one line of text that reads
 * the day out. registerCaptureIntents fills unset sources with the application's shared stores,
 * then gives the registry one handler per intent, each holding its own copy of those sources. A
 * logging handler builds a record from the arguments and passes it to a store, while a read-out
 * handler runs a plain function over the stores and returns its text as the result. Only
 * quickCapture suspends; the other handlers finish their work before their task is made. The
 * shortcut table is separate constant data that refers to intents by name.
 */
#include "Tessaly/Capture/CaptureIntents.h"

#include "System/Foundation/Errors.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Capture/QuickCaptureService.h"
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Documents/WorkSignal.h"
#include "Tessaly/Life/HabitTracker.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/LifeAnalyzer.h"
#include "Tessaly/Life/SmartInboxAgent.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <cmath>

using ts::intents::Arguments;
using ts::intents::Definition;
using ts::intents::Parameter;
using ts::intents::Result;

namespace capture_intents {

// Delegates to quick capture's own word table, so a priority word means the same in add-task as in
// a captured sentence.
TaskPriority priority(const QString& word) { return QuickCaptureService::taskPriority(word); }

// Matches by substring and ignores case, so a whole sentence works as well as a single word. The
// first row with a hit decides, whatever the word order: "tired but happy" gives good and
// moderate, because the happy row is tried before the tired one. Text that hits no row, including
// "okay" and empty text, gets the fallback of okay and moderate.
std::pair<MoodLevel, WellnessEnergyLevel> mood(const QString& text) {
    struct Row {
        QStringList words;
        MoodLevel mood;
        WellnessEnergyLevel energy;
    };
    // Row order is part of the result: moving a row changes the answer for text that holds words
    // from two rows. The words must stay lower case, since they are compared with lowered text.
    static const QList<Row> rows{
        {{QStringLiteral("great"), QStringLiteral("amazing")}, MoodLevel::great, WellnessEnergyLevel::high},
        {{QStringLiteral("good"), QStringLiteral("happy")}, MoodLevel::good, WellnessEnergyLevel::moderate},
        {{QStringLiteral("low"), QStringLiteral("sad"), QStringLiteral("tired")},
         MoodLevel::low,
         WellnessEnergyLevel::low},
        {{QStringLiteral("bad"), QStringLiteral("terrible")}, MoodLevel::bad, WellnessEnergyLevel::depleted},
    };
    const QString lower = text.toLower();
    for (const Row& row : rows)
        for (const QString& word : row.words)
            if (lower.contains(word)) return {row.mood, row.energy};
    return {MoodLevel::okay, WellnessEnergyLevel::moderate};
}

namespace {
// Zero takes the "s" too: "0 pending tasks", "1 pending task".
QString plural(qsizetype n) { return n == 1 ? QString() : QStringLiteral("s"); }
// Rounds to the nearest whole number, unlike habitPercentage, which cuts.
QString whole(double value) { return QString::asprintf("%.0f", value); }
}  // namespace

// Cuts before formatting so that the formatter has nothing left to round up. With 2 of 3 done,
// 0.6667 × 100 is cut to 66 and goes on as 0.66, giving "66%" and not 67. Likewise 0.995 reads
// 99%, so an unfinished day does not show as 100%.
QString habitPercentage(const HabitTracker& habits) {
    const double cut = std::trunc(habits.todayCompletionFraction() * 100) / 100;
    return ts::Formatters::percent(cut, 0);
}

// Pending tasks, habits and water are always told, even at zero; meetings, overdue tasks and
// unread mail appear only above zero. One meeting, three pending tasks with one overdue, two
// glasses and four unread give "1 meeting today. 3 pending tasks (1 overdue). Habits 66% complete.
// 2 glasses of water. 4 unread. " when the habits stand at 66%.
QString briefing(SecretaryManager& secretary, const HabitTracker& habits, const HealthWellnessAgent& wellness,
                 int unread) {
    const qsizetype pending = secretary.pendingTaskCount();
    const qsizetype overdue = secretary.overdueTaskCount();
    const qsizetype meetings = secretary.todayMeetings().size();
    QString text;
    if (meetings > 0) text += QString::number(meetings) + QStringLiteral(" meeting") + plural(meetings) + u" today. ";
    text += QString::number(pending) + QStringLiteral(" pending task") + plural(pending);
    if (overdue > 0) text += QStringLiteral(" (") + QString::number(overdue) + QStringLiteral(" overdue)");
    // Closes the sentence here, after the optional bracket, so it ends the same way with or
    // without overdue tasks.
    text += QStringLiteral(". ");
    text += QStringLiteral("Habits ") + habitPercentage(habits) + QStringLiteral(" complete. ");
    text += whole(wellness.todayWaterTotal()) + QStringLiteral(" glasses of water. ");
    if (unread > 0) text += QString::number(unread) + QStringLiteral(" unread. ");
    return text;
}

QString schedule(SecretaryManager& secretary) {
    const QList<Meeting> meetings = secretary.todayMeetings();
    if (meetings.isEmpty()) return QStringLiteral("No meetings scheduled for today.");
    QString text = QString::number(meetings.size()) + QStringLiteral(" meeting") + plural(meetings.size()) +
                   QStringLiteral(" today: ");
    // The count above covers the whole day, but at most five meetings are named, in the order the
    // secretary returns them: seven meetings read "7 meetings today: " and then five titles. With
    // fewer than five, mid returns what there is.
    for (const Meeting& m : meetings.mid(0, 5))
        text += m.title + QStringLiteral(" at ") + ts::Formatters::time(m.startTime, ts::TimeStyle::Short) +
                QStringLiteral(". ");
    return text;
}

// The scores are used only when there are no titles, so a caller that has titles may pass any
// pair. Otherwise the first three titles are numbered from 1 and joined with spaces: "1. Pay rent.
// 2. Call Sam."
QString attention(const QStringList& titles, std::pair<int, int> scores) {
    if (titles.isEmpty())
        return QStringLiteral("Nothing urgent. Work health is %1 and your life score is %2.")
            .arg(scores.first)
            .arg(scores.second);
    QStringList pieces;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, titles.size()); ++i)
        pieces << QString::number(i + 1) + QStringLiteral(". ") + titles[i] + u'.';
    return pieces.join(u' ');
}

// Splits the habits due today by whether they are completed at the given time. The "done" figure
// counts all due habits, while at most three of the remaining ones are named: with five due and
// one done it says "1/5 done." and names three of the other four. An empty list returns early, so
// "0/0 done" is never produced.
QString habitsReport(const HabitTracker& habits, const QDateTime& now) {
    const QList<Habit> due = habits.habitsDueToday();
    if (due.isEmpty()) return QStringLiteral("No habits due today.");
    QList<Habit> remaining;
    qsizetype done = 0;
    for (const Habit& habit : due) {
        if (habits.isCompleted(habit.id, now))
            ++done;
        else
            remaining << habit;
    }
    QString text = habitPercentage(habits) + QStringLiteral(" complete. ") + QString::number(done) + u'/' +
                   QString::number(due.size()) + QStringLiteral(" done. ");
    if (!remaining.isEmpty()) {
        text += QStringLiteral("Remaining: ");
        for (const Habit& habit : remaining.mid(0, 3)) text += habit.name + QStringLiteral(", ");
    }
    return text;
}

QString bills(const LifeAdminAgent& admin) {
    QString text = QStringLiteral("Monthly costs: ") +
                   ts::Formatters::money(admin.monthlyBillsTotal() + admin.monthlySubscriptionsTotal()) +
                   QStringLiteral(". ");
    const qsizetype overdue = admin.overdueBills().size();
    const qsizetype soon = admin.upcomingBills().size();
    if (overdue > 0) text += QString::number(overdue) + QStringLiteral(" overdue. ");
    // The else belongs to the "due soon" test, so "All caught up!" needs both counts to be zero.
    // Two overdue bills and none soon give only "2 overdue. " after the costs.
    if (soon > 0)
        text += QString::number(soon) + QStringLiteral(" due soon. ");
    else if (overdue == 0)
        text += QStringLiteral("All caught up!");
    return text;
}

// A score below 1 is read as no data and shown as "not recorded" rather than "0/100". The mood
// sentence is left out altogether when today has no entry.
QString wellnessReport(const HealthWellnessAgent& wellness) {
    const int score = wellness.wellnessScore();
    QString text = QStringLiteral("Wellness score: ") +
                   (score >= 1 ? QString::number(score) + QStringLiteral("/100") : QStringLiteral("not recorded")) +
                   QStringLiteral(". ");
    text += QStringLiteral("Water: ") + whole(wellness.todayWaterTotal()) + u'/' + whole(wellness.dailyWaterGoal()) +
            QStringLiteral(". ");
    if (const std::optional<MoodEntry> mood = wellness.todaysMood())
        text += QStringLiteral("Mood: ") + ts::displayText(mood->mood) + QStringLiteral(". ");
    return text;
}

}  // namespace capture_intents

namespace {

using namespace capture_intents;

// Fills only the unset entries, so a caller can replace one store and keep the rest. Afterwards
// every entry can be called without a check; calling an empty std::function would throw. The
// defaults look up the shared objects when an intent runs, not at registration.
CaptureIntentSources withDefaults(CaptureIntentSources s) {
    if (!s.secretary) s.secretary = []() -> SecretaryManager& { return SecretaryManager::shared(); };
    if (!s.capture) s.capture = []() -> QuickCaptureService& { return QuickCaptureService::shared(); };
    if (!s.habits) s.habits = []() -> HabitTracker& { return HabitTracker::shared(); };
    if (!s.wellness) s.wellness = []() -> HealthWellnessAgent& { return HealthWellnessAgent::shared(); };
    if (!s.lifeAdmin) s.lifeAdmin = []() -> LifeAdminAgent& { return LifeAdminAgent::shared(); };
    // Any connection at all makes the hub's digest the source, even if its unread count is zero;
    // the two inboxes are never added together.
    if (!s.unreadMail)
        s.unreadMail = [] {
            const ConnectionsHub& hub = ConnectionsHub::shared();
            return hub.hasAnyConnection() ? hub.emailDigest().unread : SmartInboxAgent::shared().unreadCount();
        };
    // The refresh comes before the items are read, so the titles reflect the current stores. The
    // default scores below depend on this step having run.
    if (!s.attentionTitles)
        s.attentionTitles = [] {
            TessalyIntelligenceHub& hub = TessalyIntelligenceHub::shared();
            hub.refresh(true);
            QStringList titles;
            for (const AttentionItem& item : hub.attentionItems()) titles << item.title;
            return titles;
        };
    // Does not refresh the hub itself but reads what the last refresh left. In needs-attention the
    // titles are fetched first, so with both defaults in place the two agree. If only
    // attentionTitles is replaced, these scores are as old as the hub's last refresh.
    if (!s.scores)
        s.scores = [] {
            const TessalyIntelligenceHub& hub = TessalyIntelligenceHub::shared();
            const int life =
                LifeAnalyzer::totalScore(LifeAnalyzer::pillarScores(hub.lifeSnapshot(), hub.lifeSignals()));
            return std::pair<int, int>{workHealthScore(hub.workSignals()), life};
        };
    if (!s.clock) s.clock = [] { return QDateTime::currentDateTimeUtc(); };
    return s;
}

// The name must match the one given to the Parameter in registerCaptureIntents, letter for letter;
// the compiler does not tie the two together.
QString text(const Arguments& arguments, const char* name) {
    return arguments.value(QString::fromLatin1(name)).toString();
}

// The identifier and creation time are set here, the time from the sources' clock, so a supplied
// clock fixes it.
Result addTask(const CaptureIntentSources& s, const Arguments& arguments) {
    SecretaryTask task;
    task.id = QUuid::createUuid();
    task.title = text(arguments, "taskDescription");
    task.priority = priority(text(arguments, "priority"));
    task.createdAt = s.clock();
    s.secretary().addTask(task);
    return Result::done(QStringLiteral("Task added: ") + task.title);
}

Result setReminder(const CaptureIntentSources& s, const Arguments& arguments) {
    // The parameter's range keeps minutes × 60 far inside 64 bits and never in the past.
    const qint64 minutes = arguments.value(QStringLiteral("minutesFromNow")).toLongLong();
    // The clock is read once, so the due time and the creation time lie exactly the requested
    // minutes apart: 60 minutes is 3600 seconds. Zero is allowed and makes the reminder due at its
    // creation time.
    const QDateTime now = s.clock();
    SecretaryReminder reminder;
    reminder.id = QUuid::createUuid();
    reminder.title = text(arguments, "reminderText");
    reminder.reminderDate = now.addSecs(minutes * 60);
    reminder.createdAt = now;
    s.secretary().addReminder(reminder);
    return Result::done(QStringLiteral("Reminder set: %1 in %2 minutes").arg(reminder.title).arg(minutes));
}

// Both parameters are taken by value because the coroutine can suspend while parsing; the frame
// then owns them, and references to the handler's arguments could dangle. The service is held by
// pointer across that wait, so it must outlive the task.
QCoro::Task<Result> quickCapture(CaptureIntentSources s, QString sentence) {
    QuickCaptureService* service = &s.capture();
    ParsedCapture parsed;
    try {
        auto reading = service->parse(sentence);
        parsed = co_await std::move(reading);
    } catch (...) {
        // The description has to be made inside the handler, where current_exception still refers
        // to the parse error. Returning here also means that nothing is executed for a sentence
        // that could not be parsed.
        co_return Result::failed(ts::errorDescription(std::current_exception()));
    }
    service->execute(parsed);
    co_return Result::done(ts::displayText(parsed.type) + QStringLiteral(" created: ") + parsed.title);
}

Result logWater(const CaptureIntentSources& s, const Arguments& arguments) {
    const qint64 glasses = arguments.value(QStringLiteral("glasses")).toLongLong();
    HealthWellnessAgent& wellness = s.wellness();
    // The store's answer is checked before any total is read, so a refused entry is reported as a
    // failure and not as logged. The totals below are read after the write and include it: 2
    // glasses on top of 3, with a goal of 8, give "Logged 2 glasses. Today: 5/8".
    if (!wellness.logWater(double(glasses))) return Result::failed(QStringLiteral("the water log was not stored"));
    return Result::done(QStringLiteral("Logged %1 glass%2. Today: %3/%4")
                            .arg(glasses)
                            .arg(glasses == 1 ? QString() : QStringLiteral("es"))
                            .arg(QString::asprintf("%.0f", wellness.todayWaterTotal()),
                                 QString::asprintf("%.0f", wellness.dailyWaterGoal())));
}

// The words as given are kept in the notes beside the levels derived from them, so "bad" is stored
// with mood bad, energy depleted and the note "bad".
Result logMood(const CaptureIntentSources& s, const Arguments& arguments) {
    const QString said = text(arguments, "moodText");
    const auto [level, energy] = mood(said);
    MoodEntry entry;
    entry.mood = level;
    entry.energy = energy;
    entry.notes = said;
    entry.date = s.clock();
    s.wellness().addMoodEntry(entry);
    return Result::done(
        QStringLiteral("Mood logged: %1, energy: %2").arg(ts::displayText(level), ts::displayText(energy)));
}

// A read-out: no parameters; its text is the dialog.
void addReadOut(ts::intents::Registry& registry, const QString& name, const QString& title,
                std::function<QString()> read) {
    // The outer lambda is not a coroutine: it calls read at once, on each run of the intent, and
    // passes the finished text by value to the inner one. The inner lambda has no captures on
    // purpose of lifetime: a coroutine's captures live in the lambda object, which here is a
    // temporary that is gone after this statement.
    registry.add(Definition{name, title, {}, {}}, [read](Arguments) -> QCoro::Task<Result> {
        return [](QString text) -> QCoro::Task<Result> { co_return Result::done(std::move(text)); }(read());
    });
}

}  // namespace

// Each handler copies the completed sources, so the caller's struct need not live on. The objects
// those sources return by reference must, for as long as the registry can run an intent.
void registerCaptureIntents(ts::intents::Registry& registry, CaptureIntentSources given) {
    const CaptureIntentSources s = withDefaults(std::move(given));
    // Wraps a ready result as a task. The work, such as addTask, has already run as the argument
    // when this starts. It captures nothing and takes the result by value, so the task does not
    // depend on this lambda's lifetime.
    const auto done = [](Result result) -> QCoro::Task<Result> { co_return result; };
    registry.add(Definition{QStringLiteral("add-task"),
                            QStringLiteral("Add Task"),
                            {},
                            {Parameter::text(QStringLiteral("taskDescription"), QStringLiteral("Task Description"),
                                             std::nullopt, maximumTextLength),
                             Parameter::choice(QStringLiteral("priority"), QStringLiteral("Priority"),
                                               {QStringLiteral("urgent"), QStringLiteral("high"),
                                                QStringLiteral("medium"), QStringLiteral("low")},
                                               QStringLiteral("medium"))}},
                 [s, done](Arguments a) { return done(addTask(s, a)); });
    // The upper limit bounds the product in setReminder to 525600 × 60 = 31,536,000 seconds.
    registry.add(Definition{QStringLiteral("set-reminder"),
                            QStringLiteral("Set Reminder"),
                            {},
                            {Parameter::text(QStringLiteral("reminderText"), QStringLiteral("Reminder"), std::nullopt,
                                             maximumTextLength),
                             Parameter::integer(QStringLiteral("minutesFromNow"), QStringLiteral("Minutes from now"),
                                                60, 0, maximumMinutes)}},
                 [s, done](Arguments a) { return done(setReminder(s, a)); });
    // The sentence is taken out of the arguments before the coroutine is entered, so only the
    // string and the sources need to be kept while it waits.
    registry.add(Definition{QStringLiteral("quick-capture"),
                            QStringLiteral("Quick Capture"),
                            {},
                            {Parameter::text(QStringLiteral("captureText"), QStringLiteral("What to capture"),
                                             std::nullopt, maximumCaptureLength)}},
                 [s](Arguments a) { return quickCapture(s, text(a, "captureText")); });
    registry.add(
        Definition{QStringLiteral("log-water"),
                   QStringLiteral("Log Water"),
                   {},
                   {Parameter::integer(QStringLiteral("glasses"), QStringLiteral("Glasses"), 1, 0, maximumGlasses)}},
        [s, done](Arguments a) { return done(logWater(s, a)); });
    // Four of these choices have a row in mood; "okay" has none and reaches its meaning through
    // the fallback there. A new choice needs a row too, or it is logged as okay.
    registry.add(
        Definition{QStringLiteral("log-mood"),
                   QStringLiteral("Log Mood"),
                   {},
                   {Parameter::choice(QStringLiteral("moodText"), QStringLiteral("Mood (great/good/okay/low/bad)"),
                                      {QStringLiteral("great"), QStringLiteral("good"), QStringLiteral("okay"),
                                       QStringLiteral("low"), QStringLiteral("bad")})}},
        [s, done](Arguments a) { return done(logMood(s, a)); });
    addReadOut(registry, QStringLiteral("get-briefing"), QStringLiteral("Get My Briefing"),
               [s] { return briefing(s.secretary(), s.habits(), s.wellness(), s.unreadMail()); });
    addReadOut(registry, QStringLiteral("check-schedule"), QStringLiteral("Check My Schedule"),
               [s] { return schedule(s.secretary()); });
    // The titles must be fetched before the scores, because the default titles source refreshes
    // the hub that the default scores read. With titles present the scores are not computed, and
    // the zero pair passed instead is ignored by attention.
    addReadOut(registry, QStringLiteral("needs-attention"), QStringLiteral("What Needs My Attention"), [s] {
        const QStringList titles = s.attentionTitles();
        return attention(titles, titles.isEmpty() ? s.scores() : std::pair<int, int>{});
    });
    addReadOut(registry, QStringLiteral("check-habits"), QStringLiteral("Check Habits"),
               [s] { return habitsReport(s.habits(), s.clock()); });
    addReadOut(registry, QStringLiteral("check-bills"), QStringLiteral("Check Bills"),
               [s] { return bills(s.lifeAdmin()); });
    addReadOut(registry, QStringLiteral("wellness-check"), QStringLiteral("Wellness Check"),
               [s] { return wellnessReport(s.wellness()); });
}

// Built on first use and kept for the life of the program, so the returned reference stays valid.
// The intent strings must equal registered names. Two of them, plan-my-day and start-focus, are
// not among those registerCaptureIntents adds, while check-habits, check-bills and wellness-check
// are added there but have no shortcut.
const QList<CaptureShortcut>& captureShortcuts() {
    static const QList<CaptureShortcut> shortcuts = [] {
        // Appends the application name to each start, which must therefore end in a space: "Log
        // water in " becomes "Log water in Tessaly".
        const auto phrases = [](std::initializer_list<const char*> starts) {
            QStringList out;
            for (const char* start : starts) out << QString::fromUtf8(start) + QStringLiteral("Tessaly");
            return out;
        };
        return QList<CaptureShortcut>{
            {QStringLiteral("get-briefing"),
             phrases({"Get my briefing in ", "What's my day like in ", "Give me an update from ", "Daily summary in "}),
             QStringLiteral("Get Briefing"), QStringLiteral("newspaper.fill")},
            {QStringLiteral("needs-attention"), phrases({"What needs my attention in ", "What should I focus on in "}),
             QStringLiteral("Needs Attention"), QStringLiteral("exclamationmark.bubble.fill")},
            {QStringLiteral("add-task"), phrases({"Add a task in ", "Create a task in ", "New task in "}),
             QStringLiteral("Add Task"), QStringLiteral("checkmark.circle.fill")},
            {QStringLiteral("set-reminder"), phrases({"Set a reminder in ", "Remind me in "}),
             QStringLiteral("Set Reminder"), QStringLiteral("bell.fill")},
            {QStringLiteral("quick-capture"), phrases({"Quick capture in ", "Capture this in "}),
             QStringLiteral("Quick Capture"), QStringLiteral("mic.fill")},
            {QStringLiteral("check-schedule"), phrases({"Check my schedule in ", "What meetings do I have in "}),
             QStringLiteral("Check Schedule"), QStringLiteral("calendar")},
            {QStringLiteral("log-water"), phrases({"Log water in ", "I drank water in "}), QStringLiteral("Log Water"),
             QStringLiteral("drop.fill")},
            {QStringLiteral("log-mood"), phrases({"Log my mood in ", "How I'm feeling in "}),
             QStringLiteral("Log Mood"), QStringLiteral("face.smiling")},
            {QStringLiteral("plan-my-day"), phrases({"Plan my day in ", "What's my plan in "}),
             QStringLiteral("Plan My Day"), QStringLiteral("calendar.day.timeline.leading")},
            {QStringLiteral("start-focus"), phrases({"Start focus in ", "Start a focus session in "}),
             QStringLiteral("Start Focus"), QStringLiteral("brain.head.profile")},
        };
    }();
    return shortcuts;
}

// Prints one line per shortcut, then its phrases indented below it, in table order. For log-water
// that is the name, "Log Water" in quotes and "symbol: drop.fill", followed by two phrase lines.
QString shortcutListing() {
    QString out;
    for (const CaptureShortcut& shortcut : captureShortcuts()) {
        out += shortcut.intent + QStringLiteral("  \"") + shortcut.shortTitle + QStringLiteral("\"  symbol: ") +
               shortcut.symbol + u'\n';
        for (const QString& phrase : shortcut.phrases) out += QStringLiteral("    phrase: \"") + phrase + u"\"\n";
    }
    return out;
}
