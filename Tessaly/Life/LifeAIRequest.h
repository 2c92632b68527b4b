#pragma once
// How the life stores ask the AI engine for a text: the prompt cleaned for AI use (an
// empty result fails with LLMError::invalidResponse without a request), the system text
// as given, a standard request of at most 8192 output tokens with fail-over, and the
// answer text unchanged. Engine errors arrive as LLMError (LLMError::bridge); a
// cancellation stays a cancellation.
#include "Tessaly/AI/CorvaneAIClient.h"

#include <QCoro/QCoroTask>
#include <functional>

namespace life {

// Sends one request to an engine. Tests pass a fake that records the requests.
using EngineAsk = std::function<QCoro::Task<CorvaneAIResponse>(CorvaneAIClient::Request)>;

// The shared engine's ask.
EngineAsk sharedEngineAsk();

QCoro::Task<QString> askForText(EngineAsk ask, QString prompt, QString system);

// Runs a function when it goes out of scope: the end of a request, however it ends.
class OnExit {
public:
    explicit OnExit(std::function<void()> run) : m_run(std::move(run)) {}
    ~OnExit() {
        if (m_run) m_run();
    }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    std::function<void()> m_run;
};

}  // namespace life
