#pragma once
// Typed AI results for the day features: the day plan, the meeting brief and the weekly
// review; the one operation that generates them (guided generation on the on-device
// model when it is there and the request fits, else strict JSON through the engine);
// the copy texts of a plan and a brief; and the key of the daily briefing cache.
#include "System/Foundation/Errors.h"
#include "System/Foundation/Json.h"
#include "System/LanguageModel/LanguageModel.h"
#include "Tessaly/AI/LLMError.h"

#include <QCoro/QCoroTask>
#include <optional>

class CorvaneAIClient;

struct AITimeBlock {
    QString start;
    QString end;
    QString title;
    QString category;
    bool operator==(const AITimeBlock&) const = default;
    static ts::GenerationSchema schema();
};
TS_JSON_FIELDS(AITimeBlock, start, end, title, category)

struct AIDayPlan {
    QString overview;
    QStringList priorities;
    QList<AITimeBlock> blocks;
    QStringList warnings;
    bool operator==(const AIDayPlan&) const = default;
    static ts::GenerationSchema schema();
    QString plainText() const;
};
TS_JSON_FIELDS(AIDayPlan, overview, priorities, blocks, warnings)

struct AIMeetingPrep {
    QString objective;
    QStringList context;
    QStringList talkingPoints;
    QStringList questions;
    QStringList risks;
    bool operator==(const AIMeetingPrep&) const = default;
    static ts::GenerationSchema schema();
    QString plainText() const;
};
TS_JSON_FIELDS(AIMeetingPrep, objective, context, talkingPoints, questions, risks)

struct AIWeeklyReview {
    QString summary;
    QStringList wins;
    QStringList concerns;
    QStringList nextWeekPriorities;
    QString wellbeingSuggestion;
    bool operator==(const AIWeeklyReview&) const = default;
    static ts::GenerationSchema schema();
    // The summary, then "Wins:", "Needs attention:" and "Next week:" with one "• " line
    // each, blank lines between, and "Wellbeing: " with the suggestion.
    QString plainText() const;
};
TS_JSON_FIELDS(AIWeeklyReview, summary, wins, concerns, nextWeekPriorities, wellbeingSuggestion)

namespace structured {
// What one generation gave: the on-device model's content, or the engine's JSON text cut
// from the first "{" to the last "}".
struct Reply {
    bool onDevice = false;
    ts::GeneratedContent content;
    QByteArray json;
};
// True when the on-device model is available and the request fits its window.
bool takesOnDeviceRoute(const QString& prompt, const QString& instructions);
QCoro::Task<Reply> generate(ts::GenerationSchema schema, QString prompt, QString instructions, CorvaneAIClient& engine);
}  // namespace structured

// Generates one value of T. Throws the on-device model's GenerationError, ts::CancelledError,
// or LLMError (parseError with the decoder's reason for a reply that does not decode as T).
template <typename T>
QCoro::Task<T> generateStructured(QString prompt, QString instructions, CorvaneAIClient& engine) {
    const structured::Reply reply =
        co_await structured::generate(T::schema(), std::move(prompt), std::move(instructions), engine);
    if (reply.onDevice) co_return reply.content.template decode<T>();
    QString error;
    if (auto value = ts::json::decode<T>(reply.json, &error)) co_return *value;
    throw LLMError::parseError(error);
}

// The text "Copy Brief" puts on the clipboard.
QString meetingBriefText(const AIMeetingPrep& prep, const QString& meetingTitle);

// The key of a briefing context: the context without its first line, and the start of
// the current day. Comparable only within one run.
qint64 briefingCacheKey(const QString& context, const QDateTime& now = QDateTime::currentDateTimeUtc());

struct BriefingCacheEntry {
    qint64 key = 0;
    QString text;
};
// The last daily briefing, in memory only.
std::optional<BriefingCacheEntry>& briefingCache();
