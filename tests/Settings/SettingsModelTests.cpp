// The settings models on their own stores: the accessibility preferences (loading,
// magnification steps, text sizes, reset), the theme, the screen's stored preferences,
// the provider text, the audit log model and the version texts.
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Platform/AppVersion.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/TSSecurityManager.h"
#include "Tessaly/Settings/AuditLogModel.h"
#include "Tessaly/Settings/SettingsPreferences.h"
#include "Tessaly/Settings/TSAccessibility.h"
#include "Tessaly/Settings/TSThemeManager.h"
#include "tests/Support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace settings_model_tests {

using Size = TSAccessibility::DynamicTypeSize;

struct Prefs {
    Prefs() { preferences.removeAll(); }
    ts::Preferences preferences{QDir(ts::test::homeFolder()).filePath(QStringLiteral("settings-model.json"))};
    QVariant stored(const char* key) const { return preferences.value(QString::fromLatin1(key)); }
};

TEST(Accessibility, LoadsStoredValuesAndDefaults) {
    {
        Prefs s;
        TSAccessibility a(s.preferences);
        EXPECT_TRUE(a.magnifyEnabled());
        EXPECT_DOUBLE_EQ(a.magnifyLevel(), 1.15);
        EXPECT_EQ(a.adjustedDynamicTypeSize(Size::large), Size::xLarge);
        EXPECT_FALSE(a.boldTextEnabled() || a.highContrastEnabled() || a.reduceMotionEnabled() ||
                     a.largerTapTargets() || a.verboseVoiceOver());
        EXPECT_EQ(a.colorBlindMode(), TSAccessibility::ColorBlindMode::none);
        EXPECT_TRUE(s.preferences.keys().isEmpty()) << "loading defaults writes nothing";
    }
    const struct {
        const char* key;
        QVariant value;
        std::function<bool(const TSAccessibility&)> check;
    } rows[] = {
        {"ts_magnify_level", 0.8, [](const TSAccessibility& a) { return a.magnifyLevel() == 1.0; }},
        {"ts_magnify_enabled", QStringLiteral("yes"), [](const TSAccessibility& a) { return a.magnifyEnabled(); }},
        {"ts_magnify_enabled", false, [](const TSAccessibility& a) { return !a.magnifyEnabled(); }},
        {"ts_magnify_level", QStringLiteral("big"), [](const TSAccessibility& a) { return a.magnifyLevel() == 1.15; }},
        {"ts_magnify_level", 2.4, [](const TSAccessibility& a) { return a.magnificationSteps() == 5; }},
        {"ts_color_blind_mode", QStringLiteral("Sepia"),
         [](const TSAccessibility& a) { return a.colorBlindMode() == TSAccessibility::ColorBlindMode::none; }},
        {"ts_color_blind_mode", QStringLiteral("Protanopia"),
         [](const TSAccessibility& a) { return a.colorBlindMode() == TSAccessibility::ColorBlindMode::protanopia; }},
        {"ts_bold_text", true, [](const TSAccessibility& a) { return a.boldTextEnabled(); }},
        {"ts_verbose_voiceover", true, [](const TSAccessibility& a) { return a.verboseVoiceOver(); }},
    };
    for (const auto& row : rows) {
        Prefs s;
        s.preferences.set(QString::fromLatin1(row.key), row.value);
        TSAccessibility a(s.preferences);
        EXPECT_TRUE(row.check(a)) << row.key << " = " << row.value.toString().toStdString();
    }
    // A level below normal size is written back as normal size at once.
    Prefs s;
    s.preferences.set(QStringLiteral("ts_magnify_level"), 0.8);
    TSAccessibility a(s.preferences);
    EXPECT_EQ(s.stored("ts_magnify_level"), QVariant(1.0));
}

TEST(Accessibility, StepsAndTextSizes) {
    const struct {
        bool on;
        double level;
        int steps;
    } steps[] = {{false, 1.5, 0}, {true, 1.0, 0}, {true, 1.1, 1},  {true, 1.15, 1}, {true, 1.1501, 2},
                 {true, 1.3, 2},  {true, 1.5, 3}, {true, 1.55, 5}, {true, 1.75, 5}};
    Prefs s;
    TSAccessibility a(s.preferences);
    for (const auto& row : steps) {
        a.setMagnifyEnabled(row.on);
        a.setMagnifyLevel(row.level);
        EXPECT_EQ(a.magnificationSteps(), row.steps) << row.on << " " << row.level;
    }
    const struct {
        double level;
        Size base;
        Size adjusted;
    } sizes[] = {{1.15, Size::large, Size::xLarge},
                 // Five steps from the fourth size reach the ninth.
                 {1.75, Size::large, Size::accessibility2},
                 {1.3, Size::accessibility4, Size::accessibility5},
                 {1.75, Size::accessibility5, Size::accessibility5},
                 {1.5, Size::xSmall, Size::large}};
    a.setMagnifyEnabled(true);
    for (const auto& row : sizes) {
        a.setMagnifyLevel(row.level);
        EXPECT_EQ(a.adjustedDynamicTypeSize(row.base), row.adjusted) << row.level;
    }
    a.setMagnifyEnabled(false);
    EXPECT_EQ(a.adjustedDynamicTypeSize(Size::small), Size::small);
    EXPECT_DOUBLE_EQ(TSAccessibility::textSizeFactor(Size::large), 1.0);  // the desktop's default is the fourth
    EXPECT_EQ(TSAccessibility::dynamicTypeSizes[3], Size::large);
}

TEST(Accessibility, MagnificationReachesTheDisplayScalingAtOnceAndResetRestoresBaseScale) {
    Prefs s;
    TSAccessibility a(s.preferences);
    DisplaySettingsManager display(s.preferences, a);
    display.setBaseFontScale(1.2);
    QSignalSpy redraws(&display, &DisplaySettingsManager::changed);
    a.setMagnifyLevel(1.5);
    EXPECT_EQ(redraws.count(), 1);
    EXPECT_DOUBLE_EQ(display.fontScale(), 1.8);
    a.setBoldTextEnabled(true);
    EXPECT_EQ(redraws.count(), 1) << "bold text is no magnification";
    a.setHighContrastEnabled(true);
    a.setReduceMotionEnabled(true);
    a.setLargerTapTargets(true);
    a.setVerboseVoiceOver(true);
    a.setColorBlindMode(TSAccessibility::ColorBlindMode::tritanopia);

    a.resetAll();
    EXPECT_DOUBLE_EQ(display.fontScale(), 1.2);
    EXPECT_DOUBLE_EQ(display.iconScale(), 1.0);
    const std::pair<const char*, QVariant> expected[] = {
        {"ts_magnify_enabled", false},
        {"ts_magnify_level", 1.0},
        {"ts_bold_text", false},
        {"ts_high_contrast", false},
        {"ts_reduce_motion", false},
        {"ts_larger_tap_targets", false},
        {"ts_color_blind_mode", QStringLiteral("None")},
        {"ts_verbose_voiceover", false},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(s.stored(key), value) << key;
    TSAccessibility again(s.preferences);
    EXPECT_FALSE(again.magnifyEnabled());
    EXPECT_DOUBLE_EQ(again.magnifyLevel(), 1.0);
}

TEST(Theme, SchemesAccentsAndWrites) {
    const struct {
        QVariant stored;
        std::optional<TSThemeManager::ColorScheme> scheme;
    } themes[] = {{QVariant(), std::nullopt},
                  {QStringLiteral("Dark"), TSThemeManager::ColorScheme::dark},
                  {QStringLiteral("Light"), TSThemeManager::ColorScheme::light},
                  {QStringLiteral("dark"), std::nullopt},
                  {QStringLiteral("Sepia"), std::nullopt},
                  {true, std::nullopt}};
    for (const auto& row : themes) {
        Prefs s;
        if (row.stored.isValid()) s.preferences.set(QStringLiteral("ts_app_theme"), row.stored);
        TSThemeManager theme(s.preferences);
        EXPECT_EQ(theme.colorScheme(), row.scheme) << row.stored.toString().toStdString();
    }
    const struct {
        QVariant stored;
        const char* tint;
    } accents[] = {{QVariant(), "indigo"},
                   {QStringLiteral("Blue"), "blue"},
                   {QStringLiteral("Pink"), "pink"},
                   {QStringLiteral("Mauve"), "blue"},
                   {QStringLiteral("indigo"), "blue"}};
    for (const auto& row : accents) {
        Prefs s;
        if (row.stored.isValid()) s.preferences.set(QStringLiteral("ts_accent_color"), row.stored);
        TSThemeManager theme(s.preferences);
        EXPECT_EQ(theme.accentTint(), QString::fromLatin1(row.tint)) << row.stored.toString().toStdString();
    }
    EXPECT_EQ(TSThemeManager::accentColors().size(), 8);
    Prefs s;
    TSThemeManager theme(s.preferences);
    EXPECT_EQ(theme.appTheme(), QStringLiteral("System"));
    EXPECT_EQ(theme.accentColorName(), QStringLiteral("Indigo"));
    QSignalSpy writes(&s.preferences, &ts::Preferences::changed);
    theme.setAccentColorName(QStringLiteral("Indigo"));
    theme.setAppTheme(QStringLiteral("System"));
    EXPECT_EQ(writes.count(), 2) << "equal values are written too";
    EXPECT_EQ(s.stored("ts_accent_color"), QVariant(QStringLiteral("Indigo")));
    EXPECT_EQ(s.stored("ts_app_theme"), QVariant(QStringLiteral("System")));
}

TEST(StoredPreferences, DefaultsOnAnEmptyStoreAndOtherTypesReadAsDefaults) {
    Prefs s;
    const auto& list = ts::settings::storedPreferences();
    ASSERT_EQ(list.size(), 22);
    int off = 0;
    for (const auto& p : list) {
        const QVariant value = ts::settings::readPreference(s.preferences, p);
        EXPECT_EQ(value, p.defaultValue) << p.member.toStdString();
        if (p.kind == ts::settings::PreferenceKind::boolean && !value.toBool()) ++off;
    }
    EXPECT_EQ(off, 2) << "only the daily briefing and demo mode are off";
    EXPECT_EQ(ts::settings::readInteger(s.preferences, u"defaultFollowUpDays"), 14);
    EXPECT_EQ(ts::settings::readText(s.preferences, u"defaultOutputFormat"), QStringLiteral("PDF Document"));

    s.preferences.set(QStringLiteral("ts_crm_score_threshold"), QStringLiteral("forty"));
    s.preferences.set(QStringLiteral("ts_task_overdue_alerts"), 0);
    EXPECT_EQ(ts::settings::readInteger(s.preferences, u"scoreAlertThreshold"), 30);
    EXPECT_TRUE(ts::settings::readBool(s.preferences, u"overdueAlerts"));
    ts::settings::writePreference(s.preferences, u"scoreAlertThreshold", 40);
    EXPECT_EQ(s.stored("ts_crm_score_threshold"), QVariant(qint64(40)));
}

TEST(StoredPreferences, ProviderSubtitleUsesTheShortModelName) {
    const std::pair<const char*, const char*> rows[] = {
        {"meta-llama/Llama-3.1-8B", "Llama-3.1-8B"}, {"gpt-4o", "gpt-4o"}, {"", ""}, {"///", "///"}, {"a/b/", "b"}};
    for (const auto& [model, expected] : rows)
        EXPECT_EQ(ts::settings::shortModelName(QString::fromUtf8(model)), QString::fromUtf8(expected)) << model;
    EXPECT_EQ(ts::settings::providerSubtitle(QStringLiteral("OpenAI"), QString()), QStringLiteral("OpenAI — "));
}

struct AuditStore {
    ts::Preferences preferences{QDir(ts::test::homeFolder()).filePath(QStringLiteral("audit-prefs.json"))};
    std::shared_ptr<ts::MemoryKeychainBackend> backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain{backend};
    ts::FileProtection protection{keychain, QStringLiteral("app.test.audit")};
    SecureStore store{QDir(ts::test::homeFolder()).filePath(QStringLiteral("audit/SecureData")), preferences,
                      protection, [](auto, auto) {}};
};

TEST(AuditLogModel, ListsTheEntriesInTheManagersOrder) {
    AuditStore s;
    TSSecurityManager manager(s.preferences, s.store);
    const QDateTime day(QDate(2026, 3, 4), QTime(9, 5, 7), Qt::UTC);
    manager.setAuditLogForTesting(
        {{QUuid::createUuid(), day.addDays(1), QStringLiteral("App lock"), QStringLiteral("On")},
         {QUuid::createUuid(), day, QStringLiteral("Export"), QString()},
         {QUuid::createUuid(), day.addDays(2), QStringLiteral("Reset"), QStringLiteral("All")}});
    AuditLogModel model(manager);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(0).data(AuditLogModel::actionRole), QStringLiteral("App lock"));
    EXPECT_EQ(model.index(1).data(AuditLogModel::detailRole), QString());
    EXPECT_EQ(model.index(2).data(AuditLogModel::actionRole), QStringLiteral("Reset"));
    EXPECT_EQ(model.index(1).data(AuditLogModel::dateTextRole), AuditLogModel::dateText(day));
    EXPECT_TRUE(AuditLogModel::dateText(day).contains(u':')) << "a time with seconds";
    manager.clearAuditLog();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(AppVersion, GivenTextsOrTheFallbacks) {
    EXPECT_EQ(ts::versionText(QStringLiteral("2.3.1"), QStringLiteral("1.0.0")), QStringLiteral("2.3.1"));
    EXPECT_EQ(ts::versionText(QString(), QStringLiteral("1.0.0")), QStringLiteral("1.0.0"));
    EXPECT_EQ(ts::versionText(QVariant(), QStringLiteral("1")), QStringLiteral("1"));
    EXPECT_EQ(ts::versionText(42, QStringLiteral("1")), QStringLiteral("1")) << "a number is no text";
}

}  // namespace settings_model_tests
