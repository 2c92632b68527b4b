/*
 * Runs the full AI settings window and its parts (tab pages, list models, diagnostics, connection
 * test, text helpers) against a fake provider server and a keyring that can be told to fail. Most
 * tests put keys, addresses or a provider into the Screen fixture first, build a view on
 * services(), act on widgets found by object name, and read the outcome both from the widgets and
 * from settings, core, prefs or discovery. Network and keyring work ends after the click that
 * starts it, so those tests wait on a condition before checking. Provider addresses are redirected
 * through preferences, which must happen before the request is sent.
 */
#include "Tessaly/AISettings/Screens/LLMSettingsView.h"

#include "System/Foundation/Errors.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/AI/CorvaneAIKeys.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneAITransport.h"
#include "Tessaly/AI/CorvaneAIUsage.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "Tessaly/AI/CorvaneNetworkMonitor.h"
#include "Tessaly/AI/CorvaneRedactor.h"
#include "Tessaly/AI/CorvaneRequestBuilder.h"
#include "Tessaly/AI/CorvaneTSHost.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/AISettings/AIDiagnostics.h"
#include "Tessaly/AISettings/ConnectionTest.h"
#include "Tessaly/AISettings/LocalLLMDiscovery.h"
#include "Tessaly/AISettings/Screens/AIDiagnosticsCard.h"
#include "Tessaly/AISettings/Screens/AISettingsWidgets.h"
#include "Tessaly/AISettings/Screens/AISettingsWindow.h"
#include "Tessaly/AISettings/Screens/LLMAdvancedTab.h"
#include "Tessaly/AISettings/Screens/LLMSetupTab.h"
#include "Tessaly/Design/Screens/WindowFitting.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "tests/AI/Caught.h"
#include "tests/AI/FakeProviderServer.h"
#include "tests/AISettings/ScreenFixture.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

using P = CorvaneProvider;
using C = CorvaneProviderCategory;
using namespace ts::aisettings;

namespace ai_settings_view_tests {

// A list row is no widget of its own, so the click goes to the viewport at the centre of the row's
// rectangle, which visualRect gives in viewport coordinates. The list must be shown and the row
// laid out, or the rectangle does not point at it.
void clickRow(QListView* view, int row) {
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

}  // namespace ai_settings_view_tests
using namespace ai_settings_view_tests;

TEST(AISettingsComponents, TextsFollowTheChoices) {
    for (bool onDevice : {true, false}) {
        // With private processing on, the engine choice makes no difference to the text. Gemini's
        // private text therefore serves as the reference that the private text of each engine must
        // equal and the non-private text must differ from.
        const QString privateText = privacyDescription(CorvaneAIEngine::gemini, true, onDevice);
        for (CorvaneAIEngine engine : ts::allCases<CorvaneAIEngine>()) {
            EXPECT_EQ(privacyDescription(engine, true, onDevice), privateText);
            EXPECT_NE(privacyDescription(engine, false, onDevice), privateText);
            // Where the on-device model never runs, it is named only to say so.
            const QString text = privacyDescription(engine, false, onDevice);
            if (!onDevice && text.contains(QStringLiteral("On-Device"))) {
                EXPECT_TRUE(text.contains(QStringLiteral("not available"))) << text.toStdString();
            }
        }
        EXPECT_TRUE(
            privacyDescription(CorvaneAIEngine::smart, false, onDevice).startsWith(QStringLiteral("Recommended.")));
    }
    EXPECT_FALSE(privacyDescription(CorvaneAIEngine::smart, true, false).contains(QStringLiteral("On-Device")));
    // A long key keeps its first and last four characters. The nine characters of "short-key"
    // become eight dots, so neither its ends nor its length show.
    EXPECT_EQ(maskedKey(QStringLiteral("sk-proj-1234567890abcdef")), QStringLiteral("sk-p…cdef"));
    EXPECT_EQ(maskedKey(QStringLiteral("short-key")), QStringLiteral("••••••••"));
    EXPECT_EQ(catalogAgeText(std::nullopt, QDateTime::currentDateTimeUtc()), QStringLiteral("Built-in list"));
    EXPECT_EQ(ts::rawValue(DiagnosticStatus::checking), QStringLiteral("Checking..."));
    // Raw value 4 is the advanced tab. 5 names no tab and gives an empty result, not an enum value
    // out of range.
    EXPECT_EQ(ts::enumFromRaw<TSSettingsTab>(4), TSSettingsTab::advanced);
    EXPECT_FALSE(ts::enumFromRaw<TSSettingsTab>(5));
}

TEST_F(Screen, GroupsCountReadyProvidersAndKeyLinesFollowTheKeys) {
    EXPECT_EQ(readyCount(C::local, core), 0);  // no server answers
    EXPECT_EQ(readyCount(C::premiumCloud, core), 0);
    // The custom engine has no Gemini key line at all, which differs from a line saying that the
    // key is missing. The smart engine does have one, and without a key it carries the "key" icon.
    EXPECT_FALSE(geminiKeyLine(CorvaneAIEngine::custom, core.keys()));
    EXPECT_EQ(geminiKeyLine(CorvaneAIEngine::smart, core.keys())->icon, QStringLiteral("key"));
    core.keys().setKey(QStringLiteral("gemini-key-0123456789"), P::googleGemini);
    EXPECT_EQ(readyCount(C::premiumCloud, core), 1);
    EXPECT_EQ(geminiKeyLine(CorvaneAIEngine::gemini, core.keys())->text, QStringLiteral("Google Gemini API key ready"));

    for (C category : categoriesInOrder()) {
        ProviderGridModel model(category, settings);
        // The tester checks the model's row, index and parent rules when attached and again on its
        // change signals. In Fatal mode a broken rule ends the whole test program, not just this
        // check.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_EQ(model.rowCount(), static_cast<int>(corvane::inCategory(category).size()));
    }
    ProviderGridModel local(C::local, settings);
    EXPECT_FALSE(local.index(0).data(ProviderGridModel::checkRole).toBool());  // no key needed, but no server
    EXPECT_FALSE(local.index(0).data(ProviderGridModel::hasKeyRole).toBool());
    AnswerOrderModel order(client);
    QAbstractItemModelTester orderTester(&order, QAbstractItemModelTester::FailureReportingMode::Fatal);
    CatalogRowsModel rows(settings);
    QAbstractItemModelTester rowsTester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The Gemini key stored earlier in this test is what gives the model its one row. No live list
    // has been loaded for it, so its age reads as the built-in list.
    ASSERT_EQ(rows.rowCount(), 1);  // Gemini
    EXPECT_EQ(rows.index(0).data(CatalogRowsModel::ageRole).toString(), QStringLiteral("Built-in list"));
}

TEST_F(Screen, OverviewChoicesChangeTheNextRoutePlan) {
    // Two providers get keys and OpenAI is the selected one, so the custom engine has to put it
    // first in the plan although Groq could answer too.
    core.keys().setKey(QStringLiteral("gsk-0123456789abcdef"), P::groq);
    core.keys().setKey(QStringLiteral("sk-0123456789abcdef"), P::openAI);
    settings.setSelectedProvider(P::openAI);
    LLMSettingsView view(services());
    view.resize(900, 1200);
    view.show();
    ASSERT_EQ(view.selectedTab(), TSSettingsTab::overview);
    EXPECT_EQ(view.consentLabel()->text(), consentText(true));

    QComboBox* engine = view.findChild<QComboBox*>(QStringLiteral("aiEngineCombo"));
    ASSERT_TRUE(engine);
    engine->setCurrentIndex(engine->findText(QStringLiteral("Custom Provider")));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user. The
    // test emits it by hand so that the view takes the new index as such a choice.
    Q_EMIT engine->activated(engine->currentIndex());
    EXPECT_EQ(settings.aiEngine(), CorvaneAIEngine::custom);
    ASSERT_FALSE(plan().isEmpty());
    EXPECT_EQ(plan().first(), CorvaneRoute::provider(P::openAI));
    EXPECT_EQ(view.answerOrderList()->model()->index(0, 0).data().toString(), QStringLiteral("OpenAI"));

    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("aiPriority.quality")), Qt::LeftButton);
    EXPECT_EQ(settings.aiPriority(), CorvaneAIPriority::quality);

    // Keeping processing private drops every cloud route: nothing is left to answer.
    view.findChild<QCheckBox*>(QStringLiteral("privateProcessingSwitch"))->click();
    EXPECT_TRUE(settings.privateProcessing());
    EXPECT_TRUE(plan().isEmpty());
    EXPECT_TRUE(view.emptyPlanLabel()->isVisible());
    // The expected text is built from the real on-device state, so the check holds on machines
    // with and without on-device support.
    EXPECT_EQ(view.privacyText()->text(), privacyDescription(CorvaneAIEngine::custom, true, onDeviceState().supported));
    EXPECT_FALSE(view.geminiKeyLabel()->isVisible());

    view.findChild<QPushButton*>(QStringLiteral("connectMoreProvidersButton"))->click();
    EXPECT_EQ(view.selectedTab(), TSSettingsTab::providers);
}

TEST_F(Screen, ProviderTileSelectsTheProviderAndOpensSetup) {
    LLMSettingsView view(services());
    view.resize(900, 1200);
    view.show();
    // The Providers tab has to be open before a tile is clicked, because the click needs the
    // grid's on-screen geometry.
    view.tabButton(TSSettingsTab::providers)->click();
    QLabel* premium = view.readyCountLabel(C::premiumCloud);
    EXPECT_EQ(premium->text(), QStringLiteral("0/6"));
    EXPECT_EQ(view.readyCountLabel(C::local)->text(), QStringLiteral("0/2"));  // no server answers

    // The grid's object name ends in the category's display text, space included, so changing that
    // text also breaks this lookup.
    QListView* free = view.findChild<QListView*>(QStringLiteral("providerGrid.Free Cloud"));
    ASSERT_TRUE(free);
    clickRow(free, 0);  // Groq
    EXPECT_EQ(settings.selectedProvider(), P::groq);
    EXPECT_EQ(view.selectedTab(), TSSettingsTab::setup);
    auto* pill = view.findChild<QLabel*>(QStringLiteral("providerPill.text"));
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->text(), corvane::shortName(P::groq));

    // A key saved elsewhere shows on the counts; the Setup tab shows it masked only.
    const QString key = QStringLiteral("sk-live-abcdefghijklmnop");
    core.keys().setKey(key, P::openAI);
    settings.setSelectedProvider(P::openAI);
    // The label pointer was taken before the key was stored. The count goes from 0/6 to 1/6 on
    // that same label, so the view follows the key store without being rebuilt or told.
    EXPECT_EQ(premium->text(), QStringLiteral("1/6"));
    QApplication::processEvents();  // the old cards go
    // Looked up only after the events have run. Before that, findChild could return the label of a
    // card that is about to go.
    auto* saved = view.findChild<QLabel*>(QStringLiteral("savedKeyLabel"));
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->text().contains(key));
    EXPECT_TRUE(saved->text().contains(maskedKey(key)));
}

TEST_F(Screen, DiagnosticsReportNoKeyDeadServerAndWorkingProvider) {
    AIDiagnostics diagnostics(client, network);
    // The first function stands for the on-device check and answers no, so the result does not
    // depend on the machine. With that answer there is no need for a function that generates text,
    // hence the empty second argument.
    diagnostics.setOnDeviceForTesting([] { return false; }, {});
    AIDiagnosticsCard card(diagnostics);
    card.show();
    // Shared by the three runs of this test. The click only starts a run, so the lambda waits up
    // to 20 seconds for it to end. ASSERT_TRUE needs a function that returns void, and a failure
    // there leaves the lambda only: the checks after the call still run.
    const auto run = [&] {
        card.runButton()->click();
        ASSERT_TRUE(ts::test::waitUntil([&] { return !diagnostics.isRunning(); }, 20000));
    };

    // No key: nothing is sent, providers failed, no report.
    run();
    EXPECT_EQ(card.detail(1)->text(), QStringLiteral("None connected — add a key in Providers"));
    EXPECT_EQ(card.badge(1)->status(), DiagnosticStatus::failed);
    EXPECT_EQ(card.badge(0)->status(), DiagnosticStatus::warning);
    EXPECT_EQ(card.badge(2)->status(), DiagnosticStatus::ok);
    EXPECT_TRUE(diagnostics.lastResult().isEmpty());
    EXPECT_FALSE(card.report()->isVisible());

    // A key whose server is gone (a loopback port with nothing listening).
    int deadPort = 0;
    {
        // Port 0 lets the system pick a free port. The end of the block destroys the probe and
        // closes the port, while the number lives on in deadPort.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        deadPort = probe.serverPort();
    }
    prefs.set(corvane::endpoints::apiBaseKey(P::openAI), QStringLiteral("http://127.0.0.1:%1").arg(deadPort));
    core.keys().setKey(QStringLiteral("sk-0123456789abcdef"), P::openAI);
    const QString model = core.storedModel(P::openAI);
    run();
    EXPECT_EQ(card.detail(1)->text(), QStringLiteral("OpenAI"));
    EXPECT_EQ(card.badge(1)->status(), DiagnosticStatus::failed);
    // A provider that was tried and failed gets a line with its name and model, unlike the run
    // without a key, which left the report empty.
    EXPECT_TRUE(diagnostics.lastResult().startsWith(QStringLiteral("✗ OpenAI (") + model + QStringLiteral("): ")))
        << diagnostics.lastResult().toStdString();

    // A working provider on 127.0.0.1.
    FakeProviderServer server;
    server.setDefaultReply(FakeProviderServer::ok(QStringLiteral("OK")));
    // Only the address changes here. Key and model stay as they were in the failed run, so the
    // different outcome comes from the server alone.
    prefs.set(corvane::endpoints::apiBaseKey(P::openAI), server.baseURL());
    run();
    EXPECT_EQ(card.badge(1)->status(), DiagnosticStatus::ok);
    const QString report = diagnostics.lastResult();
    EXPECT_TRUE(report.startsWith(QStringLiteral("✓ OpenAI (") + model + QStringLiteral(") · ")))
        << report.toStdString();
    // The time taken differs from run to run, so only the text before it and the unit after it are
    // compared.
    EXPECT_TRUE(report.endsWith(QStringLiteral(" ms")));
    EXPECT_FALSE(report.contains(u'\n'));  // the earlier run's line is gone
    // This server was created after the two earlier runs, so its one request belongs to the last
    // run: a diagnosis asks the provider once.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().json()[QStringLiteral("model")].toString(), model);
}

TEST_F(Screen, DiagnosticsOnDeviceLineComesFirst) {
    AIDiagnostics diagnostics(client, network);
    // On-device support is reported as present, but the answer is only a space and a line break.
    // Such an answer counts as empty and gives a warning, not a success.
    diagnostics.setOnDeviceForTesting(
        [] { return true; }, [](QString, QString) -> QCoro::Task<QString> { co_return QStringLiteral(" \n"); });
    ts::test::run(diagnostics.runDiagnostics());
    EXPECT_EQ(diagnostics.appleStatus(), DiagnosticStatus::warning);
    // The whole report is compared. No provider has a key, so the provider check fails without
    // adding a line of its own below the on-device one.
    EXPECT_EQ(diagnostics.lastResult(),
              QStringLiteral("On-Device Intelligence is available but returned an empty response."));
    EXPECT_EQ(diagnostics.providerStatus(), DiagnosticStatus::failed);
}

TEST(AISettingsWindow, LinkOpensTheWindowOnTheNamedTab) {
    ts::aisettings::registerAISettingsLink(nullptr);
    ASSERT_TRUE(ts::app::openScreenLink(QUrl(QStringLiteral("tessaly://AI-Settings?tab=Diagnostics"))));
    // openScreenLink only tells whether a link was opened, so the view is fetched by calling
    // openAISettings, which returns it.
    auto* view = ts::aisettings::openAISettings(nullptr, TSSettingsTab::diagnostics);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->selectedTab(), TSSettingsTab::diagnostics);
    EXPECT_TRUE(view->window()->isVisible());
    // QPointer turns null when the view is destroyed, so the wait below proves that Done deletes
    // the view and does not merely hide it.
    QPointer<LLMSettingsView> guard(view);
    QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("aiSettingsDoneButton")), Qt::LeftButton);
    EXPECT_TRUE(ts::test::waitUntil([&] { return guard.isNull(); }));  // closed and gone
    // The screen name alone is not enough: with another scheme the link is refused, and so is an
    // unknown screen under the app's own scheme.
    EXPECT_FALSE(ts::app::openScreenLink(QUrl(QStringLiteral("https://ai-settings"))));
    EXPECT_FALSE(ts::app::openScreenLink(QUrl(QStringLiteral("tessaly://no-such-screen"))));
}

// The key is stored once the keyring has it, and only there: "Key Saved!" then, with the
// key still (hidden) in the field. A keyring that refuses is said on the card, stores
// nothing and keeps the key in the field for the next try.
TEST_F(Screen, KeyIsSavedOnlyOnceTheKeyringHasItAndARefusalIsSaid) {
    settings.setSelectedProvider(P::groq);
    LLMSettingsView view(services());
    view.resize(760, 1000);
    view.show();
    view.setSelectedTab(TSSettingsTab::setup);
    // These pointers are used to the end of the test. Unlike the inline form, this card keeps its
    // error and saved labels all the time and hides them, so the checks ask isHidden() instead of
    // looking for a missing widget.
    auto* save = view.findChild<QPushButton*>(QStringLiteral("saveKeyButton"));
    auto* field = view.findChild<QLineEdit*>(QStringLiteral("apiKeyField"));
    auto* error = view.findChild<QLabel*>(QStringLiteral("keySaveError"));
    auto* saved = view.findChild<QLabel*>(QStringLiteral("savedKeyLabel"));
    ASSERT_TRUE(save && field && error && saved);
    EXPECT_FALSE(save->isEnabled());  // a blank field saves nothing
    const QString key = QStringLiteral("gsk_live_0123456789abcdefXYZ");
    QTest::keyClicks(field, key);
    ASSERT_TRUE(save->isEnabled());

    backend->setFailing(true);
    save->click();
    // The click returns while the save is still running. Checking before isSavingKey drops could
    // read the card from before the refusal.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view.viewState().isSavingKey; }));
    EXPECT_FALSE(error->isHidden());
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("The key was not saved: the keyring refused it.")))
        << error->text().toStdString();
    EXPECT_EQ(field->text(), key);
    EXPECT_EQ(save->text(), QStringLiteral("Save Key"));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(saved->isHidden());
    backend->setFailing(false);
    // The backend is switched back before this read so that it reports what is stored, not another
    // refusal. Not found means the refused save wrote nothing.
    EXPECT_TRUE(backend->read(core.keys().keychain.service, CorvaneAIKeys::account(P::groq)).notFound());
    ts::test::saveScreenshot(view, QStringLiteral("setup-key-refused"));  // a picture to look at, no claim

    save->click();
    // "Key Saved!" shows only for a while. The last wait of this part expects the button to return
    // to "Save Key" by itself.
    ASSERT_TRUE(ts::test::waitUntil([&] { return save->text() == QStringLiteral("Key Saved!"); }));
    ts::test::saveScreenshot(view, QStringLiteral("setup-key-saved"));
    EXPECT_TRUE(error->isHidden());
    EXPECT_EQ(core.keys().key(P::groq), key);
    EXPECT_FALSE(allFiles().contains(key.toUtf8()));
    EXPECT_EQ(field->text(), key);
    // Password mode hides the characters on screen only: text() still returns the full key, which
    // is why the check before this one can compare it.
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(saved->isHidden());
    EXPECT_EQ(saved->text(), QStringLiteral("Saved ") + maskedKey(key));  // only the key's ends
    EXPECT_TRUE(ts::test::waitUntil([&] { return save->text() == QStringLiteral("Save Key"); }));

    view.setupTab()->deleteKey(false);  // cancelled
    EXPECT_EQ(core.keys().key(P::groq), key);
    // A confirmed delete empties the store, the field and the saved label before it returns, so no
    // wait is needed.
    view.setupTab()->deleteKey(true);
    EXPECT_TRUE(core.keys().key(P::groq).isEmpty());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(saved->isHidden());
}

TEST_F(Screen, ConnectionTestReportsSuccessRejectedKeyAndUnreachableServer) {
    FakeProviderServer server;
    prefs.set(corvane::endpoints::apiBaseKey(P::groq), server.baseURL());
    ConnectionTest test(discovery);
    server.enqueue(FakeProviderServer::ok(QStringLiteral("Connection successful!")));
    // Model and key are passed as arguments. No key has been stored at this point, so the
    // Authorization header checked below can only carry the one given here.
    EXPECT_EQ(ts::test::run(test.run(P::groq, QStringLiteral("llama-3.1-8b-instant"), QStringLiteral("gsk-good"))),
              QStringLiteral("Connection successful!"));
    ASSERT_EQ(server.requests().size(), 1);
    const auto body = server.requests().first().json();
    EXPECT_EQ(body[QStringLiteral("model")].toString(), QStringLiteral("llama-3.1-8b-instant"));
    EXPECT_EQ(server.requests().first().headers.value("authorization"), QByteArray("Bearer gsk-good"));

    // Turns the outcome of a failed test into its message. If nothing is thrown, or something
    // other than a UserFacingError, the result is "no error", which matches none of the expected
    // texts.
    const auto failure = [&](P provider, const QString& key) {
        const auto error = caughtFrom(test.run(provider, QStringLiteral("m"), key)).as<ts::UserFacingError>();
        return error ? error->message() : QStringLiteral("no error");
    };
    server.enqueue(FakeProviderServer::status(401, R"({"error":{"message":"Invalid API Key"}})"));
    EXPECT_EQ(failure(P::groq, QStringLiteral("gsk-bad")), QStringLiteral("Invalid API Key"));
    // The same status without a body leaves no message to quote, so the text falls back to the
    // status code: "HTTP 401" in place of "Invalid API Key".
    server.enqueue(FakeProviderServer::status(401, {}));
    EXPECT_EQ(failure(P::groq, QStringLiteral("gsk-bad")), QStringLiteral("HTTP 401"));

    int deadPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        deadPort = probe.serverPort();
    }
    prefs.set(corvane::endpoints::apiBaseKey(P::groq), QStringLiteral("http://127.0.0.1:%1").arg(deadPort));
    EXPECT_EQ(failure(P::groq, QStringLiteral("gsk-good")), QStringLiteral("Could not connect to the server."));

    // Through the tab: the result panel says what happened.
    core.keys().setKey(QStringLiteral("gsk-good-0123456789"), P::groq);
    settings.setSelectedProvider(P::groq);
    LLMSettingsView view(services());
    view.show();
    // Groq's address still points at the closed port from above, so this run has to fail although
    // a key is stored.
    ts::test::run(view.setupTab()->runConnectionTest());
    ASSERT_TRUE(view.viewState().testConnectionResult);
    EXPECT_FALSE(view.viewState().testConnectionResult->success);
    EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("testResultPanel"))
                    ->text()
                    .startsWith(QStringLiteral("Connection Failed")));
}

TEST_F(Screen, LocalServerOnThisMachineIsSavedWithItsPortAndUsed) {
    FakeProviderServer lm;
    // As the default reply, the model list answers requests on any path until it is replaced
    // further down by a chat answer.
    lm.setDefaultReply({200, QByteArray(R"({"data":[{"id":"qwen2.5-7b"}]})")});
    settings.setSelectedProvider(P::lmStudio);
    LLMSettingsView view(services());
    view.show();
    view.setSelectedTab(TSSettingsTab::setup);
    // The host and port fields belong to the custom host mode, so it has to be chosen before they
    // are used.
    chooseConnectionMode(view, QStringLiteral("Custom Host"));
    auto* host = view.findChild<QLineEdit*>(QStringLiteral("customHostField"));
    auto* port = view.findChild<QLineEdit*>(QStringLiteral("customPortField"));
    ASSERT_TRUE(host && port);
    QTest::keyClicks(host, QStringLiteral("127.0.0.1"));
    QTest::keyClicks(port, QStringLiteral("70000"));
    view.findChild<QPushButton*>(QStringLiteral("connectHostButton"))->click();
    EXPECT_FALSE(view.findChild<QLabel*>(QStringLiteral("customHostError"))->isHidden());  // port out of range
    // The port field is looked up again after the refusal, and only the port is retyped. The host
    // typed earlier must have survived, or the address compared below would not match.
    port = view.findChild<QLineEdit*>(QStringLiteral("customPortField"));
    port->clear();
    QTest::keyClicks(port, QString::number(QUrl(lm.baseURL()).port()));
    view.findChild<QPushButton*>(QStringLiteral("connectHostButton"))->click();
    // Connecting goes on after the click. The address and port are checked once the server has
    // answered and counts as healthy.
    ASSERT_TRUE(ts::test::waitUntil([&] { return discovery.lmStudioHealthy(); }, connectionWaitMs()));
    EXPECT_EQ(discovery.lmStudioBaseURL(), lm.baseURL());
    EXPECT_EQ(prefs.integerValue(LocalLLMDiscovery::customPortKey(P::lmStudio)), QUrl(lm.baseURL()).port());
    // The connection test goes to that server too.
    ConnectionTest test(discovery);
    lm.setDefaultReply(FakeProviderServer::ok(QStringLiteral("Hi there friend")));
    // The empty key is deliberate: a local server is tested without one.
    EXPECT_EQ(ts::test::run(test.run(P::lmStudio, QStringLiteral("qwen2.5-7b"), QString())),
              QStringLiteral("Hi there friend"));
    EXPECT_TRUE(lm.requests().last().path.endsWith("/chat/completions"));
}

TEST_F(Screen, ResetClearsSettingsConsentAndKeys) {
    core.keys().setKey(QStringLiteral("sk-0123456789abcdef"), P::openAI);
    settings.setAIEngine(CorvaneAIEngine::custom);
    settings.setPrivateProcessing(true);
    // Values that differ from the defaults are saved first, otherwise the comparison after the
    // reset would hold even if the reset did nothing.
    GenerationParameters{0.2, 2000, 0.9, 60}.save(prefs);
    LLMSettingsView view(services());
    view.show();
    view.setSelectedTab(TSSettingsTab::advanced);
    view.findChild<QPushButton*>(QStringLiteral("resetToDefaultsButton"))->click();
    EXPECT_EQ(settings.aiEngine(), CorvaneAIEngine::smart);
    EXPECT_FALSE(settings.privateProcessing());
    EXPECT_EQ(GenerationParameters::load(prefs), GenerationParameters{});
    // The reset removes the consent answer itself. An empty value means the question has not been
    // answered, which is not the same as a stored no.
    EXPECT_FALSE(CorvaneRedactor::cloudConsent(prefs).has_value());
    EXPECT_EQ(settings.selectedProvider(), P::openAI);  // the first connected provider
    view.advancedTab()->clearAllKeys(false);
    // Shows two things at once: the reset left the key alone, and so did clearing without
    // confirmation. Only the confirmed call deletes it.
    EXPECT_FALSE(core.keys().key(P::openAI).isEmpty());
    view.advancedTab()->clearAllKeys(true);
    EXPECT_TRUE(core.keys().key(P::openAI).isEmpty());
    // A preset sets all four values at once.
    view.findChild<QToolButton*>(QStringLiteral("preset.fast"))->click();
    // The extra parentheses are needed because the preprocessor would split the braces at their
    // commas and pass the macro too many arguments.
    EXPECT_EQ(GenerationParameters::load(prefs), (GenerationParameters{0.5, 2000, 0.9, 60}));
}

// A slider shows each step at once and saves its setting once it settles: on release after
// a drag (never per step), and once the keys pause.
TEST_F(Screen, ASliderSavesItsSettingOnceItSettles) {
    // Writes the defaults before the spy exists, so the starting value is known and this write is
    // not among the changes counted.
    GenerationParameters{}.save(prefs);
    LLMSettingsView view(services());
    view.show();
    view.setSelectedTab(TSSettingsTab::advanced);
    auto* slider = view.findChild<QSlider*>(QStringLiteral("parameter.temperature"));
    auto* shown = view.findChild<QLabel*>(QStringLiteral("parameter.temperature.value"));
    ASSERT_TRUE(slider && shown);
    QSignalSpy changes(&prefs, &ts::Preferences::changed);
    // The spy records changes to any preference. Counting only the temperature's key keeps writes
    // of other settings out of the result.
    const auto saves = [&] {
        return std::count_if(changes.cbegin(), changes.cend(), [](const QList<QVariant>& change) {
            return change.at(0).toString() == u"tessaly_llm_temperature";
        });
    };
    // Marks the slider as held, as a mouse press would. The four values that follow are then steps
    // of one drag: position 4 is shown as 0.4 at once, but nothing is saved until the release,
    // which saves a single time.
    slider->setSliderDown(true);
    for (int position : {1, 2, 3, 4}) slider->setValue(position);
    EXPECT_EQ(shown->text(), QStringLiteral("0.4"));
    EXPECT_EQ(saves(), 0) << "saved while held";
    EXPECT_DOUBLE_EQ(GenerationParameters::load(prefs).temperature, GenerationParameters{}.temperature);
    slider->setSliderDown(false);
    EXPECT_EQ(saves(), 1);
    EXPECT_DOUBLE_EQ(GenerationParameters::load(prefs).temperature, 0.4);

    changes.clear();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Right);
    // Two key steps take position 4 to 6, shown as 0.6. The wait below compares exactly, so the
    // loaded value must be the very double written as 0.6; computed as 6 * 0.1 it would be
    // 0.6000000000000001 and the wait would run out.
    EXPECT_EQ(shown->text(), QStringLiteral("0.6"));
    // Saved once the keys pause (how long they wait is not this test's to time).
    ASSERT_TRUE(ts::test::waitUntil([&] { return GenerationParameters::load(prefs).temperature == 0.6; }, 20000));
}

TEST(AISettingsComponents, ModelPickerEntries) {
    // The short name is the last part of the path that is not empty, so a slash at the end is
    // ignored. When nothing but slashes is given, the input comes back unchanged instead of an
    // empty name.
    EXPECT_EQ(shortModelName(QStringLiteral("meta-llama/Llama-3-8b")), QStringLiteral("Llama-3-8b"));
    EXPECT_EQ(shortModelName(QStringLiteral("org/model/")), QStringLiteral("model"));
    EXPECT_EQ(shortModelName(QStringLiteral("//")), QStringLiteral("//"));
    // The current model x is in none of the lists, so it is put in front and stays selectable.
    EXPECT_EQ(modelOptions({}, {}, {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("x")),
              (QStringList{QStringLiteral("x"), QStringLiteral("a"), QStringLiteral("b")}));
    // Entries in the first list keep the second one out: c does not appear. The current model f is
    // already listed and is not added twice.
    EXPECT_EQ(modelOptions({QStringLiteral("f")}, {QStringLiteral("c")}, {}, QStringLiteral("f")),
              QStringList{QStringLiteral("f")});
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_TRUE(modelCaption(1, now, now).startsWith(QStringLiteral("1 live model · updated")));
    EXPECT_EQ(modelCaption(1, std::nullopt, now),
              QStringLiteral("1 recommended models · add a key to load the live list"));
    // The last argument says the provider is a local server, so the advice is to connect and not
    // to add a key.
    EXPECT_EQ(modelCaption(2, std::nullopt, now, true),
              QStringLiteral("2 recommended models · connect to the server to load its models"));
}

// A local stand-in on 127.0.0.1 listing one model, connected by hand on the Setup tab:
// it counts as ready only once it answers, its one model is chosen after Refresh, and the
// page stays where the user scrolled it.
TEST_F(Screen, LocalServerStandInIsReadyOnlyWhenItAnswersAndItsModelIsChosen) {
    FakeProviderServer ollama;
    // Builds the server's answer for a list of names: one name gives
    // {"models":[{"name":"llama3.2:1b"}]}.
    const auto tags = [](QStringList names) {
        QJsonArray models;
        for (const QString& name : names) models.append(QJsonObject{{QStringLiteral("name"), name}});
        return FakeProviderServer::Reply{200, QJsonDocument(QJsonObject{{QStringLiteral("models"), models}}).toJson()};
    };
    ollama.setRoute("/api/tags", tags({QStringLiteral("llama3.2:1b")}));
    ollama.setRoute("/api/version", {200, QByteArray(R"({"version":"0.5.7"})")});
    // As the application wires it: the discovery tells the engine where each server is and whether it answers.
    CorvaneTSHost host;
    host.setLocalServerSource(
        {[this](P p) { return discovery.baseURL(p); }, [this](P p) { return discovery.isHealthy(p); }});
    // core keeps a pointer to this local object, and core belongs to the fixture and outlives it.
    // The last line of the test therefore sets the host back to null.
    core.setHost(&host);
    settings.setSelectedProvider(P::ollamaLocal);
    // The starting model is one the server does not list, so the later change to llama3.2:1b can
    // only come from the server's list.
    ASSERT_EQ(settings.selectedModel(), corvane::defaultModel(P::ollamaLocal));  // not on the stand-in

    LLMSettingsView view(services());
    view.resize(760, 420);  // short: the Setup tab scrolls
    view.show();
    view.setSelectedTab(TSSettingsTab::setup);
    const auto text = [&view](const char* name) {
        auto* label = view.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    };
    // Builds a new model on each call, so the answer reflects the current state and does not
    // depend on an older model being notified.
    const auto localTileChecked = [&] {
        ProviderGridModel grid(C::local, settings);
        return grid.index(0).data(ProviderGridModel::checkRole).toBool();  // Ollama
    };
    // Not reached yet: offline and not ready, nowhere counted, no call for a key it does not need.
    EXPECT_EQ(text("readinessPill.text"), QStringLiteral("Setup"));
    EXPECT_EQ(text("serverPill.text"), QStringLiteral("Offline"));
    EXPECT_EQ(view.readyCountLabel(C::local)->text(), QStringLiteral("0/2"));
    EXPECT_FALSE(localTileChecked());
    EXPECT_FALSE(text("modelCaption").contains(QStringLiteral("add a key")));

    QScrollArea* scroll = nullptr;
    // Climbs from the Setup tab through its parents to the first scroll area, the one that scrolls
    // the page.
    for (QWidget* up = view.setupTab(); up && !scroll; up = up->parentWidget()) scroll = qobject_cast<QScrollArea*>(up);
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    // A scroll bar limits its value to its maximum. With a range of 120 or less, the later checks
    // for 120 would not prove that the page stayed in place.
    ASSERT_GT(bar->maximum(), 120);
    chooseConnectionMode(view, QStringLiteral("Custom Host"));
    // Set after the mode is chosen, so the position checks cover the connect and refresh clicks,
    // not the change of mode.
    bar->setValue(120);
    auto* hostField = view.findChild<QLineEdit*>(QStringLiteral("customHostField"));
    auto* portField = view.findChild<QLineEdit*>(QStringLiteral("customPortField"));
    ASSERT_TRUE(hostField && portField);
    QTest::keyClicks(hostField, QStringLiteral("127.0.0.1"));
    QTest::keyClicks(portField, QString::number(QUrl(ollama.baseURL()).port()));
    view.findChild<QPushButton*>(QStringLiteral("connectHostButton"))->click();
    // Connecting also loads the server's list.
    ASSERT_TRUE(ts::test::waitUntil(
        [&] {
            // A healthy server is not enough, because its list arrives later. The list must also
            // be filled and the fetch over before the page is read.
            return discovery.ollamaHealthy() && !settings.fetchedLocalModels().isEmpty() &&
                   !settings.isFetchingModels();
        },
        connectionWaitMs()));
    QApplication::processEvents();
    EXPECT_EQ(text("readinessPill.text"), QStringLiteral("Ready"));
    EXPECT_EQ(text("serverPill.text"), QStringLiteral("Connected"));
    EXPECT_EQ(view.readyCountLabel(C::local)->text(), QStringLiteral("1/2"));
    EXPECT_TRUE(localTileChecked());
    EXPECT_EQ(bar->value(), 120);  // the click did not send the page back to the top

    const auto refresh = [&] {
        // The number of requests is noted before the click because no fetch is running at that
        // moment either: waiting for isFetchingModels() alone could succeed before the refresh had
        // begun.
        const qsizetype asked = ollama.requests().size();
        auto* button = view.findChild<QPushButton*>(QStringLiteral("refreshModelsButton"));
        ASSERT_TRUE(button);
        button->click();
        ASSERT_TRUE(ts::test::waitUntil(
            [&] { return ollama.requests().size() > asked && !settings.isFetchingModels(); }, connectionWaitMs()));
        QApplication::processEvents();
    };
    refresh();
    EXPECT_EQ(settings.selectedModel(), QStringLiteral("llama3.2:1b"));
    // The choice must reach the engine's stored model as well as the settings, since requests are
    // built from what core holds.
    EXPECT_EQ(core.storedModel(P::ollamaLocal), QStringLiteral("llama3.2:1b"));
    auto* picker = view.findChild<QComboBox*>(QStringLiteral("modelPicker"));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->count(), 1);  // only what the server has
    EXPECT_EQ(picker->currentData().toString(), QStringLiteral("llama3.2:1b"));
    EXPECT_TRUE(text("modelCaption").startsWith(QStringLiteral("1 live model · updated")));
    EXPECT_EQ(bar->value(), 120);

    // A stored model the server lists stays chosen.
    ollama.setRoute("/api/tags", tags({QStringLiteral("a-model"), QStringLiteral("llama3.2:1b")}));
    refresh();
    EXPECT_EQ(settings.selectedModel(), QStringLiteral("llama3.2:1b"));
    EXPECT_EQ(view.findChild<QComboBox*>(QStringLiteral("modelPicker"))->count(), 2);

    // The server going away shows as offline, never beside "Ready".
    ollama.setRoute("/api/tags", {503, {}});
    // The host fields still hold the address, so a second click on Connect checks the same server
    // again and now gets the 503.
    view.findChild<QPushButton*>(QStringLiteral("connectHostButton"))->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !discovery.ollamaHealthy(); }, connectionWaitMs()));
    QApplication::processEvents();
    EXPECT_EQ(text("readinessPill.text"), QStringLiteral("Setup"));
    EXPECT_EQ(text("serverPill.text"), QStringLiteral("Offline"));
    EXPECT_EQ(view.readyCountLabel(C::local)->text(), QStringLiteral("0/2"));
    core.setHost(nullptr);
}

// The AI Settings window asks for 760 × 860; on a smaller screen it takes the work area.
TEST(AISettingsWindow, FitsTheScreensWorkArea) {
    // Must exist before the window opens so that it can act on it. The test owns the returned
    // object, so the fitting ends with the test.
    std::unique_ptr<QObject> fitting(ts::design::fitWindowsToScreen());
    LLMSettingsView* view = ts::aisettings::openAISettings(nullptr, TSSettingsTab::overview);
    ASSERT_TRUE(view);
    QWidget* window = view->window();
    const QRect area = window->screen()->availableGeometry();
    // On a screen with 860 or more rows the window would fit without any help and the check below
    // would prove nothing, so the test stops here in that case.
    ASSERT_LT(area.height(), 860) << "the test screen is smaller than the window";
    // frameGeometry includes the title bar and borders, so the whole window with its frame must
    // lie inside the work area, not just its contents.
    EXPECT_TRUE(area.contains(window->frameGeometry())) << window->frameGeometry().height();
    QPointer<QWidget> guard(window);
    window->close();
    EXPECT_TRUE(ts::test::waitUntil([&] { return guard.isNull(); }));
}
