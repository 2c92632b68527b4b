#pragma once
// How the life stores ask the AI engine for a text: the prompt cleaned for AI use (an
// empty result fails with LLMError::invalidResponse without a request), the system text
// as given, a standard request of at most 8192 output tokens with fail-over, and the
// answer text unchanged. Engine errors arrive as LLMError (LLMError::bridge); a
// cancellation stays a cancellation.
#include "Tessaly/AI/CorvaneAIClient.h"

#include <QCoro/QCoroTask>
#include <QPointer>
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

// Counts a store's AI requests, which may overlap: the store is busy while any runs.
class RequestCount {
public:
    // `turned` runs when the store becomes busy or idle.
    explicit RequestCount(std::function<void(bool busy)> turned) : m_turned(std::move(turned)) {}
    bool busy() const { return m_count > 0; }
    // askForText while the request counts. `owner` holds this count; once it is gone
    // the count is left alone.
    QCoro::Task<QString> ask(QPointer<QObject> owner, EngineAsk engine, QString prompt, QString system);

private:
    void add(int delta);

    std::function<void(bool)> m_turned;
    int m_count = 0;
};

}  // namespace life
