// The lock screen, the passcode sheets, the shields and the security settings, driven
// through their named controls on the offscreen platform.
#include "System/Keychain/Keychain.h"
#include "System/Lifecycle/ApplicationLifecycle.h"
#include "System/Preferences/Preferences.h"
#include "System/ScreenCapture/ScreenCaptureMonitor.h"
#include "Tessaly/Platform/PasscodeEntry.h"
#include "Tessaly/Platform/Screens/TSAppLockView.h"
#include "Tessaly/Platform/Screens/TSLockScreenModifier.h"
#include "Tessaly/Platform/Screens/TSPasscodeSetupView.h"
#include "Tessaly/Platform/Screens/TSSecuritySettingsView.h"
#include "Tessaly/Platform/TSAppLockService.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>

namespace {

using Phase = ts::ScenePhase;

// Lets the keychain thread answer and the answers arrive.
void settle() {
    // An answer handled here can lead to another request to the keychain thread, so one round
    // would not follow a chain of them to its end.
    for (int i = 0; i < 3; ++i) {
        ts::test::drainKeychainThread();
        QCoreApplication::processEvents();
    }
}

// Each fourth digit is checked (or stored) on the keychain thread: its answer arrives
// before the next digit.
void type(QWidget* keypadOwner, const QString& digits) {
    for (QChar d : digits) {
        auto* key = keypadOwner->findChild<QPushButton*>(QStringLiteral("key.") + d);
        // Ends this helper only, not the test that called it.
        ASSERT_NE(key, nullptr);
        key->click();
        settle();
    }
}

// Null counts as not shown: the layer returns null for a cover it has not made yet or has already
// removed.
bool shown(const QWidget* w) { return w && w->isVisible(); }

// One window under a lock layer, with preferences, keychain and service of its own. The order of
// the members matters: the service is built from the preferences and keychain above it, and the
// window, declared after the service, lifecycle and capture monitor, is destroyed before them
// together with its child widgets.
struct Screen : testing::Test {
    ts::Preferences preferences{QDir(ts::test::homeFolder()).filePath(QStringLiteral("prefs.json"))};
    std::shared_ptr<ts::MemoryKeychainBackend> backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain{backend};
    TSAppLockService service{preferences, keychain, QStringLiteral("test.screens"), {}, 1000};
    ts::ApplicationLifecycle lifecycle;
    ts::ScreenCaptureMonitor capture;
    QWidget window;
    QPushButton* content = new QPushButton(QStringLiteral("Private content"), &window);
    TSLockScreenModifier* layer = nullptr;

    // The destructor's body runs before the members are destroyed, so requests still waiting on
    // the keychain thread finish while the service and backend exist.
    ~Screen() override { ts::test::drainKeychainThread(); }

    void SetUp() override {
        settle();  // the lock's stored state arrives
        // Set before the layer is built, so the layer starts with a window in use and not with one
        // in the background.
        lifecycle.setPhaseForTesting(Phase::active);
        window.resize(800, 600);
        layer = new TSLockScreenModifier(&window, service, lifecycle, capture);
        window.show();
        settle();
    }

    // Turns the lock on in the security settings, choosing the passcode there.
    void enableLockWithPasscode(const QString& passcode) {
        TSSecuritySettingsView settings(service);
        settings.findChild<QCheckBox*>(QStringLiteral("enableAppLock"))->click();
        ASSERT_TRUE(settings.passcodeSetup());
        // Typing the passcode twice in a row fills both steps: with "2580", the first four digits
        // choose it and the next four confirm it.
        type(settings.passcodeSetup(), passcode + passcode);
        settle();
    }
    // For tests that are not about the setup sheet. It waits for the store's answer and leaves the
    // lock switch alone, so callers turn the lock on themselves.
    bool setPasscode(const QString& passcode) { return ts::test::run(service.setPasscode(passcode)).ok; }
};

TEST_F(Screen, settingAPasscodeLockingAndUnlocking) {
    enableLockWithPasscode(QStringLiteral("2580"));
    ASSERT_TRUE(service.appLockEnabled());
    EXPECT_TRUE(service.passcodeStatus().isSet());
    EXPECT_FALSE(shown(layer->lockView()));

    service.lock();
    settle();
    TSAppLockView* lock = layer->lockView();
    ASSERT_TRUE(shown(lock));
    EXPECT_FALSE(content->isEnabled()) << "the content below takes no input";

    lock->findChild<QPushButton*>(QStringLiteral("usePasscode"))->click();
    TSPasscodeUnlockView* entry = lock->passcodeEntry();
    ASSERT_TRUE(shown(entry));
    // The fourth digit starts the check, with no button to confirm. This is the first of five
    // attempts, which leaves four.
    type(entry, QStringLiteral("1111"));
    EXPECT_EQ(entry->errorText(), QStringLiteral("Incorrect passcode"));
    EXPECT_EQ(entry->remainingText(), QStringLiteral("4 attempts remaining"));
    EXPECT_TRUE(service.isAppLocked());

    // The keyboard types into the entry too.
    QTest::keyClicks(entry, QStringLiteral("258"));
    settle();
    // Three digits are held without a check, and nothing of the wrong "1111" is left in front of
    // them.
    EXPECT_EQ(entry->entry().passcode(), QStringLiteral("258"));
    QTest::keyClick(entry, Qt::Key_Backspace);
    EXPECT_TRUE(entry->errorText().isEmpty()) << "deleting a digit clears the message";
    // Backspace left "25", so these two digits complete "2580" and unlock.
    type(entry, QStringLiteral("80"));
    settle();
    EXPECT_FALSE(service.isAppLocked());
    EXPECT_FALSE(layer->lockView());
    EXPECT_TRUE(content->isEnabled());
}

TEST_F(Screen, fiveWrongEntriesCloseTheSheetAndShowTheLockout) {
    ASSERT_TRUE(setPasscode(QStringLiteral("1234")));
    service.setAppLockEnabled(true);
    service.lock();
    settle();
    TSAppLockView* lock = layer->lockView();
    lock->authenticate();  // without biometrics this opens the passcode entry
    TSPasscodeUnlockView* entry = lock->passcodeEntry();
    ASSERT_TRUE(entry);
    // Twenty digits make five full entries. The messages are read before the sheet closes itself,
    // which the wait below allows up to four seconds for.
    for (int i = 0; i < 5; ++i) type(entry, QStringLiteral("0000"));
    EXPECT_EQ(entry->errorText(), QStringLiteral("Too many attempts. Try again later."));
    EXPECT_EQ(entry->remainingText(), QStringLiteral("0 attempts remaining"));
    EXPECT_TRUE(ts::test::waitUntil([&] { return !lock->showingPasscodeEntry(); }, 4000));
    auto* lockout = lock->findChild<QLabel*>(QStringLiteral("lockoutText"));
    EXPECT_TRUE(lockout->isVisible());
    // Only the beginning is compared, as the text goes on after the 5.
    EXPECT_TRUE(lockout->text().startsWith(QStringLiteral("Too many attempts. Try again in 5")));
    EXPECT_FALSE(lock->findChild<QPushButton*>(QStringLiteral("biometricUnlock"))->isVisible());
}

TEST_F(Screen, anUnreadableKeychainKeepsTheLockAndSaysWhy) {
    ASSERT_TRUE(setPasscode(QStringLiteral("1234")));
    service.setAppLockEnabled(true);
    service.lock();
    settle();
    // Locked after the passcode was stored and the lock closed: the service knows that a passcode
    // exists but can no longer compare an entry with it.
    backend->setLocked(true);
    TSAppLockView* lock = layer->lockView();
    // A check the keyring cannot answer counts nothing and says why.
    lock->findChild<QPushButton*>(QStringLiteral("biometricUnlock"))->click();
    ASSERT_TRUE(lock->passcodeEntry());
    type(lock->passcodeEntry(), QStringLiteral("1234"));
    EXPECT_TRUE(service.isAppLocked());
    EXPECT_TRUE(lock->passcodeEntry()->errorText().contains(QStringLiteral("keyring is locked")));
    // "1234" is the right passcode, and the keyring could not say so. Counting that as a wrong
    // entry would use up one of the five attempts.
    EXPECT_EQ(service.failedAttempts(), 0);
    lock->setShowingPasscodeEntry(false);

    // Read anew while locked, the lock shows the reason and offers to ask again.
    service.reload();
    settle();
    auto* reason = lock->findChild<QLabel*>(QStringLiteral("keyringState"));
    auto* tryAgain = lock->findChild<QPushButton*>(QStringLiteral("keyringTryAgain"));
    EXPECT_TRUE(shown(reason));
    EXPECT_TRUE(reason->text().contains(QStringLiteral("keyring is locked")));
    EXPECT_FALSE(lock->findChild<QPushButton*>(QStringLiteral("usePasscode"))->isVisible());
    ASSERT_TRUE(shown(tryAgain));
    // The keyring has to be open before the click, since the button asks it again at once.
    backend->setLocked(false);
    tryAgain->click();
    settle();
    EXPECT_FALSE(shown(reason));
    EXPECT_FALSE(shown(tryAgain));
    EXPECT_TRUE(lock->findChild<QPushButton*>(QStringLiteral("usePasscode"))->isVisible());
}

// A keyring that asks the user makes the lock wait, without the content and without a
// way in, until it answers.
TEST_F(Screen, whileTheKeyringAsksTheLockWaitsForIt) {
    struct Prompting : ts::MemoryKeychainBackend {
        // Blocks the calling thread until the test releases the semaphore, which starts at zero:
        // this stands for a keyring with its prompt still open. Each permit lets one read through.
        ts::KeychainRead read(const QString& service, const QString& account) override {
            answer.acquire();
            return MemoryKeychainBackend::read(service, account);
        }
        QSemaphore answer;
    };
    auto prompting = std::make_shared<Prompting>();
    ts::Keychain slow(prompting);
    // Written directly to the preferences, so the service built below finds the lock turned on
    // before the keyring has said anything about a passcode.
    preferences.set(QStringLiteral("ts_app_lock_enabled"), true);
    QWidget other;
    other.resize(640, 480);
    auto* hidden = new QPushButton(QStringLiteral("Private"), &other);
    {
        TSAppLockService waiting(preferences, slow, QStringLiteral("test.screens"), {}, 1000);
        auto* otherLayer = new TSLockScreenModifier(&other, waiting, lifecycle, capture);
        other.show();
        // Not settle(): that would wait for the keychain thread, which is held in a read until the
        // release further down.
        QCoreApplication::processEvents();
        TSAppLockView* lock = otherLayer->lockView();
        ASSERT_TRUE(shown(lock)) << "the cover, not the content";
        EXPECT_FALSE(hidden->isEnabled());
        auto* reason = lock->findChild<QLabel*>(QStringLiteral("keyringState"));
        EXPECT_TRUE(shown(reason));
        EXPECT_EQ(reason->text(), QStringLiteral("Waiting for the keyring…"));
        EXPECT_FALSE(lock->findChild<QPushButton*>(QStringLiteral("biometricUnlock"))->isVisible());
        EXPECT_FALSE(lock->findChild<QPushButton*>(QStringLiteral("usePasscode"))->isVisible());
        ts::test::saveScreenshot(other, QStringLiteral("lock-waiting-for-keyring"));
        // Lets two reads through. It has to come before settle(), which can drain the keychain
        // thread only once they return.
        prompting->answer.release(2);
        settle();
        EXPECT_FALSE(shown(reason));
        EXPECT_TRUE(lock->findChild<QPushButton*>(QStringLiteral("biometricUnlock"))->isVisible());
        // The layer was given the service that ends with this scope, while its window lives on, so
        // it is deleted by hand first.
        delete otherLayer;
    }
}

TEST_F(Screen, withTheLockOnButNoPasscodeTheButtonOpensIt) {
    service.setAppLockEnabled(true);
    service.lock();
    settle();
    TSAppLockView* lock = layer->lockView();
    EXPECT_EQ(lock->findChild<QPushButton*>(QStringLiteral("biometricUnlock"))->text(),
              QStringLiteral("Unlock with Biometrics"));
    EXPECT_FALSE(lock->findChild<QPushButton*>(QStringLiteral("usePasscode"))->isVisible());
    // With no passcode there is nothing to type, and a lock that asked for one would shut the user
    // out. The click unlocks at once, with no keychain answer to settle for.
    lock->findChild<QPushButton*>(QStringLiteral("biometricUnlock"))->click();
    EXPECT_FALSE(service.isAppLocked());
}

// Minimising or hiding is leaving: the shield covers the window, and with the lock on it
// locks. Another window taking the focus is not.
TEST_F(Screen, theShieldCoversTheWindowWhileHiddenAndTheLockFollowsMinimising) {
    lifecycle.setPhaseForTesting(Phase::inactive);
    settle();
    EXPECT_FALSE(shown(layer->previewShield()));
    lifecycle.setPhaseForTesting(Phase::background);
    settle();
    EXPECT_TRUE(shown(layer->previewShield()));
    // The shield has to fill the whole window, or part of the content would show around it.
    EXPECT_EQ(layer->previewShield()->geometry(), window.rect());
    EXPECT_EQ(layer->previewShield()->accessibleName(), QStringLiteral("Tessaly content hidden"));
    lifecycle.setPhaseForTesting(Phase::active);
    settle();
    EXPECT_FALSE(shown(layer->previewShield()));

    service.setHidePreviewInSwitcher(false);
    lifecycle.setPhaseForTesting(Phase::background);
    settle();
    EXPECT_FALSE(shown(layer->previewShield()));
    // Back in use before the lock is turned on, so the steps below start from an unlocked, active
    // window.
    lifecycle.setPhaseForTesting(Phase::active);

    ASSERT_TRUE(setPasscode(QStringLiteral("1234")));
    service.setAppLockEnabled(true);
    lifecycle.setPhaseForTesting(Phase::inactive);
    lifecycle.setPhaseForTesting(Phase::active);
    // Going inactive and back must leave the lock open; the background phase that follows is what
    // closes it.
    EXPECT_FALSE(service.isAppLocked()) << "a switch to another window does not lock";
    lifecycle.setPhaseForTesting(Phase::background);
    settle();
    EXPECT_TRUE(service.isAppLocked());
    EXPECT_TRUE(shown(layer->lockView()));
}

// A window still being built, or just shown, is "in the background" until the phase is
// looked at again: it has no preview to hide, so no shield is made for it (its start would
// pay for one, and its first frame would be the shield); once shown, leaving covers it.
TEST_F(Screen, aWindowNotShownYetGetsNoShieldUntilItLeavesAfterShowing) {
    QWidget later;
    later.resize(400, 300);
    lifecycle.setPhaseForTesting(Phase::background);
    auto* early = new TSLockScreenModifier(&later, service, lifecycle, capture);
    settle();
    EXPECT_EQ(early->previewShield(), nullptr);
    later.show();
    later.resize(500, 350);  // as the application's window takes its first frame's size while it shows
    settle();
    EXPECT_EQ(early->previewShield(), nullptr) << "shown while the phase is still the one before the show";
    lifecycle.setPhaseForTesting(Phase::active);
    settle();
    EXPECT_EQ(early->previewShield(), nullptr);
    lifecycle.setPhaseForTesting(Phase::background);
    settle();
    EXPECT_TRUE(shown(early->previewShield()));
    // The shield takes the window's present size, 500 by 350, and not the 400 by 300 it had when
    // the layer was built.
    EXPECT_EQ(early->previewShield()->geometry(), later.rect());
}

TEST_F(Screen, captureShieldAndScreenshotBanner) {
    capture.setCapturedForTesting(true);
    settle();
    ASSERT_TRUE(shown(layer->captureShield()));
    EXPECT_EQ(layer->captureShield()->accessibleName(), TSLockScreenModifier::captureMessage());
    layer->captureShield()->findChild<QPushButton*>(QStringLiteral("showAnyway"))->click();
    EXPECT_FALSE(shown(layer->captureShield()));
    // "Show anyway" holds for the running capture only: once it ends, the next one brings the
    // shield back.
    capture.setCapturedForTesting(false);
    capture.setCapturedForTesting(true);
    EXPECT_TRUE(shown(layer->captureShield())) << "a new capture covers it again";

    capture.raiseScreenshotForTesting();
    EXPECT_TRUE(shown(layer->screenshotBanner()));
    EXPECT_TRUE(ts::test::waitUntil([&] { return !layer->screenshotBanner()->isVisible(); }, 5000));

    service.setScreenshotProtection(false);
    capture.raiseScreenshotForTesting();
    EXPECT_FALSE(shown(layer->screenshotBanner()));
    // The capture is still running here, so turning the protection off must also take down a
    // shield that is already up.
    EXPECT_FALSE(shown(layer->captureShield()));
}

TEST_F(Screen, sheetsOfTheWindowWaitBehindTheLock) {
    auto* sheet = new QDialog(&window);
    sheet->open();
    settle();
    ASSERT_TRUE(setPasscode(QStringLiteral("1234")));
    service.setAppLockEnabled(true);
    service.lock();
    settle();
    // Opened before the lock, so it has to be hidden; the second dialog is shown during the lock
    // and has to be held back.
    EXPECT_FALSE(sheet->isVisible());
    auto* later = new QDialog(&window);
    later->show();
    settle();
    EXPECT_FALSE(later->isVisible()) << "a sheet opened while locked waits too";
    // Unlocks through the service and not through the entry sheet: both dialogs must come back by
    // themselves whichever way the lock opens.
    ASSERT_TRUE(ts::test::run(service.verify(QStringLiteral("1234"))).ok());
    settle();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(later->isVisible());
}

TEST_F(Screen, setupNeedsTwoMatchingEntriesAndCancelLeavesTheLockOff) {
    TSSecuritySettingsView settings(service);
    // The settings view is never shown in this test, so visibility is asked relative to it.
    EXPECT_FALSE(settings.findChild<QComboBox*>(QStringLiteral("autoLock"))->isVisibleTo(&settings));
    settings.findChild<QCheckBox*>(QStringLiteral("enableAppLock"))->click();
    TSPasscodeSetupView* setup = settings.passcodeSetup();
    ASSERT_TRUE(setup);
    type(setup, QStringLiteral("1234"));
    EXPECT_EQ(setup->titleText(), QStringLiteral("Confirm Passcode"));
    // The same digits in another order do not match. Both entries are dropped and the sheet goes
    // back to its first step, so a slip in the first entry can be corrected too.
    type(setup, QStringLiteral("1243"));
    EXPECT_EQ(setup->titleText(), QStringLiteral("Set New Passcode"));
    EXPECT_EQ(setup->errorText(), QStringLiteral("Passcodes don't match. Try again."));
    type(setup, QStringLiteral("1"));
    EXPECT_TRUE(setup->errorText().isEmpty());
    setup->findChild<QPushButton*>(QStringLiteral("setupCancel"))->click();
    settle();
    EXPECT_FALSE(service.appLockEnabled());
    // The click had ticked the box before the passcode was chosen, so cancelling has to untick it
    // again.
    EXPECT_FALSE(settings.findChild<QCheckBox*>(QStringLiteral("enableAppLock"))->isChecked());
    EXPECT_EQ(service.passcodeStatus().state, TSAppLockService::PasscodeState::notSet);
}

TEST_F(Screen, aRefusedSaveKeepsTheSetupOpenWithTheReason) {
    TSPasscodeSetupView setup(service);
    backend->setFailing(true);
    // Four digits typed twice: they match, so the eighth digit starts the save that the backend
    // refuses.
    type(&setup, QStringLiteral("55555555"));
    EXPECT_FALSE(setup.errorText().isEmpty());
    EXPECT_FALSE(setup.entry().isFinished());
    // A dialog that has not finished also reports Rejected, so this shows that the setup was not
    // accepted, not that it closed.
    EXPECT_EQ(setup.result(), QDialog::Rejected);
}

TEST_F(Screen, removingThePasscodeAsksFirstAndTurnsTheLockOff) {
    enableLockWithPasscode(QStringLiteral("9876"));
    // A second view, built after the passcode was stored, so its controls come from the service's
    // state and not from earlier clicks.
    TSSecuritySettingsView settings(service);
    settings.show();
    settle();
    EXPECT_TRUE(settings.findChild<QComboBox*>(QStringLiteral("autoLock"))->isVisible());
    EXPECT_FALSE(settings.findChild<QPushButton*>(QStringLiteral("setPasscode"))->isVisible());

    settings.findChild<QPushButton*>(QStringLiteral("removePasscode"))->click();
    ASSERT_TRUE(settings.removeConfirmation());
    settings.removeConfirmation()->findChild<QPushButton*>(QStringLiteral("cancelRemove"))->click();
    settle();
    // Cancelling the question keeps the passcode; only the second round, which confirms, removes
    // it and turns the lock off with it.
    EXPECT_TRUE(service.passcodeStatus().isSet());

    settings.findChild<QPushButton*>(QStringLiteral("removePasscode"))->click();
    settings.removeConfirmation()->findChild<QPushButton*>(QStringLiteral("confirmRemove"))->click();
    settle();
    EXPECT_FALSE(service.passcodeStatus().isSet());
    EXPECT_FALSE(service.appLockEnabled());
    EXPECT_TRUE(settings.findChild<QPushButton*>(QStringLiteral("setPasscode"))->isVisible());

    // Every interval choice is stored at once.
    service.setAppLockEnabled(true);
    auto* autoLock = settings.findChild<QComboBox*>(QStringLiteral("autoLock"));
    autoLock->setCurrentIndex(3);
    // Setting the index from code does not emit activated, which Qt sends for a user's choice, so
    // it is raised by hand. Index 3 is stored by its label, "5 Minutes".
    Q_EMIT autoLock->activated(3);
    EXPECT_EQ(preferences.stringValue(QStringLiteral("ts_auto_lock_interval")), QStringLiteral("5 Minutes"));
}

// The lock covers the content, its passcode sheet takes the digits typed; pictures of both
// and of the security settings, to look at.
TEST_F(Screen, lockingCoversTheContentAndThePasscodeSheetTakesTheDigits) {
    enableLockWithPasscode(QStringLiteral("2580"));
    TSSecuritySettingsView settings(service);
    settings.resize(560, 640);
    settings.show();
    settle();
    EXPECT_TRUE(settings.findChild<QPushButton*>(QStringLiteral("removePasscode"))->isVisible());
    // Taken before the lock closes, so the picture shows the settings with a passcode set.
    ts::test::saveScreenshot(settings, QStringLiteral("security-settings"));
    service.lock();
    settle();
    ASSERT_TRUE(shown(layer->lockView()));
    EXPECT_FALSE(content->isEnabled());
    ts::test::saveScreenshot(window, QStringLiteral("lock-screen"));
    layer->lockView()->findChild<QPushButton*>(QStringLiteral("usePasscode"))->click();
    TSPasscodeUnlockView* entry = layer->lockView()->passcodeEntry();
    ASSERT_TRUE(shown(entry));
    type(entry, QStringLiteral("1"));
    settle();
    // One digit is held and not checked: neither an error nor an unlock may follow before the
    // fourth.
    EXPECT_EQ(entry->entry().passcode(), QStringLiteral("1"));
    EXPECT_TRUE(entry->errorText().isEmpty());
    EXPECT_TRUE(shown(layer->lockView())) << "one digit opens nothing";
    ts::test::saveScreenshot(*entry, QStringLiteral("lock-passcode-entry"));
}

}  // namespace
