/*
 * Builds a complete assistant for each test and points its network traffic at two local fake
 * servers. The parts refer to one another, so the order in which they are declared, created and
 * released matters. SetUp first brings up the base fixture, then the client settings, then the
 * stores and services, and the engine last, while TearDown goes the other way. Tests act on the
 * engine, wait with settle() and look at the result through last(), sentPrompt() and sentSystem().
 */
#pragma once
// The assistant over test stores: the secretary with its clock (Monday 6 May 2024, 10:00
// in Berlin), the AI engine with Groq on a fake server, web search hosts on a second
// fake server, and conversations in the fixture's protected store.
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneAIUsage.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "Tessaly/AI/CorvaneRedactor.h"
#include "Tessaly/AI/KeychainManager.h"
#include "Tessaly/Assistant/AssistantContext.h"
#include "Tessaly/Assistant/AssistantConversationStore.h"
#include "Tessaly/Assistant/AssistantEngine.h"
#include "Tessaly/Assistant/WebResearch.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/AI/FakeProviderServer.h"
#include "tests/Secretary/SecretaryFixture.h"

#include <QDir>

namespace assistant_fixture {

struct AssistantFixture : secretary_fixture::SecretaryFixture {
    ts::Preferences& prefs = ts::Preferences::standard();
    FakeProviderServer groq;
    FakeProviderServer web;
    // Members are constructed in declaration order and destroyed in reverse. The settings, catalog
    // and usage therefore have to stand before the client that is built from them.
    CorvaneAISettings settings{prefs};
    CorvaneModelCatalog catalog{prefs, std::make_unique<CorvaneNetworkTransport>()};
    CorvaneAIUsage usage{prefs};
    CorvaneAIClient ai{settings, catalog, usage};
    KeychainManager keys{QStringLiteral("app.test"), QStringLiteral("app.test.legacy"), keychain, prefs, false};
    std::unique_ptr<SecretaryManager> secretary;
    std::unique_ptr<ExpenseTracker> expenses;
    std::unique_ptr<AssistantConversationStore> conversations;
    AssistantActionLog log;
    std::unique_ptr<ChiefOfStaff> chief;
    std::unique_ptr<WebSearchSettings> search;
    std::unique_ptr<WebResearchService> research;
    std::unique_ptr<ActionPlanStore> plans;
    AssistantContextBuilder context;
    std::unique_ptr<AssistantEngine> engine;

    void SetUp() override {
        SecretaryFixture::SetUp();
        // This is a copy, so it has to be handed back with setKeys. The switch to the test
        // keychain must come before setKey below, or the key would be stored through whatever
        // keychain the settings had before.
        CorvaneAIKeys aiKeys = settings.keys();
        aiKeys.keychain.keychain = &keychain;
        settings.setKeys(aiKeys);
        settings.keys().setKey(QStringLiteral("k"), CorvaneProvider::groq);
        prefs.set(corvane::endpoints::apiBaseKey(CorvaneProvider::groq), groq.baseURL());
        prefs.set(QString::fromLatin1(CorvaneRedactor::kConsentKey), true);
        // Fixed default conditions keep the choice of route independent of the machine that runs
        // the tests.
        ai.setConditions([] { return CorvaneDeviceConditions{}; });
        ai.setRetryDelayForTesting(10);
        // Each search provider is sent to the same fake server, so a search does not depend on
        // which provider is chosen.
        for (WebSearchProvider p : ts::allCases<WebSearchProvider>())
            prefs.set(WebSearchSettings::hostKey(p), web.baseURL());

        secretary = std::make_unique<SecretaryManager>(store, clockFunction());
        expenses = std::make_unique<ExpenseTracker>(store, clockFunction());
        conversations = std::make_unique<AssistantConversationStore>(&store);
        chief = std::make_unique<ChiefOfStaff>(store, clockFunction());
        search = std::make_unique<WebSearchSettings>(keys, prefs);
        research = std::make_unique<WebResearchService>(*search);
        plans = std::make_unique<ActionPlanStore>(QDir(ts::test::homeFolder()).filePath(QStringLiteral("plans.json")),
                                                  *secretary, nullptr, nullptr, &protection);
        registerSecretaryContextAreas(context, *secretary, *expenses);
        // The services are passed as plain pointers that the engine does not own. Each must exist
        // by now and stay alive until the engine is gone.
        engine = std::make_unique<AssistantEngine>(AssistantEngine::Services{&ai, secretary.get(), conversations.get(),
                                                                             &log, chief.get(), research.get(),
                                                                             plans.get(), &context, clockFunction()});
    }
    void TearDown() override {
        // A request stopped or still out ends on a later turn of the loop: the client it runs
        // in must outlive it.
        EXPECT_TRUE(ts::test::waitUntil([this] { return !ai.isProcessing(); }, 20000));
        // The wait above uses EXPECT and not ASSERT, so after a timeout this line and the base
        // class's TearDown still run. The engine goes first because it points at the other
        // members.
        engine.reset();
        SecretaryFixture::TearDown();
    }

    // Waits for the running turn to end.
    bool settle() {
        // Returns false after the time limit instead of failing by itself. Callers wrap it in
        // ASSERT_TRUE so that they do not read a half-finished answer.
        return ts::test::waitUntil([this] { return !engine->hasRunningTurn(); }, 10000);
    }
    // A reference into the live conversation, which must not be empty. Copy the message if its
    // state is needed after a further engine call.
    const AssistantMessage& last() const { return engine->conversation().messages.last(); }
    // The last request's user text as the provider received it.
    QString sentPrompt(qsizetype index = -1) const {
        // A negative index means the newest request: with three requests, -1 reads index 2. At
        // least one must have been made.
        const auto& requests = groq.requests();
        return requests[index < 0 ? requests.size() - 1 : index].lastMessage();
    }
    QString sentSystem() const { return groq.requests().last().firstMessage(); }
};

}  // namespace assistant_fixture
