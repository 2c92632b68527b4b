#include "System/FileProtection/Crypto.h"
#include "System/FileProtection/FileProtection.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QUuid>
#include <atomic>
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
};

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
    // AES-256-GCM with a zero key and nonce over 16 zero bytes (the GCM spec's test case 14).
    const auto sealed = crypto::aesGcmSeal(QByteArray(32, 0), QByteArray(12, 0), QByteArray(16, 0));
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->toHex(), QByteArray("cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"));
    EXPECT_EQ(crypto::aesGcmOpen(QByteArray(32, 0), QByteArray(12, 0), *sealed), QByteArray(16, 0));
    EXPECT_FALSE(crypto::aesGcmOpen(QByteArray(32, 1), QByteArray(12, 0), *sealed));
}

}  // namespace
}  // namespace ts
