/*
 * Asks a language model for a plan for one life goal and writes parts of that plan into the goal
 * store. makeGoalPlan builds one prompt and sends it either to the on-device model with a schema
 * or to the engine with a JSON instruction; both ways end in an AIGoalPlan. It does not touch the
 * store: applyGoalPlan is a separate step that takes the plan and the goal's id. That step writes
 * only key results and milestones, and each only where the goal has none.
 */
#include "Tessaly/Life/AIGoalPlan.h"

#include "System/Foundation/Cancellation.h"
#include "System/Foundation/Formatters.h"
#include "System/LanguageModel/GenerationSchema.h"
#include "System/LanguageModel/LanguageModel.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/AI/TSAppleIntelligence.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Platform/TextSanitizer.h"

// Both routes send this same text. A goal without a reason still gets its "WHY: " line, left
// blank, and TODAY gives the model a date to count from towards the deadline.
QString goalPlanPrompt(const LifeGoal& goal, const QDateTime& now) {
    return QStringList{QStringLiteral("GOAL: ") + goal.title, QStringLiteral("AREA: ") + ts::rawValue(goal.area),
                       QStringLiteral("WHY: ") + goal.why,
                       QStringLiteral("DEADLINE: ") + ts::Formatters::date(goal.targetDate, ts::DateStyle::Long),
                       QStringLiteral("TODAY: ") + ts::Formatters::date(now, ts::DateStyle::Long)}
        .join(u'\n');
}

// Shapes the on-device answer only; the engine route never passes it.
ts::GenerationSchema goalPlanSchema() {
    using ts::GenerationGuide;
    using ts::GenerationValueType;
    // One type serves the four plain text lists; their lengths differ through the count guides
    // below.
    const auto texts = GenerationValueType::arrayOf(GenerationValueType::string());
    ts::GenerationSchema keyResult{QStringLiteral("AIKeyResult"),
                                   std::nullopt,
                                   {{QStringLiteral("title"), std::nullopt, GenerationValueType::string(), {}},
                                    {QStringLiteral("target"),
                                     QStringLiteral("Numeric target"),
                                     GenerationValueType::integer(),
                                     {GenerationGuide::range(1, 1'000'000)}},
                                    {QStringLiteral("unit"),
                                     QStringLiteral("Unit, e.g. km, books, sessions, dollars"),
                                     GenerationValueType::string(),
                                     {}}}};
    // Obstacles have only an upper bound, so that list may be empty, while the other four ask for
    // at least one item.
    return ts::GenerationSchema{QStringLiteral("AIGoalPlan"),
                                std::nullopt,
                                {{QStringLiteral("keyResults"),
                                  QStringLiteral("Two to four measurable key results"),
                                  GenerationValueType::arrayOf(GenerationValueType::objectOf(keyResult)),
                                  {GenerationGuide::count(2, 4)}},
                                 {QStringLiteral("milestones"),
                                  QStringLiteral("Chronological milestones"),
                                  texts,
                                  {GenerationGuide::count(3, 6)}},
                                 {QStringLiteral("weeklyActions"),
                                  QStringLiteral("Concrete actions for this week"),
                                  texts,
                                  {GenerationGuide::count(2, 5)}},
                                 {QStringLiteral("habits"),
                                  QStringLiteral("Small daily or weekly habits that compound toward the goal"),
                                  texts,
                                  {GenerationGuide::count(1, 3)}},
                                 {QStringLiteral("obstacles"),
                                  QStringLiteral("Likely obstacles and how to handle them"),
                                  texts,
                                  {GenerationGuide::maximumCount(3)}}}};
}

// The goal and the callback are taken by value so that the coroutine owns them: the caller's
// objects may be gone by the time it resumes after an await.
QCoro::Task<AIGoalPlan> makeGoalPlan(LifeGoal goal, GoalPlanAsk ask) {
    const QString prompt = goalPlanPrompt(goal, QDateTime::currentDateTimeUtc());
    auto& model = ts::SystemLanguageModel::defaultModel();
    // Both conditions count: a prompt too long for the device goes to the engine even when the
    // model is available.
    if (model.isAvailable() && TSAppleIntelligence::fits(prompt, goalCoachInstructions)) {
        // On the device: guided generation, its errors unchanged, no fall-back to the engine.
        ts::LanguageModelSession session(model, {}, goalCoachInstructions);
        const ts::GeneratedContent content = co_await session.respond(prompt, goalPlanSchema());
        co_return content.decode<AIGoalPlan>();
    }
    CorvaneAIClient::Request request;
    // No schema goes with this request, so the instruction in front of the prompt has to ask for
    // the JSON that parseGoalPlanJSON reads.
    request.prompt = sanitizeUserText(kGoalPlanJSONInstruction + prompt);
    request.system = goalCoachInstructions;
    request.maxOutputTokens = 8192;
    std::exception_ptr failure;
    CorvaneAIResponse response;
    try {
        // One await per statement: an await inside a conditional expression is miscompiled.
        if (ask)
            response = co_await ask(std::move(request));
        else
            response = co_await CorvaneAIClient::shared().ask(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    // Only errors of the request are bridged. Parsing comes after this, so what it throws reaches
    // the caller as it is.
    if (failure) std::rethrow_exception(LLMError::bridge(failure));
    co_return parseGoalPlanJSON(response.text);
}

// Applying a plan again leaves lists that are already filled alone, so a user's own entries and
// progress are not replaced.
void applyGoalPlan(LifeGoalStore& store, const AIGoalPlan& plan, const QUuid& goalId) {
    // Returns a copy, so a change to it reaches the store only through upsert.
    const auto find = [&]() -> std::optional<LifeGoal> {
        for (const LifeGoal& goal : store.goals())
            if (goal.id == goalId) return goal;
        return std::nullopt;
    };
    auto goal = find();
    // The goal may have been deleted while the plan was being made; nothing is written then.
    if (!goal) return;
    if (goal->keyResults.isEmpty()) {
        for (const AIKeyResult& result : plan.keyResults) {
            KeyResult kr;
            kr.title = result.title;
            kr.unit = result.unit;
            kr.current = 0;
            // The plan's target is an integer and the goal's a double: 12 becomes 12.0, with
            // progress starting at 0.
            kr.target = double(result.target);
            goal->keyResults.append(kr);
        }
        store.upsert(*goal);
    }
    // Looked up again so that the second write starts from what the store holds after the first
    // upsert, not from the older copy. The goal may also be gone by now, hence the new test.
    goal = find();
    if (goal && goal->milestones.isEmpty()) {
        goal->milestones = plan.milestones;
        store.upsert(*goal);
    }
}
