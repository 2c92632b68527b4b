/*
 * Checks how listening turns recognition results into commands, and when it stops, asks back or
 * starts again. A test starts listening, reports results through the scripted run and then lets
 * the event queue drain, because reports reach the manager queued. A final result that fits the
 * grammar is run, one outside it is said back, and one with unsure free text waits for
 * confirmation. Silence is tested by moving the fixture's clock and calling checkSilence, and a
 * restart by running the work collected in delayed, so the tests do not wait for real pauses.
 */
#include "tests/Capture/VoiceFixture.h"

#include "tests/Support/TestSupport.h"
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace voice_fixture;

namespace voice_listening_tests {

// Asks for the permissions up front, since a start without them does not listen.
struct VoiceListeningTest : VoiceFixture {
    void SetUp() override {
        VoiceFixture::SetUp();
        voice->requestPermissions();
    }
    void listen() {
        voice->startListening();
        // A failed assertion in a helper leaves just the helper and the test carries on. Tests
        // that go on to index the runs therefore check the list themselves.
        ASSERT_TRUE(voice->isListening());
    }
    // Waits for nothing: processes what the recogniser's and the input's reports queued.
    void settle() { QCoreApplication::processEvents(); }
};

}  // namespace voice_listening_tests
using namespace voice_listening_tests;

// A second start while listening must keep the run and the text so far. A final result then stops
// everything and is run as it was heard, leading space included.
TEST_F(VoiceListeningTest, StartingTwiceChangesNothingAndAFinalResultRunsTheUntrimmedText) {
    listen();
    ASSERT_EQ(recognizer->runs.size(), 1);
    EXPECT_TRUE(recognizer->runs[0]->options.endsAtPause);
    EXPECT_FALSE(recognizer->runs[0]->options.addsPunctuation);
    // Recognition is held to the grammar's commands, each read as the typed text would be.
    const std::shared_ptr<const ts::SpeechCommandGrammar> commands = recognizer->runs[0]->options.commands;
    ASSERT_TRUE(commands);
    EXPECT_EQ(commands->rules, voice_grammar::recognitionRules());
    EXPECT_EQ(commands->commands, voice_grammar::spokenCommands());
    // The key words are the part that decided the command. "show" is not among them, and in "note
    // pick up keys" the key word is "note" alone, the rest being free text.
    const ts::SpokenCommandReading calendar = commands->read(QStringLiteral("show my calendar"));
    EXPECT_EQ(calendar.command, QStringLiteral("checkSchedule"));
    EXPECT_EQ(calendar.keyWords, QStringLiteral("my calendar"));
    EXPECT_EQ(commands->read(QStringLiteral("note pick up keys")).keyWords, QStringLiteral("note"));
    // An empty command means that the sentence matches none. Typed, the same words would go to
    // quick capture.
    EXPECT_TRUE(commands->read(QStringLiteral("buy milk")).command.isEmpty());
    EXPECT_TRUE(input->running);
    recognize(QStringLiteral("he"));
    // Were this to start afresh, there would be a second run and the partial "he" would be gone.
    voice->startListening();
    EXPECT_EQ(recognizer->runs.size(), 1);
    EXPECT_EQ(voice->recognizedText(), QStringLiteral("he"));

    recognize(QStringLiteral(" help"), true);
    EXPECT_FALSE(voice->isListening());
    EXPECT_FALSE(input->running);
    // The final result both ends the audio and cancels the run, so that nothing more is expected
    // from it.
    EXPECT_TRUE(recognizer->runs[0]->ended);
    EXPECT_TRUE(recognizer->runs[0]->cancelled);
    settle();
    ASSERT_EQ(voice->commandHistory().size(), 1);
    EXPECT_EQ(voice->commandHistory()[0].command, QStringLiteral(" help"));
    EXPECT_EQ(voice->commandHistory()[0].parsedIntent, QStringLiteral("help"));
    EXPECT_EQ(voice->recognizedText(), QStringLiteral(" help"));  // still shown
    // What the stopped run still reports is dropped.
    recognizer->runs[0]->handler(MeetingRecognitionResult{QStringLiteral("late"), false}, std::nullopt);
    settle();
    EXPECT_EQ(voice->recognizedText(), QStringLiteral(" help"));
}

// Reads sentences directly with the grammar that the manager gave to the recogniser, without
// running any command.
TEST_F(VoiceListeningTest, ASpokenCommandWithoutTheFreeTextItIsAboutIsNone) {
    listen();
    ASSERT_EQ(recognizer->runs.size(), 1);
    const std::shared_ptr<const ts::SpeechCommandGrammar> commands = recognizer->runs[0]->options.commands;
    ASSERT_TRUE(commands);
    const struct {
        const char* sentence;
        const char* command;  // empty: none
        const char* freeText;
    } cases[]{
        // Said alone, these would make a task with no title or log a mood never said.
        {"add task", "", ""},
        {"remind me", "", ""},
        {"take a note", "", ""},
        {"log expense", "", ""},
        {"log mood", "", ""},
        {"i feel", "", ""},
        {"finished my", "", ""},
        {"i feel great", "logMood", "great"},
        {"add task buy milk", "addTask", "buy milk"},
        {"spent ten dollars on coffee", "addExpense", "ten dollars on coffee"},
        // Water needs no amount, and a fixed phrase has no free text at all.
        {"log water", "logWater", ""},
        {"check my schedule", "checkSchedule", ""},
    };
    for (const auto& c : cases) {
        // The free text is compared as well, since it is what becomes the title, mood or expense.
        // For "i feel great" it is "great".
        const ts::SpokenCommandReading reading = commands->read(QString::fromLatin1(c.sentence));
        EXPECT_EQ(reading.command, QString::fromLatin1(c.command)) << c.sentence;
        EXPECT_EQ(reading.freeText, QString::fromLatin1(c.freeText)) << c.sentence;
    }
}

// Silence is measured from the last result with words in it. Running out of time ends the audio
// but does not run the partial text.
TEST_F(VoiceListeningTest, ABlankFinalResultNeitherStopsNorSubmitsAndSilenceCountsFromTheLastResult) {
    listen();
    recognize(QStringLiteral(" \t "), true);
    EXPECT_TRUE(voice->isListening());
    // Three seconds is more than the limit, but the blank result did not start the count, so
    // listening goes on.
    clock = clock.addSecs(3);
    voice->checkSilence();
    EXPECT_TRUE(voice->isListening());

    recognize(QStringLiteral("check my tasks"));
    // The steps add up from the last result: 1.9 s, then 2.0 s, which is still within the limit,
    // then 2.1 s, which exceeds it.
    clock = clock.addMSecs(1900);
    voice->checkSilence();
    EXPECT_TRUE(voice->isListening());
    clock = clock.addMSecs(100);
    voice->checkSilence();
    EXPECT_TRUE(voice->isListening());  // 2 s is not more than 2 s
    EXPECT_FALSE(recognizer->runs[0]->ended);
    clock = clock.addMSecs(100);
    voice->checkSilence();
    // The general model's words are not run: the audio ends, and the final result, held
    // to the commands, decides.
    EXPECT_TRUE(recognizer->runs[0]->ended);
    EXPECT_TRUE(voice->isListening());
    settle();
    // The partial words were a complete command, and still nothing ran before the final result
    // confirmed them.
    EXPECT_TRUE(voice->commandHistory().isEmpty());
    recognize(QStringLiteral("check my tasks"), true);
    EXPECT_FALSE(voice->isListening());
    settle();
    ASSERT_EQ(voice->commandHistory().size(), 1);
    EXPECT_EQ(voice->commandHistory()[0].parsedIntent, QStringLiteral("checkTasks"));
}

// The third argument of recognize marks the result as outside the grammar. Such words must not
// fall through to quick capture, or a misheard sentence would become an entry.
TEST_F(VoiceListeningTest, WordsThatAreNoCommandRunNothingAndAreSaidBack) {
    voice->setContinuousListening(true);
    listen();
    const qsizetype tasks = secretary->tasks().size();
    recognize(QStringLiteral("show my cal under"));
    recognize(QStringLiteral("show my cal under\x1b[2J"), true, true);
    settle();
    EXPECT_FALSE(voice->isListening());
    EXPECT_TRUE(voice->commandHistory().isEmpty());
    EXPECT_EQ(secretary->tasks().size(), tasks);
    ASSERT_TRUE(voice->lastCommandResult());
    EXPECT_FALSE(voice->lastCommandResult()->success);
    // The escape sequence is removed as a whole before the words are shown or spoken.
    EXPECT_EQ(voice->lastCommandResult()->data.value(QStringLiteral("heard")), QStringLiteral("show my cal under"));
    EXPECT_TRUE(voice->lastCommandResult()->message.contains(u"show my cal under"));
    ASSERT_EQ(synth->utterances.size(), 1);
    EXPECT_TRUE(synth->utterances[0].text.contains(u"show my cal under"));
    // Continuous listening listens again once that is said.
    EXPECT_TRUE(delayed.isEmpty());
    synth->finishSpeaking();
    ASSERT_EQ(delayed.size(), 1);
    // The entry is taken out before it runs, so that work it might add would not be mixed up with
    // it.
    delayed.takeFirst().second();
    EXPECT_TRUE(voice->isListening());
}

// The fourth argument of recognize marks the free text as unsure. The command itself is known, so
// it is held as pending until it is confirmed or cancelled.
TEST_F(VoiceListeningTest, ACommandWhoseFreeTextIsUnsureRunsOnlyWhenConfirmed) {
    voice->setContinuousListening(true);
    const qsizetype tasks = secretary->tasks().size();
    // Cancelling comes first, because it must leave no history. The count of 1 at the end then
    // belongs to the confirmed round alone.
    for (const bool confirmed : {false, true}) {
        listen();
        recognize(QStringLiteral("add task on wheel"), true, false, true);
        settle();
        // Nothing runs and nothing listens meanwhile; what was heard is shown and said.
        EXPECT_FALSE(voice->isListening());
        EXPECT_TRUE(voice->commandHistory().isEmpty());
        EXPECT_EQ(secretary->tasks().size(), tasks);
        ASSERT_EQ(voice->pendingCommand(), QStringLiteral("add task on wheel"));
        ASSERT_TRUE(voice->lastCommandResult());
        EXPECT_TRUE(voice->lastCommandResult()->message.contains(u"add task on wheel"));
        synth->finishSpeaking();
        // Even with continuous listening on, the end of the question must not bring a restart
        // while an answer to it is awaited.
        EXPECT_TRUE(delayed.isEmpty());
        if (!confirmed) {
            voice->cancelPendingCommand();
            EXPECT_FALSE(voice->pendingCommand());
            EXPECT_TRUE(voice->commandHistory().isEmpty());
            EXPECT_EQ(secretary->tasks().size(), tasks);
            synth->finishSpeaking();
            // Cancelling settles the question, so the restart that was held back is now due.
            ASSERT_EQ(delayed.size(), 1);
            delayed.takeFirst().second();
            EXPECT_TRUE(voice->isListening());
            // The next round begins with listen, which has to start a run of its own.
            voice->stopListening();
            continue;
        }
        voice->confirmPendingCommand();
        // The command asks the provider for a reading, so it takes several turns of the event loop
        // to finish and one settle may not be enough.
        ASSERT_TRUE(ts::test::waitUntil([&] { return !voice->commandHistory().isEmpty(); }));
        EXPECT_FALSE(voice->pendingCommand());
        EXPECT_EQ(voice->commandHistory().first().parsedIntent, ts::rawValue(VoiceIntent::addTask));
        EXPECT_EQ(voice->commandHistory().first().command, QStringLiteral("add task on wheel"));
        // Confirming twice runs it once.
        voice->confirmPendingCommand();
        settle();
        EXPECT_EQ(voice->commandHistory().size(), 1);
    }
}

// The level fits 25 times the size of the sample, capped at 1: 0.01 gives 0.25, 0.05 would give
// 1.25 and is cut to 1, and -0.02 gives 0.5 because the sign does not count.
TEST_F(VoiceListeningTest, LevelsAndTheWaveformFollowTheBuffersAndClearOnStop) {
    listen();
    QSignalSpy levels(voice.get(), &VoiceCommandManager::levelsChanged);
    const std::pair<float, float> cases[]{{0.01f, 0.25f}, {0.05f, 1.0f}, {0.0f, 0.0f}, {-0.02f, 0.5f}};
    for (const auto& [sample, level] : cases) {
        ASSERT_TRUE(input->push(sample));
        settle();
        EXPECT_NEAR(voice->audioLevel(), level, 1e-5) << sample;
        EXPECT_NEAR(voice->waveformSamples().last(), level, 1e-5) << sample;
        EXPECT_EQ(voice->waveformSamples().size(), 30);
    }
    // The waveform always has 30 places and new levels enter at the end. After four buffers the
    // first of them is at 29 - 3 = 26.
    EXPECT_NEAR(voice->waveformSamples()[26], 0.25f, 1e-5);
    EXPECT_EQ(recognizer->runs[0]->buffers, 4);
    // Only the newest of several waiting levels is taken.
    input->push(0.01f);
    input->push(0.02f);
    // The spy still holds the signals of the four buffers above, which would spoil the count.
    levels.clear();
    settle();
    EXPECT_EQ(levels.size(), 1);
    EXPECT_NEAR(voice->audioLevel(), 0.5f, 1e-5);

    voice->stopListening();
    EXPECT_EQ(voice->audioLevel(), 0.0f);
    // Stopping fills the waveform with zeros and does not empty it, so its length stays 30.
    EXPECT_EQ(voice->waveformSamples(), QList<float>(30, 0.0f));
    EXPECT_FALSE(input->push(0.05f));
    voice->stopListening();  // again: harmless
    EXPECT_FALSE(voice->isListening());
}

// Takes away one requirement at a time and restores it before the next, so each refusal has a
// single cause.
TEST_F(VoiceListeningTest, NothingStartsWithoutAModelAnInputOrPermission) {
    recognizer->available = false;
    voice->startListening();
    EXPECT_FALSE(voice->isListening());
    EXPECT_TRUE(recognizer->runs.isEmpty());
    recognizer->available = true;

    microphoneGranted = false;
    voice->requestPermissions();
    voice->startListening();
    EXPECT_FALSE(voice->isListening());
    microphoneGranted = true;
    voice->startListening();  // asked again, and now granted: the next start listens
    EXPECT_TRUE(voice->permissionGranted());
    EXPECT_FALSE(voice->isListening());
    listen();
    voice->stopListening();

    // The manager keeps its input between starts, so changing the format on this one affects the
    // next start. An invalid format must not leave the input running.
    input->format = QAudioFormat();
    voice->startListening();
    EXPECT_FALSE(voice->isListening());
    EXPECT_FALSE(input->running);

    recognizerInstalled = false;
    // A manager of its own, made with the recogniser missing from the beginning. It is given the
    // permissions, so that they cannot be the reason for the refusal.
    const auto without = makeManager();
    without->requestPermissions();
    without->startListening();
    EXPECT_FALSE(without->isListening());
}

// The handler gets an error and no result. The partial "check" must be dropped and not run as a
// command.
TEST_F(VoiceListeningTest, AFailureStopsListeningWithoutACommand) {
    listen();
    recognize(QStringLiteral("check"));
    recognizer->runs[0]->handler(std::nullopt, QStringLiteral("decoder failed"));
    settle();
    EXPECT_FALSE(voice->isListening());
    EXPECT_TRUE(voice->commandHistory().isEmpty());
}

TEST_F(VoiceListeningTest, ContinuousListeningRestartsHalfASecondAfterTheAnswerIsSpoken) {
    voice->setContinuousListening(true);
    listen();
    recognize(QStringLiteral("help"), true);
    settle();
    ASSERT_EQ(voice->commandHistory().size(), 1);
    EXPECT_TRUE(voice->isSpeaking());
    EXPECT_TRUE(delayed.isEmpty());  // the answer would be heard as a command
    synth->finishSpeaking();
    ASSERT_EQ(delayed.size(), 1);
    // The half second is the delay the manager asked for. It is checked as a number and not waited
    // out.
    EXPECT_EQ(delayed[0].first, 500);
    EXPECT_FALSE(voice->isListening());
    delayed.takeFirst().second();
    EXPECT_TRUE(voice->isListening());
    EXPECT_EQ(recognizer->runs.size(), 2);

    // Nothing spoken: the restart follows the command.
    voice->setAutoSpeak(false);
    // Goes to the second run, since recognize reports on the newest one.
    recognize(QStringLiteral("check my inbox"), true);
    settle();
    // With speech off there is no end of an answer to wait for, so the restart is queued as soon
    // as the command is done.
    ASSERT_EQ(delayed.size(), 1);
    // Switched off after the restart was queued: that one still takes place, and the command after
    // it queues no other.
    voice->setContinuousListening(false);
    delayed.takeFirst().second();
    EXPECT_TRUE(voice->isListening());  // it was asked for while the switch was on
    recognize(QStringLiteral("log water"), true);
    settle();
    EXPECT_TRUE(delayed.isEmpty());
    EXPECT_EQ(voice->commandHistory().size(), 3);
}

// Uses the real synthesiser with no sound output. If failed playback never counted as finished,
// isSpeaking would stay true and continuous listening would hang after its first answer.
TEST_F(VoiceListeningTest, WhereSpeechCannotPlayTheAnswerEndsAndContinuousListeningListensAgain) {
    // The variable applies to the whole process and has to be set before the speech engine is
    // made.
    qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");  // no sound server
    realSynthesizer = true;
    // Built anew after the switch was set, so its synthesiser is the real one. synth remains
    // unset, which is why the loop waits for isSpeaking and does not call finishSpeaking.
    voice = makeManager();
    voice->requestPermissions();
    if (voice->voices().isEmpty()) TS_PEER_MISSING("the flite voices of Qt TextToSpeech (qt6-speech-flite-plugin)");
    voice->setContinuousListening(true);
    // The second round shows that the first failed playback left nothing behind that blocks a
    // later answer.
    for (int command = 1; command <= 2; ++command) {
        listen();
        recognize(QStringLiteral("help"), true);
        settle();
        ASSERT_EQ(voice->commandHistory().size(), command);
        ASSERT_TRUE(ts::test::waitUntil([&] { return !voice->isSpeaking(); }, 30000)) << "still speaking";
        ASSERT_EQ(delayed.size(), 1);
        delayed.takeFirst().second();
        EXPECT_TRUE(voice->isListening());
        voice->stopListening();
    }
}
