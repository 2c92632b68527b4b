/*
 * Gathers the user's own data as plain text for an assistant question, and judges from a message's
 * wording whether it asks for a new item or a web search. The register functions give a builder
 * named areas, each with keywords and a callback; areasFor() turns a question and a skill into
 * area keys, and build() runs those areas' callbacks and joins their text. Registration has to
 * come first, because areasFor() returns registered keys only, and its order decides which areas
 * win when the limit is reached. The callbacks read their stores when build() runs, so the text
 * shows the data of that moment.
 */
#include "Tessaly/Assistant/AssistantContext.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Assistant/AssistantRecords.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

QString when(const QDateTime& date) {
    return ts::Formatters::dateTime(date, ts::DateStyle::Abbreviated, ts::TimeStyle::Short);
}

// Used when neither the skill nor the words of the question select an area. These strings must
// equal the registered keys, since take() silently drops a key it doesn't know.
const QStringList& defaultAreas() {
    static const QStringList areas{QStringLiteral("tasks"), QStringLiteral("reminders"), QStringLiteral("meetings")};
    return areas;
}

}  // namespace

// Created on first use and never deleted, so the areas and their callbacks stay usable while other
// statics are destroyed at exit.
AssistantContextBuilder& AssistantContextBuilder::shared() {
    static auto* instance = new AssistantContextBuilder;
    return *instance;
}

// Keys stay unique: registering a key again replaces the area in place, so it keeps its position
// and with it its rank in areasFor(). A new key goes to the end.
void AssistantContextBuilder::registerArea(AssistantContextArea area) {
    for (auto& existing : m_areas)
        if (existing.key == area.key) {
            existing = std::move(area);
            return;
        }
    m_areas.append(std::move(area));
}

QStringList AssistantContextBuilder::registeredKeys() const {
    QStringList keys;
    for (const auto& a : m_areas) keys << a.key;
    return keys;
}

// Fills the list in order of preference: the skill's own areas, then areas whose keywords occur,
// in registration order. With no skill areas, "What's overdue today?" gives tasks through
// "overdue", then reminders and meetings through "today", if registered in that order and the
// limit allows.
QStringList AssistantContextBuilder::areasFor(const QString& question, const AssistantSkill& skill) const {
    // Apostrophes and hyphens count as parts of a word, so "to-do" and "e-mail" reach the keyword
    // test whole; splitting at the hyphen would leave those keywords unmatched.
    static const QRegularExpression wordSplit(QStringLiteral("[^\\w'-]+"));
    const QStringList words = question.toLower().split(wordSplit, Qt::SkipEmptyParts);
    const QStringList registered = registeredKeys();
    QStringList chosen;
    // Every choice except the last fallback goes through here, which keeps the limit, drops
    // unregistered keys and prevents duplicates. Once the list is full, later candidates are
    // ignored rather than replacing earlier ones.
    const auto take = [&](const QString& key) {
        if (chosen.size() < kMaximumAreas && registered.contains(key) && !chosen.contains(key)) chosen << key;
    };
    for (const QString& key : skill.areas) take(key);
    for (const auto& area : m_areas) {
        const bool called = std::any_of(area.keywords.begin(), area.keywords.end(), [&](const QString& keyword) {
            // Keywords match as prefixes of lower-cased words, so they must be lower case and may
            // be stems: "priorit" finds both "priority" and "priorities". A match inside a word
            // doesn't count, so "mail" doesn't find "email".
            return std::any_of(words.begin(), words.end(), [&](const QString& w) { return w.startsWith(keyword); });
        });
        if (called) take(area.key);
    }
    if (chosen.isEmpty())
        for (const QString& key : defaultAreas()) take(key);
    // Reached when none of the default areas is registered either. The result is empty only if the
    // builder has no areas at all.
    if (chosen.isEmpty() && !registered.isEmpty()) chosen << registered.first();
    return chosen;
}

// The blocks follow the order of `areas`, after a line with the current time that is present even
// when no area is given. Unknown keys, areas without a callback and blank blocks add nothing. The
// same `now` goes to each callback, so "overdue" and the date ranges agree with that first line.
QString AssistantContextBuilder::build(const QStringList& areas, const QDateTime& now) const {
    QStringList blocks{QStringLiteral("Now: ") +
                       ts::Formatters::dateTime(now, ts::DateStyle::Complete, ts::TimeStyle::Short)};
    for (const QString& key : areas)
        for (const auto& area : m_areas)
            if (area.key == key && area.block) {
                const QString block = area.block(now).trimmed();
                if (!block.isEmpty()) blocks << block;
            }
    return blocks.join(QStringLiteral("\n\n"));
}

// Keys without a wording of their own are returned as they are, so "tasks" stays "tasks".
QString AssistantContextBuilder::label(const QString& area) {
    if (area == u"attention") return QStringLiteral("what needs attention");
    if (area == u"connections") return QStringLiteral("inbox");
    if (area == u"plan") return QStringLiteral("today's plan");
    return area;
}

// The callbacks keep plain pointers to both stores, which must therefore outlive the builder's use
// of these areas.
void registerSecretaryContextAreas(AssistantContextBuilder& builder, SecretaryManager& secretary,
                                   ExpenseTracker& expenses) {
    SecretaryManager* s = &secretary;
    ExpenseTracker* e = &expenses;
    builder.registerArea(
        {QStringLiteral("tasks"),
         {QStringLiteral("task"), QStringLiteral("todo"), QStringLiteral("to-do"), QStringLiteral("overdue"),
          QStringLiteral("deadline"), QStringLiteral("due"), QStringLiteral("finish"), QStringLiteral("priorit"),
          QStringLiteral("clear"), QStringLiteral("plan"), QStringLiteral("work")},
         [s](const QDateTime& now) {
             // The number in the heading comes from a separate count, not from the lines below it,
             // as the list is requested with a limit of 20.
             QStringList lines{QStringLiteral("OPEN TASKS (%1)").arg(s->pendingTaskCount())};
             for (const SecretaryTask& t : s->pendingTasks(20)) {
                 QString line = QStringLiteral("- ") + t.title + QStringLiteral(" · ") +
                                ts::displayText(t.priority).toLower() + QStringLiteral(" priority");
                 // A task without a due date gets no date text. One due exactly at `now` still
                 // reads "due"; only an earlier one is overdue.
                 if (t.dueDate)
                     line += (*t.dueDate < now ? QStringLiteral(" · OVERDUE since ") : QStringLiteral(" · due ")) +
                             when(*t.dueDate);
                 lines << line;
             }
             return lines.join(u'\n');
         }});
    builder.registerArea({QStringLiteral("reminders"),
                          {QStringLiteral("remind"), QStringLiteral("forget"), QStringLiteral("remember"),
                           QStringLiteral("tomorrow"), QStringLiteral("today"), QStringLiteral("week")},
                          [s](const QDateTime&) {
                              const QList<SecretaryReminder> upcoming = s->upcomingReminders();
                              // The heading counts all upcoming reminders though at most 15 are
                              // listed: with 22 of them it says 22 above 15 lines.
                              QStringList lines{QStringLiteral("UPCOMING REMINDERS (%1)").arg(upcoming.size())};
                              for (const SecretaryReminder& r : upcoming.mid(0, 15))
                                  lines << QStringLiteral("- ") + r.title + QStringLiteral(" · ") +
                                               when(r.reminderDate);
                              return lines.join(u'\n');
                          }});
    builder.registerArea(
        {QStringLiteral("meetings"),
         {QStringLiteral("meet"), QStringLiteral("call"), QStringLiteral("schedule"), QStringLiteral("calendar"),
          QStringLiteral("agenda"), QStringLiteral("appointment"), QStringLiteral("busy"), QStringLiteral("free"),
          QStringLiteral("today"), QStringLiteral("tomorrow")},
         [s](const QDateTime& now) {
             QList<Meeting> soon;
             // Starting at midnight keeps meetings from earlier today in the list. The end is
             // exclusive and keeps the time of day: at 15:00 on 3 May the range runs from 00:00
             // that day to just before 15:00 on 17 May.
             const QDateTime today = ts::Calendar::startOfDay(now);
             const QDateTime end = now.addDays(14);
             for (const Meeting& m : s->meetings())
                 if (m.status != MeetingStatus::cancelled && m.startTime >= today && m.startTime < end) soon << m;
             // Sorting has to precede the cut to 15, so that the meetings left out are the latest
             // ones.
             std::sort(soon.begin(), soon.end(),
                       [](const auto& a, const auto& b) { return a.startTime < b.startTime; });
             QStringList lines{QStringLiteral("MEETINGS, NEXT 14 DAYS (%1)").arg(soon.size())};
             for (const Meeting& m : soon.mid(0, 15)) {
                 // The division by 60 turns the duration into minutes and the cast drops the
                 // fraction, so 5430 gives "90 min".
                 QString line = QStringLiteral("- ") + m.title + QStringLiteral(" · ") + when(m.startTime) +
                                QStringLiteral(" · %1 min").arg(qint64(m.duration / 60));
                 if (!m.attendees.isEmpty())
                     line += QStringLiteral(" · with ") + m.attendees.join(QStringLiteral(", "));
                 lines << line;
             }
             return lines.join(u'\n');
         }});
    builder.registerArea(
        {QStringLiteral("notes"),
         {QStringLiteral("note"), QStringLiteral("idea"), QStringLiteral("wrote"), QStringLiteral("jot")},
         [s](const QDateTime&) {
             QStringList lines{QStringLiteral("NOTES (%1)").arg(s->notes().size())};
             // simplified() turns line breaks and runs of spaces into single spaces, which keeps
             // each note on one line, and it runs before the cut so the 160 characters aren't
             // spent on blank space.
             for (const QuickNote& n : s->notes().mid(0, 10))
                 lines << QStringLiteral("- ") + n.title + QStringLiteral(": ") + n.content.simplified().left(160);
             return lines.join(u'\n');
         }});
    builder.registerArea(
        {QStringLiteral("expenses"),
         {QStringLiteral("spend"), QStringLiteral("spent"), QStringLiteral("expense"), QStringLiteral("money"),
          QStringLiteral("cost"), QStringLiteral("budget"), QStringLiteral("paid"), QStringLiteral("pay"),
          QStringLiteral("receipt"), QStringLiteral("bill")},
         [e](const QDateTime&) {
             // Works on a copy, so sorting newest first for the cut to 12 leaves the tracker's own
             // order alone.
             QList<Expense> recent = e->expenses();
             std::sort(recent.begin(), recent.end(), [](const auto& a, const auto& b) { return a.date > b.date; });
             QStringList lines{QStringLiteral("EXPENSES\nSpent this month: %1").arg(e->totalThisMonth(), 0, 'f', 2)};
             // arg() applies only to the literal it is called on, not to the whole sum, so a "%1"
             // inside an expense title is left untouched.
             for (const Expense& x : recent.mid(0, 12))
                 lines << QStringLiteral("- ") + x.title + QStringLiteral(" · %1 · ").arg(x.amount, 0, 'f', 2) +
                              ts::displayText(x.category) + QStringLiteral(" · ") +
                              ts::Formatters::date(x.date, ts::DateStyle::Abbreviated);
             return lines.join(u'\n');
         }});
}

void registerLifeContextAreas(AssistantContextBuilder& builder, TessalyIntelligenceHub& hub, LifeGoalStore& goals) {
    TessalyIntelligenceHub* h = &hub;
    LifeGoalStore* g = &goals;
    builder.registerArea({QStringLiteral("attention"),
                          {QStringLiteral("attention"), QStringLiteral("urgent"), QStringLiteral("important"),
                           QStringLiteral("focus"), QStringLiteral("forget"), QStringLiteral("week")},
                          [h](const QDateTime&) -> QString {
                              // The refresh must come before the text is taken, otherwise the
                              // block could describe the stale state.
                              h->refreshIfStale();
                              return QStringLiteral("WHAT NEEDS ATTENTION\n") + h->assistantContext();
                          }});
    builder.registerArea(
        {QStringLiteral("goals"),
         {QStringLiteral("goal"), QStringLiteral("progress"), QStringLiteral("milestone"), QStringLiteral("aim"),
          QStringLiteral("resolution")},
         [g](const QDateTime&) {
             QStringList lines{QStringLiteral("GOALS (%1)").arg(g->goals().size())};
             // Progress is a fraction, shown as a rounded percentage: 0.456 becomes "46% done".
             // The second percent sign in the literal is plain text that arg() leaves in place.
             for (const LifeGoal& goal : g->goals().mid(0, 12))
                 lines << QStringLiteral("- ") + goal.title + QStringLiteral(" (") + ts::displayText(goal.area) +
                              QStringLiteral(") · %1% done · target ").arg(qRound(goal.progress() * 100)) +
                              ts::Formatters::date(goal.targetDate, ts::DateStyle::Abbreviated);
             return lines.join(u'\n');
         }});
}

// The blocks pass on text that ChiefOfStaff composes, without using the time given. Some keywords
// are shared with other areas on purpose of matching alone: "budget" selects both "money" and
// "expenses" when both are registered and there is room.
void registerChiefOfStaffContextAreas(AssistantContextBuilder& builder, ChiefOfStaff& chief) {
    ChiefOfStaff* c = &chief;
    builder.registerArea({QStringLiteral("plan"),
                          {QStringLiteral("plan"), QStringLiteral("schedule"), QStringLiteral("agenda"),
                           QStringLiteral("suggest"), QStringLiteral("approv")},
                          [c](const QDateTime&) { return c->assistantContext(); }});
    builder.registerArea({QStringLiteral("people"),
                          {QStringLiteral("people"), QStringLiteral("person"), QStringLiteral("contact"),
                           QStringLiteral("friend"), QStringLiteral("colleague"), QStringLiteral("network"),
                           QStringLiteral("relationship"), QStringLiteral("follow")},
                          [c](const QDateTime&) { return c->peopleContext(); }});
    builder.registerArea({QStringLiteral("money"),
                          {QStringLiteral("money"), QStringLiteral("spend"), QStringLiteral("spent"),
                           QStringLiteral("budget"), QStringLiteral("bill"), QStringLiteral("subscription"),
                           QStringLiteral("pay"), QStringLiteral("cost"), QStringLiteral("afford")},
                          [c](const QDateTime&) { return c->moneyContext(); }});
}

void registerConnectionsContextArea(AssistantContextBuilder& builder, ConnectionsHub& connections) {
    ConnectionsHub* hub = &connections;
    // The prefix test makes "email", "e-mail" and "mail" three separate keywords. "meeting"
    // selects this area as well as "meetings", while "meet" alone selects only the latter.
    builder.registerArea({QStringLiteral("connections"),
                          {QStringLiteral("email"), QStringLiteral("e-mail"), QStringLiteral("mail"),
                           QStringLiteral("inbox"), QStringLiteral("newsletter"), QStringLiteral("calendar"),
                           QStringLiteral("meeting"), QStringLiteral("social")},
                          [hub](const QDateTime&) { return hub->assistantSummary(); }});
}

namespace assistant {

// A match on wording alone; one fitting pattern is enough. "Remind Anna at 5" fits because
// "remind" opens the sentence, while "does this remind you of home" fits none.
bool asksToCreateItem(const QString& text) {
    using O = QRegularExpression;
    // Compiled once, on the first call. The [^.?!]* gaps keep verb and noun within one sentence,
    // so "Add milk. My tasks are late" doesn't count. All patterns are lower case and rely on the
    // conversion below.
    static const QList<O> patterns{
        O(QStringLiteral(R"(\bremind (me|us|him|her|them)\b)")),
        O(QStringLiteral(R"((^|[.!?]\s*)remind\b)")),
        O(QStringLiteral(
            R"(\b(set|add|create|make|schedule|put|give me|save)\b[^.?!]*\b(reminders?|tasks?|to-?dos?|alarms?)\b)")),
        O(QStringLiteral(R"(\b(add|put|write)\b[^.?!]*\b(to|on|in) my (list|tasks|to-?do|todo list|reminders)\b)")),
        O(QStringLiteral(R"(\bdon'?t let me forget\b)")),
        O(QStringLiteral(R"(\bmake sure i (don'?t forget|remember)\b)")),
        O(QStringLiteral(R"(\b(turn|break|convert|split|sort)\b[^.?!]*\binto (tasks|reminders|to-?dos)\b)")),
        O(QStringLiteral(R"(\bnew (task|reminder)\b)")),
    };
    // Typed text often carries the curly apostrophe U+2019. The patterns know only the straight
    // one, so without this replacement "don’t let me forget" would not match.
    const QString lower = text.toLower().replace(QChar(0x2019), u'\'');
    return std::any_of(patterns.begin(), patterns.end(), [&](const O& p) { return p.match(lower).hasMatch(); });
}

bool asksForWebSearch(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(\bsearch (the )?(web|internet|online)\b|\bweb search\b|\bsearch online\b|\b(look|find) (it |this |that )?(up )?online\b|\bon the (web|internet)\b|^(please )?(google|research|search for)\b)"));
    // Trimming matters for that anchored alternative, which a leading space would otherwise
    // defeat.
    return pattern.match(text.trimmed().toLower()).hasMatch();
}

}  // namespace assistant
