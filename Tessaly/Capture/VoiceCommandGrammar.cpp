#include "Tessaly/Capture/VoiceCommandGrammar.h"

#include <charconv>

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

bool startsWithAny(const QString& text, std::initializer_list<const char*> phrases) {
    for (const char* phrase : phrases)
        if (text.startsWith(QLatin1String(phrase))) return true;
    return false;
}

bool containsAny(const QString& text, std::initializer_list<const char*> phrases) {
    for (const char* phrase : phrases)
        if (text.contains(QLatin1String(phrase))) return true;
    return false;
}

// The text after the first phrase that begins it (compared in lower case, cut from the
// text as given), stripped; the whole text unchanged when none begins it.
QString contentAfter(const QString& text, std::initializer_list<const char*> phrases) {
    const QString lower = text.toLower();
    for (const char* phrase : phrases) {
        const QLatin1String p(phrase);
        if (lower.startsWith(p)) return stripBlanks(text.mid(p.size()));
    }
    return text;
}

Parameters content(QString value) { return {{QStringLiteral("content"), std::move(value)}}; }

std::optional<qint64> wholeInteger(const QString& piece) {
    const QByteArray bytes = piece.toUtf8();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (begin != end && *begin == '+') ++begin;
    if (begin == end) return std::nullopt;
    const char* digits = *begin == '-' ? begin + 1 : begin;
    if (digits == end) return std::nullopt;
    for (const char* c = digits; c != end; ++c)
        if (*c < '0' || *c > '9') return std::nullopt;
    qint64 value = 0;
    const auto [at, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || at != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<qint64> extractNumber(const QString& normalized) {
    QString piece;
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

ParsedCommand parseCommand(const QString& text) {
    const QString n = stripBlanks(text.toLower());
    using I = VoiceIntent;
    if (startsWithAny(n, {"add task", "new task", "create task"}))
        return {I::addTask, content(contentAfter(text, {"add task", "new task", "create task"}))};
    if (startsWithAny(n, {"remind me", "set reminder", "add reminder"}))
        return {I::addReminder,
                content(contentAfter(text, {"remind me to", "remind me", "set reminder", "add reminder"}))};
    if (startsWithAny(n, {"schedule meeting", "add meeting", "new meeting"}))
        return {I::addMeeting, content(contentAfter(text, {"schedule meeting", "add meeting", "new meeting"}))};
    if (startsWithAny(n, {"take a note", "add note", "new note", "note "}))
        return {I::addNote, content(contentAfter(text, {"take a note", "add note", "new note", "note"}))};
    if (startsWithAny(n, {"draft email", "write email", "compose email"}))
        return {I::draftEmail, content(contentAfter(text, {"draft email", "write email", "compose email"}))};
    if (startsWithAny(n, {"log expense", "add expense", "spent", "i spent"})) return {I::addExpense, content(text)};
    if (containsAny(n, {"briefing", "daily summary", "give me an update", "status update", "what's my day",
                        "what do i have today"}))
        return {I::getBriefing, {}};
    if (containsAny(n, {"my schedule", "today's meetings", "upcoming meetings", "my calendar"}))
        return {I::checkSchedule, {}};
    if (containsAny(n, {"my tasks", "pending tasks", "to do", "overdue tasks", "task list"}))
        return {I::checkTasks, {}};
    if (startsWithAny(n, {"log habit", "complete habit", "did my", "finished my"}))
        return {I::logHabit, content(contentAfter(text, {"log habit", "complete habit", "did my", "finished my"}))};
    if (containsAny(n, {"habit progress", "my habits", "habit streak", "habit status"})) return {I::checkHabits, {}};
    if (n.contains(QLatin1String("log mood")) || startsWithAny(n, {"i feel", "i'm feeling", "feeling"}))
        return {I::logMood, content(text)};
    if (containsAny(n, {"log water", "drank water", "glass of water", "had water"}))
        return {I::logWater, {{QStringLiteral("amount"), QString::number(extractNumber(n).value_or(1))}}};
    if (containsAny(n, {"wellness", "health update", "how am i doing"})) return {I::wellnessCheck, {}};
    if (containsAny(n, {"bills", "financial"})) return {I::checkBills, {}};
    if (containsAny(n, {"trip", "travel"})) return {I::checkTravel, {}};
    if (containsAny(n, {"inbox", "unread", "check email"})) return {I::checkInbox, {}};
    if (containsAny(n, {"read that", "say that again", "repeat"})) return {I::repeatLast, {}};
    if (n == u"stop" || n == u"quiet" || n.contains(QLatin1String("stop talking"))) return {I::stopSpeaking, {}};
    if (containsAny(n, {"help", "what can you do", "commands"})) return {I::help, {}};
    return {I::quickCapture, content(text)};
}

}  // namespace voice_grammar
