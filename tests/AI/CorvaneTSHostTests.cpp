/*
 * Exercises the host layer that supplies the AI code with language instructions, app and settings
 * names, local server status and demo answers. Language results depend on two inputs, the device
 * languages and the stored preferences, and the tests change one at a time to show which wins. The
 * server and demo tests plug callbacks into a host object and then change the state behind them,
 * so their steps build on each other.
 */
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneTSHost.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

namespace ts_host_tests {

struct HostTest : testing::Test {
    ts::Preferences prefs{ts::test::homeFolder() + QStringLiteral("/host.json")};
    // The language override is static and would outlive the fixture, so it is cleared after each
    // test to keep it from leaking into the next one.
    void TearDown() override { CorvaneTSHost::setPreferredLanguagesForTesting(std::nullopt); }
    void device(const QString& language) { CorvaneTSHost::setPreferredLanguagesForTesting(QStringList{language}); }
};

}  // namespace ts_host_tests
using namespace ts_host_tests;

TEST_F(HostTest, PreferredLanguageCodes) {
    // An empty list or an unsupported language, such as gd, falls back to "en". Chinese is the
    // special case: an explicit script is kept, and without one the region decides, so TW and HK
    // give zh-Hant while CN gives zh-Hans. With several languages the first one is used here.
    const std::vector<std::pair<QStringList, QString>> cases{
        {{}, QStringLiteral("en")},
        {{QStringLiteral("pt-BR")}, QStringLiteral("pt")},
        {{QStringLiteral("fil-PH")}, QStringLiteral("fil")},
        {{QStringLiteral("gd-GB")}, QStringLiteral("en")},
        {{QStringLiteral("zh-Hant-TW")}, QStringLiteral("zh-Hant")},
        {{QStringLiteral("zh-TW")}, QStringLiteral("zh-Hant")},
        {{QStringLiteral("zh-HK")}, QStringLiteral("zh-Hant")},
        {{QStringLiteral("zh-CN")}, QStringLiteral("zh-Hans")},
        {{QStringLiteral("DE-de")}, QStringLiteral("en")},  // the piece is compared as written
        {{QStringLiteral("de"), QStringLiteral("fr")}, QStringLiteral("de")},
    };
    for (const auto& [languages, code] : cases)
        EXPECT_EQ(CorvaneTSHost::preferredLanguageCode(languages), code) << languages.join(u',').toStdString();
    EXPECT_EQ(CorvaneTSHost::supportedLanguageCodes().size(), 39);
}

TEST_F(HostTest, ReplyAndWritingInstructions) {
    device(QStringLiteral("en-GB"));
    // English needs no instruction, so the system text comes back unchanged, and an absent one
    // stays absent instead of becoming an empty string.
    EXPECT_EQ(CorvaneTSHost::languageInstruction(false, prefs), QString());
    EXPECT_EQ(CorvaneTSHost::systemWithLanguage(QStringLiteral("Sys"), false, prefs), QStringLiteral("Sys"));
    EXPECT_EQ(CorvaneTSHost::systemWithLanguage(std::nullopt, false, prefs), std::nullopt);

    device(QStringLiteral("de-DE"));
    // With "auto" the reply language comes from the device, here de-DE, which becomes German. The
    // instruction starts with a space so that it can be appended straight to a system text.
    prefs.set(QStringLiteral("corvane.lang.reply"), QStringLiteral("auto"));
    EXPECT_EQ(
        CorvaneTSHost::languageInstruction(false, prefs),
        QStringLiteral(" Always reply in German, regardless of the language this prompt or its data is written in."));

    prefs.set(QStringLiteral("corvane.lang.reply"), QStringLiteral("fr"));
    // For writing, "auto" follows the reply setting and not the device: the result is French
    // although the device is still German. An explicit "en" for writing then overrides the French
    // reply setting and yields no instruction.
    prefs.set(QStringLiteral("corvane.lang.write"), QStringLiteral("auto"));
    EXPECT_EQ(CorvaneTSHost::languageInstruction(true, prefs), QStringLiteral(" Write the output entirely in French."));
    prefs.set(QStringLiteral("corvane.lang.write"), QStringLiteral("en"));
    EXPECT_EQ(CorvaneTSHost::languageInstruction(true, prefs), QString());

    // A code without a known language name is put into the sentence as it stands.
    prefs.set(QStringLiteral("corvane.lang.reply"), QStringLiteral("xx"));
    EXPECT_TRUE(CorvaneTSHost::languageInstruction(false, prefs).startsWith(QStringLiteral(" Always reply in xx,")));

    prefs.set(QStringLiteral("corvane.lang.reply"), QStringLiteral("es"));
    // Without a system text the instruction stands alone, so its leading space has to go.
    const auto instructed = CorvaneTSHost::systemWithLanguage(std::nullopt, false, prefs);
    ASSERT_TRUE(instructed.has_value());
    EXPECT_TRUE(instructed->startsWith(QStringLiteral("Always reply in Spanish")));
    // Spaces and tabs go from both ends; line breaks stay.
    EXPECT_EQ(CorvaneTSHost::systemWithLanguage(QStringLiteral("\t Sys\n"), false, prefs),
              QStringLiteral("Sys\n Always reply in Spanish, regardless of the language this prompt or its data is "
                             "written in."));
}

TEST_F(HostTest, NamesLegacyKeysAndSettingsPrefix) {
    EXPECT_EQ(CorvaneTSHost::appName(QStringLiteral("Shown"), QStringLiteral("Bundle")), QStringLiteral("Shown"));
    EXPECT_EQ(CorvaneTSHost::appName(std::nullopt, QStringLiteral("Bundle")), QStringLiteral("Bundle"));
    EXPECT_EQ(CorvaneTSHost::appName(std::nullopt, std::nullopt), QStringLiteral("Corvane"));
    EXPECT_EQ(CorvaneTSHost::appName(), QStringLiteral("Tessaly"));

    // Two older key names exist per provider: one puts a prefix before the name as written, the
    // other lower-cases the name and adds a suffix.
    EXPECT_EQ(CorvaneTSHost::legacyKeyNames(CorvaneProvider::groq),
              (QStringList{QStringLiteral("llm_api_key_Groq (Free)"), QStringLiteral("groq (free)_api_key")}));

    // The prefix is the last dotted part of the bundle id in lower case, and "app" when the id is
    // empty. The legacy engine key differs for a foreign id, where the whole id is kept as
    // written.
    EXPECT_EQ(CorvaneTSHost::settingsKeyPrefix(QStringLiteral("app.tessaly.Tessaly")), QStringLiteral("tessaly"));
    EXPECT_EQ(CorvaneTSHost::settingsKeyPrefix(QString()), QStringLiteral("app"));
    const CorvaneLegacySettings ours = CorvaneTSHost::legacySettings(QStringLiteral("app.tessaly.Tessaly"));
    EXPECT_EQ(ours.engineKey, QStringLiteral("tessaly_ai_engine"));
    EXPECT_EQ(ours.priorityKey, QStringLiteral("tessaly_ai_priority"));
    EXPECT_EQ(ours.privateOnlyKey, QStringLiteral("tessaly_private_processing"));
    EXPECT_FALSE(ours.providerKey.has_value());
    EXPECT_FALSE(static_cast<bool>(ours.modelKey));
    EXPECT_EQ(CorvaneTSHost::legacySettings(QStringLiteral("org.example.Other")).engineKey,
              QStringLiteral("org.example.Other_ai_engine"));
    EXPECT_EQ(CorvaneTSHost::ollamaUseCloudKey(), QStringLiteral("tessaly_ollama_use_cloud"));
}

TEST_F(HostTest, LocalServerStatus) {
    CorvaneTSHost host;
    // The callbacks below capture these two by reference, so assigning to them later changes what
    // the host reports without registering anything again.
    bool ollamaHealthy = false;
    QString ollamaKey;
    host.setLocalServerSource({[](CorvaneProvider p) {
                                   return p == CorvaneProvider::ollamaLocal ? QStringLiteral("http://127.0.0.1:11434")
                                                                            : QStringLiteral("http://127.0.0.1:1234");
                               },
                               [&](CorvaneProvider p) { return p == CorvaneProvider::ollamaLocal && ollamaHealthy; }});
    host.setKeyLookup([&](CorvaneProvider p) { return p == CorvaneProvider::ollamaLocal ? ollamaKey : QString(); });

    // A provider that isn't a local server gets an empty, not-ready result, even though the
    // address callback would return a URL for it.
    const auto openAI = host.localServer(CorvaneProvider::openAI, prefs);
    EXPECT_TRUE(openAI.baseURL.isEmpty());
    EXPECT_TRUE(openAI.key.isEmpty());
    EXPECT_FALSE(openAI.ready);

    EXPECT_FALSE(host.localServer(CorvaneProvider::ollamaLocal, prefs).ready);
    ollamaKey = QStringLiteral("k");
    EXPECT_FALSE(host.localServer(CorvaneProvider::ollamaLocal, prefs).ready);  // cloud switch off
    // The server is still unhealthy, so readiness now comes from the key and the cloud switch
    // together; the key alone was not enough. The base URL remains the one from the callback. LM
    // Studio gains nothing from this switch.
    prefs.set(CorvaneTSHost::ollamaUseCloudKey(), true);
    const auto cloud = host.localServer(CorvaneProvider::ollamaLocal, prefs);
    EXPECT_TRUE(cloud.ready);
    EXPECT_EQ(cloud.key, QStringLiteral("k"));
    EXPECT_EQ(cloud.baseURL, QStringLiteral("http://127.0.0.1:11434"));
    EXPECT_FALSE(host.localServer(CorvaneProvider::lmStudio, prefs).ready);
    ollamaHealthy = true;
    // With the key gone the cloud path is closed, so this readiness can come only from the health
    // callback.
    ollamaKey.clear();
    EXPECT_TRUE(host.localServer(CorvaneProvider::ollamaLocal, prefs).ready);

    // Until demo answers are set there is no demo response, which lets the caller tell "none" from
    // an empty answer.
    EXPECT_EQ(host.demoResponse(QStringLiteral("p"), std::nullopt), std::nullopt);
    host.setDemoAnswers(
        [](const QString& prompt, const QString& context) { return std::optional<QString>(prompt + u'|' + context); });
    EXPECT_EQ(host.demoResponse(QStringLiteral("p"), QStringLiteral("s")), QStringLiteral("p|s"));
}
