// The Holistic Picture screen: pillars, highest-impact moves and the results coach over
// a fake engine that records what it is asked.
#include "System/Foundation/Calendar.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/Career/CareerDocuments.h"
#include "Tessaly/Career/Screens/GeneratedTextActions.h"
#include "Tessaly/Connections/Screens/WholePictureView.h"
#include "Tessaly/Life/DailyRitualStore.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Life/LifeSources.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "tests/ConnectionsScreens/InsightsFixture.h"

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace insights_test;
using namespace whole_picture;

namespace picture_tests {

// Only severity and title vary. The area, the detail and the empty last field are fixed, so a test
// can tell signals apart by title alone.
WorkSignal sig(WorkSignal::Severity severity, const QString& title) {
    return WorkSignal{WorkSignal::Area::tasks, severity, title, QStringLiteral("detail"), std::nullopt};
}

// Keeps the order of the list, so comparing the result with a QStringList checks both which
// signals were chosen and how they were sorted.
QStringList titles(const QList<WorkSignal>& signals) {
    QStringList out;
    for (const WorkSignal& s : signals) out << s.title;
    return out;
}

// Answers with `answer`, or throws `failure`; while `hold` is set it waits for the gate's
// name to change.
struct RecordingEngine {
    // Filled before the wait and before any throw, so a held or failing request is recorded too.
    QList<CorvaneAIClient::Request> requests;
    QString answer;
    // Wins over `answer` when both are set, and stays in force for later requests until a test
    // clears it.
    std::exception_ptr failure;
    bool hold = false;
    // Qt emits objectNameChanged only when the name really changes, so setting the same name a
    // second time releases nothing.
    QObject gate;
    WholePictureView::Ask ask() {
        // The coroutine reaches `this` through the lambda object, so the returned callable and the
        // engine must both live until a held request has finished. The request is taken by value
        // and therefore survives the wait.
        return [this](CorvaneAIClient::Request request) -> QCoro::Task<CorvaneAIResponse> {
            requests << request;
            // The wait comes before `failure` and `answer` are read, so a test may still change
            // either one while the request is held.
            if (hold) co_await qCoro(&gate, &QObject::objectNameChanged);
            if (failure) std::rethrow_exception(failure);
            CorvaneAIResponse response;
            response.text = answer;
            co_return response;
        };
    }
};

// Member order matters. Members are destroyed in reverse, so `view`, declared last, goes first,
// while the hub, stores, engine and lists that its callbacks reach through `this` still exist.
// Those callbacks also mean that a screen must stay where it was built.
struct PictureScreen {
    Fixture f;
    // A fresh UUID for each screen keeps the goals, journal and documents of one test out of the
    // next.
    QString lifeFolder =
        ts::test::homeFolder() + QStringLiteral("/life-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    LifeGoalStore goals{lifeFolder + QStringLiteral("/goals.json"), f.s.protection};
    DailyRitualStore journal{lifeFolder + QStringLiteral("/journal.json"), f.s.protection};
    LifeReaders readers;
    TessalyIntelligenceHub intelligence{goals, journal, readers, f.s.preferences, [this] { return f.now; }};
    CareerDocumentStore documents{lifeFolder + QStringLiteral("/documents.json"), f.s.protection};
    RecordingEngine engine;
    // Read through the `lastRoute` callback when it is called, so a test can set it after
    // construction. Left empty, it stands for a client with no route to report.
    std::optional<CorvaneRouteReport> report;
    QList<QUrl> opened;
    // Handed out by the `workSignals` service. After changing it, a test calls
    // `intelligence.refresh(true)` so that the new list is picked up.
    QList<WorkSignal> workSignals;
    std::unique_ptr<WholePictureView> view;

    explicit PictureScreen(const QList<EmailMessage>& messages = {}, QMap<QString, QString> accounts = {}) {
        ConnectionsHub& hub = f.hubWith(messages, std::move(accounts));
        TessalyIntelligenceHub::Services services;
        services.workSignals = [this] { return workSignals; };
        // Reports success without writing anything, so this service leaves no files behind.
        services.writeFile = [](const QString&, const QByteArray&) { return true; };
        // The services must be in place before the refresh, which would otherwise run without the
        // work signals. The view is built afterwards, over an already refreshed hub.
        intelligence.setServices(services);
        intelligence.refresh(true);
        WholePictureView::Setup setup;
        setup.hub = &hub;
        setup.intelligence = &intelligence;
        setup.secretary = &f.secretary;
        setup.documents = &documents;
        setup.ask = engine.ask();
        setup.lastRoute = [this] { return report; };
        setup.clock = [this] { return f.now; };
        setup.open = [this](const QUrl& url) { opened << url; };
        view = std::make_unique<WholePictureView>(setup);
        view->resize(560, 1400);
        view->show();
    }
    // isVisibleTo asks whether the widget would show if the view did, so a hidden parent in
    // between counts but the state of the window does not. A null widget gives false, so an
    // EXPECT_FALSE on this also passes when there is no widget at all.
    bool shown(QWidget* w) const { return w && w->isVisibleTo(view.get()); }
    // Clicks the button and runs until the view stops thinking. With `engine.hold` set nothing
    // here renames the gate, so the wait would run out after 5 seconds. The ASSERT leaves only
    // this function, and the calling test goes on.
    void build() {
        view->buildButton()->click();
        ASSERT_TRUE(ts::test::waitUntil([&] { return !view->isThinking(); }, 5000));
    }
};

}  // namespace picture_tests

using namespace picture_tests;

// The values sit on both sides of each border: 49 is red, 50 to 74 orange, 75 and up green. No
// score takes the palette's placeholder colour and a dash, never a zero.
TEST(WholePicture, ScoreColoursAndTheMissingScore) {
    const QPalette palette;
    EXPECT_EQ(scoreColor(49, palette), ts::design::systemRed());
    EXPECT_EQ(scoreColor(50, palette), ts::design::systemOrange());
    EXPECT_EQ(scoreColor(74, palette), ts::design::systemOrange());
    EXPECT_EQ(scoreColor(75, palette), ts::design::systemGreen());
    EXPECT_EQ(scoreColor(std::nullopt, palette), palette.color(QPalette::PlaceholderText));
    EXPECT_EQ(scoreText(std::nullopt), QStringLiteral("—"));
    EXPECT_EQ(scoreText(7), QStringLiteral("7"));

    PictureScreen s;
    const PillarModel* pillars = s.view->pillarsModel();
    ASSERT_EQ(pillars->rowCount(), 5);  // nothing connected, no social data
    EXPECT_EQ(pillars->index(0, 0).data(PillarModel::ScoreTextRole).toString(), "50");
    EXPECT_EQ(pillars->index(2, 0).data().toString(), "Communication");
    EXPECT_EQ(pillars->index(2, 0).data(PillarModel::ScoreTextRole).toString(), "—");
    // The raw role is an invalid QVariant rather than 0, so a pillar that was not measured can't
    // be mistaken for one that scored nothing.
    EXPECT_FALSE(pillars->index(2, 0).data(PillarModel::ScoreRole).isValid());
}

// Of the eleven signals the two info ones drop out, leaving nine. The four urgent ones come first,
// in the order connection, work, life, and then c-watch and w-watch1 fill the six places.
// w-watch2, l-watch and l-watch2 are cut.
TEST(WholePicture, NineQualifyingSignalsGiveSixUrgentFirstInSourceOrder) {
    using S = WorkSignal::Severity;
    const QList<WorkSignal> connection{sig(S::watch, "c-watch"), sig(S::urgent, "c-urgent"), sig(S::info, "c-info")};
    const QList<WorkSignal> work{sig(S::watch, "w-watch1"), sig(S::urgent, "w-urgent"), sig(S::watch, "w-watch2")};
    const QList<WorkSignal> life{sig(S::watch, "l-watch"), sig(S::urgent, "l-urgent1"), sig(S::info, "l-info"),
                                 sig(S::urgent, "l-urgent2"), sig(S::watch, "l-watch2")};
    EXPECT_EQ(titles(highestImpactMoves(connection, work, life)),
              (QStringList{"c-urgent", "w-urgent", "l-urgent1", "l-urgent2", "c-watch", "w-watch1"}));
    // Info signals are not used as filler, even when there is nothing else to list.
    EXPECT_TRUE(highestImpactMoves({sig(S::info, "a")}, {sig(S::info, "b")}, {}).isEmpty());
}

TEST(WholePicture, MovesSectionFollowsTheSignals) {
    PictureScreen s;
    s.workSignals = {sig(WorkSignal::Severity::info, "only info")};
    s.intelligence.refresh(true);
    // The expected list is worked out from the same three sources the screen draws on, so the
    // check holds whatever signals the fixture brings besides the info one set here.
    const QList<WorkSignal> expected =
        highestImpactMoves(s.f.hubs.hub->signals(), s.intelligence.workSignals(), s.intelligence.lifeSignals());
    EXPECT_EQ(s.shown(s.view->movesSection()), !expected.isEmpty());

    s.workSignals = {};
    // Eight urgent signals exceed the limit by themselves, so the list has six rows whatever the
    // other sources add.
    for (int i = 0; i < 8; ++i) s.workSignals << sig(WorkSignal::Severity::urgent, QStringLiteral("u%1").arg(i));
    // Nothing is called on the view after this, so the section has to follow the hub's refresh by
    // itself.
    s.intelligence.refresh(true);
    EXPECT_TRUE(s.shown(s.view->movesSection()));
    EXPECT_EQ(s.view->movesList()->model()->rowCount(), 6);
}

TEST(WholePicture, ThePlanRequestIsExactAndItsActionsBecomeTasks) {
    PictureScreen s;
    // Holding the answer back leaves time to check the busy button before the plan arrives.
    s.engine.hold = true;
    // Three of these lines become actions. The bullet, the lower-case marker and the words around
    // "5" are all accepted, and a line with no day count means today. "Next step: ACTION:" doesn't
    // start with the marker, so it gives no action, yet it must not appear in the plan text
    // either.
    s.engine.answer = QStringLiteral(
        "You stand at **50/100** on work.\n"
        "- ACTION: Call the bank | 3\n"
        "• action: Renew passport\n"
        "Next step: ACTION: call the landlord\n"
        "ACTION: Call the bank | in 5 days\n"
        "See [the guide](https://example.test/guide) or [this](javascript:alert(1)).");
    s.report = CorvaneRouteReport{QStringLiteral("Groq"), QStringLiteral("llama-3"), {}, {}, 0, 0};
    EXPECT_EQ(s.view->buildButton()->text(), "Build My Results Plan");
    s.view->buildButton()->click();
    EXPECT_TRUE(s.view->isThinking());
    EXPECT_FALSE(s.view->buildButton()->isEnabled());
    EXPECT_EQ(s.view->buildButton()->text(), "Building your plan…");
    s.engine.gate.setObjectName(QStringLiteral("go"));
    ASSERT_TRUE(ts::test::waitUntil([&] { return !s.view->isThinking(); }, 5000));

    ASSERT_EQ(s.engine.requests.size(), 1);
    const CorvaneAIClient::Request& r = s.engine.requests.first();
    // Built before any action is added as a task, so `assistantContext()` still describes the
    // state the request was made from. Pillars without a score carry a hint on how to measure them
    // instead of their usual description.
    const QString expectedPrompt =
        QStringLiteral(
            "PILLARS:\n"
            "Work: 50/100 — Tasks, projects, contracts & money\n"
            "Life: 60/100 — Health, habits, money & admin\n"
            "Communication: not measured — Connect email to measure\n"
            "Focus: not measured — Allow calendar access to measure\n"
            "Digital wellbeing: not measured — Import a social archive to measure\n\n"
            "CONNECTED DATA:\n"
            "No connected email, calendar, or social accounts.\n\n"
            "ACROSS WORK, CAREER & LIFE:\n") +
        s.intelligence.assistantContext() +
        QStringLiteral(
            "\n\nWrite a results plan for the next 14 days:\n"
            "1. A one-sentence honest read of where the user stands, citing numbers above.\n"
            "2. Exactly 3 objectives. For each: **Objective** (outcome, not activity), **Key result** (measurable, "
            "with a number and date), **Why** (cite the data).\n"
            "3. Then 4–6 lines, each exactly: ACTION: <specific next action, under 12 words> | <days from today, "
            "0–14>\n"
            "Only use facts above. No medical or financial advice. Be direct and encouraging.");
    EXPECT_EQ(r.prompt, expectedPrompt);
    EXPECT_EQ(r.system, QStringLiteral("You are Tessaly, an objective, results-oriented chief of staff. You turn data "
                                       "into measurable objectives and next actions."));
    EXPECT_FALSE(r.writing);
    EXPECT_EQ(r.task, CorvaneAITask::standard);
    // None of the four is set, so the request pins no provider or model of its own.
    EXPECT_FALSE(r.provider || r.model || r.temperature || r.effort);
    EXPECT_TRUE(r.allowFailover);
    EXPECT_EQ(r.maxOutputTokens, 8192);
    EXPECT_TRUE(r.attachments.isEmpty());

    // The answer: plan without its action lines, three action rows, the route caption.
    EXPECT_EQ(s.view->buildButton()->text(), "Rebuild Plan");
    EXPECT_TRUE(s.view->buildButton()->isEnabled());
    const QString html = s.view->planLabel()->text();
    // Either tag for bold is accepted, so the check doesn't depend on how the Markdown is turned
    // into HTML.
    EXPECT_TRUE(html.contains("<b>50/100</b>") || html.contains("<strong>50/100</strong>")) << html.toStdString();
    EXPECT_FALSE(html.contains("ACTION", Qt::CaseInsensitive));
    EXPECT_TRUE(html.contains("https://example.test/guide"));
    EXPECT_EQ(s.view->route(), QString(QStringLiteral("Planned by ") + s.report->summary()));
    EXPECT_TRUE(s.shown(s.view->routeLabel()));
    ASSERT_EQ(s.view->actions().size(), 3);
    const PlanActionModel* rows = s.view->actionsModel();
    EXPECT_EQ(rows->index(0, 0).data().toString(), "Call the bank · in 3 d");
    EXPECT_EQ(rows->index(1, 0).data().toString(), "Renew passport · today");
    EXPECT_EQ(rows->index(2, 0).data().toString(), "Call the bank · in 5 d");
    EXPECT_TRUE(s.shown(s.view->addAllButton()));
    ASSERT_TRUE(s.view->actionsBar());

    // One action: due three calendar days on, medium, general; its twin is added too.
    s.view->actionsList()->clicked(rows->index(0, 0));
    // Rows 0 and 2 share the title "Call the bank" but are due in 3 and 5 days. Adding the first
    // marks both as added and makes one task, with the due date of the clicked row.
    ASSERT_EQ(s.f.secretary.tasks().size(), 1);
    const SecretaryTask task = s.f.secretary.tasks().first();
    EXPECT_EQ(task.title, "Call the bank");
    EXPECT_EQ(task.dueDate, ts::Calendar::addDays(s.f.now, 3));
    EXPECT_EQ(task.priority, TaskPriority::medium);
    EXPECT_EQ(task.category, TaskCategory::general);
    EXPECT_TRUE(rows->index(2, 0).data(PlanActionModel::AddedRole).toBool());
    EXPECT_FALSE(rows->flags(rows->index(2, 0)) & Qt::ItemIsEnabled);
    EXPECT_FALSE(s.view->addPlanAction(2));

    // Add all: only the action not yet added; then the button goes.
    EXPECT_EQ(s.view->addAllPlanActions(), 1);
    ASSERT_EQ(s.f.secretary.tasks().size(), 2);
    EXPECT_EQ(s.f.secretary.tasks()[1].title, "Renew passport");
    // An action with no day count is due at the clock's current moment, not at the start or end of
    // the day.
    EXPECT_EQ(s.f.secretary.tasks()[1].dueDate, s.f.now);
    EXPECT_FALSE(s.shown(s.view->addAllButton()));
    EXPECT_EQ(s.f.savedTasks().size(), 2);

    // Links of the plan open only when they are http, https or mailto.
    Q_EMIT s.view->planLabel()->linkActivated(QStringLiteral("javascript:alert(1)"));
    Q_EMIT s.view->planLabel()->linkActivated(QStringLiteral("https://example.test/guide"));
    EXPECT_EQ(s.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.test/guide"))});

    QCoreApplication::processEvents();
    ts::test::saveScreenshot(*s.view, QStringLiteral("holistic-picture"));

    // A failure after a success: the message in the plan's place, no actions, the route kept.
    s.engine.hold = false;
    // The old answer is still set, but the failure takes precedence. The hold had to be lifted
    // first, because `build()` never releases the gate.
    s.engine.failure = std::make_exception_ptr(LLMError::networkUnavailable());
    s.build();
    EXPECT_EQ(s.view->plan(),
              QString(QStringLiteral("Couldn't build a plan: ") + LLMError::networkUnavailable().message()));
    EXPECT_TRUE(s.view->actions().isEmpty());
    EXPECT_EQ(s.view->actionsModel()->rowCount(), 0);
    EXPECT_FALSE(s.shown(s.view->addAllButton()));
    EXPECT_TRUE(s.view->planLabel()->text().contains("Couldn&#39;t build a plan") ||
                s.view->planLabel()->text().contains("Couldn't build a plan"));
    // The failure message is held as the plan, which is why the button offers a rebuild and the
    // actions bar with its delete button is still there.
    EXPECT_EQ(s.view->buildButton()->text(), "Rebuild Plan");
    EXPECT_TRUE(s.view->route().has_value());
    ASSERT_TRUE(s.view->actionsBar());

    // Delete on the actions bar: back to no plan.
    s.view->actionsBar()->deleteButton()->click();
    EXPECT_FALSE(s.view->plan());
    EXPECT_EQ(s.view->buildButton()->text(), "Build My Results Plan");
    EXPECT_FALSE(s.shown(s.view->planLabel()));
}

// The day count 45 is brought down to 30, and the 250 letters are cut to 200 in the task's title.
// The prompt asks for 0–14 days, but the parser lets an answer go up to 30.
TEST(WholePicture, OneActionShowsNoAddAllAndALongActionIsCut) {
    PictureScreen s;
    s.engine.answer = QStringLiteral("ACTION: ") + QString(250, u'a') + QStringLiteral(" | 45");
    s.build();
    ASSERT_EQ(s.view->actions().size(), 1);
    EXPECT_EQ(s.view->actions().first().days, 30);
    EXPECT_FALSE(s.shown(s.view->addAllButton()));
    EXPECT_FALSE(s.view->route());  // the client holds no report
    EXPECT_FALSE(s.shown(s.view->routeLabel()));
    ASSERT_TRUE(s.view->addPlanAction(0));
    EXPECT_EQ(s.f.secretary.tasks().first().title, QString(200, u'a'));
    EXPECT_EQ(s.f.secretary.tasks().first().dueDate, ts::Calendar::addDays(s.f.now, 30));
}

TEST(WholePicture, ASeededDataFolderGivesItsMovesPillarsAndPlan) {
    const QDateTime now = fixedNow();
    // `ago` is in seconds: 400000 is a little over four and a half days, 7200 is two hours and 600
    // is ten minutes before the fixed time.
    auto mail = [&](const QString& id, const QString& subject, qint64 ago) {
        return insights_test::mail(id, QStringLiteral("Ann Lee"), QStringLiteral("ann@example.test"), subject,
                                   now.addSecs(-ago));
    };
    PictureScreen s({mail("q1", "Can you review the draft?", 400000), mail("q2", "Could you confirm Friday?", 7200),
                     mail("d1", "Action required: renew your badge", 600)},
                    {{QStringLiteral("gmail"), QStringLiteral("Gmail")}});
    // One urgent and one watch signal, so both qualify as moves and the section must show.
    s.workSignals = {
        WorkSignal{WorkSignal::Area::contracts, WorkSignal::Severity::urgent, QStringLiteral("Lease renewal due"),
                   QStringLiteral("The flat lease ends in 9 days."), QStringLiteral("Decide on the lease renewal")},
        WorkSignal{WorkSignal::Area::money, WorkSignal::Severity::watch, QStringLiteral("Spending above budget"),
                   QStringLiteral("Dining is 18% over this month."), std::nullopt}};
    s.intelligence.refresh(true);
    // Fixed text, not derived from the seeded mail. Its three ACTION lines give the three actions
    // expected below.
    s.engine.answer = QStringLiteral(
        "You're at **50/100** on work with 2 replies waiting.\n"
        "**Objective** Clear the inbox · **Key result** 0 replies waiting by Mar 24 · **Why** 2 are waiting.\n"
        "- ACTION: Reply to Ann about the draft | 0\n"
        "- ACTION: Renew the building badge | 2\n"
        "- ACTION: Decide on the lease renewal | 5");
    s.report = CorvaneRouteReport{QStringLiteral("Groq"), QStringLiteral("llama-3"), {}, {}, 2, 0};
    s.build();
    ASSERT_EQ(s.view->actions().size(), 3);
    EXPECT_TRUE(s.shown(s.view->movesSection()));
    // Without a connected account this row shows a dash; here the seeded mail gives it a score.
    EXPECT_EQ(s.view->pillarsModel()->index(2, 0).data(PillarModel::ScoreTextRole).toString(), "68");  // 85 - 2 × 6 - 5
    QCoreApplication::processEvents();
    ts::test::saveScreenshot(*s.view, QStringLiteral("holistic-picture-seeded"));
}
