/*
 * Drives a MeetingRecorder with a scripted input and recogniser to check how it keeps
 * transcription going through a chain of recognition runs. A new run follows when the rollover
 * interval passes, when a paused recording resumes, or when the newest run ends by itself while
 * recording. Two kinds of time are in play: tests move rig.clock to set the recorded time, which
 * decides segment starts and what counts as a quick failure, and they really wait for rollovers.
 * Results reach the recorder through the event loop, so tests let it run before they look.
 */
#include "Tessaly/Meetings/MeetingRecorder.h"
#include "tests/Meetings/RecorderFixtures.h"
#include "tests/Support/TestSupport.h"

#include <QTest>
#include <thread>
#include <gtest/gtest.h>

using namespace meetings_test;
using State = MeetingRecorder::State;

namespace {

// ASSERT_EQ needs a void function, and a failure leaves only this helper; the calling test goes
// on.
void startLive(Rig& rig) {
    ts::test::run(rig.recorder->startRecording(QStringLiteral("en-US"), ts::test::homeFolder() + "/live.m4a"));
    ASSERT_EQ(rig.recorder->state(), State::recording);
}

// Ends the newest run after `seconds` of recorded time and lets the event arrive.
void endNewestAfter(Rig& rig, double seconds) {
    // The clock moves first so that the run already has its age when the error is handled. Looking
    // up the last run on each call makes repeated calls fail each replacement in turn.
    rig.clock += seconds;
    rig.recognizer->runs.last()->error();
    QCoreApplication::processEvents();
}

}  // namespace

TEST(LiveTranscription, RolloverIntervalFollowsWhereRecognitionRuns) {
    for (const bool onDevice : {true, false}) {
        Rig rig;
        rig.recognizer->onDevice = onDevice;
        startLive(rig);
        EXPECT_EQ(rig.recorder->rolloverInterval(), onDevice ? 240000 : 50000);
        EXPECT_EQ(rig.recognizer->runs[0]->options.requiresOnDeviceRecognition, onDevice);
        rig.recorder->pauseRecording();
        // Zero means that no rollover is pending.
        EXPECT_EQ(rig.recorder->rolloverInterval(), 0);
        rig.recorder->discardRecording();
    }
}

TEST(LiveTranscription, RolloverReplacesTheRunAndCountsFromTheLastResume) {
    Rig rig;
    MeetingRecorder::Services services = rig.services();
    // The interval is handed over with the services at construction, so a shorter one needs a new
    // recorder and a new input.
    services.onDeviceRolloverMsecs = 300;
    auto in = std::make_unique<ScriptedInput>();
    // Taken before the move below leaves `in` null.
    rig.input = in.get();
    rig.recorder = std::make_unique<MeetingRecorder>(std::move(in), services);
    startLive(rig);
    auto& runs = rig.recognizer->runs;
    ASSERT_TRUE(ts::test::waitUntil([&] { return runs.size() == 2; }, 2000));
    EXPECT_TRUE(runs[0]->ended);  // replaced: its audio ended
    // One push is one buffer of 4096 frames. It goes to the new run alone, so the same audio isn't
    // transcribed twice.
    rig.input->push(0.1f);
    EXPECT_EQ(runs[0]->frames.load(), 0);
    EXPECT_EQ(runs[1]->frames.load(), 4096);
    // The replaced run's final text still arrives, replaces its partial text and starts nothing.
    runs[0]->partial(QStringLiteral("draft"));
    runs[0]->partial(QStringLiteral("final words"), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs.size(), 2);
    ASSERT_EQ(rig.recorder->segments().size(), 1);
    EXPECT_EQ(rig.recorder->segments()[0].text, QStringLiteral("final words"));

    rig.recorder->pauseRecording();
    QTest::qWait(450);
    EXPECT_EQ(runs.size(), 2);  // no rollover while paused
    rig.recorder->resumeRecording();
    EXPECT_EQ(runs.size(), 3);
    // The pause of 450 ms and these 150 ms add up to 600, so an interval of 300 ms that ran on
    // through the pause would have started a fourth run by now.
    QTest::qWait(150);
    EXPECT_EQ(runs.size(), 3);  // the interval counts from the resume
    ASSERT_TRUE(ts::test::waitUntil([&] { return runs.size() == 4; }, 2000));
    rig.recorder->discardRecording();
}

TEST(LiveTranscription, QuickFailuresRestartUntilTheFifth) {
    Rig rig;
    startLive(rig);
    MeetingRecorder& r = *rig.recorder;
    auto& runs = rig.recognizer->runs;
    // 1.4 s counts as quick; 1.5 s resets the count.
    endNewestAfter(rig, 1.4);
    EXPECT_EQ(r.quickFailures(), 1);
    endNewestAfter(rig, 1.5);
    EXPECT_EQ(r.quickFailures(), 0);
    // The first run and one replacement for each of the two failures.
    EXPECT_EQ(runs.size(), 3);
    for (int i = 1; i <= 4; ++i) endNewestAfter(rig, 0.2);
    EXPECT_EQ(r.quickFailures(), 4);
    EXPECT_EQ(runs.size(), 7);
    EXPECT_FALSE(r.error());
    // Four quick failures took the count from three runs to seven. The fifth in a row gives up on
    // transcription but not on the recording.
    endNewestAfter(rig, 0.2);
    EXPECT_EQ(r.quickFailures(), 5);
    EXPECT_EQ(runs.size(), 7);  // no new run
    EXPECT_EQ(r.error(), MeetingRecorder::transcriptionStoppedText);
    EXPECT_EQ(r.state(), State::recording);
    // Audio still goes to the file (and to the ended run's request, which the feed keeps).
    const int before = rig.fileFrames->load();
    rig.input->push(0.1f);
    EXPECT_EQ(rig.fileFrames->load(), before + 4096);
    // An ended event of a replaced run starts nothing.
    runs[0]->error();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs.size(), 7);
    r.discardRecording();
}

TEST(LiveTranscription, EndedRunsRestartOnlyWhileRecording) {
    Rig rig;
    startLive(rig);
    MeetingRecorder& r = *rig.recorder;
    auto& runs = rig.recognizer->runs;
    r.pauseRecording();
    rig.clock += 5;
    // A final result ends its run. During a pause that brings no replacement, so run 1 stays the
    // newest.
    runs[0]->partial(QStringLiteral("said before the pause"), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs.size(), 1);
    EXPECT_EQ(r.generation(), 1);
    r.discardRecording();
}

TEST(LiveTranscription, BlankTextsGiveNoSegmentAndResultsArriveInOrderFromAnyThread) {
    Rig rig;
    startLive(rig);
    MeetingRecorder& r = *rig.recorder;
    auto& runs = rig.recognizer->runs;
    runs[0]->partial(QStringLiteral("  \n\t "));
    rig.clock += 2;
    rig.recorder->pauseRecording();
    rig.recorder->resumeRecording();  // run 2, no text at all
    rig.recorder->pauseRecording();
    rig.recorder->resumeRecording();  // run 3
    std::thread recogniserThread([run = runs[2]] {
        for (int i = 1; i <= 200; ++i) run->partial(QStringLiteral("  word %1\n").arg(i));
    });
    recogniserThread.join();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !r.segments().isEmpty(); }));
    // All 200 results were sent before join() returned, but the wait above can end at the first
    // one; this lets the rest arrive before the text is compared.
    QCoreApplication::processEvents();
    ASSERT_EQ(r.segments().size(), 1);
    EXPECT_EQ(r.segments()[0].text, QStringLiteral("word 200"));
    // Run 1 covered two seconds and run 2 none, so run 3 starts at 2.
    EXPECT_EQ(r.segments()[0].start, 2);

    const auto order = QList<int>{1, 2, 3};
    // Run 2 has neither start nor text, and run 4 has text but isn't in `order`; both are left
    // out, which leaves runs 1 and 3.
    const QHash<int, double> starts{{1, 0}, {3, 7.5}};
    const QHash<int, QString> textsByRun{{1, QStringLiteral(" a ")}, {3, QStringLiteral("c")}, {4, "d"}};
    const QList<TranscriptSegment> assembled = MeetingRecorder::assembleSegments(order, starts, textsByRun);
    ASSERT_EQ(assembled.size(), 2);
    EXPECT_EQ(assembled[0].text, QStringLiteral("a"));
    EXPECT_EQ(assembled[1].start, 7.5);
    // Ids are made anew on each assembly, so they can't identify a segment across two calls.
    EXPECT_NE(assembled[0].id, MeetingRecorder::assembleSegments(order, starts, textsByRun)[0].id);
    r.discardRecording();
}

TEST(LiveTranscription, ARunEndingDuringTheStopWaitIsReplacedThenCancelled) {
    Rig rig(300);
    startLive(rig);
    auto& runs = rig.recognizer->runs;
    rig.clock += 4;
    MeetingRecorder::Recording result;
    bool done = false;
    // The call returns once the stop reaches its wait. `result` and `done` are filled in later, so
    // they must outlive it.
    auto stopping = stopInto(rig.recorder.get(), &result, &done);
    EXPECT_TRUE(runs[0]->ended);
    runs[0]->partial(QStringLiteral("last words"), true);
    ASSERT_TRUE(ts::test::waitUntil([&] { return runs.size() == 2; }));
    ASSERT_TRUE(ts::test::waitUntil([&] { return done; }));
    // The replacement has no part in the result: it got no audio, and the clean-up after the wait
    // cancels it.
    EXPECT_TRUE(runs[1]->cancelled);
    EXPECT_EQ(runs[1]->frames.load(), 0);
    ASSERT_EQ(result.segments.size(), 1);
    EXPECT_EQ(result.segments[0].text, QStringLiteral("last words"));
}
