/*
 * Cuts the JSON object out of the text around it, then decodes it or throws.
 */
#include "Tessaly/Life/GoalPlanRecord.h"

#include "System/Foundation/Errors.h"
#include "Tessaly/AI/LLMError.h"

AIGoalPlan parseGoalPlanJSON(const QString& reply) {
    const qsizetype open = reply.indexOf(u'{');
    const qsizetype close = reply.lastIndexOf(u'}');
    // The last test refuses braces in the wrong order, as in "} {".
    if (open < 0 || close < 0 || close < open) throw LLMError::parseError();
    QString error;
    auto plan = ts::json::decode<AIGoalPlan>(reply.mid(open, close - open + 1).toUtf8(), &error);
    if (!plan) throw LLMError::parseError(error);
    return *plan;
}
