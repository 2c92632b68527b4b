/*
 * Drives the inline settings form with key presses, clicks and direct calls, then checks what
 * reached the keyring, the preferences and the form's own labels. The form is built on the
 * services of the Screen fixture, so form, settings, keys and preferences share one state: a value
 * entered in the form can be read back from core or prefs, and a provider selected on settings
 * moves the form. Widgets are found by object name, so renaming one makes findChild return null
 * here. Work that finishes later is run to its end or polled before its result is checked.
 */
#include "Tessaly/AISettings/Screens/LLMSettingsSection.h"

#include "Tessaly/AI/CorvaneProvider.h"
#include "tests/AI/FakeProviderServer.h"
#include "tests/AISettings/ScreenFixture.h"
#include "tests/Support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using P = CorvaneProvider;
using namespace ai_settings_view_tests;

namespace {}  // namespace

TEST_F(Screen, InlineFormKeyIsStoredOnlyInTheKeychainAndClearedOnlyWhenConfirmed) {
    settings.setSelectedProvider(P::groq);
    LLMSettingsSection form(services());
    form.resize(520, 900);
    form.show();
    EXPECT_EQ(form.saveKeyLabel(), QStringLiteral("Save"));
    auto* save = form.findChild<QPushButton*>(QStringLiteral("saveKeyButton"));
    ASSERT_TRUE(save);
    EXPECT_FALSE(save->isEnabled());  // a blank field never deletes a key
    const QString key = QStringLiteral("gsk_live_0123456789abcdefXYZ");
    QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("apiKeyField")), key);
    ASSERT_TRUE(save->isEnabled());
    // A keyring that refuses: the form says so and keeps the key for the next try.
    backend->setFailing(true);
    // Calls saveKey itself instead of clicking, so that the refused save has finished before the
    // error label is looked up on the next line.
    ts::test::run(form.saveKey());
    auto* error = form.findChild<QLabel*>(QStringLiteral("keySaveError"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("The key was not saved")));
    // The field is looked up again after the save because the form adds and removes controls as
    // its state changes: keySaveError exists only after a refusal, storedKeyLabel only once a key
    // is stored.
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("apiKeyField"))->text(), key);
    EXPECT_EQ(form.saveKeyLabel(), QStringLiteral("Save"));
    backend->setFailing(false);
    form.findChild<QPushButton*>(QStringLiteral("saveKeyButton"))->click();
    // A click hands back nothing to wait on, so the test polls for the label that appears when the
    // key has been stored.
    ASSERT_TRUE(ts::test::waitUntil([&] { return form.findChild<QLabel*>(QStringLiteral("storedKeyLabel")); }));
    EXPECT_FALSE(form.findChild<QLabel*>(QStringLiteral("keySaveError")));
    EXPECT_EQ(core.keys().key(P::groq), key);
    EXPECT_FALSE(allFiles().contains(key.toUtf8()));
    EXPECT_EQ(form.saveKeyLabel(), QStringLiteral("Update"));
    EXPECT_TRUE(form.findChild<QLineEdit*>(QStringLiteral("apiKeyField"))->text().isEmpty());
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("storedKeyLabel"))->text(),
              QStringLiteral("Stored ") + ts::aisettings::maskedKey(key));
    QCoreApplication::processEvents();  // controls added to a shown form show on the next turn
    ts::test::saveScreenshot(form, QStringLiteral("api-key-management"));

    // The argument is the user's answer to the confirmation: false leaves the key in place, true
    // deletes it and turns the button back from "Update" to "Save".
    form.clearKey(false);
    EXPECT_EQ(core.keys().key(P::groq), key);
    form.clearKey(true);
    EXPECT_TRUE(core.keys().key(P::groq).isEmpty());
    EXPECT_EQ(form.saveKeyLabel(), QStringLiteral("Save"));
}

TEST_F(Screen, InlineFormTestsThroughTheEngineWithItsOwnPrompt) {
    FakeProviderServer server;
    // The address must point at the fake server before the form is shown, since showing it already
    // fetches the model list.
    prefs.set(corvane::endpoints::apiBaseKey(P::groq), server.baseURL());
    core.keys().setKey(QStringLiteral("gsk-good-0123456789"), P::groq);
    settings.setSelectedProvider(P::groq);
    LLMSettingsSection form(services());
    form.show();
    auto* test = form.findChild<QPushButton*>(QStringLiteral("testConnectionButton"));
    ASSERT_TRUE(test);
    EXPECT_TRUE(test->isEnabled());

    // The answer is 22 + 100 = 122 characters long. The form shows its first 80, so the phrase and
    // 58 of the x's remain after the success prefix.
    const QString longAnswer = QStringLiteral("Connection successful ") + QString(100, u'x');
    server.setDefaultReply(FakeProviderServer::ok(longAnswer));
    ts::test::run(form.runConnectionTest());
    ASSERT_TRUE(form.testResult());
    EXPECT_EQ(*form.testResult(), QStringLiteral("✅ Success: ") + longAnswer.left(80));
    EXPECT_FALSE(form.isTesting());
    // Besides the model list fetched when the form shows, one chat request.
    QByteArray body;
    int chats = 0;
    // Counting by method keeps the model list fetch out of the total. The body kept is that of the
    // last POST, which the count of 1 shows to be the only one.
    for (const auto& request : server.requests())
        if (request.method == "POST") {
            body = request.body;
            ++chats;
        }
    EXPECT_EQ(chats, 1);
    EXPECT_TRUE(body.contains("Say 'Connection successful' in exactly those words."));
    EXPECT_TRUE(body.contains("You are a test assistant. Respond only with the exact phrase requested."));

    server.setDefaultReply(FakeProviderServer::status(401, R"({"error":{"message":"Invalid API Key"}})"));
    ts::test::run(form.runConnectionTest());
    ASSERT_TRUE(form.testResult());
    EXPECT_TRUE(form.testResult()->startsWith(QStringLiteral("❌ Failed: "))) << form.testResult()->toStdString();
    // The limit applies to the text after the prefix: at most 120 characters of error may follow
    // it.
    EXPECT_LE(form.testResult()->size(), QStringLiteral("❌ Failed: ").size() + 120);
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("testResult"))->text(), *form.testResult());
}

TEST_F(Screen, InlineFormLocalServerFieldsAreCheckedSavedAndShown) {
    settings.setSelectedProvider(P::lmStudio);
    LLMSettingsSection form(services());
    form.show();
    // Typing adds to what a field holds, so both are cleared first. Empty arguments type nothing
    // and leave the fields blank, which is how the defaults are asked for further down.
    const auto fill = [&](const QString& host, const QString& port) {
        auto* hostField = form.findChild<QLineEdit*>(QStringLiteral("customHostField"));
        auto* portField = form.findChild<QLineEdit*>(QStringLiteral("customPortField"));
        hostField->clear();
        QTest::keyClicks(hostField, host);
        portField->clear();
        QTest::keyClicks(portField, port);
        return form.applyLocalServer();
    };
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("customPortField"))->placeholderText(), QStringLiteral("1234"));
    EXPECT_EQ(form.currentAddress(), QStringLiteral("http://localhost:1234"));

    struct Case {
        const char* host;
        const char* port;
        bool saved;
    };
    // Refused in turn are a host with a space, a port above 65535 and a port with letters. The
    // valid pair comes last, so it also has to remove the serverProblem label left by the
    // refusals, and its 5555 is what the checks after the loop find.
    for (const Case& c : {Case{"bad host", "5555", false}, Case{"127.0.0.1", "70000", false},
                          Case{"127.0.0.1", "12ab", false}, Case{"127.0.0.1", "5555", true}}) {
        SCOPED_TRACE(std::string(c.host) + ":" + c.port);
        EXPECT_EQ(fill(QString::fromLatin1(c.host), QString::fromLatin1(c.port)), c.saved);
        EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("serverProblem")) == nullptr, c.saved);
    }
    EXPECT_EQ(prefs.integerValue(LocalLLMDiscovery::customPortKey(P::lmStudio)).value_or(0), 5555);
    EXPECT_EQ(form.currentAddress(), QStringLiteral("http://127.0.0.1:5555"));
    // Blank fields go back to the defaults.
    EXPECT_TRUE(fill(QString(), QString()));
    // Going back to the default removes the stored port instead of writing 1234: the preference is
    // empty, while the address still shows 1234.
    EXPECT_FALSE(prefs.integerValue(LocalLLMDiscovery::customPortKey(P::lmStudio)));
    EXPECT_EQ(form.currentAddress(), QStringLiteral("http://localhost:1234"));

    // Ollama: the cloud switch is stored and changes the address in use; a cloud key
    // stores the cloud address once.
    settings.setSelectedProvider(P::ollamaLocal);
    // The same form is kept. Changing the provider on the shared settings is enough to switch its
    // address and its controls.
    EXPECT_EQ(form.currentAddress(), QStringLiteral("http://localhost:11434"));
    form.findChild<QCheckBox*>(QStringLiteral("ollamaCloudSwitch"))->click();
    EXPECT_TRUE(prefs.boolValue(LLMSettingsManager::ollamaUseCloudKey(), false));
    EXPECT_EQ(form.currentAddress(), discovery.ollamaCloudEndpoint());
    QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("apiKeyField")), QStringLiteral("ollama-cloud-key-1"));
    ts::test::run(form.saveKey());
    EXPECT_EQ(prefs.stringValue(QString::fromLatin1(LocalLLMDiscovery::kOllamaCloudURLKey)).value_or(QString()),
              discovery.ollamaCloudEndpoint());
}
