#include "Tessaly/AISettings/LocalLLMDiscovery.h"

#include "Tessaly/AI/CorvaneServerLocality.h"
#include "tests/AI/FakeProviderServer.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

using P = CorvaneProvider;
using Mode = LocalLLMConnectionMode;

namespace {

struct Fixture {
    ts::Preferences prefs{ts::test::homeFolder() + QStringLiteral("/prefs.json")};
    LocalLLMDiscovery discovery{prefs};
    QHash<P, QString> keys;

    Fixture() {
        discovery.setKeyLookup([this](P p) { return keys.value(p); });
        prefs.set(QString::fromLatin1(LocalLLMDiscovery::kOllamaCloudEndpointKey), QStringLiteral("https://api.ollama.example"));
        prefs.set(QString::fromLatin1(LocalLLMDiscovery::kOllamaWebsiteKey), QStringLiteral("https://ollama.example"));
    }
    void setMode(P p, Mode m) {
        prefs.set(QString::fromLatin1(p == P::lmStudio ? LocalLLMDiscovery::kLMStudioModeKey
                                                       : LocalLLMDiscovery::kOllamaModeKey),
                  ts::rawValue(m));
    }
    void setHost(P p, const QString& host, int port) {
        prefs.set(LocalLLMDiscovery::customHostKey(p), host);
        prefs.set(LocalLLMDiscovery::customPortKey(p), port);
    }
    void setCloudBase(P p, const QString& base) {
        const QJsonObject o{{QStringLiteral("baseURL"), base},
                            {QStringLiteral("apiToken"), QString()},
                            {QStringLiteral("provider"), corvane::displayName(p)}};
        prefs.set(QString::fromLatin1(p == P::lmStudio ? LocalLLMDiscovery::kLMStudioCloudConfigKey
                                                       : LocalLLMDiscovery::kOllamaCloudConfigKey),
                  QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
};

}  // namespace

TEST(LocalLLMDiscovery, OllamaBaseURLFromModeHostAndKey) {
    Fixture f;
    EXPECT_EQ(f.discovery.ollamaBaseURL(), QStringLiteral("http://localhost:11434"));
    EXPECT_EQ(f.discovery.baseURL(P::openAI), QString());
    // A port saved with the host "localhost" is not used.
    f.setHost(P::ollamaLocal, QStringLiteral("localhost"), 8080);
    EXPECT_EQ(f.discovery.ollamaBaseURL(), QStringLiteral("http://localhost:11434"));
    // With a saved key and no custom host: the cloud endpoint.
    f.keys[P::ollamaLocal] = QStringLiteral("ollama-key");
    EXPECT_EQ(f.discovery.ollamaBaseURL(), QStringLiteral("https://api.ollama.example"));
    // A custom host wins outside cloud mode.
    f.setHost(P::ollamaLocal, QStringLiteral("192.168.1.9"), 11500);
    EXPECT_EQ(f.discovery.ollamaBaseURL(), QStringLiteral("http://192.168.1.9:11500"));
    f.setHost(P::ollamaLocal, QStringLiteral("fd00::7"), 11434);
    EXPECT_EQ(f.discovery.ollamaBaseURL(), QStringLiteral("http://[fd00::7]:11434"));
    // Cloud mode with a key: the cloud URL; a configured website address means the endpoint.
    f.setMode(P::ollamaLocal, Mode::cloud);
    f.setCloudBase(P::ollamaLocal, QStringLiteral("https://ollama.example"));
    EXPECT_EQ(f.discovery.ollamaBaseURL(), QStringLiteral("https://api.ollama.example"));
    f.setCloudBase(P::ollamaLocal, QStringLiteral("https://own-ollama.example"));
    EXPECT_EQ(f.discovery.ollamaBaseURL(), QStringLiteral("https://own-ollama.example"));
    // Cloud mode without a key: the custom host first.
    f.keys.clear();
    EXPECT_EQ(f.discovery.ollamaBaseURL(), QStringLiteral("http://[fd00::7]:11434"));
    // An unknown stored mode reads as local.
    f.prefs.set(QString::fromLatin1(LocalLLMDiscovery::kOllamaModeKey), QStringLiteral("cloud"));
    EXPECT_EQ(f.discovery.mode(P::ollamaLocal), Mode::local);
}

TEST(LocalLLMDiscovery, LMStudioBaseURLFromModeHostAndRemote) {
    Fixture f;
    EXPECT_EQ(f.discovery.lmStudioBaseURL(), QStringLiteral("http://localhost:1234"));
    f.setCloudBase(P::lmStudio, QStringLiteral("https://lm.example.net"));
    EXPECT_EQ(f.discovery.lmStudioBaseURL(), QStringLiteral("https://lm.example.net"));
    f.setHost(P::lmStudio, QStringLiteral("10.0.0.5"), 0);  // no port above 0: the default port
    EXPECT_EQ(f.discovery.lmStudioBaseURL(), QStringLiteral("http://10.0.0.5:1234"));
    f.setMode(P::lmStudio, Mode::cloud);
    EXPECT_EQ(f.discovery.lmStudioBaseURL(), QStringLiteral("https://lm.example.net"));
    // The remote server is a cloud route, the saved LAN host a local one.
    EXPECT_FALSE(corvane::isLocalRoute(P::lmStudio, f.discovery.lmStudioBaseURL()));
    f.setMode(P::lmStudio, Mode::custom);
    EXPECT_TRUE(corvane::isLocalRoute(P::lmStudio, f.discovery.lmStudioBaseURL()));
}

TEST(LocalLLMDiscovery, HealthCheckAsksTheServerForItsModels) {
    Fixture f;
    FakeProviderServer server;
    // A saved host of 127.0.0.1 is ignored, so the test server is reached as the cloud server.
    f.setMode(P::ollamaLocal, Mode::cloud);
    f.setCloudBase(P::ollamaLocal, server.baseURL());
    f.keys[P::ollamaLocal] = QStringLiteral("ollama-key");
    ASSERT_EQ(f.discovery.ollamaBaseURL(), server.baseURL());
    QSignalSpy changed(&f.discovery, &LocalLLMDiscovery::changed);

    EXPECT_FALSE(f.discovery.ollamaHealthy());
    server.enqueue({200, QByteArray(R"({"models":[]})")});
    EXPECT_TRUE(ts::test::run(f.discovery.checkHealth(P::ollamaLocal)));
    EXPECT_TRUE(f.discovery.ollamaHealthy());
    EXPECT_FALSE(f.discovery.lmStudioHealthy());
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().at(0).method, QByteArray("GET"));
    EXPECT_EQ(server.requests().at(0).path, QByteArray("/api/tags"));
    EXPECT_EQ(server.requests().at(0).headers.value("authorization"), QByteArray("Bearer ollama-key"));

    server.enqueue({404, QByteArray()});
    EXPECT_FALSE(ts::test::run(f.discovery.checkHealth(P::ollamaLocal)));
    EXPECT_FALSE(f.discovery.ollamaHealthy());
    EXPECT_EQ(changed.count(), 2);

    // A server that is gone: unhealthy, no error.
    f.setHost(P::lmStudio, QStringLiteral("127.0.0.2"), 9);
    EXPECT_FALSE(ts::test::run(f.discovery.checkHealth(P::lmStudio)));
    EXPECT_FALSE(ts::test::run(f.discovery.checkHealth(P::openAI)));
}
