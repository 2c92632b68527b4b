#include "Tessaly/AI/TSAppleIntelligence.h"

#include "System/Foundation/BundleIdentifier.h"
#include "System/Foundation/Errors.h"
#include "System/Foundation/Text.h"
#include "Tessaly/AI/LLMError.h"

namespace {

const QString kTooLong = QStringLiteral("The request was too long for the on-device model.");

QString withEllipsis(const QString& prompt, qsizetype keep) { return ts::graphemePrefix(prompt, keep) + QChar(0x2026); }

}  // namespace

std::optional<QString> TSAppleIntelligence::unavailableReason() {
    return unavailableReason(ts::SystemLanguageModel::defaultModel().availability());
}

std::optional<QString> TSAppleIntelligence::unavailableReason(const ts::LanguageModelAvailability& availability) {
    using R = ts::LanguageModelAvailability::Reason;
    if (availability.available) return std::nullopt;
    switch (availability.reason) {
    case R::deviceNotEligible: return QStringLiteral("This computer doesn't support On-Device Intelligence.");
    case R::turnedOff:
        return QStringLiteral("On-Device Intelligence is turned off on this computer. Turn it on in its settings.");
    case R::modelNotReady:
        return QStringLiteral(
            "On-Device Intelligence is still downloading its model. Keep this computer online, then try again.");
    case R::other: break;
    }
    return QStringLiteral("On-Device Intelligence isn't available right now.");
}

bool TSAppleIntelligence::isSupported() {
    const ts::LanguageModelAvailability availability = ts::SystemLanguageModel::defaultModel().availability();
    return availability.available || availability.reason != ts::LanguageModelAvailability::Reason::deviceNotEligible;
}

qint64 TSAppleIntelligence::contextSize() {
    return ts::SystemLanguageModel::defaultModel().contextSize().value_or(kFallbackContextSize);
}

qint64 TSAppleIntelligence::estimatedTokens(const QString& text) {
    const qint64 characters = ts::graphemeCount(text);
    qint64 cjk = 0;
    for (const char32_t c : text.toUcs4())
        if ((c >= 0x3000 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF)) ++cjk;
    return cjk + (characters - cjk) / 3 + 1;
}

qint64 TSAppleIntelligence::promptBudget(const std::optional<QString>& system, bool longAnswer) {
    qint64 reserve = estimatedTokens(system.value_or(QString())) + kInstructionReserve;
    if (longAnswer) reserve += kLongAnswerReserve;
    return std::max<qint64>(0, (contextSize() - reserve) * kCharactersPerToken);
}

bool TSAppleIntelligence::fits(const QString& prompt, const std::optional<QString>& system, bool longAnswer) {
    const auto reported = ts::SystemLanguageModel::defaultModel().contextSize();
    if (reported && *reported <= 0) return false;
    return promptBudget(system, longAnswer) >= kCharactersPerToken * estimatedTokens(prompt);
}

QCoro::Task<QString> TSAppleIntelligence::generate(QString prompt, std::optional<QString> system) {
    ts::SystemLanguageModel& model = ts::SystemLanguageModel::defaultModel();
    if (!model.isAvailable())
        throw LLMError::appleUnavailable(
            unavailableReason().value_or(QStringLiteral("On-Device Intelligence isn't available.")));

    const QString instructions = system.value_or(QStringLiteral("You are ") + ts::applicationName(fallbackAppName()) +
                                                 QStringLiteral(", a private and reliable personal assistant."));
    const qint64 budget = (contextSize() - (estimatedTokens(instructions) + kInstructionReserve)) * kCharactersPerToken;
    if (budget > kTrimmingThreshold && ts::graphemeCount(prompt) > budget) prompt = withEllipsis(prompt, budget - 1);

    bool overflowedOnce = false;
    for (;;) {
        std::optional<ts::GenerationError> failure;
        QString answer;
        try {
            ts::LanguageModelSession session(model, {}, instructions);
            answer = co_await session.respond(prompt, ts::GenerationOptions{});
        } catch (const ts::GenerationError& e) {
            failure = e;
        }
        if (!failure) {
            answer = answer.trimmed();
            if (answer.isEmpty()) throw LLMError::invalidResponse();
            co_return answer;
        }
        const qsizetype length = ts::graphemeCount(prompt);
        if (failure->kind() == ts::GenerationError::Kind::exceededContextWindowSize &&
            length > kOverflowRetryThreshold) {
            if (overflowedOnce) throw LLMError::appleFailed(kTooLong);
            overflowedOnce = true;
            prompt = withEllipsis(prompt, length / 2);
            continue;  // a new session with the same instructions and the shorter prompt
        }
        throw LLMError::appleFailed(describeError(*failure));
    }
}

QString TSAppleIntelligence::describeError(const ts::GenerationError& error) {
    using K = ts::GenerationError::Kind;
    switch (error.kind()) {
    case K::exceededContextWindowSize: return kTooLong;
    case K::assetsUnavailable: return QStringLiteral("The on-device model isn't ready yet.");
    case K::guardrailViolation: {
        const QString text = error.description();
        for (const char* marker : {"hostFail", "ModelManagerError", "promptTemplateNotFound"})
            if (text.contains(QLatin1String(marker), Qt::CaseSensitive))
                return QStringLiteral(
                    "On-Device Intelligence isn't fully ready on this computer yet (its safety model didn't load).");
        return QStringLiteral("The on-device model's safety filter blocked this request.");
    }
    case K::unsupportedGuide:
    case K::decodingFailure: return QStringLiteral("The on-device model couldn't format its answer.");
    case K::unsupportedLanguageOrLocale: return QStringLiteral("This language isn't supported on-device yet.");
    case K::rateLimited: return QStringLiteral("The on-device model is busy. Try again shortly.");
    case K::concurrentRequests: return QStringLiteral("The on-device model is handling another request.");
    case K::refusal: return QStringLiteral("The on-device model declined this request.");
    }
    return QStringLiteral("The on-device model couldn't complete the request.");
}

QString TSAppleIntelligence::describeError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ts::GenerationError& e) {
        return describeError(e);
    } catch (...) {}
    return ts::errorDescription(error);
}
