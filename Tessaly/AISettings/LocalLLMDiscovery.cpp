#include "Tessaly/AISettings/LocalLLMDiscovery.h"

#include "Tessaly/AI/CorvaneAITransport.h"
#include "Tessaly/AI/CorvaneRequestBuilder.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using P = CorvaneProvider;

QString preferenceText(const ts::Preferences& preferences, const char* key, const QString& fallback) {
    const QString value = preferences.stringValue(QString::fromLatin1(key)).value_or(QString()).trimmed();
    return value.isEmpty() ? fallback : value;
}

}  // namespace

std::optional<CloudServerConfig> CloudServerConfig::load(const ts::Preferences& preferences, const QString& key) {
    const auto bytes = preferences.dataValue(key);
    if (!bytes) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    for (const char* member : {"baseURL", "apiToken", "provider"})
        if (!o.value(QLatin1String(member)).isString()) return std::nullopt;
    return CloudServerConfig{o.value(QStringLiteral("baseURL")).toString(), o.value(QStringLiteral("apiToken")).toString(),
                             o.value(QStringLiteral("provider")).toString()};
}

LocalLLMDiscovery& LocalLLMDiscovery::shared() {
    static LocalLLMDiscovery* instance = [] {
        auto* d = new LocalLLMDiscovery(ts::Preferences::standard());
        d->startHealthTimer();
        return d;
    }();
    return *instance;
}

LocalLLMDiscovery::LocalLLMDiscovery(ts::Preferences& preferences, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_transport(std::make_unique<CorvaneNetworkTransport>()) {
    m_healthTimer.setInterval(30000);
    connect(&m_healthTimer, &QTimer::timeout, this, [this] {
        checkHealth(P::ollamaLocal);
        checkHealth(P::lmStudio);
    });
}

LocalLLMDiscovery::~LocalLLMDiscovery() = default;

void LocalLLMDiscovery::setKeyLookup(KeyLookup lookup) { m_keyLookup = std::move(lookup); }

void LocalLLMDiscovery::setTransportForTesting(std::unique_ptr<CorvaneAITransport> transport) {
    m_transport = std::move(transport);
}

QString LocalLLMDiscovery::customHostKey(CorvaneProvider provider) {
    return QStringLiteral("llm_custom_host_") + corvane::displayName(provider);
}

QString LocalLLMDiscovery::customPortKey(CorvaneProvider provider) {
    return QStringLiteral("llm_custom_port_") + corvane::displayName(provider);
}

bool LocalLLMDiscovery::isHealthy(CorvaneProvider provider) const {
    if (provider == P::ollamaLocal) return m_ollamaHealthy;
    if (provider == P::lmStudio) return m_lmStudioHealthy;
    return false;
}

LocalLLMConnectionMode LocalLLMDiscovery::mode(CorvaneProvider provider) const {
    const char* key = provider == P::lmStudio ? kLMStudioModeKey : kOllamaModeKey;
    return ts::enumFromRawOr(m_preferences.stringValue(QString::fromLatin1(key)).value_or(QString()),
                             LocalLLMConnectionMode::local);
}

QString LocalLLMDiscovery::customHost(CorvaneProvider provider) const {
    return m_preferences.stringValue(customHostKey(provider)).value_or(QStringLiteral("localhost"));
}

int LocalLLMDiscovery::customPort(CorvaneProvider provider) const {
    const qint64 port = m_preferences.integerValue(customPortKey(provider)).value_or(0);
    if (port > 0 && port <= 65535) return int(port);
    return provider == P::lmStudio ? kLMStudioPort : kOllamaPort;
}

QString LocalLLMDiscovery::ollamaCloudEndpoint() const {
    return preferenceText(m_preferences, kOllamaCloudEndpointKey, QStringLiteral("https://ollama.com"));
}

QString LocalLLMDiscovery::ollamaWebsite() const {
    return preferenceText(m_preferences, kOllamaWebsiteKey, QStringLiteral("https://ollama.com"));
}

QString LocalLLMDiscovery::key(CorvaneProvider provider) const { return m_keyLookup ? m_keyLookup(provider) : QString(); }

// "http://host:port" for a saved host other than the local host names, else empty.
QString LocalLLMDiscovery::customURL(CorvaneProvider provider) const {
    QString host = customHost(provider);
    if (host == u"localhost" || host == u"127.0.0.1" || host.isEmpty()) return {};
    if (host.contains(u':') && !host.startsWith(u'[')) host = u'[' + host + u']';  // an IPv6 address
    return QStringLiteral("http://") + host + u':' + QString::number(customPort(provider));
}

QString LocalLLMDiscovery::ollamaBaseURL() const {
    QString cloud = CloudServerConfig::load(m_preferences, QString::fromLatin1(kOllamaCloudConfigKey))
                        .value_or(CloudServerConfig{ollamaCloudEndpoint(), {}, corvane::displayName(P::ollamaLocal)})
                        .baseURL;
    if (cloud.isEmpty() || cloud == ollamaWebsite()) cloud = ollamaCloudEndpoint();
    const QString custom = customURL(P::ollamaLocal);
    const bool keySaved = !key(P::ollamaLocal).isEmpty();
    if (mode(P::ollamaLocal) == LocalLLMConnectionMode::cloud) {
        if (keySaved) return cloud;
        return custom.isEmpty() ? cloud : custom;
    }
    if (!custom.isEmpty()) return custom;
    if (keySaved) return cloud;
    return QStringLiteral("http://localhost:") + QString::number(kOllamaPort);
}

QString LocalLLMDiscovery::lmStudioBaseURL() const {
    const QString remote =
        CloudServerConfig::load(m_preferences, QString::fromLatin1(kLMStudioCloudConfigKey)).value_or(CloudServerConfig{}).baseURL;
    const QString custom = customURL(P::lmStudio);
    const QString fallback = QStringLiteral("http://localhost:") + QString::number(kLMStudioPort);
    const bool cloudMode = mode(P::lmStudio) == LocalLLMConnectionMode::cloud;
    const QString first = cloudMode ? remote : custom;
    const QString second = cloudMode ? custom : remote;
    if (!first.isEmpty()) return first;
    if (!second.isEmpty()) return second;
    return fallback;
}

QString LocalLLMDiscovery::baseURL(CorvaneProvider provider) const {
    if (provider == P::ollamaLocal) return ollamaBaseURL();
    if (provider == P::lmStudio) return lmStudioBaseURL();
    return {};
}

void LocalLLMDiscovery::setHealthy(CorvaneProvider provider, bool healthy) {
    bool& flag = provider == P::lmStudio ? m_lmStudioHealthy : m_ollamaHealthy;
    if (flag == healthy) return;
    flag = healthy;
    Q_EMIT changed();
}

QCoro::Task<bool> LocalLLMDiscovery::checkHealth(CorvaneProvider provider) {
    if (!corvane::isLocal(provider)) co_return false;
    bool healthy = false;
    try {
        auto request = corvane::makeModelListRequest(provider, key(provider), baseURL(provider));
        request.timeoutSeconds = 5;
        const CorvaneHTTPResponse response = co_await m_transport->send(std::move(request), ts::CancellationToken());
        healthy = response.statusCode == 200;
    } catch (const std::exception&) {
        healthy = false;  // no URL, no answer or a timeout
    }
    setHealthy(provider, healthy);
    co_return healthy;
}

void LocalLLMDiscovery::startHealthTimer() {
    if (m_healthTimer.isActive()) return;
    m_healthTimer.start();
    checkHealth(P::ollamaLocal);
    checkHealth(P::lmStudio);
}
