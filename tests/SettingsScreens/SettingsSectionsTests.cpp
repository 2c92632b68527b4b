// The settings screen's sections driven through their named controls: appearance,
// accessibility, format and display, the feature preferences, notifications, security
// and documents, the audit switch, and the about rows; with a picture of each.
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Platform/AppVersion.h"
#include "Tessaly/Platform/MakerInfo.h"
#include "Tessaly/Platform/PasscodeEntry.h"
#include "Tessaly/Platform/Screens/ExportPasswordSheet.h"
#include "Tessaly/Platform/Screens/TSPasscodeSetupView.h"
#include "Tessaly/Settings/Screens/TSAuditLogView.h"
#include "Tessaly/Settings/Screens/TSSettingsRows.h"
#include "Tessaly/Settings/SettingsPreferences.h"
#include "tests/SettingsScreens/SettingsScreenFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace settings_screen_test {

struct Sections : Screen {
    // Declared in the derived fixture, so the screen is destroyed before the stores in the base
    // that it works on. Tests that need other presenters or services fill this member themselves
    // instead of calling open().
    std::unique_ptr<TSSettingsTabView> view;
    // The screen with SECTION open (on its page).
    TSSettingsTabView& open(SettingsSection section) {
        view = make();
        view->show();
        view->openSection(section);
        settle();
        return *view;
    }
    // Looks in the current view, so open() or an assignment to view has to come first; the same
    // holds for picker(), chips() and shown().
    QCheckBox* box(const char* name) { return named<QCheckBox>(*view, QString::fromLatin1(name)); }
    QComboBox* picker(const char* name) { return named<QComboBox>(*view, QString::fromLatin1(name)); }
    QStringList chips() const {
        QStringList out;
        // Takes the labels in widget tree order, hidden ones included, so the comparisons below
        // check the order of the chips as well as their texts.
        for (auto* chip : view->findChildren<QLabel*>(QStringLiteral("chip"))) out << chip->text();
        return out;
    }
    bool shown(const char* name) const {
        auto* w = view->findChild<QWidget*>(QString::fromLatin1(name));
        // isVisibleTo() asks whether the widget would show if the view did, so a hidden parent in
        // between counts as hidden. A widget that does not exist gives false too, the same answer
        // as a hidden one.
        return w && w->isVisibleTo(view.get());
    }
};

TEST_F(Sections, AppearanceMarksOneSwatchAndMonospacedReachesTheRows) {
    open(SettingsSection::appearance);
    EXPECT_EQ(picker("appTheme")->currentText(), QStringLiteral("System"));
    EXPECT_EQ(picker("fontStyle")->currentText(), QStringLiteral("System"));
    // Returns the names instead of a count, so that one comparison proves both that a single
    // swatch is marked and which one it is.
    const auto checkedSwatches = [this] {
        QStringList out;
        for (const auto& accent : TSThemeManager::accentColors())
            if (named(*view, QStringLiteral("accent.") + accent.name)->isChecked()) out << accent.name;
        return out;
    };
    EXPECT_EQ(checkedSwatches(), QStringList{QStringLiteral("Indigo")});
    // Teal comes twice on purpose of the check: a second click on the marked swatch must leave it
    // marked and stored, not switch it off. Red then has to take the mark away from Teal.
    for (const char* name : {"Teal", "Teal", "Red"}) {
        named(*view, QStringLiteral("accent.") + QString::fromLatin1(name))->click();
        EXPECT_EQ(checkedSwatches(), QStringList{QString::fromLatin1(name)});
        EXPECT_EQ(s.preferences.stringValue(QStringLiteral("ts_accent_color")), QString::fromLatin1(name));
    }
    // The name is set on the manager, not through a control, and belongs to no swatch. The open
    // screen has to follow the change and drop the mark from Red without marking another.
    s.theme.setAccentColorName(QStringLiteral("Mauve"));
    EXPECT_TRUE(checkedSwatches().isEmpty());

    picker("appTheme")->setCurrentIndex(2);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex(), so the test
    // emits it by hand. Without this line the picker would show Dark while nothing had been told
    // to store it. The other pickers below are driven in the same two steps.
    Q_EMIT picker("appTheme")->activated(2);
    EXPECT_EQ(s.preferences.stringValue(QStringLiteral("ts_app_theme")), QStringLiteral("Dark"));
    picker("fontStyle")->setCurrentIndex(3);
    Q_EMIT picker("fontStyle")->activated(3);
    EXPECT_EQ(s.preferences.stringValue(QStringLiteral("ts_font_style")), QStringLiteral("Monospaced"));
    auto* row = named<TSSettingsRow>(*view, QStringLiteral("moreSettings"));
    // QFontInfo describes the font that was really matched, not the one requested, so the check
    // fails if the system answers the monospaced request with a proportional font.
    EXPECT_TRUE(QFontInfo(row->titleFont()).fixedPitch());
    EXPECT_TRUE(QFontInfo(row->subtitleFont()).fixedPitch());

    // Magnification starts on at 1.15. With it off, 1.5 is the one factor left, so the caption
    // takes at least 10 × 1.5 = 15 and the whole swatch at least 32 + 15 = 47.
    s.accessibility.setMagnifyEnabled(false);
    s.display.setBaseFontScale(1.5);
    auto* swatch = view->findChild<QAbstractButton*>(QStringLiteral("accent.Blue"));
    ts::test::saveScreenshot(*view, QStringLiteral("settings-appearance"));
    // The caption follows the font scale (10 × 1.5); the circles stay 32 points.
    EXPECT_GE(swatch->sizeHint().height(), 32 + 15);
}

TEST_F(Sections, AccessibilityRowsPresetsChipsAndReset) {
    open(SettingsSection::accessibility);
    EXPECT_TRUE(shown("accessibilityFooter"));
    // The first launch: on at 1.15.
    EXPECT_TRUE(box("magnifyEnabled")->isChecked());
    EXPECT_TRUE(shown("magnificationRows"));
    EXPECT_TRUE(named(*view, QStringLiteral("preset.medium"))->isChecked());
    EXPECT_EQ(named<QLabel>(*view, QStringLiteral("magnifyLevel.value"))->text(), QStringLiteral("15%"));
    EXPECT_EQ(chips(), QStringList{QStringLiteral("Magnify +15%")});
    ts::test::saveScreenshot(*view, QStringLiteral("settings-accessibility"));

    // The capsule shows the part above 1.0 as a percentage, so 1.75 reads 75%. The level 1.2 lies
    // between presets: its null preset means that no preset button may be checked.
    const struct {
        double level;
        const char* preset;
        const char* capsule;
    } levels[] = {{1.0, "default", "0%"}, {1.15, "medium", "15%"}, {1.2, nullptr, "20%"}, {1.75, "xxlarge", "75%"}};
    for (const auto& row : levels) {
        s.accessibility.setMagnifyLevel(row.level);
        // Goes through all presets, not just the expected one, so a button left checked from the
        // previous level fails as well. For a null preset the right-hand side is false each time.
        for (const auto& preset : TSAccessibility::presets())
            EXPECT_EQ(named(*view, QStringLiteral("preset.") + preset.id)->isChecked(),
                      row.preset && preset.id == QString::fromLatin1(row.preset))
                << row.level << " " << preset.id.toStdString();
        EXPECT_EQ(named<QLabel>(*view, QStringLiteral("magnifyLevel.value"))->text(), QString::fromLatin1(row.capsule));
    }
    named(*view, QStringLiteral("preset.large"))->click();
    EXPECT_DOUBLE_EQ(s.accessibility.magnifyLevel(), 1.3);
    // The slider counts in hundredths, so 142 asks for 1.42 and the level stored is 1.4. The chip
    // further down reads +40% from this same value.
    named<QSlider>(*view, QStringLiteral("magnifyLevel"))->setValue(142);  // lands on a step
    EXPECT_DOUBLE_EQ(s.accessibility.magnifyLevel(), 1.4);

    // Switching magnification off hides its rows and its chip but keeps the level at 1.4, which is
    // why the chip returns as +40% when the box is clicked again below.
    box("magnifyEnabled")->click();
    EXPECT_FALSE(shown("magnificationRows"));
    EXPECT_FALSE(shown("activeAdjustments"));
    for (const char* quiet : {"largerTapTargets", "verboseVoiceOver"}) box(quiet)->click();
    picker("colorBlindMode")->setCurrentIndex(2);
    Q_EMIT picker("colorBlindMode")->activated(2);
    EXPECT_FALSE(shown("activeAdjustments")) << "these three make no chip";
    // Reduce motion is switched on before bold text, yet the Bold chip comes first: the chips have
    // a fixed order that does not depend on the order of the clicks.
    box("reduceMotionEnabled")->click();
    box("boldTextEnabled")->click();
    EXPECT_EQ(chips(), (QStringList{QStringLiteral("Bold"), QStringLiteral("No Motion")}));
    box("highContrastEnabled")->click();
    box("magnifyEnabled")->click();
    EXPECT_EQ(chips(), (QStringList{QStringLiteral("Magnify +40%"), QStringLiteral("Bold"),
                                    QStringLiteral("Hi-Contrast"), QStringLiteral("No Motion")}));

    // Reset is not a return to the first launch. Magnification ends up off with its level at 1.0,
    // whereas an empty store starts with it on at 1.15.
    named<QPushButton>(*view, QStringLiteral("resetAccessibility"))->click();
    for (const char* name : {"magnifyEnabled", "boldTextEnabled", "highContrastEnabled", "reduceMotionEnabled",
                             "largerTapTargets", "verboseVoiceOver"})
        EXPECT_FALSE(box(name)->isChecked()) << name;
    EXPECT_EQ(picker("colorBlindMode")->currentText(), QStringLiteral("None"));
    EXPECT_FALSE(shown("magnificationRows"));
    EXPECT_FALSE(shown("activeAdjustments"));
    EXPECT_DOUBLE_EQ(s.accessibility.magnifyLevel(), 1.0);
    EXPECT_FALSE(view->findChildren<QMessageBox*>().size()) << "no question";

    // The section is open at this point, so a click on its header folds it and takes the footer
    // out of view.
    view->header(SettingsSection::accessibility)->click();
    EXPECT_FALSE(shown("accessibilityFooter"));
}

TEST_F(Sections, FormatLabelsZoomButtonsAndReset) {
    // The values sit at and between the label limits: 0.85 and 0.9 share Compact, and 1.6 and 1.8
    // share XX-Large.
    const std::pair<double, const char*> fonts[] = {{0.7, "Small"},   {0.85, "Compact"}, {0.9, "Compact"},
                                                    {1.0, "Default"}, {1.1, "Medium"},   {1.3, "Large"},
                                                    {1.5, "X-Large"}, {1.6, "XX-Large"}, {1.8, "XX-Large"}};
    for (const auto& [v, label] : fonts) EXPECT_EQ(ts::settings::fontSizeLabel(v), QString::fromLatin1(label)) << v;
    // The icon labels end one step earlier than the font labels: 1.8 is X-Large for icons but
    // XX-Large for fonts.
    EXPECT_EQ(ts::settings::iconSizeLabel(1.7), QStringLiteral("X-Large"));
    EXPECT_EQ(ts::settings::iconSizeLabel(1.8), QStringLiteral("X-Large"));

    open(SettingsSection::format);
    // The format section lives on a page of its own, so openSection() has to change the page as
    // well as unfold the section.
    EXPECT_EQ(view->currentPageTitle(), QStringLiteral("More Settings"));
    // The buttons move by 0.05 and stop at 0.8 and 1.4: 0.85 goes down to 0.8 and then stays
    // there, 1.35 goes up to 1.4 and then stays. The last row starts off the steps at 1.23, and
    // the normal button still gives exactly 1.0.
    const struct {
        double from;
        const char* button;
        double to;
    } zooms[] = {{0.85, "zoomOut", 0.8},
                 {0.8, "zoomOut", 0.8},
                 {1.35, "zoomIn", 1.4},
                 {1.4, "zoomIn", 1.4},
                 {1.23, "zoomNormal", 1.0}};
    for (const auto& row : zooms) {
        s.display.setZoomLevel(row.from);
        named<QPushButton>(*view, QString::fromLatin1(row.button))->click();
        EXPECT_DOUBLE_EQ(s.display.zoomLevel(), row.to) << row.from << " " << row.button;
    }
    // Relies on the last row of the table, which left the zoom at 1.0. A new row added after it
    // would change the text expected here.
    EXPECT_EQ(named<QLabel>(*view, QStringLiteral("zoomLevel.label"))->text(), QStringLiteral("100%"));
    named<QSlider>(*view, QStringLiteral("baseFontScale"))->setValue(130);
    EXPECT_DOUBLE_EQ(s.display.baseFontScale(), 1.3);
    EXPECT_EQ(named<QLabel>(*view, QStringLiteral("baseFontScale.label"))->text(), QStringLiteral("Large"));
    ts::test::saveScreenshot(*view, QStringLiteral("settings-format"));

    box("fullScreen")->click();
    // Set to a value other than the default before the reset, so that the checks below can tell a
    // kept level from a restored one.
    s.accessibility.setMagnifyLevel(1.3);
    named<QPushButton>(*view, QStringLiteral("resetFormat"))->click();
    EXPECT_DOUBLE_EQ(s.display.baseFontScale(), 1.0);
    EXPECT_TRUE(s.display.isFullScreen()) << "reset keeps full screen";
    EXPECT_TRUE(s.accessibility.magnifyEnabled());
    EXPECT_DOUBLE_EQ(s.accessibility.magnifyLevel(), 1.3) << "and the magnification";
    // Full screen is still on here, yet its key is absent: the state is held by the display
    // manager and not written to the preferences.
    EXPECT_FALSE(s.preferences.contains(QStringLiteral("ts_full_screen")));
}

TEST_F(Sections, FeaturePreferencesShowTheirDefaultsAndStoreTheirValues) {
    view = make();
    view->show();
    for (auto section :
         {SettingsSection::secretary, SettingsSection::crm, SettingsSection::drafts, SettingsSection::docTools})
        view->openSection(section);
    view->setExpanded(SettingsSection::ai, true);
    settle();
    // Every preference the screen shows, at its default on an empty store.
    for (const auto& p : ts::settings::storedPreferences()) {
        // The loop runs over the table of stored preferences and expects a control whose object
        // name equals the member name. A new entry therefore needs such a control, or a career
        // prefix, which demands the opposite: no control at all.
        if (p.member.startsWith(u"career") || p.key.startsWith(u"ts_career_")) {
            EXPECT_FALSE(view->findChild<QWidget*>(p.member)) << "career is not offered";
            continue;
        }
        // Booleans are matched with check boxes and all other kinds with pickers. Picker values
        // are compared as text, so a number and its text form count as equal, and it is the item's
        // data that counts, not its label.
        if (p.kind == ts::settings::PreferenceKind::boolean)
            EXPECT_EQ(named<QCheckBox>(*view, p.member)->isChecked(), p.defaultValue.toBool())
                << p.member.toStdString();
        else
            EXPECT_EQ(named<QComboBox>(*view, p.member)->currentData().toString(), p.defaultValue.toString())
                << p.member.toStdString();
    }
    // Filling the controls must not run the code that stores a choice. If it did, opening the
    // screen would turn defaults into stored values.
    EXPECT_TRUE(s.preferences.keys().isEmpty()) << "showing writes nothing";
    EXPECT_EQ(picker("scoreAlertThreshold")->currentText(), QStringLiteral("Below 30%"));
    EXPECT_EQ(picker("draftAutoSaveInterval")->currentText(), QStringLiteral("30s"));
    EXPECT_EQ(picker("defaultFollowUpDays")->currentText(), QStringLiteral("14 days"));
    EXPECT_EQ(picker("workflowHistoryLimit")->currentText(), QStringLiteral("50 entries"));

    QComboBox* threshold = picker("scoreAlertThreshold");
    // The index is looked up by label, so the test does not depend on where the choice stands in
    // the list.
    const int below40 = threshold->findText(QStringLiteral("Below 40%"));
    threshold->setCurrentIndex(below40);
    Q_EMIT threshold->activated(below40);
    // What is stored is the whole number 40, not the label and not the position in the picker.
    EXPECT_EQ(s.preferences.value(QStringLiteral("ts_crm_score_threshold")), QVariant(qint64(40)));
    // This goes straight to the store while the screen is open. The picker has to notice it, and
    // since 45 is not among its choices it shows no selection instead of the nearest one.
    s.preferences.set(QStringLiteral("ts_crm_score_threshold"), 45);
    EXPECT_EQ(threshold->currentIndex(), -1) << "a stored 45 marks nothing";
    box("dailyBriefing")->click();
    EXPECT_EQ(s.preferences.boolValue(QStringLiteral("ts_task_daily_briefing")), true);

    named(*view, QStringLiteral("smartImportRow"))->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("smartImport")});
    ts::test::saveScreenshot(*view, QStringLiteral("settings-features"));
}

TEST_F(Sections, NotificationsPushTheirForm) {
    open(SettingsSection::notifications);
    ts::test::saveScreenshot(*view, QStringLiteral("settings-notifications"));
    named(*view, QStringLiteral("notificationPreferencesRow"))->click();
    // The presenter returned a bare label, so this title comes from the settings screen itself and
    // not from the page it pushed.
    EXPECT_EQ(view->currentPageTitle(), QStringLiteral("Notifications"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("NotificationSettingsView")});
}

TEST_F(Sections, SecurityShowsItsDefaultsAndAsksForAPasscodeBeforeTheLock) {
    // Neither text is a choice the pickers know. The checks below expect the defaults in their
    // place, Immediately and 5 Minutes, so an unknown stored value must not leave a picker blank.
    s.preferences.set(QStringLiteral("ts_auto_lock_interval"), QStringLiteral("Sometimes"));
    s.preferences.set(QStringLiteral("ts_security_sensitive_op_timeout"), QStringLiteral("Soon"));
    // The fixture's own lock and security manager were built before the two values above were
    // stored. This pair is built afterwards, so it starts from them, and the different service
    // name keeps its passcode apart from the fixture's.
    TSAppLockService lock(s.preferences, s.keychain, QStringLiteral("test.settings.fresh"), {}, 1000);
    TSSecurityManager security(s.preferences, s.store);
    // The order matters: the keychain thread is drained first, then settle() handles what it
    // posted back to this thread.
    ts::test::drainKeychainThread();
    settle();
    TSSettingsTabView::Services services = s.services();
    // Written out by position, with the fixture's objects in all places but the last two, which
    // take the new lock and security manager.
    TSSettingsTabView::Services fresh{services.preferences,
                                      services.profile,
                                      services.display,
                                      services.llm,
                                      services.accessibility,
                                      services.theme,
                                      lock,
                                      security};
    view = std::make_unique<TSSettingsTabView>(true, fresh, presenters());
    view->resize(620, 900);
    view->show();
    view->openSection(SettingsSection::security);
    settle();
    EXPECT_FALSE(box("appLockEnabled")->isChecked());
    EXPECT_FALSE(shown("appLockRows"));
    EXPECT_TRUE(box("hidePreviewInSwitcher")->isChecked());
    EXPECT_TRUE(box("screenshotProtection")->isChecked());
    EXPECT_EQ(picker("sensitiveOperationTimeout")->currentText(), QStringLiteral("5 Minutes"));
    EXPECT_EQ(picker("autoLockInterval")->currentText(), QStringLiteral("Immediately"));
    ts::test::saveScreenshot(*view, QStringLiteral("settings-security"));

    // No passcode yet: the switch stays off and the passcode sheet asks for one.
    box("appLockEnabled")->click();
    settle();
    EXPECT_FALSE(box("appLockEnabled")->isChecked());
    EXPECT_FALSE(lock.appLockEnabled());
    auto* setup = view->findChild<TSPasscodeSetupView*>();
    ASSERT_TRUE(setup);
    // The passcode is entered and then repeated. No button is pressed between the rounds, so the
    // sheet has to move on by itself after the fourth digit, and the two entries have to match.
    for (int round = 0; round < 2; ++round)
        for (QChar digit : QStringLiteral("2468")) setup->typeDigit(digit);
    // Storing the passcode finishes later than the last digit, so the lock is awaited. The wait is
    // an ASSERT because the checks after it mean nothing while the lock is off.
    ASSERT_TRUE(ts::test::waitUntil([&] { return lock.appLockEnabled(); }));
    EXPECT_TRUE(lock.isAppLocked()) << "the lock engages once the passcode is stored";
    settle();
    EXPECT_TRUE(box("appLockEnabled")->isChecked());
    EXPECT_TRUE(shown("appLockRows"));
    EXPECT_TRUE(view->findChild<TSSettingsRowLabel*>() != nullptr);
    bool biometry = false;
    // The row is found by its title among the plain label rows, where it appears in place of a
    // switch.
    for (auto* label : view->findChildren<TSSettingsRowLabel*>())
        if (label->title() == u"Require Biometrics") biometry = true;
    EXPECT_TRUE(biometry) << "no biometrics on this desktop";
}

TEST_F(Sections, ExportProtectionAsksForAPasswordFirst) {
    // These two locals play the password storage. The presenters capture them by reference, so
    // hasExportPassword turns true as soon as a save has gone through.
    bool stored = false;
    QStringList saved;
    TSSettingsTabView::Presenters p = presenters();
    p.hasExportPassword = [&] { return stored; };
    // The answer is ready at once but still comes as a Task, so the screen has to await it before
    // it switches encryption on; the test waits for that further down.
    p.saveExportPassword = [&](const QString& password) -> QCoro::Task<bool> {
        saved << password;
        stored = true;
        co_return true;
    };
    view = std::make_unique<TSSettingsTabView>(true, s.services(), p);
    view->resize(620, 900);
    view->show();
    view->openSection(SettingsSection::docSecurity);
    settle();
    EXPECT_FALSE(box("encryptExports")->isChecked());
    EXPECT_FALSE(box("watermarkExports")->isChecked());
    EXPECT_FALSE(shown("changeExportPassword"));
    ts::test::saveScreenshot(*view, QStringLiteral("settings-document-security"));

    // Cancel: stays off.
    box("encryptExports")->click();
    settle();
    ASSERT_TRUE(view->exportPasswordSheet());
    // While the sheet is asking, the box is already back to unchecked. It shows what is in force,
    // not what was clicked.
    EXPECT_FALSE(box("encryptExports")->isChecked());
    view->exportPasswordSheet()->reject();
    settle();
    EXPECT_FALSE(s.security.encryptExports());

    // Save: on.
    box("encryptExports")->click();
    settle();
    QDialog* sheet = view->exportPasswordSheet();
    ASSERT_TRUE(sheet);
    const auto fields = sheet->findChildren<QLineEdit*>();
    // The password is typed into both fields, since it has to be given twice. An extra field in
    // the sheet would stop the test here before any typing.
    ASSERT_EQ(fields.size(), 2);
    for (QLineEdit* field : fields) QTest::keyClicks(field, QStringLiteral("secret-42"));
    QPushButton* save = nullptr;
    for (auto* b : sheet->findChildren<QPushButton*>())
        if (b->text() == u"Save") save = b;
    ASSERT_TRUE(save);
    save->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return s.security.encryptExports(); }));
    // One entry, although two fields were filled: the password is saved a single time.
    EXPECT_EQ(saved, QStringList{QStringLiteral("secret-42")});
    settle();
    EXPECT_TRUE(box("encryptExports")->isChecked());
    EXPECT_TRUE(shown("changeExportPassword"));

    // With a password stored, off and on again without the sheet.
    box("encryptExports")->click();
    box("encryptExports")->click();
    settle();
    EXPECT_TRUE(s.security.encryptExports());
    // The accessor gives null once no sheet is open, so a sheet raised by the second click would
    // be caught here.
    EXPECT_FALSE(view->exportPasswordSheet());
}

TEST_F(Sections, AuditEntriesAppearWhileLoggingIsOn) {
    open(SettingsSection::audit);
    EXPECT_FALSE(box("auditLogEnabled")->isChecked());
    EXPECT_FALSE(shown("viewAuditLog"));
    // Does two jobs: it shows that a change is not recorded while logging is off, and it leaves
    // the watermark on, so that the later click turns it off and records exactly that.
    s.security.setWatermarkExports(true);
    EXPECT_TRUE(s.security.auditLog().isEmpty()) << "nothing recorded while logging is off";

    box("auditLogEnabled")->click();
    EXPECT_TRUE(shown("viewAuditLog"));
    auto* row = named<TSSettingsRow>(*view, QStringLiteral("viewAuditLog"));
    EXPECT_EQ(row->subtitle(), QStringLiteral("0 entries"));
    view->openSection(SettingsSection::docSecurity);
    settle();
    box("watermarkExports")->click();
    ASSERT_EQ(s.security.auditLog().size(), 1);
    EXPECT_EQ(s.security.auditLog().first().action, QStringLiteral("Export Watermark"));
    EXPECT_EQ(s.security.auditLog().first().detail, QStringLiteral("Turned off"));
    // The reset writes an entry of its own and keeps the one before it, so the log grows from one
    // to two instead of being cleared.
    view->resetAllSettings();
    ASSERT_EQ(s.security.auditLog().size(), 2);
    EXPECT_EQ(s.security.auditLog().last().action, QStringLiteral("Settings Reset"));
    view->openSection(SettingsSection::audit);
    settle();
    // Looked up again because other sections have been opened since, and the pointer from before
    // might no longer be the row on screen.
    row = named<TSSettingsRow>(*view, QStringLiteral("viewAuditLog"));
    EXPECT_EQ(row->subtitle(), QStringLiteral("2 entries"));
    // Replaces the log while the row is on screen. The same row pointer is read right after, so
    // the count has to follow without the section being reopened.
    s.security.setAuditLogForTesting({s.security.auditLog().first()});
    EXPECT_EQ(row->subtitle(), QStringLiteral("1 entries"));
    row->click();
    settle();
    auto* log = view->findChild<TSAuditLogView*>();
    ASSERT_TRUE(log);
    EXPECT_EQ(log->list()->model()->rowCount(), 1);
}

TEST_F(Sections, AboutShowsTheVersionBuildAndMaker) {
    open(SettingsSection::about);
    // The expected texts come from the same functions the program offers for them, so a new
    // version or build number needs no change here.
    EXPECT_EQ(named<QLabel>(*view, QStringLiteral("versionValue"))->text(), ts::appVersionString());
    EXPECT_EQ(named<QLabel>(*view, QStringLiteral("buildValue"))->text(), ts::appBuildNumber());
    EXPECT_EQ(named<QLabel>(*view, QStringLiteral("developerValue"))->text(), ts::makerInfo().developerName);
    EXPECT_FALSE(named<QLabel>(*view, QStringLiteral("legalNotice"))->text().isEmpty());
    ts::test::saveScreenshot(*view, QStringLiteral("settings-about"));
    named(*view, QStringLiteral("commitmentsRow"))->click();
    EXPECT_EQ(view->currentPageTitle(), QStringLiteral("Our Commitments"));
}

TEST_F(Sections, SupportLinksGoToTheDesktopOnlyAsWebOrMailLinks) {
    QList<QUrl> links;
    TSSettingsTabView::Presenters p = presenters();
    p.openLink = [&](const QUrl& url) { links << url; };
    view = std::make_unique<TSSettingsTabView>(true, s.services(), p);
    // The screen is never shown in this test: click() works on hidden buttons, and named() finds
    // them anywhere in the tree.
    for (const char* row : {"websiteRow", "contactSupportRow", "privacyPolicyRow", "termsRow"})
        named(*view, QString::fromLatin1(row))->click();
    // An ASSERT, since the next line reads the second element. The links arrive in click order, so
    // that element belongs to the support row.
    ASSERT_EQ(links.size(), 4);
    EXPECT_EQ(links.at(1).scheme(), QStringLiteral("mailto"));
    named(*view, QStringLiteral("tourRow"))->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("tour")});
    EXPECT_EQ(named<TSSettingsRow>(*view, QStringLiteral("recommendRow"))->subtitle(),
              QStringLiteral("Share ") + ts::makerInfo().website.host());

    const std::pair<const char*, bool> addresses[] = {{"https://corvane.com", true},     {"http://example.org/x", true},
                                                      {"mailto:help@example.org", true}, {"file:///etc/passwd", false},
                                                      {"javascript:alert(1)", false},    {"https://", false},
                                                      {"tessaly://settings", false},     {"", false}};
    for (const auto& [text, ok] : addresses) EXPECT_EQ(!ts::makerLink(QString::fromUtf8(text)).isEmpty(), ok) << text;
}

}  // namespace settings_screen_test
