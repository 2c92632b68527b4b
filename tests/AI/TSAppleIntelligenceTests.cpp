#include "System/LanguageModel/FakeLanguageModel.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/AI/TSAppleIntelligence.h"
#include "tests/AI/Caught.h"

#include <gtest/gtest.h>

using ts::GenerationError;
using ts::LanguageModelAvailability;

namespace apple_intelligence_tests {

QString repeated(const QString& unit, int count) { return unit.repeated(count); }

QString llmText(const Caught& caught) {
    const auto e = caught.as<LLMError>();
    return e ? e->errorDescription() : QStringLiteral("<no LLMError>");
}

}  // namespace apple_intelligence_tests
using namespace apple_intelligence_tests;

TEST(TSAppleIntelligence, EstimatesBudgetsAndFitTest) {
    ts::ScopedFakeLanguageModel fake;  // no context size reported: 4096
    EXPECT_EQ(TSAppleIntelligence::estimatedTokens(QString()), 1);
    EXPECT_EQ(TSAppleIntelligence::estimatedTokens(repeated(QStringLiteral("a"), 3000)), 1001);
    EXPECT_EQ(TSAppleIntelligence::estimatedTokens(repeated(QStringLiteral("中"), 3000)), 3001);
    EXPECT_EQ(TSAppleIntelligence::estimatedTokens(repeated(QStringLiteral("한"), 30) + QStringLiteral("abc")), 32);
    // A family emoji is one character.
    EXPECT_EQ(TSAppleIntelligence::estimatedTokens(repeated(QStringLiteral("👨‍👩‍👧"), 6)), 3);

    EXPECT_EQ(TSAppleIntelligence::promptBudget(std::nullopt), 9285);
    EXPECT_EQ(TSAppleIntelligence::promptBudget(std::nullopt, true), 6585);
    EXPECT_TRUE(TSAppleIntelligence::fits(repeated(QStringLiteral("a"), 3000), std::nullopt));
    EXPECT_FALSE(TSAppleIntelligence::fits(repeated(QStringLiteral("a"), 10000), std::nullopt));
    EXPECT_TRUE(TSAppleIntelligence::fits(repeated(QStringLiteral("中"), 3000), std::nullopt));
    EXPECT_FALSE(TSAppleIntelligence::fits(repeated(QStringLiteral("中"), 3100), std::nullopt));

    fake->contextSizeValue = 1000;  // smaller than the reserve
    EXPECT_EQ(TSAppleIntelligence::promptBudget(std::nullopt), 0);
    fake->contextSizeValue = 0;
    EXPECT_FALSE(TSAppleIntelligence::fits(QStringLiteral("hi"), std::nullopt));
}

TEST(TSAppleIntelligence, UnavailabilityTexts) {
    using R = LanguageModelAvailability::Reason;
    EXPECT_EQ(TSAppleIntelligence::unavailableReason(LanguageModelAvailability::makeAvailable()), std::nullopt);
    EXPECT_EQ(TSAppleIntelligence::unavailableReason(LanguageModelAvailability::unavailable(R::deviceNotEligible)),
              QStringLiteral("This computer doesn't support On-Device Intelligence."));
    EXPECT_EQ(TSAppleIntelligence::unavailableReason(LanguageModelAvailability::unavailable(R::modelNotReady)),
              QStringLiteral(
                  "On-Device Intelligence is still downloading its model. Keep this computer online, then try again."));
    EXPECT_EQ(TSAppleIntelligence::unavailableReason(LanguageModelAvailability::unavailable(R::other)),
              QStringLiteral("On-Device Intelligence isn't available right now."));
    // The default backend of this system.
    EXPECT_EQ(TSAppleIntelligence::unavailableReason(),
              QStringLiteral("This computer doesn't support On-Device Intelligence."));

    ts::ScopedFakeLanguageModel fake;
    fake->availabilityValue = LanguageModelAvailability::unavailable(R::turnedOff);
    EXPECT_EQ(llmText(caughtFrom(TSAppleIntelligence::generate(QStringLiteral("hi")))),
              QStringLiteral("On-Device Intelligence is turned off on this computer. Turn it on in its settings."));
    EXPECT_TRUE(fake->requests.isEmpty());
}

TEST(TSAppleIntelligence, GenerateUsesPersonaTrimsAndRejectsBlankAnswers) {
    ts::ScopedFakeLanguageModel fake;
    fake->answer(QStringLiteral("  \n Hello there \n"));
    EXPECT_EQ(ts::test::run(TSAppleIntelligence::generate(QStringLiteral("hi"))), QStringLiteral("Hello there"));
    ASSERT_EQ(fake->requests.size(), 1);
    EXPECT_TRUE(fake->requests[0].instructions.startsWith(QStringLiteral("You are ")));
    EXPECT_TRUE(
        fake->requests[0].instructions.endsWith(QStringLiteral(", a private and reliable personal assistant.")));
    EXPECT_FALSE(fake->requests[0].options.temperature.has_value());

    fake->answer(QStringLiteral("   "));
    EXPECT_EQ(llmText(caughtFrom(TSAppleIntelligence::generate(QStringLiteral("hi"), QStringLiteral("Sys")))),
              LLMError::unreadableAnswerText());
    EXPECT_EQ(fake->requests[1].instructions, QStringLiteral("Sys"));

    // A prompt above the budget reaches the model as its first (budget - 1) characters and "…".
    fake->answer(QStringLiteral("ok"));
    ts::test::run(TSAppleIntelligence::generate(repeated(QStringLiteral("a"), 12000), QString()));
    EXPECT_EQ(fake->requests[2].prompt, repeated(QStringLiteral("a"), 9284) + QChar(0x2026));

    // With a budget of 200 or less the prompt is sent whole.
    fake->contextSizeValue = 1067;  // (1067 - 1001) * 3 = 198
    fake->answer(QStringLiteral("ok"));
    ts::test::run(TSAppleIntelligence::generate(repeated(QStringLiteral("b"), 500), QString()));
    EXPECT_EQ(fake->requests[3].prompt.size(), 500);
}

TEST(TSAppleIntelligence, OverflowIsRetriedOnceAtHalfLength) {
    ts::ScopedFakeLanguageModel fake;
    const QString prompt = repeated(QStringLiteral("p"), 1000);
    const GenerationError overflow(GenerationError::Kind::exceededContextWindowSize);

    fake->fail(overflow);
    fake->answer(QStringLiteral("short answer"));
    EXPECT_EQ(ts::test::run(TSAppleIntelligence::generate(prompt)), QStringLiteral("short answer"));
    ASSERT_EQ(fake->requests.size(), 2);
    EXPECT_EQ(fake->requests[1].prompt, repeated(QStringLiteral("p"), 500) + QChar(0x2026));
    EXPECT_TRUE(fake->requests[1].history.isEmpty());  // a new session

    fake->fail(overflow);
    fake->fail(overflow);
    EXPECT_EQ(llmText(caughtFrom(TSAppleIntelligence::generate(prompt))),
              QStringLiteral("On-Device Intelligence: The request was too long for the on-device model."));
    EXPECT_EQ(fake->requests.size(), 4);

    // A short prompt is not retried.
    fake->fail(overflow);
    EXPECT_EQ(llmText(caughtFrom(TSAppleIntelligence::generate(repeated(QStringLiteral("p"), 400)))),
              QStringLiteral("On-Device Intelligence: The request was too long for the on-device model."));
    EXPECT_EQ(fake->requests.size(), 5);

    fake->fail(GenerationError(GenerationError::Kind::refusal));
    EXPECT_EQ(llmText(caughtFrom(TSAppleIntelligence::generate(prompt))),
              QStringLiteral("On-Device Intelligence: The on-device model declined this request."));

    // Errors that are not the model's pass through unchanged.
    fake->step([](ts::LanguageModelRequest) -> QCoro::Task<QString> {
        throw std::runtime_error("disk");
        co_return QString();
    });
    const Caught foreign = caughtFrom(TSAppleIntelligence::generate(prompt));
    EXPECT_TRUE(foreign.as<std::runtime_error>().has_value());
}

TEST(TSAppleIntelligence, DescribesEveryGenerationError) {
    using K = GenerationError::Kind;
    const std::vector<std::pair<GenerationError, QString>> rows{
        {GenerationError(K::exceededContextWindowSize),
         QStringLiteral("The request was too long for the on-device model.")},
        {GenerationError(K::assetsUnavailable), QStringLiteral("The on-device model isn't ready yet.")},
        {GenerationError(K::guardrailViolation, QStringLiteral("hostFail: 3")),
         QStringLiteral(
             "On-Device Intelligence isn't fully ready on this computer yet (its safety model didn't load).")},
        {GenerationError(K::guardrailViolation, QStringLiteral("ModelManagerError 1")),
         QStringLiteral(
             "On-Device Intelligence isn't fully ready on this computer yet (its safety model didn't load).")},
        {GenerationError(K::guardrailViolation, QStringLiteral("promptTemplateNotFound")),
         QStringLiteral(
             "On-Device Intelligence isn't fully ready on this computer yet (its safety model didn't load).")},
        {GenerationError(K::guardrailViolation, QStringLiteral("hostfail")),
         QStringLiteral("The on-device model's safety filter blocked this request.")},
        {GenerationError(K::unsupportedGuide), QStringLiteral("The on-device model couldn't format its answer.")},
        {GenerationError(K::unsupportedLanguageOrLocale),
         QStringLiteral("This language isn't supported on-device yet.")},
        {GenerationError(K::decodingFailure), QStringLiteral("The on-device model couldn't format its answer.")},
        {GenerationError(K::rateLimited), QStringLiteral("The on-device model is busy. Try again shortly.")},
        {GenerationError(K::concurrentRequests), QStringLiteral("The on-device model is handling another request.")},
        {GenerationError(K::refusal), QStringLiteral("The on-device model declined this request.")},
    };
    for (const auto& [error, text] : rows) EXPECT_EQ(TSAppleIntelligence::describeError(error), text);
    // Texts for this desktop: no phone wording, no other platform's names.
    QStringList texts;
    for (const auto& row : rows) texts << TSAppleIntelligence::describeError(row.first);
    for (auto reason :
         {LanguageModelAvailability::Reason::deviceNotEligible, LanguageModelAvailability::Reason::turnedOff,
          LanguageModelAvailability::Reason::modelNotReady, LanguageModelAvailability::Reason::other})
        texts << *TSAppleIntelligence::unavailableReason(LanguageModelAvailability::unavailable(reason));
    for (const QString& text : texts)
        for (const char* word : {"Apple", "Siri", "iPhone", "iPad", "Mac", "Wi-Fi", " device"})
            EXPECT_FALSE(text.contains(QLatin1String(word))) << text.toStdString();
    EXPECT_EQ(TSAppleIntelligence::describeError(std::make_exception_ptr(LLMError::parseError())),
              LLMError::unreadableAnswerText());
}
