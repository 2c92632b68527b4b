#pragma once
// What the application needs of the on-device language model: whether it is available
// (and if not, why, in the user's words), a cheap token estimate, how much prompt still
// fits beside a system text, and one generation that shortens an over-long prompt.
#include "System/LanguageModel/LanguageModel.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <optional>

class TSAppleIntelligence {
public:
    static constexpr int kFallbackContextSize = 4096;
    static constexpr int kInstructionReserve = 1000;
    static constexpr int kLongAnswerReserve = 900;
    static constexpr int kCharactersPerToken = 3;
    static constexpr int kTrimmingThreshold = 200;
    static constexpr int kOverflowRetryThreshold = 400;

    TSAppleIntelligence() = delete;

    // The application name when the application gives none.
    static QString fallbackAppName() { return QStringLiteral("Corvane"); }

    // Nothing when the default model is available, else the user text for why not.
    static std::optional<QString> unavailableReason();
    static std::optional<QString> unavailableReason(const ts::LanguageModelAvailability& availability);
    // False where this computer cannot have the on-device model at all (on Linux, always):
    // texts then never ask the user to turn it on.
    static bool isSupported();

    // The default model's context size as reported, else 4096.
    static qint64 contextSize();
    // C + (N − C) / 3 + 1: N user-perceived characters, C of them Chinese, Japanese or Korean.
    static qint64 estimatedTokens(const QString& text);
    // Prompt characters that still fit beside the system text (never negative).
    static qint64 promptBudget(const std::optional<QString>& system, bool longAnswer = false);
    static bool fits(const QString& prompt, const std::optional<QString>& system, bool longAnswer = false);

    // Answers the prompt on the default model. Throws LLMError (appleUnavailable,
    // appleFailed, invalidResponse) or passes a foreign error through.
    static QCoro::Task<QString> generate(QString prompt, std::optional<QString> system = std::nullopt);

    // The user text of an error of the model; the description of any other error.
    static QString describeError(const ts::GenerationError& error);
    static QString describeError(std::exception_ptr error);
};
