/*
 * Builds a voice manager whose surroundings a test controls entirely by hand. Commands enter
 * either as text through run or as recognition results through recognize, and the manager reaches
 * the stores, the permissions and the devices through callbacks that look at the fixture's current
 * fields. The fakes keep what the manager did to them, and delayed work is collected and not run,
 * so nothing depends on real time or hardware unless realSynthesizer is set. The base fixture has
 * to be set up before the agents and the manager, and the manager has to go first when the test
 * ends.
 */
#pragma once
// Voice commands over the quick capture fixture's stores (Monday 6 May 2024, 10:00 in
// Berlin, en_US), with the wellness, life admin, smart inbox and travel stores, a
// scripted synthesiser and permissions the test sets.
#include "System/Audio/AudioInput.h"
#include "Tessaly/Capture/VoiceCommandManager.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/SmartInboxAgent.h"
#include "Tessaly/Meetings/MeetingRecognizer.h"
#include "Tessaly/Travel/TravelAgent.h"
#include "tests/Capture/CaptureFixture.h"
#include "tests/Support/ScriptedSynthesizer.h"

#include <QCoreApplication>

namespace voice_fixture {

// A recognition run that keeps what it is fed; the test hands results to its handler.
struct ScriptedRun : MeetingRecognitionRun {
    // Calling this plays the recogniser's part. It stays usable after the run was stopped, which
    // lets a test send a late result.
    MeetingRecognizer::ResultHandler handler;
    MeetingRecognizer::RunOptions options;
    int buffers = 0;
    // Two flags, because ending the audio still lets a final result come, while cancelling gives
    // the run up.
    bool ended = false, cancelled = false;
    void append(const ts::audio::AudioBuffer&) override { ++buffers; }
    void endAudio() override { ended = true; }
    void cancel() override { cancelled = true; }
};

// Keeps the runs it hands out, so a test can still inspect one after the manager is done with it.
// The newest is at the back.
struct ScriptedRecognizer : MeetingRecognizer {
    bool available = true;
    QList<std::shared_ptr<ScriptedRun>> runs;
    bool isAvailable() const override { return available; }
    bool supportsOnDeviceRecognition() const override { return true; }
    std::shared_ptr<MeetingRecognitionRun> startRun(const RunOptions& options, ResultHandler handler) override {
        auto run = std::make_shared<ScriptedRun>();
        // Handler and options are stored before the run is given to the manager, so a test can
        // report on it from the moment listening starts.
        run->handler = std::move(handler);
        run->options = options;
        runs.append(run);
        return run;
    }
};

// An input whose buffers the test pushes, on the test's thread.
class ScriptedInput : public ts::audio::AudioInput {
public:
    // Can be changed between starts. A default-constructed format is not valid and stands for an
    // input that cannot be used.
    QAudioFormat format = ts::audio::floatFormat(16000, 1);
    bool running = false;
    QAudioFormat inputFormat() const override { return format; }
    // The empty optional reports a start without an error. Delivery has to be switched on here, or
    // the buffers pushed later would not reach the manager.
    std::optional<QString> start() override {
        running = true;
        setDelivering(true);
        return std::nullopt;
    }
    // Unlike stop, this leaves running as it is.
    void pause() override { setDelivering(false); }
    void stop() override {
        running = false;
        setDelivering(false);
    }
    // A buffer of frames all at one value.
    bool push(float value, int frames = 1024) {
        // The bytes start out uninitialised and the fill below writes all of them: with one
        // channel, 1024 frames are 1024 floats, or 4096 bytes.
        QByteArray samples(qsizetype(frames) * qsizetype(sizeof(float)), Qt::Uninitialized);
        std::fill_n(reinterpret_cast<float*>(samples.data()), frames, value);
        // The result tells whether the buffer was passed on. After stop it is false.
        return deliver({samples, format});
    }
};

// The agents and switches below may be replaced or changed in the middle of a test, since the
// manager asks for them again through its callbacks.
struct VoiceFixture : capture_fixture::CaptureFixture {
    std::unique_ptr<HealthWellnessAgent> wellness;
    std::unique_ptr<LifeAdminAgent> admin;
    std::unique_ptr<SmartInboxAgent> inbox;
    std::unique_ptr<TravelAgent> travel;
    // Empty means that no mailbox is connected, so the briefing counts the stored inbox. A value,
    // zero included, takes its place.
    std::optional<int> connectedUnread;
    bool speechAuthorized = true;
    bool microphoneGranted = true;
    bool inputListed = true;
    // Not owned here. The pointer holds while the manager that received the synthesiser keeps it,
    // and stays null with realSynthesizer.
    ts::test::ScriptedSynthesizer* synth = nullptr;  // made with the first utterance
    bool realSynthesizer = false;                    // Qt TextToSpeech instead
    std::shared_ptr<ScriptedRecognizer> recognizer = std::make_shared<ScriptedRecognizer>();
    bool recognizerInstalled = true;
    ScriptedInput* input = nullptr;  // made with the first start of listening
    // Delay in milliseconds and the work. A test runs an entry itself, usually by taking it out of
    // the list first.
    QList<std::pair<int, std::function<void()>>> delayed;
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
        // The manager holds pointers to the store and the preferences and callbacks into this
        // fixture, so it goes before the base is taken down.
        voice.reset();
        CaptureFixture::TearDown();
    }

    // The callbacks dereference the pointers when called. This is why seedInbox can swap in a new
    // agent without a new manager.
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
    // May be called again for a second manager. The callbacks capture this fixture, so a manager
    // must not outlive it, and synth and input then point at whatever was made last.
    std::unique_ptr<VoiceCommandManager> makeManager() {
        VoiceCommandManager::Services services;
        services.store = &store;
        services.preferences = &preferences;
        services.sources = sources();
        services.synthesizer = [this]() -> std::unique_ptr<ts::SpeechSynthesizer> {
            if (realSynthesizer) return ts::SpeechSynthesizer::create();
            auto made = std::make_unique<ts::test::ScriptedSynthesizer>(
                QList<ts::SpeechVoice>{{QStringLiteral("en-US.slt"), QStringLiteral("slt"), QStringLiteral("en-US")}});
            // The plain pointer is taken before ownership passes to the manager with the return.
            synth = made.get();
            return made;
        };
        services.speechAuthorized = [this] { return speechAuthorized; };
        services.microphoneGranted = [this] { return microphoneGranted; };
        services.inputListed = [this] { return inputListed; };
        services.recognizer = [this]() -> std::shared_ptr<MeetingRecognizer> {
            // A null recogniser stands for none being installed, which is different from one that
            // is installed but not available.
            if (!recognizerInstalled) return nullptr;
            return recognizer;
        };
        services.audioInput = [this]() -> std::unique_ptr<ts::audio::AudioInput> {
            auto made = std::make_unique<ScriptedInput>();
            input = made.get();
            return made;
        };
        services.later = [this](int ms, std::function<void()> work) { delayed.append({ms, std::move(work)}); };
        services.clock = clockFunction();
        return std::make_unique<VoiceCommandManager>(std::move(services));
    }
    // The recogniser reports on the current run; the report reaches the manager queued.
    void recognize(const QString& text, bool isFinal = false, bool outsideGrammar = false,
                   bool freeTextUnsure = false) {
        // Needs a run to have been started, since it takes the last of the list.
        recognizer->runs.last()->handler(MeetingRecognitionResult{text, isFinal, outsideGrammar, freeTextUnsure},
                                         std::nullopt);
        QCoreApplication::processEvents();
    }
    // Runs one command to its end and gives its result.
    CommandResult run(const QString& command) {
        ts::test::run(voice->processCommand(command));
        // Dereferences the stored result, which the finished command has just set. With
        // overlapping commands it would be that of the last to finish.
        return *voice->lastCommandResult();
    }
    // The inbox as if synced: stored, then read by a new agent.
    void seedInbox(const QList<InboxItem>& items, const QList<FollowUp>& followUps = {}) {
        // Both lists are saved before the new agent is made, because it reads them from the store.
        // References to the previous agent end here.
        saveStoredValue(items, SmartInboxAgent::inboxKey, store);
        saveStoredValue(followUps, SmartInboxAgent::followUpsKey, store);
        inbox = std::make_unique<SmartInboxAgent>(store, clockFunction());
    }
    Habit addHabit(const QString& name) {
        Habit habit;
        habit.name = name;
        // Five days before the clock, so the habit already exists on the day under test.
        habit.createdAt = at(1, 8, 0);
        EXPECT_FALSE(habits->addHabit(habit).has_value());
        // The copy carries the id under which the tracker knows the habit, so tests can complete
        // it or look it up.
        return habit;
    }
};

}  // namespace voice_fixture
