// The settings screen's frame driven through its named controls: sections, pages, the
// profile row, the AI section, the reset question; the rows and headers at a scale; the
// audit log sheet; and the window's text size and palette.
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Settings/Screens/SettingsControls.h"
#include "Tessaly/Settings/Screens/TSAppearanceModifiers.h"
#include "Tessaly/Settings/Screens/TSAuditLogView.h"
#include "Tessaly/Settings/Screens/TSSettingsRows.h"
#include "tests/SettingsScreens/SettingsScreenFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QUndoStack>

namespace settings_screen_test {

QList<TSCollapsibleHeader*> headersOf(const QWidget* page) {
    QList<TSCollapsibleHeader*> out;
    for (auto* h : page->findChildren<TSCollapsibleHeader*>())
        if (h->isVisibleTo(page)) out << h;
    return out;
}

QStringList titles(const QList<TSCollapsibleHeader*>& headers) {
    QStringList out;
    for (auto* h : headers) out << h->title();
    return out;
}

TEST_F(Screen, TheMainListAndMoreSettingsInOrderAllCollapsedOnEveryOpening) {
    {
        auto view = make();
        view->show();
        settle();
        EXPECT_EQ(view->currentPageTitle(), QStringLiteral("Settings"));
        const auto headers = headersOf(view->currentPage());
        EXPECT_EQ(titles(headers),
                  (QStringList{QStringLiteral("AI Configuration"), QStringLiteral("Security & Privacy"),
                               QStringLiteral("Notifications"), QStringLiteral("Appearance"),
                               QStringLiteral("Accessibility"), QStringLiteral("About")}));
        for (auto* h : headers) EXPECT_FALSE(h->isChecked()) << h->title().toStdString();
        named(*view, QStringLiteral("expandedAI"))->click();
        EXPECT_TRUE(view->isExpanded(SettingsSection::ai));
        EXPECT_TRUE(named<QCheckBox>(*view, QStringLiteral("demoMode"))->isVisible());
        named<QCheckBox>(*view, QStringLiteral("demoMode"))->click();

        named(*view, QStringLiteral("moreSettings"))->click();
        settle();
        EXPECT_EQ(view->currentPageTitle(), QStringLiteral("More Settings"));
        const auto more = headersOf(view->currentPage());
        EXPECT_EQ(titles(more), (QStringList{QStringLiteral("Format & Display"), QStringLiteral("Secretary & Tasks"),
                                             QStringLiteral("CRM & Networking"), QStringLiteral("Drafts & Workflows"),
                                             QStringLiteral("Document Security"), QStringLiteral("Document Tools"),
                                             QStringLiteral("Audit & Compliance"), QStringLiteral("Data & Privacy")}));
        EXPECT_FALSE(TSSettingsTabView::showsCareerSection());
        // An open section stays open after Back and a return.
        named(*view->currentPage(), QStringLiteral("expandedFormat"))->click();
        named<QPushButton>(*view->currentPage(), QStringLiteral("settingsBack"))->click();
        settle();
        EXPECT_EQ(view->currentPageTitle(), QStringLiteral("Settings"));
        EXPECT_EQ(view->pageDepth(), 1);
        view->showMoreSettings();
        EXPECT_TRUE(view->header(SettingsSection::format)->isChecked());
    }
    // A new screen: every section collapsed, the chosen value kept.
    auto again = make();
    for (auto* h : again->findChildren<TSCollapsibleHeader*>())
        EXPECT_FALSE(h->isChecked()) << h->title().toStdString();
    EXPECT_EQ(s.preferences.boolValue(QStringLiteral("tessaly_demo_mode_enabled")), true);
}

TEST_F(Screen, DoneOnlyWhenAsked) {
    auto shown = make(true);
    ASSERT_TRUE(shown->doneButton());
    bool done = false;
    QObject::connect(shown.get(), &TSSettingsTabView::doneRequested, [&] { done = true; });
    shown->doneButton()->click();
    EXPECT_TRUE(done);
    auto bare = make(false);
    EXPECT_FALSE(bare->doneButton());
    EXPECT_FALSE(bare->findChild<QPushButton*>(QStringLiteral("settingsDone")));
}

TEST_F(Screen, TheProfileRowReadsTheProfile) {
    const struct {
        const char* first;
        const char* last;
        const char* email;
        const char* headline;
        const char* avatar;
        const char* title;
        const char* subtitle;
    } rows[] = {
        {"", "", "", "", "?", "Set Up Profile", "Click to add your info"},
        {"Ada", "Byron", "", "Analyst", "AB", "Set Up Profile", "Click to add your info"},
        {"Ada", "Byron", "ada@example.org", "Analyst", "AB", "Ada Byron", "Analyst"},
        {"Ada", "Byron", "ada@example.org", "", "AB", "Ada Byron", ""},
    };
    auto view = make();
    for (const auto& row : rows) {
        UserProfile p;
        p.firstName = QString::fromUtf8(row.first);
        p.lastName = QString::fromUtf8(row.last);
        p.email = QString::fromUtf8(row.email);
        p.headline = QString::fromUtf8(row.headline);
        s.profile.setProfile(p);
        EXPECT_EQ(named<QLabel>(*view, QStringLiteral("profileAvatar"))->text(), QString::fromUtf8(row.avatar));
        EXPECT_EQ(named<QLabel>(*view, QStringLiteral("profileTitle"))->text(), QString::fromUtf8(row.title));
        EXPECT_EQ(named<QLabel>(*view, QStringLiteral("profileSubtitle"))->text(), QString::fromUtf8(row.subtitle));
    }
    named(*view, QStringLiteral("profileRow"))->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("profileEditor")});
}

TEST_F(Screen, TheAISectionShowsTheProviderAndKeyStateAndPushesItsPages) {
    s.llm.setSelectedProvider(CorvaneProvider::openAI);
    s.llm.setSelectedModel(QStringLiteral("meta-llama/Llama-3.1-8B"));
    auto view = make();
    view->setExpanded(SettingsSection::ai, true);
    auto* provider = named<TSSettingsRow>(*view, QStringLiteral("aiProviderRow"));
    auto* keys = named<TSSettingsRow>(*view, QStringLiteral("apiKeyRow"));
    // With nothing set up the line says so, never a provider and model nobody can reach.
    EXPECT_EQ(provider->subtitle(), QStringLiteral("Not set up — choose a provider and add its key"));
    EXPECT_EQ(keys->subtitle(), QStringLiteral("Not configured"));
    EXPECT_EQ(keys->trailing(), QStringLiteral("exclamationmark.circle.fill"));
    named<QCheckBox>(*view, QStringLiteral("demoMode"))->click();
    EXPECT_EQ(provider->subtitle(), QStringLiteral("Demo Mode — sample answers; no AI is set up"));
    named<QCheckBox>(*view, QStringLiteral("demoMode"))->click();
    s.ai.keys().setKey(QStringLiteral("gsk_0123456789abcdef"), CorvaneProvider::groq);
    s.ai.bumpRevision();
    EXPECT_EQ(provider->subtitle(), QStringLiteral("OpenAI — no API key yet"));  // Groq answers meanwhile
    s.ai.keys().setKey(QStringLiteral("sk-0123456789abcdef"), CorvaneProvider::openAI);
    s.ai.bumpRevision();
    EXPECT_EQ(provider->subtitle(), QStringLiteral("OpenAI — Llama-3.1-8B"));
    s.llm.setSelectedModel(QString());
    EXPECT_EQ(provider->subtitle(), QStringLiteral("OpenAI — "));
    s.ai.keys().setKey(QString(), CorvaneProvider::openAI);
    s.ai.keys().setKey(QString(), CorvaneProvider::groq);
    s.ai.bumpRevision();
    s.llm.setSelectedProvider(CorvaneProvider::ollamaLocal);
    EXPECT_EQ(keys->subtitle(), QStringLiteral("Configured")) << "a local server needs no key";
    EXPECT_EQ(keys->trailing(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(keys->trailingColor(), ts::design::namedColor(u"green", keys->palette()));

    const std::pair<const char*, const char*> pages[] = {{"aiProviderRow", "AI Provider & Model"},
                                                         {"apiKeyRow", "API Key Management"},
                                                         {"llmMonitorRow", "LLM Monitor"},
                                                         {"languagesRow", "Languages"}};
    for (const auto& [row, title] : pages) {
        named(*view, QString::fromLatin1(row))->click();
        EXPECT_EQ(view->currentPageTitle(), QString::fromUtf8(title));
        EXPECT_EQ(view->pageDepth(), 2);
        view->pop();
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("LLMSettingsView"), QStringLiteral("LLMSettingsSection"),
                                   QStringLiteral("LLMMonitorView")}));
}

TEST_F(Screen, DemoModeIsStoredAndSurvivesARestart) {
    {
        auto view = make();
        view->setExpanded(SettingsSection::ai, true);
        auto* demo = named<QCheckBox>(*view, QStringLiteral("demoMode"));
        EXPECT_FALSE(demo->isChecked());
        demo->click();
    }
    s.preferences.flush();
    ts::Preferences reopened(s.preferences.filePath());
    EXPECT_EQ(reopened.boolValue(QStringLiteral("tessaly_demo_mode_enabled")), true);
}

TEST_F(Screen, ResetAsksFirstAndResetsDisplayAccessibilityAndThemeOnly) {
    s.display.setBaseFontScale(1.3);
    s.display.setZoomLevel(1.2);
    s.display.setFontStyle(ts::design::TSFontStyle::serif);
    s.accessibility.setBoldTextEnabled(true);
    s.accessibility.setMagnifyLevel(1.5);
    s.theme.setAppTheme(QStringLiteral("Dark"));
    s.theme.setAccentColorName(QStringLiteral("Pink"));
    s.preferences.set(QStringLiteral("tessaly_demo_mode_enabled"), true);
    s.preferences.set(QStringLiteral("ts_crm_followup_days"), 30);
    s.preferences.set(QStringLiteral("corvane.lang.reply"), QStringLiteral("fr"));
    auto view = make();

    QMessageBox* ask = view->askToResetAll();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->text(), QStringLiteral("Reset All Settings?"));
    EXPECT_EQ(ask->informativeText(), QStringLiteral("This will reset all app preferences to defaults. Your documents "
                                                     "and data will be preserved."));
    named<QPushButton>(*ask, QStringLiteral("cancelAction"))->click();
    settle();
    EXPECT_DOUBLE_EQ(s.display.baseFontScale(), 1.3);
    EXPECT_EQ(s.theme.appTheme(), QStringLiteral("Dark"));

    ask = view->askToResetAll();
    named<QPushButton>(*ask, QStringLiteral("confirmAction"))->click();
    settle();
    EXPECT_DOUBLE_EQ(s.display.baseFontScale(), 1.0);
    EXPECT_DOUBLE_EQ(s.display.baseIconScale(), 1.0);
    EXPECT_DOUBLE_EQ(s.display.zoomLevel(), 1.0);
    EXPECT_EQ(s.display.fontStyle(), ts::design::TSFontStyle::system);
    EXPECT_FALSE(s.accessibility.magnifyEnabled());
    EXPECT_DOUBLE_EQ(s.accessibility.magnifyLevel(), 1.0);
    EXPECT_FALSE(s.accessibility.boldTextEnabled());
    EXPECT_DOUBLE_EQ(s.display.fontScale(), 1.0) << "the screen redraws at base scale";
    EXPECT_EQ(s.theme.appTheme(), QStringLiteral("System"));
    EXPECT_EQ(s.theme.accentColorName(), QStringLiteral("Indigo"));
    EXPECT_EQ(s.preferences.boolValue(QStringLiteral("tessaly_demo_mode_enabled")), true);
    EXPECT_EQ(s.preferences.integerValue(QStringLiteral("ts_crm_followup_days")), 30);
    EXPECT_EQ(s.preferences.stringValue(QStringLiteral("corvane.lang.reply")), QStringLiteral("fr"));
}

TEST_F(Screen, RowsAndHeadersFollowTheScales) {
    s.accessibility.setMagnifyEnabled(false);
    s.display.setBaseFontScale(1.5);
    s.display.setBaseIconScale(1.5);
    TSSettingsRow row(QStringLiteral("globe"), ts::design::systemBlue(), QStringLiteral("Languages"),
                      QStringLiteral("Reply and document languages"), std::nullopt, {}, &s.display);
    const SettingsRowMetrics m = row.metrics();
    EXPECT_DOUBLE_EQ(m.tileSide, 42);
    EXPECT_DOUBLE_EQ(m.tileSymbol, 22.5);
    EXPECT_DOUBLE_EQ(m.tileRadius, 6);
    EXPECT_DOUBLE_EQ(m.titleSize, 22.5);
    EXPECT_DOUBLE_EQ(m.subtitleSize, 16.5);
    TSCollapsibleHeader header(QStringLiteral("cpu.fill"), ts::design::systemPurple(), QStringLiteral("AI"),
                               &s.display);
    EXPECT_DOUBLE_EQ(header.metrics().iconColumn, 24) << "header titles line up at every scale";
    EXPECT_DOUBLE_EQ(header.metrics().iconSize, 24);

    // A subtitle longer than two lines is cut after the second.
    s.display.setBaseFontScale(1.0);
    TSSettingsRow longRow(QStringLiteral("globe"), ts::design::systemBlue(), QStringLiteral("Title"),
                          QString(QStringLiteral("words that go on and on ")).repeated(12), std::nullopt, {},
                          &s.display);
    longRow.resize(320, longRow.heightForWidth(320));
    const QStringList lines = longRow.subtitleLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    TSSettingsRow shortRow(QStringLiteral("globe"), ts::design::systemBlue(), QStringLiteral("Title"),
                           QStringLiteral("Short"), std::nullopt, {}, &s.display);
    shortRow.resize(320, 60);
    EXPECT_EQ(shortRow.subtitleLines(), QStringList{QStringLiteral("Short")});
    EXPECT_LT(shortRow.heightForWidth(320), longRow.heightForWidth(320));
}

TEST_F(Screen, TheAuditLogListsClearsAfterConfirmationAndStoresAnEmptyList) {
    {
        TSAuditLogView empty(s.security);
        EXPECT_TRUE(empty.showsEmptyState());
        EXPECT_FALSE(empty.clearButton()->isVisibleTo(&empty));
        EXPECT_TRUE(empty.doneButton()->isVisibleTo(&empty));
    }
    const QDateTime day(QDate(2026, 5, 1), QTime(10, 0, 0), Qt::UTC);
    s.security.setAuditLogForTesting({{QUuid::createUuid(), day, QStringLiteral("First"), QStringLiteral("one")},
                                      {QUuid::createUuid(), day, QStringLiteral("Second"), QString()},
                                      {QUuid::createUuid(), day, QStringLiteral("Third"), QStringLiteral("three")}});
    s.security.saveAuditLog();
    auto* view = new TSAuditLogView(s.security);
    view->setAttribute(Qt::WA_DeleteOnClose, false);
    std::unique_ptr<TSAuditLogView> owner(view);
    view->show();
    settle();
    EXPECT_FALSE(view->showsEmptyState());
    QAbstractItemModel* model = view->list()->model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("First"));
    EXPECT_EQ(model->index(2, 0).data().toString(), QStringLiteral("Third"));
    ts::test::saveScreenshot(*view, QStringLiteral("settings-audit-log"));

    view->clearButton()->click();
    settle();
    ASSERT_TRUE(view->clearConfirmation());
    EXPECT_EQ(view->clearConfirmation()->text(), QStringLiteral("Clear Audit Log?"));
    named<QPushButton>(*view->clearConfirmation(), QStringLiteral("cancelAction"))->click();
    settle();
    EXPECT_EQ(s.security.auditLog().size(), 3);
    view->clearButton()->click();
    settle();
    named<QPushButton>(*view->clearConfirmation(), QStringLiteral("confirmAction"))->click();
    settle();
    EXPECT_TRUE(s.security.auditLog().isEmpty());
    EXPECT_EQ(s.store.data(QString::fromLatin1(TSSecurityManager::auditLogKey)), QByteArray("[]"));
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_FALSE(view->clearButton()->isVisible());
}

TEST_F(Screen, TheWindowTextSizeRisesOnceAndBoldFollowsTheSwitch) {
    QWidget window;
    auto* inner = new QWidget(&window);
    const QFont base = QApplication::font();
    TSAccessibilityModifier* modifier = TSAccessibilityModifier::install(&window, s.accessibility);
    EXPECT_EQ(TSAccessibilityModifier::install(&window, s.accessibility), modifier) << "one per window";
    // Magnification on at 1.15: one step, to the fifth size, and no more inside.
    const double expected =
        base.pointSizeF() * TSAccessibility::textSizeFactor(TSAccessibility::DynamicTypeSize::xLarge);
    EXPECT_DOUBLE_EQ(window.font().pointSizeF(), expected);
    EXPECT_DOUBLE_EQ(inner->font().pointSizeF(), expected);
    EXPECT_EQ(inner->font().weight(), QFont::Normal);
    s.accessibility.setBoldTextEnabled(true);
    EXPECT_EQ(inner->font().weight(), QFont::Bold);
    s.accessibility.setMagnifyEnabled(false);
    EXPECT_DOUBLE_EQ(window.font().pointSizeF(), base.pointSizeF());
}

TEST_F(Screen, TheThemeSetsThePaletteAndTheAccentHighlights) {
    const QPalette desktop = QApplication::palette();
    s.theme.setAppTheme(QStringLiteral("Dark"));
    EXPECT_TRUE(ts::design::isDark(TSThemeModifier::palette(s.theme, desktop)));
    s.theme.setAppTheme(QStringLiteral("Light"));
    EXPECT_FALSE(ts::design::isDark(TSThemeModifier::palette(s.theme, desktop)));
    s.theme.setAppTheme(QStringLiteral("dark"));
    const QPalette system = TSThemeModifier::palette(s.theme, desktop);
    EXPECT_EQ(system.color(QPalette::Window), desktop.color(QPalette::Window)) << "anything else keeps the desktop's";
    EXPECT_EQ(system.color(QPalette::Highlight), ts::design::systemIndigo());
    s.theme.setAccentColorName(QStringLiteral("Mauve"));
    EXPECT_EQ(TSThemeModifier::palette(s.theme, desktop).color(QPalette::Highlight), ts::design::systemBlue());
}

// Every text the light and dark palettes define reads on every background it is drawn on:
// body text, placeholders, links in each accent, the selection's text (WCAG AA, 4.5:1).
TEST_F(Screen, EveryTextOfTheLightAndDarkPaletteReaches4Point5To1) {
    using ts::design::contrastRatio;
    const QPalette desktop = QApplication::palette();
    for (const QString& theme : {QStringLiteral("Light"), QStringLiteral("Dark")}) {
        s.theme.setAppTheme(theme);
        for (const TSThemeManager::AccentColor& accent : TSThemeManager::accentColors()) {
            s.theme.setAccentColorName(accent.name);
            const QPalette p = TSThemeModifier::palette(s.theme, desktop);
            SCOPED_TRACE(QString(theme + u' ' + accent.name).toStdString());
            const QColor backgrounds[] = {p.color(QPalette::Base), p.color(QPalette::Window),
                                          ts::design::cardBackground(p), ts::design::groupedBackground(p),
                                          ts::design::secondaryBackground(p)};
            const QColor fields[] = {p.color(QPalette::Base), p.color(QPalette::Window), p.color(QPalette::Button)};
            for (const QColor& field : fields) {
                EXPECT_GE(contrastRatio(p.color(QPalette::PlaceholderText), field), 4.5) << field.name().toStdString();
                EXPECT_GE(contrastRatio(p.color(QPalette::ButtonText), field), 4.5);
            }
            for (const QColor& background : backgrounds) {
                EXPECT_GE(contrastRatio(p.color(QPalette::Link), background), 4.5) << background.name().toStdString();
                EXPECT_GE(contrastRatio(p.color(QPalette::WindowText), background), 4.5);
                EXPECT_GE(contrastRatio(ts::design::secondaryLabel(p), background), 4.5);
            }
            EXPECT_GE(contrastRatio(p.color(QPalette::HighlightedText), p.color(QPalette::Highlight)), 4.5);
            EXPECT_GE(contrastRatio(p.color(QPalette::ToolTipText), p.color(QPalette::ToolTipBase)), 4.5);
        }
    }
}

TEST_F(Screen, ChangesGoOnTheWindowsUndoStack) {
    QWidget window;
    QUndoStack* undo = ts::design::makeUndoStack(&window);
    auto* view = new TSSettingsTabView(true, s.services(), presenters(), &window);
    view->setExpanded(SettingsSection::ai, true);
    named<QCheckBox>(*view, QStringLiteral("demoMode"))->click();
    EXPECT_EQ(s.preferences.boolValue(QStringLiteral("tessaly_demo_mode_enabled")), true);
    ASSERT_EQ(undo->count(), 1);
    undo->undo();
    EXPECT_EQ(s.preferences.boolValue(QStringLiteral("tessaly_demo_mode_enabled")), false);
    EXPECT_FALSE(named<QCheckBox>(*view, QStringLiteral("demoMode"))->isChecked()) << "the switch follows";
    s.theme.setAppTheme(QStringLiteral("Dark"));
    view->resetAllSettings();
    EXPECT_EQ(s.theme.appTheme(), QStringLiteral("System"));
    undo->undo();
    EXPECT_EQ(s.theme.appTheme(), QStringLiteral("Dark")) << "a reset can be taken back";
}

// Shown, the open AI section names the chosen provider and model, and More Settings opens
// over the main list. Pictures of the three, to look at.
TEST_F(Screen, TheOpenAISectionShowsTheChosenModelAndMoreSettingsOpensOverIt) {
    s.llm.setSelectedProvider(CorvaneProvider::anthropic);
    s.llm.setSelectedModel(QStringLiteral("claude-sonnet"));
    s.ai.keys().setKey(QStringLiteral("sk-ant-0123456789abcdef"), CorvaneProvider::anthropic);
    s.ai.bumpRevision();
    auto view = make();
    view->show();
    settle();
    ts::test::saveScreenshot(*view, QStringLiteral("settings-main"));
    view->setExpanded(SettingsSection::ai, true);
    settle();
    auto* provider = named<TSSettingsRow>(*view, QStringLiteral("aiProviderRow"));
    ASSERT_TRUE(provider);
    EXPECT_TRUE(provider->isVisible());
    EXPECT_EQ(provider->subtitle(), QStringLiteral("Anthropic — claude-sonnet"));
    ts::test::saveScreenshot(*view, QStringLiteral("settings-ai"));
    view->showMoreSettings();
    settle();
    EXPECT_EQ(view->currentPageTitle(), QStringLiteral("More Settings"));
    EXPECT_EQ(view->pageDepth(), 2);
    ts::test::saveScreenshot(*view, QStringLiteral("settings-more"));
}

}  // namespace settings_screen_test
