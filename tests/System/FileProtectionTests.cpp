#include "System/FileProtection/Crypto.h"
#include "System/FileProtection/FileProtection.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace ts {
namespace {

class FileProtectionTest : public testing::Test {
protected:
    // These tests drive the synchronous calls the keychain thread makes.
    Keychain::UiThreadCallsAllowed synchronousCalls;
    QString path(const QString& name) const {
        return QDir(test::homeFolder()).filePath(QStringLiteral("data/p/") + name);
    }
    static QByteArray fileBytes(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static mode_t mode(const QString& p) {
        struct stat st {};
        ::stat(QFile::encodeName(p).constData(), &st);
        return st.st_mode & 0777;
    }
    std::shared_ptr<MemoryKeychainBackend> backend = std::make_shared<MemoryKeychainBackend>();
    Keychain keychain{backend};
    FileProtection protection{keychain, QStringLiteral("app.test.dataprotection")};
};

TEST(CryptoRandom, GivesExactlyTheBytesAskedForAndNeverTheSameTwice) {
    EXPECT_TRUE(crypto::randomBytes(0).isEmpty());
    EXPECT_TRUE(crypto::randomBytes(-1).isEmpty());
    // More than one call of the kernel's generator returns at once for the large one.
    for (const int size : {1, 12, 32, 4096, 33 * 1024 * 1024}) EXPECT_EQ(crypto::randomBytes(size).size(), size);
    const QByteArray key = crypto::randomBytes(32);
    EXPECT_NE(key, crypto::randomBytes(32));
    EXPECT_NE(key, QByteArray(32, '\0'));
}

TEST_F(FileProtectionTest, SealsFilesPrivatelyAndReadsThemBack) {
    const QByteArray record = R"({"title":"Call the bank about the mortgage"})";
    ASSERT_TRUE(protection.writeFile(path(QStringLiteral("tasks.json")), record));

    const QByteArray onDisk = fileBytes(path(QStringLiteral("tasks.json")));
    EXPECT_TRUE(FileProtection::isSealed(onDisk));
    EXPECT_FALSE(onDisk.contains("mortgage"));
    EXPECT_EQ(onDisk.size(), 8 + 12 + record.size() + 16);
    EXPECT_EQ(mode(path(QStringLiteral("tasks.json"))), 0600u);
    EXPECT_EQ(mode(QFileInfo(path(QStringLiteral("tasks.json"))).absolutePath()), 0700u);

    const ProtectedRead back = protection.readFile(path(QStringLiteral("tasks.json")));
    ASSERT_TRUE(back.ok()) << back.message.toStdString();
    EXPECT_EQ(back.data, record);
    EXPECT_EQ(keychain.accounts(QStringLiteral("app.test.dataprotection")).accounts,
              QStringList{QStringLiteral("data-key")});

    // Two writes of the same bytes never share a nonce.
    EXPECT_NE(protection.seal(record), protection.seal(record));
}

TEST_F(FileProtectionTest, MissingPlainAndEmptyFiles) {
    EXPECT_EQ(protection.readFile(path(QStringLiteral("none.json"))).status, ProtectedRead::Status::notFound);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path(QStringLiteral("x"))).absolutePath()));
    QFile plain(path(QStringLiteral("old.json")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("[1,2]");
    plain.close();
    EXPECT_EQ(protection.readFile(path(QStringLiteral("old.json"))).data, QByteArray("[1,2]"))
        << "files written before protection read as they are";

    ASSERT_TRUE(protection.writeFile(path(QStringLiteral("empty.json")), QByteArray()));
    const ProtectedRead empty = protection.readFile(path(QStringLiteral("empty.json")));
    EXPECT_TRUE(empty.ok());
    EXPECT_TRUE(empty.data.isEmpty());
}

TEST_F(FileProtectionTest, AnyChangedByteOrAnotherKeyReadsAsLocked) {
    const QByteArray sealed = *protection.seal("secret record");
    for (qsizetype i = 0; i < sealed.size(); ++i) {
        QByteArray changed = sealed;
        changed[i] = char(changed[i] ^ 0x01);
        const ProtectedRead r = protection.open(changed);
        if (i < FileProtection::magic().size()) {
            EXPECT_NE(r.data, QByteArray("secret record")) << "byte " << i;  // no longer sealed: read as is
        } else {
            EXPECT_EQ(r.status, ProtectedRead::Status::locked) << "byte " << i;
        }
    }
    ASSERT_TRUE(keychain.save(protection.service(), QStringLiteral("data-key"), crypto::randomBytes(32)).ok());
    protection.forgetKey();
    EXPECT_EQ(protection.open(sealed).status, ProtectedRead::Status::locked);
}

// Large files go in pieces, in the same sealed form as a whole write: each way reads the
// other's file, a changed byte fails, and a source above the limit leaves the old file.
TEST_F(FileProtectionTest, FilesSealedAndOpenedInPiecesMatchWholeOnes) {
    QByteArray big(int(FileProtection::kPieceBytes * 2 + 5), Qt::Uninitialized);
    for (int i = 0; i < big.size(); ++i) big[i] = char(i * 7);
    QBuffer source(&big);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(protection.writeFileFrom(source, path(QStringLiteral("big.bin"))));
    EXPECT_EQ(protection.readFile(path(QStringLiteral("big.bin"))).data, big);

    ASSERT_TRUE(protection.writeFile(path(QStringLiteral("whole.bin")), big));
    QBuffer opened;
    ASSERT_TRUE(opened.open(QIODevice::WriteOnly));
    ASSERT_TRUE(protection.readFileInto(path(QStringLiteral("whole.bin")), opened).ok());
    EXPECT_EQ(opened.data(), big);

    QByteArray changed = fileBytes(path(QStringLiteral("whole.bin")));
    changed[changed.size() - 20] = char(changed[changed.size() - 20] ^ 1);
    ASSERT_TRUE(paths::writeFileAtomically(path(QStringLiteral("whole.bin")), changed));
    QBuffer refused;
    ASSERT_TRUE(refused.open(QIODevice::WriteOnly));
    EXPECT_FALSE(protection.readFileInto(path(QStringLiteral("whole.bin")), refused).ok());

    source.seek(0);
    QString error;
    EXPECT_FALSE(protection.writeFileFrom(source, path(QStringLiteral("big.bin")), &error, 1000));
    EXPECT_TRUE(error.contains(QStringLiteral("more than 1000 bytes"))) << error.toStdString();
    EXPECT_EQ(protection.readFile(path(QStringLiteral("big.bin"))).data, big) << "the old file stays";
    EXPECT_EQ(QDir(path(QString())).entryList(QDir::Files).size(), 2) << "no temporary left";
}

// A file of megabytes is read in parts at once: each part lands in its place (bytes with no
// period, so a part read into another's place shows), and a byte changed in any part, or at
// a part's edge, fails the whole read.
TEST_F(FileProtectionTest, LargeFilesReadInPartsComeBackWhole) {
    const QByteArray big = crypto::randomBytes(5 * 1024 * 1024 + 3);
    ASSERT_TRUE(protection.writeFile(path(QStringLiteral("big.bin")), big));
    const ProtectedRead back = protection.readFile(path(QStringLiteral("big.bin")));
    ASSERT_TRUE(back.ok()) << back.message.toStdString();
    EXPECT_EQ(back.data.size(), big.size());
    EXPECT_TRUE(back.data == big) << "the bytes differ";

    const QByteArray plain = QByteArray("[") + big.toHex() + "]";  // written before protection: read as it is
    ASSERT_TRUE(paths::writeFileAtomically(path(QStringLiteral("plain.json")), plain));
    EXPECT_TRUE(protection.readFile(path(QStringLiteral("plain.json"))).data == plain);

    const QByteArray sealed = fileBytes(path(QStringLiteral("big.bin")));
    for (const qsizetype at : {qsizetype(1) << 16, (qsizetype(1) << 20) + 1, sealed.size() / 2, sealed.size() - 20}) {
        QByteArray changed = sealed;
        changed[at] = char(changed[at] ^ 0x01);
        ASSERT_TRUE(paths::writeFileAtomically(path(QStringLiteral("changed.bin")), changed));
        EXPECT_FALSE(protection.readFile(path(QStringLiteral("changed.bin"))).ok()) << "byte " << at;
    }
}

TEST_F(FileProtectionTest, LockedKeychainNeverLeadsToASecondKey) {
    ASSERT_TRUE(protection.writeFile(path(QStringLiteral("a.json")), "first"));
    const QByteArray key = keychain.read(protection.service(), QStringLiteral("data-key")).data;
    protection.forgetKey();

    backend->setLocked(true);
    EXPECT_EQ(protection.readFile(path(QStringLiteral("a.json"))).status, ProtectedRead::Status::locked);
    EXPECT_FALSE(protection.writeFile(path(QStringLiteral("a.json")), "second"));
    EXPECT_EQ(protection.prepareKey().status, KeychainStatus::locked);
    backend->setLocked(false);

    EXPECT_EQ(keychain.read(protection.service(), QStringLiteral("data-key")).data, key);
    EXPECT_EQ(protection.readFile(path(QStringLiteral("a.json"))).data, QByteArray("first"));
}

// A file the key fails to open is damaged when the same key opens another file of its
// folder, and "locked" (a different key, perhaps) when it opens none.
TEST_F(FileProtectionTest, AFileTheKeyCannotOpenIsDamagedWhenTheKeyOpensItsNeighbours) {
    ASSERT_TRUE(protection.writeFile(path(QStringLiteral("good.json")), "fine"));
    ASSERT_TRUE(protection.writeFile(path(QStringLiteral("bad.json")), "soon damaged"));
    QByteArray bytes = fileBytes(path(QStringLiteral("bad.json")));
    bytes[30] = char(bytes[30] ^ 0x01);
    ASSERT_TRUE(paths::writeFileAtomically(path(QStringLiteral("bad.json")), bytes));

    protection.forgetKey();  // a new start: the key has opened nothing yet
    EXPECT_EQ(protection.readFile(path(QStringLiteral("bad.json"))).status, ProtectedRead::Status::damaged);
    EXPECT_EQ(protection.readFile(path(QStringLiteral("good.json"))).data, QByteArray("fine"));

    ASSERT_TRUE(keychain.save(protection.service(), QStringLiteral("data-key"), crypto::randomBytes(32)).ok());
    protection.forgetKey();
    for (const char* name : {"bad.json", "good.json"})
        EXPECT_EQ(protection.readFile(path(QString::fromLatin1(name))).status, ProtectedRead::Status::locked) << name;
}

// Two stand-ins for the Secret Service and the private file, as a start with and a start
// without a Secret Service see them.
class DataKeyBackendsTest : public FileProtectionTest {
protected:
    std::unique_ptr<FileProtection> startWith(const std::shared_ptr<KeychainBackend>& main) {
        chosen = std::make_unique<Keychain>(main);
        FileProtection::Options options;
        options.otherBackends = [this](const std::shared_ptr<KeychainBackend>& m) {
            ++othersListed;
            std::vector<std::shared_ptr<KeychainBackend>> others;
            for (const auto& b : {std::static_pointer_cast<KeychainBackend>(secretService),
                                  std::static_pointer_cast<KeychainBackend>(file)})
                if (b != m) others.push_back(b);
            return others;
        };
        options.record = &record;
        options.sealedFilesExist = [this] { return FileProtection::folderHoldsSealedFiles(path(QString())); };
        return std::make_unique<FileProtection>(*chosen, QStringLiteral("app.test.dataprotection"),
                                                QStringLiteral("data-key"), std::move(options));
    }
    bool holdsKey(MemoryKeychainBackend& b) {
        return b.read(QStringLiteral("app.test.dataprotection"), QStringLiteral("data-key")).found();
    }

    std::shared_ptr<MemoryKeychainBackend> secretService =
        std::make_shared<MemoryKeychainBackend>(QStringLiteral("secret-service"));
    std::shared_ptr<MemoryKeychainBackend> file = std::make_shared<MemoryKeychainBackend>(QStringLiteral("file"));
    Preferences record{QDir(test::homeFolder()).filePath(QStringLiteral("config/preferences.json"))};
    std::unique_ptr<Keychain> chosen;
    int othersListed = 0;  // finding them may ask the session bus
};

// The backend of this start that holds the key is asked alone; the others are looked for
// only when it lacks the key or another backend is recorded as holding it.
TEST_F(DataKeyBackendsTest, TheOtherBackendsAreLookedForOnlyWhenThisStartsBackendLacksTheKey) {
    ASSERT_TRUE(startWith(file)->writeFile(path(QStringLiteral("a.json")), "sealed"));
    othersListed = 0;
    EXPECT_EQ(startWith(file)->readFile(path(QStringLiteral("a.json"))).data, QByteArray("sealed"));
    EXPECT_EQ(othersListed, 0);

    record.removeAll();  // nothing recorded: this start's backend is still asked first
    EXPECT_EQ(startWith(file)->readFile(path(QStringLiteral("a.json"))).data, QByteArray("sealed"));
    EXPECT_EQ(othersListed, 0);

    // Recorded elsewhere: that backend comes first.
    EXPECT_EQ(startWith(secretService)->readFile(path(QStringLiteral("a.json"))).data, QByteArray("sealed"));
    EXPECT_EQ(othersListed, 1);
    EXPECT_TRUE(holdsKey(*secretService));
    record.set(FileProtection::recordKey(), QStringLiteral("file"));
    EXPECT_EQ(startWith(file)->readFile(path(QStringLiteral("a.json"))).data, QByteArray("sealed"));
    EXPECT_EQ(othersListed, 2);
    EXPECT_TRUE(holdsKey(*file));
}

TEST_F(DataKeyBackendsTest, TheKeyMovesToTheBackendOfEachStartAndTheDataStaysReadable) {
    ASSERT_TRUE(startWith(file)->writeFile(path(QStringLiteral("a.json")), "written without a Secret Service"));
    EXPECT_EQ(record.stringValue(FileProtection::recordKey()), QStringLiteral("file"));

    EXPECT_EQ(startWith(secretService)->readFile(path(QStringLiteral("a.json"))).data,
              QByteArray("written without a Secret Service"));
    EXPECT_TRUE(holdsKey(*secretService));
    EXPECT_FALSE(holdsKey(*file)) << "a moved key stays in one place";
    EXPECT_EQ(record.stringValue(FileProtection::recordKey()), QStringLiteral("secret-service"));

    ASSERT_TRUE(startWith(secretService)->writeFile(path(QStringLiteral("b.json")), "written with it"));
    auto back = startWith(file);
    EXPECT_EQ(back->readFile(path(QStringLiteral("a.json"))).data, QByteArray("written without a Secret Service"));
    EXPECT_EQ(back->readFile(path(QStringLiteral("b.json"))).data, QByteArray("written with it"));
    EXPECT_TRUE(holdsKey(*file));
    EXPECT_FALSE(holdsKey(*secretService));
}

// Another process moves the key into this start's backend while this one looks for it:
// the key is saved there after this start asked it, and gone from the other backend by the
// time this start asks that. It is the moved key that is found, whether files are sealed
// with it yet or not, never a second key made over it.
TEST_F(DataKeyBackendsTest, AKeyMovedByAnotherProcessWhileThisOneLooksIsFound) {
    // The Secret Service stand-in, which hands its key over to `to` when it is next read.
    class MovedAway : public MemoryKeychainBackend {
    public:
        using MemoryKeychainBackend::MemoryKeychainBackend;
        std::shared_ptr<KeychainBackend> to;
        KeychainRead read(const QString& service, const QString& account) override {
            if (const KeychainRead held = MemoryKeychainBackend::read(service, account); to && held.found()) {
                to->save(service, account, held.data);
                MemoryKeychainBackend::remove(service, account);
            }
            return MemoryKeychainBackend::read(service, account);
        }
    };
    const QString service = QStringLiteral("app.test.dataprotection");
    for (const bool sealedYet : {true, false}) {
        SCOPED_TRACE(sealedYet ? "files sealed with the key" : "nothing sealed yet");
        auto moving = std::make_shared<MovedAway>(QStringLiteral("secret-service"));
        secretService = moving;
        file->removeAll(service);
        const QString a = path(QStringLiteral("a.json"));
        QFile::remove(a);
        ASSERT_TRUE(startWith(secretService)->prepareKey().ok());
        const QByteArray key = secretService->read(service, QStringLiteral("data-key")).data;
        if (sealedYet) {
            ASSERT_TRUE(startWith(secretService)->writeFile(a, "sealed"));
        }
        record.removeAll();  // a new folder's first start: this start's backend is asked first

        moving->to = file;
        auto looking = startWith(file);
        EXPECT_TRUE(looking->prepareKey().ok());
        EXPECT_EQ(file->read(service, QStringLiteral("data-key")).data, key) << "the moved key is kept";
        EXPECT_FALSE(holdsKey(*secretService));
        if (sealedYet) {
            EXPECT_EQ(looking->readFile(a).data, QByteArray("sealed"));
        }
    }
}

// Sealed files whose key cannot be had now (its backend is unreachable, or no backend
// holds it) read as locked and nothing is written: a second key would split the data.
TEST_F(DataKeyBackendsTest, AKeyThatCannotBeHadNeverLeadsToASecondKey) {
    ASSERT_TRUE(startWith(secretService)->writeFile(path(QStringLiteral("a.json")), "sealed"));
    const QByteArray sealed = fileBytes(path(QStringLiteral("a.json")));

    secretService->setLocked(true);  // the recorded backend cannot answer
    auto locked = startWith(file);
    EXPECT_EQ(locked->readFile(path(QStringLiteral("a.json"))).status, ProtectedRead::Status::locked);
    EXPECT_FALSE(locked->writeFile(path(QStringLiteral("a.json")), "other"));
    EXPECT_FALSE(locked->writeFile(path(QStringLiteral("new.json")), "other"));
    EXPECT_FALSE(holdsKey(*file));
    secretService->setLocked(false);

    secretService->removeAll(QStringLiteral("app.test.dataprotection"));  // the key is gone for good
    record.removeAll();
    auto lost = startWith(file);
    EXPECT_EQ(lost->prepareKey().status, KeychainStatus::locked);
    EXPECT_FALSE(lost->writeFile(path(QStringLiteral("new.json")), "other"));
    EXPECT_FALSE(holdsKey(*file));
    EXPECT_EQ(fileBytes(path(QStringLiteral("a.json"))), sealed);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("new.json"))));

    ASSERT_TRUE(QFile::remove(path(QStringLiteral("a.json"))));  // nothing sealed left: a first key
    EXPECT_TRUE(startWith(file)->prepareKey().ok());
    EXPECT_TRUE(holdsKey(*file));
}

// The keychain that holds the key cannot be read: another keychain's key is taken only
// when it passes the key's check, so a stray key never seals over the files.
TEST_F(DataKeyBackendsTest, WhenTheKeysKeychainFailsOnlyTheFilesOwnKeyIsTakenFromAnother) {
    const QString a = path(QStringLiteral("a.json"));
    const QString service = QStringLiteral("app.test.dataprotection");
    ASSERT_TRUE(startWith(file)->writeFile(a, "sealed"));
    const QByteArray sealed = fileBytes(a);
    const QByteArray key = file->read(service, QStringLiteral("data-key")).data;
    ASSERT_TRUE(secretService->save(service, QStringLiteral("data-key"), crypto::randomBytes(32)).ok());
    file->setFailing(true);

    auto stray = startWith(file);
    const KeychainResult refused = stray->prepareKey();
    EXPECT_EQ(refused.status, KeychainStatus::failed);
    EXPECT_EQ(stray->knownProblem(), KeyProblem::keyUnusable);
    EXPECT_FALSE(stray->writeFile(a, "over it"));
    EXPECT_FALSE(stray->writeFile(path(QStringLiteral("new.json")), "beside it"));
    EXPECT_EQ(fileBytes(a), sealed);

    ASSERT_TRUE(secretService->save(service, QStringLiteral("data-key"), key).ok());
    EXPECT_EQ(startWith(file)->readFile(a).data, QByteArray("sealed"));
    file->setFailing(false);
}

// A file alone in its folder that the files' own key does not open is damaged: the key
// passes its own check. A key that fails the check (a keyring that returns another key)
// finds it locked; a key of an older start, which has no check yet, earns it by opening
// a file.
TEST_F(DataKeyBackendsTest, ALoneFileTheKeyCannotOpenIsJudgedByTheKeysOwnCheck) {
    const QString alone = path(QStringLiteral("alone/a.json"));
    const QString elsewhere = path(QStringLiteral("other/b.json"));
    ASSERT_TRUE(startWith(file)->writeFile(alone, "about to be damaged"));
    ASSERT_TRUE(startWith(file)->writeFile(elsewhere, "fine"));
    QByteArray bytes = fileBytes(alone);
    bytes[25] = char(bytes[25] ^ 0x04);
    ASSERT_TRUE(paths::writeFileAtomically(alone, bytes));

    EXPECT_EQ(startWith(file)->readFile(alone).status, ProtectedRead::Status::damaged);

    const QString service = QStringLiteral("app.test.dataprotection");
    const QByteArray key = file->read(service, QStringLiteral("data-key")).data;
    ASSERT_TRUE(file->save(service, QStringLiteral("data-key"), crypto::randomBytes(32)).ok());
    const ProtectedRead other = startWith(file)->readFile(alone);
    EXPECT_EQ(other.status, ProtectedRead::Status::locked);
    EXPECT_EQ(other.problem, KeyProblem::otherKey);

    ASSERT_TRUE(file->save(service, QStringLiteral("data-key"), key).ok());
    record.remove(FileProtection::checkKey());
    EXPECT_EQ(startWith(file)->readFile(alone).status, ProtectedRead::Status::locked) << "no check: no proof";
    EXPECT_EQ(startWith(file)->readFile(elsewhere).data, QByteArray("fine"));
    EXPECT_EQ(startWith(file)->readFile(alone).status, ProtectedRead::Status::damaged);
    EXPECT_FALSE(
        record.stringValue(FileProtection::checkKey(), QString()).contains(QString::fromLatin1(key.toBase64())))
        << "the check reveals nothing of the key";

    // With no check, a file beside it that the key opens proves the key: the file is read
    // again and judged damaged, and the one beside it reads.
    const QString beside = path(QStringLiteral("alone/c.json"));
    ASSERT_TRUE(startWith(file)->writeFile(beside, "fine beside"));
    record.remove(FileProtection::checkKey());
    EXPECT_EQ(startWith(file)->readFile(alone).status, ProtectedRead::Status::damaged);
    EXPECT_EQ(startWith(file)->readFile(beside).data, QByteArray("fine beside"));
}

// Starting afresh moves what the key cannot open, keeping each file's bytes and place
// below the kept folder, and leaves what it opens; while the keyring is locked nothing moves.
TEST_F(DataKeyBackendsTest, StartingAfreshKeepsWhatAnotherKeySealedAndLeavesTheRest) {
    ASSERT_TRUE(startWith(file)->writeFile(path(QStringLiteral("a.json")), "first key"));
    ASSERT_TRUE(startWith(file)->writeFile(path(QStringLiteral("deep/b.json")), "first key too"));
    const QByteArray a = fileBytes(path(QStringLiteral("a.json")));
    file->removeAll(QStringLiteral("app.test.dataprotection"));
    // Out of sight while a second key is made, then back.
    const QString hold = QDir(test::homeFolder()).filePath(QStringLiteral("hold"));
    ASSERT_TRUE(QDir(path(QString())).rename(path(QString()), hold));
    ASSERT_TRUE(startWith(file)->writeFile(path(QStringLiteral("c.json")), "second key"));
    ASSERT_TRUE(QFile::rename(hold + QStringLiteral("/a.json"), path(QStringLiteral("a.json"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("deep"))));
    ASSERT_TRUE(QFile::rename(hold + QStringLiteral("/deep/b.json"), path(QStringLiteral("deep/b.json"))));
    const QString kept = QDir(test::homeFolder()).filePath(QStringLiteral("kept"));

    file->setLocked(true);
    auto locked = startWith(file);
    QString error;
    EXPECT_EQ(locked->setAsideWhatTheKeyCannotOpen(path(QString()), kept, &error), std::nullopt);
    EXPECT_TRUE(error.contains(QStringLiteral("locked"))) << error.toStdString();
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("a.json"))));
    file->setLocked(false);

    EXPECT_EQ(startWith(file)->setAsideWhatTheKeyCannotOpen(path(QString()), kept, &error), 2) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a.json"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("deep/b.json"))));
    EXPECT_EQ(fileBytes(kept + QStringLiteral("/a.json")), a);
    EXPECT_TRUE(QFile::exists(kept + QStringLiteral("/deep/b.json")));
    EXPECT_EQ(startWith(file)->readFile(path(QStringLiteral("c.json"))).data, QByteArray("second key"));
}

// A keychain file that cannot be read holds no usable key: starting afresh keeps it
// aside with the files it sealed, and a new key is made.
TEST(FileProtectionStartFresh, ADamagedKeychainFileIsKeptAsideAndANewKeyMade) {
    const QString home = test::homeFolder();
    const QString keychainFile = home + QStringLiteral("/data/keychain.json");
    const QString sealed = home + QStringLiteral("/data/SecureData/k.json");
    Preferences record(home + QStringLiteral("/config/preferences.json"));
    auto start = [&] {
        auto keychain = std::make_shared<Keychain>(std::make_shared<FileKeychainBackend>(keychainFile));
        FileProtection::Options options;
        options.record = &record;
        options.sealedFilesExist = [&] {
            return FileProtection::folderHoldsSealedFiles(home + QStringLiteral("/data"));
        };
        return std::pair(keychain,
                         std::make_unique<FileProtection>(*keychain, QStringLiteral("app.test.dataprotection"),
                                                          QStringLiteral("data-key"), std::move(options)));
    };
    {
        auto [keychain, protection] = start();
        ASSERT_TRUE(protection->writeFile(sealed, "record"));
    }
    ASSERT_TRUE(paths::writeFileAtomically(keychainFile, "{ damaged"));
    const QString kept = home + QStringLiteral("/data.kept");
    auto [keychain, protection] = start();
    const ProtectedRead read = protection->readFile(sealed);
    EXPECT_EQ(read.status, ProtectedRead::Status::locked);
    EXPECT_EQ(read.problem, KeyProblem::keyUnusable);

    EXPECT_EQ(protection->setAsideWhatTheKeyCannotOpen(home + QStringLiteral("/data"), kept), 1);
    QFile keptKeychain(kept + QStringLiteral("/keychain.json"));
    ASSERT_TRUE(keptKeychain.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptKeychain.readAll(), QByteArray("{ damaged"));
    EXPECT_TRUE(QFile::exists(kept + QStringLiteral("/SecureData/k.json")));
    EXPECT_TRUE(protection->prepareKey().ok());
    ASSERT_TRUE(protection->writeFile(sealed, "afresh"));
    EXPECT_EQ(start().second->readFile(sealed).data, QByteArray("afresh"));
}

// A keychain whose reads wait until the test lets them go (a keyring prompt).
class PromptingBackend : public MemoryKeychainBackend {
public:
    KeychainRead read(const QString& service, const QString& account) override {
        waiting.release();
        answer.acquire();
        return MemoryKeychainBackend::read(service, account);
    }
    QSemaphore waiting, answer;
};

TEST(FileProtectionLoading, TheMainThreadNeverWaitsForTheKeychain) {
    auto prompting = std::make_shared<PromptingBackend>();
    Keychain keychain(prompting);
    FileProtection protection(keychain, QStringLiteral("app.test.dataprotection"));
    protection.setLoadInBackground(true);
    std::atomic<int> arrived = 0;
    protection.addKeyListener([&] { ++arrived; });

    EXPECT_EQ(protection.prepareKey().status, KeychainStatus::locked) << "answered at once";
    EXPECT_FALSE(protection.writeFile(QDir(test::homeFolder()).filePath(QStringLiteral("x.json")), "x"));
    ASSERT_TRUE(prompting->waiting.tryAcquire(1, 5000)) << "the key is loaded on a worker";
    EXPECT_EQ(arrived, 0);
    prompting->answer.release(2);  // the lookup, then the read-back of the new key
    ASSERT_TRUE(test::waitUntil([&] { return arrived == 1; }));
    EXPECT_TRUE(protection.prepareKey().ok());

    // Off the main thread a caller waits for the key as before.
    protection.forgetKey();
    std::thread worker([&] { EXPECT_TRUE(protection.prepareKey().ok()); });
    ASSERT_TRUE(prompting->waiting.tryAcquire(1, 5000));
    prompting->answer.release();
    worker.join();
}

// With a window, other threads wait for the keychain thread's one load (never a prompt of
// their own), and stop waiting at quit; a load under way still brings the key.
TEST(FileProtectionLoading, WorkersWaitForTheBackgroundLoadUntilWaitingStops) {
    auto prompting = std::make_shared<PromptingBackend>();
    Keychain keychain(prompting);
    FileProtection protection(keychain, QStringLiteral("app.test.dataprotection"));
    protection.setLoadInBackground(true);
    const QString path = QDir(test::homeFolder()).filePath(QStringLiteral("x.json"));
    std::atomic<int> answered = 0;
    std::vector<std::thread> workers;
    for (int i = 0; i < 2; ++i)
        workers.emplace_back([&] {
            EXPECT_EQ(protection.prepareKey().status, KeychainStatus::locked);
            ++answered;
        });
    ASSERT_TRUE(prompting->waiting.tryAcquire(1, 5000)) << "the key is loaded on the keychain thread";
    EXPECT_EQ(answered, 0) << "the workers wait for it";
    protection.stopWaitingForKey();
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(answered, 2);
    EXPECT_FALSE(protection.writeFile(path, "x")) << "answered at once from now on";
    EXPECT_EQ(prompting->waiting.available(), 0) << "one load asked the keychain";

    prompting->answer.release(2);  // the lookup, then the read-back of the new key
    ASSERT_TRUE(test::waitUntil([&] { return protection.hasKey(); }));
    EXPECT_TRUE(protection.writeFile(path, "x"));
}

// The real Secret Service and the real private file, as two starts see them.
TEST(FileProtectionSecretService, DataWrittenWithEitherBackendIsReadWithTheOther) {
    if (const auto why = test::secretServiceMissing()) GTEST_SKIP() << *why;
    if (!SecretServiceKeychainBackend::isAvailable()) GTEST_SKIP() << "no Secret Service on the session bus";
    const QString service =
        QStringLiteral("app.test.dataprotection.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto secretService = std::make_shared<SecretServiceKeychainBackend>();
    auto file =
        std::make_shared<FileKeychainBackend>(QDir(test::homeFolder()).filePath(QStringLiteral("data/keychain.json")));
    Preferences record(QDir(test::homeFolder()).filePath(QStringLiteral("config/preferences.json")));
    const QString a = QDir(test::homeFolder()).filePath(QStringLiteral("data/p/a.json"));
    auto start = [&](std::shared_ptr<KeychainBackend> main, std::shared_ptr<KeychainBackend> other, auto&& body) {
        Keychain keychain(main);
        FileProtection::Options options;
        options.otherBackends = [other](const auto&) { return std::vector<std::shared_ptr<KeychainBackend>>{other}; };
        options.record = &record;
        FileProtection protection(keychain, service, QStringLiteral("data-key"), std::move(options));
        body(protection);
    };
    start(file, secretService, [&](FileProtection& p) { ASSERT_TRUE(p.writeFile(a, "from the file keychain")); });
    start(secretService, file,
          [&](FileProtection& p) { EXPECT_EQ(p.readFile(a).data, QByteArray("from the file keychain")); });
    EXPECT_TRUE(secretService->read(service, QStringLiteral("data-key")).found());
    EXPECT_TRUE(file->read(service, QStringLiteral("data-key")).notFound());
    start(secretService, file, [&](FileProtection& p) { ASSERT_TRUE(p.writeFile(a, "from the Secret Service")); });
    start(file, secretService,
          [&](FileProtection& p) { EXPECT_EQ(p.readFile(a).data, QByteArray("from the Secret Service")); });
    EXPECT_TRUE(file->read(service, QStringLiteral("data-key")).found());
    secretService->removeAll(service);
}

TEST(CryptoTest, MatchesPublishedVectors) {
    // RFC 7914 section 11: PBKDF2-HMAC-SHA256("passwd", "salt", 1, 64), first 32 bytes.
    EXPECT_EQ(crypto::pbkdf2Sha256("passwd", "salt", 1, 32).toHex(),
              QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"));
    // RFC 4231 test cases 2 and 6 (a key longer than the block).
    EXPECT_EQ(crypto::hmacSha256("Jefe", "what do ya want for nothing?").toHex(),
              QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
    EXPECT_EQ(
        crypto::hmacSha256(QByteArray(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First").toHex(),
        QByteArray("60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"));
    // AES-256-GCM with a zero key and nonce over 16 zero bytes (the GCM spec's test case 14).
    const auto sealed = crypto::aesGcmSeal(QByteArray(32, 0), QByteArray(12, 0), QByteArray(16, 0));
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->toHex(), QByteArray("cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"));
    EXPECT_EQ(crypto::aesGcmOpen(QByteArray(32, 0), QByteArray(12, 0), *sealed), QByteArray(16, 0));
    EXPECT_FALSE(crypto::aesGcmOpen(QByteArray(32, 1), QByteArray(12, 0), *sealed));
    // Test case 16: associated data, and a text that ends inside a block.
    const QByteArray key = QByteArray::fromHex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
    const QByteArray nonce = QByteArray::fromHex("cafebabefacedbaddecaf888");
    const QByteArray associated = QByteArray::fromHex("feedfacedeadbeeffeedfacedeadbeefabaddad2");
    const QByteArray plain = QByteArray::fromHex(
        "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de6"
        "57ba637b39");
    const auto withData = crypto::aesGcmSeal(key, nonce, plain, associated);
    ASSERT_TRUE(withData);
    EXPECT_EQ(withData->toHex(),
              QByteArray("522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828"
                         "838c5f61e6393ba7a0abcc9f662"
                         "76fc6ece0f4e1768cddf8853bb2d551b"));
    EXPECT_EQ(crypto::aesGcmOpen(key, nonce, *withData, associated), plain);
    EXPECT_FALSE(crypto::aesGcmOpen(key, nonce, *withData, associated.left(19)));
    EXPECT_FALSE(crypto::aesGcmOpen(key, nonce, *withData));
}

// Large files go through the cipher in pieces of any size: the same bytes and tag as one
// call over the whole, and a changed byte or tag is caught at the end.
TEST(CryptoTest, PiecesGiveWhatTheWholeGives) {
    const QByteArray key = crypto::randomBytes(crypto::kKeySize);
    const QByteArray nonce = crypto::randomBytes(crypto::kGcmNonceSize);
    QByteArray plain(200'003, Qt::Uninitialized);
    for (qsizetype i = 0; i < plain.size(); ++i) plain[i] = char(i * 31 + i / 7);
    const auto whole = crypto::aesGcmSeal(key, nonce, plain, "TSP1");
    ASSERT_TRUE(whole);
    const QByteArray ciphertext = whole->left(plain.size());
    const QByteArray tag = whole->right(crypto::kGcmTagSize);

    const auto inPieces = [&](bool sealing, const QByteArray& input, QByteArray* output) {
        auto stream = std::make_unique<crypto::AesGcmStream>(sealing, key, nonce, "TSP1");
        EXPECT_TRUE(stream->isValid());
        qsizetype at = 0;
        for (int piece = 0; at < input.size(); ++piece) {
            const qsizetype size = std::min<qsizetype>(input.size() - at, (piece % 5) * 4093 + piece % 3);
            const auto out = stream->update(input.mid(at, size));
            EXPECT_TRUE(out);
            output->append(out.value_or(QByteArray()));
            at += size;
        }
        return stream;
    };
    QByteArray sealedBytes;
    auto sealing = inPieces(true, plain, &sealedBytes);
    EXPECT_EQ(sealedBytes, ciphertext);
    EXPECT_EQ(sealing->finish(), tag);

    QByteArray opened;
    auto opening = inPieces(false, ciphertext, &opened);
    EXPECT_EQ(opened, plain);
    EXPECT_EQ(opening->finish(tag), tag);

    QByteArray changed = ciphertext;
    changed[100'000] = char(changed[100'000] ^ 1);
    QByteArray ignored;
    EXPECT_FALSE(inPieces(false, changed, &ignored)->finish(tag));
    QByteArray otherTag = tag;
    otherTag[0] = char(otherTag[0] ^ 1);
    EXPECT_FALSE(inPieces(false, ciphertext, &ignored)->finish(otherTag));
    EXPECT_FALSE(inPieces(false, ciphertext, &ignored)->finish(tag.left(15)));
    EXPECT_FALSE(crypto::AesGcmStream(false, key.left(31), nonce).isValid());
}

TEST(CryptoTest, ComparesWithoutRegardToWhereBytesDiffer) {
    EXPECT_TRUE(crypto::constantTimeEquals({}, {}));
    EXPECT_TRUE(crypto::constantTimeEquals("secret", "secret"));
    EXPECT_FALSE(crypto::constantTimeEquals("secret", "secreT"));
    EXPECT_FALSE(crypto::constantTimeEquals("secret", "Secret"));
    EXPECT_FALSE(crypto::constantTimeEquals("secret", "secrets"));
    EXPECT_TRUE(crypto::pbkdf2Sha256("passwd", "salt", 0, 32).isEmpty());
}

}  // namespace
}  // namespace ts
