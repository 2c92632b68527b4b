/*
 * Runs the idle timer against a session bus daemon started for each test, where a fake screen
 * saver records the calls it receives in order. The two sides use separate connections, so calls
 * travel through the daemon as they would between programs. Answers arrive later, so the tests
 * wait for a signal or a recorded call before checking. Each timer leaves its scope before its
 * connection is closed.
 */
#include "System/Audio/IdleTimer.h"
#include "tests/Support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The desktop's screen saver, as far as the idle timer talks to it.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;
public Q_SLOTS:
    // Exported as a D-Bus method, so name, parameter types and return type are what the caller's
    // message must match.
    uint Inhibit(const QString& application, const QString& reason) {
        calls << QStringLiteral("Inhibit ") + reason;
        Q_UNUSED(application);
        // The cookie that the matching UnInhibit must hand back.
        return 42;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

// A private session bus for one test.
struct PrivateBus {
    QProcess daemon;
    QString address;
    PrivateBus() {
        // Without forking the daemon stays this process's child, so kill() reaches it. It prints
        // its address on standard output, and `address` stays empty if none comes within 5
        // seconds.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (daemon.waitForReadyRead(5000)) address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        daemon.kill();
        // Waits for the end, so QProcess is not destroyed with its program still running.
        daemon.waitForFinished();
    }
};

}  // namespace

TEST(IdleTimer, HoldsTheScreenSaverBackWhileAnyHolderKeepsItOff) {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) TS_PEER_MISSING("dbus-daemon");
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    QDBusConnection server = QDBusConnection::connectToBus(bus.address, QStringLiteral("screensaver-side"));
    QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("idle-timer-side"));
    ASSERT_TRUE(server.isConnected() && client.isConnected());
    FakeScreenSaver saver;
    // The object is registered before the service name, so whoever finds the name also finds the
    // object.
    ASSERT_TRUE(
        server.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    {
        ts::audio::IdleTimer timer(client);
        QSignalSpy inhibited(&timer, &ts::audio::IdleTimer::inhibited);
        timer.setDisabled(true, QStringLiteral("Recording a meeting"));
        timer.setDisabled(true);  // a second holder asks nothing more
        // Waits for the answer, so the cookie is known before the release.
        ASSERT_TRUE(ts::test::waitUntil([&] { return inhibited.count() == 1; }));
        // Holders are counted: after two requests the first release changes nothing, and only the
        // second sends UnInhibit.
        timer.setDisabled(false);
        EXPECT_TRUE(timer.isDisabled());
        timer.setDisabled(false);
        EXPECT_FALSE(timer.isDisabled());
        ASSERT_TRUE(ts::test::waitUntil([&] { return saver.calls.size() == 2; }));
        EXPECT_EQ(saver.calls,
                  (QStringList{QStringLiteral("Inhibit Recording a meeting"), QStringLiteral("UnInhibit 42")}));
        // Switched on again before the answer came: released as soon as it comes.
        saver.calls.clear();
        timer.setDisabled(true, QStringLiteral("again"));
        // No wait in between this time, so the release comes before the cookie is known.
        timer.setDisabled(false);
        ASSERT_TRUE(ts::test::waitUntil([&] { return saver.calls.size() == 2; }));
        EXPECT_EQ(saver.calls.last(), QStringLiteral("UnInhibit 42"));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("screensaver-side"));
    QDBusConnection::disconnectFromBus(QStringLiteral("idle-timer-side"));
}

TEST(IdleTimer, WithoutAScreenSaverNothingHappens) {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) TS_PEER_MISSING("dbus-daemon");
    PrivateBus bus;
    QDBusConnection client = QDBusConnection::connectToBus(bus.address, QStringLiteral("lonely"));
    {
        ts::audio::IdleTimer timer(client);
        QSignalSpy inhibited(&timer, &ts::audio::IdleTimer::inhibited);
        timer.setDisabled(true);
        // Nobody owns the service name on this bus, so the request can only fail. The wait gives a
        // wrong signal time to show up.
        QTest::qWait(300);
        EXPECT_EQ(inhibited.count(), 0);
        // The state follows the holders, not the screen saver's answer.
        EXPECT_TRUE(timer.isDisabled());
        timer.setDisabled(false);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("lonely"));
}

#include "IdleTimerTests.moc"
