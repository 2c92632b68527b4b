/*
 * Checks how application states become scene phases, how a second start hands its links to the
 * running instance, and how the program ends on signals. The instance that holds the lock file
 * listens on a socket in the same folder; a later start writes a length-prefixed JSON frame there
 * and waits for the answer, and links come out as messagesReceived. The running instance answers
 * from its event loop. Where it lives in the test's own process, the asking side therefore runs on
 * another thread or in another process, while the test thread keeps its loop turning with
 * waitUntil.
 */
#include "System/Lifecycle/ApplicationLifecycle.h"
#include "System/Paths/Paths.h"
#include "System/SingleInstance/SingleInstance.h"
#include "tests/App/AppTestSupport.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QtEndian>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {
using apptest::settle;
}  // namespace

TEST(Lifecycle, PhasesFromApplicationStateAndWindows) {
    using ts::ScenePhase;
    EXPECT_EQ(ts::ApplicationLifecycle::phaseFor(Qt::ApplicationActive, true), ScenePhase::active);
    EXPECT_EQ(ts::ApplicationLifecycle::phaseFor(Qt::ApplicationInactive, true), ScenePhase::inactive);
    EXPECT_EQ(ts::ApplicationLifecycle::phaseFor(Qt::ApplicationHidden, true), ScenePhase::background);
    // With the second argument false even an active application counts as background.
    EXPECT_EQ(ts::ApplicationLifecycle::phaseFor(Qt::ApplicationActive, false), ScenePhase::background);

    ts::ApplicationLifecycle lifecycle;
    // Set before the spies are attached, so this first change is not in their counts.
    lifecycle.setPhaseForTesting(ScenePhase::active);
    QSignalSpy background(&lifecycle, &ts::ApplicationLifecycle::didEnterBackground);
    QSignalSpy foreground(&lifecycle, &ts::ApplicationLifecycle::willEnterForeground);
    QSignalSpy phases(&lifecycle, &ts::ApplicationLifecycle::phaseChanged);
    lifecycle.setPhaseForTesting(ScenePhase::inactive);
    lifecycle.setPhaseForTesting(ScenePhase::background);
    lifecycle.setPhaseForTesting(ScenePhase::background);
    lifecycle.setPhaseForTesting(ScenePhase::active);
    // Four calls but three changes: active to inactive, to background, and back to active. Setting
    // background a second time signals nothing, which also keeps didEnterBackground at one.
    EXPECT_EQ(phases.count(), 3);
    EXPECT_EQ(background.count(), 1);
    EXPECT_EQ(foreground.count(), 1);
}

TEST(SingleInstance, ASecondStartHandsItsArgumentsOver) {
    const QString folder = QDir(ts::test::homeFolder()).filePath(QStringLiteral("run"));
    ts::SingleInstance first(folder);
    QSignalSpy received(&first, &ts::SingleInstance::messagesReceived);
    ASSERT_EQ(first.claim({}), ts::SingleInstance::Role::primary);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(QFile::encodeName(folder + QStringLiteral("/tessaly.lock")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the lock file is private like every other file";

    ts::SingleInstance second(folder);
    // Both objects live in one process, so the lock has to keep them apart here just as it does
    // two programs.
    EXPECT_FALSE(second.becomePrimary());
    const QStringList messages{QStringLiteral("tessaly://assistant?q=hi"), QStringLiteral("/tmp/a b.tespack")};
    // forward waits for a confirmation that the first instance sends from this thread's event
    // loop. Called directly here, it would block the very loop it waits for.
    auto forwarded = std::async(std::launch::async, [&] { return ts::SingleInstance(folder).forward(messages); });
    ASSERT_TRUE(ts::test::waitUntil([&] { return received.count() == 1; }, 5000));
    EXPECT_TRUE(forwarded.get());
    EXPECT_EQ(received.first().first().toStringList(), messages);
}

TEST(SingleInstance, ALockFileLeftByAnEndedInstanceHoldsNothing) {
    const QString folder = QDir(ts::test::homeFolder()).filePath(QStringLiteral("left"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    // What an instance that was killed leaves behind: its lock file, naming it.
    QFile left(folder + QStringLiteral("/tessaly.lock"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    // The old record is over 600 bytes, longer than the new one, so a lock file that was
    // overwritten without being cut would still show x's at its end.
    left.write("999999\ntessaly\nhost\n" + QByteArray(600, 'x') + "\n");
    left.close();
    {
        // The inner scope ends both instances before the last check, which needs the lock to be
        // free again.
        ts::SingleInstance first(folder);
        ASSERT_TRUE(first.becomePrimary());
        ts::SingleInstance second(folder);
        EXPECT_FALSE(second.becomePrimary()) << "held while the first one runs";
        QFile lock(folder + QStringLiteral("/tessaly.lock"));
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
        // The record is a few lines: the read is bounded well past it.
        const QByteArray holder = lock.read(4096);
        EXPECT_TRUE(holder.startsWith(QByteArray(QByteArray::number(QCoreApplication::applicationPid()) + "\n")))
            << "the file names the instance that holds it";
        EXPECT_FALSE(holder.contains("xxx")) << "nothing of the longer record before it is left";
        EXPECT_EQ(holder.count('\n'), 5) << holder.constData();
        // The socket takes connections from this user alone.
        struct stat socket {};
        ASSERT_EQ(::stat(QFile::encodeName(first.socketPath()).constData(), &socket), 0);
        EXPECT_TRUE(S_ISSOCK(socket.st_mode));
        // The mask covers the group's and others' bits; all six must be off.
        EXPECT_EQ(socket.st_mode & 077, 0u);
    }
    EXPECT_TRUE(ts::SingleInstance(folder).becomePrimary()) << "let go with the instance";
}

TEST(SingleInstance, RefusesAFolderOfAnotherModeItCannotNarrowAndNarrowsItsOwn) {
    const QString folder = QDir(ts::test::homeFolder()).filePath(QStringLiteral("wide"));
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ts::SingleInstance instance(folder);
    EXPECT_TRUE(instance.folderIsPrivate());
    struct stat st {};
    ::stat(QFile::encodeName(folder).constData(), &st);
    // The folder was made with 0755. Asking for a private folder narrows one that belongs to this
    // user instead of refusing it.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const QString link = QDir(ts::test::homeFolder()).filePath(QStringLiteral("link"));
    QFile::link(folder, link);
    // The link leads to a folder that is already 0700, so the refusal comes from the link itself
    // and not from the mode behind it.
    EXPECT_FALSE(ts::SingleInstance(link).folderIsPrivate());  // a symbolic link is not the folder itself
}

TEST(SingleInstance, TheProgramForwardsALinkToTheRunningInstance) {
    const QString program = apptest::tessalyProgram();
    ASSERT_TRUE(QFile::exists(program));
    ts::SingleInstance running(QDir(ts::test::homeFolder()).filePath(QStringLiteral("run")));
    QSignalSpy received(&running, &ts::SingleInstance::messagesReceived);
    ASSERT_TRUE(running.becomePrimary());
    QProcess second;
    // The program inherits this process's environment and so looks in the same run folder; with
    // another one it would find no instance and become the first itself.
    second.start(program, {QStringLiteral("tessaly://assistant?q=hi")});
    // waitForFinished would block this thread, and the running instance could not receive the link
    // the program is waiting to hand over. waitUntil keeps the loop turning.
    ASSERT_TRUE(ts::test::waitUntil([&] { return received.count() == 1; }, 10000));
    ASSERT_TRUE(ts::test::waitUntil([&] { return second.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(received.first().first().toStringList(), QStringList{QStringLiteral("tessaly://assistant?q=hi")});
}

TEST(SingleInstance, AHandOverTooLargeForTheRunningInstanceSaysSoAtOnce) {
    const QString program = apptest::tessalyProgram();
    ASSERT_TRUE(QFile::exists(program));
    ts::SingleInstance running(QDir(ts::test::homeFolder()).filePath(QStringLiteral("run")));
    QSignalSpy received(&running, &ts::SingleInstance::messagesReceived);
    ASSERT_TRUE(running.becomePrimary());
    // Three links of 100 KB each: one argument may not exceed 128 KB.
    QStringList links;
    // Each link is 18 + 102,400 characters. Two of them, 204,836, still fit and three, 307,254, do
    // not, so the limit lies between.
    for (int i = 0; i < 3; ++i) links << QStringLiteral("tessaly://today?n=") + QString(100 * 1024, u'a');
    EXPECT_FALSE(ts::SingleInstance::fitsHandOver(links));
    EXPECT_TRUE(ts::SingleInstance::fitsHandOver(links.mid(0, 2)));

    // Refused before any hand-over is tried: nothing reaches the running instance, and
    // the reason is the size, not an instance that never answered.
    QProcess second;
    second.start(program, links);
    // Blocking is possible here, unlike in the test before, because the program gives up before it
    // needs an answer from this thread.
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_NE(second.exitCode(), 0);
    const QString err = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("too large"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("another instance is running"))) << err.toStdString();
    // Gives a message that was wrongly sent the time to arrive, so that the zero below means
    // something.
    settle();
    EXPECT_EQ(received.count(), 0);
}

namespace {

QStringList floodOfLinks(int count) {
    QStringList links;
    for (int i = 0; i < count; ++i) links << QStringLiteral("tessaly://tasks?n=%1").arg(i);
    return links;
}

// A frame as the running instance reads it: the body's length, then the body.
QByteArray framed(const QByteArray& body) {
    // Four bytes, highest first, that do not count themselves: a body of 300 bytes is preceded by
    // 00 00 01 2C.
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    return frame + body;
}

// Sends one hand-over frame as any process of this user could, whatever its size.
bool sendFrame(const QString& socketPath, const QStringList& links) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(5000)) return false;
    // Links travel as a JSON array, while the requests in the tests below are JSON objects.
    // Writing to the socket directly goes around the limit a second start applies to itself, so
    // what the receiving side does with a flood can be seen.
    socket.write(framed(QJsonDocument(QJsonArray::fromStringList(links)).toJson(QJsonDocument::Compact)));
    return socket.waitForBytesWritten(5000) && socket.waitForReadyRead(5000) && socket.readAll().startsWith("ok");
}

}  // namespace

// An answer larger than the socket takes at once reaches the asker whole; a later start
// that leaves before its answer is ready costs the running instance nothing.
TEST(SingleInstance, ALargeAnswerArrivesWholeAndAnAskerThatLeavesIsNoHarm) {
    const QString folder = QDir(ts::test::homeFolder()).filePath(QStringLiteral("run"));
    ts::SingleInstance running(folder);
    QObject gate;
    bool held = false;
    const QString large(250 * 1000, u'a');
    running.setRequestHandler([&](QJsonObject request) -> QCoro::Task<QJsonObject> {
        if (request.value(QStringLiteral("hold")).toBool()) {
            held = true;
            // A request with "hold" waits here until the gate's name changes, which lets the test
            // choose the moment the answer becomes ready.
            co_await qCoro(&gate, &QObject::objectNameChanged);
        }
        co_return QJsonObject{{QStringLiteral("echo"), large}};
    });
    ASSERT_TRUE(running.becomePrimary());
    const auto ask = [&] {
        return std::async(std::launch::async, [&] {
            QJsonObject answer;
            const auto outcome = ts::SingleInstance(folder).request(QJsonObject{{QStringLiteral("ask"), 1}}, &answer);
            // Any other outcome becomes an empty object, whose echo is an empty string, so a
            // failed request shows up in the comparison with the large text.
            return outcome == ts::SingleInstance::RequestOutcome::answered ? answer : QJsonObject();
        });
    };
    auto first = ask();
    // Polling the future keeps this thread's loop turning, and the handler runs on that loop. A
    // get() straight away would block it and the answer would never be sent.
    ASSERT_TRUE(ts::test::waitUntil(
        [&] { return first.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
    EXPECT_EQ(first.get().value(QStringLiteral("echo")).toString(), large);

    {
        QLocalSocket leaving;
        leaving.connectToServer(running.socketPath());
        ASSERT_TRUE(leaving.waitForConnected(5000));
        leaving.write(framed(QJsonDocument(QJsonObject{{QStringLiteral("hold"), true}}).toJson()));
        ASSERT_TRUE(leaving.waitForBytesWritten(5000));
        // The socket closes at the end of this block. Waiting for held first makes sure the
        // request is already in the handler, so the asker leaves in the middle of it and not
        // before.
        ASSERT_TRUE(ts::test::waitUntil([&] { return held; }, 10000));
    }
    settle();
    // Qt emits objectNameChanged only when the name differs from the old one, which was empty. The
    // coroutine resumes and answers a connection that has gone.
    gate.setObjectName(QStringLiteral("answer now"));  // the answer is ready after its asker left
    settle();
    auto second = ask();
    ASSERT_TRUE(ts::test::waitUntil(
        [&] { return second.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
    EXPECT_EQ(second.get().value(QStringLiteral("echo")).toString(), large);
}

// A socket left by an instance that was killed (bound, never removed) is taken over by the
// next one, which then takes hand-overs.
TEST(SingleInstance, ASocketLeftByAKilledInstanceIsReplaced) {
    const QString folder = QDir(ts::test::homeFolder()).filePath(QStringLiteral("stale"));
    ts::SingleInstance running(folder);
    // The folder has to exist by now, because bind below creates the socket file in it.
    ASSERT_TRUE(running.folderIsPrivate());
    const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(running.socketPath());
    // The address was zeroed, so the copied path is followed by a null byte.
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // bind makes the socket file and close does not remove it. With no listen in between, a
    // connection to it is refused.
    ASSERT_EQ(::bind(left, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(left);
    EXPECT_FALSE(ts::SingleInstance(folder).forward({}, 500)) << "nothing answers on the stale socket";

    QSignalSpy received(&running, &ts::SingleInstance::messagesReceived);
    // A bind to a path that exists fails, so becoming primary includes clearing away the old
    // socket file.
    ASSERT_TRUE(running.becomePrimary());
    auto forwarded = std::async(
        std::launch::async, [&] { return ts::SingleInstance(folder).forward({QStringLiteral("tessaly://today")}); });
    ASSERT_TRUE(ts::test::waitUntil([&] { return received.count() == 1; }, 10000));
    EXPECT_TRUE(forwarded.get());
}

// A peer that sends a request and then writes without end: the running instance answers
// it, keeps its event loop turning meanwhile and ends the connection, which ends the
// writes, rather than reading on.
TEST(SingleInstance, APeerThatKeepsWritingIsAnsweredAndCutOff) {
    const QString folder = QDir(ts::test::homeFolder()).filePath(QStringLiteral("run"));
    ts::SingleInstance running(folder);
    int asked = 0;
    running.setRequestHandler([&](QJsonObject) -> QCoro::Task<QJsonObject> {
        ++asked;
        co_return QJsonObject{{QStringLiteral("ok"), true}};
    });
    ASSERT_TRUE(running.becomePrimary());
    QSignalSpy answered(&running, &ts::SingleInstance::requestsAnswered);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // A timer of 0 fires about once per turn of the event loop, so ticks tells whether the loop
    // went on turning.
    ticker.start(0);

    std::atomic<qint64> written{0};
    auto writer = std::async(std::launch::async, [&] {
        QLocalSocket socket;
        socket.connectToServer(running.socketPath());
        if (!socket.waitForConnected(5000)) return false;
        // The bytes go to the descriptor itself because QLocalSocket would buffer them without end
        // and hide that the other side no longer reads.
        const int fd = int(socket.socketDescriptor());
        // The request, then bytes without end.
        QByteArray pending = framed(QJsonDocument(QJsonObject{{QStringLiteral("ask"), 1}}).toJson());
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < 30000) {
            if (pending.isEmpty()) pending = QByteArray(64 * 1024, 'x');
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
            // that would end the test program. MSG_DONTWAIT returns EAGAIN when the buffer is
            // full, so the loop gets back to its time limit.
            const ssize_t n = ::send(fd, pending.constData(), size_t(pending.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                written += n;
                // send may take only a part: of 65,536 bytes with 20,000 taken, 45,536 stay for
                // the next round.
                pending.remove(0, n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return true;  // the instance ended the connection
            } else {
                ::usleep(1000);
            }
        }
        return false;
    });
    // The writer gives up after 30 seconds; waiting 40 lets it report that itself before this
    // check fails.
    ASSERT_TRUE(ts::test::waitUntil(
        [&] { return writer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 40000));
    EXPECT_TRUE(writer.get()) << "the writes never ended; " << written << " bytes written";
    // The bytes after the first frame must not be read as further requests.
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(ts::test::waitUntil([&] { return answered.count() == 1; }, 10000));
    EXPECT_EQ(running.requestsInFlight(), 0);
    EXPECT_GT(ticks, 10) << "the event loop turned while the peer wrote";
}

// 8,000 links in one frame: the first 100 are taken, ten per turn of the event loop, so
// that what else waits (input, a timer, a termination signal) runs between them. A
// second start with that many is refused with the reason.
TEST(SingleInstance, AFloodOfLinksIsCutAndTakenAFewPerTurn) {
    const QString folder = QDir(ts::test::homeFolder()).filePath(QStringLiteral("run"));
    ts::SingleInstance running(folder);
    ASSERT_TRUE(running.becomePrimary());
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    QList<int> sizes, ticksAt;
    QObject::connect(&running, &ts::SingleInstance::messagesReceived, [&](const QStringList& batch) {
        sizes << int(batch.size());
        ticksAt << ticks;
    });
    auto sent = std::async(std::launch::async, [&] { return sendFrame(running.socketPath(), floodOfLinks(8000)); });
    ASSERT_TRUE(ts::test::waitUntil([&] { return sizes.size() == 10; }, 10000));
    EXPECT_TRUE(sent.get());
    // Lets an eleventh batch arrive if there were one; the comparison below would then fail on its
    // length.
    settle();
    EXPECT_EQ(sizes, QList<int>(10, 10));
    // Strictly more ticks from one batch to the next means the loop turned in between; batches
    // sent within one turn would carry the same number.
    for (qsizetype i = 1; i < ticksAt.size(); ++i) EXPECT_GT(ticksAt[i], ticksAt[i - 1]) << "batch " << i;

    QString error;
    // Called on this thread without a helper: the count is refused before anything is sent, so no
    // answer from the running instance is needed.
    EXPECT_EQ(ts::SingleInstance(folder).claim(floodOfLinks(8000), &error), ts::SingleInstance::Role::failed);
    EXPECT_EQ(error, QStringLiteral("too many links and files to hand over at once (8000; at most 100)"));
}

// The same flood reaching the real program: it keeps answering and quits on TERM, and a
// second start with that many links ends at once with the reason.
TEST(SingleInstance, TheProgramTakesAFloodOfLinksAndStillQuitsOnTerm) {
    QProcess running;
    ASSERT_TRUE(apptest::startRunningProgram(running, QStringLiteral("memory")));

    QProcess second;
    second.setProcessEnvironment(apptest::programEnvironment(QStringLiteral("memory")));
    second.start(apptest::tessalyProgram(), floodOfLinks(8000));
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("too many links and files to hand over at once"));

    // sendFrame returns at the "ok", so the signal that follows can arrive while batches of links
    // still wait for their turn.
    ASSERT_TRUE(sendFrame(ts::SingleInstance().socketPath(), floodOfLinks(8000)));
    ::kill(pid_t(running.processId()), SIGTERM);
    ASSERT_TRUE(running.waitForFinished(20000));
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.exitCode(), 0);
}

// Logout, `systemctl --user stop` and Ctrl-C quit the application and the reminder agent
// through their event loops (so what waits to be written is flushed), instead of
// ending them where they stand.
TEST(Termination, TheProgramAndTheReminderAgentQuitCleanlyOnTheSignals) {
    const QString program = apptest::tessalyProgram();
    ASSERT_TRUE(QFile::exists(program));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALY_KEYCHAIN"), QStringLiteral("memory"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    struct Case {
        bool agent;
        int signal;
    } cases[] = {{false, SIGTERM}, {false, SIGHUP}, {true, SIGTERM}, {true, SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE((c.agent ? "agent, signal " : "application, signal ") + std::to_string(c.signal));
        QProcess running;
        running.setProcessEnvironment(env);
        running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        running.start(program, c.agent ? QStringList{QStringLiteral("--notifier")} : QStringList{});
        ASSERT_TRUE(running.waitForStarted());
        if (c.agent) {
            const QString agentLock =
                QDir(ts::paths::dataFolder()).filePath(QStringLiteral("Notifications/agent.lock"));
            // The agent is taken to be up once its lock file appears.
            ASSERT_TRUE(ts::test::waitUntil([&] { return QFile::exists(agentLock); }, 20000));
            // Removed so that the next agent case waits for the file of its own agent and does not
            // take this one for it.
            QFile::remove(agentLock);
        } else {
            // The running instance confirms a hand-over once its event loop runs.
            const ts::SingleInstance probe;
            ASSERT_TRUE(ts::test::waitUntil([&] { return QFile::exists(probe.socketPath()); }, 20000));
            ASSERT_TRUE(ts::test::waitUntil([&] { return probe.forward({}); }, 20000));
        }
        ::kill(pid_t(running.processId()), c.signal);
        ASSERT_TRUE(running.waitForFinished(20000));
        // A process ended by the signal's default action is reported as CrashExit, so NormalExit
        // with code 0 shows that the signal was handled and the event loop left in the regular
        // way.
        EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(running.exitCode(), 0);
    }
}
