// `tessaly --ask`: the real program answers one request through the AI engine from the
// settings in its data folder, with no display to draw on.
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIError.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AISettings/LocalLLMDiscovery.h"
#include "tests/AI/FakeProviderServer.h"
#include "tests/App/AppTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using P = CorvaneProvider;

struct AskRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program against the test's data folder, where no window could be shown:
// no display and a platform plugin that needs one.
AskRun runWithoutDisplay(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESSALY_HOME"), ts::test::homeFolder());
    environment.insert(QStringLiteral("TESSALY_KEYCHAIN"), QStringLiteral("memory"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    ts::Preferences::flushAll();  // the settings this test made reach the file the command reads
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(apptest::tessalyProgram(), arguments);
    // The fake server answers from this thread's event loop, so wait without blocking it.
    EXPECT_TRUE(process.waitForStarted(10000));
    EXPECT_TRUE(ts::test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 20000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Selects a local server saved as a custom host at the fake server's port; returns the port.
int selectLocalServer(P provider, const FakeProviderServer& server) {
    ts::Preferences& prefs = ts::Preferences::standard();
    CorvaneAISettings settings{prefs};
    settings.setEngine(CorvaneAIEngine::custom);
    settings.setSelectedProvider(provider);
    const int port = QUrl(server.baseURL()).port();
    prefs.set(LocalLLMDiscovery::customHostKey(provider), QStringLiteral("127.0.0.1"));
    prefs.set(LocalLLMDiscovery::customPortKey(provider), port);
    return port;
}

// One body that answers both the health checks (the discovery's own and the command's, in
// any number) and the chat request with `answer`.
void answerEveryRequest(FakeProviderServer& server, const QString& answer) {
    QJsonObject body = QJsonDocument::fromJson(FakeProviderServer::chatReply(answer)).object();
    body[QStringLiteral("data")] = QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("local-model")}}};
    server.setDefaultReply({200, QJsonDocument(body).toJson(QJsonDocument::Compact)});
}

AskRun runAsk(const QString& prompt) { return runWithoutDisplay({QStringLiteral("--ask"), prompt}); }

}  // namespace

// Options that only print need no window system.
TEST(AskCommand, HelpVersionAndBadOptionsAnswerWithoutADisplay) {
    const AskRun help = runWithoutDisplay({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("Usage:"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("tessaly --ask PROMPT"))) << help.out.toStdString();

    const AskRun helpAll = runWithoutDisplay({QStringLiteral("--help-all")});
    EXPECT_EQ(helpAll.exitCode, 0) << helpAll.err.toStdString();
    EXPECT_TRUE(helpAll.out.contains(QStringLiteral("--help-all"))) << helpAll.out.toStdString();

    const AskRun version = runWithoutDisplay({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Tessaly \\d+\\.\\d+\\.\\d+\n$")).match(version.out).hasMatch())
        << version.out.toStdString();

    // Qt's own options pass by the program's, which answer all the same.
    const AskRun withQtsOptions = runWithoutDisplay(
        {QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("-reverse"), QStringLiteral("--version")});
    EXPECT_EQ(withQtsOptions.exitCode, 0) << withQtsOptions.err.toStdString();
    EXPECT_EQ(withQtsOptions.out, version.out);

    const AskRun bad = runWithoutDisplay({QStringLiteral("--no-such-option")});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("no-such-option"))) << bad.err.toStdString();
    EXPECT_FALSE(bad.err.contains(QStringLiteral("display"))) << bad.err.toStdString();
}

TEST(AskCommand, AnswersFromTheLocalServerTheSettingsSelectAndNamesTheRoute) {
    FakeProviderServer server;
    // LM Studio saved as a custom host on this machine with its own port: the next
    // local request goes to that port.
    selectLocalServer(P::lmStudio, server);

    answerEveryRequest(server, QStringLiteral("Hello from the local server."));

    const AskRun run = runAsk(QStringLiteral("hello"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QList<FakeProviderServer::Request> posts;
    for (const auto& request : server.requests())
        if (request.method == "POST") posts.append(request);
    ASSERT_EQ(posts.size(), 1);
    const FakeProviderServer::Request& chat = posts.first();
    EXPECT_TRUE(chat.path.endsWith("/chat/completions")) << chat.path.toStdString();
    const QJsonArray messages = chat.json()[QStringLiteral("messages")].toArray();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last()[QStringLiteral("content")].toString(), QStringLiteral("hello"));
    const QString model = chat.json()[QStringLiteral("model")].toString();
    ASSERT_FALSE(model.isEmpty());
    EXPECT_EQ(run.out, QStringLiteral("Hello from the local server.\nRoute: %1 (%2)\n")
                           .arg(CorvaneRoute::provider(P::lmStudio).name(), model));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

// A local server without the default model: the answer names the model, the server and
// what the server has, instead of a bare "model not found".
TEST(AskCommand, ALocalServerWithoutTheModelSaysWhichModelsItHas) {
    FakeProviderServer server;
    const int port = selectLocalServer(P::ollamaLocal, server);
    server.setRoute("/api/tags", {200, R"({"models":[{"name":"llama3.2:3b","size":2019393189}]})"});
    server.setRoute("/api/version", {200, R"({"version":"0.5.7"})"});
    server.setRoute("/api/chat", {404, R"({"error":"model \"gpt-oss:20b\" not found, try pulling it first"})"});

    const AskRun run = runAsk(QStringLiteral("hello"));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    const QString sentence = QStringLiteral(
                                 "gpt-oss:20b is not installed on Ollama at 127.0.0.1:%1; it has llama3.2:3b. Choose a "
                                 "model in AI Settings, or pull gpt-oss:20b.")
                                 .arg(port);
    EXPECT_TRUE(run.err.contains(sentence)) << run.err.toStdString();
}

TEST(AskCommand, WithNothingToAnswerSaysNoProviderIsConnectedAndGivesTheSettingsLink) {
    const AskRun run = runAsk(QStringLiteral("hello"));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    // No provider, no local server, no on-device model on this computer.
    EXPECT_EQ(run.err, corvane::blocked::noProvider() + QStringLiteral("\nOpen AI Settings: tessaly://ai-settings\n"));
}
