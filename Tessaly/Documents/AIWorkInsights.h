#pragma once
// AI work insights: a one-sentence headline and prioritised next actions, each tied to
// the signal or figure that justifies it, asked of the device's own model when it can
// take the prompt, otherwise of the AI engine as JSON.
#include "System/Foundation/Json.h"
#include "System/LanguageModel/GenerationSchema.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

class LLMClient;

struct AIWorkRecommendation {
    QString action;
    QString evidence;
    QString timing;
    bool operator==(const AIWorkRecommendation&) const = default;

    static ts::GenerationSchema schema();
};
TS_JSON_FIELDS(AIWorkRecommendation, action, evidence, timing)

struct AIWorkInsights {
    QString headline;
    QList<AIWorkRecommendation> recommendations;
    bool operator==(const AIWorkInsights&) const = default;

    static ts::GenerationSchema schema();
};
TS_JSON_FIELDS(AIWorkInsights, headline, recommendations)

// What the model is told besides its role.
inline const QString kWorkInsightsGuidance = QStringLiteral(
    " Recommend the highest-leverage next actions. Every recommendation must cite a listed signal or metric as "
    "evidence. Do not invent data. Never give medical, legal, or investment advice.");
inline const QString kWorkInsightsJSONLead =
    QStringLiteral("Return ONLY JSON: {headline, recommendations:[{action, evidence, timing}]}.\n\n");

// The text from the reply's first "{" to its last "}", decoded; LLMError::parseError
// without such a pair, and with the decoder's reason when it does not decode (every key
// is required; any number of recommendations).
AIWorkInsights parseWorkInsightsJSON(const QString& reply);

// `prompt` holds the data to work from, `role` who the model is to be. On the device's
// own model (its errors unchanged, no fall-back) when available and the prompt fits;
// otherwise the engine of `llm` (the shared one when null): LLMError::invalidResponse for
// a prompt with nothing left once cleaned (nothing is sent), engine errors bridged to
// LLMError, a cancellation passed on.
QCoro::Task<AIWorkInsights> generateWorkInsights(QString prompt, QString role, LLMClient* llm = nullptr);
