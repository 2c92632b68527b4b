/*
 * Drives the voice command screen and its history and settings sheets through clicks, key presses
 * and recognized speech, then checks the widgets and the manager behind them. The base fixture
 * supplies the manager, synthesizer, recognizer and audio input; tests change that shared state
 * and read the effect through the view's accessors. Commands reach the history through the event
 * loop, so a test calls settle() or polls before it reads the outcome. The history is newest
 * first, which makes first() the latest command.
 */
#include "Tessaly/Capture/Screens/QuickCaptureViews.h"
#include "Tessaly/Capture/Screens/VoiceCommandViews.h"
#include "Tessaly/Capture/VoiceCommandHistoryModel.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "tests/Capture/VoiceFixture.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace voice_fixture;

namespace voice_views_tests {

// Each test gets a visible view on a manager whose permissions were already requested, so the
// microphone button starts enabled. The isVisible() checks depend on the show() call, since Qt
// reports the children of a hidden window as not visible.
struct VoiceViewsTest : VoiceFixture {
    std::unique_ptr<VoiceCommandView> view;
    void SetUp() override {
        VoiceFixture::SetUp();
        voice->requestPermissions();
        view = std::make_unique<VoiceCommandView>(voice.get());
        view->show();
    }
    // The view goes first because it was built from the plain pointer voice.get(); the base
    // teardown can then release the manager with no view still pointing at it.
    void TearDown() override {
        view.reset();
        VoiceFixture::TearDown();
    }
    // Handles the events already queued, without waiting for timers that have yet to fire. Where a
    // result needs elapsed time, the tests use qWait() or waitUntil() instead.
    void settle() { QCoreApplication::processEvents(); }
    // Skips recognition and parsing: recordCommand() takes the text, intent and result as given.
    // The last one recorded becomes row 0, so the rows read water, failed expense, tasks.
    void seedHistory() {
        voice->recordCommand(QStringLiteral("check my tasks"), VoiceIntent::checkTasks,
                             CommandResult::said(true, QStringLiteral("4 pending tasks. Top: File taxes. ")));
        voice->recordCommand(QStringLiteral("I spent 12 dollars on lunch"), VoiceIntent::addExpense,
                             CommandResult::said(false, QStringLiteral("Couldn't parse expense")));
        voice->recordCommand(QStringLiteral("log water 2"), VoiceIntent::logWater,
                             CommandResult::said(true, QStringLiteral("Water: 2/8")));
    }
};

}  // namespace voice_views_tests
using namespace voice_views_tests;

// The flags can overlap, and the table pins which one wins: with all three set the text is
// "Listening..." and the dot green. Processing changes the text but leaves the dot gray, which is
// why statusDot() takes no processing flag.
TEST_F(VoiceViewsTest, StatusTextAndDotFollowListeningOverSpeakingOverProcessing) {
    struct Case {
        bool listening, speaking, processing;
        const char* text;
        voice_screen::DotColor dot;
    };
    using D = voice_screen::DotColor;
    const Case cases[]{
        {false, false, false, "Ready", D::gray},        {false, false, true, "Processing...", D::gray},
        {false, true, true, "Speaking...", D::blue},    {true, true, true, "Listening...", D::green},
        {true, false, false, "Listening...", D::green},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(voice_screen::statusText(c.listening, c.speaking, c.processing), QString::fromLatin1(c.text));
        EXPECT_EQ(voice_screen::statusDot(c.listening, c.speaking), c.dot) << c.text;
    }
    EXPECT_EQ(view->statusLabel()->text(), QStringLiteral("Ready"));
    EXPECT_FALSE(view->muteButton()->isVisible());

    // Listening and speaking at once.
    voice->speak(QStringLiteral("hello"));
    // Speech started just before and goes on, so the label proves the ranking in the live view
    // too, while the visible mute button shows that listening did not cut the speech off.
    voice->startListening();
    EXPECT_EQ(view->statusLabel()->text(), QStringLiteral("Listening..."));
    EXPECT_EQ(view->statusDotColor(), ts::design::systemGreen());
    EXPECT_TRUE(view->muteButton()->isVisible());
    // The waveform has its full 30 bars as soon as listening starts, before a sample is pushed.
    EXPECT_EQ(view->visual()->barHeights().size(), 30);
    EXPECT_TRUE(view->transcriptCard()->isVisible());
    // A placeholder until the first words are recognized; it happens to match the status label.
    EXPECT_EQ(view->transcriptText()->text(), QStringLiteral("Listening..."));
    EXPECT_TRUE(view->transcriptSpinner()->isVisible());
    ts::test::saveScreenshot(*view, QStringLiteral("voice-listening"));

    // Muting ends the speech but not the listening: recognized words still reach the card
    // afterwards.
    QTest::mouseClick(view->muteButton(), Qt::LeftButton);
    EXPECT_FALSE(voice->isSpeaking());
    EXPECT_FALSE(view->muteButton()->isVisible());
    recognize(QStringLiteral("check my"));
    EXPECT_EQ(view->transcriptText()->text(), QStringLiteral("check my"));
    // The button is a toggle, so this click stops listening. The card stays on screen, while the
    // spinner goes and the bars are emptied in favour of the idle symbol.
    QTest::mouseClick(view->microphoneButton(), Qt::LeftButton);
    EXPECT_FALSE(voice->isListening());
    EXPECT_TRUE(view->transcriptCard()->isVisible());
    EXPECT_FALSE(view->transcriptSpinner()->isVisible());
    EXPECT_TRUE(view->visual()->barHeights().isEmpty());
    EXPECT_EQ(view->visual()->idleSymbol(), QStringLiteral("mic.fill"));
    // The idle dot is dimmed to 40% opacity. QColor holds alpha as a 16-bit integer, hence the
    // tolerance.
    EXPECT_NEAR(view->statusDotColor().alphaF(), 0.4, 1e-3);
}

TEST_F(VoiceViewsTest, BarsAndTheHaloFollowTheLevels) {
    // The height grows with the level up to 60 and has a floor of 4, so silence still draws a bar.
    EXPECT_EQ(voice_screen::barHeight(0), 4);
    EXPECT_EQ(voice_screen::barHeight(0.5f), 30);
    EXPECT_EQ(voice_screen::barHeight(1), 60);
    EXPECT_DOUBLE_EQ(voice_screen::haloScale(true, 1), 1.3);
    // Without listening the level has no effect on the halo.
    EXPECT_DOUBLE_EQ(voice_screen::haloScale(false, 1), 1.0);
    voice->startListening();
    // Quiet samples already span the whole range: 0.02 ends up as level 0.5 and 0.04 as level 1, a
    // gain of 25. Each push is followed by settle(), and the three samples give three bars.
    for (const float sample : {0.0f, 0.02f, 0.04f}) {
        input->push(sample);
        settle();
    }
    const QList<double> bars = view->visual()->barHeights();
    // New bars enter at the end of the list. The first 27 are still at rest, the 28th is the zero
    // sample at the floor of 4, and indexes 28 and 29 hold the two louder samples.
    EXPECT_EQ(bars.mid(0, 28), QList<double>(28, 4.0));
    EXPECT_DOUBLE_EQ(bars[28], 30);
    EXPECT_DOUBLE_EQ(bars[29], 60);
    // The last level is 1: the halo eases to 1.3.
    QTest::qWait(250);
    EXPECT_NEAR(view->visual()->haloScale(), 1.3, 1e-6);
    ts::test::saveScreenshot(*view, QStringLiteral("voice-waveform"));
    voice->stopListening();
    // Stopping resets the halo at once, without easing, so no wait is needed before this check.
    EXPECT_DOUBLE_EQ(view->visual()->haloScale(), 1.0);
}

TEST_F(VoiceViewsTest, ChipsHelpAndTheTypedCommandSendTheirTexts) {
    const QStringList expected{"give me my briefing", "check my schedule", "check my tasks", "check my habits",
                               "log water 1 glass",   "wellness check",    "check my inbox"};
    ASSERT_EQ(view->chips().size(), 7);
    // The order of the chips is part of the check, as expected[i] pairs with chips()[i]. Each
    // click is processed before the next, since first() must already hold the command just sent.
    for (qsizetype i = 0; i < view->chips().size(); ++i) {
        QTest::mouseClick(view->chips()[i], Qt::LeftButton);
        settle();
        EXPECT_EQ(voice->commandHistory().first().command, expected[i]);
    }
    EXPECT_EQ(voice->commandHistory().first().parsedIntent, QStringLiteral("checkInbox"));
    // Counting back from the newest: inbox is at 0, wellness at 1 and water at 2.
    EXPECT_EQ(voice->commandHistory()[2].parsedIntent, QStringLiteral("logWater"));
    QTest::mouseClick(view->helpButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(voice->commandHistory().first().command, QStringLiteral("help"));

    // Blank text is nothing to send. Return does not go through the disabled button, so the field
    // has to refuse as well: the text stays and the count remains 8, seven chips plus help.
    view->commandField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(view->sendButton()->isEnabled());
    QTest::keyClick(view->commandField(), Qt::Key_Return);
    EXPECT_EQ(view->commandField()->text(), QStringLiteral("   "));
    EXPECT_EQ(voice->commandHistory().size(), 8);

    // The text is trimmed before it is sent, so the history holds it without the outer spaces and
    // the tab.
    view->commandField()->setText(QStringLiteral("  check my tasks \t"));
    EXPECT_TRUE(view->sendButton()->isEnabled());
    QTest::keyClick(view->commandField(), Qt::Key_Return);
    EXPECT_TRUE(view->commandField()->text().isEmpty());
    EXPECT_TRUE(view->isVisible());  // Return is the field's, not a default button's
    settle();
    EXPECT_EQ(voice->commandHistory().first().command, QStringLiteral("check my tasks"));
    EXPECT_EQ(voice->commandHistory().size(), 9);
}

TEST_F(VoiceViewsTest, TheResultCardShowsTheOutcomeAndTheReplay) {
    EXPECT_FALSE(view->resultCard()->isVisible());
    run(QStringLiteral("check my inbox"));
    EXPECT_TRUE(view->resultCard()->isVisible());
    EXPECT_EQ(view->resultTitle()->text(), QStringLiteral("Done"));
    EXPECT_EQ(view->resultSymbol()->symbol(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(view->resultSymbol()->color(), ts::design::systemGreen());
    EXPECT_EQ(view->resultMessage()->text(), QStringLiteral("Inbox clear!"));
    EXPECT_TRUE(view->replayButton()->isVisible());
    synth->finishSpeaking();
    QTest::mouseClick(view->replayButton(), Qt::LeftButton);
    EXPECT_EQ(synth->utterances.last().text, QStringLiteral("Inbox clear!"));
    ts::test::saveScreenshot(*view, QStringLiteral("voice-result"));

    // After "stop" nothing is left to replay: the button goes, and "repeat" fails even though a
    // response was spoken earlier. That failure supplies the Issue title and the orange symbol.
    run(QStringLiteral("stop"));
    EXPECT_FALSE(view->replayButton()->isVisible());
    run(QStringLiteral("repeat"));
    EXPECT_EQ(view->resultTitle()->text(), QStringLiteral("Issue"));
    EXPECT_EQ(view->resultSymbol()->symbol(), QStringLiteral("exclamationmark.circle.fill"));
    EXPECT_EQ(view->resultSymbol()->color(), ts::design::systemOrange());
    EXPECT_EQ(view->resultMessage()->text(), QStringLiteral("Nothing to repeat"));
}

TEST_F(VoiceViewsTest, ACommandHeardWithUnsureWordsIsShownWithConfirmAndCancel) {
    // Taken beforehand, so the cancel half can show that no task was added, however many the
    // fixture starts with.
    const qsizetype tasks = secretary->tasks().size();
    // Cancel: nothing runs and the buttons go.
    voice->startListening();
    // The same flags are used in both halves and lead to a pending command instead of an immediate
    // run; what differs is the button pressed.
    recognize(QStringLiteral("add task on wheel"), true, false, true);
    settle();
    EXPECT_TRUE(view->confirmRow()->isVisible());
    EXPECT_EQ(view->resultTitle()->text(), QStringLiteral("Confirm"));
    EXPECT_TRUE(view->resultMessage()->text().contains(u"add task on wheel"));
    ts::test::saveScreenshot(*view, QStringLiteral("voice-confirm"));
    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(view->confirmRow()->isVisible());
    EXPECT_FALSE(voice->pendingCommand());
    EXPECT_EQ(secretary->tasks().size(), tasks);
    EXPECT_TRUE(voice->commandHistory().isEmpty());
    // Confirm: the command runs as heard.
    voice->startListening();
    recognize(QStringLiteral("add task buy milk"), true, false, true);
    settle();
    ASSERT_TRUE(view->confirmRow()->isVisible());
    QTest::mouseClick(view->confirmButton(), Qt::LeftButton);
    // The confirmed command runs asynchronously, so the test polls for it. A timeout must end the
    // test here, because first() may not be called on an empty list.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !voice->commandHistory().isEmpty(); }));
    EXPECT_EQ(voice->commandHistory().first().command, QStringLiteral("add task buy milk"));
    EXPECT_EQ(voice->commandHistory().first().parsedIntent, ts::rawValue(VoiceIntent::addTask));
    EXPECT_FALSE(view->confirmRow()->isVisible());
}

TEST_F(VoiceViewsTest, WithoutPermissionTheMicrophoneIsOffAndTheChipsStillWork) {
    EXPECT_TRUE(view->microphoneButton()->isEnabled());
    EXPECT_FALSE(view->permissionPrompt()->isVisible());
    // The flag is the answer that the next requestPermissions() gets, so it is set first.
    speechAuthorized = false;
    voice->requestPermissions();
    EXPECT_FALSE(view->microphoneButton()->isEnabled());
    EXPECT_TRUE(view->permissionPrompt()->isVisible());
    // A disabled button stops clicks, but this method and the Ctrl+Shift+Space shortcut arrive by
    // other ways. Both have to be refused before a recognizer run starts.
    view->toggleMicrophone();
    QTest::keyClick(view.get(), Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(voice->isListening());
    EXPECT_TRUE(recognizer->runs.isEmpty());
    // Chips hand over text directly and need no microphone; index 2 is "check my tasks".
    QTest::mouseClick(view->chips()[2], Qt::LeftButton);
    settle();
    EXPECT_EQ(voice->commandHistory().first().parsedIntent, QStringLiteral("checkTasks"));
    ts::test::saveScreenshot(*view, QStringLiteral("voice-permission"));
    speechAuthorized = true;
    QTest::mouseClick(view->grantButton(), Qt::LeftButton);
    EXPECT_TRUE(view->microphoneButton()->isEnabled());
    EXPECT_FALSE(view->permissionPrompt()->isVisible());
    QTest::keyClick(view.get(), Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(voice->isListening());
}

TEST_F(VoiceViewsTest, GrantPermissionSaysWhatIsMissingAndHowToGetIt) {
    EXPECT_FALSE(view->permissionHelp()->isVisible());
    struct Case {
        bool model, allowed, found;
        const char* picture;  // saved when set
    };
    const Case cases[]{
        {false, true, true, nullptr},
        {true, false, true, nullptr},
        {true, true, false, nullptr},
        {false, false, false, "voice-permission-missing"},
    };
    // Same order as missing[] below: model, access, device. The loop pairs them by index, so a
    // change of order in one has to be made in the other. For {true, false, true} just told[1] may
    // appear in the help.
    const char* told[]{"sudo apt install pocketsphinx-en-us", "disable-microphone false", "No microphone was found"};
    for (const Case& c : cases) {
        speechAuthorized = c.model;
        microphoneGranted = c.allowed;
        inputListed = c.found;
        QTest::mouseClick(view->grantButton(), Qt::LeftButton);
        settle();
        EXPECT_TRUE(view->permissionPrompt()->isVisible());
        EXPECT_FALSE(view->microphoneButton()->isEnabled());
        ASSERT_TRUE(view->permissionHelp()->isVisible());
        const QString help = view->permissionHelp()->text();
        const bool missing[]{!c.model, !c.allowed, !c.found};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(help.contains(QLatin1String(told[i])), missing[i]) << told[i];
        // The button stays usable so that the request can be repeated once the cause is removed,
        // as the last click of this test does.
        EXPECT_TRUE(view->grantButton()->isEnabled());
        if (c.picture) ts::test::saveScreenshot(*view, QString::fromLatin1(c.picture));
    }
    speechAuthorized = microphoneGranted = inputListed = true;
    QTest::mouseClick(view->grantButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(view->permissionPrompt()->isVisible());
    EXPECT_TRUE(view->microphoneButton()->isEnabled());
}

TEST_F(VoiceViewsTest, ContinuousButtonTogglesTheSwitch) {
    QTest::mouseClick(view->continuousButton(), Qt::LeftButton);
    EXPECT_TRUE(voice->continuousListening());
    EXPECT_TRUE(view->continuousButton()->isChecked());
    QTest::mouseClick(view->continuousButton(), Qt::LeftButton);
    EXPECT_FALSE(voice->continuousListening());
}

TEST_F(VoiceViewsTest, HistoryRowsAndClearingFromEitherSheet) {
    seedHistory();
    // Recorded last, so it takes row 0 and moves the seeded entries to rows 1 to 3.
    voice->recordCommand(QStringLiteral("old entry"), VoiceIntent::help,
                         CommandResult::said(true, QStringLiteral("x")));
    VoiceCommandHistoryModel model(*voice);
    // Stays attached to the end of the test, so the model changes caused by both clears pass its
    // consistency checks too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.index(1, 0).data(VoiceCommandHistoryModel::SymbolRole).toString(), QStringLiteral("drop.fill"));
    EXPECT_FALSE(model.index(2, 0).data(VoiceCommandHistoryModel::SuccessRole).toBool());
    EXPECT_EQ(model.index(2, 0).data(VoiceCommandHistoryModel::ResponseRole).toString(),
              QStringLiteral("Couldn't parse expense"));
    // U+202F before AM is a narrow no-break space; an ordinary space would not compare equal.
    EXPECT_EQ(model.index(0, 0).data(VoiceCommandHistoryModel::TimeTextRole).toString(),
              QStringLiteral("May 6, 2024, 10:00\u202fAM"));
    // Symbols are looked up by the intent's text, so a name that matches no intent falls back to
    // the microphone.
    EXPECT_EQ(voice_screen::intentSymbol(QStringLiteral("renamedIntent")), QStringLiteral("mic.fill"));
    EXPECT_EQ(voice_screen::intentSymbol(QStringLiteral("checkTravel")), QStringLiteral("airplane"));

    view->openHistory();
    VoiceHistoryView* history = view->historySheet();
    ASSERT_NE(history, nullptr);
    history->resize(480, 520);
    settle();
    EXPECT_TRUE(history->clearButton()->isVisible());
    EXPECT_FALSE(history->emptyState()->isVisible());
    ts::test::saveScreenshot(*history, QStringLiteral("voice-history"));
    QTest::mouseClick(history->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(voice->commandHistory().isEmpty());
    // Clearing is written through at once and leaves an empty JSON array, not a missing key.
    EXPECT_EQ(stored(VoiceCommandManager::historyKey), QByteArray("[]"));
    EXPECT_TRUE(history->emptyState()->isVisible());
    EXPECT_FALSE(history->clearButton()->isVisible());
    ts::test::saveScreenshot(*history, QStringLiteral("voice-history-empty"));
    history->close();
    settle();

    // Filled again so that the clear button of the settings sheet has something to remove.
    seedHistory();
    view->openSettings();
    VoiceSettingsView* settings = view->settingsSheet();
    ASSERT_NE(settings, nullptr);
    QTest::mouseClick(settings->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(voice->commandHistory().isEmpty());
    // The model was built before either clear and the test does not refresh it, so zero rows show
    // that it follows the manager.
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(VoiceViewsTest, SettingsMoveOnWholeStepsAndOnlyDoneSavesThem) {
    view->openSettings();
    VoiceSettingsView* settings = view->settingsSheet();
    ASSERT_NE(settings, nullptr);
    settings->resize(480, 900);
    settle();
    EXPECT_EQ(settings->speedValue()->text(), QStringLiteral("0.52"));
    EXPECT_EQ(settings->pitchValue()->text(), QStringLiteral("1.05"));
    // Sliders hold whole ticks, not the values shown. A speed tick is 0.02, so 15 to 35 spans 0.30
    // to 0.70 and 0.52 is tick 26; a pitch tick is 0.05, so 16 to 26 spans 0.80 to 1.30 and 1.05
    // is tick 21.
    EXPECT_EQ(settings->speedSlider()->minimum(), 15);
    EXPECT_EQ(settings->speedSlider()->maximum(), 35);
    EXPECT_EQ(settings->pitchSlider()->minimum(), 16);
    EXPECT_EQ(settings->pitchSlider()->maximum(), 26);
    ts::test::saveScreenshot(*settings, QStringLiteral("voice-settings"));
    settings->speedSlider()->setFocus();
    QTest::keyClick(settings->speedSlider(), Qt::Key_Right);
    QTest::keyClick(settings->pitchSlider(), Qt::Key_Right);
    EXPECT_EQ(settings->speedValue()->text(), QStringLiteral("0.54"));
    EXPECT_EQ(settings->pitchValue()->text(), QStringLiteral("1.10"));
    // Moving a slider changes the running manager right away, before Done is pressed.
    EXPECT_FLOAT_EQ(voice->voiceSpeed(), 0.54f);
    settings->autoSpeakToggle()->click();
    EXPECT_FALSE(voice->autoSpeak());
    settings->continuousToggle()->click();
    EXPECT_TRUE(voice->continuousListening());

    QTest::mouseClick(settings->testVoiceButton(), Qt::LeftButton);
    EXPECT_EQ(synth->utterances.last().text, voice_screen::testGreeting);
    EXPECT_FLOAT_EQ(synth->utterances.last().rate, 0.54f);
    EXPECT_NEAR(synth->utterances.last().pitchMultiplier, 1.10f, 1e-6);

    // Closed without Done: in force now, not stored.
    settings->reject();
    settle();
    EXPECT_FALSE(preferences.dictionaryValue(VoiceCommandManager::settingsKey).has_value());
    // A new manager starts from what is stored. Nothing is, so it has the default 0.52 while the
    // running one stays at 0.54.
    EXPECT_FLOAT_EQ(makeManager()->voiceSpeed(), 0.52f);
    view->openSettings();
    // Fetched again because the earlier pointer belongs to the sheet that was closed. The new
    // sheet shows the running value, not the stored one.
    settings = view->settingsSheet();
    EXPECT_EQ(settings->speedValue()->text(), QStringLiteral("0.54"));
    QTest::mouseClick(settings->doneButton(), Qt::LeftButton);
    const auto restarted = makeManager();
    EXPECT_FLOAT_EQ(restarted->voiceSpeed(), 0.54f);
    EXPECT_NEAR(restarted->voicePitch(), 1.10f, 1e-6);
    EXPECT_FALSE(restarted->autoSpeak());
    // Continuous listening was on when Done was pressed, yet a restart begins with it off, unlike
    // auto-speak, which comes back as it was left.
    EXPECT_FALSE(restarted->continuousListening());
}
