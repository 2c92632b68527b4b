/*
 * Fills a test home with Tessaly's files, preferences and secrets, and with others that belong to
 * someone else, then runs the erase and checks what is gone and what stayed. The fixture's tests
 * go through the process-wide preferences and keychain, so state must be in place before
 * eraseAllData is called. Extra steps added to the eraser record their order and query the
 * keychain from inside the run. The last test stands apart: it builds its own keychain and
 * protection and follows one SealedRecordFile through failed reads, kept copies and erase().
 */
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/DataEraser.h"
#include "Tessaly/Platform/DataNotices.h"
#include "Tessaly/Platform/SealedRecordFile.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace ts {
namespace {

class EraseTest : public testing::Test {
protected:
    // Runs before each test body, so what a test saves through Keychain::standard() lands in
    // memory.
    void SetUp() override { keychain = Keychain::useInMemoryForTesting(); }
    static void put(const QString& path, const QByteArray& bytes = "x") {
        // A fatal assertion in a helper returns from the helper only: a failed write is reported,
        // but the calling test goes on.
        ASSERT_TRUE(paths::writeFileAtomically(path, bytes));
    }
    static QString home(const QString& sub) { return QDir(test::homeFolder()).filePath(sub); }
    static QStringList contents(const QString& folder) {
        QStringList found;
        // Hidden and system entries count too, so a leftover dot file or an empty subfolder shows
        // up. Links to folders are listed but not entered. The order is the file system's, so
        // results are compared with lists of at most one entry.
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) found.append(it.next());
        return found;
    }
    std::shared_ptr<MemoryKeychainBackend> keychain;
    DataEraser eraser;
};

TEST_F(EraseTest, ErasesTessalysFoldersPreferencesAndSecretsOnly) {
    put(paths::dataFolder() + QStringLiteral("/SecureData/secretary_tasks.json"));
    put(paths::dataFolder() + QStringLiteral("/Life/deep/journal.json"));
    put(paths::groupContainer() + QStringLiteral("/life-widget.json"));
    put(paths::documentsFolder() + QStringLiteral("/Generated/letter.pdf"));
    put(paths::cacheFolder() + QStringLiteral("/models.json"));
    put(paths::temporaryFolder() + QStringLiteral("/Exports/report.pdf"));
    // Beside Tessaly's folders: other programs' files.
    put(home(QStringLiteral("Documents/decoy.txt")), "mine");
    put(home(QStringLiteral("decoy.txt")), "mine");
    put(home(QStringLiteral("outside/target.txt")), "mine");
    // A folder link that leads out of the data folder: the erase has to remove the link itself.
    // Walking through it would take outside/target.txt.
    ASSERT_TRUE(QFile::link(home(QStringLiteral("outside")), paths::dataFolder() + QStringLiteral("/linked")));

    Preferences::standard().set(QStringLiteral("hasCompletedOnboarding"), true);
    Preferences::suite(QStringLiteral("group.app.tessaly")).set(QStringLiteral("privacy.widgetDetails"), false);
    const QString app = bundleIdentifier();
    // Hides the fixture's member of the same name: from here on this is the process-wide Keychain,
    // not the memory backend.
    Keychain& keychain = Keychain::standard();
    keychain.saveAsync(app, QStringLiteral("openai"), "sk-1").waitForFinished();
    keychain.saveAsync(app, QStringLiteral("passcode"), "hash").waitForFinished();
    ASSERT_TRUE(KeychainThread::run([] { return FileProtection::standard().prepareKey(); }).result().ok());
    // Same store, another service name: the erase must choose by service instead of emptying the
    // keychain.
    keychain.saveAsync(QStringLiteral("org.other.program"), QStringLiteral("token"), "theirs").waitForFinished();

    QStringList order;
    QFuture<KeychainAccounts> seenByTheStep;
    // Both steps hold references to locals while the eraser is a fixture member that outlives
    // them, so the steps may run only within this body.
    eraser.addStep(QStringLiteral("notifications"), [&] {
        // The Keychain step went to the keychain thread first: what is asked there later sees it done.
        seenByTheStep = keychain.accountsAsync(app);
        // Recorded before the throw, so the failing step still appears in the order checked at the
        // end.
        order.append(QStringLiteral("notifications"));
        throw std::runtime_error("a failing step stops nothing");
    });
    eraser.addStep(QStringLiteral("search index"), [&] { order.append(QStringLiteral("search index")); });
    // With true the erase leaves corvane.eraseOnNextLaunch set, the one key expected below.
    eraser.eraseAllData(true);
    EXPECT_TRUE(seenByTheStep.result().accounts.isEmpty());

    for (const QString& folder : DataEraser::folders()) {
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString() << " stays in place";
        if (folder != paths::dataFolder() && folder != paths::cacheFolder()) {
            EXPECT_EQ(contents(folder), QStringList()) << folder.toStdString();
        }
    }
    // The group container lies inside the data folder and stays as an empty folder, which is why
    // the loop skips the data folder. Comparing the whole list also shows that the link is gone.
    EXPECT_EQ(contents(paths::dataFolder()), QStringList{paths::groupContainer()});
    // Four bytes is the length of "mine": the file was neither removed nor emptied.
    EXPECT_EQ(QFile(home(QStringLiteral("Documents/decoy.txt"))).size(), 4);
    EXPECT_TRUE(QFile::exists(home(QStringLiteral("decoy.txt"))));
    EXPECT_TRUE(QFile::exists(home(QStringLiteral("outside/target.txt")))) << "a symlink's target was erased";

    EXPECT_EQ(Preferences::standard().keys(), QStringList{QStringLiteral("corvane.eraseOnNextLaunch")});
    EXPECT_EQ(Preferences::standard().boolValue(QStringLiteral("corvane.eraseOnNextLaunch")), true);
    EXPECT_FALSE(
        Preferences::suite(QStringLiteral("group.app.tessaly")).contains(QStringLiteral("privacy.widgetDetails")));
    EXPECT_FALSE(QFile::exists(Preferences::suite(QStringLiteral("group.app.tessaly")).filePath()));

    EXPECT_TRUE(keychain.accountsAsync(app).result().accounts.isEmpty());
    EXPECT_TRUE(keychain.accountsAsync(FileProtection::defaultService()).result().accounts.isEmpty());
    EXPECT_EQ(keychain.readAsync(QStringLiteral("org.other.program"), QStringLiteral("token")).result().data,
              QByteArray("theirs"));
    EXPECT_EQ(order, (QStringList{QStringLiteral("notifications"), QStringLiteral("search index")}));
}

TEST_F(EraseTest, WithoutRearmTheFlagIsGoneAndMissingFoldersAreSkipped) {
    Preferences::standard().set(QStringLiteral("corvane.eraseOnNextLaunch"), true);
    ASSERT_FALSE(QFileInfo::exists(paths::groupContainer()));
    eraser.eraseAllData(false);
    EXPECT_TRUE(Preferences::standard().keys().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(paths::groupContainer())) << "the erase creates no folders";
}

}  // namespace
}  // namespace ts

namespace ts {
namespace {

// Erasing a store's file takes every copy kept aside of it, and nothing else.
TEST(EraseAsideCopies, ASealedRecordFileErasesItselfAndItsKeptAsideCopies) {
    const QString folder = QDir(test::homeFolder()).filePath(QStringLiteral("data/Erase"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Keychain keychain{std::make_shared<MemoryKeychainBackend>()};
    FileProtection protection{keychain, QStringLiteral("app.test.dataprotection")};
    DataNotices notices;
    const QString path = folder + QStringLiteral("/mail.json");
    SealedRecordFile file(path, protection, QStringLiteral("Mail"), TSAppLogger::Category::general, &notices);

    // Two undecodable versions kept aside by reads, one more copy made by hand.
    for (const char* bytes : {"{not json", "{still not"}) {
        ASSERT_TRUE(file.write(QByteArray(bytes)));
        EXPECT_EQ(file.read([](const QByteArray&) { return false; }), std::nullopt);
    }
    ASSERT_TRUE(paths::writeFileAtomically(path + QStringLiteral(".unreadable.10"), "x"));
    ASSERT_TRUE(file.write(QByteArray("{}")));
    // Not copies of this file: they stay.
    const QStringList others{QStringLiteral("mail.json.unreadable-notes"), QStringLiteral("mail.json.unreadable.2b"),
                             QStringLiteral("social.json.unreadable"), QStringLiteral("old-mail.json.unreadable")};
    for (const QString& name : others) ASSERT_TRUE(paths::writeFileAtomically(folder + u'/' + name, "keep"));
    // The copies come in number order: as plain text, ".unreadable.10" would sort before
    // ".unreadable.2". The first copy has no number, the second read finds that name taken and
    // uses 2.
    EXPECT_EQ(paths::asideCopies(path),
              (QStringList{path + QStringLiteral(".unreadable"), path + QStringLiteral(".unreadable.2"),
                           path + QStringLiteral(".unreadable.10")}));

    EXPECT_TRUE(file.erase());
    QStringList left = QDir(folder).entryList(QDir::Files);
    QStringList expected = others;
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(file.erase());  // nothing left to erase is no failure
    // Erasing does not use up the object: a later write creates the file again.
    EXPECT_TRUE(file.write(QByteArray("{}")));
}

}  // namespace
}  // namespace ts
