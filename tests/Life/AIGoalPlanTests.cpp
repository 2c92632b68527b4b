/*
 * Checks how a goal becomes an AI plan and how that plan reaches the goal store. makeGoalPlan
 * builds a prompt from the goal, gets the answer from the device's own model or from the
 * GoalPlanAsk it is handed, and decodes it into an AIGoalPlan; applyGoalPlan then fills a stored
 * goal found by its id. RecordingEngine plays the GoalPlanAsk, while planOrFail and caughtFrom run
 * the tasks to their end. Asking and applying are separate steps, so a failed answer leaves the
 * store as it was.
 */
#include "Tessaly/Life/AIGoalPlan.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/LanguageModel/FakeLanguageModel.h"
#include "Tessaly/AI/CorvaneAIError.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "tests/AI/Caught.h"
#include "tests/Design/StoreFixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

LifeGoal goal(const QString& why = QStringLiteral("Feel strong")) {
    LifeGoal g;
    g.title = QStringLiteral("Run a half marathon");
    g.area = LifeGoal::Area::health;
    g.why = why;
    // Noon UTC keeps the date at June 5 in time zones up to eleven hours either way, so the
    // expected text doesn't depend on where the test runs.
    g.targetDate = QDateTime(QDate(2026, 6, 5), QTime(12, 0), Qt::UTC);
    g.createdAt = QDateTime(QDate(2026, 1, 2), QTime(12, 0), Qt::UTC);
    // The word "Secret" here and in the milestone is a marker: the prompt test searches for it to
    // prove that neither list is sent.
    g.keyResults = {KeyResult{QUuid::createUuid(), QStringLiteral("Secret KR"), 1, 10, QStringLiteral("km")}};
    g.milestones = {QStringLiteral("Secret milestone")};
    return g;
}

// A complete answer with the five lists the prompt asks for. `obstacles` is empty but present, and
// a test below shows that leaving it out is an error.
const QString kReply = QStringLiteral(
    R"({"keyResults":[{"title":"Long run","target":21,"unit":"km"},{"title":"Runs","target":12,"unit":"sessions"},)"
    R"({"title":"Steps","target":100,"unit":"k"}],"milestones":["10k","15k","18k","Race"],)"
    R"("weeklyActions":["Buy shoes"],"habits":["Stretch"],"obstacles":[]})");

// The plan, or a failure with the error's text (waiting on a task that throws never ends).
AIGoalPlan planOrFail(QCoro::Task<AIGoalPlan> task) {
    std::optional<AIGoalPlan> plan;
    // The task and the pointer are passed as parameters, which the coroutine keeps in its own
    // frame. Captures would live in the temporary lambda instead and end with it.
    const Caught caught = caughtFrom([](QCoro::Task<AIGoalPlan> t, std::optional<AIGoalPlan>* out) -> QCoro::Task<> {
        *out = co_await std::move(t);
    }(std::move(task), &plan));
    EXPECT_FALSE(caught) << ts::errorDescription(caught.error).toStdString();
    // After a failure the caller gets an empty plan and goes on, so its own checks may fail as
    // well; the EXPECT above gives the cause.
    return plan.value_or(AIGoalPlan{});
}

// A stand-in for the engine that records what it was asked.
struct RecordingEngine {
    QList<CorvaneAIClient::Request> asked;
    // Has to be set before the task runs, since calling an empty std::function throws. It is
    // called anew for each request.
    std::function<QString()> answer;
    GoalPlanAsk ask() {
        // The lambda holds `this`, so the engine has to outlive the tasks made with it. The
        // request is noted before the answer is asked for and so is kept even if that throws.
        return [this](CorvaneAIClient::Request request) -> QCoro::Task<CorvaneAIResponse> {
            asked.append(request);
            CorvaneAIResponse response;
            response.text = answer();
            co_return response;
        };
    }
};

}  // namespace

TEST(AIGoalPlan, PromptAndRequestAreExact) {
    // The locale is shared by the whole process and decides how the dates in the prompt are
    // written; the last line of the test puts the default back.
    ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
    const QDateTime now = QDateTime(QDate(2026, 1, 10), QTime(12, 0), Qt::UTC);
    // An empty reason keeps its "WHY: " line, so the prompt has the same five lines for each goal.
    EXPECT_EQ(goalPlanPrompt(goal(QString()), now),
              QStringLiteral(
                  "GOAL: Run a half marathon\nAREA: Health\nWHY: \nDEADLINE: June 5, 2026\nTODAY: January 10, 2026"));

    RecordingEngine engine;
    engine.answer = [] { return kReply; };
    const AIGoalPlan plan = planOrFail(makeGoalPlan(goal(), engine.ask()));
    ASSERT_EQ(engine.asked.size(), 1);
    const auto& r = engine.asked.first();
    // makeGoalPlan takes no date and reads the clock, so the expected date is made from the clock
    // too, in the same long style. Only goalPlanPrompt can be given a fixed day.
    const QString today = ts::Formatters::date(QDateTime::currentDateTimeUtc(), ts::DateStyle::Long);
    EXPECT_EQ(r.prompt, QStringLiteral("Return ONLY JSON: {keyResults:[{title,target,unit}], milestones:[], "
                                       "weeklyActions:[], habits:[], obstacles:[]}\n\nGOAL: Run a half marathon\n"
                                       "AREA: Health\nWHY: Feel strong\nDEADLINE: June 5, 2026\nTODAY: ") +
                            today);
    EXPECT_EQ(r.system, goalCoachInstructions);
    // The line above compares the request with the constant itself and would follow an edit to it.
    // The length is fixed separately, so a change that adds or drops characters is noticed.
    EXPECT_EQ(goalCoachInstructions.size(), 166);
    EXPECT_EQ(r.maxOutputTokens, 8192);
    EXPECT_FALSE(r.writing);
    EXPECT_TRUE(r.allowFailover);
    EXPECT_FALSE(r.temperature);
    EXPECT_FALSE(r.provider);
    EXPECT_FALSE(r.prompt.contains(QStringLiteral("Secret")));
    EXPECT_EQ(plan.keyResults.size(), 3);
    ts::Calendar::setDefaultLocale(QString());
}

TEST(AIGoalPlan, RepliesWithProseOrFencesDecodeAndBadOnesFail) {
    // Text and code fences around the JSON object are ignored, since models often add them despite
    // being told not to.
    EXPECT_EQ(parseGoalPlanJSON(QStringLiteral("Here is your plan:\n```json\n") + kReply +
                                QStringLiteral("\n```\nGood luck!"))
                  .milestones.size(),
              4);
    struct Bad {
        QString reply;
        QString message;  // a piece of the error's text
    };
    QString noObstacles = kReply;
    // Takes the key out altogether. An empty list is a valid answer, a missing one is not.
    noObstacles.replace(QStringLiteral(R"(,"obstacles":[])"), QString());
    QString fraction = kReply;
    // Targets in a plan are whole numbers, so 12.5 is refused instead of being rounded.
    fraction.replace(QStringLiteral("\"target\":21,"), QStringLiteral("\"target\":12.5,"));
    // Every failure tells the user the same sentence; the decoder's reason is kept aside.
    for (const Bad& bad : {Bad{QStringLiteral("no braces"), QString()}, Bad{QStringLiteral("} backwards {"), QString()},
                           Bad{QStringLiteral("{keyResults: []}"), QString()},
                           Bad{noObstacles, QStringLiteral("obstacles")}, Bad{fraction, QStringLiteral("target")}}) {
        try {
            parseGoalPlanJSON(bad.reply);
            // Reached only when the parser accepts a bad reply. Without it, such a reply would
            // pass unnoticed.
            ADD_FAILURE() << bad.reply.toStdString();
        } catch (const LLMError& e) {
            EXPECT_EQ(e.kind(), LLMError::Kind::parseError);
            EXPECT_EQ(e.message(), LLMError::unreadableAnswerText());
            // text() names the field at fault for the last two replies, "obstacles" and "target",
            // while message() is the same for all five.
            EXPECT_TRUE(e.text().contains(bad.message)) << e.text().toStdString();
        }
    }
    // The parser itself sets no lower limit on the lists. Limits on their length belong to the
    // route through the device's own model, tested at the end.
    QString emptyMilestones = kReply;
    emptyMilestones.replace(QStringLiteral(R"(["10k","15k","18k","Race"])"), QStringLiteral("[]"));
    EXPECT_TRUE(parseGoalPlanJSON(emptyMilestones).milestones.isEmpty());
}

TEST(AIGoalPlan, AFailedOrUnreadableAnswerLeavesTheGoalsUntouched) {
    design_test::ProtectedStore s;
    LifeGoalStore store(QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/Life/goals.json")), s.protection);
    LifeGoal g = goal();
    // Both lists are cleared because a plan fills only empty ones: if a plan were applied by
    // mistake, this goal would show it.
    g.keyResults.clear();
    g.milestones.clear();
    store.upsert(g);
    const QList<LifeGoal> before = store.goals();

    RecordingEngine engine;
    engine.answer = [] { return QStringLiteral("Sorry, no plan today."); };
    const Caught unreadable = caughtFrom(makeGoalPlan(g, engine.ask()));
    EXPECT_EQ(ts::errorDescription(unreadable.error), LLMError::unreadableAnswerText());

    GoalPlanAsk failing = [](CorvaneAIClient::Request) -> QCoro::Task<CorvaneAIResponse> {
        throw CorvaneAIError::notConfigured();
        // Never reached, but the keyword makes the lambda a coroutine. Without it the error would
        // be thrown by the call itself and not when the task is awaited.
        co_return {};
    };
    // Callers of makeGoalPlan handle LLMError, so the engine's own error type has to be turned
    // into one that keeps its kind.
    const auto bridged = caughtFrom(makeGoalPlan(g, failing)).as<LLMError>();
    ASSERT_TRUE(bridged) << "not bridged";
    EXPECT_EQ(bridged->kind(), LLMError::Kind::notConfigured);
    EXPECT_EQ(store.goals(), before);
}

TEST(AIGoalPlan, ApplyingFillsOnlyWhatTheGoalLacks) {
    design_test::ProtectedStore s;
    const QString path = QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/Life/goals.json"));
    LifeGoalStore store(path, s.protection);
    const AIGoalPlan plan = parseGoalPlanJSON(kReply);
    // The three goals stand for the three cases, at positions 0 to 2 in the store: both lists
    // missing, both present, and only the milestones missing.
    LifeGoal empty = goal();
    empty.keyResults.clear();
    empty.milestones.clear();
    LifeGoal full = goal();
    LifeGoal noMilestones = goal();
    noMilestones.milestones.clear();
    store.setGoals({empty, full, noMilestones});

    applyGoalPlan(store, plan, empty.id);
    const LifeGoal& filled = store.goals().at(0);
    ASSERT_EQ(filled.keyResults.size(), 3);
    EXPECT_EQ(filled.keyResults.at(1).target, 12.0);
    EXPECT_EQ(filled.keyResults.at(2).target, 100.0);
    // The reply gives targets only, so progress on a new key result starts at zero.
    EXPECT_EQ(filled.keyResults.at(0).current, 0.0);
    EXPECT_EQ(filled.milestones, plan.milestones);
    EXPECT_TRUE(QFile::exists(path));

    applyGoalPlan(store, plan, full.id);
    EXPECT_EQ(store.goals().at(1), full);
    applyGoalPlan(store, plan, noMilestones.id);
    // Each list is judged by itself: the goal's own key results stay although its milestones are
    // taken from the plan.
    EXPECT_EQ(store.goals().at(2).keyResults, noMilestones.keyResults);
    EXPECT_EQ(store.goals().at(2).milestones, plan.milestones);

    const QList<LifeGoal> before = store.goals();
    // The goal may be gone by the time an answer arrives. An unknown id is ignored, and no new
    // goal is made from the plan.
    applyGoalPlan(store, plan, QUuid::createUuid());  // deleted meanwhile
    EXPECT_EQ(store.goals(), before);
}

TEST(AIGoalPlan, TheDevicesOwnModelAnswersWhenItCanAndTheEngineIsNotAsked) {
    ts::ScopedFakeLanguageModel model;
    // Within the guides: two to five weekly actions.
    QString reply = kReply;
    // kReply has a single weekly action, which this route would refuse, so a second one is added
    // to reach the minimum of two.
    reply.replace(QStringLiteral(R"(["Buy shoes"])"), QStringLiteral(R"(["Buy shoes","Plan a route"])"));
    model->answer(reply);
    RecordingEngine engine;
    engine.answer = [] { return QString(); };
    const AIGoalPlan plan = planOrFail(makeGoalPlan(goal(), engine.ask()));
    EXPECT_TRUE(engine.asked.isEmpty());
    EXPECT_EQ(plan.milestones.size(), 4);
    ASSERT_EQ(model->requests.size(), 1);
    // A plan that breaks the guides (five key results) is refused on this route.
    QString five = reply;
    // Puts two more key results in front of the three already there, which makes five. The JSON
    // stays valid, so only the count can be the reason for the refusal.
    five.replace(QStringLiteral("[{\"title\":\"Long run\""),
                 QStringLiteral("[{\"title\":\"a\",\"target\":1,\"unit\":\"u\"},{\"title\":\"b\",\"target\":1,\"unit\":"
                                "\"u\"},{\"title\":\"Long run\""));
    model->answer(five);
    EXPECT_TRUE(caughtFrom(makeGoalPlan(goal(), engine.ask())));
    // The refusal is final: the engine isn't asked for a second opinion, so the caller gets the
    // error.
    EXPECT_TRUE(engine.asked.isEmpty());
}
