#include "Tessaly/AISettings/ConnectionTest.h"

#include "System/Foundation/Errors.h"
#include "Tessaly/AI/CorvaneAITransport.h"
#include "Tessaly/AI/CorvaneRequestBuilder.h"
#include "Tessaly/AI/CorvaneResponseParser.h"
#include "Tessaly/AISettings/LocalLLMDiscovery.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

ConnectionTest::ConnectionTest(LocalLLMDiscovery& discovery, std::shared_ptr<CorvaneAITransport> transport)
    : m_discovery(discovery),
      m_transport(transport ? std::move(transport)
                            : std::make_shared<CorvaneNetworkTransport>(nullptr, CorvaneTransportLimits::probes())) {}

QCoro::Task<QString> ConnectionTest::run(CorvaneProvider provider, QString model, QString key) {
    std::optional<QString> base;
    if (corvane::isLocal(provider)) {
        base = m_discovery.baseURL(provider);
        const QUrl url(*base, QUrl::StrictMode);
        if (base->isEmpty() || !url.isValid() || url.host().isEmpty())
            throw ts::UserFacingError(
                provider == CorvaneProvider::ollamaLocal
                    ? QStringLiteral("No Ollama server found. Scan your network or set a custom host first.")
                    : QStringLiteral("No LM Studio server found. Scan your network or set a custom host "
                                     "(this computer's or another computer's address) first."));
    }
    CorvaneRequestSpec spec;
    spec.provider = provider;
    spec.model = model;
    spec.prompt = QString::fromLatin1(kPrompt);
    spec.maxOutputTokens = kMaxTokens;
    spec.appName = QStringLiteral("Tessaly");
    CorvaneProviderRequest request;
    try {
        request = corvane::makeProviderRequest(spec, key, base);
    } catch (const std::exception& error) {
        throw ts::UserFacingError(QString::fromUtf8(error.what()));
    }
    request.timeoutSeconds = provider == CorvaneProvider::ollamaLocal && !key.isEmpty() ? 60 : 30;

    CorvaneHTTPResponse response;
    try {
        response = co_await m_transport->send(std::move(request), {});
    } catch (const CorvaneTransportError& error) {
        throw ts::UserFacingError(error.isTimeout() ? QStringLiteral("The request timed out.")
                                                    : QStringLiteral("Could not connect to the server."));
    }
    if (response.statusCode == 200) {
        try {
            co_return corvane::parseReplyText(response.body, provider);
        } catch (const std::exception&) {
            co_return QStringLiteral("Response received");
        }
    }
    const QJsonDocument doc = QJsonDocument::fromJson(response.body);
    if (doc.isObject())
        if (const auto message = corvane::providerErrorMessage(doc.object()); message && !message->isEmpty())
            throw ts::UserFacingError(*message);
    throw ts::UserFacingError(QStringLiteral("HTTP ") + QString::number(response.statusCode));
}
