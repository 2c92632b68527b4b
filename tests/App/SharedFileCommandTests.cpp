// `tessaly FILE` puts the file into the shared items, whether Tessaly runs or not, and
// says so; a file that cannot be read is refused with the reason and a failing exit.
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/SingleInstance/SingleInstance.h"
#include "Tessaly/Sync/ShareInboxCoordinator.h"
#include "tests/App/AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

struct CommandRun {
    int exitCode;
    QString out, err;
};

CommandRun runSharedFileCommand(const QStringList& arguments) {
    QProcess p;
    // The command seals its copy with the data key the running instance opens it with.
    p.setProcessEnvironment(apptest::programEnvironment(QStringLiteral("file")));
    p.start(apptest::tessalyProgram(), arguments);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

TEST(SharedFileCommand, AddsTheFileToTheRunningInstancesSharedItemsOrSaysWhyNot) {
    QProcess running;
    ASSERT_TRUE(apptest::startRunningProgram(running, QStringLiteral("file"))) << "the instance runs";
    const ts::SingleInstance probe;

    const QString pdf = QDir(ts::test::homeFolder()).filePath(QStringLiteral("some.pdf"));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n1 0 obj\n<<>>\nendobj\n");
    file.close();

    const CommandRun added = runSharedFileCommand(QStringList{pdf});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_EQ(added.out.trimmed(), QStringLiteral("Added some.pdf to the shared items."));
    ts::Keychain keychain(std::make_shared<ts::FileKeychainBackend>(
        QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/keychain.json"))));
    ts::FileProtection protection(keychain, ts::FileProtection::defaultService());
    const auto waiting = CorvaneShareInbox::pending(ShareInboxCoordinator::defaultAppGroup(), &protection);
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(waiting[0].capture.kind, ShareCaptureKind::pdf);
    EXPECT_EQ(waiting[0].capture.title, QStringLiteral("some.pdf"));
    EXPECT_EQ(protection.readFile(*waiting[0].file).data, QByteArray("%PDF-1.4\n1 0 obj\n<<>>\nendobj\n"));

    // A name is said back without the controls in it.
    const QString named = QDir(ts::test::homeFolder()).filePath(QStringLiteral("bill\x1b[2J\x07.pdf"));
    ASSERT_TRUE(QFile::copy(pdf, named));
    const CommandRun cleaned = runSharedFileCommand(QStringList{named});
    EXPECT_EQ(cleaned.exitCode, 0) << cleaned.err.toStdString();
    EXPECT_EQ(cleaned.out.trimmed(), QStringLiteral("Added bill.pdf to the shared items."));

    // A link shares the file it names and says so.
    const QString shortcut = QDir(ts::test::homeFolder()).filePath(QStringLiteral("shortcut.pdf"));
    ASSERT_TRUE(QFile::link(pdf, shortcut));
    const CommandRun linked = runSharedFileCommand(QStringList{shortcut});
    EXPECT_EQ(linked.exitCode, 0) << linked.err.toStdString();
    EXPECT_EQ(linked.out.trimmed(),
              QStringLiteral("Added %1 (shortcut.pdf is a link to %1) to the shared items.").arg(pdf));

    // A pipe, an endless device and a 2 GB file end at once with the reason, unread.
    const QString fifo = QDir(ts::test::homeFolder()).filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile huge(QDir(ts::test::homeFolder()).filePath(QStringLiteral("huge.bin")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(2LL * 1000 * 1000 * 1000));  // sparse: no disk used
    huge.close();
    const std::pair<QString, const char*> refusals[] = {
        {pdf + QStringLiteral(".gone"), "no such file"},
        {ts::test::homeFolder(), "it is a folder"},
        {fifo, "it is a pipe, not a regular file"},
        {QStringLiteral("/dev/zero"), "it is a device, not a regular file"},
        {huge.fileName(), "it is 2.0 GB, more than the 100.0 MB that can be shared"},
    };
    for (const auto& [bad, why] : refusals) {
        const CommandRun refused = runSharedFileCommand(QStringList{bad});
        EXPECT_NE(refused.exitCode, 0);
        EXPECT_TRUE(refused.err.contains(QStringLiteral("tessaly: cannot add ") + bad +
                                         QStringLiteral(" to the shared items: ") + QString::fromUtf8(why)))
            << refused.err.toStdString();
        EXPECT_TRUE(refused.out.isEmpty());
    }
    EXPECT_EQ(CorvaneShareInbox::pending(ShareInboxCoordinator::defaultAppGroup(), &protection).size(), 3);
    EXPECT_TRUE(probe.forward({})) << "the running instance is still there";

    ::kill(pid_t(running.processId()), SIGTERM);
    ASSERT_TRUE(running.waitForFinished(20000));
    EXPECT_EQ(running.exitCode(), 0);
}
