/*
 * Matches a typed or spoken command against one ordered table of rules and returns its intent with
 * the parameters cut from the text; text that no rule claims becomes a quick capture. The same
 * table yields the speech grammar and the list of command names, so a rule's triggers and its
 * spoken pattern have to change together. Matching runs on a lower-cased copy, while content
 * parameters come from the text as received. Turning number words into digits is a separate pass
 * that parsing does not call. The tables are built on first use and not changed afterwards.
 */
#include "Tessaly/Capture/VoiceCommandGrammar.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <vector>

namespace voice_grammar {

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Spaces and tabs off both ends; line breaks stay.
QString stripBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

// The text after the first phrase that begins it (compared in lower case, cut from the
// text as given), stripped; the whole text unchanged when none begins it.
QString contentAfter(const QString& text, const std::vector<const char*>& phrases) {
    const QString lower = text.toLower();
    for (const char* phrase : phrases) {
        const QLatin1String p(phrase);
        if (lower.startsWith(p)) return stripBlanks(text.mid(p.size()));
    }
    return text;
}

Parameters content(QString value) { return {{QStringLiteral("content"), std::move(value)}}; }

// Accepts a piece only when all of it is a decimal integer: "12" and "-3" pass, while "5pm",
// "2.5", an empty piece and a lone sign give none.
std::optional<qint64> wholeInteger(const QString& piece) {
    const QByteArray bytes = piece.toUtf8();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // from_chars takes a minus sign but not a plus, so the plus is stepped over by hand.
    if (begin != end && *begin == '+') ++begin;
    if (begin == end) return std::nullopt;
    const char* digits = *begin == '-' ? begin + 1 : begin;
    if (digits == end) return std::nullopt;
    for (const char* c = digits; c != end; ++c)
        if (*c < '0' || *c > '9') return std::nullopt;
    qint64 value = 0;
    // Digits that do not fit a qint64 end in an error here and give none, not a clipped value.
    const auto [at, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || at != end) return std::nullopt;
    return value;
}

// How a phrase is compared with the command, which is lower-cased and stripped by then; a phrase
// written with capitals could not match.
enum class Test { startsWith, contains, is };
// Where a command's parameters come from: none, the text after the first phrase of `cut`
// that begins it, the whole text as received, or the number of glasses.
enum class Content { none, afterPrefix, wholeText, amount };

struct Trigger {
    Test test;
    const char* phrase;
};

struct Rule {
    VoiceIntent intent;
    std::vector<Trigger> triggers;  // tried in order; the first that matches is the rule's trigger
    Content content;
    // Read for afterPrefix only. The first phrase that begins the text is removed, so longer ones
    // go first: with "remind me to" ahead of "remind me", "remind me to call" leaves "call" and
    // not "to call".
    std::vector<const char*> cut;
    // How the command is said, in JSGF: <ask> for the ways of asking, <dictation> for free text.
    const char* spoken;
};

constexpr const char* kAsk =
    "check | show | show me | read | read me | open | list | any | what's | what's on | what are | how are | how's | "
    "tell me | give me";

// Gives a list of phrases the same test; rules that mix tests, such as logMood, write their
// triggers out.
std::vector<Trigger> each(Test test, std::initializer_list<const char*> phrases) {
    std::vector<Trigger> triggers;
    for (const char* phrase : phrases) triggers.push_back({test, phrase});
    return triggers;
}

// Table order settles overlaps, because parseCommand stops at the first rule that matches. "add
// task plan my trip" also contains "trip", but addTask stands above checkTravel and wins. Moving a
// rule, or adding one that matches anywhere in the text, can take commands away from the rules
// below it.
const std::vector<Rule>& rules() {
    using I = VoiceIntent;
    constexpr Test sw = Test::startsWith, has = Test::contains;
    // The "note " trigger ends in a space so that "notebook" does not start a note; its cut phrase
    // needs none, since contentAfter strips the rest. "stop" and "quiet" have to be the whole
    // command, so a sentence that merely mentions a bus stop does not trigger them.
    static const std::vector<Rule> table{
        {I::addTask,
         each(sw, {"add task", "new task", "create task"}),
         Content::afterPrefix,
         {"add task", "new task", "create task"},
         "(add task | new task | create task) <dictation>"},
        {I::addReminder,
         each(sw, {"remind me", "set reminder", "add reminder"}),
         Content::afterPrefix,
         {"remind me to", "remind me", "set reminder", "add reminder"},
         "(remind me | set reminder | add reminder) <dictation>"},
        {I::addMeeting,
         each(sw, {"schedule meeting", "add meeting", "new meeting"}),
         Content::afterPrefix,
         {"schedule meeting", "add meeting", "new meeting"},
         "(schedule meeting | add meeting | new meeting) <dictation>"},
        {I::addNote,
         each(sw, {"take a note", "add note", "new note", "note "}),
         Content::afterPrefix,
         {"take a note", "add note", "new note", "note"},
         "(take a note | add note | new note | note) <dictation>"},
        {I::draftEmail,
         each(sw, {"draft email", "write email", "compose email"}),
         Content::afterPrefix,
         {"draft email", "write email", "compose email"},
         "(draft email | write email | compose email) <dictation>"},
        {I::addExpense,
         each(sw, {"log expense", "add expense", "spent", "i spent"}),
         Content::wholeText,
         {},
         "(log expense | add expense | spent | i spent) <dictation>"},
        {I::getBriefing,
         each(has, {"briefing", "daily summary", "give me an update", "status update", "what's my day",
                    "what do i have today"}),
         Content::none,
         {},
         "[<ask>] [my | the] (briefing | daily summary) | give me an update | [<ask>] [a] status update | what's my "
         "day | what do i have today"},
        {I::checkSchedule,
         each(has, {"my schedule", "today's meetings", "upcoming meetings", "my calendar"}),
         Content::none,
         {},
         "[<ask>] [the] (today's meetings | upcoming meetings) | [<ask>] (my schedule | my calendar)"},
        {I::checkTasks,
         each(has, {"my tasks", "pending tasks", "to do", "overdue tasks", "task list"}),
         Content::none,
         {},
         "[<ask>] (my tasks | my task list | my to do list) | [<ask>] [the] (pending tasks | overdue tasks | task list "
         "| to do list)"},
        {I::logHabit,
         each(sw, {"log habit", "complete habit", "did my", "finished my"}),
         Content::afterPrefix,
         {"log habit", "complete habit", "did my", "finished my"},
         "(log habit | complete habit | did my | finished my) <dictation>"},
        {I::checkHabits,
         each(has, {"habit progress", "my habits", "habit streak", "habit status"}),
         Content::none,
         {},
         "[<ask>] [my] (habit progress | habit streak | habit status) | [<ask>] my habits"},
        {I::logMood,
         {{has, "log mood"}, {sw, "i feel"}, {sw, "i'm feeling"}, {sw, "feeling"}},
         Content::wholeText,
         {},
         "log mood <dictation> | (i feel | i'm feeling | feeling) <dictation>"},
        {I::logWater,
         each(has, {"log water", "drank water", "glass of water", "had water"}),
         Content::amount,
         {},
         "[i] (log water | drank water | had water | had a glass of water | drank a glass of water) <dictation>"},
        {I::wellnessCheck,
         each(has, {"wellness", "health update", "how am i doing"}),
         Content::none,
         {},
         "[<ask>] [my] (wellness | wellness check | health update) | how am i doing"},
        {I::checkBills,
         each(has, {"bills", "financial"}),
         Content::none,
         {},
         "[<ask>] [my | the] (bills | financial summary)"},
        {I::checkTravel,
         each(has, {"trip", "travel"}),
         Content::none,
         {},
         "[<ask>] [my] (trips | next trip | travel | travel plans) | when is my next trip"},
        {I::checkInbox,
         each(has, {"inbox", "unread", "check email"}),
         Content::none,
         {},
         "[<ask>] [my] (inbox | unread messages | unread email) | check email"},
        {I::repeatLast,
         each(has, {"read that", "say that again", "repeat"}),
         Content::none,
         {},
         "read that [again] | say that again | repeat [that]"},
        {I::stopSpeaking,
         {{Test::is, "stop"}, {Test::is, "quiet"}, {has, "stop talking"}},
         Content::none,
         {},
         "stop | quiet | [please] stop talking"},
        {I::help,
         each(has, {"help", "what can you do", "commands"}),
         Content::none,
         {},
         "help | what can you do | [list] commands"},
    };
    return table;
}
}  // namespace

// Digits win over words wherever they stand: "five times at 7" gives 7, because the word list is
// searched only after no whitespace-separated piece was an integer. The words are compared
// case-sensitively, so the caller passes lower-cased text.
std::optional<qint64> extractNumber(const QString& normalized) {
    QString piece;
    // Clears the piece whether or not it was a number, so the next word starts empty; several
    // spaces in a row simply yield none.
    const auto take = [&]() -> std::optional<qint64> {
        std::optional<qint64> value = piece.isEmpty() ? std::nullopt : wholeInteger(piece);
        piece.clear();
        return value;
    };
    for (const QChar c : normalized) {
        if (!c.isSpace()) {
            piece += c;
            continue;
        }
        if (const std::optional<qint64> value = take()) return value;
    }
    // The last word has no space after it to trigger the check in the loop.
    if (const std::optional<qint64> value = take()) return value;
    // Longest first, so "twenty-five" is not read as "twenty" or "five".
    static const std::pair<const char*, qint64> words[]{
        {"twenty-five", 25}, {"forty-five", 45}, {"fifteen", 15}, {"twenty", 20},
        {"thirty", 30},      {"sixty", 60},      {"five", 5},     {"ten", 10},
    };
    for (const auto& [word, value] : words)
        if (normalized.contains(QLatin1String(word))) return value;
    return std::nullopt;
}

namespace {

// Knows single words only: 0 to 19, the tens up to 90, hundred and thousand. Joining them is left
// to readNumberWords. None means "not a number word", which keeps it distinct from the 0 of
// "zero".
std::optional<int> numberWord(const QString& word) {
    static const QHash<QString, int> values = [] {
        QHash<QString, int> made;
        const char* small[]{"zero",     "one",     "two",     "three",     "four",     "five",    "six",
                            "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
                            "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
        for (int i = 0; i < 20; ++i) made.insert(QString::fromLatin1(small[i]), i);
        const char* tens[]{"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
        for (int i = 0; i < 8; ++i) made.insert(QString::fromLatin1(tens[i]), 20 + 10 * i);
        made.insert(QStringLiteral("hundred"), 100);
        made.insert(QStringLiteral("thousand"), 1000);
        return made;
    }();
    const auto found = values.constFind(word.toLower());
    if (found == values.cend()) return std::nullopt;
    return *found;
}

// Reads the number words from `words[at]` on; the words taken go to `taken`, none when
// the run is no number.
std::optional<qint64> readNumberWords(const QStringList& words, qsizetype at, qsizetype& taken) {
    // The finished thousands collect in total and the part still being read in group. "two
    // thousand three hundred and five" moves 2 to total as 2000, then builds group as 3, 300 and
    // 305, giving 2305 with seven words taken.
    qint64 total = 0, group = 0;
    bool any = false;
    int last = -1;  // the value of the last word read, for "twenty five" and "hundred and"
    qsizetype i = at;
    for (; i < words.size(); ++i) {
        const QString lower = words[i].toLower();
        const bool scale = lower == u"hundred" || lower == u"thousand";
        // "a hundred"; "and" only between a hundred or thousand and what follows it.
        if (lower == u"a" && !any && i + 1 < words.size() && numberWord(words[i + 1]).value_or(0) >= 100) continue;
        // The fallback of 100 makes a following word that is no number fail the test, so "two
        // hundred and then" ends at 200 and leaves "and" in the text.
        if (lower == u"and" && any && last >= 100 && i + 1 < words.size() &&
            numberWord(words[i + 1]).value_or(100) < 100)
            continue;
        const std::optional<int> value = numberWord(lower);
        if (!value) break;
        if (scale) {
            // "hundred hundred" or "thousand thousand" is no number (and would overflow).
            if (*value == 100 ? group >= 100 : total >= 1000) break;
            if (*value == 100) {
                // A bare "hundred" counts as one hundred; the same holds for "thousand" below.
                group = (group == 0 ? 1 : group) * 100;
            } else {
                // The group is emptied so that what follows counts below the thousand: "five
                // hundred thousand two" is 500000 plus 2.
                total += (group == 0 ? 1 : group) * 1000;
                group = 0;
            }
        } else {
            // "twenty five" joins; "five twenty" or "twelve five" are two numbers.
            if (any && last >= 0 && last < 100 && !(last >= 20 && last % 10 == 0 && *value < 10)) break;
            group += *value;
        }
        last = *value;
        any = true;
    }
    // A trailing "a" or "and" was not part of the number.
    while (i > at && (words[i - 1].toLower() == u"and" || words[i - 1].toLower() == u"a")) --i;
    // Counts the "a" and "and" that were passed over too, so the caller skips the whole phrase.
    taken = i - at;
    if (!any) return std::nullopt;
    return total + group;
}

}  // namespace

// Words are split at spaces and joined again with one, so runs of spaces collapse. A word with
// punctuation attached, such as "five,", is not recognised and stays as it is.
QString spelledNumbersAsDigits(const QString& text) {
    QStringList words;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        // "twenty-five" is two number words.
        const QStringList parts = word.split(u'-');
        if (parts.size() == 2 && numberWord(parts[0]) && numberWord(parts[1]))
            words << parts;
        else
            words << word;
    }
    QStringList out;
    for (qsizetype i = 0; i < words.size();) {
        qsizetype taken = 0;
        // A number advances by all its words and anything else by one, so the loop moves on each
        // time. "five twenty" comes out as "5 20" from two separate reads.
        if (const std::optional<qint64> value = readNumberWords(words, i, taken); value && taken > 0) {
            out << QString::number(*value);
            i += taken;
        } else {
            out << words[i++];
        }
    }
    // Runs after the words have become digits, so "five dollars and fifty cents" arrives as "5
    // dollars and 50 cents" and leaves as "5.50 dollars".
    static const QRegularExpression cents(
        QStringLiteral("\\b(\\d+) (dollars?|euros?|pounds?|bucks) and (\\d{1,2}) (cents?|pence)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QString joined = out.join(u' ');
    QRegularExpressionMatch match;
    // Searches afresh after each replacement because the text has changed length; each round
    // removes one cents phrase, so the loop ends.
    while ((match = cents.match(joined)).hasMatch()) {
        // Pads the cents to two digits: 5 cents become .05 and not .5.
        const QString amount =
            match.captured(1) + u'.' + match.captured(3).rightJustified(2, u'0') + u' ' + match.captured(2);
        joined.replace(match.capturedStart(), match.capturedLength(), amount);
    }
    return joined;
}

// "Remind me to call Ann" gives the trigger "remind me", the free text "to call ann" and the
// content "call Ann": free text is cut from the lower-cased copy right behind the trigger, content
// from the original by the rule's own cut list.
ParsedCommand parseCommand(const QString& text) {
    const QString n = stripBlanks(text.toLower());
    for (const Rule& rule : rules()) {
        const auto matched = std::find_if(rule.triggers.begin(), rule.triggers.end(), [&](const Trigger& trigger) {
            const QLatin1String phrase(trigger.phrase);
            switch (trigger.test) {
            case Test::startsWith: return n.startsWith(phrase);
            case Test::contains: return n.contains(phrase);
            case Test::is: return n == phrase;
            }
            return false;
        });
        if (matched == rule.triggers.end()) continue;
        ParsedCommand parsed{rule.intent, {}, QString::fromLatin1(matched->phrase), {}};
        // An amount does not count as needed free text, since it has a default.
        parsed.needsFreeText = rule.content == Content::afterPrefix || rule.content == Content::wholeText;
        if (rule.content != Content::none) {
            // A trigger tested with contains may stand anywhere, so its position is looked up;
            // words before it are left out of the free text.
            const qsizetype at = n.indexOf(parsed.trigger);
            parsed.freeText = stripBlanks(n.mid(at + parsed.trigger.size()));
        }
        switch (rule.content) {
        case Content::none: break;
        case Content::afterPrefix: parsed.parameters = content(contentAfter(text, rule.cut)); break;
        case Content::wholeText: parsed.parameters = content(text); break;
        case Content::amount:
            // Without a readable number the amount is 1, as for "had a glass of water". The range
            // is not checked here.
            parsed.parameters = {{QStringLiteral("amount"), QString::number(extractNumber(n).value_or(1))}};
            break;
        }
        return parsed;
    }
    // Also reached by empty text. The content is passed on unstripped, and the empty trigger shows
    // that no phrase matched.
    return {VoiceIntent::quickCapture, content(text), QString(), QString()};
}

// Writes the ask rule first and then one rule per table entry, named by the intent's raw value.
// Neither a JSGF header nor a definition of dictation is included.
const QString& recognitionRules() {
    static const QString text = [] {
        QString rules = QStringLiteral("<ask> = %1;\n").arg(QString::fromLatin1(kAsk));
        // The local string hides the function of the same name, hence the qualified call.
        for (const Rule& rule : voice_grammar::rules())
            rules += u'<' + ts::rawValue(rule.intent) + u"> = " + QString::fromLatin1(rule.spoken) + u";\n";
        return rules;
    }();
    return text;
}

// The names equal the rule names in recognitionRules and keep the table's order. quickCapture is
// absent because it is the fallback and has no rule.
QStringList spokenCommands() {
    QStringList names;
    for (const Rule& rule : rules()) names << ts::rawValue(rule.intent);
    return names;
}

}  // namespace voice_grammar
