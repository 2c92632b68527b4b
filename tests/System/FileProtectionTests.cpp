#include "System/FileProtection/Crypto.h"
#include "System/FileProtection/FileProtection.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <sys/stat.h>

namespace ts {
namespace {

class FileProtectionTest : public testing::Test {
protected:
    QString path(const QString& name) const { return QDir(test::homeFolder()).filePath(QStringLiteral("data/p/") + name); }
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
    EXPECT_EQ(keychain.accounts(QStringLiteral("app.test.dataprotection")).accounts, QStringList{QStringLiteral("data-key")});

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
