// The Setup tab's model server card and optional key, driven through its named controls
// against servers on 127.0.0.1, and its controls kept in place while the servers are checked.
#include "Tessaly/AISettings/Screens/LLMSetupTab.h"

#include "Tessaly/AISettings/Screens/AISettingsWidgets.h"
#include "tests/AI/FakeProviderServer.h"
#include "tests/AISettings/ScreenFixture.h"
#include "tests/Support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

using P = CorvaneProvider;
using namespace ai_settings_view_tests;

namespace {

// A port on 127.0.0.1 where nothing listens.
int silentPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString silentURL() { return QStringLiteral("http://127.0.0.1:%1").arg(silentPort()); }

int serverPort(const FakeProviderServer& server) { return QUrl(server.baseURL()).port(); }

bool isShown(QWidget& view, const char* name) {
    auto* widget = view.findChild<QWidget*>(QString::fromLatin1(name));
    return widget && widget->isVisibleTo(&view);
}

template <typename W>
W* child(QWidget& view, const char* name) {
    return view.findChild<W*>(QString::fromLatin1(name));
}

}  // namespace

// Each mode connects what it names as soon as it is chosen; the remote address is stored as
// it is typed (the configuration's token and name kept) and only Connect connects it; the
// custom host's Reset goes back to this computer's default port; a found server is picked
// from its row.
TEST_F(Screen, EachConnectionModeConnectsTheServerItNames) {
    FakeProviderServer lm;
    lm.setRoute("/api/v0/models", {200, QByteArray(R"({"data":[{"id":"qwen2.5-7b"}]})")});
    prefs.set(LocalLLMDiscovery::customHostKey(P::lmStudio), QStringLiteral("127.0.0.1"));
    prefs.set(LocalLLMDiscovery::customPortKey(P::lmStudio), silentPort());
    discovery.setCloudConfig(
        P::lmStudio, CloudServerConfig{lm.baseURL(), QStringLiteral("older-token"), QStringLiteral("My LM Studio")});
    settings.setSelectedProvider(P::lmStudio);
    LLMSettingsView view(services());
    view.resize(760, 900);
    view.show();
    view.setSelectedTab(TSSettingsTab::setup);
    const auto healthy = [&](bool expected) {
        return ts::test::waitUntil([&] { return discovery.lmStudioHealthy() == expected; }, connectionWaitMs());
    };

    // Cloud: choosing it connects the remote server.
    chooseConnectionMode(view, QStringLiteral("Cloud"));
    EXPECT_EQ(prefs.stringValue(QString::fromLatin1(LocalLLMDiscovery::kLMStudioModeKey)), QStringLiteral("Cloud"));
    EXPECT_TRUE(isShown(view, "modeContent.cloud"));
    EXPECT_FALSE(isShown(view, "modeContent.customhost"));
    ASSERT_TRUE(healthy(true));
    EXPECT_EQ(discovery.lmStudioBaseURL(), lm.baseURL());
    auto* remote = child<QLineEdit>(view, "cloudBaseField");
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->text(), lm.baseURL());
    remote->setFocus();
    remote->selectAll();
    const QString elsewhere = silentURL();
    QTest::keyClicks(remote, elsewhere);
    EXPECT_EQ(discovery.lmStudioCloudConfig(),
              (CloudServerConfig{elsewhere, QStringLiteral("older-token"), QStringLiteral("My LM Studio")}));
    EXPECT_TRUE(discovery.lmStudioHealthy());  // typing connects nothing
    child<QPushButton>(view, "connectCloudButton")->click();
    ASSERT_TRUE(healthy(false));
    EXPECT_EQ(discovery.lmStudioCloudConfig().apiToken, QStringLiteral("older-token"));

    // Combined: the saved host (not answering), then the remote server; Auto-Connect again.
    // (The mode's own attempt is awaited here, so that only the button can connect after it.
    // A remote server that answered is saved as the custom host: it is turned away again.)
    prefs.set(LocalLLMDiscovery::customPortKey(P::lmStudio), silentPort());
    ts::test::run(view.setupTab()->chooseMode(LocalLLMConnectionMode::combined));
    EXPECT_TRUE(isShown(view, "autoConnectButton"));
    EXPECT_FALSE(isShown(view, "modeContent.cloud"));
    EXPECT_FALSE(discovery.lmStudioHealthy());
    discovery.setCloudConfig(P::lmStudio, CloudServerConfig{lm.baseURL(), {}, corvane::displayName(P::lmStudio)});
    child<QPushButton>(view, "autoConnectButton")->click();
    ASSERT_TRUE(healthy(true));

    // Custom host: the network warning, Connect, and Reset back to this computer's default.
    prefs.set(LocalLLMDiscovery::customPortKey(P::lmStudio), silentPort());
    ts::test::run(view.setupTab()->chooseMode(LocalLLMConnectionMode::custom));
    ASSERT_FALSE(discovery.lmStudioHealthy());
    EXPECT_TRUE(isShown(view, "lmStudioNetworkWarning"));
    auto* host = child<QLineEdit>(view, "customHostField");
    auto* port = child<QLineEdit>(view, "customPortField");
    ASSERT_TRUE(host && port);
    EXPECT_EQ(host->text(), QStringLiteral("127.0.0.1"));  // what is saved
    port->selectAll();
    QTest::keyClicks(port, QStringLiteral("+") + QString::number(serverPort(lm)));
    child<QPushButton>(view, "connectHostButton")->click();
    ASSERT_TRUE(healthy(true));
    EXPECT_EQ(discovery.lmStudioBaseURL(), QStringLiteral("http://127.0.0.1:%1").arg(serverPort(lm)));
    EXPECT_EQ(prefs.integerValue(LocalLLMDiscovery::customPortKey(P::lmStudio)), serverPort(lm));
    child<QPushButton>(view, "resetHostButton")->click();
    EXPECT_TRUE(host->text().isEmpty());
    EXPECT_TRUE(port->text().isEmpty());
    EXPECT_EQ(prefs.stringValue(LocalLLMDiscovery::customHostKey(P::lmStudio)), QString());
    EXPECT_FALSE(prefs.contains(LocalLLMDiscovery::customPortKey(P::lmStudio)));
    ASSERT_TRUE(healthy(false));  // nothing answers at localhost:1234

    // Local: the servers a scan finds, each with its dot; a click makes one the active server.
    ts::test::run(view.setupTab()->chooseMode(LocalLLMConnectionMode::local));
    EXPECT_TRUE(isShown(view, "scanNetworkButton"));
    EXPECT_TRUE(isShown(view, "noServersLabel"));
    discovery.setScanPortsForTesting(LocalLLMDiscovery::kOllamaPort, serverPort(lm));
    ts::test::run(discovery.scanHosts(P::lmStudio, {QStringLiteral("127.0.0.1")}));
    auto* list = child<QListView>(view, "discoveredServersList");
    ASSERT_TRUE(list);
    ASSERT_TRUE(ts::test::waitUntil([&] { return list->isVisibleTo(&view) && list->model()->rowCount() == 1; }));
    EXPECT_FALSE(isShown(view, "noServersLabel"));
    const QModelIndex row = list->model()->index(0, 0);
    EXPECT_TRUE(row.data(DiscoveredServersModel::reachableRole).toBool());
    EXPECT_EQ(row.data(DiscoveredServersModel::detailRole).toString(),
              QStringLiteral("127.0.0.1:%1 • ").arg(serverPort(lm)) +
                  QString::number(discovery.discoveredServers()[0].latencyMs) + QStringLiteral("ms"));
    EXPECT_FALSE(row.data(DiscoveredServersModel::activeRole).toBool());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
    EXPECT_TRUE(discovery.lmStudioHealthy());
    EXPECT_TRUE(list->model()->index(0, 0).data(DiscoveredServersModel::activeRole).toBool());
    EXPECT_EQ(prefs.integerValue(LocalLLMDiscovery::customPortKey(P::lmStudio)), serverPort(lm));
    EXPECT_TRUE(child<QLabel>(view, "serverStatus")->text().startsWith(QStringLiteral("Using LM Studio")));
    QApplication::processEvents();                                         // the card takes its new height
    ts::test::saveScreenshot(view, QStringLiteral("setup-found-server"));  // a picture to look at, no claim
}

// What Ollama's card has and LM Studio's has not: no warning about network serving, a cloud
// section without a button (the cloud connects when chosen or when its key is saved).
TEST_F(Screen, OllamaCloudAndCustomSectionsFitOllama) {
    settings.setSelectedProvider(P::ollamaLocal);
    prefs.set(LocalLLMDiscovery::customPortKey(P::ollamaLocal), silentPort());
    LLMSettingsView view(services());
    view.resize(760, 900);
    view.show();
    view.setSelectedTab(TSSettingsTab::setup);
    chooseConnectionMode(view, QStringLiteral("Custom Host"));
    EXPECT_TRUE(isShown(view, "customHostField"));
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("lmStudioNetworkWarning")));
    chooseConnectionMode(view, QStringLiteral("Cloud"));
    EXPECT_TRUE(isShown(view, "cloudBaseField"));
    EXPECT_FALSE(view.findChild<QPushButton*>(QStringLiteral("connectCloudButton")));
    EXPECT_EQ(child<QLineEdit>(view, "cloudBaseField")->placeholderText(), discovery.ollamaCloudEndpoint());
}

// The optional key of a local server: the section opens on demand, and a saved key shows as
// active, switches the server to its cloud or remote server and connects it.
TEST_F(Screen, AnOptionalLocalKeyConnectsTheRemoteServer) {
    FakeProviderServer lm;
    lm.setRoute("/api/v0/models", {200, QByteArray(R"({"data":[{"id":"phi-3"}]})")});
    discovery.setKeyLookup([this](P p) { return core.keys().key(p); });
    discovery.setCloudConfig(P::lmStudio, CloudServerConfig{lm.baseURL(), {}, corvane::displayName(P::lmStudio)});
    prefs.set(LocalLLMDiscovery::customPortKey(P::lmStudio), silentPort());
    settings.setSelectedProvider(P::lmStudio);
    LLMSettingsView view(services());
    view.resize(760, 1000);
    view.show();
    view.setSelectedTab(TSSettingsTab::setup);
    EXPECT_FALSE(isShown(view, "apiKeyField"));  // folded away until asked for
    EXPECT_FALSE(isShown(view, "cloudActiveBadge"));
    child<QToolButton>(view, "localKeySectionToggle")->click();
    ASSERT_TRUE(isShown(view, "apiKeyField"));
    EXPECT_FALSE(isShown(view, "activeKeyBox"));
    const QString token = QStringLiteral("lm-token-0123456789abcdef");
    QTest::keyClicks(child<QLineEdit>(view, "apiKeyField"), token);
    child<QPushButton>(view, "saveKeyButton")->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return discovery.lmStudioHealthy(); }, connectionWaitMs()));
    EXPECT_EQ(discovery.lmStudioMode(), LocalLLMConnectionMode::cloud);
    EXPECT_EQ(lm.requests().first().headers.value("authorization"), "Bearer " + token.toUtf8());
    EXPECT_TRUE(isShown(view, "cloudActiveBadge"));
    EXPECT_TRUE(isShown(view, "activeKeyBox"));
    EXPECT_EQ(child<QLabel>(view, "activeKeyText")->text(), QStringLiteral("Connected to ") + lm.baseURL());
    EXPECT_TRUE(child<ts::aisettings::SettingsCard>(view, "apiKeyCard")->tint().isValid());
    ts::test::saveScreenshot(view, QStringLiteral("setup-optional-key-active"));  // a picture, no claim
}

// A health check that finds what was there announces nothing, and even a real change
// leaves the controls in place: the same field with its text and cursor, the same open
// model list, the same slider under the pointer.
TEST_F(Screen, AHealthCheckThatFindsTheSameStateLeavesTheControlsAlone) {
    FakeProviderServer ollama;
    ollama.setRoute("/api/tags", {200, QByteArray(R"({"models":[{"name":"llama3.2:1b"}]})")});
    ollama.setRoute("/api/version", {200, QByteArray(R"({"version":"0.5.7"})")});
    struct Case {
        const char* what;
        int port;
        bool healthy;
    };
    for (const Case& c :
         {Case{"no server", silentPort(), false}, Case{"a server that answers", serverPort(ollama), true}}) {
        SCOPED_TRACE(c.what);
        prefs.set(LocalLLMDiscovery::customHostKey(P::ollamaLocal), QStringLiteral("127.0.0.1"));
        prefs.set(LocalLLMDiscovery::customPortKey(P::ollamaLocal), c.port);
        ts::test::run(discovery.connectCustomHost(P::ollamaLocal));
        ASSERT_EQ(discovery.ollamaHealthy(), c.healthy);
        settings.setSelectedProvider(P::ollamaLocal);
        LLMSettingsView view(services());
        view.resize(760, 900);
        view.show();
        view.setSelectedTab(TSSettingsTab::setup);
        ASSERT_TRUE(ts::test::waitUntil([&] { return !settings.isFetchingModels(); }, connectionWaitMs()));
        QApplication::processEvents();

        child<QToolButton>(view, "localKeySectionToggle")->click();
        auto* field = child<QLineEdit>(view, "apiKeyField");
        ASSERT_TRUE(field);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("half-typed"));
        field->setCursorPosition(4);
        auto* picker = child<QComboBox>(view, "modelPicker");
        picker->showPopup();
        auto* slider = child<QSlider>(view, "parameter.temperature");
        slider->setSliderDown(true);
        slider->setValue(2);

        QSignalSpy announced(&discovery, &LocalLLMDiscovery::changed);
        for (int check = 0; check < 2; ++check) ts::test::run(discovery.restoreConnections());
        EXPECT_EQ(announced.count(), 0);
        EXPECT_EQ(discovery.ollamaHealthy(), c.healthy);

        Q_EMIT discovery.changed();
        Q_EMIT settings.changed();
        QApplication::processEvents();
        EXPECT_EQ(child<QLineEdit>(view, "apiKeyField"), field);
        EXPECT_EQ(field->text(), QStringLiteral("half-typed"));
        EXPECT_EQ(field->cursorPosition(), 4);
        EXPECT_EQ(child<QComboBox>(view, "modelPicker"), picker);
        EXPECT_TRUE(picker->view()->isVisible());
        EXPECT_EQ(child<QSlider>(view, "parameter.temperature"), slider);
        EXPECT_TRUE(slider->isSliderDown());
        EXPECT_EQ(slider->value(), 2);
        picker->hidePopup();
        slider->setSliderDown(false);
    }
}
