/*
 * Checks the assistant's text functions and its conversation store directly, with no engine,
 * server or fixture. The text tests feed in deliberately untidy input and compare the complete
 * result, so both what is kept and what is dropped are fixed. The store test runs one store
 * through a chain of steps, each of which relies on the state left by the one before.
 */
#include "Tessaly/Assistant/AssistantConversationStore.h"
#include "Tessaly/Assistant/AssistantText.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"

#include <gtest/gtest.h>

using K = MarkdownBlock::Kind;

TEST(AssistantText, ActionLinesAreStrippedAndReadLeniently) {
    // The markers may be indented, in lower case, wrapped in backticks or lack their colon. A
    // marker line that yields nothing, through bad JSON or a missing title, is still removed from
    // the visible text. A marker in mid-sentence is ordinary prose.
    const QString reply = QStringLiteral(
        "Here is the plan.\n"
        "  action: {\"kind\":\"Reminder\",\"title\":\" Pay rent \",\"daysFromNow\":\"3\"}\n"
        "`ACTION {\"title\":\"Buy milk\",\"priority\":\"HIGH\",\"days_from_now\":2.7}`\n"
        "\tSUGGEST: {\"kind\":\"task\",\"title\":\"Book dentist\",\"daysFromNow\":7,\"priority\":\"low\"}\n"
        "SUGGEST: not json\n"
        "ACTION: {\"kind\":\"task\"}\n"
        "A line that mentions ACTION: in its middle stays.");
    EXPECT_EQ(AssistantActionParser::stripActionLines(reply),
              QStringLiteral("Here is the plan.\nA line that mentions ACTION: in its middle stays."));
    const auto parsed = AssistantActionParser::parse(reply);
    ASSERT_EQ(parsed.actions.size(), 2);
    // The title is trimmed, the kind put in lower case and the day count read from the string "3".
    // The missing priority becomes medium.
    EXPECT_EQ(parsed.actions[0], (AssistantItemRequest{QStringLiteral("reminder"), QStringLiteral("Pay rent"), 3,
                                                       QStringLiteral("medium")}));
    // Without a kind the item is a task. The fraction 2.7 is cut to 2, not rounded to 3, and the
    // other spelling of the day key is accepted.
    EXPECT_EQ(parsed.actions[1],
              (AssistantItemRequest{QStringLiteral("task"), QStringLiteral("Buy milk"), 2, QStringLiteral("high")}));
    ASSERT_EQ(parsed.suggestions.size(), 1);
    EXPECT_EQ(parsed.suggestions[0].title, QStringLiteral("Book dentist"));

    // Marks are removed without closing up the spaces around them, which explains the double
    // spaces. A link keeps its label and loses its address.
    EXPECT_EQ(
        plainReplyText(QStringLiteral("## **Bold** _it_ `code` > [label](https://x.example) | cell\nACTION: {}\n")),
        QStringLiteral("Bold it code  label  cell"));
    EXPECT_EQ(assistantTitleFromText(QStringLiteral("  ## *Hi*\nsecond")), QStringLiteral("Hi"));
    // Nothing is left once the marks are gone, so the default title is used. In the next case 60
    // letters are cut to 48 and the ellipsis comes on top, making 49 characters.
    EXPECT_EQ(assistantTitleFromText(QStringLiteral("#`*")), QStringLiteral("New chat"));
    EXPECT_EQ(assistantTitleFromText(QString(60, u'a')), QString(48, u'a') + QStringLiteral("…"));
}

TEST(AssistantText, MarkdownBlocksOfEveryKind) {
    const QString text = QStringLiteral(
        "#### Title\n"
        "First line\n"
        "  continues here\n"
        "\n"
        "- top\n"
        "    * nested\n"
        "          • deep\n"
        "12) twelve\n"
        "> quoted  \n"
        "---\n"
        "| Name | Qty |\n"
        "|:---|---:|\n"
        "| tea | 2 |\n"
        "```cpp\n"
        "  int x;\n"
        "```\n"
        "1234. not numbered");
    const QList<MarkdownBlock> blocks = MarkdownBlock::parse(text);
    // Heading levels stop at 3, so "####" gives 3. Bullets indented by 0, 4 and 10 spaces give
    // levels 0, 2 and 3. The table loses its separator row, the code block keeps its leading
    // spaces, and "1234." has too many digits to be a list number.
    const QList<MarkdownBlock> expected{
        {K::heading, QStringLiteral("Title"), 3, {}, {}},
        {K::paragraph, QStringLiteral("First line continues here"), 0, {}, {}},
        {K::bullet, QStringLiteral("top"), 0, {}, {}},
        {K::bullet, QStringLiteral("nested"), 2, {}, {}},
        {K::bullet, QStringLiteral("deep"), 3, {}, {}},
        {K::numbered, QStringLiteral("twelve"), 0, QStringLiteral("12"), {}},
        {K::quote, QStringLiteral("quoted"), 0, {}, {}},
        {K::rule, {}, 0, {}, {}},
        {K::table,
         {},
         0,
         {},
         {{QStringLiteral("Name"), QStringLiteral("Qty")}, {QStringLiteral("tea"), QStringLiteral("2")}}},
        {K::code, QStringLiteral("  int x;"), 0, {}, {}},
        {K::paragraph, QStringLiteral("1234. not numbered"), 0, {}, {}},
    };
    // Has to be an ASSERT: the loop indexes both lists by the size of the first.
    ASSERT_EQ(blocks.size(), expected.size());
    for (qsizetype i = 0; i < blocks.size(); ++i) EXPECT_EQ(blocks[i], expected[i]) << i;
    // An unclosed fence runs to the end.
    EXPECT_EQ(MarkdownBlock::parse(QStringLiteral("```\na\nb")),
              (QList<MarkdownBlock>{{K::code, QStringLiteral("a\nb"), 0, {}, {}}}));
}

TEST(AssistantText, MemoryCapture) {
    const std::pair<const char*, std::optional<const char*>> cases[] = {
        {"PLEASE REMEMBER THAT the boiler code is 1234!", "The boiler code is 1234"},
        {"remember: ab.", std::nullopt},
        {"I said remember this", std::nullopt},
        {"please remember that", "That"},
        {"  Remember ßig things. ", "SSig things"},
    };
    for (const auto& [text, fact] : cases) {
        const auto got = ChiefOfStaff::captureMemory(QString::fromUtf8(text));
        if (fact)
            EXPECT_EQ(got, QString::fromUtf8(*fact)) << text;
        else
            EXPECT_FALSE(got) << text;
    }
}

TEST(AssistantConversations, StoreTitlesLimitsPinsRenamesAndSearches) {
    // Without a backing store the conversations live in memory only.
    AssistantConversationStore store(nullptr);
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
    // Dates each conversation i seconds after t0, so a higher number is a newer one.
    const auto make = [&](int i, const QString& text) {
        AssistantConversation c = AssistantConversation::fresh(t0.addSecs(i));
        c.messages << AssistantMessage{
            QUuid::createUuid(), AssistantMessage::Role::user, text, {}, t0, {}, {}, {}, {}, {}, {}, {}};
        return c;
    };
    AssistantConversation pinned = make(0, QStringLiteral("oldest but pinned"));
    pinned.pinned = true;
    store.upsert(pinned);
    // Together with the pinned one, 66 conversations go in. Chats 65 down to 7 are 59, and the
    // pinned one makes 60, so chats 1 to 6 were dropped. The pinned one is older than all of them
    // and survives.
    for (int i = 1; i <= 65; ++i) store.upsert(make(i, QStringLiteral("chat %1").arg(i)));
    ASSERT_EQ(store.conversations().size(), AssistantConversationStore::kMaximumConversations);
    EXPECT_EQ(store.conversations().first().id, pinned.id);
    EXPECT_EQ(store.conversations()[1].title, QStringLiteral("chat 65"));
    EXPECT_EQ(store.conversations().last().title, QStringLiteral("chat 7"));

    // A blank name is ignored and the old title stays. A real one is trimmed first and then cut,
    // here from 90 letters to 80.
    store.rename(pinned.id, QStringLiteral("   "));
    EXPECT_EQ(store.conversations().first().title, QStringLiteral("oldest but pinned"));
    store.rename(pinned.id, QStringLiteral("  ") + QString(90, u'x'));
    EXPECT_EQ(store.conversations().first().title, QString(80, u'x'));
    // Once unpinned it is sorted by date like the others, and as the oldest it moves from first
    // place to last.
    store.togglePin(pinned.id);
    EXPECT_EQ(store.conversations().last().id, pinned.id);

    AssistantConversation big = make(100, QStringLiteral("Tea and Biscuits"));
    // Makes 251 messages with the original one, which the store cuts down to its limit on upsert.
    for (int i = 0; i < 250; ++i) big.messages << big.messages.first();
    store.upsert(big);
    EXPECT_EQ(store.conversation(big.id)->messages.size(), AssistantConversationStore::kMaximumMessages);

    // Case, word order and outer spaces do not matter, but each word has to occur: "tea coffee"
    // finds nothing because "coffee" is absent. An empty query returns the whole list.
    const auto found = searchConversations(store.conversations(), QStringLiteral("  BISCUITS tea "));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].id, big.id);
    EXPECT_TRUE(searchConversations(store.conversations(), QStringLiteral("tea coffee")).isEmpty());
    EXPECT_EQ(searchConversations(store.conversations(), QString()).size(), store.conversations().size());
    store.deleteConversation(big.id);
    EXPECT_FALSE(store.conversation(big.id));
}
