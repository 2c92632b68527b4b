/*
 * Checks the backup format and the restore rules directly on `BackupService`, without a screen. A
 * fixture supplies the roots, the store and an in-memory keychain, with paths under the test home
 * folder. Files made here are opened by a separate Python program, and files made by that program
 * are decrypted, parsed and restored here, so a mistake shared by the C++ writer and reader can't
 * go unnoticed. Other tests build archive bytes or entries by hand to pin what the parser refuses
 * and which paths a restore may write.
 */
#include "System/FileProtection/FileProtection.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/BackupService.h"
#include "Tessaly/Platform/SecureStore.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>

namespace ts {
namespace {

using Entry = BackupService::Entry;
using Kind = BackupService::BackupError::Kind;

class BackupTest : public testing::Test {
protected:
    QString home(const QString& sub) const { return QDir(test::homeFolder()).filePath(sub); }
    // Writes the bytes as they are, whereas `protection.writeFile` seals them. `ASSERT_TRUE` needs
    // a function returning void, and a failure here ends only this helper, not the test that
    // called it.
    void writePlain(const QString& path, const QByteArray& bytes) {
        ASSERT_TRUE(paths::writeFileAtomically(path, bytes));
    }
    // A file that can't be opened gives the same empty result as an empty file, so compare against
    // content that isn't empty.
    QByteArray fileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Runs the Python peer; returns its output, or fails the test.
    QByteArray peer(const QString& mode, const QString& file, const QString& password, const QByteArray& input = {}) {
        QProcess p;
        p.start(test::systemPython(), {QStringLiteral(TESSALY_TEST_DATA "/backup_peer.py"), mode, file, password});
        p.write(input);
        // Marks the end of the input; a peer that reads its input to the end would otherwise keep
        // waiting.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    }
    // Runs `f` and hands back the kind of `BackupError` it threw, checking on the way that the
    // error carries the standard text for that kind. Other exceptions pass through to the test
    // framework. If nothing is thrown, the failure is recorded and `tooLarge` is only a filler,
    // which no test here expects, so the caller's comparison fails too.
    static Kind failure(const std::function<void()>& f) {
        try {
            f();
        } catch (const BackupService::BackupError& e) {
            EXPECT_EQ(e.message(), BackupService::BackupError::text(e.kind()));
            return e.kind();
        }
        ADD_FAILURE() << "no BackupError";
        return Kind::tooLarge;
    }
    // Most significant byte first: 1 becomes 00 00 00 01. The explicit length of 4 keeps those
    // zero bytes.
    static QByteArray u32(quint32 v) {
        char be[4];
        qToBigEndian(v, be);
        return QByteArray(be, 4);
    }
    // One archive entry: key length, key, data length, data. For "support|Life/a.json" and "data"
    // that is 4 + 19 + 4 + 4 = 31 bytes. An archive is a `u32` count followed by such entries.
    static QByteArray entryBytes(const QByteArray& key, const QByteArray& data) {
        return u32(key.size()) + key + u32(data.size()) + data;
    }

    BackupService::Roots roots{home(QStringLiteral("data")), home(QStringLiteral("Documents/Tessaly"))};
    Preferences preferences{home(QStringLiteral("config/preferences.json"))};
    // Kept as a member of its own so that a test can lock the keychain behind `protection`.
    std::shared_ptr<MemoryKeychainBackend> backend = std::make_shared<MemoryKeychainBackend>();
    Keychain keychain{backend};
    FileProtection protection{keychain, QStringLiteral("app.test.dataprotection")};
    SecureStore store{roots.support + QStringLiteral("/SecureData"), preferences, protection, [](auto, auto) {}};
};

TEST_F(BackupTest, BackupOpensWithThePythonPeerAndHoldsPlainRecords) {
    // The backup has to include this value although it was only handed to the store and not yet
    // written to disk.
    store.setData(QByteArray(R"([{"title":"pending task"}])"), QStringLiteral("secretary_tasks"));  // not flushed yet
    // Sealed on disk, but expected in plain form inside the backup, since the key that seals it
    // belongs to this computer.
    ASSERT_TRUE(protection.writeFile(roots.support + QStringLiteral("/Life/journal.json"), "[\"journal\"]"));
    writePlain(roots.support + QStringLiteral("/Meetings/meetings.json"), "[]");
    writePlain(roots.support + QStringLiteral("/Meetings/Audio/one.m4a"), "audio");
    writePlain(roots.support + QStringLiteral("/Other/ignored.json"), "{}");
    writePlain(roots.documents + QStringLiteral("/Work Documents/a.pdf"), "%PDF");
    writePlain(roots.documents + QStringLiteral("/Elsewhere/b.pdf"), "%PDF");

    for (bool withDocuments : {true, false}) {
        // The letter outside ASCII makes sure both programs turn the password into the same bytes.
        const QByteArray file =
            BackupService::makeBackup(QStringLiteral("pässword"), withDocuments, roots, store, protection);
        EXPECT_TRUE(file.startsWith("TESLYBK1"));
        writePlain(home(QStringLiteral("out.tessalybackup")), file);

        QMap<QString, QByteArray> seen;
        const QJsonArray entries =
            QJsonDocument::fromJson(
                peer(QStringLiteral("open"), home(QStringLiteral("out.tessalybackup")), QStringLiteral("pässword")))
                .array();
        for (const QJsonValue& v : entries) {
            const QJsonObject o = v.toObject();
            seen.insert(o[QStringLiteral("root")].toString() + u'|' + o[QStringLiteral("path")].toString(),
                        QByteArray::fromBase64(o[QStringLiteral("data")].toString().toLatin1()));
        }
        // The whole map is compared, so an extra entry fails as surely as a missing one. That is
        // how the audio file, `Other` and `Elsewhere` are shown to be left out.
        QMap<QString, QByteArray> expected{
            {QStringLiteral("support|SecureData/secretary_tasks.json"), R"([{"title":"pending task"}])"},
            {QStringLiteral("support|Life/journal.json"), "[\"journal\"]"},
            {QStringLiteral("support|Meetings/meetings.json"), "[]"},
        };
        if (withDocuments) expected.insert(QStringLiteral("documents|Work Documents/a.pdf"), "%PDF");
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(BackupTest, ArchiveFromThePythonPeerRestoresOverCachedValues) {
    // Leaves an unwritten value in the store under the name the archive will restore. "other" is
    // not in the archive and must come through unchanged.
    store.setData(QByteArray("\"stale cached\""), QStringLiteral("profile"));
    store.setData(QByteArray("\"kept\""), QStringLiteral("other"));
    const QJsonArray entries{
        QJsonObject{{QStringLiteral("root"), QStringLiteral("support")},
                    {QStringLiteral("path"), QStringLiteral("SecureData/profile.json")},
                    {QStringLiteral("data"), QString::fromLatin1(QByteArray("\"restored\"").toBase64())}},
        QJsonObject{{QStringLiteral("root"), QStringLiteral("documents")},
                    {QStringLiteral("path"), QStringLiteral("Work Documents/a.pdf")},
                    {QStringLiteral("data"), QString::fromLatin1(QByteArray("%PDF-1.7").toBase64())}},
    };
    peer(QStringLiteral("make"), home(QStringLiteral("in.tessalybackup")), QStringLiteral("pw"),
         QJsonDocument(entries).toJson());

    const QByteArray archive =
        BackupService::decrypt(fileBytes(home(QStringLiteral("in.tessalybackup"))), QStringLiteral("pw"));
    const QList<Entry> parsed = BackupService::parseArchive(archive);
    ASSERT_EQ(parsed.size(), 2);
    EXPECT_EQ(BackupService::restore(parsed, roots.support, roots.documents, store, protection), 2);

    EXPECT_EQ(store.data(QStringLiteral("profile")), QByteArray("\"restored\""))
        << "a cached value shadows the restore";
    EXPECT_FALSE(store.hasPending(QStringLiteral("profile")));
    // If the stale value were still pending, this flush would write it over the restored file, so
    // the files are read only afterwards.
    store.flush();
    EXPECT_EQ(protection.readFile(store.filePath(QStringLiteral("profile"))).data, QByteArray("\"restored\""));
    EXPECT_EQ(protection.readFile(store.filePath(QStringLiteral("other"))).data, QByteArray("\"kept\""));
    EXPECT_TRUE(FileProtection::isSealed(fileBytes(store.filePath(QStringLiteral("profile")))));
    EXPECT_EQ(fileBytes(roots.documents + QStringLiteral("/Work Documents/a.pdf")), QByteArray("%PDF-1.7"));
    // The count is of entries written, not of files that changed.
    EXPECT_EQ(BackupService::restore(parsed, roots.support, roots.documents, store, protection), 2)
        << "restoring twice counts twice";
}

TEST_F(BackupTest, DamagedShortForeignAndWrongPasswordFiles) {
    const QByteArray good =
        BackupService::encrypt(BackupService::archive({Entry{"support", "Life/a.json", "x"}}), "pw");
    EXPECT_EQ(BackupService::parseArchive(BackupService::decrypt(good, "pw")).size(), 1);

    // The marker at the front is intact here; the file is refused for its length alone.
    EXPECT_EQ(failure([&] { BackupService::decrypt(good.left(52), "pw"); }), Kind::notABackup);
    EXPECT_EQ(failure([&] { BackupService::decrypt(QByteArray(), "pw"); }), Kind::notABackup);
    EXPECT_EQ(failure([&] { BackupService::decrypt("TESLYBK2" + good.mid(8), "pw"); }), Kind::notABackup);
    EXPECT_EQ(failure([&] { BackupService::decrypt(good, "PW"); }), Kind::wrongPassword);
    // The positions start at 8, just past the marker, because a change inside the marker gives
    // `notABackup` instead. Damage further on can't be told from a wrong password, so both report
    // the same kind.
    for (qsizetype at : {qsizetype(8), qsizetype(23), qsizetype(24), qsizetype(40), good.size() - 1}) {
        QByteArray changed = good;
        // Flips the top bit, so the byte is certain to differ: 0x41 becomes 0xC1.
        changed[at] = char(changed[at] ^ 0x80);
        EXPECT_EQ(failure([&] { BackupService::decrypt(changed, "pw"); }), Kind::wrongPassword) << "byte " << at;
    }
    EXPECT_EQ(BackupService::BackupError::text(Kind::wrongPassword),
              QStringLiteral("That password doesn't open this backup."));
    EXPECT_EQ(BackupService::BackupError::text(Kind::notABackup), QStringLiteral("This file isn't a Tessaly backup."));
}

TEST_F(BackupTest, ParsesWellFormedArchivesAndRejectsBrokenOnes) {
    const QByteArray one = entryBytes("support|Life/a.json", "data");
    struct Case {
        const char* name;
        QByteArray archive;
        // An empty list is a valid result, so refusal needs a value of its own.
        std::optional<QList<Entry>> expected;  // nothing: not a backup
    };
    // Leading bars are skipped, the next bar ends the root, and later bars belong to the path:
    // "||support|Life/a|b" gives "support" and "Life/a|b". The huge length guards the bounds
    // check: adding 4 to 0xFFFFFFFF in 32 bits wraps round to 3, which would look small enough to
    // fit.
    const Case cases[] = {
        {"no entries", u32(0), QList<Entry>{}},
        {"one entry, trailing bytes ignored", u32(1) + one + "junk", QList<Entry>{{"support", "Life/a.json", "data"}}},
        {"bars before the root, bars in the path", u32(1) + entryBytes("||support|Life/a|b", ""),
         QList<Entry>{{"support", "Life/a|b", ""}}},
        {"empty archive", QByteArray(), std::nullopt},
        {"count larger than entries", u32(2) + one, std::nullopt},
        {"ends inside an entry", u32(1) + one.left(one.size() - 1), std::nullopt},
        {"huge length", u32(1) + u32(0xFFFFFFFF) + "x", std::nullopt},
        {"no bar", u32(1) + entryBytes("supportLife", "d"), std::nullopt},
        {"nothing after the bar", u32(1) + entryBytes("support|", "d"), std::nullopt},
        {"only bars", u32(1) + entryBytes("||", "d"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.expected) {
            EXPECT_EQ(BackupService::parseArchive(c.archive), *c.expected);
        } else {
            EXPECT_EQ(failure([&] { BackupService::parseArchive(c.archive); }), Kind::notABackup);
        }
    }
}

TEST_F(BackupTest, RestoreWritesOnlyAdmittedSafeTargets) {
    const QString outside = home(QStringLiteral("outside"));
    writePlain(outside + QStringLiteral("/victim.txt"), "untouched");
    ASSERT_TRUE(QDir().mkpath(roots.support + QStringLiteral("/Career")));
    // Two kinds of link lead out of the root: here the target file is itself a link inside a real
    // folder, and below a whole folder is one.
    ASSERT_TRUE(
        QFile::link(outside + QStringLiteral("/victim.txt"), roots.support + QStringLiteral("/Career/link.json")));
    ASSERT_TRUE(QFile::link(outside, roots.support + QStringLiteral("/Research")));

    struct Case {
        Entry entry;
        QString written;  // empty: skipped
    };
    // Three entries are written and nine skipped. "SecureData/../../escape.json" starts in an
    // admitted folder but would climb from `data/SecureData` to the home folder itself. The
    // doubled slash in "Life//deep/b.json" is harmless and collapses to one.
    const Case cases[] = {
        {{"support", "SecureData/x.json", "1"}, roots.support + "/SecureData/x.json"},
        {{"documents", "Work Documents/a.pdf", "2"}, roots.documents + "/Work Documents/a.pdf"},
        {{"support", "Life//deep/b.json", "3"}, roots.support + "/Life/deep/b.json"},
        {{"support", "Other/x.json", "x"}, {}},
        {{"support", "SecureData/../../escape.json", "x"}, {}},
        {{"support", "/SecureData/x.json", "x"}, {}},
        {{"documents", "SecureData/x.json", "x"}, {}},
        {{"cloud", "SecureData/x.json", "x"}, {}},
        {{"support", QStringLiteral("Life/a") + QChar(0) + QStringLiteral(".json"), "x"}, {}},
        {{"support", "Career/link.json", "x"}, {}},     // a symlink at the target
        {{"support", "Research/victim.txt", "x"}, {}},  // a symlinked folder on the way
        {{"support", "", "x"}, {}},
    };
    QList<Entry> entries;
    for (const Case& c : cases) entries.append(c.entry);
    // All the entries go in one call, so this also shows that a refused entry is passed over
    // without stopping the ones after it.
    EXPECT_EQ(BackupService::restore(entries, roots.support, roots.documents, store, protection), 3);
    for (const Case& c : cases) {
        if (c.written.isEmpty()) continue;
        const QByteArray bytes = fileBytes(c.written);
        // Also catches a refused path landing on a good one: were the slash stripped from
        // "/SecureData/x.json", its "x" would replace the "1" expected here. `open` hands back
        // unsealed bytes unchanged, so the document can take the same check.
        EXPECT_EQ(protection.open(bytes).data, c.entry.data) << c.written.toStdString();
        EXPECT_EQ(FileProtection::isSealed(bytes), c.entry.root == u"support");
    }
    EXPECT_EQ(fileBytes(outside + QStringLiteral("/victim.txt")), QByteArray("untouched"));
    EXPECT_FALSE(QFile::exists(home(QStringLiteral("escape.json"))));
    // Needed beside the check on the victim's content: replacing the link with a new file would
    // leave the victim untouched and still be a write through a refused entry.
    EXPECT_TRUE(QFileInfo(roots.support + QStringLiteral("/Career/link.json")).isSymLink());
}

// A link at the root itself is followed, in contrast to links below the root, which the test above
// sees refused.
TEST_F(BackupTest, RestoresIntoFoldersThatTheUserKeepsElsewhereThroughALink) {
    const QString elsewhere = home(QStringLiteral("other-disk/Tessaly"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The link's parent folder must exist, but `roots.documents` itself must not, or creating the
    // link would fail.
    ASSERT_TRUE(QDir().mkpath(home(QStringLiteral("Documents"))));
    ASSERT_TRUE(QFile::link(elsewhere, roots.documents));
    const QList<Entry> entries{{"documents", "Work Documents/a.pdf", "%PDF"}};
    EXPECT_EQ(BackupService::restore(entries, roots.support, roots.documents, store, protection), 1);
    EXPECT_EQ(fileBytes(elsewhere + QStringLiteral("/Work Documents/a.pdf")), QByteArray("%PDF"));
}

TEST_F(BackupTest, NothingToBackUpAndALockedDataKeyAreErrors) {
    // Has to come first, while the store holds nothing. Asking for documents makes no difference
    // when there are none.
    EXPECT_EQ(failure([&] { BackupService::makeBackup("pw", true, roots, store, protection); }), Kind::empty);
    store.setData(QByteArray("[]"), QStringLiteral("k"));
    // The record must be sealed and on disk while the keychain still answers. After that the key
    // held in memory is dropped and the keychain locked, so the backup finds a file it can't open.
    // It must report that rather than leave the record out.
    store.flush();
    protection.forgetKey();
    backend->setLocked(true);
    EXPECT_EQ(failure([&] { BackupService::makeBackup("pw", false, roots, store, protection); }), Kind::locked);
}

TEST_F(BackupTest, SuggestedFileName) {
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^Tessaly Backup \d{4}-\d{2}-\d{2}\.tessalybackup$)"))
                    .match(BackupService::defaultFileName())
                    .hasMatch());
    // The date is the UTC one: at 01:00 on a Tuesday, two hours ahead of UTC, the name still
    // carries Monday's date.
    EXPECT_TRUE(
        BackupService::defaultFileName().contains(QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate)));
}

}  // namespace
}  // namespace ts
