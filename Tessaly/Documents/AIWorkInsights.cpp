/*
 * Builds work recommendations by one of two routes that end in the same struct. The device's model
 * gets a schema and its content is decoded directly; the engine is told the JSON shape in the
 * prompt, and its reply text goes through parseWorkInsightsJSON. The limits in the schemas, such
 * as the allowed timings and the count of recommendations, are passed on the first route only.
 */
#include "Tessaly/Documents/AIWorkInsights.h"

#include "System/Foundation/Cancellation.h"
#include "System/Foundation/Errors.h"
#include "System/LanguageModel/LanguageModel.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/AI/TSAppleIntelligence.h"
#include "Tessaly/Platform/TextSanitizer.h"

using ts::GenerationGuide;
using ts::GenerationSchema;
using ts::GenerationValueType;

// The property names must match the fields in TS_JSON_FIELDS, since the answer is decoded by those
// keys.
ts::GenerationSchema AIWorkRecommendation::schema() {
    return GenerationSchema{
        QStringLiteral("AIWorkRecommendation"),
        std::nullopt,
        {{QStringLiteral("action"), QStringLiteral("Short imperative action"), GenerationValueType::string(), {}},
         {QStringLiteral("evidence"),
          QStringLiteral("The specific signal that justifies it"),
          GenerationValueType::string(),
          {}},
         {QStringLiteral("timing"),
          QStringLiteral("Priority"),
          GenerationValueType::string(),
          {GenerationGuide::anyOf({QStringLiteral("Now"), QStringLiteral("This week"), QStringLiteral("Later")})}}}};
}

// Nests the recommendation schema, so a change to that type's properties reaches this one by
// itself.
ts::GenerationSchema AIWorkInsights::schema() {
    return GenerationSchema{
        QStringLiteral("AIWorkInsights"),
        std::nullopt,
        {{QStringLiteral("headline"),
          QStringLiteral("One-sentence state of the user's work"),
          GenerationValueType::string(),
          {}},
         {QStringLiteral("recommendations"),
          QStringLiteral("Prioritised, evidence-based recommendations"),
          GenerationValueType::arrayOf(GenerationValueType::objectOf(AIWorkRecommendation::schema())),
          {GenerationGuide::count(1, 6)}}}};
}

AIWorkInsights parseWorkInsightsJSON(const QString& reply) {
    const qsizetype open = reply.indexOf(u'{');
    const qsizetype close = reply.lastIndexOf(u'}');
    // The last test catches a closing brace that stands before the first opening one, as in "} {",
    // which would give a negative length below.
    if (open < 0 || close < 0 || close < open) throw LLMError::parseError();
    QString error;
    // The + 1 keeps the closing brace: in 'ok {"a":1} bye' the braces are at 3 and 9, so 7
    // characters are taken.
    auto insights = ts::json::decode<AIWorkInsights>(reply.mid(open, close - open + 1).toUtf8(), &error);
    if (!insights) throw LLMError::parseError(error);
    return *insights;
}

// The strings are taken by value so that the coroutine owns them across its suspensions; llm is
// only a pointer and must stay alive until the task ends.
QCoro::Task<AIWorkInsights> generateWorkInsights(QString prompt, QString role, LLMClient* llm) {
    // The guidance begins with a space, so the role needs none at its end.
    const QString instructions = role + kWorkInsightsGuidance;
    auto& model = ts::SystemLanguageModel::defaultModel();
    if (model.isAvailable() && TSAppleIntelligence::fits(prompt, instructions, false)) {
        ts::LanguageModelSession session(model, {}, instructions);
        const ts::GeneratedContent content =
            co_await session.respond(prompt, AIWorkInsights::schema(), true, ts::GenerationOptions{});
        co_return content.decode<AIWorkInsights>();
    }
    CorvaneAIClient::Request request;
    // The lead alone is never empty: a prompt with nothing left once cleaned is refused.
    if (sanitizeUserText(prompt).isEmpty()) throw LLMError::invalidResponse();
    // The lead spells out the keys because no schema goes with this request.
    request.prompt = sanitizeUserText(kWorkInsightsJSONLead + prompt);
    request.system = instructions;
    request.maxOutputTokens = 8192;
    CorvaneAIClient& engine = (llm ? *llm : LLMClient::shared()).core();
    std::exception_ptr failure;
    CorvaneAIResponse response;
    try {
        response = co_await engine.ask(std::move(request));
    } catch (const ts::CancelledError&) {
        // Caught ahead of the general handler so that a cancellation is not turned into an
        // LLMError.
        throw ts::CancelledError();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(LLMError::bridge(failure));
    co_return parseWorkInsightsJSON(response.text);
}
