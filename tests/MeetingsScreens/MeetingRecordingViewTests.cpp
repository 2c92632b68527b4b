/*
 * Drives the meeting recording window by its own buttons and fields, over a recorder whose input,
 * recognizer and clock are scripted, and compares what the window shows with what reaches the
 * save, finish and quit callbacks. A Screen holds the window with those callbacks and logs their
 * calls in its own members. A recording must have started before words are fed to the recognizer's
 * first run, and a test has to let events run before it reads what arrives later. The smaller
 * tests call the draft, the level meter and the transcript model directly.
 */
#include "System/Foundation/Formatters.h"
#include "Tessaly/Design/Screens/SheetKeys.h"
#include "Tessaly/Meetings/MeetingDraftFile.h"
#include "Tessaly/Meetings/MeetingRecordStore.h"
#include "Tessaly/Meetings/MeetingRecordingDraft.h"
#include "Tessaly/Meetings/MeetingTranscriptModel.h"
#include "Tessaly/Meetings/Screens/LevelMeter.h"
#include "Tessaly/Meetings/Screens/MeetingRecordingView.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/Design/StoreFixture.h"
#include "tests/Meetings/RecorderFixtures.h"
#include "tests/Support/TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace meetings_test;
using State = MeetingRecorder::State;

namespace {

// A screen over a scripted recorder and a store that saves into a list (or refuses).
struct Screen {
    Rig rig;
    // Borrowed: the recorder owns the input, so the pointer is null until makeRecorder has run and
    // must not be used once the recorder is gone.
    ScriptedInput* input = nullptr;
    QList<MeetingRecord> saved;
    // Counts refused saves too, while saved holds only accepted records. A failure followed by a
    // successful retry therefore gives saveCalls 2 and one saved record.
    int saveCalls = 0;
    bool saveFails = false;
    // One entry for each call of the finish callback: the record's id after a save, nullopt when
    // the screen closed without one. Comparing the whole list also proves that it was called only
    // once.
    QList<std::optional<QUuid>> finishes;
    int quits = 0;
    // The date the view is given, fixed unless a test changes it. The length of a recording comes
    // from rig.clock instead, so moving one does not move the other.
    QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(15, 4), Qt::UTC);
    // Declared last so that it is destroyed first: the view's callbacks use the members above,
    // which have to be alive until it is gone.
    std::unique_ptr<MeetingRecordingView> view;

    // With `drafts`, the running recording keeps its sealed draft under its store's folder.
    explicit Screen(std::optional<Meeting> prefill = std::nullopt, MeetingRecordStore* drafts = nullptr,
                    ts::FileProtection* protection = nullptr) {
        MeetingRecordingView::Environment env;
        // This callback and the ones below capture this, so a Screen must stay at the address
        // where it was built.
        env.makeRecorder = [this] {
            auto in = std::make_unique<ScriptedInput>();
            input = in.get();
            return std::make_unique<MeetingRecorder>(std::move(in), rig.services());
        };
        env.save = [this](const MeetingRecord& record) {
            ++saveCalls;
            // A refused save leaves saved untouched and returns false, which the view has to treat
            // as a recording not yet stored.
            if (saveFails) return false;
            saved << record;
            return true;
        };
        env.audioFolder = ts::test::homeFolder();
        env.languages = {{QStringLiteral("English (US)"), QStringLiteral("en-US")},
                         {QStringLiteral("German"), QStringLiteral("de-DE")}};
        env.now = [this] { return now; };
        env.quit = [this] { ++quits; };
        if (drafts) {
            // The audio and the draft go below the same store, so that a second store opened on
            // the same base can find both and bring the recording back.
            env.audioFolder = drafts->audioFolder();
            env.draftFolder = drafts->draftFolder();
            env.protection = protection;
            // Short enough that a test does not have to wait long for the draft to be written.
            env.draftIntervalMsecs = 20;
        }
        view = std::make_unique<MeetingRecordingView>(
            std::move(prefill), [this](std::optional<QUuid> id) { finishes << id; }, env);
        view->show();
    }
    MeetingRecorder& recorder() { return view->recorder(); }
    template <typename T>
    T* find(const char* name) {
        // Gives null when no child has both this object name and this type. Callers use the result
        // at once, so renaming a widget in the view means changing the name here as well.
        return view->findChild<T*>(QString::fromLatin1(name));
    }
    QAbstractButton* button(const char* name) { return find<QAbstractButton>(name); }
    void startRecording() {
        button("startRecording")->click();
        // Recording does not begin within the click, so the state is awaited. A failed ASSERT
        // returns from this helper only, and the calling test goes on.
        ASSERT_TRUE(ts::test::waitUntil([&] { return recorder().state() == State::recording; }));
    }
    void stopAndSave() {
        button("stopAndSave")->click();
        // The wait ends when saving is over, whether the save was accepted or refused, and its
        // result is not checked. The caller has to look at saved or finishes to know which it was.
        ts::test::waitUntil([&] { return !view->isSaving(); }, 20000);
    }
    // Tests click first and look for the box afterwards, so the view has to open its boxes without
    // blocking. A box run with exec() would hold the test inside the click.
    QMessageBox* dialog(const char* name) { return view->findChild<QMessageBox*>(QString::fromLatin1(name)); }
};

Meeting standup() {
    Meeting meeting;
    // A new id on each call: a test that compares the linked meeting has to keep the one it passed
    // in.
    meeting.id = QUuid::createUuid();
    meeting.title = QStringLiteral("Weekly standup");
    meeting.attendees = {QStringLiteral("Ana"), QStringLiteral("Ben")};
    meeting.startTime = QDateTime::currentDateTimeUtc();
    return meeting;
}

}  // namespace

TEST(MeetingRecordingView, FollowsTheRecordersState) {
    struct Row {
        State state;
        QString title, toolbar;
        bool picker, route, start, pause, flag;
        QString pauseName;
    };
    // The order matters: one Screen goes through the rows, and paused can only be reached from the
    // recording state of the row before. The idle row leaves pauseName empty because the button is
    // hidden then and its name is not checked.
    const QList<Row> rows = {
        {State::idle, QStringLiteral("New Recording"), QStringLiteral("Close"), true, false, true, false, false, {}},
        {State::recording, QStringLiteral("Recording"), QStringLiteral("Discard"), false, true, false, true, true,
         QStringLiteral("Pause")},
        {State::paused, QStringLiteral("Paused"), QStringLiteral("Discard"), false, true, false, true, false,
         QStringLiteral("Resume")},
    };
    Screen s;
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.state));
        if (row.state == State::recording) s.startRecording();
        if (row.state == State::paused) s.button("pauseResume")->click();
        ASSERT_EQ(s.recorder().state(), row.state);
        EXPECT_EQ(s.find<QLabel>("navigationTitle")->text(), row.title);
        EXPECT_EQ(s.view->windowTitle(), row.title);
        EXPECT_EQ(s.button("closeOrDiscard")->text(), row.toolbar);
        EXPECT_EQ(s.find<QComboBox>("language")->isEnabled(), row.picker);
        EXPECT_EQ(s.find<QWidget>("route")->isVisible(), row.route);
        EXPECT_EQ(s.find<QLabel>("routeText")->text(), QStringLiteral("On-device"));
        EXPECT_EQ(s.button("startRecording")->isVisible(), row.start);
        EXPECT_EQ(s.button("pauseResume")->isVisible(), row.pause);
        EXPECT_EQ(s.button("stopAndSave")->isVisible(), !row.start);
        EXPECT_EQ(s.button("flag")->isEnabled(), row.flag);
        if (row.pause) {
            EXPECT_EQ(s.button("pauseResume")->accessibleName(), row.pauseName);
        }
    }
    // The recorder is still paused and has heard nothing, so row 0 is the placeholder. Discarding
    // returns to idle, which has a wording of its own.
    const QString placeholder = s.view->transcript().index(0).data().toString();
    EXPECT_EQ(placeholder, QStringLiteral("Listening…"));
    s.recorder().discardRecording();
    EXPECT_EQ(s.view->transcript().index(0).data().toString(), QStringLiteral("The live transcript will appear here."));
}

TEST(MeetingRecordingView, SavesTheMeetingItRecordsWithItsLanguageAndFlags) {
    const Meeting meeting = standup();
    Screen s(meeting);
    EXPECT_EQ(s.find<QLineEdit>("meetingTitle")->text(), QStringLiteral("Weekly standup"));
    auto* language = s.find<QComboBox>("language");
    // Index 1 is German, so the record must carry de-DE. The choice has to come before the start,
    // because the picker is locked from then on.
    language->setCurrentIndex(1);
    // A click on a disabled button does nothing. Had it set a flag, the record would hold three
    // highlights and not the two expected below.
    s.button("flag")->click();  // disabled while idle
    s.startRecording();
    EXPECT_FALSE(language->isEnabled());
    s.rig.clock += 3;
    // The clock's next tick shows the three seconds.
    ASSERT_TRUE(ts::test::waitUntil([&] { return s.recorder().elapsed() == 3; }));
    // Nothing has been heard yet, so this flag gets the stock note "Key moment", at second 3.
    s.button("flag")->click();
    // 200 characters, of which a flag's note keeps the last 80: the 120 a's drop out and exactly
    // the b's remain.
    s.rig.recognizer->runs[0]->partial(QString(120, u'a') + QString(80, u'b'));
    // The words reach the recorder later than the call above. A flag set before they arrive would
    // get the stock note again.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !s.recorder().segments().isEmpty(); }));
    s.button("flag")->click();
    s.button("pauseResume")->click();
    EXPECT_FALSE(s.button("flag")->isEnabled());
    QTest::keyClicks(s.find<QWidget>("notes"), QStringLiteral("Ship on Friday"));

    s.button("stopAndSave")->click();
    // Read before the wait below lets events run, since the button has to be disabled within the
    // click itself. That keeps a second click from starting another save.
    const bool sawDisabled = !s.button("stopAndSave")->isEnabled();
    ts::test::waitUntil([&] { return !s.finishes.isEmpty(); }, 20000);
    EXPECT_TRUE(sawDisabled);
    ASSERT_EQ(s.saved.size(), 1);
    const MeetingRecord& record = s.saved[0];
    EXPECT_EQ(s.finishes, (QList<std::optional<QUuid>>{record.id}));
    EXPECT_EQ(record.title, QStringLiteral("Weekly standup"));
    EXPECT_EQ(record.localeIdentifier, QStringLiteral("de-DE"));
    EXPECT_EQ(record.linkedMeetingID, meeting.id);
    EXPECT_EQ(record.attendees, meeting.attendees);
    EXPECT_EQ(record.notes, QStringLiteral("Ship on Friday"));
    EXPECT_EQ(record.duration, 3);
    ASSERT_TRUE(record.audioFileName);
    EXPECT_TRUE(record.audioFileName->endsWith(QStringLiteral(".m4a")));
    EXPECT_TRUE(QFile::exists(QDir(ts::test::homeFolder()).filePath(*record.audioFileName)));
    ASSERT_EQ(record.highlights.size(), 2);
    EXPECT_EQ(record.highlights[0].note, QStringLiteral("Key moment"));
    EXPECT_EQ(record.highlights[0].time, 3);
    EXPECT_EQ(record.highlights[1].note, QString(80, u'b'));
    EXPECT_FALSE(record.minutes);
    EXPECT_FALSE(s.view->isVisible());
}

TEST(MeetingRecordingView, TitleFallsBackOnlyWhenBlank) {
    const QDateTime now(QDate(2026, 12, 16), QTime(15, 4), Qt::UTC);
    const QString fallback =
        QStringLiteral("Meeting ") + ts::Formatters::dateTime(now, ts::DateStyle::Abbreviated, ts::TimeStyle::Short);
    // Spaces and tabs alone count as blank and give the dated title. A title with any other
    // character is stored as typed, its outer spaces included.
    const QList<std::pair<QString, QString>> cases = {
        {QString(), fallback},
        {QStringLiteral("  \t "), fallback},
        {QStringLiteral("  Review  "), QStringLiteral("  Review  ")},
    };
    for (const auto& [typed, stored] : cases) {
        MeetingRecordingDraft draft;
        draft.title = typed;
        EXPECT_EQ(draft.makeRecord({}, now).title, stored);
    }
    MeetingRecordingDraft none;
    // With no prefilled meeting and no audio file, the record leaves the link, the attendees and
    // the file name empty.
    const MeetingRecord record = none.makeRecord({std::nullopt, {}, 0}, now);
    EXPECT_FALSE(record.linkedMeetingID);
    EXPECT_TRUE(record.attendees.isEmpty());
    EXPECT_FALSE(record.audioFileName);
}

TEST(MeetingRecordingView, AFailedSaveKeepsTheScreenAndTheRecording) {
    Screen s;
    s.saveFails = true;
    s.startRecording();
    s.stopAndSave();
    EXPECT_TRUE(s.finishes.isEmpty());
    EXPECT_TRUE(s.view->isVisible());
    ASSERT_TRUE(s.view->unsavedRecord());
    QMessageBox* alert = s.dialog("recordingAlert");
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Recording"));
    EXPECT_TRUE(alert->text().contains(QStringLiteral("couldn't be saved")));
    alert->accept();
    // Still savable, not startable, and not closed without asking.
    EXPECT_TRUE(s.button("stopAndSave")->isVisible());
    EXPECT_FALSE(s.button("startRecording")->isVisible());
    EXPECT_EQ(s.button("closeOrDiscard")->text(), QStringLiteral("Discard"));
    // Copied before the retry, to show that the second attempt stores the very record that was
    // refused and does not build a new one with another id.
    const QUuid id = s.view->unsavedRecord()->id;
    s.saveFails = false;
    s.view->activateWindow();
    // A shortcut fires only in the active window, so the key sequence would be lost if it were
    // sent before the activation has come through.
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.view.get()));
    QTest::keySequence(s.view.get(), QKeySequence(Qt::CTRL | Qt::Key_S));  // Stop and save, by its shortcut
    ts::test::waitUntil([&] { return !s.finishes.isEmpty(); }, 20000);
    // The refused attempt and the retry make two calls, of which only the second added a record.
    EXPECT_EQ(s.saveCalls, 2);
    ASSERT_EQ(s.saved.size(), 1);
    EXPECT_EQ(s.saved[0].id, id);
    EXPECT_EQ(s.finishes, (QList<std::optional<QUuid>>{id}));
}

TEST(MeetingRecordingView, CloseWhileIdleAndDiscardAfterAsking) {
    {
        Screen s;
        // A typed title alone is not a recording, so closing must not ask about it or save it.
        QTest::keyClicks(s.find<QWidget>("meetingTitle"), QStringLiteral("typed"));
        s.button("closeOrDiscard")->click();
        EXPECT_EQ(s.finishes, (QList<std::optional<QUuid>>{std::nullopt}));
        EXPECT_EQ(s.saveCalls, 0);
        EXPECT_FALSE(s.view->isVisible());
    }
    {
        Screen s;
        s.view->close();  // the window's own close button while idle
        EXPECT_EQ(s.finishes, (QList<std::optional<QUuid>>{std::nullopt}));
        EXPECT_FALSE(s.view->isVisible());
    }
    // Discard, Escape and closing the window all ask while recording; Cancel leaves it as it was.
    const QList<std::function<void(Screen&)>> askers = {
        [](Screen& s) { s.button("closeOrDiscard")->click(); },
        [](Screen& s) { QTest::keyClick(s.view.get(), Qt::Key_Escape); },
        [](Screen& s) { s.view->close(); },
    };
    // A fresh Screen for each way of asking, so that a box or a state left by one cannot satisfy
    // the checks of the next.
    for (const auto& ask : askers) {
        Screen s;
        s.startRecording();
        ask(s);
        QMessageBox* confirm = s.dialog("discardConfirmation");
        ASSERT_TRUE(confirm);
        EXPECT_EQ(confirm->text(), QStringLiteral("Discard this recording?"));
        EXPECT_EQ(confirm->informativeText(), QStringLiteral("The audio and transcript will be deleted."));
        EXPECT_TRUE(s.view->isVisible());
        confirm->button(QMessageBox::Cancel)->click();
        // Lets anything the answer has queued run first, so that a discard arriving late would
        // still be caught by the checks below.
        QCoreApplication::processEvents();
        EXPECT_EQ(s.recorder().state(), State::recording);
        EXPECT_TRUE(s.finishes.isEmpty());
    }
    Screen s;
    s.startRecording();
    s.button("pauseResume")->click();
    // Other tests may have left audio in the same folder, so the check further down expects fewer
    // files than now, not an empty folder.
    const QStringList files = QDir(ts::test::homeFolder()).entryList({QStringLiteral("*.m4a")});
    s.button("closeOrDiscard")->click();
    s.dialog("discardConfirmation")->findChild<QPushButton*>(QStringLiteral("discardRecording"))->click();
    EXPECT_EQ(s.recorder().state(), State::idle);
    EXPECT_EQ(s.finishes, (QList<std::optional<QUuid>>{std::nullopt}));
    EXPECT_LT(QDir(ts::test::homeFolder()).entryList({QStringLiteral("*.m4a")}).size(), files.size());
    EXPECT_EQ(s.saveCalls, 0);
}

// Quitting the application (Ctrl+Q, the last window closed) while recording asks first.
TEST(MeetingRecordingView, QuittingWhileRecordingAsksToSaveDiscardOrCancel) {
    // What each answer must lead to. Cancel saves nothing, does not quit and keeps the file, Stop
    // and save does both and keeps it, and Discard quits with the file deleted.
    struct Case {
        const char* button;
        int saved, quits;
        bool fileKept;
    } cases[] = {{"quitCancel", 0, 0, true}, {"quitStopAndSave", 1, 1, true}, {"quitDiscard", 0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Screen s;
        s.startRecording();
        s.rig.recognizer->runs[0]->partial(QStringLiteral("first point"));
        QCoreApplication::processEvents();
        // Sorted by time with the newest first, so the first entry is the file of the recording
        // just started. With no match value(0) is an empty string, which the next check catches.
        const QString file =
            QDir(ts::test::homeFolder()).entryList({QStringLiteral("*.m4a")}, QDir::Files, QDir::Time).value(0);
        ASSERT_FALSE(file.isEmpty());
        QEvent quit(QEvent::Quit);
        // sendEvent returns only after the event has been handled, so the question must be on
        // screen by the next line.
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        QMessageBox* ask = s.dialog("quitConfirmation");
        ASSERT_TRUE(ask);
        EXPECT_TRUE(ask->isVisible());
        EXPECT_EQ(s.recorder().state(), State::recording) << "nothing happens before the answer";
        ask->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        // After Cancel this holds at once, as no quit is expected. After Stop and save it needs
        // both the end of the save and the quit that follows.
        ASSERT_TRUE(ts::test::waitUntil([&] { return !s.view->isSaving() && s.quits == c.quits; }, 20000));
        EXPECT_EQ(s.saved.size(), c.saved);
        if (c.saved) {
            EXPECT_EQ(s.saved[0].audioFileName, file);
            ASSERT_EQ(s.saved[0].segments.size(), 1);
            EXPECT_EQ(s.saved[0].segments[0].text, QStringLiteral("first point"));
        }
        EXPECT_EQ(QFile::exists(QDir(ts::test::homeFolder()).filePath(file)), c.fileKept);
        if (c.quits == 0) {
            EXPECT_EQ(s.recorder().state(), State::recording);
            EXPECT_TRUE(s.finishes.isEmpty());
            // After Cancel the recording is still running, so it is ended here before the Screen
            // goes away.
            s.recorder().discardRecording();
        }
    }
}

// A write that fails (a full disk) is no success: the recording stops and says why, and
// Stop and save keeps what was written.
TEST(MeetingRecordingView, AFullDiskStopsTheRecordingWithAMessage) {
    Screen s;
    s.startRecording();
    s.input->push(0.01f);
    *s.rig.diskFull = true;
    s.input->push(0.01f);
    QMessageBox* alert = nullptr;
    // The condition assigns as well as tests: alert stays null until the box exists and then
    // points to it.
    ASSERT_TRUE(ts::test::waitUntil([&] { return (alert = s.dialog("recordingAlert")); }, 20000));
    EXPECT_EQ(alert->text(), MeetingRecorder::fileFailedText(QStringLiteral("No space left on device")));
    EXPECT_EQ(s.recorder().state(), State::paused);
    QTest::keyClick(alert, Qt::Key_Escape);
    s.button("pauseResume")->click();
    EXPECT_EQ(s.recorder().state(), State::paused) << "Resume is refused";
    s.stopAndSave();
    ASSERT_EQ(s.saved.size(), 1);
    EXPECT_TRUE(s.saved[0].audioFileName.has_value());
    // The 4096 frames of the first push. The second met the full disk and adds none to the count.
    EXPECT_EQ(s.rig.fileFrames->load(), 4096);
}

// The session ends while the store refuses the save: the record, transcript and notes
// included, stays in the sealed draft, and the next start offers it.
TEST(MeetingRecordingView, ARecordTheSessionsEndCannotSaveStaysInTheDraft) {
    design_test::ProtectedStore p;
    const QString base = QDir(ts::test::homeFolder()).filePath(QStringLiteral("base"));
    // Supplies only the folders. The Screen still saves through its own callback, which is how the
    // save can be refused while the draft is written for real.
    MeetingRecordStore folders(base, p.protection);
    Screen s(std::nullopt, &folders, &p.protection);
    s.startRecording();
    s.rig.recognizer->runs[0]->partial(QStringLiteral("we ship on friday"));
    ASSERT_TRUE(ts::test::waitUntil([&] { return !s.recorder().segments().isEmpty(); }));
    QTest::keyClicks(s.find<QWidget>("notes"), QStringLiteral("typed"));
    ASSERT_TRUE(s.view->draftFile()->isActive());
    const QString draft = s.view->draftFile()->path();
    s.saveFails = true;
    // The session may end right after this call, so everything has to be done when it returns. The
    // checks below run no event loop in between.
    s.view->saveAtSessionEnd();
    EXPECT_EQ(s.saveCalls, 1);
    EXPECT_EQ(s.recorder().state(), State::idle) << "stopped at once";
    // Reads the draft through the same protection that sealed it. A file that cannot be read or
    // decoded gives nullopt, and the test stops there.
    const std::optional<MeetingRecord> kept = [&]() -> std::optional<MeetingRecord> {
        const ts::ProtectedRead read = p.protection.readFile(draft);
        return read.ok() ? ts::json::decode<MeetingRecord>(read.data) : std::nullopt;
    }();
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->segments.size(), 1);
    EXPECT_EQ(kept->segments[0].text, QStringLiteral("we ship on friday"));
    EXPECT_EQ(kept->notes, QStringLiteral("typed"));
    const QString audio = *kept->audioFileName;
    s.view.reset();  // the process ends

    MeetingRecordStore next(base, p.protection);
    ASSERT_TRUE(ts::test::waitUntil([&] { return !next.records().isEmpty(); }, 20000));
    EXPECT_EQ(next.records().first().audioFileName, audio);
    EXPECT_EQ(next.records().first().segments, kept->segments);
    // The draft goes only after its record is listed, hence the wait. If it stayed, a later start
    // would find it again.
    EXPECT_TRUE(ts::test::waitUntil([&] { return !QFile::exists(draft); }));
}

TEST(MeetingRecordingView, RecorderErrorsShowInAnAlertThatClearsThem) {
    Screen s;
    s.rig.recordGranted = false;
    // Clicked directly because startRecording() waits for the recording state, which a refused
    // permission never reaches.
    s.button("startRecording")->click();
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(ts::test::waitUntil([&] { return (alert = s.dialog("recordingAlert")); }));
    EXPECT_EQ(alert->text(), QStringLiteral("Allow microphone access in Settings to record meetings."));
    QTest::keyClick(alert, Qt::Key_Escape);
    EXPECT_FALSE(s.recorder().error());
    EXPECT_EQ(s.recorder().state(), State::idle);
}

TEST(MeetingRecordingView, AFlagNoteCountsWholeCharacters) {
    // "é" written as e and a combining accent: one character, two code units.
    QString accented;
    // 80 characters in 160 code units. Cutting the note at 80 code units would keep only 40 of
    // them, while counting characters keeps all 80 and drops just the x in front.
    for (int i = 0; i < 80; ++i) accented += QStringLiteral("e\u0301");
    MeetingRecordingDraft draft;
    draft.flag(2, {TranscriptSegment{QUuid::createUuid(), 0, QStringLiteral("x") + accented}});
    draft.flag(3, {TranscriptSegment{QUuid::createUuid(), 0, QStringLiteral("short")}});
    ASSERT_EQ(draft.highlights.size(), 2);
    EXPECT_EQ(draft.highlights[0].note, accented);
    EXPECT_EQ(draft.highlights[1].note, QStringLiteral("short"));
}

TEST(LevelMeter, LightsBarsAboveTheirShare) {
    // There are 30 bars, so 0.5 lights 15. Bar i needs a level strictly above i/30: at exactly
    // 1/30 bar 0 is lit and bar 1 is not, and silence lights none.
    const QList<std::pair<float, int>> cases = {{0.0f, 0}, {0.5f, 15}, {1.0f, 30}, {1.0f / 30.0f, 1}};
    LevelMeter meter;
    for (const auto& [level, lit] : cases) {
        meter.setLevel(level);
        EXPECT_EQ(meter.litBars(), lit) << level;
    }
    EXPECT_TRUE(LevelMeter::isLit(1.0f / 30.0f, 0));
    EXPECT_FALSE(LevelMeter::isLit(1.0f / 30.0f, 1));
}

TEST(MeetingTranscriptModel, PlaceholderThenSegmentsThenFlags) {
    MeetingTranscriptModel model;
    // Checks the model's signals and indexes at every change below and aborts the program on the
    // first inconsistency.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setPlaceholder(QStringLiteral("Listening…"));
    EXPECT_EQ(model.rowCount(), 1);
    model.setHighlights({MeetingHighlight{QUuid::createUuid(), 4, QStringLiteral("Key moment")}});
    EXPECT_EQ(model.index(1).data(MeetingTranscriptModel::KindRole).toInt(),
              int(MeetingTranscriptModel::Kind::highlight));
    // The first segment takes the placeholder's row, so the count stays at 2 and the flag remains
    // in row 1. lastSegmentRow is then 0, since a flag is not a segment.
    model.setSegments({TranscriptSegment{QUuid::createUuid(), 0, QStringLiteral("hello")}});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("hello"));
    EXPECT_EQ(model.lastSegmentRow(), 0);
}

// The idle screen of a prefilled meeting, then a recording: the clock, the level, the words
// heard and the flag show. Pictures of both, to look at.
TEST(MeetingRecordingView, TheRecordingShowsItsClockLevelWordsAndFlag) {
    Screen s(standup());
    s.view->resize(560, 760);
    EXPECT_EQ(s.find<QLineEdit>("meetingTitle")->text(), QStringLiteral("Weekly standup"));
    EXPECT_EQ(s.find<QLabel>("clock")->text(), QStringLiteral("00:00"));
    ts::test::saveScreenshot(*s.view, QStringLiteral("MeetingRecordingView-idle"));
    s.startRecording();
    const QString words = QStringLiteral("Let's go through the release checklist first.");
    s.rig.recognizer->runs[0]->partial(words);
    s.input->push(0.015f);
    // 75 seconds must read as 01:15, which shows that the label carries seconds over into minutes.
    s.rig.clock += 75;
    ASSERT_TRUE(ts::test::waitUntil([&] { return s.recorder().elapsed() == 75; }));
    s.button("flag")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(s.find<QLabel>("clock")->text(), QStringLiteral("01:15"));
    EXPECT_GT(s.view->findChild<LevelMeter*>()->litBars(), 0);
    // The words heard, then the flag set on them.
    const MeetingTranscriptModel& transcript = s.view->transcript();
    ASSERT_EQ(transcript.rowCount(), 2);
    EXPECT_EQ(transcript.index(0).data().toString(), words);
    EXPECT_EQ(transcript.index(1).data(MeetingTranscriptModel::KindRole).toInt(),
              int(MeetingTranscriptModel::Kind::highlight));
    ts::test::saveScreenshot(*s.view, QStringLiteral("MeetingRecordingView-recording"));
    s.recorder().discardRecording();
}

TEST(MeetingRecordingView, TheRecordLinkOpensTheScreenForItsMeeting) {
    const Meeting meeting = standup();
    // The link carries only an id, so the meeting has to be known to the shared manager before the
    // link is opened.
    ASSERT_TRUE(SecretaryManager::shared().addMeeting(meeting));
    QWidget root;
    registerMeetingRecordingLink(&root);
    // Opens the link, reads the title of the visible recording screen and closes it again, so that
    // the next call cannot pick up this one. The screen is idle, so closing it raises no question.
    const auto openedTitle = [](const QString& link) {
        EXPECT_TRUE(ts::app::openScreenLink(QUrl(link)));
        MeetingRecordingView* view = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<MeetingRecordingView*>(widget); found && found->isVisible()) view = found;
        // A text of its own, because an empty title is the right result for an unknown meeting and
        // must not be confused with no screen at all.
        if (!view) return QStringLiteral("(no screen)");
        const QString title = view->findChild<QLineEdit*>(QStringLiteral("meetingTitle"))->text();
        view->close();
        QCoreApplication::processEvents();
        return title;
    };
    // The id is sent in upper case and without braces, and must still match the stored meeting.
    EXPECT_EQ(openedTitle(QStringLiteral("tessaly://record-meeting?meeting=") +
                          meeting.id.toString(QUuid::WithoutBraces).toUpper()),
              meeting.title);
    EXPECT_EQ(openedTitle(QStringLiteral("tessaly://record-meeting?meeting=") +
                          QUuid::createUuid().toString(QUuid::WithoutBraces)),
              QString());
    EXPECT_EQ(openedTitle(QStringLiteral("tessaly://record-meeting")), QString());
    // Puts an empty handler under the link's name before root, a local, is destroyed.
    ts::app::registerScreenLink(QStringLiteral("record-meeting"), {});
    QTest::qWait(SecureStore::flushDelay.count() * 5);  // the meeting is on disk for a capture of this home
}

// The recorder opens where the user types: a Space typed at once goes into the title, and
// never closes the screen (the rest of the typing then reached the window below).
TEST(MeetingRecordingView, OpensOnItsTitleSoTypingNeverClosesIt) {
    ts::design::installDialogKeys(qApp);
    Screen s;
    // focusWidget() tells which child would receive the keys even when the window is not active,
    // so no activation is needed here.
    QWidget* focused = s.view->focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_NE(focused, s.button("closeOrDiscard"));
    EXPECT_EQ(focused, s.find<QLineEdit>("meetingTitle"));
    // The space comes first because on a focused button it counts as a click. On Close that would
    // end the idle screen and add an entry to finishes.
    QTest::keyClicks(focused, QStringLiteral(" x"));
    EXPECT_TRUE(s.view->isVisible());
    EXPECT_TRUE(s.finishes.isEmpty());
}

// Stop closes the window; a note outside it names the recording and the file of its audio.
TEST(MeetingRecordingView, StopSaysWhatWasSavedAndWhereItsAudioIs) {
    // Notes earlier saves left open go first.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("recordingSaved")) delete w;
    Screen s(standup());
    s.startRecording();
    s.rig.clock += 3;
    s.stopAndSave();
    ASSERT_EQ(s.saved.size(), 1);
    ASSERT_TRUE(s.saved[0].audioFileName);
    // Searched among the top-level windows and not through dialog(), because the note has to stay
    // open after the recording view has closed.
    QMessageBox* note = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("recordingSaved")) note = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible()) << note->text().toStdString();
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("\u201CWeekly standup\u201D is saved")))
        << note->text().toStdString();
    EXPECT_TRUE(note->text().contains(
        QDir::toNativeSeparators(QDir(ts::test::homeFolder()).filePath(*s.saved[0].audioFileName))))
        << note->text().toStdString();
    EXPECT_FALSE(s.view->isVisible());
    note->close();
}
