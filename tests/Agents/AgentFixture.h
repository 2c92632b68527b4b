#pragma once
// The agents over the assistant's test stores: Groq on a fake server records every
// request, replies in English without masking so texts arrive as sent, a profile the
// test sets, and the agent history in the fixture's protected store.
#include "Tessaly/AI/CorvaneRedactor.h"
#include "Tessaly/AI/CorvaneTSHost.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/Agents/AgentEngine.h"
#include "Tessaly/Agents/AgentHistory.h"
#include "tests/Assistant/AssistantFixture.h"
#include "tests/Documents/QtPrinters.h"

namespace agent_fixture {

struct AgentFixture : assistant_fixture::AssistantFixture {
    std::unique_ptr<LLMSettingsManager> manager;
    std::unique_ptr<LLMClient> llm;
    std::unique_ptr<AgentEngine> agents;
    std::unique_ptr<AgentHistory> history;
    UserProfile profile;
    AgentCareerFigures career;

    void SetUp() override {
        AssistantFixture::SetUp();
        prefs.set(QString::fromLatin1(CorvaneTSHost::kReplyLanguageKey), QStringLiteral("en"));
        prefs.set(QString::fromLatin1(CorvaneRedactor::kMaskKey), false);
        manager = std::make_unique<LLMSettingsManager>(settings, catalog, prefs);
        llm = std::make_unique<LLMClient>(ai, *manager);
        agents = std::make_unique<AgentEngine>(AgentEngine::Services{
            llm.get(), secretary.get(), [this] { return profile; }, [this] { return career; }, clockFunction()});
        history = std::make_unique<AgentHistory>(&store);
    }
    void TearDown() override {
        agents.reset();
        AssistantFixture::TearDown();
    }
};

}  // namespace agent_fixture
