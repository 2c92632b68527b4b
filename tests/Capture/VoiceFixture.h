#pragma once
// Voice commands over the quick capture fixture's stores (Monday 6 May 2024, 10:00 in
// Berlin, en_US), with the wellness, life admin, smart inbox and travel stores, a
// scripted synthesiser and permissions the test sets.
#include "Tessaly/Capture/VoiceCommandManager.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/SmartInboxAgent.h"
#include "Tessaly/Travel/TravelAgent.h"
#include "tests/Capture/CaptureFixture.h"
#include "tests/Support/ScriptedSynthesizer.h"

namespace voice_fixture {

struct VoiceFixture : capture_fixture::CaptureFixture {
    std::unique_ptr<HealthWellnessAgent> wellness;
    std::unique_ptr<LifeAdminAgent> admin;
    std::unique_ptr<SmartInboxAgent> inbox;
    std::unique_ptr<TravelAgent> travel;
    std::optional<int> connectedUnread;
    bool speechAuthorized = true;
    bool microphoneGranted = true;
    bool inputListed = true;
    ts::test::ScriptedSynthesizer* synth = nullptr;  // made with the first utterance
    std::unique_ptr<VoiceCommandManager> voice;

    void SetUp() override {
        CaptureFixture::SetUp();
        wellness = std::make_unique<HealthWellnessAgent>(store, preferences, clockFunction());
        admin = std::make_unique<LifeAdminAgent>(store, clockFunction());
        inbox = std::make_unique<SmartInboxAgent>(store, clockFunction());
        travel = std::make_unique<TravelAgent>(
            TravelAgent::Services{&store, nullptr, clockFunction(), [] { return UserProfile{}; }, false});
        voice = makeManager();
    }
    void TearDown() override {
        voice.reset();
        CaptureFixture::TearDown();
    }

    VoiceCommandSources sources() {
        VoiceCommandSources s;
        s.secretary = [this]() -> SecretaryManager& { return *secretary; };
        s.capture = [this]() -> QuickCaptureService& { return *service; };
        s.habits = [this]() -> HabitTracker& { return *habits; };
        s.wellness = [this]() -> HealthWellnessAgent& { return *wellness; };
        s.lifeAdmin = [this]() -> LifeAdminAgent& { return *admin; };
        s.smartInbox = [this]() -> SmartInboxAgent& { return *inbox; };
        s.connectedUnread = [this] { return connectedUnread; };
        s.travel = [this]() -> TravelAgent& { return *travel; };
        s.clock = clockFunction();
        return s;
    }
    std::unique_ptr<VoiceCommandManager> makeManager() {
        VoiceCommandManager::Services services;
        services.store = &store;
        services.preferences = &preferences;
        services.sources = sources();
        services.synthesizer = [this] {
            auto made = std::make_unique<ts::test::ScriptedSynthesizer>(
                QList<ts::SpeechVoice>{{QStringLiteral("en-US.slt"), QStringLiteral("slt"), QStringLiteral("en-US")}});
            synth = made.get();
            return made;
        };
        services.speechAuthorized = [this] { return speechAuthorized; };
        services.microphoneGranted = [this] { return microphoneGranted; };
        services.inputListed = [this] { return inputListed; };
        services.clock = clockFunction();
        return std::make_unique<VoiceCommandManager>(std::move(services));
    }
    // Runs one command to its end and gives its result.
    CommandResult run(const QString& command) {
        ts::test::run(voice->processCommand(command));
        return *voice->lastCommandResult();
    }
    // The inbox as if synced: stored, then read by a new agent.
    void seedInbox(const QList<InboxItem>& items, const QList<FollowUp>& followUps = {}) {
        saveStoredValue(items, SmartInboxAgent::inboxKey, store);
        saveStoredValue(followUps, SmartInboxAgent::followUpsKey, store);
        inbox = std::make_unique<SmartInboxAgent>(store, clockFunction());
    }
    Habit addHabit(const QString& name) {
        Habit habit;
        habit.name = name;
        habit.createdAt = at(1, 8, 0);
        EXPECT_FALSE(habits->addHabit(habit).has_value());
        return habit;
    }
};

}  // namespace voice_fixture
