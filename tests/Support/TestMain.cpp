// The one main of every test program: a Qt application on the offscreen platform,
// a fresh $TESSALY_HOME for each test, and a failure for every keychain call that
// reaches the keyring on the UI thread (and every read or write of the notifications file there).
#include "System/Foundation/WorkerPool.h"
#include "System/Keychain/Keychain.h"
#include "System/Keychain/KeychainActivity.h"
#include "System/Notifications/NotificationStateFile.h"
#include "System/Preferences/Preferences.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

namespace {

// How long a test's end waits for the writes it started; a test that left a worker blocked
// is not waited for past it.
constexpr int kMostWaitMs = 30000;

void waitForTheWorkers() {
    ts::workerPool().waitForDone(kMostWaitMs);
    ts::orderedWriter().waitForDone(kMostWaitMs);
}

class FreshHome : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tessaly-test-XXXXXX"));
        qputenv("TESSALY_HOME", QFile::encodeName(m_dir->path()));
        // The standard keychain picks its backend once, on first use. As the program does
        // at launch, that happens on the keychain thread; otherwise whichever test first
        // seals a file on the UI thread would make the choice there, or not, by timing.
        static const bool chosen = [] {
            ts::KeychainThread::run([] { ts::Keychain::standard().backend(); }).waitForFinished();
            return true;
        }();
        (void)chosen;
    }
    void OnTestEnd(const testing::TestInfo&) override {
        ts::test::drainKeychainThread();
        // What the test left to write goes into its own folder before the folder is removed,
        // rather than making the folder again afterwards.
        waitForTheWorkers();
        ts::Preferences::flushAll();
        ts::KeychainActivity::shared().resetForTesting();
        if (qEnvironmentVariableIsSet("TESSALY_KEEP_TEST_HOME"))
            m_dir->setAutoRemove(false);
        else if (m_dir->isValid())
            m_removed.append(m_dir->path());
        m_dir.reset();
    }

public:
    // A shared object made in an earlier test (the notification centre of that test's
    // folder, say) may still touch its folder after the folder is removed, making it again:
    // the program's end removes whatever came back.
    void removeFoldersMadeAgain() {
        waitForTheWorkers();
        for (const QString& path : std::as_const(m_removed))
            if (QFileInfo::exists(path)) QDir(path).removeRecursively();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_removed;
};

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setOrganizationDomain(QStringLiteral("app.tessaly.Tessaly"));
    auto* freshHome = new FreshHome;
    testing::UnitTest::GetInstance()->listeners().Append(freshHome);
    ts::Keychain::setUiThreadCallHandler([](const QString& call) {
        ADD_FAILURE() << call.toStdString() << ": the UI thread must not wait on the keyring";
    });
    ts::notifications::NotificationStateFile::setUiThreadCallHandler([](const QString& call) {
        ADD_FAILURE() << call.toStdString() << ": the UI thread must not wait on the notifications file";
    });
    const int failed = RUN_ALL_TESTS();
    freshHome->removeFoldersMadeAgain();
    return failed;
}
