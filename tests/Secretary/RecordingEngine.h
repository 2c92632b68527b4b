#pragma once
// A fake AI engine for the secretary: records the arguments of every `ask` and answers
// with a set text (or one made from the request) or throws a set error.
#include "Tessaly/Secretary/SecretaryAI.h"

#include <exception>

namespace secretary_fixture {

struct RecordingEngine {
    QList<CorvaneAIClient::Request> requests;
    QString answer = QStringLiteral("answer");
    std::exception_ptr error;
    // Runs when a request arrives, before the answer (for order checks).
    std::function<void()> onAsk;
    // When set, the answer to each request (in place of `answer`).
    std::function<QString(const CorvaneAIClient::Request&)> reply;

    RecordingEngine() {
        secretary::setEngineAskForTesting(
            [this](CorvaneAIClient::Request request, ts::CancellationToken cancel) -> QCoro::Task<CorvaneAIResponse> {
                requests << request;
                if (onAsk) onAsk();
                cancel.check();
                if (error) std::rethrow_exception(error);
                CorvaneAIResponse response;
                response.text = reply ? reply(request) : answer;
                co_return response;
            });
    }
    ~RecordingEngine() { secretary::setEngineAskForTesting({}); }
    RecordingEngine(const RecordingEngine&) = delete;
    RecordingEngine& operator=(const RecordingEngine&) = delete;
};

}  // namespace secretary_fixture
