/*
 * Types into the profile editor's real input widgets, found by object name, and checks what
 * reaches ProfileManager, its store and the AppHooks call log. The two editor tests each build a
 * manager over their own protected store, so they leave the shared profile alone. The button test
 * works on ProfileManager::shared() instead, because that is the profile the button follows.
 */
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/Screens/Placeholders.h"
#include "Tessaly/App/Screens/ProfileEditorView.h"
#include "Tessaly/Design/UserProfile.h"
#include "tests/Design/StoreFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

// Every change is stored at once; closing without "Done" keeps it; only "Done" records
// the profile-updated event.
TEST(ProfileEditorView, EachChangeIsStoredAndDoneRecordsTheEvent) {
    design_test::ProtectedStore s;
    ProfileManager profile(s.store);
    AppHooks hooks;
    {
        auto* editor = new ProfileEditorView(profile, hooks);
        QTest::keyClicks(editor->findChild<QLineEdit*>(QStringLiteral("profile.firstName")), QStringLiteral("grace"));
        QTest::keyClicks(editor->findChild<QLineEdit*>(QStringLiteral("profile.lastName")), QStringLiteral("hopper"));
        auto* stage = editor->findChild<QComboBox*>(QStringLiteral("profile.careerStage"));
        // QComboBox emits `activated` only for a choice made by the user, so setCurrentIndex()
        // alone would not stand for one. The signal is emitted by hand with index 7, which must
        // map to CareerStage::freelancer.
        Q_EMIT stage->activated(7);
        auto* years = editor->findChild<QSpinBox*>(QStringLiteral("profile.yearsOfExperience"));
        years->stepDown();  // at 0 nothing happens
        EXPECT_EQ(profile.profile().yearsOfExperience, 0);
        // Jumping to 50 puts the box at its upper limit. If the limit were higher, the stepUp()
        // would store 51 and the check for 50 below would fail.
        years->setValue(50);
        years->stepUp();  // at 50 nothing happens
        editor->findChild<QPlainTextEdit*>(QStringLiteral("profile.summary"))
            ->setPlainText(QStringLiteral("Compilers"));
        editor->reject();  // closed without "Done"
    }
    EXPECT_EQ(profile.profile().firstName, QStringLiteral("grace"));
    // The names were typed in lower case: "grace" stays as typed in the profile, while the
    // initials come out as "GH".
    EXPECT_EQ(profile.profile().initials(), QStringLiteral("GH"));
    EXPECT_EQ(profile.profile().careerStage, CareerStage::freelancer);
    EXPECT_EQ(profile.profile().yearsOfExperience, 50);
    EXPECT_EQ(profile.profile().summary, QStringLiteral("Compilers"));
    EXPECT_FALSE(hooks.callLog().contains(step::trackProfileUpdated));
    // Decoding the raw bytes from the store shows that the changes were written, not just held by
    // the manager in memory.
    const auto stored = ts::json::decode<UserProfile>(*s.store.data(ProfileManager::key));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, profile.profile());

    auto* editor = new ProfileEditorView(profile, hooks);
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("profile.firstName"))->text(), QStringLiteral("grace"));
    editor->findChild<QPushButton*>(QStringLiteral("profileDone"))->click();
    // The whole log is compared, so Done must record exactly one event, even though nothing was
    // edited in this second editor.
    EXPECT_EQ(hooks.callLog(), QStringList{step::trackProfileUpdated});
}

// The sidebar's profile button shows the shared profile's initials, or the person symbol.
TEST(ProfileSettingsButton, ShowsTheInitialsOfTheSharedProfile) {
    // The button is built before the profile changes, so its badge has to follow later updates and
    // not just read the names once.
    ProfileSettingsButton button({});
    ProfileManager::shared().update([](UserProfile& p) {
        p.firstName.clear();
        p.lastName.clear();
    });
    EXPECT_EQ(button.badgeText(), QString());
    ProfileManager::shared().update([](UserProfile& p) {
        p.firstName = QStringLiteral("ada");
        p.lastName = QStringLiteral("lovelace");
    });
    EXPECT_EQ(button.badgeText(), QStringLiteral("AL"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Profile and Settings"));
}

// Shown at its own size, the editor keeps what was typed and nothing scrolls sideways.
TEST(ProfileEditorView, ShownAtItsOwnSizeItKeepsTheTypedNameAndFitsItsWidth) {
    design_test::ProtectedStore s;
    ProfileManager profile(s.store);
    AppHooks hooks;
    auto* editor = new ProfileEditorView(profile, hooks);
    QTest::keyClicks(editor->findChild<QLineEdit*>(QStringLiteral("profile.firstName")), QStringLiteral("Grace"));
    QTest::keyClicks(editor->findChild<QLineEdit*>(QStringLiteral("profile.lastName")), QStringLiteral("Hopper"));
    editor->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("profile.firstName"))->text(), QStringLiteral("Grace"));
    EXPECT_EQ(editor->findChild<QLineEdit*>(QStringLiteral("profile.lastName"))->text(), QStringLiteral("Hopper"));
    EXPECT_EQ(profile.profile().initials(), QStringLiteral("GH"));
    auto* scroll = editor->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    // A hidden scroll bar could also mean that the content is cut off, so the content's least
    // width is compared with the viewport too.
    EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width());
    ts::test::saveScreenshot(*editor, QStringLiteral("profile-editor"));
    delete editor;
}
