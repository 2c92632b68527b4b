/*
 * Builds the e-mail and briefing prompts and sends text to the AI engine. askText cleans a prompt,
 * wraps it in a request and awaits the function that engineAsk picks at that moment: an installed
 * one if present, else the shared client. generateEmail chains emailPrompt into askText and
 * returns the answer's text unchanged.
 */
#include "Tessaly/Secretary/SecretaryAI.h"

#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/Platform/TextSanitizer.h"
#include "Tessaly/Secretary/SecretaryManager.h"

namespace secretary {

namespace {
AskFunction& installedAsk() {
    static AskFunction ask;
    return ask;
}
}  // namespace

AskFunction engineAsk() {
    if (installedAsk()) return installedAsk();
    return [](CorvaneAIClient::Request request, ts::CancellationToken cancel) {
        return LLMClient::shared().core().ask(std::move(request), std::move(cancel));
    };
}

void setEngineAskForTesting(AskFunction ask) { installedAsk() = std::move(ask); }

QString emailPrompt(const QString& context, EmailTone tone) {
    return QStringLiteral("Write a professional email with the following context:\n") + context +
           QStringLiteral("\n\nTone: ") + ts::displayText(tone) +
           QStringLiteral(
               "\n\nInclude:\n- Appropriate greeting\n- Clear and concise body\n- Professional "
               "closing\n\nReturn only the email content, no explanations.");
}

QString briefingPrompt(const QString& context) {
    return QStringLiteral(
               "Write a concise 2\u20133 sentence daily briefing. Lead with what needs attention, then the "
               "next best action. Do not invent facts.\n\n") +
           context;
}

QCoro::Task<QString> askText(QString prompt, std::optional<QString> system, bool writing,
                             ts::CancellationToken cancel) {
    // The check follows the cleaning, so a prompt that cleans down to nothing counts as empty too.
    const QString cleaned = sanitizeUserText(prompt);
    if (cleaned.isEmpty()) throw LLMError::invalidResponse();
    CorvaneAIClient::Request request;
    request.prompt = cleaned;
    request.system = std::move(system);
    request.writing = writing;
    request.task = CorvaneAITask::standard;
    request.allowFailover = true;
    request.maxOutputTokens = 8192;
    std::exception_ptr failure;
    try {
        // The local copy keeps the function alive across the suspension, even if another one is
        // installed meanwhile.
        const AskFunction ask = engineAsk();
        const CorvaneAIResponse response = co_await ask(std::move(request), std::move(cancel));
        co_return response.text;
    } catch (const ts::CancelledError&) {
        // Caught ahead of the general handler, so a cancellation is not bridged to an LLMError and
        // callers can tell it from a failure.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    std::rethrow_exception(LLMError::bridge(failure));
}

}  // namespace secretary

// Sends no system text and passes no token, so callers cannot cancel this request through askText.
QCoro::Task<QString> SecretaryManager::generateEmail(QString context, EmailTone tone) {
    co_return co_await secretary::askText(secretary::emailPrompt(context, tone), std::nullopt, true);
}
