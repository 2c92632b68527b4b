/*
 * Checks that goals, points needing attention and open tasks reach the private context that goes
 * along with a question. Blocks are first built straight from the context builder, where their
 * text can be compared exactly. The goals test then also runs a full turn, to show that the engine
 * picks the same areas by itself and sends them to the provider.
 */
#include "Tessaly/Life/DailyRitualStore.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Life/LifeSources.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "tests/Assistant/AssistantFixture.h"

#include <gtest/gtest.h>

using namespace assistant_fixture;

TEST_F(AssistantFixture, GoalsAndWhatNeedsAttentionJoinThePrivateContext) {
    LifeGoalStore goals(QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/Life/goals.json")), protection);
    DailyRitualStore journal(QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/Life/journal.json")),
                             protection);
    LifeReaders readers;
    // The last argument runs the hub's work at once in the calling thread, so the test needs no
    // waiting for it.
    TessalyIntelligenceHub hub(goals, journal, readers, prefs, clockFunction(), [](auto, auto work) { work(); });
    TessalyIntelligenceHub::Services hubServices;  // the life widget is sealed with the test's own key
    hubServices.writeFile = [this](const QString& path, const QByteArray& bytes) {
        return protection.writeFile(path, bytes);
    };
    hub.setServices(std::move(hubServices));
    LifeGoal goal = LifeGoal::blank(clock);
    goal.title = QStringLiteral("Run a half marathon");
    goal.area = LifeGoal::Area::health;
    // A current value of 5 against a target of 20 gives the 25% expected in the goals block.
    goal.keyResults << KeyResult{QUuid::createUuid(), QStringLiteral("km"), 5, 20, QStringLiteral("km")};
    ASSERT_TRUE(goals.upsert(goal));
    // The engine points at this same context object, so areas added after SetUp are available to
    // the turn further down.
    registerLifeContextAreas(context, hub, goals);

    const QStringList areas =
        context.areasFor(QStringLiteral("How is my goal progress?"), AssistantSkill::defaultSkill());
    EXPECT_EQ(areas, QStringList{QStringLiteral("goals")});
    const QString text = context.build(areas, clock);
    EXPECT_TRUE(text.contains(QStringLiteral("GOALS (1)\n- Run a half marathon (Health) · 25% done · target ")))
        << text.toStdString();
    const QString attention = context.build({QStringLiteral("attention")}, clock);
    EXPECT_TRUE(attention.contains(QStringLiteral("WHAT NEEDS ATTENTION\n"))) << attention.toStdString();
    EXPECT_EQ(AssistantContextBuilder::label(QStringLiteral("attention")), QStringLiteral("what needs attention"));

    // The reply turn shows which areas it reads and sends their blocks.
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("Keep going.")));
    // The stage text exists only while the turn runs, so it is collected through the signal. The
    // connection has to be made before send().
    QStringList stages;
    QObject::connect(engine.get(), &AssistantEngine::processingChanged, [&] {
        if (engine->stage()) stages << *engine->stage();
    });
    // The wording touches both areas, and a single stage text has to name the two together.
    engine->send(QStringLiteral("What needs my attention this week for my goal?"));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(std::any_of(stages.begin(), stages.end(), [](const QString& s) {
        return s.startsWith(QStringLiteral("Reading ")) && s.contains(QStringLiteral("goals")) &&
               s.contains(QStringLiteral("what needs attention"));
    })) << stages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(sentPrompt().contains(QStringLiteral("GOALS (1)")));
}

TEST_F(AssistantFixture, TasksAreaCountsEveryOpenTaskAndListsTheTwentyMostUrgent) {
    QList<SecretaryTask> tasks;
    // Of the 30 tasks, numbers 27 to 29 are completed, which leaves 27 open. All share one
    // creation time and only number 25 is urgent, so priority is what moves it ahead.
    for (int i = 0; i < 30; ++i) {
        SecretaryTask task;
        task.id = QUuid::createUuid();
        task.title = QStringLiteral("Task %1").arg(i);
        task.priority = i == 25 ? TaskPriority::urgent : TaskPriority::low;
        task.isCompleted = i >= 27;  // three done
        task.createdAt = clock;
        tasks << task;
    }
    secretary->setTasks(tasks);
    const QString text = context.build({QStringLiteral("tasks")}, clock);
    const QStringList lines = text.split(u'\n');
    // The heading counts all 27 open tasks although the list stops at 20. Task 25 comes first for
    // its priority, and Task 0 follows because equal tasks keep their order.
    EXPECT_TRUE(text.contains(QStringLiteral("OPEN TASKS (27)\n- Task 25 · urgent priority\n- Task 0 · low priority")))
        << text.toStdString();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(u"- Task"); }), 20);
    EXPECT_FALSE(text.contains(QStringLiteral("Task 27")));
}
