// The keychain file that holds the data key is damaged: the running program cannot open
// its data. A change asked for from outside fails with the reason instead of "Got it",
// and the stored files and the damaged keychain are left as they were.
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/SecureStore.h"
#include "tests/App/AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// A file that can't be opened reads as empty, so a deleted file fails the comparisons at the end
// of the test.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Seals a store file under a working key, damages the keychain, then starts the program and a
// separate intent process that asks it for a change.
TEST(LockedData, WithADamagedKeychainFileAnIntentFailsWithTheReasonAndNothingIsLost) {
    const QString home = ts::test::homeFolder();
    const QString keychainFile = home + QStringLiteral("/data/keychain.json");
    const QString stored = home + QStringLiteral("/data/SecureData/chief_of_staff.json");
    {
        // The scope ends these objects before the keychain is damaged, so the started processes
        // have only the files to go by.
        ts::Keychain keychain(std::make_shared<ts::FileKeychainBackend>(keychainFile));
        ts::FileProtection protection(keychain, ts::FileProtection::defaultService());
        ts::Preferences preferences(home + QStringLiteral("/scratch.json"));
        SecureStore store(home + QStringLiteral("/data/SecureData"), preferences, protection, [](auto, auto) {});
        store.setData(QByteArray(R"({"proposals":[],"memory":[],"handled":{}})"), QStringLiteral("chief_of_staff"));
    }
    const QByteArray sealed = fileBytes(stored);
    // The file must really depend on the key; a plain one could be read despite the damage and the
    // test would prove nothing.
    ASSERT_TRUE(ts::FileProtection::isSealed(sealed));
    QFile damage(keychainFile);
    // WriteOnly truncates, so nothing of the old keychain remains behind the new text.
    ASSERT_TRUE(damage.open(QIODevice::WriteOnly));
    damage.write("{ not a keychain");
    damage.close();

    QProcess running;
    ASSERT_TRUE(apptest::startRunningProgram(running, QStringLiteral("file")));

    QProcess intent;
    intent.setProcessEnvironment(apptest::programEnvironment(QStringLiteral("file")));
    intent.start(apptest::tessalyProgram(),
                 {QStringLiteral("intent"), QStringLiteral("remember"), QStringLiteral("fact=Likes tea")});
    ASSERT_TRUE(ts::test::waitUntil([&] { return intent.state() == QProcess::NotRunning; }, 30000));
    const QString err = QString::fromUtf8(intent.readAllStandardError());
    EXPECT_EQ(intent.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(intent.readAllStandardOutput().isEmpty()) << "no \"Got it\"";
    EXPECT_TRUE(err.contains(QStringLiteral("tessaly: the change was not saved: "))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("restore a backup or start fresh"))) << err.toStdString();

    ::kill(pid_t(running.processId()), SIGTERM);
    // The files are compared only after the program has ended in good order, so anything it writes
    // while shutting down is covered too.
    ASSERT_TRUE(running.waitForFinished(20000));
    EXPECT_EQ(running.exitCode(), 0);
    EXPECT_EQ(fileBytes(stored), sealed);
    EXPECT_EQ(fileBytes(keychainFile), QByteArray("{ not a keychain"));
}

}  // namespace
