// Under Xvfb with a private session bus whose Secret Service has no keyring yet, so that
// storing the data key asks through a prompt nobody answers (a stand-in built on
// python3-dbusmock): the program paints its window while the keyring asks; the window
// as main() builds it says it waits for the keyring, and once the prompt is dismissed
// it stays usable and says why the keyring's secrets are missing. A keychain call on the
// UI thread fails the test (the program stops on one). ctest runs this as KeyringPrompt,
// in a process of its own.
//
// KeyringQuit (its own ctest entry, for its own session bus): quitting while the keyring's
// question is open. TERM ends the program when nothing waits for the key, and after a
// bounded wait when a change does; the next start names what was not saved. Quit in the
// window says what waits, and Quit Without Saving ends it.
#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/WorkerPool.h"
#include "System/Keychain/KeychainActivity.h"
#include "System/Lifecycle/TerminationSignals.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/AppWiring.h"
#include "Tessaly/App/Screens/MainWindow.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Navigation/RootSection.h"
#include "Tessaly/Platform/QuitWait.h"
#include "Tessaly/Platform/Screens/DataNoticeBar.h"
#include "Tessaly/Platform/Screens/KeychainNoticeBar.h"
#include "Tessaly/Platform/Screens/QuitWaitBar.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/App/AppTestSupport.h"
#include "tests/App/WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace {

const QString kPrompt = QStringLiteral("/org/freedesktop/secrets/prompt/p1");

// A session bus of the test's own with the prompting Secret Service on it. The address
// goes into this process's environment before anything here uses the bus.
class PrivateBus {
public:
    PrivateBus() {
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments(
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        m_daemon.start();
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000)) return;
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        m_service.setProgram(ts::test::systemPython());
        m_service.setArguments({QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                                QStringLiteral("--template"),
                                QStringLiteral(TESSALY_TEST_DATA "/prompting_secret_service.py")});
        m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_service.start();
        serving = ts::test::waitUntil(
            [] {
                QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
                return bus && bus->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
            },
            15000);
    }
    ~PrivateBus() {
        for (QProcess* p : {&m_service, &m_daemon}) {
            p->kill();
            p->waitForFinished(3000);
        }
    }

    // The calls an object of the stand-in has had so far (the service's own by default).
    QStringList calls(const QString& path = QStringLiteral("/org/freedesktop/secrets")) const {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), path,
                                           QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetCalls"));
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
        QStringList methods;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return methods;
        const QDBusArgument calls = reply.arguments().first().value<QDBusArgument>();
        calls.beginArray();
        while (!calls.atEnd()) {
            quint64 at = 0;
            QString method;
            calls.beginStructure();
            calls >> at >> method;
            QVariantList args;
            calls >> args;
            calls.endStructure();
            methods << method;
        }
        calls.endArray();
        return methods;
    }

    // What a user who cancels the keyring's question does.
    bool dismissPrompt() const {
        QDBusMessage emit =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), kPrompt,
                                           QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"));
        emit << QStringLiteral("org.freedesktop.Secret.Prompt") << QStringLiteral("Completed") << QStringLiteral("bv")
             << QVariant::fromValue(QVariantList{QVariant(true), QVariant::fromValue(QDBusObjectPath("/"))});
        return QDBusConnection::sessionBus().call(emit, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
    }

    QString address;
    bool serving = false;

private:
    QProcess m_daemon;
    QProcess m_service;
};

// A data folder whose first-run introduction is done.
void seedHome(const QString& home) {
    ts::Preferences prefs(home + QStringLiteral("/config/preferences.json"));
    prefs.set(QString::fromLatin1(TessalyApp::kHasCompletedOnboardingKey), true);
    prefs.flush();
}

}  // namespace

TEST(KeyringPrompt, TheWindowPaintsWhileTheKeyringAsksAndStaysUsableWhenItIsDismissed) {
    if (!qEnvironmentVariableIsSet("TESSALY_END_TO_END"))
        GTEST_SKIP() << "runs under Xvfb with its own session bus as the KeyringPrompt test of ctest";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    qunsetenv("TESSALY_KEYCHAIN");  // the keychain the session bus offers
    PrivateBus bus;
    // The test program chose the standard keychain's backend before this test: choose
    // again (on first use, on the keychain thread), now that the session bus has a keyring.
    ts::Keychain::standard().setBackend(nullptr);
    if (bus.address.isEmpty() || !bus.serving) TS_PEER_MISSING("dbus-daemon and python3-dbusmock");

    // The program as the user runs it paints its first frame while the keyring's question
    // stays unanswered (it quits after that frame; a call that waited would never end).
    const QString programHome = ts::test::homeFolder() + QStringLiteral("/program");
    seedHome(programHome);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALY_HOME"), programHome);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
    env.insert(QStringLiteral("TESSALY_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("TESSALY_KEYCHAIN_UI_CHECK"), QStringLiteral("fatal"));
    env.remove(QStringLiteral("TESSALY_KEYCHAIN"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer started;
    started.start();
    program.start(apptest::tessalyProgram(), {});
    ASSERT_TRUE(program.waitForFinished(60000)) << "the window never painted";
    std::printf("first paint of the program with the keyring asking: %lld ms\n", started.elapsed());
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardOutput().contains("first paint"));
    // It had turned to the keyring by then (its calls were sent before it left; a busy
    // stand-in may log them later). A keychain call on its UI thread would have ended it
    // (TESSALY_KEYCHAIN_UI_CHECK). How far the keyring got before the frame depends on the
    // stand-in's speed: the window below waits for the question itself.
    ASSERT_TRUE(ts::test::waitUntil([&] { return bus.calls().contains(QStringLiteral("OpenSession")); }, 10000))
        << "the program asked the keyring for its data key";
    // The program is gone, and the stand-in answers in turn: what it logged so far is all
    // the program asked.
    const qsizetype programPrompts = bus.calls(kPrompt).count(QStringLiteral("Prompt"));

    // The window as main() builds it, in this process, on the same keyring (which asks
    // again: the stand-in's one prompt is shared by both).
    ts::Preferences::standard().set(QString::fromLatin1(TessalyApp::kHasCompletedOnboardingKey), true);
    ts::FileProtection::standard().setLoadInBackground(true);
    SecretaryManager::setLoadInBackground(true);
    ts::KeychainActivity& activity = ts::KeychainActivity::shared();
    apptest::WiredWindow wired(ts::Preferences::standard());
    ASSERT_TRUE(wired.exposed());
    [[maybe_unused]] TessalyApp& app = wired.app;
    MainWindow& window = *wired.window;

    KeychainNoticeBar* notice = window.keychainNotice();
    ASSERT_TRUE(ts::test::waitUntil([&] { return notice->isVisible(); }, 10000));
    EXPECT_EQ(notice->text(), QStringLiteral("Waiting for the keyring…"));
    EXPECT_FALSE(notice->tryAgainButton()->isVisible());
    EXPECT_EQ(activity.state(), ts::KeychainActivity::State::waiting);
    // Meanwhile the window answers: another section opens from the Go menu.
    app.goCommand(RootSection::tasks);
    ASSERT_TRUE(ts::test::waitUntil([] { return AppRouter::shared().section() == RootSection::tasks; }));
    ts::test::saveScreenshot(window, QStringLiteral("keyring-waiting"));

    // The keyring asks (the stand-in's one prompt, as the program's did) before it is dismissed.
    ASSERT_TRUE(
        ts::test::waitUntil([&] { return bus.calls(kPrompt).count(QStringLiteral("Prompt")) > programPrompts; }, 10000))
        << "the window's keychain asked the keyring to create its collection";
    // The stores' first reads are all handed over before the keyring answers: what their
    // first loads write (the workflow catalogue) then waits for the key, rather than coming
    // after the refusal and having the data notice tell it instead of this bar.
    ASSERT_TRUE(ts::workerPool().waitForDone(10000));
    for (int turn = 0; turn < 20; ++turn) apptest::settle();
    ASSERT_TRUE(bus.dismissPrompt());
    ASSERT_TRUE(ts::test::waitUntil([&] { return activity.state() == ts::KeychainActivity::State::refused; }, 10000));
    apptest::settle();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("Your keyring stayed locked")))
        << notice->text().toStdString();
    EXPECT_TRUE(notice->tryAgainButton()->isVisible());
    app.goCommand(RootSection::today);
    ASSERT_TRUE(ts::test::waitUntil([] { return AppRouter::shared().section() == RootSection::today; }));
    EXPECT_TRUE(window.isEnabled());
    ts::test::saveScreenshot(window, QStringLiteral("keyring-refused"));
}

TEST(KeyringQuit, TermEndsTheProgramWhileTheKeyringAsksAndQuitInTheWindowSaysWhatWaits) {
    if (!qEnvironmentVariableIsSet("TESSALY_END_TO_END"))
        GTEST_SKIP() << "runs under Xvfb with its own session bus as the KeyringQuit test of ctest";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    qunsetenv("TESSALY_KEYCHAIN");
    PrivateBus bus;
    ts::Keychain::standard().setBackend(nullptr);
    if (bus.address.isEmpty() || !bus.serving) TS_PEER_MISSING("dbus-daemon and python3-dbusmock");

    // The program runs on this test's own data folder, so that the window built below is
    // its next start.
    ts::Preferences& prefs = ts::Preferences::standard();
    prefs.set(QString::fromLatin1(TessalyApp::kHasCompletedOnboardingKey), true);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALY_HOME"), ts::test::homeFolder());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address);
    env.insert(QStringLiteral("TESSALY_KEYCHAIN_UI_CHECK"), QStringLiteral("fatal"));
    env.remove(QStringLiteral("TESSALY_KEYCHAIN"));
    // Started, and asking the keyring (its question stays open).
    auto start = [&](QProcess& program) {
        const qsizetype prompts = bus.calls(kPrompt).count(QStringLiteral("Prompt"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(apptest::tessalyProgram(), {});
        return ts::test::waitUntil([&] { return bus.calls(kPrompt).count(QStringLiteral("Prompt")) > prompts; }, 60000);
    };

    {
        SCOPED_TRACE("nothing pending: TERM ends it without waiting for the keyring");
        // A bound far past the limit below: ending within the limit means nothing waited.
        prefs.set(QuitWait::signalWaitKey(), 600);
        prefs.flush();
        QProcess program;
        ASSERT_TRUE(start(program)) << "the program asked the keyring";
        ::kill(pid_t(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(60000)) << "TERM ended the program";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
    {
        SCOPED_TRACE("a change waits for the key: TERM ends it after the bound");
        prefs.set(QuitWait::signalWaitKey(), 2);
        prefs.flush();
        QProcess program;
        QProcessEnvironment childEnv = env;
        childEnv.insert(QStringLiteral("TESSALY_QUIT_CHILD"), ts::test::homeFolder());
        childEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const qsizetype prompts = bus.calls(kPrompt).count(QStringLiteral("Prompt"));
        program.setProcessEnvironment(childEnv);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KeyringQuitChild.*")});
        QByteArray out;
        ASSERT_TRUE(ts::test::waitUntil(
            [&] {
                out += program.readAllStandardOutput();
                return out.contains("changed") && bus.calls(kPrompt).count(QStringLiteral("Prompt")) > prompts;
            },
            60000))
            << "a change waits while the keyring asks";
        ::kill(pid_t(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(60000)) << "TERM ended the program after the bound";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        prefs.reload();
        EXPECT_TRUE(prefs.stringArray(SecureStore::notSavedRecordKey())
                        .value_or(QStringList())
                        .contains(QStringLiteral("chief of staff")))
            << "the change waited for the key";
    }

    // The next start names what was not saved; a quit there waits for the keyring.
    ts::FileProtection::standard().setLoadInBackground(true);
    ChiefOfStaff::setLoadInBackground(true);
    apptest::WiredWindow wired(prefs);
    ASSERT_TRUE(wired.exposed());
    [[maybe_unused]] TessalyApp& app = wired.app;
    MainWindow& window = *wired.window;
    EXPECT_TRUE(ts::test::waitUntil([&] { return window.dataNotice()->notSavedText()->isVisible(); }))
        << window.dataNotice()->isVisible() << window.dataNotice()->notSavedText()->isVisibleTo(window.dataNotice());
    EXPECT_TRUE(window.dataNotice()->notSavedText()->text().contains(QStringLiteral("Changes to chief of staff")))
        << window.dataNotice()->notSavedText()->text().toStdString();
    EXPECT_FALSE(prefs.contains(SecureStore::notSavedRecordKey())) << "told once";

    ASSERT_TRUE(ts::test::waitUntil([] { return !ChiefOfStaff::shared().isLoading(); }, 20000));
    ChiefOfStaff::shared().addMemory(QStringLiteral("Tea, no sugar"), MemoryFact::Kind::other);
    QAction* quit = window.findChild<QAction*>(QStringLiteral("command.quit"));
    ASSERT_TRUE(quit);
    quit->trigger();
    QuitWaitBar* waiting = window.quitWaitNotice();
    ASSERT_TRUE(ts::test::waitUntil([&] { return waiting->isVisible(); }));
    // The fact, and whatever else the start changed meanwhile.
    const int changes = SecureStore::shared().unsavedChanges();
    EXPECT_GE(changes, 1);
    EXPECT_EQ(waiting->text(), QuitWait::waitingText(changes));
    EXPECT_TRUE(waiting->text().startsWith(QStringLiteral("Waiting for your keyring to save ")))
        << waiting->text().toStdString();
    EXPECT_TRUE(window.isVisible()) << "the quit waits";
    ts::test::saveScreenshot(window, QStringLiteral("quit-waiting-for-keyring"));

    // Quit Without Saving ends the application's event loop.
    QEventLoop loop;
    QTimer::singleShot(0, waiting->quitWithoutSavingButton(), &QPushButton::click);
    QTimer::singleShot(30000, &loop, [&] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 0) << "Quit Without Saving quits";

    ASSERT_TRUE(bus.dismissPrompt());
    ts::test::waitUntil([] { return ts::KeychainActivity::shared().state() == ts::KeychainActivity::State::refused; },
                        10000);
}

// Run by the test below as a child, on its bus and data folder: the program's quit wiring
// and stores, with a change made while the keyring asks.
TEST(KeyringQuitChild, QuitsOnTermWithAChangeWaiting) {
    const QByteArray home = qgetenv("TESSALY_QUIT_CHILD");
    if (home.isEmpty()) GTEST_SKIP() << "a child of KeyringQuit";
    // It ends by _Exit, past the removal of the folder made for this test: that folder goes now.
    QDir(ts::test::homeFolder()).removeRecursively();
    qputenv("TESSALY_HOME", home);
    ts::FileProtection::standard().setLoadInBackground(true);
    ts::quitOnTerminationSignals();
    waitForKeyringOnTermination(QCoreApplication::instance());
    QTimer::singleShot(0, [] {
        // Accepted while the key loads (the keyring asks): it waits for the key.
        if (!SecureStore::shared().setData(QByteArray("[\"Tea, no sugar\"]"), QStringLiteral("chief_of_staff")))
            std::_Exit(5);
        ts::FileProtection::standard().prepareKey();
        std::printf("changed\n");
        std::fflush(stdout);
    });
    std::_Exit(QCoreApplication::exec() == 0 ? 0 : 4);
}
