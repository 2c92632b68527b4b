// End to end under Xvfb: from an empty data folder, a provider stand-in on 127.0.0.1 is
// set up only through the controls of the AI settings window, as a user would, and then
// the real program answers `tessaly --ask` through it. The key goes to the file keychain,
// which the program reads too (ctest runs this as AISettingsEndToEnd, under xvfb-run).
#include "System/Keychain/Keychain.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneRoute.h"
#include "Tessaly/AISettings/Screens/AISettingsWindow.h"
#include "Tessaly/AISettings/Screens/LLMSettingsView.h"
#include "tests/AI/FakeProviderServer.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTest>

namespace ai_settings_end_to_end {

using P = CorvaneProvider;

template <typename W>
W* control(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            if (auto* found = top->findChild<W*>(name); found && found->isVisible()) return found;
    return nullptr;
}

// Chooses the entry of a combo box as a user does with the keyboard.
void choose(QComboBox* combo, const QString& text) {
    const int target = combo->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < target; ++i) QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentText(), text);
}

void click(QAbstractButton* button) {
    ASSERT_TRUE(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

void type(QLineEdit* field, const QString& text) {
    ASSERT_TRUE(field);
    field->setFocus();
    QTest::keyClicks(field, text);
}

TEST(AISettingsEndToEnd, AProviderSetUpInTheWindowAnswersTheAskCommand) {
    if (!qEnvironmentVariableIsSet("TESSALY_END_TO_END"))
        GTEST_SKIP() << "runs under Xvfb as the AISettingsEndToEnd test of ctest";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    {
        ts::Keychain::UiThreadCallsAllowed checking;
        ASSERT_EQ(ts::Keychain::standard().backend()->name(), QStringLiteral("file"));
    }

    // A remote LM Studio on this machine that wants a token.
    const QString token = QStringLiteral("lm-e2e-token-5f2a9c");
    FakeProviderServer server;
    server.setRoute("/remote/api/v0/models", {404, {}});
    QJsonObject body =
        QJsonDocument::fromJson(FakeProviderServer::chatReply(QStringLiteral("Answered through the stand-in.")))
            .object();
    body[QStringLiteral("data")] = QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("e2e-model")}}};
    server.setDefaultReply({200, QJsonDocument(body).toJson(QJsonDocument::Compact)});
    const QString remote = server.baseURL() + QStringLiteral("/remote");

    // The window, as the settings sheet opens it.
    LLMSettingsView* view = ts::aisettings::openAISettings(nullptr, TSSettingsTab::overview);
    ASSERT_TRUE(view);
    QWidget* window = view->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // Overview: the engine follows the provider the user picks.
    ASSERT_NO_FATAL_FAILURE(
        choose(control<QComboBox>(QStringLiteral("aiEngineCombo")), QStringLiteral("Custom Provider")));
    // Providers: the LM Studio tile.
    click(control<QAbstractButton>(QStringLiteral("aiSettingsTab.providers")));
    QListView* grid = nullptr;
    int row = -1;
    for (auto* each : window->findChildren<QListView*>())
        if (each->objectName().startsWith(QStringLiteral("providerGrid.")))
            for (int i = 0; i < each->model()->rowCount(); ++i)
                if (each->model()->index(i, 0).data().toString().contains(QStringLiteral("LM Studio"))) {
                    grid = each;
                    row = i;
                }
    ASSERT_TRUE(grid) << "an LM Studio tile";
    grid->scrollTo(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());

    // Setup: the optional token, then the remote server's address.
    click(control<QAbstractButton>(QStringLiteral("aiSettingsTab.setup")));
    click(control<QAbstractButton>(QStringLiteral("localKeySectionToggle")));
    ASSERT_NO_FATAL_FAILURE(type(control<QLineEdit>(QStringLiteral("apiKeyField")), token));
    click(control<QPushButton>(QStringLiteral("saveKeyButton")));
    ASSERT_TRUE(ts::test::waitUntil([] { return control<QWidget>(QStringLiteral("cloudActiveBadge")) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(choose(control<QComboBox>(QStringLiteral("connectionModeCombo")), QStringLiteral("Cloud")));
    ASSERT_TRUE(ts::test::waitUntil([] { return control<QLineEdit>(QStringLiteral("cloudBaseField")) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(type(control<QLineEdit>(QStringLiteral("cloudBaseField")), remote));
    click(control<QPushButton>(QStringLiteral("connectCloudButton")));
    ASSERT_TRUE(ts::test::waitUntil(
        [] {
            auto* status = control<QLabel>(QStringLiteral("serverStatus"));
            return status && status->text().startsWith(QStringLiteral("Using "));
        },
        15000))
        << "the window connected to the remote server";
    click(control<QPushButton>(QStringLiteral("aiSettingsDoneButton")));
    ASSERT_TRUE(ts::test::waitUntil([&] { return !window || !window->isVisible(); }));

    // Settings reach their file shortly after a change: written now, for the scan and the program.
    ts::Preferences::flushAll();
    // The key is in the keychain file only, never in the clear elsewhere.
    QDirIterator files(ts::paths::home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (QFileInfo(path).fileName() == u"keychain.json") continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(token.toUtf8())) << path.toStdString();
    }

    // The window keeps the key in memory at once and writes it on the keychain thread: the
    // program starts once that write has run.
    ts::test::drainKeychainThread();

    // The real program answers through the server the window set up.
    const qsizetype before = server.requests().size();
    QProcess ask;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALY_KEYCHAIN"), QStringLiteral("file"));
    ask.setProcessEnvironment(env);
    ask.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../tessaly")),
              {QStringLiteral("--ask"), QStringLiteral("Which way to the station?")});
    ASSERT_TRUE(ask.waitForStarted(10000));
    ASSERT_TRUE(ts::test::waitUntil([&] { return ask.state() == QProcess::NotRunning; }, 30000));
    const QString out = QString::fromUtf8(ask.readAllStandardOutput());
    const QString err = QString::fromUtf8(ask.readAllStandardError());
    ASSERT_EQ(ask.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(out.startsWith(QStringLiteral("Answered through the stand-in.\nRoute: ") +
                               CorvaneRoute::provider(P::lmStudio).name()))
        << out.toStdString();

    bool chatSeen = false;
    for (qsizetype i = before; i < server.requests().size(); ++i) {
        const auto& request = server.requests().at(i);
        if (request.method != "POST") continue;
        chatSeen = true;
        EXPECT_TRUE(request.path.startsWith("/remote/")) << request.path.toStdString();
        EXPECT_EQ(request.headers.value("authorization"), "Bearer " + token.toUtf8());
        const QJsonArray messages = request.json()[QStringLiteral("messages")].toArray();
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_EQ(messages.last()[QStringLiteral("content")].toString(), QStringLiteral("Which way to the station?"));
    }
    EXPECT_TRUE(chatSeen);
}

}  // namespace ai_settings_end_to_end
