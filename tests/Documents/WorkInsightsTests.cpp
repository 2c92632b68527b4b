/*
 * Runs the work insights through both of their routes, with fakes in place of the device's model
 * and the provider's server. With a device model present, that model must answer and the server
 * must see no request; without one, the same prompt and role go to the engine as a request for
 * JSON. Replies on the engine route are free text, so the parser is also called directly with
 * replies it must refuse. The constants hold one prompt, one role and one valid reply, which the
 * tests alter by small text edits.
 */
#include "FormattingFixture.h"
#include "System/LanguageModel/FakeLanguageModel.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/Documents/AIWorkInsights.h"
#include "tests/AI/Caught.h"

namespace {

const QString kRole = QStringLiteral("You are a calm life coach.");
// Both routes are compared with this exact text, so a change of wording in the generator has to be
// made here too. kRole must stay above, as it is used while this is initialised.
const QString kInstructions = kRole + QStringLiteral(
                                          " Recommend the highest-leverage next actions. Every recommendation must "
                                          "cite a listed signal or metric as evidence. Do not invent data. Never give "
                                          "medical, legal, or investment advice.");
const QString kPrompt = QStringLiteral("WORK SIGNALS:\n- [Tasks · URGENT] 3 overdue tasks: A · B · C");
// Other tests cut or replace pieces of this text, such as ,"timing":"Now", so its spacing matters:
// with a space after the colon those edits would match nothing.
const QString kObject = QStringLiteral(
    R"({"headline":"Work is slipping.","recommendations":[{"action":"Triage tasks","evidence":"3 overdue tasks",)"
    R"("timing":"Now"}]})");

using WorkInsightsTest = FormattingFixture;

}  // namespace

TEST_F(WorkInsightsTest, TheDevicesOwnModelAnswersWhenAvailableAndNothingIsSent) {
    ts::ScopedFakeLanguageModel model;
    model->answer(kObject);
    const AIWorkInsights insights = ts::test::run(generateWorkInsights(kPrompt, kRole, llm.get()));
    EXPECT_TRUE(groq.requests().isEmpty());
    ASSERT_EQ(model->requests.size(), 1);
    // On this route the prompt goes out unchanged and the shape of the answer is given as a
    // schema, not as words in the prompt.
    EXPECT_EQ(model->requests[0].instructions, kInstructions);
    EXPECT_EQ(model->requests[0].prompt, kPrompt);
    ASSERT_TRUE(model->requests[0].schema);
    ASSERT_EQ(insights.recommendations.size(), 1);
    EXPECT_EQ(insights.recommendations[0].timing, QStringLiteral("Now"));
    // A timing outside the three choices breaks the guides on this route.
    QString later = kObject;
    model->answer(later.replace(QStringLiteral("\"Now\""), QStringLiteral("\"Someday\"")));
    EXPECT_TRUE(caughtFrom(generateWorkInsights(kPrompt, kRole, llm.get())));
    // A bad answer from the device's model is an error for the caller; it does not fall back to
    // the engine.
    EXPECT_TRUE(groq.requests().isEmpty());
}

TEST_F(WorkInsightsTest, WithoutTheModelTheEngineIsAskedForJSON) {
    // The object sits between chatty lines, so the parser has to pick it out of the text.
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("Here you go:\n") + kObject + QStringLiteral("\nCheers.")));
    const AIWorkInsights insights = ts::test::run(generateWorkInsights(kPrompt, kRole, llm.get()));
    ASSERT_EQ(groq.requests().size(), 1);
    const auto [system, user] = sent();
    EXPECT_EQ(system, kInstructions);
    // No schema is sent along here, so the shape is spelled out in front of the prompt.
    EXPECT_EQ(user, QStringLiteral("Return ONLY JSON: {headline, recommendations:[{action, evidence, timing}]}.\n\n") +
                        kPrompt);
    EXPECT_EQ(insights.headline, QStringLiteral("Work is slipping."));
    EXPECT_EQ(insights.recommendations, (QList<AIWorkRecommendation>{{"Triage tasks", "3 overdue tasks", "Now"}}));
}

TEST_F(WorkInsightsTest, RepliesWithoutAReadableObjectFail) {
    QString noTiming = kObject;
    noTiming.remove(QStringLiteral(R"(,"timing":"Now")"));
    // Each tells the user the one sentence for an unreadable answer; the decoder's reason,
    // when there is one, is kept aside.
    struct Case {
        QString reply;
        QString detail;
    };
    // Two objects in a row are refused instead of the first being taken. "} then {" has both
    // braces, but in the wrong order. The last case is well-formed JSON without a required field,
    // and the error text must name that field.
    const Case cases[] = {
        {kObject + kObject, QString()},
        {QStringLiteral("No braces at all."), {}},
        {QStringLiteral("} then {"), {}},
        {noTiming, QStringLiteral("timing")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        try {
            parseWorkInsightsJSON(c.reply);
            ADD_FAILURE() << "decoded";
        } catch (const LLMError& e) {
            EXPECT_EQ(e.kind(), LLMError::Kind::parseError);
            EXPECT_EQ(e.message(), LLMError::unreadableAnswerText());
            // Every string contains the empty string, so this checks something only for the
            // missing timing.
            EXPECT_TRUE(e.text().contains(c.detail)) << e.text().toStdString();
        }
    }
    // An empty list of recommendations is a valid answer, unlike a missing field.
    EXPECT_TRUE(parseWorkInsightsJSON(QStringLiteral(R"({"headline":"Calm.","recommendations":[]})"))
                    .recommendations.isEmpty());

    // Through the engine: the reply's parse error reaches the caller.
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("Sorry, nothing today.")));
    const auto error = caughtFrom(generateWorkInsights(kPrompt, kRole, llm.get())).as<LLMError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), LLMError::Kind::parseError);
}

TEST_F(WorkInsightsTest, APromptWithNothingLeftOnceCleanedIsRefusedUnsent) {
    // The second prompt is not empty as given: it holds a zero-width space, a control character
    // and the start of a script tag, and cleaning removes them all. The role alone is not enough
    // to send a request.
    for (const QString& prompt : {QString(), QStringLiteral("\u200B\u0007<script")}) {
        const auto error = caughtFrom(generateWorkInsights(prompt, kRole, llm.get())).as<LLMError>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), LLMError::Kind::invalidResponse);
    }
    EXPECT_TRUE(groq.requests().isEmpty());
}
