// The intents as outside callers reach them: the `tessaly intent` command line (the real
// program, handing its call to this process as the running instance) and the session
// bus (a private dbus-daemon started here, called with gdbus).
#include "System/Intents/IntentBus.h"
#include "System/Intents/Intents.h"
#include "System/Preferences/Preferences.h"
#include "System/SingleInstance/SingleInstance.h"
#include "Tessaly/App/IntentCommand.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/ChiefOfStaff/SurfaceServices.h"
#include "Tessaly/Platform/TSAppLockService.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/App/AppTestSupport.h"
#include "tests/Support/PrivateBus.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <QDBusConnection>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <gtest/gtest.h>

using apptest::ProcessRun;
using apptest::runToEnd;

namespace {

// The app lock on or off for the gate of the running instance.
void setLocked(bool locked) {
    auto& lock = TSAppLockService::shared();
    lock.setAppLockEnabled(locked);  // the lock screen shows only while the lock is on
    // Called in both cases. With the app lock turned off just above it leaves the instance open,
    // so setLocked(false) ends unlocked; with it on, the gate refuses calls until the lock is
    // turned off.
    lock.lock();
}

}  // namespace

// Runs the real program as a child process. The lock and the focus session are shared objects of
// this process, so they outlive a test; SetUp ends a session left over and opens the lock, and
// TearDown opens it again for whatever runs next.
class IntentCommandTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::exists(apptest::tessalyProgram()));
        FocusSessionManager::shared().end();
        setLocked(false);
    }
    void TearDown() override { setLocked(false); }
    ProcessRun intent(const QStringList& words) {
        return runToEnd(apptest::tessalyProgram(), QStringList{QStringLiteral("intent")} + words);
    }
};

TEST_F(IntentCommandTest, ListsEveryIntentWithItsParametersAndPhrases) {
    const ProcessRun run = intent({QStringLiteral("--list")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    for (const char* piece :
         {"plan-my-day", "approve-suggestions", "start-focus", "remember", "log-glass", "log-water", "complete-habit",
          "end-focus", "minutes=5..180", "Start a focus session in Tessaly", "habitID=UUID", "(default: 45)",
          "moodText=great|good|okay|low|bad", "priority=urgent|high|medium|low"})
        EXPECT_TRUE(run.out.contains(QLatin1String(piece))) << piece;
}

TEST_F(IntentCommandTest, ABadCallIsRefusedBeforeAnyInstanceIsAskedOrStarted) {
    for (const QStringList& words : {QStringList{QStringLiteral("start-focus"), QStringLiteral("minutes=900")},
                                     QStringList{QStringLiteral("start-focus"), QStringLiteral("colour=red")},
                                     QStringList{QStringLiteral("frobnicate")}, QStringList{}}) {
        const ProcessRun run = intent(words);
        // Code 2 means that the call itself was wrong. A call refused by a running instance ends
        // with 1, as the locked one below does.
        EXPECT_EQ(run.code, 2) << words.join(u' ').toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("tessaly: ")) || run.err.startsWith(QStringLiteral("usage")))
            << run.err.toStdString();
    }
    EXPECT_TRUE(intent({QStringLiteral("start-focus"), QStringLiteral("minutes=900")})
                    .err.contains(QStringLiteral("minutes must be from 5 to 180")));
    // Nothing listens and nothing was started.
    EXPECT_FALSE(
        QFile::exists(ts::SingleInstance(QDir(ts::test::homeFolder()).filePath(QStringLiteral("run"))).socketPath()));
}

TEST_F(IntentCommandTest, ACallRunsInTheRunningInstanceAndALockedOneIsRefused) {
    // This process plays the running instance, on the folder where the program looks for one. The
    // intents are installed before becomePrimary, so that no call can arrive while there is
    // nothing to answer it.
    ts::SingleInstance running(QDir(ts::test::homeFolder()).filePath(QStringLiteral("run")));
    installIntents(running);
    ASSERT_TRUE(running.becomePrimary());

    ProcessRun run =
        intent({QStringLiteral("start-focus"), QStringLiteral("minutes=25"), QStringLiteral("title=Write")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Focus timer set for 25 minutes.\n"));
    // The session is found in this process, which shows that the program handed its call over and
    // did not run it itself. The ASSERT also guards the reading of the title below.
    ASSERT_TRUE(FocusSessionManager::shared().current());
    EXPECT_EQ(FocusSessionManager::shared().current()->title, QStringLiteral("Write"));

    setLocked(true);
    run = intent({QStringLiteral("end-focus")});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Tessaly is locked"))) << run.err.toStdString();
    EXPECT_TRUE(FocusSessionManager::shared().current());  // still running
}

// A required value left out, with no terminal to ask on and no display for a dialog
// (headless platform or none): the call fails at once naming it, and starts nothing.
TEST_F(IntentCommandTest, AMissingValueWithNoTerminalAndNoDisplayFailsAtOnceNamingIt) {
    for (const char* platform : {"", "offscreen"}) {
        // Built anew for each platform from the tests' own environment, which may name a display.
        // Both variables go, since either one would give the program somewhere to show a dialog.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
        const ProcessRun run =
            runToEnd(apptest::tessalyProgram(), {QStringLiteral("intent"), QStringLiteral("add-task")}, env);
        EXPECT_EQ(run.code, 2) << platform << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("taskDescription"))) << run.err.toStdString();
    }
    EXPECT_FALSE(
        QFile::exists(ts::SingleInstance(QDir(ts::test::homeFolder()).filePath(QStringLiteral("run"))).socketPath()));
}

// With no Tessaly running, a call starts one that answers it apart from the caller's
// output (a shell's `$(…)` returns with the answer alone) and ends; the next start is a
// start of its own, showing its window.
TEST_F(IntentCommandTest, WithNoTessalyRunningACallIsAnsweredAndTheInstanceStartedForItEnds) {
    const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
    ASSERT_FALSE(sh.isEmpty());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALY_KEYCHAIN"), QStringLiteral("file"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));  // nothing to show a window on
    env.insert(QStringLiteral("TESSALY_PROGRAM"), apptest::tessalyProgram());
    // The shell's $(…) reads until every process has closed the output, so it would wait for the
    // started instance too if that had kept the caller's output open. It also strips the final
    // newline, which is why the bracket closes right after 1/8. The script's exit code is
    // printf's, so the text and the empty error output are what show that the call went well.
    const ProcessRun run = runToEnd(
        sh,
        {QStringLiteral("-c"), QStringLiteral(R"(out=$("$TESSALY_PROGRAM" intent log-water); printf '[%s]' "$out")")},
        env);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("[Logged 1 glass. Today: 1/8]"));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

    const QString folder = QDir(ts::test::homeFolder()).filePath(QStringLiteral("run"));
    // becomePrimary succeeds only when no other instance holds the folder. Each try uses a
    // temporary object that is gone when the lambda returns, so the try that succeeds does not
    // itself stand in the way of the next start.
    EXPECT_TRUE(ts::test::waitUntil([&] { return ts::SingleInstance(folder).becomePrimary(); }, 20000))
        << "the instance started for the call still runs";
    // The same environment, now with a platform that can paint without a display. The variable set
    // next has the program end by itself after its first paint; a plain start would keep running
    // and runToEnd would not return.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TESSALY_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    const ProcessRun next = runToEnd(apptest::tessalyProgram(), {}, env);
    EXPECT_EQ(next.code, 0) << next.err.toStdString();
    EXPECT_TRUE(next.out.contains(QStringLiteral("first paint"))) << next.out.toStdString();
}

// The real program on a home whose secretary holds seven overdue tasks, two of them of
// low or medium priority: plan-my-day refreshes the chief of staff and its brief counts
// the one waiting suggestion (moving the two to Monday).
TEST_F(IntentCommandTest, PlanMyDayOnASeededHomeCountsTheWaitingSuggestions) {
    QList<SecretaryTask> tasks;
    // Three days back, so that the tasks are overdue whatever the time zone and hour. Tasks 0 and
    // 1 get low priority and the other five high, so two can be moved.
    const QDateTime overdue = QDateTime::currentDateTimeUtc().addDays(-3);
    for (int i = 0; i < 7; ++i)
        tasks << ts::test::makeTask(QStringLiteral("Overdue %1").arg(i), i < 2 ? TaskPriority::low : TaskPriority::high,
                                    TaskCategory::general, overdue);
    // A value of an older version in the preferences moves into the protected store on first read.
    ts::Preferences::standard().set(SecretaryManager::tasksKey, ts::json::encode(tasks).value());
    ts::Preferences::standard().set(QString::fromLatin1(TessalyApp::kHasCompletedOnboardingKey), true);
    // The program started below is another process and sees only what has been written out, so the
    // flush must come before the start.
    ts::Preferences::flushAll();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALY_KEYCHAIN"), QStringLiteral("memory"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess running;
    running.setProcessEnvironment(env);
    running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    running.start(apptest::tessalyProgram(), {});
    ASSERT_TRUE(running.waitForStarted());
    const ts::SingleInstance probe;
    // Two waits, as the socket's file can be there before anything answers on it. An empty message
    // that is taken shows that the instance is ready, and only then is the intent sent; otherwise
    // the call might find nobody to answer it.
    ASSERT_TRUE(ts::test::waitUntil([&] { return QFile::exists(probe.socketPath()); }, 20000));
    ASSERT_TRUE(ts::test::waitUntil([&] { return probe.forward({}); }, 20000));

    const ProcessRun run =
        runToEnd(apptest::tessalyProgram(), {QStringLiteral("intent"), QStringLiteral("plan-my-day")}, env);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // Early in the day the brief goes on with the plan of the hours left.
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Your day is clear. I have 1 suggestion for you.")) &&
                run.out.endsWith(u'\n'))
        << run.out.toStdString();

    ::kill(pid_t(running.processId()), SIGTERM);
    // Waited for so that the instance has ended before the test does; the QProcess would otherwise
    // kill it as it is destroyed.
    EXPECT_TRUE(running.waitForFinished(20000));
}

// ---- session bus -----------------------------------------------------------------

class IntentBusTest : public testing::Test {
protected:
    // One daemon serves the whole suite. It is held by pointer so that its start and end fall to
    // the two suite functions and not to the program's static objects.
    static inline ts::test::PrivateBus* s_bus = nullptr;
    static inline QString s_address;

    static void SetUpTestSuite() {
        s_bus = new ts::test::PrivateBus;
        s_address = s_bus->address();
    }
    static void TearDownTestSuite() {
        // Qt keeps a named connection open until it is dropped by name, so the one the last test
        // opened is closed before the daemon goes.
        QDBusConnection::disconnectFromBus(QStringLiteral("intent-test"));
        delete s_bus;
        s_bus = nullptr;
    }

    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty()) TS_PEER_MISSING("gdbus");
        ASSERT_FALSE(s_address.isEmpty()) << "dbus-daemon did not start";
        FocusSessionManager::shared().end();
        setLocked(false);
        // This instance never becomes primary and is gone when SetUp ends. It is there because
        // installIntents takes one; the tests use what that call leaves in Registry::shared().
        ts::SingleInstance scratch(QDir(ts::test::homeFolder()).filePath(QStringLiteral("run")));
        installIntents(scratch);  // the registry and its lock gate
    }
    void TearDown() override { setLocked(false); }

    ProcessRun call(const QString& method, const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points --session at the private daemon, so that the call cannot reach the desktop's own
        // bus.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), s_address);
        return runToEnd(QStringLiteral("gdbus"),
                        QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                    QStringLiteral("app.tessaly.Tessaly"), QStringLiteral("--object-path"),
                                    QString::fromLatin1(ts::intents::kBusObjectPath), QStringLiteral("--method"),
                                    QString::fromLatin1(ts::intents::kBusInterface) + u'.' + method} +
                            arguments,
                        env);
    }
};

// The running instance exports in the background: once done, the intents answer; a name
// already taken, or no bus, is refused with its reason.
TEST_F(IntentBusTest, AnExportInTheBackgroundAnswersOnceDoneAndSaysWhyNot) {
    const QString name = QStringLiteral("app.tessaly.Tessaly");
    // Gives a function that connects and not a connection, so that the export opens it as part of
    // its background work. Both strings are captured by value, because the arguments of this
    // lambda are gone when the function runs.
    const auto connection = [](QString address, QString connectionName) {
        return [address, connectionName] { return QDBusConnection::connectToBus(address, connectionName); };
    };
    ts::intents::IntentBus exported(ts::intents::Registry::shared());
    EXPECT_EQ(ts::test::run(exported.exportInBackground(connection(s_address, QStringLiteral("intent-first")), name)),
              QString());
    ProcessRun run = call(QStringLiteral("List"), {});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("approve-suggestions")));

    // A connection of its own on the same bus, so that the name is taken by someone else. D-Bus
    // would merely tell the first connection that it already owns the name.
    ts::intents::IntentBus second(ts::intents::Registry::shared());
    EXPECT_EQ(ts::test::run(second.exportInBackground(connection(s_address, QStringLiteral("intent-second")), name)),
              QStringLiteral("the bus name app.tessaly.Tessaly is taken"));
    EXPECT_TRUE(QDBusConnection(QStringLiteral("intent-second"))
                    .objectRegisteredAt(QString::fromLatin1(ts::intents::kBusObjectPath)) == nullptr);
    EXPECT_EQ(ts::test::run(second.exportInBackground(
                  connection(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("intent-none")), name)),
              QStringLiteral("no session bus"));

    // The next test takes the same name on the same daemon, so name, object and connections are
    // given up here.
    QDBusConnection(QStringLiteral("intent-first")).unregisterService(name);
    QDBusConnection(QStringLiteral("intent-first")).unregisterObject(QString::fromLatin1(ts::intents::kBusObjectPath));
    for (const char* n : {"intent-first", "intent-second", "intent-none"})
        QDBusConnection::disconnectFromBus(QString::fromLatin1(n));
}

TEST_F(IntentBusTest, TheSameIntentsAnswerOnTheSessionBus) {
    QDBusConnection bus = QDBusConnection::connectToBus(s_address, QStringLiteral("intent-test"));
    ts::intents::IntentBus exported(ts::intents::Registry::shared());
    QString error;
    ASSERT_TRUE(exported.exportOn(bus, QStringLiteral("app.tessaly.Tessaly"), &error)) << error.toStdString();

    // In GVariant text the dictionary maps names to values in angle brackets. <'25'> is a text,
    // the form a command line would send, and <30> below is a number.
    ProcessRun run = call(QStringLiteral("Perform"),
                          {QStringLiteral("start-focus"), QStringLiteral("{'minutes': <'25'>, 'title': <'Write'>}")});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // gdbus prints the reply as a tuple, so a single text comes in parentheses with a comma after
    // it.
    EXPECT_EQ(run.out.trimmed(), QStringLiteral("('Focus timer set for 25 minutes.',)"));
    ASSERT_TRUE(FocusSessionManager::shared().current());
    EXPECT_EQ(FocusSessionManager::shared().current()->title, QStringLiteral("Write"));

    // A number given as a number works too; out of range is an error of its own name.
    run = call(QStringLiteral("Perform"), {QStringLiteral("start-focus"), QStringLiteral("{'minutes': <30>}")});
    EXPECT_EQ(run.out.trimmed(), QStringLiteral("('Focus timer set for 30 minutes.',)"));
    run = call(QStringLiteral("Perform"), {QStringLiteral("start-focus"), QStringLiteral("{'minutes': <'4'>}")});
    EXPECT_NE(run.code, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Intents.Error.InvalidArguments"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("minutes must be from 5 to 180"))) << run.err.toStdString();

    // The lock stops Perform, and the 30-minute session started above is still there afterwards,
    // but List goes on answering.
    setLocked(true);
    run = call(QStringLiteral("Perform"), {QStringLiteral("end-focus"), QStringLiteral("{}")});
    EXPECT_NE(run.code, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Intents.Error.Refused"))) << run.err.toStdString();
    EXPECT_TRUE(FocusSessionManager::shared().current());

    run = call(QStringLiteral("List"), {});
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("approve-suggestions")));
    bus.unregisterService(QStringLiteral("app.tessaly.Tessaly"));
    bus.unregisterObject(QString::fromLatin1(ts::intents::kBusObjectPath));
}
