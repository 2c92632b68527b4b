#pragma once
// The Setup tab's "Test Connection": one short chat request to the selected provider,
// built by the engine's own request builder and sent through the engine's transport
// (so it checks exactly what later requests use), outside route planning, fail-over,
// masking and usage accounting. It answers the reply text or throws a user-facing
// error with the provider's message, "HTTP <status>", or why the server could not be
// reached.
#include "Tessaly/AI/CorvaneProvider.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

class CorvaneAITransport;
class LocalLLMDiscovery;

class ConnectionTest {
public:
    static constexpr const char* kPrompt = "Say 'Connection successful!' in exactly 3 words.";
    static constexpr int kMaxTokens = 20;

    explicit ConnectionTest(LocalLLMDiscovery& discovery, std::shared_ptr<CorvaneAITransport> transport = {});

    QCoro::Task<QString> run(CorvaneProvider provider, QString model, QString key);

private:
    LocalLLMDiscovery& m_discovery;
    std::shared_ptr<CorvaneAITransport> m_transport;
};
