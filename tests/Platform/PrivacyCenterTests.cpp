// The privacy centre driven through its named controls: the defaults of a fresh
// installation, each switch bound to its key, and the three data actions.
#include "System/Calendar/CalendarStore.h"
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneAITransport.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/Platform/Screens/PrivacyCenterView.h"
#include "Tessaly/Platform/Screens/TSSecuritySettingsView.h"
#include "Tessaly/Platform/TSAppLockService.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>

namespace privacy_centre_tests {

// GoogleTest builds a new fixture for each test. Members are initialised in declaration order and
// destroyed in reverse, so prefs and keychain must stay above the objects that are constructed
// from them.
struct Centre : testing::Test {
    QString prefsPath = QDir(ts::test::homeFolder()).filePath(QStringLiteral("privacy-prefs.json"));
    ts::Preferences prefs{prefsPath};
    std::shared_ptr<ts::MemoryKeychainBackend> backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain{backend};
    TSAppLockService lock{prefs, keychain, QStringLiteral("test.privacy"), {}, 1000};
    CorvaneAISettings ai{prefs};
    CorvaneModelCatalog catalog{prefs, std::make_unique<CorvaneNetworkTransport>()};
    LLMSettingsManager llm{ai, catalog, prefs};
    // Journal of the callbacks the view ran, in order and with their arguments. Tests compare it
    // as a whole, so a call too many fails just like a missing one.
    QStringList calls;

    // The callbacks capture the fixture, so a view built from them must not outlive it. The
    // calendar and widgetsInstalled are not set here; tests that need them fill them in on the
    // returned copy.
    PrivacyCenterActions actions() {
        PrivacyCenterActions a;
        a.refreshIntelligenceHub = [this] { calls << QStringLiteral("hub"); };
        // QString::arg writes a bool as a number, so a forced refresh is logged as "index(1)" and
        // an unforced one as "index(0)".
        a.refreshSearchIndex = [this](bool force) { calls << QStringLiteral("index(%1)").arg(force); };
        a.removeSearchIndex = [this] { calls << QStringLiteral("removeIndex"); };
        a.eraseConnections = [this] { calls << QStringLiteral("eraseConnections"); };
        // Stands in for the real erasure by emptying the same preferences the view shows. The flag
        // has to be set after removeAll(), which would otherwise wipe it as well.
        a.eraseAllData = [this](bool keep) {
            calls << QStringLiteral("eraseAll(%1)").arg(keep);
            prefs.removeAll();
            if (keep) prefs.set(QStringLiteral("corvane.eraseOnNextLaunch"), true);
        };
        a.clearUsageLogs = [this] { calls << QStringLiteral("clearUsage"); };
        return a;
    }
    // Each call builds a separate view over the same stores, so a test can change a stored value
    // and see what a newly opened screen makes of it.
    std::unique_ptr<PrivacyCenterView> make() {
        return std::make_unique<PrivacyCenterView>(lock, llm, ai, prefs, actions());
    }
    // The preferences file has the same path in each test, so keys left by an earlier one are
    // removed before the body runs.
    void SetUp() override { prefs.removeAll(); }
};

// Finds a switch by its object name at any depth below the view. The name is printed with the
// failure because callers also look up switches in loops.
QCheckBox* box(QWidget& view, const char* name) {
    auto* found = view.findChild<QCheckBox*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Handling one event can post another, so a single pass may leave work behind. Three passes let
// dialogs close and layouts finish without waiting on a clock.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

TEST_F(Centre, aFreshInstallationShowsTheDefaultsAndWritesNone) {
    auto view = make();
    const std::pair<const char*, bool> expected[] = {
        {"hideInAppSwitcher", true}, {"hideWhileRecording", true}, {"allowCloudAI", false},
        {"maskCloudAI", true},       {"keepAIOnDevice", false},    {"hideNotificationDetails", false},
        {"protectClipboard", true},  {"widgetDetails", true},      {"showInSearch", true},
        {"optIn.DeepSeek", false},
    };
    for (const auto& [name, on] : expected) EXPECT_EQ(box(*view, name)->isChecked(), on) << name;
    // The switches that show on must get that from a fallback at read time: if opening the screen
    // stored the defaults, the keys would be listed here.
    EXPECT_TRUE(prefs.keys().isEmpty()) << prefs.keys().join(u',').toStdString();
    EXPECT_TRUE(calls.isEmpty()) << "opening the screen refreshes nothing";
    EXPECT_FALSE(view->status());
}

TEST_F(Centre, eachSwitchWritesItsKeyAndFollowsChangesMadeElsewhere) {
    auto view = make();
    // Says which object makes the outside change. Keys of the lock and of the AI settings are
    // changed through their owner's setter, the rest directly in the preferences.
    enum class Owner { preferences, lock, aiSettings };
    struct Case {
        const char* name;
        const char* key;
        bool after;  // the stored value after one click from the default
        Owner owner;
    };
    // Each "after" is the opposite of the default checked in the test above: maskCloudAI starts
    // on, so one click stores false. Control names and keys can differ, as with showInSearch and
    // privacy.spotlight.
    const Case cases[] = {
        {"maskCloudAI", "privacy.maskCloudAI", false, Owner::preferences},
        {"hideNotificationDetails", "privacy.hideNotificationDetails", true, Owner::preferences},
        {"protectClipboard", "privacy.protectClipboard", false, Owner::preferences},
        {"widgetDetails", "privacy.widgetDetails", false, Owner::preferences},
        {"showInSearch", "privacy.spotlight", false, Owner::preferences},
        {"keepAIOnDevice", "corvane.ai.privateOnly", true, Owner::aiSettings},
        {"hideInAppSwitcher", "ts_hide_preview", false, Owner::lock},
        {"hideWhileRecording", "ts_screenshot_protection", false, Owner::lock},
    };
    // One round clicks the switch, checks the stored value, then lets the owner put the opposite
    // back. Each setting therefore ends at its default value, now stored explicitly.
    for (const Case& c : cases) {
        box(*view, c.name)->click();
        EXPECT_EQ(prefs.boolValue(QString::fromLatin1(c.key)), c.after) << c.name;
        // A change made elsewhere, by the key's owner, shows at once.
        const QByteArray key(c.key);
        switch (c.owner) {
        case Owner::preferences: prefs.set(QString::fromLatin1(c.key), !c.after); break;
        case Owner::aiSettings: llm.setPrivateProcessing(!c.after); break;
        case Owner::lock:
            // The lock owns two keys, so the key picks the setter. Comparing through QByteArray
            // compares the characters; two plain char pointers would compare addresses.
            if (key == "ts_hide_preview")
                lock.setHidePreviewInSwitcher(!c.after);
            else
                lock.setScreenshotProtection(!c.after);
            break;
        }
        // No events are processed between the change and this check, so the view has to follow
        // within the owner's own call.
        EXPECT_EQ(box(*view, c.name)->isChecked(), !c.after) << c.name;
    }

    // Only a change of widget details refreshes the hub; the search switch re-indexes or removes.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("hub"), QStringLiteral("removeIndex")}));
    // The loop left the search switch on, so the first click turns it off and removes the index,
    // and the second turns it on and rebuilds it with force. The loop's own changes from outside
    // added no entries to the journal.
    box(*view, "showInSearch")->click();
    box(*view, "showInSearch")->click();
    // mid(2) skips the two entries the loop produced.
    EXPECT_EQ(calls.mid(2), (QStringList{QStringLiteral("removeIndex"), QStringLiteral("index(1)")}));

    // A value that is no Bool shows the search switch on.
    prefs.set(QStringLiteral("privacy.spotlight"), QStringLiteral("yes"));
    EXPECT_TRUE(box(*view, "showInSearch")->isChecked());

    // This switch is checked through the settings object instead of a key, which is why it is not
    // in the table above.
    box(*view, "optIn.DeepSeek")->click();
    EXPECT_TRUE(ai.isOptedIn(CorvaneProvider::deepSeek));
    ai.setOptIn(CorvaneProvider::deepSeek, false);
    EXPECT_FALSE(box(*view, "optIn.DeepSeek")->isChecked());
}

TEST_F(Centre, cloudPermissionIsReadOnceAndOffStoresFalse) {
    auto view = make();
    QCheckBox* allow = box(*view, "allowCloudAI");
    allow->click();
    EXPECT_EQ(prefs.boolValue(QStringLiteral("privacy.cloudAIConsent")), true);
    // Switching off has to store false and not just remove the key, so that a refusal can be told
    // from a question never answered.
    allow->click();
    EXPECT_EQ(prefs.boolValue(QStringLiteral("privacy.cloudAIConsent")), false) << "no longer never asked";

    // Written past the first view, so the check needs a second one that reads the value as it is
    // built.
    prefs.set(QStringLiteral("privacy.cloudAIConsent"), true);
    auto second = make();
    EXPECT_TRUE(box(*second, "allowCloudAI")->isChecked());
    // Text that merely spells "true" does not count as consent. Here a value of the wrong type
    // means off, while for the search switch it means on.
    prefs.set(QStringLiteral("privacy.cloudAIConsent"), QStringLiteral("true"));
    // The temporary view lives until the end of the full expression, so the check box is still
    // valid when isChecked() runs.
    EXPECT_FALSE(box(*make(), "allowCloudAI")->isChecked()) << "only a stored Bool counts";
}

TEST_F(Centre, actionsAskFirstExceptClearingTheUsageLog) {
    auto view = make();
    view->show();

    // Two clicks with nothing in between give two entries, which shows that no confirmation holds
    // the second one up.
    view->findChild<QPushButton*>(QStringLiteral("clearAIUsageLog"))->click();
    view->findChild<QPushButton*>(QStringLiteral("clearAIUsageLog"))->click();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("clearUsage"), QStringLiteral("clearUsage")}));
    EXPECT_EQ(view->status(), QStringLiteral("AI usage log cleared."));

    // Cancelling a confirmation changes nothing.
    view->findChild<QPushButton*>(QStringLiteral("disconnectEmail"))->click();
    // click() returns while the confirmation is still open, so the test can reach its buttons. A
    // dialog that blocked inside the click would never let it get here.
    ASSERT_TRUE(view->eraseConfirmation());
    view->eraseConfirmation()->findChild<QPushButton*>(QStringLiteral("cancelAction"))->click();
    // Lets the cancelled dialog finish closing before the same button opens the next one.
    settle();
    // Still the two entries from clearing the usage log.
    EXPECT_EQ(calls.size(), 2);
    view->findChild<QPushButton*>(QStringLiteral("disconnectEmail"))->click();
    view->eraseConfirmation()->findChild<QPushButton*>(QStringLiteral("confirmAction"))->click();
    settle();
    EXPECT_EQ(calls.last(), QStringLiteral("eraseConnections"));
    EXPECT_EQ(view->status(), QStringLiteral("Email disconnected and social data deleted."));

    // Remembered because the erasure empties the preferences under the open view. The switch was
    // not touched in this test, so it must look the same when its key is missing.
    const bool maskShown = box(*view, "maskCloudAI")->isChecked();
    view->findChild<QPushButton*>(QStringLiteral("deleteAllData"))->click();
    ASSERT_TRUE(view->deleteAllConfirmation());
    view->deleteAllConfirmation()->findChild<QPushButton*>(QStringLiteral("confirmAction"))->click();
    settle();
    // The view passes true for keep, which makes the callback set the flag checked next.
    EXPECT_EQ(calls.last(), QStringLiteral("eraseAll(1)"));
    EXPECT_EQ(prefs.boolValue(QStringLiteral("corvane.eraseOnNextLaunch")), true) << "the next launch erases again";
    ASSERT_TRUE(view->deletedAllAlert());
    EXPECT_TRUE(view->deletedAllAlert()->isVisible());
    EXPECT_EQ(box(*view, "maskCloudAI")->isChecked(), maskShown);
}

TEST_F(Centre, theSecuritySettingsOpenFromTheCentre) {
    auto view = make();
    view->show();
    view->findChild<QPushButton*>(QStringLiteral("openSecuritySettings"))->click();
    ASSERT_TRUE(view->securitySettings());
    EXPECT_TRUE(view->securitySettings()->isVisible());
    // A change there shows here.
    view->securitySettings()->findChild<QCheckBox*>(QStringLiteral("hidePreviewInSwitcher"))->click();
    EXPECT_FALSE(lock.hidePreviewInSwitcher());
    EXPECT_FALSE(box(*view, "hideInAppSwitcher")->isChecked());
}

// Calendar access is shown, granted and revoked here; a question dismissed elsewhere
// still reads "Not asked yet".
TEST_F(Centre, calendarAccessIsShownGrantedAndRevoked) {
    // Declared before the view, which is given a pointer to it, so that the calendar is destroyed
    // after the view.
    ts::calendar::CalendarStore calendar(QDir(ts::test::homeFolder()).filePath(QStringLiteral("Calendars")), prefs);
    PrivacyCenterActions withCalendar = actions();
    withCalendar.calendar = &calendar;
    PrivacyCenterView view(lock, llm, ai, prefs, withCalendar);
    // Reads the text anew at each call. "events" gives the label name
    // "calendarAccessState.events".
    const auto state = [&view](const char* type) {
        return view.findChild<QLabel*>(QStringLiteral("calendarAccessState.") + QLatin1String(type))->text();
    };
    using ts::calendar::AuthorizationStatus;
    using ts::calendar::EntityType;
    EXPECT_EQ(state("events"), QStringLiteral("Not asked yet"));
    EXPECT_FALSE(box(view, "calendarAccess.events")->isChecked());

    // From the unasked state one click grants full access. The next click leads to denied, not
    // back to unasked.
    box(view, "calendarAccess.events")->click();
    EXPECT_EQ(calendar.authorizationStatus(EntityType::event), AuthorizationStatus::fullAccess);
    EXPECT_EQ(state("events"), QStringLiteral("Allowed"));
    box(view, "calendarAccess.events")->click();
    EXPECT_EQ(calendar.authorizationStatus(EntityType::event), AuthorizationStatus::denied);
    EXPECT_EQ(state("events"), QStringLiteral("Not allowed"));
    // The two kinds of entry are kept apart: granting and revoking events leaves reminders
    // unasked.
    EXPECT_EQ(calendar.authorizationStatus(EntityType::reminder), AuthorizationStatus::notDetermined);

    // An answer given elsewhere (the question itself) shows at once.
    calendar.setAuthorizationStatus(EntityType::reminder, AuthorizationStatus::fullAccess);
    EXPECT_TRUE(box(view, "calendarAccess.reminders")->isChecked());
    EXPECT_EQ(state("reminders"), QStringLiteral("Allowed"));
}

// No phone wording: no widget switch before a widget exists, and the data key is named
// where it really is.
TEST_F(Centre, widgetsShowOnlyOnceInstalledAndTheKeyIsWhereTheRecordSays) {
    // isVisibleTo() tells whether a label would show if the view were shown, so this also works on
    // a view that never was; isVisible() would be false for all of them. Group titles are
    // collected whether visible or not.
    const auto texts = [](QWidget& view) {
        QStringList all;
        for (const QLabel* label : view.findChildren<QLabel*>())
            if (label->isVisibleTo(&view)) all << label->text();
        for (const QGroupBox* group : view.findChildren<QGroupBox*>()) all << group->title();
        return all.join(u'\n');
    };
    auto view = make();
    EXPECT_FALSE(box(*view, "widgetDetails")->isVisibleTo(view.get()));
    EXPECT_FALSE(texts(*view).contains(QStringLiteral("Widgets")));
    EXPECT_FALSE(texts(*view).contains(QStringLiteral("App Switcher")));
    EXPECT_EQ(box(*view, "hideInAppSwitcher")->text(), QStringLiteral("Hide When Minimised"));
    PrivacyCenterActions installed = actions();
    // Without this callback the view treats widgets as not installed, as the checks above show.
    installed.widgetsInstalled = [] { return true; };
    PrivacyCenterView withWidgets(lock, llm, ai, prefs, installed);
    EXPECT_TRUE(box(withWidgets, "widgetDetails")->isVisibleTo(&withWidgets));

    const auto dataKeyRow = [](QWidget& v) { return v.findChild<QLabel*>(QStringLiteral("dataRow.lock.doc"))->text(); };
    // The record is written before the view is built, and the second record below gets a view of
    // its own, so each text is read from a screen that opened with that record in place.
    prefs.set(ts::FileProtection::recordKey(), QStringLiteral("file"));
    auto file = make();
    EXPECT_TRUE(dataKeyRow(*file).contains(QStringLiteral("a private file in Tessaly's data folder")));
    EXPECT_FALSE(dataKeyRow(*file).contains(QStringLiteral("keyring:")));
    EXPECT_FALSE(
        file->findChild<QLabel*>(QStringLiteral("dataRow.key.fill"))->text().contains(QStringLiteral("keyring")));
    prefs.set(ts::FileProtection::recordKey(), QStringLiteral("secret-service"));
    EXPECT_TRUE(dataKeyRow(*make()).contains(QStringLiteral("a key kept in your keyring: unreadable without it")));
}

}  // namespace privacy_centre_tests

namespace privacy_centre_tests {
// Shown whole at a common width: nothing scrolls sideways, and showing it writes no
// default and refreshes nothing.
TEST_F(Centre, shownWholeItFitsItsWidthAndWritesNothing) {
    auto view = make();
    // Sized before it is shown, so that the first layout already uses this width.
    view->resize(640, 1400);
    view->show();
    settle();
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    // A hidden scroll bar alone proves little, since a scroll bar policy can hide it while content
    // is cut off. The content's minimum width must therefore fit the viewport too.
    EXPECT_LE(view->widget()->minimumSizeHint().width(), view->viewport()->width());
    EXPECT_TRUE(prefs.keys().isEmpty()) << prefs.keys().join(u',').toStdString();
    EXPECT_TRUE(calls.isEmpty()) << calls.join(u',').toStdString();
    // Takes the inner widget and not the viewport, so the picture also holds what lies below the
    // visible part.
    ts::test::saveScreenshot(*view->widget(), QStringLiteral("privacy-center"));
}
}  // namespace privacy_centre_tests
