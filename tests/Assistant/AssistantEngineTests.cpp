/*
 * Drives the assistant engine through whole turns against a fake provider. A typical test queues a
 * canned reply, starts a turn, waits in settle() and then reads the conversation, the secretary,
 * the stores and the request that was sent. The reply has to be queued before the turn starts, and
 * the answer may be read only once the turn has ended. Calls such as undo, saveAsTask, scoreTasks
 * and executePlan are checked straight after they return, with no wait.
 */
#include "System/LanguageModel/FakeLanguageModel.h"
#include "Tessaly/AI/CorvaneTSHost.h"
#include "tests/Assistant/AssistantFixture.h"

#include <QJsonArray>
#include <QTest>
#include <gtest/gtest.h>

using namespace assistant_fixture;

namespace {

// One line of prose and one action line. With the clock on Monday 6 May, daysFromNow 1 means 7
// May. No time of day is given, and the tests expect 09:00.
const QString kReminderReply = QStringLiteral(
    "Sure.\nACTION: {\"kind\":\"reminder\",\"title\":\"Call the bank\",\"daysFromNow\":1,\"priority\":\"medium\"}");

// Returns the whole list, so comparing against it also catches a surplus notification and not just
// an absent one.
QStringList pendingIdentifiers(ts::notifications::NotificationCenter& center) {
    QStringList ids;
    for (const auto& r : center.pendingNotificationRequests()) ids << r.identifier;
    return ids;
}

}  // namespace

TEST_F(AssistantFixture, ReminderRequestCreatesOneReminderWithNotificationAndUndoRemovesBoth) {
    groq.enqueue(FakeProviderServer::ok(kReminderReply));
    engine->setDraft(QStringLiteral("Remind me to call the bank tomorrow"));
    engine->send();
    // send() without an argument takes the draft, empties it and marks the engine busy before it
    // returns. These two checks therefore come before settle().
    EXPECT_TRUE(engine->draft().isEmpty());
    EXPECT_TRUE(engine->isProcessing());
    ASSERT_TRUE(settle());
    EXPECT_FALSE(engine->isProcessing());
    EXPECT_FALSE(engine->stage());

    // One reminder due tomorrow at 9:00, with its notification pending.
    ASSERT_EQ(secretary->reminders().size(), 1);
    const SecretaryReminder reminder = secretary->reminders().first();
    EXPECT_EQ(reminder.title, QStringLiteral("Call the bank"));
    EXPECT_EQ(reminder.reminderDate, at(7, 9, 0));
    EXPECT_TRUE(secretary->tasks().isEmpty());
    // QUuid prints lower-case letters, while the notification identifier is the reminder's id in
    // upper case without braces, hence toUpper().
    EXPECT_EQ(pendingIdentifiers(*center), QStringList{reminder.id.toString(QUuid::WithoutBraces).toUpper()});

    // The answer shows the text without the action line and carries one record.
    const auto& messages = engine->conversation().messages;
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].role, AssistantMessage::Role::user);
    EXPECT_EQ(messages[0].content, QStringLiteral("Remind me to call the bank tomorrow"));
    // A copy on purpose: undo changes the message inside the conversation, while this one keeps
    // its action as not undone. The second undo below is handed this stale copy, so it can only do
    // nothing if the engine goes by its own record.
    const AssistantMessage answer = messages[1];
    EXPECT_EQ(answer.content, QStringLiteral("Sure."));
    ASSERT_EQ(answer.actions.size(), 1);
    EXPECT_EQ(answer.actions[0].kind, QStringLiteral("reminder"));
    EXPECT_EQ(answer.actions[0].itemID, reminder.id);
    EXPECT_EQ(answer.actions[0].date, at(7, 9, 0));
    EXPECT_TRUE(answer.suggestions.isEmpty());
    // Only the part before the first separator is compared, so the rest of the note may vary.
    EXPECT_EQ(answer.routeNote.value_or(QString()).section(QStringLiteral(" · "), 0, 0), QStringLiteral("Groq"));
    EXPECT_TRUE(log.actions().isEmpty());

    // The request carried the private data and the action rules.
    EXPECT_TRUE(sentPrompt().contains(QStringLiteral("UPCOMING REMINDERS (0)")));
    EXPECT_TRUE(sentPrompt().endsWith(QStringLiteral("MY MESSAGE\nRemind me to call the bank tomorrow")));
    EXPECT_TRUE(sentSystem().contains(QStringLiteral("ACTION: {")));

    // The conversation is stored under its key, titled from the question.
    auto saved = ts::json::decode<QList<AssistantConversation>>(stored(AssistantConversationStore::storeKey));
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 1);
    EXPECT_EQ(saved->first().messages, engine->conversation().messages);
    EXPECT_EQ(saved->first().title, QStringLiteral("Remind me to call the bank tomorrow"));
    EXPECT_EQ(engine->conversation().title, saved->first().title);

    // Undo deletes the reminder and its notification; a second undo does nothing.
    engine->undo(answer.actions[0], answer);
    EXPECT_TRUE(secretary->reminders().isEmpty());
    EXPECT_TRUE(pendingIdentifiers(*center).isEmpty());
    EXPECT_TRUE(engine->conversation().messages[1].actions[0].undone);
    // Decoded again because the earlier value is a snapshot taken before the undo. This shows that
    // the undone mark is written to the store and not just kept in memory.
    saved = ts::json::decode<QList<AssistantConversation>>(stored(AssistantConversationStore::storeKey));
    EXPECT_TRUE(saved->first().messages[1].actions[0].undone);
    // An unrelated item for the second undo to leave alone. Without it the secretary would be
    // empty, and a wrong deletion could not be noticed.
    secretary->addTask(SecretaryTask{QUuid::createUuid(),
                                     QStringLiteral("keep"),
                                     {},
                                     {},
                                     TaskPriority::low,
                                     TaskCategory::general,
                                     false,
                                     {},
                                     {},
                                     {},
                                     clock});
    engine->undo(answer.actions[0], answer);
    EXPECT_EQ(secretary->tasks().size(), 1);
}

// The user's wording decides, not the model's reply: the same action line that made a reminder in
// the test above ends up as a suggestion here, because none of these questions asks for an item.
TEST_F(AssistantFixture, ActionLinesCreateNothingWhenTheUserAskedForNothing) {
    for (const char* question :
         {"What is on my plate tomorrow?", "Which reminders do I have?", "Tell me about the bank holiday"}) {
        groq.enqueue(FakeProviderServer::ok(kReminderReply));
        engine->send(QString::fromUtf8(question));
        ASSERT_TRUE(settle());
        EXPECT_TRUE(secretary->reminders().isEmpty()) << question;
        EXPECT_TRUE(secretary->tasks().isEmpty()) << question;
        EXPECT_TRUE(last().actions.isEmpty()) << question;
        EXPECT_EQ(last().content, QStringLiteral("Sure."));
        // Offered as a chip the user may accept.
        ASSERT_EQ(last().suggestions.size(), 1) << question;
        EXPECT_EQ(last().suggestions[0].title, QStringLiteral("Call the bank"));
    }
    // Copied before the first acceptance, so its suggestion still reads as not created when it is
    // passed in a second time. The engine has to notice the repeat from the conversation's own
    // message.
    const AssistantMessage answer = last();
    engine->acceptSuggestion(answer.suggestions[0], answer);
    ASSERT_EQ(secretary->reminders().size(), 1);
    EXPECT_TRUE(last().suggestions[0].created);
    ASSERT_EQ(last().actions.size(), 1);
    engine->acceptSuggestion(answer.suggestions[0], answer);  // already created: nothing
    EXPECT_EQ(secretary->reminders().size(), 1);
}

TEST_F(AssistantFixture, IntentDetectionTable) {
    const std::pair<const char*, bool> cases[] = {
        {"Remind me to call the bank tomorrow", true},
        {"remind me about the dentist", true},
        {"Please set a reminder for my passport", true},
        {"Add a task to renew the car insurance", true},
        {"Put milk on my list", true},
        {"Don't let me forget the keys", true},
        {"Turn my notes into tasks", true},
        {"What reminders do I have?", false},
        {"How did my spending look this month?", false},
        {"Plan my day", false},
        {"What is a task manager?", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(assistant::asksToCreateItem(QString::fromUtf8(text)), expected) << text;
    // The verb "search" is not enough for a web search: "Search my notes for tea" has to stay with
    // the user's own data.
    EXPECT_TRUE(assistant::asksForWebSearch(QStringLiteral("Search the web for tea")));
    EXPECT_TRUE(assistant::asksForWebSearch(QStringLiteral("look it up online please")));
    EXPECT_FALSE(assistant::asksForWebSearch(QStringLiteral("Search my notes for tea")));
}

TEST_F(AssistantFixture, FailedAnswerIsAnErrorMessageAndRememberRequestsNeedNoAI) {
    // Set as the default and not queued, so the outcome does not depend on how many requests the
    // turn makes.
    groq.setDefaultReply(FakeProviderServer::status(401));
    engine->send(QStringLiteral("Hello"));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(last().isError.value_or(false));
    EXPECT_TRUE(last().content.contains(QStringLiteral("Groq: API key rejected"))) << last().content.toStdString();

    // The provider still answers 401 at this point. An unchanged request count and a normal
    // confirmation together show that the turn was handled without it.
    const qsizetype before = groq.requests().size();
    engine->send(QStringLiteral("Please remember that my sister's name is Ada!"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(groq.requests().size(), before);
    // The fact is what remains after "Please remember that" and the closing "!" are removed, with
    // its first letter raised: "my sister's name is Ada" becomes "My sister's name is Ada".
    EXPECT_EQ(last().content, QStringLiteral("Got it. I'll remember: **My sister's name is Ada**\n\nReview or delete "
                                             "what I remember in Assistant › Tools › Memory."));
    ASSERT_EQ(chief->memory().size(), 1);
    EXPECT_EQ(chief->memory()[0].kind, MemoryFact::Kind::other);

    // The remembered fact reaches the next reply's system text.
    groq.setDefaultReply(FakeProviderServer::ok(QStringLiteral("Hi")));
    engine->send(QStringLiteral("Hi"));
    ASSERT_TRUE(settle());
    // endsWith also pins the place: the remembered facts are the last part of the system text.
    EXPECT_TRUE(
        sentSystem().endsWith(QStringLiteral("What the user has asked you to remember:\n- My sister's name is Ada")));
}

TEST_F(AssistantFixture, StopCancelsTheRunningTurnAndOneTurnRunsAtATime) {
    groq.setDefaultReply({200, {}, 0, true});
    engine->send(QStringLiteral("slow question"));
    // Waits until the request has reached the server, so that stop() below acts on one that is
    // really under way.
    ASSERT_TRUE(ts::test::waitUntil([this] { return groq.requests().size() == 1; }));
    engine->send(QStringLiteral("second question"));  // a turn runs: nothing happens
    engine->makePlan(QStringLiteral("x"));
    // Just the first question is there. The refused send and the refused plan leave no message
    // behind, not even the user's text.
    EXPECT_EQ(engine->conversation().messages.size(), 1);
    engine->stop();
    EXPECT_FALSE(engine->isProcessing());
    EXPECT_FALSE(engine->hasRunningTurn());
    // Lets the event loop run for 100 ms, so a late result of the stopped request would have the
    // chance to add a message. The count has to stay at 1.
    QTest::qWait(100);
    EXPECT_EQ(engine->conversation().messages.size(), 1);
    EXPECT_FALSE(ai.isProcessing());

    // A stopped turn must not block the next one, so the same engine is used again with a normal
    // reply.
    groq.setDefaultReply(FakeProviderServer::ok(QStringLiteral("fast")));
    engine->send(QStringLiteral("again"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(last().content, QStringLiteral("fast"));
}

TEST_F(AssistantFixture, ConversationsRegenerateSaveAsTaskAndStartOver) {
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("# Call the plumber\nabout the leak")));
    engine->send(QStringLiteral("What should I do first?"));
    ASSERT_TRUE(settle());
    const AssistantMessage answer = last();
    // The task title comes from the first line of the answer without its heading mark: "# Call the
    // plumber" becomes "Call the plumber". The new task is also recorded as an action on that
    // answer.
    engine->saveAsTask(answer);
    ASSERT_EQ(secretary->tasks().size(), 1);
    EXPECT_EQ(secretary->tasks()[0].title, QStringLiteral("Call the plumber"));
    EXPECT_EQ(last().actions.size(), 1);

    groq.enqueue(FakeProviderServer::ok(QStringLiteral("Second try")));
    // Regenerating replaces the answer instead of adding another exchange, so the conversation
    // still has two messages and keeps the original question.
    engine->regenerate(last());
    ASSERT_TRUE(settle());
    ASSERT_EQ(engine->conversation().messages.size(), 2);
    EXPECT_EQ(last().content, QStringLiteral("Second try"));
    EXPECT_EQ(engine->conversation().messages[0].content, QStringLiteral("What should I do first?"));

    // The id is kept because starting over switches to a new conversation. The chosen skill
    // carries over to it, and the old one can be reopened by id with both of its messages.
    const QUuid first = engine->conversation().id;
    engine->setSkillID(QStringLiteral("money"));
    engine->startNewConversation();
    EXPECT_NE(engine->conversation().id, first);
    EXPECT_EQ(engine->conversation().skillID, QStringLiteral("money"));
    EXPECT_TRUE(engine->conversation().messages.isEmpty());
    engine->openConversation(first);
    EXPECT_EQ(engine->conversation().messages.size(), 2);
}

TEST_F(AssistantFixture, ScoresConflictsAndPlans) {
    engine->scoreTasks();
    EXPECT_EQ(last().content, QStringLiteral("You have no pending tasks to evaluate."));
    EXPECT_EQ(last().followUps,
              (QStringList{QStringLiteral("What can I drop or delegate?"), QStringLiteral("Plan my day")}));
    // Dated 5 May at 09:00, the day before the fixture's clock, and not completed. This gives both
    // the scoring and the conflict check something to report.
    secretary->addTask(SecretaryTask{QUuid::createUuid(),
                                     QStringLiteral("File taxes"),
                                     {},
                                     at(5, 9, 0),
                                     TaskPriority::high,
                                     TaskCategory::deadline,
                                     false,
                                     {},
                                     {},
                                     {},
                                     clock});
    engine->scoreTasks();
    EXPECT_TRUE(last().content.startsWith(
        QStringLiteral("Your pending tasks, scored on urgency, impact, effort and goal fit:\n\n- **File taxes** · ")));
    engine->checkConflicts();
    EXPECT_EQ(last().followUps, QStringList{QStringLiteral("Make a plan to fix these")});

    // The JSON sits behind prose and inside a fence that opens in mid-line, so the parser has to
    // find it there. The reply has no confidence, which reads as 70, its 3 minutes are raised to
    // 5, and "LIFE" matches the tab in spite of its capitals.
    groq.enqueue(FakeProviderServer::ok(QStringLiteral(
        "Here you go ```json {\"title\":\"Tax week\",\"goal\":\"Taxes done\",\"phases\":[{\"name\":\"Do\",\"steps\":"
        "[{\"title\":\"Gather receipts\",\"tab\":\"LIFE\",\"dueOffsetDays\":2,\"createReminder\":true,"
        "\"estimatedMinutes\":3}]}]}```")));
    engine->makePlan(QStringLiteral("finish my taxes"));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(engine->currentPlan());
    const ActionPlan plan = *engine->currentPlan();
    EXPECT_EQ(plan.title, QStringLiteral("Tax week"));
    EXPECT_EQ(plan.confidence, 70);
    EXPECT_EQ(plan.phases[0].steps[0].tab, TessalyTab::life);
    EXPECT_EQ(plan.phases[0].steps[0].estimatedMinutes, 5);
    EXPECT_TRUE(last().content.endsWith(QStringLiteral(
        "\n\nReview the card below, then click **Execute** to create the tasks, reminders and calendar blocks.")));
    ASSERT_EQ(plans->plans().size(), 1);
    // The single step asks for a reminder, so it produces two items, a task and a reminder.
    // Afterwards the engine lets go of the plan, while the stored copy remains and is stamped as
    // executed.
    engine->executePlan();
    EXPECT_FALSE(engine->currentPlan());
    EXPECT_EQ(last().content,
              QStringLiteral("Created from **Tax week**:\n- Task: Gather receipts\n- Reminder: Gather receipts"));
    EXPECT_EQ(secretary->reminders().size(), 1);
    EXPECT_TRUE(plans->plans()[0].executedAt);

    // An unreadable plan reply gives the fall-back plan; a failed review keeps the draft.
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("no json")));
    engine->makePlan(QString());
    ASSERT_TRUE(settle());
    ASSERT_EQ(engine->currentPlan()->phases.size(), 3);
    EXPECT_EQ(engine->currentPlan()->phases[0].name, QStringLiteral("Clarify"));
    // Two failures are queued so that a second attempt fails as well. The judge result then still
    // exists, with a score of 0 and the last message as its improved text.
    groq.enqueue(FakeProviderServer::status(500));
    groq.enqueue(FakeProviderServer::status(500));
    engine->doubleCheck();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(engine->currentJudge());
    EXPECT_EQ(engine->currentJudge()->score, 0);
    EXPECT_EQ(engine->currentJudge()->improved, last().content);
}

// A sample answer of the demo mode is named as one, never as the on-device model.
TEST_F(AssistantFixture, ADemoAnswerIsNamedAsTheDemo) {
    // A local object that the settings reach through a plain pointer. The settings belong to the
    // fixture and outlive this body, which is why the host is taken out again at the end.
    CorvaneTSHost host;
    host.setDemoAnswers(
        [](const QString&, const QString&) { return std::optional<QString>(QStringLiteral("[Demo Mode] Hello.")); });
    settings.setHost(&host);
    engine->setDraft(QStringLiteral("Hello"));
    engine->send();
    ASSERT_TRUE(settle());
    EXPECT_EQ(last().content, QStringLiteral("[Demo Mode] Hello."));
    EXPECT_EQ(last().routeNote, QStringLiteral("Demo Mode (sample answer)"));
    // Groq has a key and an address in this fixture, so an empty request list shows that the demo
    // answer took its place.
    EXPECT_TRUE(groq.requests().isEmpty());
    settings.setHost(nullptr);
}
