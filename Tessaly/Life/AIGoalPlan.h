#pragma once
// The AI goal plan: key results, milestones, this week's actions, supporting
// habits and likely obstacles for one goal, asked of the AI engine with a JSON
// answer. Applying a plan fills only the key results and milestones a goal does
// not have yet.
#include "System/Foundation/Json.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/Life/GoalPlanRecord.h"
#include "Tessaly/Life/LifeGoal.h"

#include <QCoro/QCoroTask>
#include <functional>

class LifeGoalStore;

inline const QString goalCoachInstructions = QStringLiteral(
    "You are a pragmatic goal coach. Make the plan specific, measurable, "
    "realistic for a busy professional, and "
    "achievable by the deadline. No medical or financial advice.");
inline const QString kGoalPlanJSONInstruction = QStringLiteral(
    "Return ONLY JSON: {keyResults:[{title,target,unit}], milestones:[], "
    "weeklyActions:[], habits:[], obstacles:[]}\n\n");

// GOAL, AREA, WHY, DEADLINE and TODAY lines; the goal's own key results and
// milestones are not sent.
QString goalPlanPrompt(const LifeGoal& goal, const QDateTime& now);

// The plan's schema for guided generation on the device's own model.
namespace ts {
struct GenerationSchema;
}
ts::GenerationSchema goalPlanSchema();

using GoalPlanAsk = std::function<QCoro::Task<CorvaneAIResponse>(CorvaneAIClient::Request)>;
// On the device's own model when it is available and the prompt fits (its errors
// unchanged); otherwise asks the engine (the shared one unless `ask` is given) for JSON,
// with engine errors bridged to LLMError and a cancellation passed on.
QCoro::Task<AIGoalPlan> makeGoalPlan(LifeGoal goal, GoalPlanAsk ask = {});

// Fills the goal's key results when it has none, then its milestones when it
// has none; nothing when the goal is gone.
void applyGoalPlan(LifeGoalStore& store, const AIGoalPlan& plan, const QUuid& goalId);
