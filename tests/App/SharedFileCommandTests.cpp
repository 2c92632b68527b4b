// `tessaly FILE` puts the file into the shared items, whether Tessaly runs or not, and
// says so; a file that cannot be read is refused with the reason and a failing exit.
#include "System/SingleInstance/SingleInstance.h"
#include "Tessaly/Sync/ShareInboxCoordinator.h"
#include "tests/App/AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

namespace {

struct CommandRun {
    int exitCode;
    QString out, err;
};

CommandRun runSharedFileCommand(const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALY_KEYCHAIN"), QStringLiteral("memory"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(apptest::tessalyProgram(), arguments);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

TEST(SharedFileCommand, AddsTheFileToTheRunningInstancesSharedItemsOrSaysWhyNot) {
    QProcess running;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALY_KEYCHAIN"), QStringLiteral("memory"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    running.setProcessEnvironment(env);
    running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    running.start(apptest::tessalyProgram(), {});
    ASSERT_TRUE(running.waitForStarted());
    const ts::SingleInstance probe;
    ASSERT_TRUE(ts::test::waitUntil([&] { return probe.forward({}); }, 20000)) << "the instance runs";

    const QString pdf = QDir(ts::test::homeFolder()).filePath(QStringLiteral("some.pdf"));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n1 0 obj\n<<>>\nendobj\n");
    file.close();

    const CommandRun added = runSharedFileCommand(QStringList{pdf});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_EQ(added.out.trimmed(), QStringLiteral("Added some.pdf to the shared items."));
    const auto waiting = CorvaneShareInbox::pending(ShareInboxCoordinator::defaultAppGroup());
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(waiting[0].capture.kind, ShareCaptureKind::pdf);
    EXPECT_EQ(waiting[0].capture.title, QStringLiteral("some.pdf"));
    QFile copy(*waiting[0].file);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("%PDF-1.4\n1 0 obj\n<<>>\nendobj\n"));

    for (const QString& bad : QStringList{pdf + QStringLiteral(".gone"), ts::test::homeFolder()}) {
        const CommandRun refused = runSharedFileCommand(QStringList{bad});
        EXPECT_NE(refused.exitCode, 0);
        EXPECT_TRUE(refused.err.contains(QStringLiteral("tessaly: cannot add ") + bad +
                                         QStringLiteral(" to the shared items: ")))
            << refused.err.toStdString();
        EXPECT_TRUE(refused.out.isEmpty());
    }
    EXPECT_EQ(CorvaneShareInbox::pending(ShareInboxCoordinator::defaultAppGroup()).size(), 1);
    EXPECT_TRUE(probe.forward({})) << "the running instance is still there";

    ::kill(pid_t(running.processId()), SIGTERM);
    ASSERT_TRUE(running.waitForFinished(20000));
    EXPECT_EQ(running.exitCode(), 0);
}
