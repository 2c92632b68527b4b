/*
 * Drives the agent form model from field values to the prompt sent, the result shown and the
 * history entry added. A test sets fields, queues a reply on the fake server, runs the agent and
 * then reads the prompt back. The reply must be queued before the run, which consumes it. Models
 * made in one test share the fixture's engine, history and profile, so history entries add up
 * across runs.
 */
#include "Tessaly/Agents/AgentRunModel.h"
#include "tests/Agents/AgentFixture.h"

#include <gtest/gtest.h>

using namespace agent_fixture;

namespace agent_run_model_tests {

struct AgentRunModelTest : AgentFixture {
    // The lambda reads the fixture's profile when called, so a model must not outlive the fixture.
    // Each call gives a new model with an untouched form.
    std::unique_ptr<AgentRunModel> model(AgentType type) {
        return std::make_unique<AgentRunModel>(type, *agents, *history, [this] { return profile; });
    }
};

}  // namespace agent_run_model_tests
using namespace agent_run_model_tests;

// Empty pieces are dropped before trimming, not after: a,,b gives two areas, while the blank in a,
// ,b survives as an empty one and gives three.
TEST(AgentRunForm, FocusAreas) {
    const std::pair<const char*, QStringList> cases[] = {
        {"Job search, Project deadline", {QStringLiteral("Job search"), QStringLiteral("Project deadline")}},
        {"a,,b", {QStringLiteral("a"), QStringLiteral("b")}},
        {"a, ,b", {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"\tx \t", {QStringLiteral("x")}},
        {"", {}},
    };
    for (const auto& [text, areas] : cases)
        EXPECT_EQ(AgentRunModel::focusAreas(QString::fromUtf8(text)), areas) << text;
}

TEST_F(AgentRunModelTest, ASuccessfulRunShowsTheResultAndAddsOneHistoryEntry) {
    // No form field carries the years; the 7 expected in the prompt comes from the profile.
    profile.yearsOfExperience = 7;
    auto m = model(AgentType::negotiation);
    m->setField(QStringLiteral("role"), QStringLiteral("PM"));
    m->setField(QStringLiteral("company"), QStringLiteral("Acme"));
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("## Action Plan\n- Counter at 160k")));
    ts::test::run(m->runAgent());
    EXPECT_FALSE(m->isProcessing());
    EXPECT_FALSE(m->errorMessage());
    ASSERT_TRUE(m->result());
    EXPECT_TRUE(
        sentPrompt().contains(QStringLiteral("\nROLE: PM\nCOMPANY: Acme\nLOCATION: Not specified\n"
                                             "YEARS EXPERIENCE: 7\n")));
    ASSERT_EQ(history->history().size(), 1);
    const AgentHistoryEntry& e = history->history()[0];
    // The entry takes the id of the result, so the shown result can be matched to its row in the
    // history.
    EXPECT_EQ(e.id, m->result()->id);
    EXPECT_EQ(e.agentType, AgentType::negotiation);
    EXPECT_EQ(e.title, QStringLiteral("Negotiation: PM at Acme"));
    EXPECT_EQ(e.content, m->result()->content);
    EXPECT_EQ(e.timestamp, m->result()->timestamp);

    // A failure clears the shown result, shows the error and adds nothing.
    groq.setDefaultReply(FakeProviderServer::status(401));
    ts::test::run(m->runAgent());
    // The same model is run again, so an empty result here means the earlier one was cleared, not
    // that none was ever set.
    EXPECT_FALSE(m->result());
    ASSERT_TRUE(m->errorMessage());
    EXPECT_FALSE(m->errorMessage()->isEmpty());
    EXPECT_FALSE(m->isProcessing());
    EXPECT_EQ(history->history().size(), 1);
}

TEST_F(AgentRunModelTest, FormValuesReachTheAgents) {
    // Fills only the given fields of a fresh form, runs it once against one queued reply and
    // returns the prompt. Fields left out therefore show what the form sends by default.
    const auto runWith = [&](AgentType type, QList<std::pair<const char*, const char*>> fields) {
        auto m = model(type);
        for (const auto& [key, text] : fields) m->setField(QString::fromLatin1(key), QString::fromUtf8(text));
        groq.enqueue(FakeProviderServer::ok(QStringLiteral("ok")));
        ts::test::run(m->runAgent());
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda
        // returns a string.
        EXPECT_TRUE(m->result()) << ts::rawValue(type).toStdString();
        return sentPrompt();
    };
    // Untouched forms send empty texts.
    EXPECT_EQ(runWith(AgentType::executive, {{"command", "Plan my week"}}), QStringLiteral("Plan my week"));
    // Blank fields differ: the role goes out as an empty text, while the job description and notes
    // get a placeholder.
    EXPECT_TRUE(runWith(AgentType::meetingPrep, {{"company", "Initech"}})
                    .startsWith(QStringLiteral("Prepare a comprehensive meeting/interview preparation package:\n\n"
                                               "COMPANY: Initech\nROLE: \nINTERVIEW TYPE: general\n"
                                               "JOB DESCRIPTION: Not provided\nADDITIONAL NOTES: None\n")));
    // Hours and energy level are the form's starting values; the focus text is split at commas and
    // joined again in the prompt.
    EXPECT_TRUE(runWith(AgentType::planner, {{"focus", "Job search, Project deadline"}})
                    .contains(QStringLiteral("AVAILABLE HOURS: 8\nENERGY LEVEL: Medium Energy\n"
                                             "FOCUS AREAS: Job search, Project deadline\n"
                                             "USER PRIORITIES: Auto-prioritize\n")));

    // The e-mail purpose and the context both reach the agent.
    const auto context = [](const QString& prompt) {
        // The 9 is the length of the label with its colon and space, so the slice starts at the
        // value and stops before the tone line.
        const qsizetype start = prompt.indexOf(QStringLiteral("CONTEXT: ")) + 9;
        return prompt.mid(start, prompt.indexOf(QStringLiteral("\nTONE: ")) - start);
    };
    EXPECT_EQ(context(runWith(AgentType::email, {{"purpose", "Follow up on the interview"}})),
              QStringLiteral("Follow up on the interview"));
    EXPECT_EQ(context(runWith(AgentType::email, {{"purpose", "Follow up"}, {"context", "Met on Monday"}})),
              QStringLiteral("Follow up\n\nMet on Monday"));
    // An empty context adds no blank line after the purpose; with both filled, as above, a blank
    // line parts them.
    EXPECT_EQ(context(runWith(AgentType::email, {{"purpose", "Follow up"}, {"context", ""}})),
              QStringLiteral("Follow up"));
    EXPECT_EQ(context(runWith(AgentType::email, {})), QStringLiteral("None"));
    // With the purpose field untouched, the PURPOSE line still reads Follow-Up, and an empty
    // subject becomes Auto-generate.
    EXPECT_TRUE(runWith(AgentType::email, {{"recipient", "Sam"}})
                    .contains(QStringLiteral("PURPOSE: Follow-Up\nRECIPIENT: Sam\nSUBJECT: Auto-generate\n")));

    // What the user asks of the LinkedIn agent is sent with the current content.
    EXPECT_TRUE(runWith(AgentType::linkedin,
                        {{"task", "Write a post about launch"}, {"target_role", "CTO"}, {"content", "Old about text"}})
                    .contains(QStringLiteral("TASK: Profile Optimization\nTARGET ROLE: CTO\nINDUSTRY: General\n"
                                             "CURRENT CONTENT: Write a post about launch\n\nOld about text\n")));
    // Without current content the task stands alone, directly followed by the line end.
    EXPECT_TRUE(runWith(AgentType::linkedin, {{"task", "Sharpen my headline"}})
                    .contains(QStringLiteral("CURRENT CONTENT: Sharpen my headline\n")));
    // One entry for each run above: executive, meeting and planner make three, e-mail five and
    // LinkedIn two.
    EXPECT_EQ(history->history().size(), 10);
}
