// The ZIP reader against archives written by Python's zipfile, listed by unzip as a
// cross-check, and against damaged copies of them.
#include "Tessaly/Connections/ConnectionError.h"
#include "Tessaly/Connections/ZipArchive.h"
#include "tests/Connections/Printers.h"
#include "tests/Support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zip_archive_test {

// The fixtures are generated once for the suite, into a temporary folder that the cases share.
// Patched copies are written next to the originals, which stay untouched.
class ZipArchiveTest : public testing::Test {
protected:
    static inline QTemporaryDir* s_folder = nullptr;
    static inline bool s_made = false;

    static void SetUpTestSuite() {
        s_folder = new QTemporaryDir;
        QProcess python;
        python.start(ts::test::systemPython(), {TESSALY_TEST_DATA "/make_zip_fixtures.py", s_folder->path()});
        // waitForFinished is false both when Python can't start and when it takes over 30 seconds.
        // The exit status is tested before the code because the code means nothing after a crash.
        s_made = python.waitForFinished(30000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
    }
    static void TearDownTestSuite() {
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override {
        if (!s_made) TS_PEER_MISSING("python3 zipfile for the ZIP fixtures");
    }

    static QString fixture(const QString& name) { return s_folder->filePath(name); }
    // An unreadable fixture gives an empty array, the same as an empty file.
    static QByteArray bytes(const QString& name) {
        QFile f(fixture(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A copy of a fixture with `change` applied to its bytes.
    static QString patched(const QString& name, const std::function<void(QByteArray&)>& change) {
        QByteArray data = bytes(name);
        change(data);
        // The name depends on the fixture alone, so patching the same fixture again overwrites the
        // earlier copy. ZipArchive reads members from the file when data is called, so finish with
        // one patched archive before making the next.
        const QString target = fixture(QStringLiteral("patched-") + name);
        QFile f(target);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(data);
        return target;
    }
    // Finds the start of a central directory record by its signature, counting from 0. Starting at
    // -1 makes the first search begin at byte 0, and each later one begins just past the previous
    // hit. The index must be below the number of records.
    static qsizetype centralRecord(const QByteArray& data, int index) {
        qsizetype at = -1;
        for (int i = 0; i <= index; ++i) at = data.indexOf(QByteArray("PK\x01\x02", 4), at + 1);
        return at;
    }
    // ZIP numbers are little-endian, so the low byte goes first: 10241 is 0x2801 and is written as
    // 01 28 00 00. The bytes are overwritten in place, so the array keeps its length and other
    // offsets stay valid.
    static void put32(QByteArray& data, qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i) data[at + i] = char((value >> (8 * i)) & 0xFF);
    }
    static void put16(QByteArray& data, qsizetype at, quint16 value) {
        data[at] = char(value & 0xFF);
        data[at + 1] = char(value >> 8);
    }

    struct Listed {
        QString name;
        quint64 size;
    };
    // What `unzip -l` lists: name and length of every member.
    static std::optional<QList<Listed>> unzipListing(const QString& archive) {
        // No value means that unzip is absent or did not finish in time, which is different from
        // an archive with an empty listing.
        const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
        if (unzip.isEmpty()) return std::nullopt;
        QProcess process;
        process.start(unzip, {QStringLiteral("-l"), archive});
        if (!process.waitForFinished(20000)) return std::nullopt;
        // A member's line is length, date, time and name. The name takes the rest of the line, so
        // spaces in it survive, while headings and rulers fail on the leading digits. Names ending
        // in "file" or "files" are dropped below, so a fixture compared with unzip can't use them.
        static const QRegularExpression line(QStringLiteral(R"(^\s*(\d+)\s+\S+\s+\S+\s+(.+)$)"));
        QList<Listed> listed;
        for (const QByteArray& raw : process.readAllStandardOutput().split('\n')) {
            const QRegularExpressionMatch m = line.match(QString::fromUtf8(raw).trimmed());
            if (m.hasMatch() && !m.captured(2).endsWith(QStringLiteral("files")) &&
                !m.captured(2).endsWith(QStringLiteral("file")))
                listed << Listed{m.captured(2), m.captured(1).toULongLong()};
        }
        return listed;
    }

    // The reference points into the archive, which must outlive it. A miss records a failure and
    // returns a blank static entry, so the case can go on.
    static const ZipArchive::Entry& entry(const ZipArchive& archive, const QString& path) {
        for (const ZipArchive::Entry& e : archive.entries)
            if (e.path == path) return e;
        static const ZipArchive::Entry none;
        ADD_FAILURE() << "no entry " << path.toStdString();
        return none;
    }
};

// Only ConnectionError is caught, and it must equal unsupportedArchive. A FileReadError passes
// through and fails the calling test, which keeps "can't be read" apart from "not an archive".
void expectUnsupported(const QString& path) {
    try {
        ZipArchive::open(path);
        ADD_FAILURE() << "opened " << path.toStdString();
    } catch (const ConnectionError& e) {
        EXPECT_EQ(e, ConnectionError::unsupportedArchive());
    }
}

}  // namespace zip_archive_test

using namespace zip_archive_test;

TEST_F(ZipArchiveTest, EntriesMatchUnzip) {
    for (const QString name : {"plain.zip", "zip64.zip", "comment.zip"}) {
        SCOPED_TRACE(name.toStdString());
        const ZipArchive archive = ZipArchive::open(fixture(name));
        const std::optional<QList<Listed>> listed = unzipListing(fixture(name));
        if (!listed) TS_PEER_MISSING("unzip");
        // Sizes are asserted first because the loop indexes both lists. Comparing by position also
        // checks that the order matches.
        ASSERT_EQ(archive.entries.size(), listed->size());
        for (qsizetype i = 0; i < listed->size(); ++i) {
            EXPECT_EQ(archive.entries[i].path, (*listed)[i].name);
            EXPECT_EQ(archive.entries[i].size, (*listed)[i].size);
        }
    }
}

TEST_F(ZipArchiveTest, ReadsStoredDeflatedAndZip64Members) {
    // 40 runs of the 256 byte values make 10240 bytes, the size that the limit and damage cases
    // below count from.
    const QByteArray payload = [] {
        QByteArray b;
        for (int i = 0; i < 40; ++i)
            for (int c = 0; c < 256; ++c) b.append(char(c));
        return b;
    }();
    const ZipArchive plain = ZipArchive::open(fixture("plain.zip"));
    EXPECT_EQ(plain.entries.first().path, QStringLiteral("dir/"));  // folders are listed too
    EXPECT_EQ(plain.data(entry(plain, "dir/stored.json"), 100), QByteArray(R"({"a":1})"));
    EXPECT_EQ(plain.data(entry(plain, "dir/deflated.bin"), 1 << 20), payload);
    // An empty member is a successful read of no bytes, unlike the refusals below.
    EXPECT_EQ(plain.data(entry(plain, "empty.txt"), 100), QByteArray(""));
    // Members with an unsupported method are still listed with their method number; only reading
    // them gives nothing.
    EXPECT_EQ(entry(plain, "bzip2.json").method, 12);
    EXPECT_FALSE(plain.data(entry(plain, "bzip2.json"), 1 << 20));
    EXPECT_FALSE(plain.data(entry(plain, "lzma.json"), 1 << 20));

    // big.bin: both sizes from the ZIP64 field; small.json: only its offset;
    // packed.bin: size, compressed size and offset, in that order.
    const ZipArchive wide = ZipArchive::open(fixture("zip64.zip"));
    ASSERT_EQ(wide.entries.size(), 3);
    EXPECT_EQ(wide.entries[0].size, 300u);
    EXPECT_EQ(wide.entries[0].compressedSize, 300u);
    // 357 is where the first member ends: a 30-byte local header, the 7-byte name big.bin, a
    // 20-byte ZIP64 field and 300 bytes of data.
    EXPECT_EQ(wide.entries[1].localHeaderOffset, 357u);
    EXPECT_EQ(wide.entries[1].size, 2u);
    EXPECT_EQ(wide.entries[2].size, 10240u);
    EXPECT_LT(wide.entries[2].compressedSize, 1000u);
    EXPECT_EQ(wide.data(wide.entries[0], 300), payload.left(300));
    EXPECT_EQ(wide.data(wide.entries[1], 300), QByteArray("{}"));
    EXPECT_EQ(wide.data(wide.entries[2], 1 << 20), payload);
}

TEST_F(ZipArchiveTest, SizeLimitIsInclusive) {
    const ZipArchive plain = ZipArchive::open(fixture("plain.zip"));
    const ZipArchive::Entry& deflated = entry(plain, "dir/deflated.bin");
    EXPECT_TRUE(plain.data(deflated, 10240));
    EXPECT_FALSE(plain.data(deflated, 10239));
    // Random bytes grow when deflated: the compressed size alone passes the limit.
    const ZipArchive::Entry& random = entry(plain, "random.bin");
    // The limit covers the compressed size as well as the declared one. This assertion keeps the
    // premise true; without it the next check could fail for the wrong reason.
    ASSERT_GT(random.compressedSize, random.size);
    EXPECT_FALSE(plain.data(random, random.size));
    EXPECT_TRUE(plain.data(random, random.compressedSize));
    // Too large is decided before the file is opened.
    ZipArchive gone = plain;
    // Only the path changes, so a limit of 100 is refused quietly, while 1 << 20 lets the read go
    // on to the missing file and throw.
    gone.url = fixture("missing.zip");
    EXPECT_FALSE(gone.data(deflated, 100));
    EXPECT_THROW(gone.data(deflated, 1 << 20), FileReadError);
}

TEST_F(ZipArchiveTest, NotArchives) {
    const QString empty = patched("plain.zip", [](QByteArray& d) { d.clear(); });
    expectUnsupported(empty);
    // An archive without members is just the 22-byte end record, so dropping one byte leaves 21,
    // too short to hold one.
    const QString short21 = patched("empty.zip", [](QByteArray& d) { d.chop(1); });
    expectUnsupported(short21);
    const QString text = patched("comment.zip", [](QByteArray& d) { d = "just some notes\n"; });
    expectUnsupported(text);
    EXPECT_THROW(ZipArchive::open(fixture("missing.zip")), FileReadError);
    // A directory larger than the reader accepts.
    const QString huge =
        patched("plain.zip", [&](QByteArray& d) { put32(d, d.lastIndexOf("PK\x05\x06") + 12, 0x20000000); });
    // Offset 12 of the end record is the directory's size, set here to 0x20000000, which is 512
    // MiB.
    expectUnsupported(huge);
}

TEST_F(ZipArchiveTest, EndRecordSearch) {
    // The whole 22-byte record is a valid archive with no entries, in contrast to the 21-byte copy
    // above.
    EXPECT_TRUE(ZipArchive::open(fixture("empty.zip")).entries.isEmpty());
    EXPECT_EQ(ZipArchive::open(fixture("comment.zip")).entries.size(), 1);  // 65,535-byte comment
    // The stray signature in the comment is nearer the end: its count of 0 wins.
    EXPECT_TRUE(ZipArchive::open(fixture("stray.zip")).entries.isEmpty());
    // Non-UTF-8 names come out with replacement characters.
    const ZipArchive cp437 = ZipArchive::open(fixture("cp437.zip"));
    ASSERT_EQ(cp437.entries.size(), 1);
    EXPECT_EQ(cp437.entries[0].path, QStringLiteral("caf\uFFFD.json"));
}

TEST_F(ZipArchiveTest, DamagedDirectories) {
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> change;
        int entries;
    };
    const auto endRecord = [](const QByteArray& d) { return d.lastIndexOf("PK\x05\x06"); };
    // plain.zip has seven members. Reading stops at the first bad record and keeps those before
    // it: damage at index 2 leaves 2 entries and at index 6 leaves 6. The count at offset 10 can
    // end the listing early, but a count of 50 adds nothing beyond the seven.
    const QList<Case> cases{
        {"count above the records", [&](QByteArray& d) { put16(d, endRecord(d) + 10, 50); }, 7},
        {"count of zero", [&](QByteArray& d) { put16(d, endRecord(d) + 10, 0); }, 0},
        {"third record's signature", [&](QByteArray& d) { d[centralRecord(d, 2) + 3] = 9; }, 2},
        {"name running past the directory", [&](QByteArray& d) { put16(d, centralRecord(d, 6) + 28, 0xFFFF); }, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZipArchive::open(patched("plain.zip", c.change)).entries.size(), c.entries);
    }
    // The last record's ZIP64 field cut short by the directory's end.
    const QString cut = patched("zip64.zip", [&](QByteArray& d) {
        const qsizetype last = centralRecord(d, 2);
        // Offset 30 of a record is the length of its extra data. Taking 8 off leaves no room for
        // the offset, the last of the three 8-byte values, so this entry is dropped and the two
        // before it stay.
        put16(d, last + 30, quint16(zip::u16(d, last + 30) - 8));
    });
    EXPECT_EQ(ZipArchive::open(cut).entries.size(), 2);
    // The second record's ZIP64 field says 4 bytes where its offset needs 8.
    const QString shortField = patched("zip64.zip", [&](QByteArray& d) {
        const qsizetype second = centralRecord(d, 1);
        // The extra data follows the 46 fixed bytes and the name, whose length is at offset 28.
        // For the 10-byte name small.json that is second + 56. It opens with a 2-byte id, 1 for
        // ZIP64, then a 2-byte length.
        const qsizetype extra = second + 46 + zip::u16(d, second + 28);
        ASSERT_EQ(zip::u16(d, extra), 1);
        put16(d, extra + 2, 4);
    });
    // The third record is intact but is not reached, since the second one ends the listing.
    EXPECT_EQ(ZipArchive::open(shortField).entries.size(), 1);
}

TEST_F(ZipArchiveTest, DamagedMembers) {
    const QString path = patched("plain.zip", [&](QByteArray& d) {
        // In a central record, offset 24 is the uncompressed size, 42 the local header's position
        // and 10 the method. None of these edits stops the directory from being listed, so open
        // succeeds and each fault shows only when data reads that member.
        put32(d, centralRecord(d, 2) + 24, 10241);           // deflated.bin claims one byte more
        d[zip::u32(d, centralRecord(d, 1) + 42) + 2] = 'x';  // stored.json's local header
        put16(d, centralRecord(d, 5) + 10, 8);               // bzip2 data read as DEFLATE
    });
    const ZipArchive archive = ZipArchive::open(path);
    // The stream ends after 10240 bytes, one short of the claim, so nothing is returned instead of
    // a partial result.
    EXPECT_FALSE(archive.data(archive.entries[2], 1 << 20));
    EXPECT_FALSE(archive.data(archive.entries[1], 1 << 20));
    EXPECT_FALSE(archive.data(archive.entries[5], 1 << 20));
    // A declared size below the stream's gives the first bytes.
    const QString shorter = patched("plain.zip", [&](QByteArray& d) { put32(d, centralRecord(d, 2) + 24, 10); });
    const ZipArchive cutArchive = ZipArchive::open(shorter);
    EXPECT_EQ(cutArchive.data(cutArchive.entries[2], 1 << 20), QByteArray::fromHex("00010203040506070809"));
    // A DEFLATE member of declared size 0 is empty without decoding.
    const QString zero = patched("plain.zip", [&](QByteArray& d) { put32(d, centralRecord(d, 2) + 24, 0); });
    const ZipArchive zeroArchive = ZipArchive::open(zero);
    EXPECT_EQ(zeroArchive.data(zeroArchive.entries[2], 1 << 20), QByteArray(""));
}
