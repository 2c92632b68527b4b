#include "Tessaly/AI/LLMClient.h"

#include "System/Keychain/Keychain.h"
#include "System/LanguageModel/FakeLanguageModel.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneAIUsage.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "Tessaly/AI/CorvaneRedactor.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "tests/AI/Caught.h"
#include "tests/AI/FakeProviderServer.h"

#include <QJsonArray>
#include <QTimer>
#include <gtest/gtest.h>

namespace llm_client_tests {

using P = CorvaneProvider;

// The facade and the settings model over test settings; Groq points at a fake server.
struct FacadeTest : testing::Test {
    ts::Preferences& prefs = ts::Preferences::standard();
    std::shared_ptr<ts::MemoryKeychainBackend> backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain{backend};
    FakeProviderServer groq;
    CorvaneAISettings settings{prefs};
    CorvaneModelCatalog catalog{prefs, std::make_unique<CorvaneNetworkTransport>()};
    CorvaneAIUsage usage{prefs};
    CorvaneAIClient engine{settings, catalog, usage};
    std::unique_ptr<LLMSettingsManager> manager;
    std::unique_ptr<LLMClient> facade;

    void SetUp() override {
        CorvaneAIKeys keys = settings.keys();
        keys.keychain.keychain = &keychain;
        settings.setKeys(keys);
        prefs.set(corvane::endpoints::apiBaseKey(P::groq), groq.baseURL());
        prefs.set(QString::fromLatin1(CorvaneRedactor::kConsentKey), true);
        engine.setConditions([] { return CorvaneDeviceConditions{}; });
        engine.setRetryDelayForTesting(20);
        manager = std::make_unique<LLMSettingsManager>(settings, catalog, prefs);
        facade = std::make_unique<LLMClient>(engine, *manager);
    }
    void setKey(P p, const char* key = "k") { settings.keys().setKey(QString::fromLatin1(key), p); }
};

}  // namespace llm_client_tests
using namespace llm_client_tests;

TEST_F(FacadeTest, CompleteCleansThePromptMirrorsTheEngineAndBridgesErrors) {
    setKey(P::groq);
    groq.enqueue({200, FakeProviderServer::chatReply(QStringLiteral("Hello back")), 100});
    QList<bool> busy;
    QObject::connect(facade.get(), &LLMClient::isProcessingChanged, [&busy](bool on) { busy << on; });

    auto task = facade->complete(QStringLiteral("Hel\u200Blo <script>x"));
    EXPECT_TRUE(facade->isProcessing());
    EXPECT_EQ(ts::test::run(std::move(task)), QStringLiteral("Hello back"));
    EXPECT_FALSE(facade->isProcessing());
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_EQ(facade->lastRoute(), engine.lastRoute());
    ASSERT_EQ(groq.requests().size(), 1);
    const QJsonObject sent = groq.requests()[0].json();
    EXPECT_EQ(sent[QStringLiteral("messages")].toArray().last()[QStringLiteral("content")].toString(),
              QStringLiteral("Hello >x"));
    EXPECT_EQ(sent[QStringLiteral("max_tokens")].toInt(sent[QStringLiteral("max_completion_tokens")].toInt()), 8192);

    // Nothing left after cleaning: no request at all.
    const auto empty = caughtFrom(facade->complete(QStringLiteral("\u200B\u200D"))).as<LLMError>();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->kind(), LLMError::Kind::invalidResponse);
    EXPECT_EQ(groq.requests().size(), 1);

    // Every route failed: the older error with the same lines.
    groq.setDefaultReply(FakeProviderServer::status(401));
    const auto failed = caughtFrom(facade->complete(QStringLiteral("again"))).as<LLMError>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->kind(), LLMError::Kind::allProvidersFailed);
    EXPECT_EQ(failed->lines(), QStringList{QStringLiteral("Groq: API key rejected")});
    EXPECT_EQ(facade->lastRoute()->failures, failed->lines());

    // A cancellation stays a cancellation.
    groq.setDefaultReply({200, {}, 0, true});
    ts::CancellationSource source;
    QTimer::singleShot(50, [&source] { source.cancel(); });
    EXPECT_TRUE(caughtFrom(facade->generate(QStringLiteral("slow"), std::nullopt, false, std::nullopt, std::nullopt,
                                            true, source.token()))
                    .as<ts::CancelledError>());
    EXPECT_FALSE(facade->isProcessing());
}

TEST_F(FacadeTest, RouteDescriptionsPickProvidersForEachWeight) {
    manager->setSelectedProvider(P::mistral);
    const QString current = manager->selectedModel();
    using D = LLMClient::RouteDescription;
    const auto expect = [&](CorvaneAITask task, const D& wanted) {
        const D got = facade->routeDescription(task);
        EXPECT_EQ(got.provider, wanted.provider);
        EXPECT_EQ(got.model, wanted.model);
        EXPECT_EQ(got.label, wanted.label);
        EXPECT_EQ(got.critical, wanted.critical);
    };

    // No keys, no device model.
    EXPECT_FALSE(facade->bestKeyedProvider());
    expect(CorvaneAITask::quick, {P::mistral, current, QStringLiteral("Current provider"), false});
    expect(CorvaneAITask::standard, {P::mistral, current, QStringLiteral("Current provider (balanced)"), false});
    expect(CorvaneAITask::heavy, {P::mistral, current, QStringLiteral("Best available provider"), false});
    expect(CorvaneAITask::critical, {P::mistral, current, QStringLiteral("Best available provider"), true});

    setKey(P::openAI);
    setKey(P::anthropic);
    settings.setModel(QStringLiteral("gpt-stored"), P::openAI);
    expect(CorvaneAITask::heavy,
           {P::openAI, QStringLiteral("gpt-stored"), QStringLiteral("OpenAI gpt-stored for deep reasoning"), false});
    expect(CorvaneAITask::critical,
           {P::openAI, corvane::bestModel(P::openAI),
            QStringLiteral("OpenAI ") + corvane::bestModel(P::openAI) + QStringLiteral(" for deep reasoning"), true});
    setKey(P::googleGemini);
    EXPECT_EQ(facade->bestKeyedProvider(), P::anthropic);
    EXPECT_EQ(facade->deepReasoningProvider(), P::googleGemini);

    // Quick work: the device model when usable and the engine is not custom, else Groq with a key.
    setKey(P::groq);
    ts::ScopedFakeLanguageModel model;
    expect(CorvaneAITask::quick,
           {P::mistral, current, QStringLiteral("On-Device Intelligence for fast on-device answers"), false});
    expect(CorvaneAITask::standard,
           {P::mistral, current, QStringLiteral("On-Device Intelligence (private, on-device), with automatic failover"),
            false});
    manager->setAIEngine(CorvaneAIEngine::custom);
    expect(CorvaneAITask::quick,
           {P::groq, settings.storedModel(P::groq), QStringLiteral("Groq for fast cloud answers"), false});
}

TEST_F(FacadeTest, SettingsModelWritesThroughAndAnswersTheScreens) {
    const QString prefix = LLMSettingsManager::settingsKeyPrefix();
    prefs.set(prefix + QStringLiteral("_gemini_access"), true);
    catalog.store({QStringLiteral("claude-a"), QStringLiteral("claude-b")}, P::anthropic);
    LLMSettingsManager model(settings, catalog, prefs);
    EXPECT_FALSE(prefs.contains(prefix + QStringLiteral("_gemini_access")));
    EXPECT_EQ(model.selectedProvider(), P::groq);

    model.setSelectedProvider(P::anthropic);
    EXPECT_EQ(prefs.stringValue(QStringLiteral("selected_llm_provider")), QStringLiteral("Anthropic"));
    EXPECT_EQ(model.selectedModel(), corvane::defaultModel(P::anthropic));
    EXPECT_EQ(model.fetchedModels(), (QStringList{QStringLiteral("claude-a"), QStringLiteral("claude-b")}));
    EXPECT_FALSE(model.isSelectedProviderReady());

    model.setSelectedModel(QStringLiteral("  "));  // blank: the settings store the default
    EXPECT_EQ(settings.storedModel(P::anthropic), corvane::defaultModel(P::anthropic));
    model.setSelectedProvider(P::deepSeek);
    EXPECT_TRUE(settings.isOptedIn(P::deepSeek));

    model.setAIEngine(CorvaneAIEngine::gemini);
    model.setAIPriority(CorvaneAIPriority::quality);
    model.setPrivateProcessing(true);
    EXPECT_EQ(settings.engine(), CorvaneAIEngine::gemini);
    EXPECT_EQ(prefs.stringValue(prefix + QStringLiteral("_ai_engine")), QStringLiteral("Google Gemini"));
    EXPECT_EQ(prefs.stringValue(prefix + QStringLiteral("_ai_priority")), QStringLiteral("Quality"));
    EXPECT_EQ(prefs.boolValue(QStringLiteral("corvane.ai.privateOnly")), true);
    EXPECT_EQ(prefs.boolValue(prefix + QStringLiteral("_private_processing")), true);
    EXPECT_TRUE(settings.privateOnly());

    EXPECT_EQ(model.customHost(P::openAI), QString());
    EXPECT_EQ(model.customHost(P::ollamaLocal), QStringLiteral("localhost"));
    EXPECT_EQ(model.customPort(P::openAI), 0);
    for (qint64 stored : {0, -5}) {
        prefs.set(QStringLiteral("llm_custom_port_Ollama (Local)"), stored);
        EXPECT_EQ(model.customPort(P::ollamaLocal), 11434);
    }
    prefs.set(QStringLiteral("llm_custom_port_LM Studio (Local)"), 4321);
    prefs.set(QStringLiteral("llm_custom_host_LM Studio (Local)"), QStringLiteral("studio.lan"));
    EXPECT_EQ(model.customPort(P::lmStudio), 4321);
    EXPECT_EQ(model.customHost(P::lmStudio), QStringLiteral("studio.lan"));
}

TEST_F(FacadeTest, ModelFetchesKeepTheCacheAndDropResultsOfAnEarlierChoice) {
    FakeProviderServer ollama;
    CorvaneTSHost host;
    host.setLocalServerSource({[&ollama](P) { return ollama.baseURL(); }, [](P) { return true; }});
    settings.setHost(&host);
    catalog.store({QStringLiteral("cached:1")}, P::ollamaLocal);
    manager->setSelectedProvider(P::ollamaLocal);

    // An empty list from the server: cached list shown, no local models.
    ollama.enqueue({200, QByteArray(R"({"models":[]})")});
    ts::test::run(manager->fetchModels());
    EXPECT_EQ(manager->fetchedModels(), QStringList{QStringLiteral("cached:1")});
    EXPECT_TRUE(manager->fetchedLocalModels().isEmpty());

    ollama.enqueue({200, QByteArray(R"({"models":[{"name":"qwen3:8b"}]})")});
    ts::test::run(manager->fetchModels());
    EXPECT_EQ(manager->fetchedLocalModels(), QStringList{QStringLiteral("qwen3:8b")});
    EXPECT_EQ(manager->fetchedModels(), QStringList{QStringLiteral("qwen3:8b")});

    // The user picks another provider while a fetch runs: its result is dropped.
    ollama.enqueue({200, QByteArray(R"({"models":[{"name":"late:1"}]})"), 150});
    auto fetch = manager->fetchModels();
    EXPECT_TRUE(manager->isFetchingModels());
    manager->setSelectedProvider(P::openRouter);
    const QStringList openRouterList = manager->fetchedModels();
    ts::test::run(std::move(fetch));
    EXPECT_FALSE(manager->isFetchingModels());
    EXPECT_EQ(manager->fetchedModels(), openRouterList);
    EXPECT_EQ(manager->fetchedLocalModels(), QStringList{QStringLiteral("qwen3:8b")});

    // One catalogue refresh at a time; the dates of what was reached are copied.
    ollama.enqueue({200, QByteArray(R"({"models":[{"name":"fresh:1"}]})"), 100});
    auto refresh = manager->refreshCatalogs(true);
    EXPECT_TRUE(manager->isRefreshingCatalogs());
    ts::test::run(manager->refreshCatalogs(true));  // returns at once
    EXPECT_TRUE(manager->isRefreshingCatalogs());
    ts::test::run(std::move(refresh));
    EXPECT_FALSE(manager->isRefreshingCatalogs());
    EXPECT_EQ(catalog.cachedModels(P::ollamaLocal), QStringList{QStringLiteral("fresh:1")});
    EXPECT_TRUE(manager->catalogUpdatedAt().count(P::ollamaLocal));
    settings.setHost(nullptr);
}

// Two fetches overlap (opening the screen, then Refresh): the older one, answering last with
// the server's old list, neither replaces the newer list nor says the fetch is still running.
TEST_F(FacadeTest, AnEarlierFetchEndingLateLeavesTheNewerList) {
    FakeProviderServer ollama;
    CorvaneTSHost host;
    host.setLocalServerSource({[&ollama](P) { return ollama.baseURL(); }, [](P) { return true; }});
    settings.setHost(&host);
    manager->setSelectedProvider(P::ollamaLocal);

    ollama.setRoute("/api/tags", {200, QByteArray(R"({"models":[{"name":"old:1"}]})"), 400});
    auto earlier = manager->fetchModels();
    ASSERT_TRUE(ts::test::waitUntil([&] { return ollama.requests().size() == 1; }, 10'000));
    ollama.setRoute("/api/tags", {200, QByteArray(R"({"models":[{"name":"old:1"},{"name":"new:1"}]})")});
    ts::test::run(manager->fetchModels());
    const QStringList newer{QStringLiteral("new:1"), QStringLiteral("old:1")};  // listed by name
    EXPECT_EQ(manager->fetchedLocalModels(), newer);
    EXPECT_FALSE(manager->isFetchingModels());

    ts::test::run(std::move(earlier));
    EXPECT_EQ(manager->fetchedLocalModels(), newer);
    EXPECT_EQ(manager->fetchedModels(), newer);
    EXPECT_FALSE(manager->isFetchingModels());
    settings.setHost(nullptr);
}
