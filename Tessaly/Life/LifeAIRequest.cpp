/*
 * Sends a prompt to an engine and turns its failures into LLMError, while a count of running
 * requests tells a store when it turns busy or idle. RequestCount::ask wraps askForText, so the
 * count covers cleaning, the engine call and a failure alike.
 */
#include "Tessaly/Life/LifeAIRequest.h"

#include "System/Foundation/Cancellation.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/Platform/TextSanitizer.h"

namespace life {

EngineAsk sharedEngineAsk() {
    return [](CorvaneAIClient::Request request) { return CorvaneAIClient::shared().ask(std::move(request)); };
}

QCoro::Task<QString> askForText(EngineAsk ask, QString prompt, QString system) {
    const QString cleaned = sanitizeUserText(prompt);
    if (cleaned.isEmpty()) throw LLMError::invalidResponse();
    CorvaneAIClient::Request request;
    request.prompt = cleaned;
    request.system = std::move(system);
    std::exception_ptr failure;
    try {
        const CorvaneAIResponse response = co_await ask(std::move(request));
        co_return response.text;
    } catch (const ts::CancelledError&) {
        // Caught ahead of the catch-all, which would pass a cancellation through LLMError::bridge.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    std::rethrow_exception(LLMError::bridge(failure));
}

void RequestCount::add(int delta) {
    const bool was = busy();
    m_count += delta;
    // Going from 0 to 1 or from 1 to 0 calls m_turned; 1 to 2 does not.
    if (was != busy() && m_turned) m_turned(busy());
}

QCoro::Task<QString> RequestCount::ask(QPointer<QObject> owner, EngineAsk engine, QString prompt, QString system) {
    add(1);
    const OnExit done([this, owner] {
        if (owner) add(-1);
    });
    co_return co_await askForText(std::move(engine), std::move(prompt), std::move(system));
}

}  // namespace life
