#include "System/Foundation/Errors.h"
#include "Tessaly/AISettings/LocalLLMDiscovery.h"

#include "System/Foundation/Errors.h"
#include "Tessaly/AI/CorvaneAITransport.h"
#include "Tessaly/AI/CorvaneServerLocality.h"
#include "Tessaly/AISettings/ConnectionTest.h"
#include "tests/AI/FakeProviderServer.h"
#include "tests/Support/MisbehavingServer.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

using P = CorvaneProvider;
using Mode = LocalLLMConnectionMode;

namespace {

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

DiscoveredServer record(const char* host, int port, P provider = P::ollamaLocal) {
    DiscoveredServer server;
    server.host = QString::fromLatin1(host);
    server.port = port;
    server.provider = provider;
    return server;
}

int portOf(const FakeProviderServer& server) { return QUrl(server.baseURL()).port(); }

bool seedCloudSettings(ts::Preferences& prefs) {
    prefs.set(QString::fromLatin1(LocalLLMDiscovery::kOllamaCloudEndpointKey),
              QStringLiteral("https://api.ollama.example"));
    prefs.set(QString::fromLatin1(LocalLLMDiscovery::kOllamaWebsiteKey), QStringLiteral("https://ollama.example"));
    return true;
}

struct Fixture {
    ts::Preferences prefs;
    bool seeded = seedCloudSettings(prefs);
    LocalLLMDiscovery discovery{prefs};
    QHash<P, QString> keys;
    QList<NetworkInterfaceAddress> interfaces;

    explicit Fixture(const QString& name = QStringLiteral("prefs"))
        : prefs(ts::test::homeFolder() + u'/' + name + QStringLiteral(".json")) {
        discovery.setKeyLookup([this](P p) { return keys.value(p); });
        discovery.setInterfaceLister([this] { return interfaces; });
        // Keys are known for both servers: no probe may send them.
        keys[P::ollamaLocal] = QStringLiteral("ollama-secret");
        keys[P::lmStudio] = QStringLiteral("lmstudio-secret");
    }
    void setHost(P p, const QString& host, int port) {
        prefs.set(LocalLLMDiscovery::customHostKey(p), host);
        prefs.set(LocalLLMDiscovery::customPortKey(p), port);
    }
    void setCloudBase(P p, const QString& base) {
        discovery.setCloudConfig(p, CloudServerConfig{base, {}, corvane::displayName(p)});
    }
};

// An Ollama-like server: model list and version.
void serveOllama(FakeProviderServer& server) {
    const QJsonObject details{{QStringLiteral("quantization_level"), QStringLiteral("Q4_K_M")},
                              {QStringLiteral("family"), QStringLiteral("llama")},
                              {QStringLiteral("parameter_size"), QStringLiteral("8B")},
                              {QStringLiteral("format"), QStringLiteral("gguf")}};
    const QJsonArray models{QJsonObject{{QStringLiteral("name"), QStringLiteral("llama3:8b")},
                                        {QStringLiteral("size"), 4661224676.0},
                                        {QStringLiteral("details"), details}},
                            QJsonObject{{QStringLiteral("name"), QStringLiteral("qwen2:1.5b")}}};
    server.setRoute("/api/tags", {200, json({{QStringLiteral("models"), models}})});
    server.setRoute("/api/version", {200, json({{QStringLiteral("version"), QStringLiteral("0.5.7")}})});
}

// An OpenAI-compatible server (as LM Studio's older builds): only /v1/models answers.
void serveOpenAICompatible(FakeProviderServer& server) {
    server.setRoute("/api/v0/models", {404, {}});
    server.setRoute(
        "/v1/models",
        {200,
         json({{QStringLiteral("data"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("phi-3")}}}}})});
}

void expectNoAuthorization(const FakeProviderServer& server) {
    ASSERT_FALSE(server.requests().isEmpty());
    for (const auto& request : server.requests())
        EXPECT_FALSE(request.headers.contains("authorization")) << request.path.toStdString();
}

}  // namespace

TEST(LocalLLMDiscovery, ModelObjectsAreReadMemberByMember) {
    const auto ollama = [](const char* text) {
        return LocalModelInfo::fromOllamaModel(QJsonDocument::fromJson(text).object());
    };
    const auto lm = [](const char* text) {
        return LocalModelInfo::fromLMStudioModel(QJsonDocument::fromJson(text).object());
    };
    EXPECT_FALSE(ollama(R"({"model":"x"})"));
    EXPECT_FALSE(ollama(R"({"name":7})"));
    const auto fraction = ollama(R"({"name":"a","size":7.5,"details":"none"})");
    ASSERT_TRUE(fraction);
    EXPECT_FALSE(fraction->size);
    EXPECT_FALSE(fraction->family);
    const auto full = ollama(R"({"name":"a","size":12,"details":{"family":"llama","format":3}})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size, 12);
    EXPECT_EQ(full->family, QStringLiteral("llama"));
    EXPECT_FALSE(full->format);  // not text

    EXPECT_FALSE(lm(R"({"name":"x"})"));
    const auto model = lm(R"({"id":"m","arch":"qwen2","quantization":"Q8","compatibility_type":"mlx",)"
                          R"("state":"loaded","max_context_length":32768})");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->name, QStringLiteral("m"));
    EXPECT_EQ(model->family, QStringLiteral("qwen2"));
    EXPECT_EQ(model->format, QStringLiteral("mlx"));
    EXPECT_EQ(model->contextLength, 32768);
    EXPECT_FALSE(model->size);
    // The stored form round-trips.
    const auto bytes = ts::json::encode(*model);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(ts::json::decode<LocalModelInfo>(*bytes), model);
}

TEST(LocalLLMDiscovery, ServerRecordsNameAndAddressThemselves) {
    const DiscoveredServer local = record("127.0.0.1", 11434);
    EXPECT_TRUE(local.displayName().endsWith(QStringLiteral(" (This Device)")));
    EXPECT_EQ(local.baseURL(), QStringLiteral("http://127.0.0.1:11434"));
    const DiscoveredServer lan = record("192.168.1.20", 80, P::lmStudio);
    EXPECT_EQ(lan.displayName(), corvane::shortName(P::lmStudio) + QStringLiteral(" @ 192.168.1.20"));
    EXPECT_EQ(lan.baseURL(), QStringLiteral("http://192.168.1.20:80"));
    const DiscoveredServer tls = record("api.example", 443);
    EXPECT_EQ(tls.baseURL(), QStringLiteral("https://api.example"));
    DiscoveredServer remote = record("lm.example", 1234, P::lmStudio);
    remote.endpoint = QStringLiteral("https://lm.example/proxy");
    EXPECT_EQ(remote.baseURL(), QStringLiteral("https://lm.example/proxy"));
    // Identity is host, port and provider only.
    DiscoveredServer again = local;
    again.id = QUuid::createUuid();
    again.latencyMs = 99;
    again.version = QStringLiteral("1");
    EXPECT_EQ(again, local);
    again.port = 11435;
    EXPECT_NE(again, local);
}

TEST(LocalLLMDiscovery, CandidatesAreTheMachinesOwnPrivateSubnetOnly) {
    struct Case {
        QList<NetworkInterfaceAddress> interfaces;
        QStringList patterns;
        int count;
        QStringList present;
        QStringList absent;
    };
    const auto en0 = [](const char* ip) {
        return NetworkInterfaceAddress{QStringLiteral("en0"), QString::fromLatin1(ip)};
    };
    const QList<Case> cases{
        // Nothing usable: nothing is scanned (no guessing at other networks).
        {{}, {}, 0, {}, {}},
        {{{QStringLiteral("eth0"), QStringLiteral("192.168.1.37")}}, {}, 0, {}, {}},
        {{en0("8.8.4.4")}, {}, 0, {}, {}},
        // 69 neighbours and the gateway; the fallback addresses of the same subnet are among them.
        {{en0("192.168.1.37")},
         {},
         70,
         {"192.168.1.1", "192.168.1.2", "192.168.1.254", "192.168.1.100"},
         {"192.168.1.37", "192.168.0.1", "10.0.0.1"}},
        {{en0("172.16.5.20")}, {}, 70, {"172.16.5.1", "172.16.5.19"}, {"172.16.5.20", "192.168.1.1"}},
        // All 70 neighbours, and the gateway entry although it is this machine.
        {{en0("192.168.1.1")}, {}, 71, {"192.168.1.1", "192.168.1.2"}, {}},
        // The last qualifying address wins.
        {{en0("192.168.1.37"), {QStringLiteral("en1"), QStringLiteral("10.0.0.7")}},
         {},
         70,
         {"10.0.0.1", "10.0.0.5"},
         {"192.168.1.2"}},
        // Interface names are a setting, with wildcards.
        {{{QStringLiteral("enp3s0"), QStringLiteral("10.1.2.3")}}, {"enp*"}, 70, {"10.1.2.1"}, {"10.1.2.3"}},
    };
    for (const Case& c : cases) {
        Fixture f(QStringLiteral("case%1").arg(&c - cases.data()));
        f.interfaces = c.interfaces;
        if (!c.patterns.isEmpty())
            f.prefs.set(QString::fromLatin1(LocalLLMDiscovery::kScanInterfacesKey), QVariantList{c.patterns.first()});
        const QStringList hosts = f.discovery.candidateHosts();
        const QString label = c.interfaces.isEmpty() ? QStringLiteral("none") : c.interfaces.last().ipv4;
        EXPECT_EQ(hosts.size(), c.count) << label.toStdString();
        EXPECT_EQ(QSet<QString>(hosts.begin(), hosts.end()).size(), hosts.size()) << label.toStdString();
        for (const QString& host : c.present) EXPECT_TRUE(hosts.contains(host)) << host.toStdString();
        for (const QString& host : c.absent) EXPECT_FALSE(hosts.contains(host)) << host.toStdString();
    }
}

TEST(LocalLLMDiscovery, ProbesFindBothKindsOfServerWithoutSendingAKey) {
    Fixture f;
    FakeProviderServer ollama;
    serveOllama(ollama);
    FakeProviderServer lm;
    serveOpenAICompatible(lm);

    const auto found =
        ts::test::run(f.discovery.probeServer(QStringLiteral("127.0.0.1"), portOf(ollama), P::ollamaLocal, 5));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->provider, P::ollamaLocal);
    EXPECT_EQ(found->version, QStringLiteral("0.5.7"));
    ASSERT_EQ(found->modelCount, 2);
    EXPECT_EQ(found->models.at(0).parameterSize, QStringLiteral("8B"));
    EXPECT_EQ(found->models.at(0).size, 4661224676LL);
    expectNoAuthorization(ollama);

    const auto studio = ts::test::run(f.discovery.probeServer(QStringLiteral("127.0.0.1"), portOf(lm), P::lmStudio, 5));
    ASSERT_TRUE(studio);
    EXPECT_FALSE(studio->version);
    ASSERT_EQ(studio->models.size(), 1);
    EXPECT_EQ(studio->models.at(0).name, QStringLiteral("phi-3"));
    ASSERT_EQ(lm.requests().size(), 2);
    EXPECT_EQ(lm.requests().at(1).path, QByteArray("/v1/models"));
    expectNoAuthorization(lm);

    // The Ollama server is no LM Studio server, and a cloud provider is never probed.
    EXPECT_FALSE(ts::test::run(f.discovery.probeServer(QStringLiteral("127.0.0.1"), portOf(ollama), P::lmStudio, 5)));
    const qsizetype before = ollama.requests().size();
    EXPECT_FALSE(ts::test::run(f.discovery.probeServer(QStringLiteral("127.0.0.1"), portOf(ollama), P::openAI, 5)));
    EXPECT_EQ(ollama.requests().size(), before);
}

TEST(LocalLLMDiscovery, ProbeOfAServerThatNeverAnswersEndsAtItsTimeout) {
    Fixture f;
    auto transport = std::make_unique<CorvaneNetworkTransport>();
    transport->setTimeoutCapForTesting(300);  // stands in for the probe's seconds
    f.discovery.setTransportForTesting(std::move(transport));
    FakeProviderServer silent;
    silent.setDefaultReply({200, {}, 0, true});
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(
        ts::test::run(f.discovery.probeServer(QStringLiteral("127.0.0.1"), portOf(silent), P::ollamaLocal, 1)));
    EXPECT_LT(clock.elapsed(), 60000);       // ended by the timeout, not by the test's limit
    EXPECT_EQ(silent.requests().size(), 1);  // a scan's probe is not sent again
}

// A server that stalls, trickles past the probe's time or never ends its answer: the probe
// finds nothing and the connection test fails, each at its limit.
TEST(LocalLLMDiscovery, ProbesAndTheConnectionTestEndAgainstServersThatNeverFinish) {
    using ts::test::MisbehavingServer;
    using B = MisbehavingServer::Behaviour;
    const struct {
        B behaviour;
        const char* testFailure;
    } cases[] = {{B::stall, "The request timed out."},
                 {B::trickle, "The request timed out."},
                 {B::endlessChunked, "Could not connect to the server."}};
    const auto probing = [](int capMs) {
        auto transport = std::make_unique<CorvaneNetworkTransport>(nullptr, CorvaneTransportLimits::probes());
        transport->setTimeoutCapForTesting(capMs);  // stands in for the probe's seconds
        return transport;
    };
    const auto failure = [](ConnectionTest* test) -> QCoro::Task<std::string> {
        try {
            QCoro::Task<QString> running = test->run(P::lmStudio, QStringLiteral("m"), QString());
            co_return (co_await std::move(running)).toStdString();
        } catch (const ts::UserFacingError& error) {
            co_return error.message().toStdString();
        }
    };
    for (const auto& c : cases) {
        Fixture f;
        f.discovery.setTransportForTesting(probing(400));
        MisbehavingServer server(c.behaviour);
        const int port = server.base().port();
        QCoro::Task<std::optional<DiscoveredServer>> probe =
            f.discovery.probeServer(QStringLiteral("127.0.0.1"), port, P::ollamaLocal, 1);
        server.holdCallerOnceSending();
        EXPECT_FALSE(ts::test::run(std::move(probe))) << int(c.behaviour);
        EXPECT_EQ(server.requests(), 1);

        f.setHost(P::lmStudio, QStringLiteral("127.0.0.1"), port);
        // An endless answer gets the test's own time: the cap, not a clock, is to end it.
        ConnectionTest test(f.discovery, probing(c.behaviour == B::endlessChunked ? 0 : 400));
        QCoro::Task<std::string> testing = failure(&test);
        server.holdCallerOnceSending();
        EXPECT_EQ(ts::test::run(std::move(testing)), c.testFailure) << int(c.behaviour);
        EXPECT_TRUE(server.sentNoMoreThan(CorvaneTransportLimits::probes().maxBytes))
            << server.bytesSent() << " bytes sent";
    }
}

// A server too busy to answer a probe in time is asked again, when connecting and at the
// health check, and stays connected; one that never answers is asked as often as the
// probe allows and left offline.
TEST(LocalLLMDiscovery, ASlowServerIsAskedAgainBeforeItCountsAsOffline) {
    Fixture f;
    const auto capped = [&](int msecs) {
        auto transport = std::make_unique<CorvaneNetworkTransport>();
        transport->setTimeoutCapForTesting(msecs);  // stands in for the probe's seconds
        f.discovery.setTransportForTesting(std::move(transport));
    };
    const auto tagsAsked = [](const FakeProviderServer& server) {
        return std::count_if(server.requests().begin(), server.requests().end(),
                             [](const auto& request) { return request.path == "/api/tags"; });
    };
    const FakeProviderServer::Reply late{200, {}, 0, true};
    const FakeProviderServer::Reply tags{
        200, json({{QStringLiteral("models"),
                    QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("llama3:8b")}}}}})};
    FakeProviderServer busy;
    busy.setRoute("/api/version", {200, json({{QStringLiteral("version"), QStringLiteral("0.5.7")}})});
    capped(2000);
    busy.enqueue(late);
    busy.enqueue(tags);
    f.setHost(P::ollamaLocal, QStringLiteral("127.0.0.1"), portOf(busy));
    ts::test::run(f.discovery.connectCustomHost(P::ollamaLocal));
    EXPECT_TRUE(f.discovery.ollamaHealthy());
    ASSERT_TRUE(f.discovery.activeOllamaServer());
    EXPECT_EQ(f.discovery.activeOllamaServer()->modelCount, 1);
    EXPECT_EQ(tagsAsked(busy), 2);

    busy.enqueue(late);
    busy.enqueue(tags);
    ts::test::run(f.discovery.restoreConnections());
    EXPECT_TRUE(f.discovery.ollamaHealthy());
    EXPECT_EQ(tagsAsked(busy), 4);

    capped(300);
    FakeProviderServer silent;
    silent.setDefaultReply(late);
    f.setHost(P::lmStudio, QStringLiteral("127.0.0.1"), portOf(silent));
    ts::test::run(f.discovery.connectCustomHost(P::lmStudio));
    EXPECT_FALSE(f.discovery.lmStudioHealthy());
    EXPECT_FALSE(f.discovery.activeLMStudioServer());
    // Both of LM Studio's addresses, each asked 1 + kSlowAnswerRetries times.
    EXPECT_EQ(silent.requests().size(), 2 * (1 + LocalLLMDiscovery::kSlowAnswerRetries));
}

TEST(LocalLLMDiscovery, ScanListsServersOfItsSubnetAndLeavesTheChoiceToTheUser) {
    Fixture f;
    FakeProviderServer ollama;
    serveOllama(ollama);
    FakeProviderServer lm;
    serveOpenAICompatible(lm);
    f.discovery.setScanPortsForTesting(portOf(ollama), portOf(lm));
    // This machine at 127.0.0.37 on "en0": the gateway entry 127.0.0.1 is where both servers listen.
    f.interfaces = {{QStringLiteral("en0"), QStringLiteral("127.0.0.37")}};

    ts::test::run(f.discovery.scan(P::ollamaLocal));
    ts::test::run(f.discovery.scan(P::lmStudio));
    ASSERT_EQ(f.discovery.discoveredServers().size(), 2);
    EXPECT_EQ(f.discovery.discoveredServers().at(0).provider, P::ollamaLocal);
    EXPECT_EQ(f.discovery.discoveredServers().at(0).host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(f.discovery.discoveredServers().at(1).provider, P::lmStudio);
    EXPECT_FALSE(f.discovery.isScanning());
    EXPECT_EQ(f.discovery.scanProgress(), 1.0);
    EXPECT_TRUE(f.discovery.lastScanDate());
    expectNoAuthorization(ollama);
    expectNoAuthorization(lm);
    // Nothing became active by itself.
    EXPECT_FALSE(f.discovery.activeOllamaServer());
    EXPECT_FALSE(f.discovery.ollamaHealthy());

    // A second scan replaces the entry in place; the user's pick becomes active and saved.
    ts::test::run(f.discovery.scan(P::ollamaLocal));
    ASSERT_EQ(f.discovery.discoveredServers().size(), 2);
    EXPECT_EQ(f.discovery.discoveredServers().at(0).provider, P::ollamaLocal);
    f.discovery.selectServer(f.discovery.discoveredServers().at(0), P::ollamaLocal);
    EXPECT_TRUE(f.discovery.ollamaHealthy());
    EXPECT_EQ(f.discovery.ollamaBaseURL(), ollama.baseURL());
    EXPECT_EQ(f.discovery.customPort(P::ollamaLocal), portOf(ollama));
}

TEST(LocalLLMDiscovery, ScanCanBeCancelled) {
    Fixture f;
    FakeProviderServer silent;
    silent.setDefaultReply({200, {}, 0, true});
    f.discovery.setScanPortsForTesting(portOf(silent), portOf(silent));
    f.interfaces = {{QStringLiteral("en0"), QStringLiteral("127.0.0.37")}};
    QElapsedTimer clock;
    clock.start();
    auto scan = f.discovery.scan(P::ollamaLocal);
    EXPECT_TRUE(f.discovery.isScanning());
    ASSERT_TRUE(ts::test::waitUntil([&] { return !silent.requests().isEmpty(); }));
    f.discovery.cancelScans();
    ts::test::run(std::move(scan));
    EXPECT_FALSE(f.discovery.isScanning());
    EXPECT_LT(clock.elapsed(), 4000);  // well inside the 5-second probe
    EXPECT_FALSE(f.discovery.lastScanDate());
}

TEST(LocalLLMDiscovery, CustomHostOnThisMachineKeepsItsSavedPort) {
    Fixture f;
    FakeProviderServer ollama;
    serveOllama(ollama);
    f.setHost(P::ollamaLocal, QStringLiteral("127.0.0.1"), portOf(ollama));
    EXPECT_EQ(f.discovery.ollamaBaseURL(), ollama.baseURL());  // before any connection, too
    ts::test::run(f.discovery.connectCustomHost(P::ollamaLocal));
    ASSERT_TRUE(f.discovery.activeOllamaServer());
    EXPECT_TRUE(f.discovery.ollamaHealthy());
    EXPECT_EQ(f.discovery.ollamaVersion(), QStringLiteral("0.5.7"));
    EXPECT_EQ(f.discovery.ollamaBaseURL(), ollama.baseURL());
    expectNoAuthorization(ollama);

    // The server stops answering: the health check marks it unhealthy and keeps it.
    ollama.setRoute("/api/tags", {503, {}});
    ts::test::run(f.discovery.restoreConnections());
    EXPECT_FALSE(f.discovery.ollamaHealthy());
    EXPECT_EQ(f.discovery.ollamaBaseURL(), ollama.baseURL());

    // Nothing listening at the saved address: unhealthy, no active server.
    f.setHost(P::lmStudio, QStringLiteral("127.0.0.1"), 9);
    ts::test::run(f.discovery.connectCustomHost(P::lmStudio));
    EXPECT_FALSE(f.discovery.lmStudioHealthy());
    EXPECT_FALSE(f.discovery.activeLMStudioServer());
}

TEST(LocalLLMDiscovery, RemoteLMStudioKeepsTheAddressTheUserGave) {
    Fixture f;
    FakeProviderServer lm;
    serveOpenAICompatible(lm);
    const QString base = lm.baseURL() + QStringLiteral("/lmstudio");
    lm.setRoute("/lmstudio/api/v0/models", {404, {}});
    lm.setRoute("/lmstudio/v1/models", {200, QByteArray("not json")});
    f.setCloudBase(P::lmStudio, base);
    f.discovery.setMode(P::lmStudio, Mode::cloud);
    ts::test::run(f.discovery.connectRemoteLMStudio());
    ASSERT_TRUE(f.discovery.activeLMStudioServer());
    EXPECT_TRUE(f.discovery.lmStudioHealthy());
    EXPECT_EQ(f.discovery.lmStudioVersion(), QStringLiteral("Remote"));
    EXPECT_EQ(f.discovery.activeLMStudioServer()->modelCount, 0);
    EXPECT_EQ(f.discovery.lmStudioBaseURL(), base);
    // Its own key goes to the server the user configured.
    EXPECT_EQ(lm.requests().last().headers.value("authorization"), QByteArray("Bearer lmstudio-secret"));
    EXPECT_EQ(f.discovery.customHost(P::lmStudio), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(f.discovery.customPort(P::lmStudio), portOf(lm));
    EXPECT_EQ(f.prefs.stringValue(QString::fromLatin1(LocalLLMDiscovery::kLMStudioModeKey)), QStringLiteral("Cloud"));

    // No remote address and no saved host: nothing to connect to.
    Fixture empty(QStringLiteral("empty"));
    empty.setCloudBase(P::lmStudio, QString());
    ts::test::run(empty.discovery.connectRemoteLMStudio());
    EXPECT_FALSE(empty.discovery.lmStudioHealthy());
    EXPECT_FALSE(empty.discovery.activeLMStudioServer());
}

TEST(LocalLLMDiscovery, OllamaCloudKeyGoesOnlyToAnHTTPSAddress) {
    Fixture f;
    FakeProviderServer plain;
    serveOllama(plain);
    f.setCloudBase(P::ollamaLocal, plain.baseURL());
    ts::test::run(f.discovery.connectOllamaCloud());
    EXPECT_TRUE(plain.requests().isEmpty());
    EXPECT_FALSE(f.discovery.ollamaHealthy());
    // Without a key no request is made at all.
    f.keys.remove(P::ollamaLocal);
    ts::test::run(f.discovery.connectOllamaCloud());
    EXPECT_TRUE(plain.requests().isEmpty());
    EXPECT_FALSE(f.discovery.activeOllamaServer());
}

TEST(LocalLLMDiscovery, BaseURLsFromModeHostAndKey) {
    Fixture f;
    f.keys.clear();
    EXPECT_EQ(f.discovery.ollamaBaseURL(), QStringLiteral("http://localhost:11434"));
    EXPECT_EQ(f.discovery.baseURL(P::openAI), QString());
    // A port saved with the host "localhost" is used as saved.
    f.setHost(P::ollamaLocal, QStringLiteral("localhost"), 8080);
    EXPECT_EQ(f.discovery.ollamaBaseURL(), QStringLiteral("http://localhost:8080"));
    f.prefs.remove(LocalLLMDiscovery::customHostKey(P::ollamaLocal));
    f.prefs.remove(LocalLLMDiscovery::customPortKey(P::ollamaLocal));
    // With a saved key and no custom host: the cloud endpoint.
    f.keys[P::ollamaLocal] = QStringLiteral("ollama-key");
    EXPECT_EQ(f.discovery.ollamaBaseURL(), QStringLiteral("https://api.ollama.example"));
    // A custom host wins outside cloud mode.
    f.setHost(P::ollamaLocal, QStringLiteral("192.168.1.9"), 11500);
    EXPECT_EQ(f.discovery.ollamaBaseURL(), QStringLiteral("http://192.168.1.9:11500"));
    f.setHost(P::ollamaLocal, QStringLiteral("fd00::7"), 11434);
    EXPECT_EQ(f.discovery.ollamaBaseURL(), QStringLiteral("http://[fd00::7]:11434"));
    // Cloud mode with a key: the cloud URL; a configured website address means the endpoint.
    f.discovery.setMode(P::ollamaLocal, Mode::cloud);
    f.setCloudBase(P::ollamaLocal, QStringLiteral("https://ollama.example"));
    EXPECT_EQ(f.discovery.ollamaBaseURL(), QStringLiteral("https://api.ollama.example"));
    f.setCloudBase(P::ollamaLocal, QStringLiteral("https://own-ollama.example"));
    EXPECT_EQ(f.discovery.ollamaBaseURL(), QStringLiteral("https://own-ollama.example"));
    // Cloud mode without a key: the custom host first.
    f.keys.clear();
    EXPECT_EQ(f.discovery.ollamaBaseURL(), QStringLiteral("http://[fd00::7]:11434"));

    EXPECT_EQ(f.discovery.lmStudioBaseURL(), QStringLiteral("http://localhost:1234"));
    f.setCloudBase(P::lmStudio, QStringLiteral("https://lm.example.net"));
    EXPECT_EQ(f.discovery.lmStudioBaseURL(), QStringLiteral("https://lm.example.net"));
    f.setHost(P::lmStudio, QStringLiteral("10.0.0.5"), 0);  // no port above 0: the default port
    EXPECT_EQ(f.discovery.lmStudioBaseURL(), QStringLiteral("http://10.0.0.5:1234"));
    f.discovery.setMode(P::lmStudio, Mode::cloud);
    EXPECT_EQ(f.discovery.lmStudioBaseURL(), QStringLiteral("https://lm.example.net"));
    // The remote server is a cloud route, the saved LAN host a local one.
    EXPECT_FALSE(corvane::isLocalRoute(P::lmStudio, f.discovery.lmStudioBaseURL()));
    f.discovery.setMode(P::lmStudio, Mode::custom);
    EXPECT_TRUE(corvane::isLocalRoute(P::lmStudio, f.discovery.lmStudioBaseURL()));

    // Modes and configurations are read back at creation; an unknown title reads as local.
    LocalLLMDiscovery reread{f.prefs};
    EXPECT_EQ(reread.ollamaMode(), Mode::cloud);
    EXPECT_EQ(reread.lmStudioMode(), Mode::custom);
    EXPECT_EQ(reread.lmStudioCloudConfig().baseURL, QStringLiteral("https://lm.example.net"));
    f.prefs.set(QString::fromLatin1(LocalLLMDiscovery::kOllamaModeKey), QStringLiteral("cloud"));
    f.prefs.set(QString::fromLatin1(LocalLLMDiscovery::kOllamaCloudConfigKey),
                QByteArray(R"({"baseURL":"x","apiToken":""})"));
    LocalLLMDiscovery lowerCase{f.prefs};
    EXPECT_EQ(lowerCase.ollamaMode(), Mode::local);
    EXPECT_EQ(lowerCase.ollamaCloudConfig().baseURL, QStringLiteral("https://api.ollama.example"));
}

// The connection asked for last answers for the provider: an earlier one that ends after it
// (the host the mode first tried, answering late) leaves the newer server connected.
TEST(LocalLLMDiscovery, AnEarlierConnectionEndingLateLeavesTheNewerOne) {
    Fixture f;
    FakeProviderServer late, chosen;
    late.setDefaultReply({503, {}, 1500});
    serveOpenAICompatible(chosen);
    f.setHost(P::lmStudio, QStringLiteral("127.0.0.1"), portOf(late));
    QCoro::Task<void> first = f.discovery.connectCustomHost(P::lmStudio);
    f.setHost(P::lmStudio, QStringLiteral("127.0.0.1"), portOf(chosen));
    ts::test::run(f.discovery.connectCustomHost(P::lmStudio));
    ASSERT_TRUE(f.discovery.lmStudioHealthy());
    ts::test::run(std::move(first));
    ASSERT_FALSE(late.requests().isEmpty()) << "the earlier connection was made";
    EXPECT_TRUE(f.discovery.lmStudioHealthy());
    ASSERT_TRUE(f.discovery.activeLMStudioServer());
    EXPECT_EQ(f.discovery.lmStudioBaseURL(), chosen.baseURL());
}
