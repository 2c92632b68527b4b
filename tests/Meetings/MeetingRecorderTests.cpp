/*
 * Takes a MeetingRecorder through idle, recording and paused, with a Rig that supplies a scripted
 * input and recogniser, a clock moved by hand, permission answers and the recording file. Tests
 * call the recorder, push audio or move the clock, then compare its state with what the rig
 * counted. Starting and stopping are coroutines: run() waits until one is done, while stopInto()
 * or a task kept in a variable lets a test look at the recorder in between. A stop hands back a
 * Recording and keeps the file, whereas a discard deletes it.
 */
#include "Tessaly/Meetings/MeetingRecorder.h"
#include "tests/Meetings/RecorderFixtures.h"
#include "tests/Support/TestSupport.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <thread>
#include <gtest/gtest.h>

#include <string_view>

using namespace meetings_test;
using State = MeetingRecorder::State;

namespace {

QString audioPath(const QString& name = QStringLiteral("take.m4a")) { return ts::test::homeFolder() + u'/' + name; }

void start(Rig& rig, const QString& locale = QStringLiteral("en-US"), const QString& path = audioPath()) {
    // A failed start doesn't throw; callers read the outcome from state() and error() once this
    // returns.
    ts::test::run(rig.recorder->startRecording(locale, path));
}

QStringList texts(const QList<TranscriptSegment>& segments) {
    QStringList out;
    for (const TranscriptSegment& segment : segments) out << segment.text;
    return out;
}

}  // namespace

TEST(MeetingRecorder, AFailedStartSaysWhyAndStaysIdle) {
    struct Case {
        const char* name;
        // Breaks one or two things in a rig that would otherwise start, so the message can be
        // traced to them.
        std::function<void(Rig&)> arrange;
        // An unknown code such as xx-YY appears in the message as it stands, while de-DE is
        // spelled out as German.
        QString locale;
        QString error;
        // False in every row: whichever step fails, no recording file is left behind.
        bool fileLeft;
    };
    const QList<Case> cases = {
        {"microphone refused", [](Rig& r) { r.recordGranted = false; }, QStringLiteral("en-US"),
         QStringLiteral("Allow microphone access in Settings to record meetings."), false},
        {"both refused: the microphone first",
         [](Rig& r) {
             r.recordGranted = false;
             r.speechAuthorized = false;
         },
         QStringLiteral("en-US"), QStringLiteral("Allow microphone access in Settings to record meetings."), false},
        {"speech refused", [](Rig& r) { r.speechAuthorized = false; }, QStringLiteral("en-US"),
         QStringLiteral("Allow speech recognition in Settings to transcribe meetings."), false},
        {"no recogniser, unknown language", [](Rig&) {}, QStringLiteral("xx-YY"),
         QStringLiteral("Transcription isn't available for xx-YY right now."), false},
        {"recogniser unavailable", [](Rig& r) { r.recognizer->available = false; }, QStringLiteral("de-DE"),
         QStringLiteral("Transcription isn't available for German right now."), false},
        {"no input device", [](Rig& r) { r.input->format = QAudioFormat(); }, QStringLiteral("en-US"),
         QStringLiteral("No microphone input is available. Connect a microphone, or choose an input device in your "
                        "system's sound settings and check that it isn't muted, then click the record button again."),
         false},
        {"file not created", [](Rig& r) { r.fileFails = true; }, QStringLiteral("en-US"),
         QStringLiteral("Couldn't create the recording file: Disk full."), false},
        // The empty file of a start that failed this late is deleted.
        {"engine start fails", [](Rig& r) { r.input->startFailure = QStringLiteral("Device busy."); },
         QStringLiteral("en-US"), QStringLiteral("Couldn't start recording: Device busy."), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        c.arrange(rig);
        start(rig, c.locale);
        EXPECT_EQ(rig.recorder->state(), State::idle);
        EXPECT_EQ(rig.recorder->error(), c.error);
        EXPECT_EQ(QFile::exists(audioPath()), c.fileLeft);
        EXPECT_FALSE(rig.input->hasTap());
        EXPECT_FALSE(rig.recorder->isClockRunning());
        // Back at zero, so a hold taken on the way to the failure has been released again.
        EXPECT_EQ(rig.idleHolds, 0);
        // No run is left listening (one starts just before the input, so it hears the first words).
        for (const auto& run : std::as_const(rig.recognizer->runs)) EXPECT_TRUE(run->cancelled || run->ended);
        // The comparison gives 0 or 1. Only the last case gets far enough to start a run; the
        // others fail before that.
        EXPECT_EQ(rig.recognizer->runs.size(), qsizetype(std::string_view(c.name) == "engine start fails"));
        // A later start clears the old error before it tries again.
        rig.recordGranted = rig.speechAuthorized = true;
        rig.recognizer->available = true;
        rig.fileFails = false;
        rig.input->format = ts::audio::floatFormat(16000, 1);
        rig.input->startFailure.reset();
        start(rig);
        EXPECT_EQ(rig.recorder->state(), State::recording);
        EXPECT_FALSE(rig.recorder->error());
        // This also deletes the file. The cases share one path, and a file left here would fail
        // the exists check of the next case.
        rig.recorder->discardRecording();
    }
}

TEST(MeetingRecorder, StartSetsEverythingRunningAndStopEndsItAll) {
    Rig rig;
    start(rig);
    MeetingRecorder& r = *rig.recorder;
    ASSERT_EQ(r.state(), State::recording);
    EXPECT_TRUE(r.isOnDevice());
    EXPECT_TRUE(r.isClockRunning());
    EXPECT_EQ(r.rolloverInterval(), 240000);
    // Each push below hands over one buffer of this size.
    EXPECT_EQ(rig.input->frames(), 4096);
    EXPECT_EQ(rig.idleHolds, 1);
    ASSERT_EQ(rig.recognizer->runs.size(), 1);
    const auto run = rig.recognizer->runs[0];
    EXPECT_TRUE(run->options.requiresOnDeviceRecognition);
    EXPECT_TRUE(run->options.reportsPartialResults && run->options.addsPunctuation && run->options.dictation);

    // Buffers from the audio thread reach the file and the request; the level follows.
    std::thread audio([&] {
        for (int i = 0; i < 3; ++i) rig.input->push(0.02f);
    });
    audio.join();
    // The counts are complete once the thread has been joined, but the level has to come over to
    // this thread, which is why only the level is waited for.
    EXPECT_EQ(rig.fileFrames->load(), 3 * 4096);
    EXPECT_EQ(run->frames.load(), 3 * 4096);
    ASSERT_TRUE(ts::test::waitUntil([&] { return r.level() > 0; }));
    EXPECT_FLOAT_EQ(r.level(), 0.5f);  // mean magnitude 0.02 × 25

    // A start while recording changes nothing, not even the error.
    r.setError(QStringLiteral("kept"));
    start(rig);
    EXPECT_EQ(r.error(), QStringLiteral("kept"));
    EXPECT_EQ(rig.recognizer->runs.size(), 1);

    // Moves the clock far away from the audio pushed, 12288 frames or 0.768 s, so that the
    // duration shows which of the two a stop goes by.
    rig.clock += 12;
    // Not a final result, yet it must be in the recording: a stop keeps the latest text of a run
    // even if no final one comes.
    run->partial(QStringLiteral("hello there"));
    const MeetingRecorder::Recording result = ts::test::run(r.stopRecording());
    EXPECT_EQ(result.audioFile, audioPath());
    EXPECT_EQ(texts(result.segments), QStringList{QStringLiteral("hello there")});
    // The length of the audio the file took (three buffers at 16 kHz), not the clock's 12 s.
    EXPECT_DOUBLE_EQ(result.duration, 3 * 4096 / 16000.0);
    EXPECT_TRUE(run->ended);
    EXPECT_TRUE(rig.fileClosed->load());
    EXPECT_TRUE(QFile::exists(audioPath()));
    EXPECT_EQ(r.state(), State::idle);
    EXPECT_EQ(r.elapsed(), 0);
    EXPECT_EQ(r.level(), 0);
    // The transcript leaves with the returned Recording and the recorder keeps no copy, so a
    // caller that drops the result loses it.
    EXPECT_TRUE(r.segments().isEmpty());
    EXPECT_EQ(r.error(), QStringLiteral("kept"));
    EXPECT_FALSE(r.isClockRunning());
    EXPECT_EQ(r.rolloverInterval(), 0);
    EXPECT_EQ(rig.idleHolds, 0);
    EXPECT_FALSE(rig.input->hasTap());
    // Buffers after the stop go nowhere; an interruption does nothing.
    EXPECT_FALSE(rig.input->push(0.1f));
    rig.input->fail();
    EXPECT_EQ(r.state(), State::idle);
    EXPECT_EQ(r.error(), QStringLiteral("kept"));

    // A second recording starts again at run 1 with an empty transcript.
    start(rig, QStringLiteral("en-US"), audioPath(QStringLiteral("second.m4a")));
    // Runs are numbered within one recording, not over the life of the recorder.
    EXPECT_EQ(r.generation(), 1);
    EXPECT_TRUE(r.segments().isEmpty());
    r.discardRecording();
}

TEST(MeetingRecorder, OperationsOutOfTurnDoNothing) {
    Rig rig;
    MeetingRecorder& r = *rig.recorder;
    QSignalSpy changes(&r, &MeetingRecorder::stateChanged);
    r.pauseRecording();
    r.resumeRecording();
    // Stopping while idle still gives a Recording, but one without a file, so callers must check
    // audioFile before they use it.
    const MeetingRecorder::Recording idleStop = ts::test::run(r.stopRecording());
    EXPECT_FALSE(idleStop.audioFile);
    EXPECT_TRUE(idleStop.segments.isEmpty());
    EXPECT_EQ(idleStop.duration, 0);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(rig.input->stops, 0);

    start(rig);
    r.resumeRecording();  // while recording
    // The input counts its calls; a second start here would mean that the recorder had passed a
    // needless resume on to the device.
    EXPECT_EQ(rig.input->starts, 1);
    r.pauseRecording();
    r.pauseRecording();  // while paused
    EXPECT_EQ(rig.input->pauses, 1);
    EXPECT_EQ(r.state(), State::paused);
    r.setError(QStringLiteral("kept"));
    // Starting is no way out of a pause: it neither resumes the recording nor begins another.
    start(rig);  // while paused
    EXPECT_EQ(r.error(), QStringLiteral("kept"));
    EXPECT_EQ(r.state(), State::paused);
    r.discardRecording();
}

TEST(MeetingRecorder, PausesAreLeftOutOfTheDurationAndTheClock) {
    // The argument is how long a stop waits for late text, in milliseconds; it is long enough here
    // to be measured at the end.
    Rig rig(900);
    MeetingRecorder& r = *rig.recorder;
    start(rig);
    rig.clock += 10;
    // Ten seconds are banked at this point, and the 60 that follow must not be added.
    r.pauseRecording();
    rig.clock += 60;
    QTest::qWait(600);  // a clock tick while paused
    EXPECT_DOUBLE_EQ(r.elapsed(), 10);
    // The clock goes on ticking during a pause, so it is the banked time that keeps elapsed() at
    // 10, not a stopped timer.
    EXPECT_TRUE(r.isClockRunning());
    r.resumeRecording();
    ASSERT_EQ(rig.recognizer->runs.size(), 2);
    // Run 2 is the current one by now, but late text from run 1 still goes to the segment of run
    // 1.
    rig.recognizer->runs[0]->partial(QStringLiteral("first part"), true);
    rig.recognizer->runs[1]->partial(QStringLiteral("after the pause"));
    ASSERT_TRUE(ts::test::waitUntil([&] { return r.segments().size() == 2; }));
    EXPECT_EQ(r.segments()[1].start, 10);  // the recorded time at the pause
    rig.clock += 5;
    // The time shown is 10 + 5, and it changes with the next clock tick, not at the moment
    // rig.clock moves.
    ASSERT_TRUE(ts::test::waitUntil([&] { return r.elapsed() == 15; }, 2000));
    r.pauseRecording();

    // Stopping while paused returns the banked time and still waits before it cleans up.
    QElapsedTimer waited;
    waited.start();
    bool done = false;
    MeetingRecorder::Recording result;
    auto stopping = stopInto(&r, &result, &done);
    // The state doesn't change until the wait is over, so a stop under way can't be recognised by
    // it.
    EXPECT_EQ(r.state(), State::paused);
    ASSERT_TRUE(ts::test::waitUntil([&] { return done; }, 3000));
    // A little less than the 900 ms asked for, which leaves room for a timer that fires slightly
    // early.
    EXPECT_GE(waited.elapsed(), 850);
    // No audio was pushed in this test, so the 15 seconds come from the clock. With audio in the
    // file, a stop reports the length of that audio instead.
    EXPECT_DOUBLE_EQ(result.duration, 15);
    EXPECT_EQ(texts(result.segments), (QStringList{QStringLiteral("first part"), QStringLiteral("after the pause")}));
    EXPECT_EQ(result.segments[0].start, 0);
    EXPECT_EQ(result.segments[1].start, 10);
}

TEST(MeetingRecorder, DiscardDeletesTheFileAndIdleDiscardTouchesNone) {
    Rig rig;
    MeetingRecorder& r = *rig.recorder;
    r.discardRecording();
    EXPECT_EQ(r.state(), State::idle);
    start(rig);
    rig.input->push(0.1f);
    // Makes sure there is a file, so that its absence after the discard means it was deleted.
    ASSERT_TRUE(QFile::exists(audioPath()));
    r.setError(QStringLiteral("kept"));
    r.discardRecording();
    EXPECT_FALSE(QFile::exists(audioPath()));
    EXPECT_EQ(r.state(), State::idle);
    EXPECT_EQ(r.error(), QStringLiteral("kept"));
    // Cancelled and not just ended, since nobody wants its text any more. A stop ends the run
    // instead and waits for the last words.
    EXPECT_TRUE(rig.recognizer->runs[0]->cancelled);
    EXPECT_EQ(rig.idleHolds, 0);
}

TEST(MeetingRecorder, AnInterruptionPausesAndSaysSo) {
    Rig rig;
    MeetingRecorder& r = *rig.recorder;
    start(rig);
    rig.clock += 3;
    rig.input->fail();
    EXPECT_EQ(r.state(), State::paused);
    EXPECT_EQ(r.error(), MeetingRecorder::interruptionText);
    // The audio of the run is ended, as with a pause asked for by the user, so text for what was
    // said before can still arrive.
    EXPECT_TRUE(rig.recognizer->runs[0]->ended);
    // Cleared so that the next check can only pass if the second interruption sets the text again.
    r.setError(std::nullopt);
    rig.input->fail();  // while paused
    EXPECT_EQ(r.state(), State::paused);
    EXPECT_EQ(r.error(), MeetingRecorder::interruptionText);
    // A failed resume keeps the recorder paused with the reason alone.
    rig.input->startFailure = QStringLiteral("Device gone.");
    r.resumeRecording();
    EXPECT_EQ(r.state(), State::paused);
    EXPECT_EQ(r.error(), QStringLiteral("Device gone."));
    // The failed resume cost nothing: once the device answers, the same recorder goes on with the
    // same recording.
    rig.input->startFailure.reset();
    r.resumeRecording();
    EXPECT_EQ(r.state(), State::recording);
    r.discardRecording();
}

TEST(MeetingRecorder, ASecondStartWhileTheFirstWaitsIsRefused) {
    Rig rig;
    MeetingRecorder::Services services = rig.services();
    bool answered = false;
    services.requestRecordPermission = [&]() -> QCoro::Task<bool> {
        // Holds the answer back, which leaves the first start suspended before it has a file or a
        // running input.
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        answered = true;
        co_return true;
    };
    auto in = std::make_unique<ScriptedInput>();
    ScriptedInput* input = in.get();
    MeetingRecorder r(std::move(in), services);
    // Kept in a variable and not waited for, so the second start below meets the first one
    // halfway, before state() says recording.
    auto first = r.startRecording(QStringLiteral("en-US"), audioPath());
    ts::test::run(r.startRecording(QStringLiteral("en-US"), audioPath(QStringLiteral("other.m4a"))));
    // The second call came back before the permission was given, so it was turned away at once and
    // not queued behind the first.
    EXPECT_FALSE(answered);
    ASSERT_TRUE(ts::test::waitUntil([&] { return r.state() == State::recording; }));
    // One start of the input in all, and no second file: the refused call left nothing behind.
    EXPECT_EQ(input->starts, 1);
    EXPECT_FALSE(QFile::exists(audioPath(QStringLiteral("other.m4a"))));
    r.discardRecording();
}
