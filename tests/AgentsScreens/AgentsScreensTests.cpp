/*
 * Drives the agent screens as a user would, by typing into fields and clicking buttons, and reads
 * the labels, pages and stores that change as a result. The fixture supplies the stores, the
 * profile and a local provider server whose queued replies decide whether a run succeeds. Widgets
 * are found by object name, so those names are part of what is tested. Screens must be shown
 * before their parts are checked for visibility, because Qt reports a child of a hidden window as
 * not visible. Screenshots are saved along the way at the states worth looking at.
 */
#include "Tessaly/Agents/AgentRunModel.h"
#include "Tessaly/Agents/Screens/AgentDetailView.h"
#include "Tessaly/Agents/Screens/AgentHistoryViews.h"
#include "Tessaly/Assistant/AssistantInbox.h"
#include "Tessaly/Assistant/AssistantSpeaker.h"
#include "Tessaly/Assistant/Screens/AIHubView.h"
#include "Tessaly/ChiefOfStaff/Screens/ApprovalsView.h"
#include "Tessaly/ChiefOfStaff/Screens/MemoryView.h"
#include "Tessaly/ChiefOfStaff/Screens/PlannerSettingsView.h"
#include "Tessaly/Settings/Screens/AILanguageSettingsView.h"
#include "tests/Agents/AgentFixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace agent_fixture;

namespace agents_screens_tests {

// Adds what the assistant section needs beyond the agent fixture. The hub gets plain pointers to
// inbox and speaker, so they live here: a test's local hub is destroyed before the fixture's
// members are.
struct AgentScreensTest : AgentFixture {
    std::unique_ptr<AssistantInbox> inbox;
    std::unique_ptr<AssistantSpeaker> speaker;
    // The assistant section over the fixture's stores, showing its tools page.
    std::unique_ptr<AIHubView> toolsPage() {
        // A second call would replace the inbox and speaker while an earlier hub still points at
        // the old ones, so a test calls this once or lets go of the first hub before.
        inbox = std::make_unique<AssistantInbox>();
        speaker = std::make_unique<AssistantSpeaker>();
        // The services are matched by position, not by name, so a change in the order of the
        // fields in Services has to be repeated here.
        auto hub = std::make_unique<AIHubView>(AIHubView::Services{engine.get(),
                                                                   speaker.get(),
                                                                   conversations.get(),
                                                                   inbox.get(),
                                                                   chief.get(),
                                                                   [] {},
                                                                   {},
                                                                   search.get(),
                                                                   research.get(),
                                                                   llm.get(),
                                                                   {},
                                                                   {}});
        hub->resize(900, 1000);
        // Shown before the switch to the tools page, so that visibility checks on that page tell
        // the state of its own widgets.
        hub->show();
        hub->showTools(true);
        return hub;
    }
    // Collects the texts of the labels with this object name at any depth below root, in the order
    // Qt finds them. No match gives an empty list, so a missing label shows up as a wrong size or
    // list.
    QStringList texts(QWidget& root, const QString& name) {
        QStringList out;
        for (QLabel* l : root.findChildren<QLabel*>(name)) out << l->text();
        return out;
    }
};

// A reply with an opening line, three headed sections and bullets in two of them. Only the bullets
// under "Action Plan" are expected as action items, so the one under "Your Leverage" checks that
// the others stay out.
const QString kReply = QStringLiteral(
    "Here is your plan.\n## Market Analysis\nThe **median** is $150k.\n## Your Leverage\n- Ten years of `C++`\n"
    "## Action Plan\n- **Urgent:** reply by Friday\n- Prepare the numbers\n- Optional: ask about remote days");

}  // namespace agents_screens_tests
using namespace agents_screens_tests;

// Takes one screen through a run that succeeds and then one that fails, so it also checks that the
// first result doesn't linger beside the error.
TEST_F(AgentScreensTest, TheRunScreenShowsTheResultOrTheErrorAndFillsTheHistoryOnSuccessOnly) {
    profile.yearsOfExperience = 9;
    // The model works on the fixture's stores by reference and gets the profile through a
    // callback. It is declared before the view, which refers to it, so the view is destroyed
    // first.
    AgentRunModel model(AgentType::negotiation, *agents, *history, [this] { return profile; });
    AgentDetailView view(model);
    view.resize(640, 1100);
    view.show();
    // Worth checking only after show(): before that these would be false whatever state the view
    // was in.
    EXPECT_FALSE(view.errorLine()->isVisible());
    EXPECT_FALSE(view.resultBlock()->isVisible());
    QTest::keyClicks(view.field(QStringLiteral("role")), QStringLiteral("Product Manager"));
    QTest::keyClicks(view.field(QStringLiteral("company")), QStringLiteral("Apple"));
    QTest::keyClicks(view.field(QStringLiteral("offer_details")), QStringLiteral("Base 140k"));
    // The location is left empty on purpose, so the prompt further down must say "LOCATION: Not
    // specified" and not send the placeholder's example.
    EXPECT_EQ(qobject_cast<QLineEdit*>(view.field(QStringLiteral("location")))->placeholderText(),
              QStringLiteral("e.g., San Francisco, CA"));

    // The reply has to be queued before the click, as the click starts the request.
    groq.enqueue(FakeProviderServer::ok(kReply));
    view.runButton()->click();
    // Read straight after the click, before the test waits for the reply, so the busy state must
    // be set by the click itself. The disabled button keeps a second run from being started
    // meanwhile.
    EXPECT_EQ(view.runButton()->text(), QStringLiteral("Processing..."));
    EXPECT_FALSE(view.runButton()->isEnabled());
    EXPECT_TRUE(view.busyIndicator()->isVisible());
    ts::test::saveScreenshot(view, QStringLiteral("agent-negotiation-processing"));
    // Keeps the event loop going until the model is done, for up to 10000 ms. Without it the
    // network reply would not be handled.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !model.isProcessing(); }, 10000));
    // Typed values, the fallback for the empty location and the 9 years from the profile come
    // together in one block, in this order.
    EXPECT_TRUE(
        sentPrompt().contains(QStringLiteral("ROLE: Product Manager\nCOMPANY: Apple\n"
                                             "LOCATION: Not specified\nYEARS EXPERIENCE: 9\n")));
    EXPECT_TRUE(sentPrompt().endsWith(QStringLiteral("OFFER DETAILS: Base 140k")));
    EXPECT_EQ(view.runButton()->text(), QStringLiteral("Run Agent"));
    EXPECT_FALSE(view.busyIndicator()->isVisible());
    EXPECT_TRUE(view.resultBlock()->isVisible());
    EXPECT_FALSE(view.errorLine()->isVisible());
    // Three headings give three bodies. The first one holds the median text, so the opening line
    // before the first heading doesn't take a place of its own ahead of it.
    EXPECT_EQ(texts(view, QStringLiteral("sectionBody")).size(), 3);
    EXPECT_TRUE(texts(view, QStringLiteral("sectionBody"))[0].contains(QStringLiteral("<b>median</b>")));
    // The bold marks are gone here, "**Urgent:** reply by Friday" becoming "Urgent: reply by
    // Friday", whereas a section body turns them into <b> tags.
    EXPECT_EQ(texts(view, QStringLiteral("actionItem")),
              (QStringList{QStringLiteral("Urgent: reply by Friday"), QStringLiteral("Prepare the numbers"),
                           QStringLiteral("Optional: ask about remote days")}));
    ASSERT_EQ(history->history().size(), 1);
    EXPECT_EQ(history->history()[0].title, QStringLiteral("Negotiation: Product Manager at Apple"));
    view.copyButton()->click();
    // The clipboard gets the reply exactly as it came, Markdown included, and not the text as
    // shown on the screen.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kReply);
    ts::test::saveScreenshot(view, QStringLiteral("agent-negotiation-result"));

    // Set as the default and not queued once, so the run still gets a 401 if it sends more than
    // one request.
    groq.setDefaultReply(FakeProviderServer::status(401));
    view.runButton()->click();
    EXPECT_FALSE(view.resultBlock()->isVisible());  // cleared at once
    ASSERT_TRUE(ts::test::waitUntil([&] { return !model.isProcessing(); }, 10000));
    EXPECT_TRUE(view.errorLine()->isVisible());
    // The line shows the model's own message. The check after it rules out that both are merely
    // empty.
    EXPECT_EQ(view.errorText()->text(), *model.errorMessage());
    EXPECT_FALSE(view.errorText()->text().isEmpty());
    EXPECT_FALSE(view.resultBlock()->isVisible());
    // Still the single entry from the first run: a failed run adds nothing to the history.
    EXPECT_EQ(history->history().size(), 1);
    ts::test::saveScreenshot(view, QStringLiteral("agent-negotiation-error"));
}

// Builds the screen for five of the agents and looks up their fields by key. The negotiation form
// is the one filled in by the test above.
TEST_F(AgentScreensTest, EachAgentHasItsForm) {
    const std::pair<AgentType, QStringList> forms[] = {
        {AgentType::executive, {QStringLiteral("command")}},
        {AgentType::meetingPrep,
         {QStringLiteral("company"), QStringLiteral("role"), QStringLiteral("job_description")}},
        {AgentType::email, {QStringLiteral("purpose"), QStringLiteral("recipient"), QStringLiteral("context")}},
        {AgentType::planner, {QStringLiteral("focus")}},
        {AgentType::linkedin, {QStringLiteral("task"), QStringLiteral("target_role"), QStringLiteral("content")}},
    };
    for (const auto& [type, keys] : forms) {
        AgentRunModel model(type, *agents, *history, [this] { return profile; });
        AgentDetailView view(model);
        for (const QString& key : keys) EXPECT_TRUE(view.field(key)) << key.toStdString();
        // The lookups prove that the expected fields exist, and the equal count that there are no
        // others. With the planner, for example, "focus" must be the single field.
        EXPECT_EQ(AgentRunModel::formFields(type).size(), keys.size());
        if (type == AgentType::email) {
            view.resize(640, 760);
            ts::test::saveScreenshot(view, QStringLiteral("agent-email-form"));
        }
    }
}

TEST_F(AgentScreensTest, HistoryListOpensDeletesAndClears) {
    AgentHistoryListView view(*history);
    view.resize(640, 600);
    view.show();
    EXPECT_TRUE(view.placeholder()->isVisible());
    EXPECT_FALSE(view.clearAllButton()->isVisible());
    ts::test::saveScreenshot(view, QStringLiteral("agent-history-empty"));

    QList<AgentResult> results;
    // One result for each agent type, six in total, which is the row count expected below.
    for (AgentType type : ts::allCases<AgentType>()) {
        AgentResult r;
        r.agent = type;
        r.title = agentTitle(type) + QStringLiteral(": a result with a title long enough to be cut short in the list");
        r.content = QStringLiteral("## Summary\nSome **bold** text and a [link](https://example.org).");
        // The timestamps are the same for all six, so the order of the rows can come only from the
        // order in which they were added.
        r.timestamp = at(6, 9, 30);
        history->add(r);
        results << r;
    }
    // Stays attached to the model from here on and aborts the test if a change breaks the rules
    // for item models, so it also watches the clearing and deleting below.
    QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(view.placeholder()->isVisible());
    EXPECT_TRUE(view.clearAllButton()->isVisible());
    EXPECT_EQ(view.list()->model()->rowCount(), 6);
    QApplication::processEvents();  // the list lays its rows out on the next pass
    ts::test::saveScreenshot(view, QStringLiteral("agent-history"));

    // Newest first: the LinkedIn result is the first row.
    view.open(0);
    ASSERT_TRUE(view.detail());
    EXPECT_EQ(view.detail()->findChild<QLabel*>(QStringLiteral("agentTitle"))->text(),
              QStringLiteral("LinkedIn Optimizer"));
    EXPECT_EQ(view.detail()->findChild<QLabel*>(QStringLiteral("entryTitle"))->text(), results.last().title);
    ts::test::saveScreenshot(view, QStringLiteral("agent-history-detail"));
    // Deleting while the page is open leaves the page as it was.
    history->clearAll();
    // The open page answers from its own entry, so it still has the id after the history behind it
    // is empty.
    EXPECT_EQ(view.detail()->entry().id, results.last().id);
    view.detail()->findChild<QPushButton*>(QStringLiteral("back"))->click();
    EXPECT_FALSE(view.detail());
    // Back on the list, the clearing done meanwhile shows: there are no rows, so the placeholder
    // has returned.
    EXPECT_TRUE(view.placeholder()->isVisible());

    history->add(results[0]);
    history->add(results[1]);
    // results[1] was added last and is therefore row 0. Deleting that row must leave results[0],
    // which proves that row numbers follow the newest-first order.
    view.deleteRows({0});
    ASSERT_EQ(history->history().size(), 1);
    EXPECT_EQ(history->history()[0].id, results[0].id);
    view.clearAllButton()->click();
    EXPECT_TRUE(history->history().isEmpty());
    EXPECT_FALSE(view.clearAllButton()->isVisible());
}

TEST_F(AgentScreensTest, TheToolsPageOpensEachAgentAndTheResults) {
    // The shared store is global to the process, so it is pointed at the fixture's store before
    // the hub is built. The last line takes it back, since that store ends with the fixture.
    SecureStore::setSharedForTesting(&store);
    auto hubView = toolsPage();
    AIHubView& hub = *hubView;
    auto* tools = hub.findChild<AssistantToolsView*>();
    ASSERT_TRUE(tools);
    QStringList agentRows;
    // The prefix includes the dot, so the "agentResults" button isn't counted among the agents.
    // The accessible names are compared as a list, which fixes their order as well.
    for (QPushButton* b : tools->findChildren<QPushButton*>())
        if (b->objectName().startsWith(QStringLiteral("agent."))) agentRows << b->accessibleName();
    EXPECT_EQ(agentRows, (QStringList{QStringLiteral("Executive Assistant"), QStringLiteral("Meeting Prep"),
                                      QStringLiteral("Negotiation Coach"), QStringLiteral("Email Intelligence"),
                                      QStringLiteral("Daily Planner"), QStringLiteral("LinkedIn Optimizer")}));
    ts::test::saveScreenshot(hub, QStringLiteral("assistant-tools"));

    auto* pages = hub.findChild<QStackedWidget*>();
    tools->findChild<QPushButton*>(QStringLiteral("agent.Daily Planner"))->click();
    // The cast gives null if the click led to another kind of page, so it checks the navigation as
    // well as giving access to the page.
    auto* detail = qobject_cast<AgentDetailView*>(pages->currentWidget());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->model().agentType(), AgentType::planner);
    ts::test::saveScreenshot(hub, QStringLiteral("agent-planner"));
    detail->findChild<QPushButton*>(QStringLiteral("back"))->click();
    // The same tools widget must come back, not a new one, which is why later clicks can go on
    // using the pointer.
    EXPECT_EQ(pages->currentWidget(), tools);

    tools->findChild<QPushButton*>(QStringLiteral("agentResults"))->click();
    auto* list = qobject_cast<AgentHistoryListView*>(pages->currentWidget());
    ASSERT_TRUE(list);
    list->findChild<QPushButton*>(QStringLiteral("back"))->click();
    EXPECT_EQ(pages->currentWidget(), tools);

    SecureStore::setSharedForTesting(nullptr);
}

TEST_F(AgentScreensTest, TheToolsPageHasAWorkflowsRow) {
    // Alone, so nothing opens the hub over the shared engine (its own tests use a test engine).
    AssistantToolsView tools(*chief, {});
    auto* workflows = tools.findChild<QPushButton*>(QStringLiteral("workflows"));
    ASSERT_TRUE(workflows);
    // Qt reads a single & in a button's text as the mark of a shortcut key. The doubled one is
    // what puts one & on the screen.
    EXPECT_EQ(workflows->text(), QStringLiteral("Workflows && Automations"));
    // Connected before the click, as a spy records only the signals sent after it was made.
    QSignalSpy asked(&tools, &AssistantToolsView::workflowsRequested);
    workflows->click();
    EXPECT_EQ(asked.size(), 1);
}

// Checks the approvals count first and then opens four screens in turn, returning to the tools
// page after each one. The order matters: the approvals screen is opened when only the calendar
// proposal is left.
TEST_F(AgentScreensTest, TheToolsPageOpensTheChiefOfStaffAndLanguageScreensAndCountsApprovals) {
    SecureStore::setSharedForTesting(&store);
    chief->useSecretary(*secretary);
    auto hubView = toolsPage();
    AIHubView& hub = *hubView;
    auto* tools = hub.findChild<AssistantToolsView*>();
    ASSERT_TRUE(tools);
    auto* count = tools->findChild<QLabel*>(QStringLiteral("approvalsCount"));
    ASSERT_TRUE(count);
    // With no proposals the count is hidden, not shown as 0.
    EXPECT_FALSE(count->isVisible());

    // Proposals arriving and being approved change the count while the page shows.
    const QDateTime at = QDateTime::currentDateTimeUtc();
    chief->setProposals({Proposal{QStringLiteral("tasks|a"),
                                  StaffAgentID::tasks,
                                  QStringLiteral("File taxes"),
                                  QStringLiteral("r"),
                                  {ProposalAction::CreateTask{QStringLiteral("File taxes"), {}, 1, {}}},
                                  2,
                                  at},
                         Proposal{QStringLiteral("calendar|b"),
                                  StaffAgentID::calendar,
                                  QStringLiteral("Focus"),
                                  QStringLiteral("r"),
                                  {ProposalAction::BlockTime{QStringLiteral("Focus"), at, 60}},
                                  1,
                                  at}});
    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(count->text(), QStringLiteral("2"));
    ts::test::saveScreenshot(hub, QStringLiteral("assistant-tools-approvals"));
    // approveAll() returns how many proposals it approved, here 1 of the 2. The calendar one stays
    // behind, which is why the count drops to 1 and not to nothing, and why the approvals screen
    // below has just that section.
    EXPECT_EQ(chief->approveAll(), 1);
    EXPECT_EQ(count->text(), QStringLiteral("1"));

    auto* pages = hub.findChild<QStackedWidget*>();
    // Clicks the row with this object name and returns the page on top afterwards. The click is
    // handled before it returns, so no wait is needed; the caller casts the page to the type it
    // expects.
    const auto open = [&](const char* row) {
        tools->findChild<QPushButton*>(QString::fromLatin1(row))->click();
        return pages->currentWidget();
    };
    auto* approvals = qobject_cast<ApprovalsView*>(open("approvals"));
    ASSERT_TRUE(approvals);
    EXPECT_EQ(approvals->shownSections(), QList<StaffAgentID>{StaffAgentID::calendar});
    approvals->findChild<QPushButton*>(QStringLiteral("back"))->click();
    EXPECT_EQ(pages->currentWidget(), tools);

    auto* memory = qobject_cast<MemoryView*>(open("memory"));
    ASSERT_TRUE(memory);
    memory->findChild<QPushButton*>(QStringLiteral("back"))->click();
    EXPECT_EQ(pages->currentWidget(), tools);

    auto* planner = qobject_cast<PlannerSettingsView*>(open("plannerSettings"));
    ASSERT_TRUE(planner);
    ts::test::saveScreenshot(hub, QStringLiteral("assistant-tools-planner"));
    // This screen is left through its own done button, unlike the others with their "back". By
    // then the chief has a time for its last refresh.
    planner->doneButton()->click();
    EXPECT_EQ(pages->currentWidget(), tools);
    EXPECT_TRUE(chief->lastRefresh());

    auto* languages = qobject_cast<AILanguageSettingsView*>(open("languages"));
    ASSERT_TRUE(languages);
    languages->findChild<QPushButton*>(QStringLiteral("back"))->click();
    EXPECT_EQ(pages->currentWidget(), tools);
    SecureStore::setSharedForTesting(nullptr);
}
