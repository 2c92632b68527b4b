/*
 * Exercises the assistant's screens as a user would, with real widgets over the fixture's engine,
 * stores and fake servers. Clicks and keys go into the widgets, the engine runs the turn, and the
 * tests then read both the widgets and the stores behind them. Message rows are painted from HTML,
 * so their content is checked as text, and their links are followed by row number or by a click at
 * a point. A turn that needs an answer has its reply queued first and is then waited for, since
 * the provider answers through the event loop.
 */
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/Assistant/AssistantInbox.h"
#include "Tessaly/Assistant/AssistantScreenModels.h"
#include "Tessaly/Assistant/AssistantSpeaker.h"
#include "Tessaly/Assistant/AssistantText.h"
#include "Tessaly/Assistant/PlanMyDay.h"
#include "Tessaly/Assistant/Screens/AIHubView.h"
#include "Tessaly/Assistant/Screens/AssistantChatView.h"
#include "Tessaly/Assistant/Screens/AssistantMessageDelegate.h"
#include "Tessaly/Assistant/Screens/AssistantResearchViews.h"
#include "Tessaly/Assistant/Screens/PlanMyDayView.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Secretary/CalendarManager.h"
#include "tests/Assistant/AssistantFixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace assistant_fixture;
namespace ui = assistant::ui;

namespace assistant_screens_tests {

// Gives each message a new id, so several rows built from the same text still count as different
// messages.
AssistantMessage answer(const QString& content) {
    AssistantMessage m;
    m.id = QUuid::createUuid();
    m.role = AssistantMessage::Role::assistant;
    m.content = content;
    return m;
}

// Reuses answer() for the id and the content, then switches the role to the user's.
AssistantMessage question(const QString& content) {
    AssistantMessage m = answer(content);
    m.role = AssistantMessage::Role::user;
    return m;
}

// Adds the hub and the services it needs to the assistant fixture. The hub is declared last
// because members are destroyed in reverse order, and it holds pointers to the speaker, inbox and
// client above it.
struct ScreensTest : AssistantFixture {
    AssistantInbox inbox;
    AssistantSpeaker speaker;
    std::unique_ptr<LLMSettingsManager> manager;
    std::unique_ptr<LLMClient> llm;
    std::unique_ptr<AIHubView> hub;
    int settingsOpened = 0;
    int assistantShown = 0;

    // The base set-up runs first because Services takes its raw pointers from the fixture here,
    // once. The client refers to *manager, so the manager has to be created before it.
    void SetUp() override {
        AssistantFixture::SetUp();
        manager = std::make_unique<LLMSettingsManager>(settings, catalog, prefs);
        llm = std::make_unique<LLMClient>(ai, *manager);
        hub = std::make_unique<AIHubView>(AIHubView::Services{engine.get(),
                                                              &speaker,
                                                              conversations.get(),
                                                              &inbox,
                                                              chief.get(),
                                                              [this] { ++settingsOpened; },
                                                              {},
                                                              search.get(),
                                                              research.get(),
                                                              llm.get(),
                                                              [this] { ++assistantShown; },
                                                              {}});
        // A fixed size keeps line wrapping and row positions steady for the test that looks for a
        // link by its coordinates.
        hub->resize(900, 760);
    }
    void TearDown() override {
        // The hub goes before the base fixture is torn down, because it points at the engine and
        // the stores kept there.
        hub.reset();
        AssistantFixture::TearDown();
    }
    AssistantChatView& chat() { return *hub->chat(); }
    // A conversation on screen with the given messages.
    void show(QList<AssistantMessage> messages) {
        AssistantConversation c = AssistantConversation::fresh(clock);
        c.title = QStringLiteral("Seeded");
        c.messages = std::move(messages);
        conversations->upsert(c);
        engine->openConversation(c.id);
    }
    // Renders one row without painting it. The first flag of the state marks the last message of
    // the conversation and the second a turn in progress; the default leaves all of them off.
    QString html(const AssistantMessage& m, AssistantRowState state = {}) {
        return chat().delegate()->columnHtml(m, state, hub->palette());
    }
};

}  // namespace assistant_screens_tests
using namespace assistant_screens_tests;

TEST_F(ScreensTest, MessageRowVisibilityRules) {
    // The ACTION line is an instruction to the app, so its title must not show up in the row.
    AssistantMessage m = answer(QStringLiteral("Answer\nACTION: {\"title\":\"hidden\"}"));
    // Eight sources are given and six shown. Links count from 0 and labels from 1, so the last one
    // visible is source/5 with the label [6].
    for (int i = 1; i <= 8; ++i)
        m.sources << AssistantSourceRef{QUuid::createUuid(), QStringLiteral("Source %1").arg(i),
                                        QUrl(QStringLiteral("https://s%1.example/x").arg(i))};
    m.suggestions << AssistantSuggestion{
        QUuid::createUuid(), QStringLiteral("reminder"), QStringLiteral("One"), 0, QStringLiteral("medium"), false};
    m.followUps << QStringLiteral("Next?");
    m.routeNote = QStringLiteral("On-Device Intelligence");
    QString h = html(m, {true, false, false});
    EXPECT_FALSE(h.contains(QStringLiteral("hidden")));
    EXPECT_TRUE(h.contains(QStringLiteral("assistant:source/5")));
    EXPECT_FALSE(h.contains(QStringLiteral("assistant:source/6")));
    EXPECT_TRUE(h.contains(QStringLiteral("[6]")));
    EXPECT_FALSE(h.contains(QStringLiteral("[7]")));
    EXPECT_FALSE(h.contains(QStringLiteral("assistant:addall")));  // one pending
    EXPECT_TRUE(h.contains(QStringLiteral("assistant:followup/0")));
    EXPECT_TRUE(h.contains(QStringLiteral("assistant:regenerate")));
    EXPECT_EQ(ui::routeSymbol(*m.routeNote), QStringLiteral("lock.shield"));
    EXPECT_EQ(ui::routeSymbol(QStringLiteral("Groq · llama")), QStringLiteral("arrow.triangle.branch"));

    // The second suggestion is pending and the third already accepted, as its last field says.
    // With "One" that leaves two pending, enough for the Add all link. The day offsets 1 and 5
    // read as "Tomorrow" and "In 5 days".
    m.suggestions << AssistantSuggestion{QUuid::createUuid(),   QStringLiteral("task"),
                                         QStringLiteral("Two"), 1,
                                         QStringLiteral("low"), false}
                  << AssistantSuggestion{QUuid::createUuid(),     QStringLiteral("task"),
                                         QStringLiteral("Three"), 5,
                                         QStringLiteral("low"),   true};
    h = html(m, {false, false, false});
    EXPECT_TRUE(h.contains(QStringLiteral("assistant:addall")));
    EXPECT_FALSE(h.contains(QStringLiteral("assistant:followup")));  // not the last message
    EXPECT_TRUE(h.contains(QStringLiteral("In 5 days")) && h.contains(QStringLiteral("Tomorrow")));
    // While a turn runs, even the last row loses its regenerate, more and follow-up links; copying
    // stays possible because it changes nothing.
    h = html(m, {true, true, false});
    EXPECT_FALSE(h.contains(QStringLiteral("assistant:regenerate")));  // disabled while processing
    EXPECT_FALSE(h.contains(QStringLiteral("assistant:more")));
    EXPECT_TRUE(h.contains(QStringLiteral("assistant:copy")));
    EXPECT_FALSE(h.contains(QStringLiteral("assistant:followup")));

    // An error answer: settings button, no action bar.
    AssistantMessage error = answer(QStringLiteral("No AI"));
    error.isError = true;
    h = html(error);
    EXPECT_TRUE(h.contains(QStringLiteral("assistant:settings")));
    EXPECT_FALSE(h.contains(QStringLiteral("assistant:copy")));

    // Add all through the chat accepts exactly the pending chips.
    show({question(QStringLiteral("q")), m});
    // The row number is 1 because the question takes row 0. Of the three suggestions one reminder
    // and one task are created; the accepted one is passed over, so two action records appear and
    // not three.
    chat().activateLink(1, QStringLiteral("assistant:addall"));
    EXPECT_EQ(secretary->reminders().size(), 1);
    EXPECT_EQ(secretary->tasks().size(), 1);
    EXPECT_EQ(engine->conversation().messages[1].actions.size(), 2);
}

TEST_F(ScreensTest, ComposerPlaceholderAndSendStopStates) {
    // The placeholder follows the most specific context: an attachment wins over a skill, and a
    // skill over the general text. Removing the attachment brings the skill's text back.
    AssistantComposer* composer = chat().composer();
    EXPECT_EQ(composer->field()->placeholderText(), QStringLiteral("Ask or tell Tessaly anything…"));
    engine->setSkillID(QStringLiteral("money"));
    EXPECT_EQ(composer->field()->placeholderText(), QStringLiteral("Ask Bills & Money…"));
    engine->setAttachment(AssistantAttachment{QStringLiteral("lease.txt"), QStringLiteral("abc"), false});
    EXPECT_EQ(composer->field()->placeholderText(), QStringLiteral("Ask about lease.txt…"));
    // The hub has not been shown yet, so isVisible() would be false for any child. isVisibleTo()
    // asks whether the chip would appear once the hub does.
    EXPECT_TRUE(composer->attachmentChip()->isVisibleTo(hub.get()));
    // The cut-off flag alone chooses this wording: the text is empty here and the line still
    // speaks of the first 24k characters. Without the flag the real length is counted.
    EXPECT_EQ(ui::attachmentSizeLine({QStringLiteral("a"), QString(), true}),
              QStringLiteral("First 24k characters attached"));
    EXPECT_EQ(ui::attachmentSizeLine({QStringLiteral("a"), QString(), false}), QStringLiteral("0 characters attached"));
    composer->findChild<QToolButton*>(QStringLiteral("removeAttachment"))->click();
    EXPECT_FALSE(engine->conversation().attachment);
    EXPECT_EQ(composer->field()->placeholderText(), QStringLiteral("Ask Bills & Money…"));

    QToolButton* send = composer->sendButton();
    // Blank text cannot be sent by button or by Return, yet it is kept in the draft exactly as
    // typed rather than trimmed away.
    composer->field()->setPlainText(QStringLiteral("  \n "));
    EXPECT_FALSE(send->isEnabled());
    QTest::keyClick(composer->field(), Qt::Key_Return);
    EXPECT_TRUE(engine->conversation().messages.isEmpty());
    EXPECT_EQ(engine->draft(), QStringLiteral("  \n "));

    // The server holds this reply back, so the turn stays open while the busy state is checked.
    // With a normal answer it could end at any moment.
    groq.setDefaultReply({200, {}, 0, true});
    composer->field()->setPlainText(QStringLiteral("Hello"));
    EXPECT_TRUE(send->isEnabled());
    EXPECT_EQ(send->accessibleName(), QStringLiteral("Send"));
    QTest::keyClick(composer->field(), Qt::Key_Return);
    EXPECT_TRUE(engine->isProcessing());
    EXPECT_TRUE(composer->field()->toPlainText().isEmpty());
    // One button serves both purposes. It has to stay enabled during a turn although the field is
    // now empty, or the user could not stop it.
    EXPECT_EQ(send->accessibleName(), QStringLiteral("Stop"));
    EXPECT_TRUE(send->isEnabled());
    EXPECT_FALSE(composer->menuButton()->isEnabled());
    composer->field()->setPlainText(QStringLiteral("second"));
    QTest::keyClick(composer->field(), Qt::Key_Return);  // a turn runs: the draft stays
    EXPECT_EQ(engine->draft(), QStringLiteral("second"));
    // The button means Stop at this point, so the click ends the running turn and does not send
    // "second".
    send->click();
    EXPECT_FALSE(engine->isProcessing());
    EXPECT_EQ(send->accessibleName(), QStringLiteral("Send"));
}

TEST_F(ScreensTest, WelcomeGreetingStartersAndReadiness) {
    // Hides the fixture's own at(), which also takes a day; here the date is fixed and just the
    // time varies.
    const auto at = [](int h, int m) { return QDateTime(QDate(2024, 5, 6), QTime(h, m), secretary_fixture::berlin()); };
    // The times sit on the borders: 11:59 is still morning, 12:00 is afternoon and 18:00 is
    // evening. An empty name leaves out the comma as well.
    EXPECT_EQ(ui::greeting(at(11, 59), QString()), QStringLiteral("Good morning"));
    EXPECT_EQ(ui::greeting(at(12, 0), QStringLiteral("Ada")), QStringLiteral("Good afternoon, Ada"));
    EXPECT_EQ(ui::greeting(at(18, 0), QString()), QStringLiteral("Good evening"));
    // The card appears when all three conditions are false; each one alone is enough to hide it.
    EXPECT_TRUE(ui::readinessCardShown(false, false, false));
    EXPECT_FALSE(ui::readinessCardShown(true, false, false));
    EXPECT_FALSE(ui::readinessCardShown(false, true, false));
    EXPECT_FALSE(ui::readinessCardShown(false, false, true));
    EXPECT_EQ(ui::proposalsLinkText(1), QStringLiteral("1 suggestion waiting for your OK"));
    EXPECT_EQ(ui::proposalsLinkText(2), QStringLiteral("2 suggestions waiting for your OK"));
    // With no detail the dash and its space remain at the end.
    EXPECT_EQ(ui::attentionPrompt(QStringLiteral("Rent"), QString()), QStringLiteral("Help me with this: Rent — "));

    engine->setSkillID(QStringLiteral("braindump"));
    AssistantWelcomeView* welcome = chat().welcome();
    const auto starters = welcome->starterButtons();
    ASSERT_EQ(starters.size(), 4);
    // This starter is an unfinished sentence, so it waits in the draft for the user to complete. A
    // complete question, like the third starter, is sent at once.
    starters[0]->click();  // "Here's everything on my mind: " fills the draft
    EXPECT_EQ(engine->draft(), QStringLiteral("Here's everything on my mind: "));
    EXPECT_TRUE(engine->conversation().messages.isEmpty());
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("Let's see.")));
    welcome->starterButtons()[2]->click();  // "What am I forgetting?" is sent
    ASSERT_TRUE(settle());
    EXPECT_EQ(engine->conversation().messages[0].content, QStringLiteral("What am I forgetting?"));
    // isVisible() needs a window on screen. The message list has replaced the welcome view because
    // the conversation is no longer empty.
    hub->show();
    EXPECT_TRUE(chat().messageList()->isVisible());

    // What needs attention: three of the items, for the default skill only; a click asks about it.
    engine->startNewConversation(QStringLiteral("auto"));
    QList<AttentionItem> items;
    for (int i = 0; i < 5; ++i)
        items << AttentionItem{QStringLiteral("x|%1").arg(i), QStringLiteral("Item %1").arg(i),
                               QStringLiteral("detail"),      TessalyTab::today,
                               WorkSignal::Severity::urgent,  std::nullopt};
    // The list is captured by copy, so the source stays valid however often the view calls it. The
    // card has to fill right away, as nothing else refreshes it before the checks.
    welcome->setAttentionSource([items] { return items; });
    EXPECT_FALSE(welcome->attentionCard()->isHidden());
    const auto rows = welcome->attentionCard()->findChildren<QPushButton*>(QStringLiteral("attentionItem"));
    // Five items are offered and three shown, so the card stays short.
    ASSERT_EQ(rows.size(), 3);
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("On it.")));
    rows[0]->click();
    ASSERT_TRUE(settle());
    // The row's title and detail go through the same wording as attentionPrompt(), this time with
    // text after the dash.
    EXPECT_EQ(engine->conversation().messages[0].content, QStringLiteral("Help me with this: Item 0 — detail"));
    engine->startNewConversation(QStringLiteral("money"));
    EXPECT_TRUE(welcome->attentionCard()->isHidden());
}

TEST_F(ScreensTest, ConversationsSearchPinRenameAndDeleteTheOpenOne) {
    show({question(QStringLiteral("Tea with Ada")), answer(QStringLiteral("Biscuits too"))});
    const QUuid open = engine->conversation().id;
    // An hour older than the open conversation, so it sorts below it until it is pinned.
    AssistantConversation other = AssistantConversation::fresh(clock.addSecs(-3600));
    other.title = QStringLiteral("Coffee");
    other.messages << question(QStringLiteral("coffee beans"));
    conversations->upsert(other);

    AssistantConversationsView view(*conversations, *engine);
    // Watches the model through every change below and aborts on the first breach of Qt's model
    // rules, such as rows removed without notice. It must exist before the first change.
    QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(view.model()->rowCount(), 2);
    EXPECT_EQ(view.model()->conversation(0).id, open);  // newest first
    // Case does not matter, and each word may match in a different place: "biscuits" is in a
    // message and "seeded" in the title.
    view.searchField()->setText(QStringLiteral("BISCUITS seeded"));
    ASSERT_EQ(view.model()->rowCount(), 1);
    EXPECT_EQ(view.model()->conversation(0).id, open);
    // Both words occur, but in different conversations. All words have to match within one, so
    // nothing is left.
    view.searchField()->setText(QStringLiteral("biscuits coffee"));
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_EQ(view.emptyTitle()->text(), QStringLiteral("No Matches"));
    // The button depends on the store and not on the filtered list: two conversations still exist
    // although none is shown.
    EXPECT_FALSE(view.deleteAllButton()->isHidden());
    view.searchField()->clear();

    const int coffeeRow = view.model()->conversation(0).id == other.id ? 0 : 1;
    // Pinning lifts the older conversation to row 0 and pushes the open one to row 1, the row that
    // the rename and delete calls below rely on.
    view.togglePin(coffeeRow);
    EXPECT_EQ(view.model()->conversation(0).id, other.id);
    EXPECT_TRUE(view.model()->data(view.model()->index(0), AssistantConversationListModel::PinnedRole).toBool());

    // Renaming the open conversation copies the stored (trimmed, capped) title back.
    view.rename(1, QStringLiteral("   ") + QString(100, u'r') + QStringLiteral("  "));
    // The outer spaces go first and the 100 letters are then cut to 80. The engine holds its own
    // copy of the open conversation, so both copies are checked.
    EXPECT_EQ(engine->conversation().title, QString(80, u'r'));
    EXPECT_EQ(conversations->conversation(open)->title, QString(80, u'r'));

    // Deleting the open conversation starts a fresh one first.
    view.deleteRow(1);
    // The old conversation must be gone from the store, and the engine must have moved to another
    // id; otherwise its next save could bring the deleted one back.
    EXPECT_FALSE(conversations->conversation(open));
    EXPECT_NE(engine->conversation().id, open);
    EXPECT_TRUE(engine->conversation().messages.isEmpty());
    view.deleteAll();
    // The engine still has its fresh, empty conversation open, but that one does not count as
    // stored.
    EXPECT_TRUE(conversations->conversations().isEmpty());
    EXPECT_EQ(view.emptyTitle()->text(), QStringLiteral("No Conversations Yet"));
    EXPECT_TRUE(view.deleteAllButton()->isHidden());
    // The local copy is still complete after the deletion: the title, a blank line, then each
    // message with its speaker.
    EXPECT_EQ(ui::transcript(other), QStringLiteral("Coffee\n\nYou: coffee beans"));
}

TEST_F(ScreensTest, MarkdownRendersEveryBlockKindAndAStoredConversationShowsItsRows) {
    // One reply with each kind of block, including a nested list item, a table and an unsafe link
    // target. The same text is used again further down as a stored answer.
    const QString reply = QStringLiteral(
        "# Weekly plan\nHere is **what** to do, with `code` and a [link](https://example.com) and "
        "[bad](javascript:alert(1)).\n\n- Buy *milk*\n  - oat\n1. Call the bank\n> Keep receipts\n---\n"
        "| Day | Task |\n|---|---|\n| Mon | Taxes |\n| Tue | ~~Gym~~ |\n```\nlet total = 42\n```");
    const QString h = ui::markdownHtml(reply, QStringLiteral("#8060f0"), QStringLiteral("#eeeeee"));
    EXPECT_TRUE(h.contains(QStringLiteral("<b>what</b>")));
    EXPECT_TRUE(h.contains(QStringLiteral("<code style=\"color:#8060f0\">code</code>")));
    EXPECT_TRUE(h.contains(QStringLiteral("href=\"https://example.com\"")));
    // The address may remain readable as text; what must not appear is a link that leads to it.
    EXPECT_FALSE(h.contains(QStringLiteral("javascript")) && h.contains(QStringLiteral("href=\"javascript")));
    // The hollow bullet belongs to the indented "oat" item, which shows that nesting survives.
    EXPECT_TRUE(h.contains(QStringLiteral("◦")));
    EXPECT_TRUE(h.contains(QStringLiteral("1.</span>")));
    EXPECT_TRUE(h.contains(QStringLiteral("<i>Keep receipts</i>")));
    EXPECT_TRUE(h.contains(QStringLiteral("<hr/>")));
    EXPECT_TRUE(h.contains(QStringLiteral("<th align=\"left\"")));
    EXPECT_TRUE(h.contains(QStringLiteral("<s>Gym</s>")));
    EXPECT_TRUE(h.contains(QStringLiteral("<pre style=\"margin:0\">let total = 42</pre>")));
    // HTML characters in the reply are escaped so that they show as typed, and a lone asterisk
    // without a partner stays an asterisk.
    EXPECT_EQ(ui::inlineHtml(QStringLiteral("a <b> & *c"), QStringLiteral("#000")),
              QStringLiteral("a &lt;b&gt; &amp; *c"));

    AssistantMessage reminder = answer(QStringLiteral("Sure."));
    reminder.actions << AssistantActionRecord{
        QUuid::createUuid(), QStringLiteral("reminder"), QStringLiteral("Call the bank"),
        at(7, 9, 0),         QUuid::createUuid(),        false};
    reminder.routeNote = QStringLiteral("Groq · llama-3.3-70b-versatile");
    AssistantMessage rich = answer(reply);
    rich.suggestions << AssistantSuggestion{
        QUuid::createUuid(), QStringLiteral("task"), QStringLiteral("File taxes"), 2, QStringLiteral("high"), false};
    rich.followUps << QStringLiteral("Make it shorter");
    show({question(QStringLiteral("Remind me to call the bank tomorrow")), reminder,
          question(QStringLiteral("Plan my week as a table")), rich});
    hub->show();
    QApplication::processEvents();
    EXPECT_EQ(hub->titleLabel()->text(), QStringLiteral("Seeded"));
    // The stored rows as they were: the reminder's record with its route, the rich answer
    // with its table, suggestion and follow-up.
    ASSERT_EQ(chat().model()->rowCount(), 4);
    // The message comes from the model and not from the local variable, so this also shows that
    // the record survived the trip through the store and the engine.
    const QString record = html(chat().model()->message(1), {true, false, false});
    EXPECT_TRUE(record.contains(QStringLiteral("Added reminder: Call the bank")));
    EXPECT_TRUE(record.contains(QStringLiteral("Groq · llama-3.3-70b-versatile")));
    const QString rows = html(chat().model()->message(3), {true, false, false});
    EXPECT_TRUE(rows.contains(QStringLiteral("<td>Mon</td><td>Taxes</td>")));
    EXPECT_TRUE(rows.contains(QStringLiteral("File taxes")));
    EXPECT_TRUE(rows.contains(QStringLiteral("Make it shorter")));
    ts::test::saveScreenshot(*hub, QStringLiteral("assistant-conversation"));
}

TEST_F(ScreensTest, LinkQuestionFillsTheComposerAndTheReminderRequestShowsItsRecord) {
    // An empty conversation is already a new one, so there is nothing for the button to do yet.
    EXPECT_FALSE(hub->newChatButton()->isEnabled());
    EXPECT_EQ(hub->titleLabel()->text(), QStringLiteral("Assistant"));
    // The link arrives before the hub is on screen, so the inbox has to keep the question until
    // the hub collects it.
    ASSERT_TRUE(
        inbox.handle(QUrl(QStringLiteral("tessaly://assistant?q=Remind%20me%20to%20call%20the%20bank%20tomorrow"))));
    hub->show();
    // Both are cleared on collection, or the same question would fill the composer again the next
    // time the hub is shown.
    EXPECT_FALSE(inbox.pendingPrompt());
    EXPECT_FALSE(inbox.openRequested());
    EXPECT_EQ(engine->draft(), QStringLiteral("Remind me to call the bank tomorrow"));
    EXPECT_TRUE(engine->conversation().messages.isEmpty());  // waits for the user
    EXPECT_TRUE(groq.requests().isEmpty());

    // The first line is the answer and the second asks the app to act. The chat shows "Sure."
    // alone, and the action becomes a stored reminder with a record under the message.
    groq.enqueue(
        FakeProviderServer::ok(QStringLiteral("Sure.\nACTION: {\"kind\":\"reminder\",\"title\":\"Call the "
                                              "bank\",\"daysFromNow\":1,\"priority\":\"medium\"}")));
    QTest::keyClick(chat().composer()->field(), Qt::Key_Return);
    ASSERT_TRUE(settle());
    QApplication::processEvents();
    ASSERT_EQ(chat().model()->rowCount(), 2);
    const AssistantMessage shown = chat().model()->message(1);
    EXPECT_EQ(shown.content, QStringLiteral("Sure."));
    const QString h = html(shown, {true, false, false});
    EXPECT_TRUE(h.contains(QStringLiteral("Added reminder: Call the bank")));
    EXPECT_TRUE(h.contains(QStringLiteral("assistant:undo/")));
    EXPECT_EQ(secretary->reminders().size(), 1);
    EXPECT_TRUE(hub->newChatButton()->isEnabled());
    // The conversation had no title of its own, so it takes the text of the first question.
    EXPECT_EQ(hub->titleLabel()->text(), QStringLiteral("Remind me to call the bank tomorrow"));

    // A click on the painted Undo link reaches the engine.
    QListView* list = chat().messageList();
    const QRect rect = list->visualRect(chat().model()->index(1));
    // The link's position depends on how the text is laid out, so the option carries the
    // viewport's font and the row's real rectangle, as it would when painting.
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = rect;
    QPoint undo;
    // Tries points across the row, 3 pixels apart and 2 down, until one lies on the Undo link. A
    // null point means nothing was found yet, which also ends both loops early once it is set.
    for (int y = rect.top(); y < rect.bottom() && undo.isNull(); y += 2)
        for (int x = rect.left(); x < rect.right() && undo.isNull(); x += 3)
            if (chat()
                    .delegate()
                    ->anchorAt(option, chat().model()->index(1), {x, y})
                    .startsWith(QStringLiteral("assistant:undo/")))
                undo = {x, y};
    ASSERT_FALSE(undo.isNull());
    // The click goes to the viewport because visualRect() uses its coordinates, not those of the
    // list widget.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, undo);
    EXPECT_TRUE(secretary->reminders().isEmpty());
    // Undo removes the reminder but keeps the record, now marked as undone, so the conversation
    // still tells what happened.
    EXPECT_TRUE(engine->conversation().messages[1].actions[0].undone);
}

TEST_F(ScreensTest, SearchSettingsShowTheKeysOfTheProviderAndSaveOnlyOnSave) {
    WebSearchSettingsView view(*search);
    view.show();
    // The enum value serves as the row, so the picker has to list the providers in the order of
    // the enum.
    view.providerPicker()->setCurrentIndex(static_cast<int>(WebSearchProvider::arXiv));
    EXPECT_FALSE(view.apiKeyField()->isVisible());
    // The choice of provider is stored at once; the keys below wait for the Save button.
    EXPECT_EQ(prefs.stringValue(WebSearchSettings::providerKey), QStringLiteral("arXiv"));
    view.providerPicker()->setCurrentIndex(static_cast<int>(WebSearchProvider::googleCSE));
    EXPECT_TRUE(view.apiKeyField()->isVisible());
    EXPECT_TRUE(view.googleCXField()->isVisible());
    EXPECT_FALSE(view.newsKeyField()->isVisible());
    QTest::keyClicks(view.apiKeyField(), QStringLiteral("secret"));
    EXPECT_FALSE(keys.read(WebSearchSettings::apiKeyAccount));  // not before Save
    view.saveButton()->click();
    EXPECT_EQ(keys.read(WebSearchSettings::apiKeyAccount), QStringLiteral("secret"));
    EXPECT_EQ(prefs.stringValue(WebSearchSettings::googleCXKey), QString());
}

TEST_F(ScreensTest, ResearchSheetRunsAResearchTurnInTheChat) {
    keys.save(QStringLiteral("k"), WebSearchSettings::apiKeyAccount);
    web.setRoute("/res/v1/web/search?q=tea&count=5",
                 {200, QStringLiteral(R"({"web":{"results":[{"title":"Tea","url":"%1/tea","description":"d"}]}})")
                           .arg(web.baseURL())
                           .toUtf8()});
    web.setRoute("/tea", {200, "<p>Leaves.</p>"});
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("Tea is leaves [1].")));
    // The sheet does not run the research itself. It hands the question and the domain to this
    // callback, and the turn appears in the chat like any other.
    AssistantResearchSheet sheet(*search, [this](const QString& q, ResearchDomain d) { engine->research(q, d); });
    EXPECT_FALSE(sheet.researchButton()->isEnabled());
    // The outer spaces have to be gone by the time of the search: the route expects q=tea, and the
    // message reads "Research: tea".
    sheet.questionField()->setPlainText(QStringLiteral(" tea "));
    ASSERT_TRUE(sheet.researchButton()->isEnabled());
    sheet.researchButton()->click();
    ASSERT_TRUE(settle());
    ASSERT_EQ(engine->conversation().messages.size(), 2);
    EXPECT_EQ(engine->conversation().messages[0].content, QStringLiteral("Research: tea"));
    EXPECT_EQ(last().content, QStringLiteral("Tea is leaves [1]."));
    EXPECT_EQ(last().sources.size(), 1);
}

TEST_F(ScreensTest, PlanMyDayShowsThePlanOrTheFailure) {
    ts::calendar::CalendarStore calendars(QDir(ts::test::homeFolder()).filePath(QStringLiteral("Calendars")), prefs);
    CalendarManager calendar(calendars);
    PlanMyDayModel model(
        ai, *secretary, calendar, [] { return UserProfile{}; }, clockFunction());
    PlanMyDayView view(model);
    // Queued before show(), because showing the view already sends the first request.
    groq.enqueue(FakeProviderServer::status(401));
    view.show();  // generates at once
    ASSERT_TRUE(ts::test::waitUntil([&] { return !model.isLoading(); }));
    EXPECT_EQ(view.statusTitle()->text(), QStringLiteral("Couldn't Plan Your Day"));
    EXPECT_EQ(view.actionButton()->text(), QStringLiteral("Try Again"));
    // A reply that is no plan reads as a sentence with what to do, and offers AI Settings.
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("Sure! Here is a lovely plan for your day.")));
    // The same button starts another attempt after a failure, and the model must accept it without
    // being created again.
    view.actionButton()->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !model.isLoading(); }));
    QStringList shown;
    // Collects just the labels on screen, since hidden ones may still hold text from another
    // state. The joined list is printed if the sentence is not among them.
    for (auto* label : view.findChildren<QLabel*>())
        if (label->isVisible()) shown << label->text();
    EXPECT_TRUE(shown.contains(LLMError::unreadableAnswerText())) << shown.join(u'|').toStdString();
    EXPECT_FALSE(shown.join(u'|').contains(QStringLiteral("parse")));
    EXPECT_TRUE(view.openSettingsButton()->isVisible());
    ts::test::saveScreenshot(view, QStringLiteral("plan-my-day-unreadable"));  // a picture, no claim
    groq.enqueue(FakeProviderServer::ok(QStringLiteral(
        R"({"overview":"Calm day","priorities":["Walk"],"blocks":[{"start":"09:00","end":"10:00","title":"Standup","category":"Meeting"},)"
        R"({"start":"10:00","end":"11:00","title":"Write","category":"Focus"}],"warnings":["No lunch"]})")));
    view.actionButton()->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !model.isLoading(); }));
    EXPECT_TRUE(view.planList()->isVisible());
    // Of the two blocks only "Write" gets an add button; "Standup" has the category Meeting.
    EXPECT_EQ(view.planList()->findChildren<QToolButton*>(QStringLiteral("addBlock")).size(), 1);  // not the meeting
    ts::test::saveScreenshot(view, QStringLiteral("plan-my-day"));
}

// In a window 683 px wide the skill chips wrap onto more rows: each one is whole and
// inside the bar, and the chat below starts under the last row.
TEST_F(ScreensTest, SkillChipsWrapInANarrowWindow) {
    hub->resize(683, 700);
    hub->show();
    // The chips get their final positions once the window is laid out, so measuring waits until it
    // is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hub.get()));
    auto* bar = hub->findChild<QWidget*>(QStringLiteral("AssistantSkillBar"));
    ASSERT_NE(bar, nullptr);
    const QList<QToolButton*> chips = bar->findChildren<QToolButton*>();
    ASSERT_GE(chips.size(), 4);
    // Chips on the same row share a y value, so the size of this set is the number of rows.
    QSet<int> rows;
    for (const QToolButton* chip : chips) {
        EXPECT_TRUE(bar->rect().contains(chip->geometry())) << chip->objectName().toStdString();
        // A chip narrower than its size hint would have its label cut off, which is what wrapping
        // is meant to prevent.
        EXPECT_GE(chip->width(), chip->sizeHint().width()) << chip->objectName().toStdString();
        rows.insert(chip->y());
    }
    EXPECT_GT(rows.size(), 1);
    // Maps the bar's right edge into the hub: a bar wider than the window could hold all its chips
    // and still run off the side.
    EXPECT_LE(bar->mapTo(hub.get(), QPoint(bar->width(), 0)).x(), hub->width());
}
