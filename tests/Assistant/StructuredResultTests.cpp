/*
 * Checks how JSON replies from a language model become typed values, and what the user reads when
 * they do not. The generation test runs generateStructured() against a scripted on-device model
 * and a scripted server, and the requests each one records show which route was taken. Replies are
 * queued before the call that consumes them, and the engine chosen midway stays in force to the
 * end of that test. The last test pins the plain text of plans and briefs and the rule for reusing
 * a cached briefing.
 */
#include "System/LanguageModel/FakeLanguageModel.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/Assistant/AssistantPrompts.h"
#include "Tessaly/Assistant/TodayAIFeatures.h"
#include "tests/AI/Caught.h"
#include "tests/Assistant/AssistantFixture.h"

#include <gtest/gtest.h>

using namespace assistant_fixture;

namespace {

const char* kPlanJSON = R"({"overview":"Busy","priorities":["Taxes"],"blocks":[{"start":"09:00","end":"10:00",)"
                        R"("title":"Taxes","category":"Focus"}],"warnings":[]})";

template <typename T>
bool decodes(const char* json) {
    return ts::json::decode<T>(QByteArray(json)).has_value();
}

}  // namespace

TEST(PlanReplyDecoding, Table) {
    // An empty phases list and a null confidence are accepted; a missing goal or a phase without
    // steps is not. Values are not coerced: dependsOn rejects "x" but takes a UUID, and
    // estimatedMinutes rejects both 30.5 and the string "30". Keys are case sensitive, so "Title"
    // does not count as "title".
    const std::pair<const char*, bool> plans[] = {
        {R"({"title":"T","goal":"G","phases":[{"name":"P","steps":[{"title":"S"}]}]})", true},
        {R"({"title":"T","goal":"G","confidence":null,"notes":"x","phases":[]})", true},
        {R"({"title":"T","phases":[]})", false},
        {R"({"title":"T","goal":"G","phases":[{"name":"P"}]})", false},
        {R"({"title":"T","goal":"G","phases":[{"name":"P","steps":[{"title":"S","dependsOn":["x"]}]}]})", false},
        {R"({"title":"T","goal":"G","phases":[{"name":"P","steps":[{"title":"S","dependsOn":)"
         R"(["0E8A4E3C-4D3B-4C41-9D7A-3C2B1A000001"]}]}]})",
         true},
        {R"({"title":"T","goal":"G","phases":[{"name":"P","steps":[{"title":"S","estimatedMinutes":30.5}]}]})", false},
        {R"({"title":"T","goal":"G","phases":[{"name":"P","steps":[{"title":"S","estimatedMinutes":"30"}]}]})", false},
        {R"({"Title":"T","goal":"G","phases":[]})", false},
    };
    for (const auto& [json, ok] : plans) EXPECT_EQ(decodes<RawPlan>(json), ok) << json;
    const std::pair<const char*, bool> judges[] = {
        {R"({"score":80,"issues":[],"improved":"x","summary":"s"})", true},
        {R"({"score":80,"improved":"x"})", false},
        {R"({"score":80,"issues":[]})", false},
        {R"({"score":80.5,"issues":[],"improved":"x"})", false},
    };
    for (const auto& [json, ok] : judges) EXPECT_EQ(decodes<RawJudge>(json), ok) << json;
}

TEST_F(AssistantFixture, StructuredGenerationTakesTheOnDeviceRouteOnlyWhenAvailableAndFitting) {
    // Available and fitting: guided generation, no engine request, prompt unchanged.
    {
        // The fake model is in place only while this object lives. Leaving the block removes it,
        // which makes the model unavailable for the rest of the test.
        ts::ScopedFakeLanguageModel model;
        model->answer(QString::fromUtf8(kPlanJSON));
        const AIDayPlan plan =
            ts::test::run(generateStructured<AIDayPlan>(QStringLiteral("ctx\x01"), QStringLiteral("rules"), ai));
        EXPECT_EQ(plan.blocks[0].category, QStringLiteral("Focus"));
        ASSERT_EQ(model->requests.size(), 1);
        // The control character is still there; the engine route further down strips it from the
        // same input.
        EXPECT_EQ(model->requests[0].prompt, QStringLiteral("ctx\x01"));
        EXPECT_EQ(model->requests[0].instructions, QStringLiteral("rules"));
        ASSERT_TRUE(model->requests[0].schema);
        EXPECT_TRUE(model->requests[0].includeSchemaInPrompt);
        EXPECT_TRUE(groq.requests().isEmpty());

        // A failing model: its error surfaces, no engine request.
        model->fail(ts::GenerationError(ts::GenerationError::Kind::guardrailViolation));
        const auto failed = caughtFrom(generateStructured<AIDayPlan>(QStringLiteral("x"), QStringLiteral("y"), ai))
                                .as<ts::GenerationError>();
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->kind(), ts::GenerationError::Kind::guardrailViolation);
        EXPECT_TRUE(groq.requests().isEmpty());

        // Too long for the window: the engine answers (held to the provider here).
        settings.setEngine(CorvaneAIEngine::custom);
        settings.setSelectedProvider(CorvaneProvider::groq);
        // With this window the 400-character prompt no longer fits, while the short prompts above
        // ran on the model.
        model->contextSizeValue = 1100;
        // The object sits between chatter and a markdown fence, and the call still has to succeed,
        // so it is cut out of the text before decoding.
        groq.enqueue(FakeProviderServer::ok(QStringLiteral("Sure:\n```json\n") + QString::fromUtf8(kPlanJSON) +
                                            QStringLiteral("\n```\nEnjoy.")));
        ts::test::run(generateStructured<AIDayPlan>(QString(400, u'a'), QStringLiteral("rules"), ai));
        EXPECT_EQ(groq.requests().size(), 1);
        // Two is the count from the answered call and the failed one: the model was not asked
        // about the long prompt.
        EXPECT_EQ(model->requests.size(), 2);
    }
    // Unavailable: the engine route with the fixed lead and a cleaned prompt.
    groq.enqueue(FakeProviderServer::ok(QString::fromUtf8(kPlanJSON)));
    const AIDayPlan plan =
        ts::test::run(generateStructured<AIDayPlan>(QStringLiteral("ctx\x01"), QStringLiteral("rules"), ai));
    EXPECT_EQ(plan.overview, QStringLiteral("Busy"));
    EXPECT_EQ(sentPrompt(), QStringLiteral("Return ONLY valid JSON matching the requested structure. Do not use "
                                           "markdown fences.\n\nctx"));
    // The sentence has 84 characters and the two line breaks after it make 86, so the lead brings
    // its own separator.
    EXPECT_EQ(assistant::prompts::structuredLead().size(), 86);
    EXPECT_EQ(sentSystem().left(5), QStringLiteral("rules"));

    // No object, two objects, a missing key.
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("} nothing {")));
    const auto parse =
        caughtFrom(generateStructured<AIDayPlan>(QStringLiteral("p"), QStringLiteral("s"), ai)).as<LLMError>();
    ASSERT_TRUE(parse);
    EXPECT_EQ(parse->kind(), LLMError::Kind::parseError);
    EXPECT_EQ(parse->message(), LLMError::unreadableAnswerText());
    // A reply that does not decode says the same, with the decoder's reason kept aside.
    const QStringList undecodable{QString::fromUtf8(kPlanJSON) + QString::fromUtf8(kPlanJSON),
                                  QStringLiteral(R"({"overview":"x","priorities":[],"blocks":[]})")};
    // The first reply is two complete objects back to back, the second a single object without its
    // warnings key. The user reads the same sentence for both; only text() carries the detail.
    for (const QString& reply : undecodable) {
        groq.enqueue(FakeProviderServer::ok(reply));
        const auto undecoded =
            caughtFrom(generateStructured<AIDayPlan>(QStringLiteral("p"), QStringLiteral("s"), ai)).as<LLMError>();
        ASSERT_TRUE(undecoded);
        EXPECT_EQ(undecoded->kind(), LLMError::Kind::parseError);
        EXPECT_EQ(undecoded->message(), LLMError::unreadableAnswerText());
        EXPECT_FALSE(undecoded->text().isEmpty());
    }
}

TEST(TodayTexts, PlanAndBriefTextsAndTheBriefingKey) {
    const AIDayPlan plan{
        QStringLiteral("Full day"),
        {QStringLiteral("Taxes")},
        {{QStringLiteral("09:00"), QStringLiteral("10:30"), QStringLiteral("Taxes"), QStringLiteral("Focus")}},
        {QStringLiteral("No lunch")}};
    EXPECT_EQ(plan.plainText(),
              QStringLiteral("Full day\n\nPriorities:\n\u2022 Taxes\n\nSchedule:\n\u2022 09:00–10:30  "
                             "Taxes (Focus)\n\nWarnings:\n\u2022 No lunch"));
    // Only the context and one question are filled. Empty sections keep their headings, and a
    // question holding a line break stays one bullet. The brief leaves the context out, while
    // plainText() prints it.
    const AIMeetingPrep prep{QString(), {QStringLiteral("c")}, {}, {QStringLiteral("q1\nq2")}, {}};
    EXPECT_EQ(meetingBriefText(prep, QStringLiteral("Sync")),
              QStringLiteral("# Sync\nObjective: \n\nTalking points:\n\n\nQuestions:\n\u2022 q1\nq2"));
    EXPECT_EQ(prep.plainText(),
              QStringLiteral("Objective: \n\nContext:\n\u2022 c\n\nTalking Points:\n\n\nQuestions:\n\u2022 q1\nq2"));
    const AIMeetingPrep empty;
    EXPECT_TRUE(meetingBriefText(empty, QStringLiteral("T")).endsWith(QStringLiteral("Questions:\n")));

    const QDateTime day = QDateTime(QDate(2024, 5, 6), QTime(8, 0), QTimeZone::utc());
    // Neither the first line nor the hour enters the key: another DATE line at 09:00 instead of
    // 08:00 gives the same key while the rest and the day agree.
    EXPECT_EQ(briefingCacheKey(QStringLiteral("DATE: a\nrest"), day),
              briefingCacheKey(QStringLiteral("DATE: b\nrest"), day.addSecs(3600)));
    // Neither text has anything after its first line, so both come down to the same empty rest.
    EXPECT_EQ(briefingCacheKey(QStringLiteral("only"), day), briefingCacheKey(QStringLiteral("other\n"), day));
    // Blank lines after the first one do count, so these two texts differ.
    EXPECT_NE(briefingCacheKey(QStringLiteral("a\n\nthird"), day), briefingCacheKey(QStringLiteral("a\nthird"), day));
    EXPECT_NE(briefingCacheKey(QStringLiteral("DATE: a\nrest"), day),
              briefingCacheKey(QStringLiteral("DATE: a\nrest"), day.addDays(1)));
}
