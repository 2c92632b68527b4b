// A termination signal while the cloud-consent question is open: the sheet refuses to
// close by itself, which used to cancel the quit (and a second signal then killed the
// process unflushed). The quit goes through: nothing is answered, and what waited to be
// written is on disk.
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Lifecycle/TerminationSignals.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneConsent.h"
#include "Tessaly/Platform/Screens/CloudAIConsentSheet.h"
#include "Tessaly/Platform/SecureStore.h"
#include "tests/Support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

QString asker() { return QDir(qEnvironmentVariable("TESSALY_HOME")).filePath(QStringLiteral("asker")); }
ts::Keychain& askerKeychain() {
    // Never destroyed, like the standard keychain: the keychain thread is gone at exit.
    static auto* keychain = new ts::Keychain(
        std::make_shared<ts::FileKeychainBackend>(QDir(asker()).filePath(QStringLiteral("keychain.json"))));
    return *keychain;
}

// The child: the sheet open over a window, a change waiting in the protected store.
[[maybe_unused]] const bool asking = [] {
    if (!qEnvironmentVariableIsSet("TESSALY_CONSENT_ASKER")) return false;
    int argc = 1;
    char name[] = "asker";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ts::quitOnTerminationSignals();
    ts::Preferences preferences(QDir(asker()).filePath(QStringLiteral("preferences.json")));
    ts::FileProtection protection(askerKeychain(), QStringLiteral("app.test.dataprotection"));
    SecureStore store(QDir(asker()).filePath(QStringLiteral("SecureData")), preferences, protection,
                      [](auto, std::function<void()>) {});  // written only by the quit
    CorvaneConsentCenter center;
    QWidget window;
    window.show();
    auto* sheet = new CloudAIConsentSheet(
        center, preferences, [] { return std::vector<CorvaneProvider>{}; }, &window);
    sheet->open();
    QTimer::singleShot(0, [&] {
        store.setData(QByteArray("written before the signal"), QStringLiteral("last"));
        std::printf("asking\n");
        std::fflush(stdout);
    });
    std::_Exit(app.exec() == 0 ? 0 : 4);
}();

// The child: a quit that waits for something that never comes, within the bound given.
[[maybe_unused]] const bool waiting = [] {
    if (!qEnvironmentVariableIsSet("TESSALY_QUIT_WAITER")) return false;
    int argc = 1;
    char name[] = "waiter";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ts::quitOnTerminationSignals();
    ts::setTerminationWait(
        [](std::function<void()>) {
            std::printf("waiting\n");
            std::fflush(stdout);
        },
        [] { return qEnvironmentVariableIntValue("TESSALY_QUIT_WAITER"); });
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    std::_Exit(app.exec() == 0 ? 0 : 4);
}();

// A signal waits for the quit's wait no longer than its bound; a second one ends the
// process at once.
TEST(Termination, ASignalWaitsForTheQuitsWaitAtMostItsBoundAndASecondEndsItAtOnce) {
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "a second signal" : "the bound");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A bound the limit below could not see pass, when a second signal must end it.
        env.insert(QStringLiteral("TESSALY_QUIT_WAITER"), second ? QStringLiteral("600000") : QStringLiteral("200"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QByteArray out;
        ASSERT_TRUE(ts::test::waitUntil(
            [&] {
                out += child.readAllStandardOutput();
                return out.contains("ready");
            },
            20000));
        ::kill(pid_t(child.processId()), SIGTERM);
        ASSERT_TRUE(ts::test::waitUntil(
            [&] {
                out += child.readAllStandardOutput();
                return out.contains("waiting");
            },
            20000))
            << "the first signal asks what to wait for";
        if (second) ::kill(pid_t(child.processId()), SIGTERM);
        ASSERT_TRUE(child.waitForFinished(60000));
        if (second) {
            EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "ended by the signal itself";
        } else {
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(child.exitCode(), 0);
        }
    }
}

TEST(Termination, ASignalWhileTheConsentQuestionIsOpenQuitsAndFlushesAnsweringNothing) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QDir(asker()).removeRecursively();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSALY_CONSENT_ASKER"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(ts::test::waitUntil([&] { return child.readAllStandardOutput().contains("asking"); }, 20000));
        ::kill(pid_t(child.processId()), signal);
        ASSERT_TRUE(child.waitForFinished(10000)) << "the first signal quits";
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);

        ts::FileProtection protection(askerKeychain(), QStringLiteral("app.test.dataprotection"));
        EXPECT_EQ(protection.readFile(QDir(asker()).filePath(QStringLiteral("SecureData/last.json"))).data,
                  QByteArray("written before the signal"));
        ts::Preferences preferences(QDir(asker()).filePath(QStringLiteral("preferences.json")));
        EXPECT_FALSE(preferences.contains(QStringLiteral("privacy.cloudAIConsent"))) << "nothing was answered";
    }
}

}  // namespace
