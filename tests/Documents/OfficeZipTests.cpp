#include "Tessaly/Documents/OfficeZip.h"
#include "ZipBuilder.h"
#include "tests/Support/TestSupport.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <sys/resource.h>

using ziptest::Entry;

namespace {

// Everything the walk hands over: path -> content ("/" after a folder's path).
QMap<QString, QByteArray> walk(const QByteArray& archive, bool* reachedFile = nullptr, office::ZipLimits limits = {},
                               office::ZipReport* report = nullptr) {
    QMap<QString, QByteArray> seen;
    const bool result = office::walkZip(
        archive,
        [&](const QString& path, bool isFolder, const QByteArray& content) {
            seen.insert(isFolder ? path + u'/' : path, content);
        },
        limits, report);
    if (reachedFile) *reachedFile = result;
    return seen;
}

QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

}  // namespace

TEST(OfficeZip, ReadsStoredDeflatedAndFolderEntriesAfterJunk) {
    const QByteArray archive =
        QByteArray("junk bytes before the archive") + ziptest::build({
                                                          {"word/", {}, 0},
                                                          {"word/document.xml", "<w:document>body</w:document>"},
                                                          {"stored.bin", "0123456789", 0},
                                                          {"odd.bin", "kept as it stands", 12},
                                                      });
    bool reached = false;
    const auto seen = walk(archive, &reached);
    EXPECT_TRUE(reached);
    const QMap<QString, QByteArray> expected{{"word/", {}},
                                             {"word/document.xml", "<w:document>body</w:document>"},
                                             {"stored.bin", "0123456789"},
                                             {"odd.bin", "kept as it stands"}};
    EXPECT_EQ(seen, expected);
}

TEST(OfficeZip, WhatEndsTheWalkAndWhatCounts) {
    const QByteArray one = ziptest::build({{"a.txt", "first"}}, false);
    struct Case {
        const char* name;
        QByteArray archive;
        bool reached;
        QStringList paths;
        int damaged = 0;  // a cut archive is reported, whatever was read before the cut
    } cases[] = {
        {"empty", {}, false, {}},
        {"thirty bytes", QByteArray(30, 'P'), false, {}},
        {"folders only", ziptest::build({{"a/", {}, 0}, {"a/b/", {}, 0}}), false, {"a/", "a/b/"}},
        {"a header cut inside its name",
         one + QByteArray("PK\x03\x04", 4) + QByteArray(26, '\0').replace(22, 1, "\x50") + "short",
         true,
         {"a.txt"},
         1},
        {"data running past the end",
         one + ziptest::build({{"b.txt", "second entry"}}, false).chopped(4),
         true,
         {"a.txt"},
         1},
        {"the central directory",
         ziptest::build({{"a.txt", "first"}}) + ziptest::build({{"late.txt", "x"}}),
         true,
         {"a.txt"}},
        {"the same name twice", ziptest::build({{"a.txt", "first"}, {"a.txt", "second"}}), true, {"a.txt"}},
    };
    for (const Case& c : cases) {
        bool reached = true;
        office::ZipReport report;
        const auto seen = walk(c.archive, &reached, {}, &report);
        EXPECT_EQ(reached, c.reached) << c.name;
        EXPECT_EQ(seen.keys(), c.paths) << c.name;
        EXPECT_EQ(report.damaged, c.damaged) << c.name;
    }
    EXPECT_EQ(walk(ziptest::build({{"a.txt", "first"}, {"a.txt", "second"}})).value("a.txt"), "second");
}

TEST(OfficeZip, SafeEntryPaths) {
    const struct {
        QString name;
        std::optional<QString> path;
    } cases[] = {
        {"word/document.xml", "word/document.xml"},
        {"./a//b.xml", "a/b.xml"},
        {"sub/../ok.xml", "ok.xml"},
        {"../evil.xml", std::nullopt},
        {"sub/../../evil.xml", std::nullopt},
        {"/etc/evil.xml", std::nullopt},
        {"a\\..\\..\\evil.xml", std::nullopt},
        {"a\\b.xml", std::nullopt},
        {QStringLiteral("nul") + QChar(0) + QStringLiteral(".xml"), std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(office::safeEntryPath(c.name), c.path) << c.name.toStdString();
}

TEST(OfficeZip, HostileArchiveWritesNothingOutsideItsFolder) {
    QTemporaryDir outer;
    const QString destination = outer.filePath("read");
    ASSERT_TRUE(QDir().mkpath(destination));
    const QByteArray archive = ziptest::build({
        {"../escape.txt", "out"},
        {"sub/../../escape2.txt", "out"},
        {"/tmp/absolute-escape.txt", "out"},
        {"..\\escape3.txt", "out"},
        {QByteArray("nul\0.txt", 8), "out"},
        {"\xff\xfe.txt", "not UTF-8"},
        {"inside/ok.txt", "in"},
    });
    EXPECT_TRUE(office::unzipEntries(archive, destination));
    EXPECT_EQ(filesUnder(outer.path()), QStringList({"read", "read/inside", "read/inside/ok.txt"}));
    EXPECT_FALSE(QFile::exists("/tmp/absolute-escape.txt"));
}

TEST(OfficeZip, ExpandingKeepsNoPartOfASkippedEntry) {
    // Entries are written as they are decoded: one that turns out cut short or past a cap
    // is removed again, whatever of it was written, and the walk goes on.
    QByteArray text;
    for (int i = 0; i < 3000; ++i) text += QByteArray::number(i * 7919 % 10007) + ' ';
    const QByteArray deflated = ziptest::rawDeflate(text);
    QTemporaryDir folder;
    office::ZipReport report;
    EXPECT_TRUE(office::unzipEntries(ziptest::build({{"cut.xml", "x", 8, false, {}, deflated.left(deflated.size() / 2)},
                                                     {"a.xml", QByteArray(150000, 'a')},
                                                     {"total.xml", QByteArray(150000, 't')},
                                                     {"entry.xml", QByteArray(250000, 'e')},
                                                     {"b.xml", "after"}}),
                                     folder.path(), {200000, 250000}, &report));
    EXPECT_EQ(filesUnder(folder.path()), QStringList({"a.xml", "b.xml"}));
    QFile a(folder.filePath("a.xml"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), QByteArray(150000, 'a'));
    EXPECT_EQ(report.damaged, 1);
    EXPECT_EQ(report.tooLarge, 2);
}

TEST(OfficeZip, DataDescriptorEntriesTakeTheirSizesFromTheCentralDirectory) {
    const QList<Entry> entries{
        {"[Content_Types].xml", "<Types/>", 8, true},
        {"word/document.xml", QByteArray(5000, 'x'), 8, true},
        {"stored.txt", "stored with a descriptor", 0, true},
        {"after.txt", "after them"},
    };
    const QMap<QString, QByteArray> expected{{"[Content_Types].xml", "<Types/>"},
                                             {"word/document.xml", QByteArray(5000, 'x')},
                                             {"stored.txt", "stored with a descriptor"},
                                             {"after.txt", "after them"}};
    EXPECT_EQ(walk(ziptest::build(entries)), expected);
    // Junk before the archive moves every offset the directory states.
    EXPECT_EQ(walk("junk" + ziptest::build(entries)), expected);
    // Without a directory a deflated entry ends where its stream ends; a stored one cannot be placed.
    const auto seen = walk(ziptest::build(entries, false));
    EXPECT_EQ(seen.keys(), QStringList({"[Content_Types].xml", "word/document.xml"}));
    EXPECT_EQ(seen.value("word/document.xml"), QByteArray(5000, 'x'));
}

TEST(OfficeZip, SizeClaimsAndCaps) {
    // A header that claims 4 GiB is decoded to what the stream holds.
    EXPECT_EQ(walk(ziptest::build({{"claim.xml", "small", 8, false, 0xFFFFFFFFu}})).value("claim.xml"), "small");
    // A header that claims 0 bytes is decoded in full, not cut at four times its compressed length.
    EXPECT_EQ(walk(ziptest::build({{"zero.xml", QByteArray(100000, 'a'), 8, false, 0u}})).value("zero.xml").size(),
              100000);

    // An entry that inflates beyond the entry cap is skipped and not counted; the walk goes on.
    office::ZipLimits limits{1000, 2500};
    bool reached = true;
    auto seen = walk(ziptest::build({{"big.xml", QByteArray(1001, 'b')}}), &reached, limits);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_FALSE(reached);
    seen = walk(ziptest::build({{"big.bin", QByteArray(1001, 'b'), 0},
                                {"a.xml", QByteArray(1000, 'a')},
                                {"b.xml", QByteArray(1000, 'b')},
                                {"c.xml", QByteArray(1000, 'c')},
                                {"d.xml", QByteArray(500, 'd')}}),
                &reached, limits);
    // The whole is capped too: c.xml would pass 2500 bytes, the smaller d.xml still fits.
    EXPECT_EQ(seen.keys(), QStringList({"a.xml", "b.xml", "d.xml"}));
}

TEST(OfficeZip, AnInflationBombStaysBounded) {
    // 300 MiB of zeros in about 300 KiB: stopped at the 64 MiB entry cap.
    const qint64 size = qint64(300) << 20;
    const QByteArray archive = ziptest::build(
        {{"bomb.xml", {}, 8, false, quint32(size), ziptest::rawDeflateZeros(size)}, {"after.xml", "read"}});
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto seen = walk(archive);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(seen.keys(), QStringList({"after.xml"}));
    office::ZipReport report;
    walk(archive, nullptr, {}, &report);
    EXPECT_EQ(report.tooLarge, 1);
    // AddressSanitizer keeps freed blocks in quarantine: the peak says nothing there
    if (!ts::test::underAddressSanitizer()) {
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "kilobytes";
    }
}

TEST(OfficeZip, InflateRaw) {
    QByteArray text;
    for (int i = 0; i < 3000; ++i) text += QByteArray::number(i * 7919 % 10007) + ' ';
    const QByteArray deflated = ziptest::rawDeflate(text);
    EXPECT_EQ(office::inflateRaw(deflated, 1 << 20).data, text);
    EXPECT_EQ(office::inflateRaw(deflated, 1 << 20).consumed, deflated.size());
    // A stream cut short gives what came before the cut.
    const auto cut = office::inflateRaw(deflated.left(deflated.size() / 2), 1 << 20);
    ASSERT_TRUE(cut.data);
    EXPECT_TRUE(text.startsWith(*cut.data));
    EXPECT_FALSE(office::inflateRaw("\xff\xff\xff\xff not deflate", 1 << 20).data);
    EXPECT_TRUE(office::inflateRaw(deflated, 100).tooLarge);
    EXPECT_FALSE(cut.complete);
    EXPECT_TRUE(office::inflateRaw(deflated, 1 << 20).complete);
    // A damaged or cut deflated entry is skipped and reported, never handed over as its
    // stored bytes or as the part before the cut; the walk goes on.
    for (const QByteArray& stored : {QByteArray("\xff\xff\xff\xff garbage"), deflated.left(deflated.size() / 2)}) {
        office::ZipReport report;
        const auto seen =
            walk(ziptest::build({{"bad.xml", "x", 8, false, {}, stored}, {"after.xml", "read"}}), nullptr, {}, &report);
        EXPECT_EQ(seen.keys(), QStringList({"after.xml"}));
        EXPECT_EQ(report.damaged, 1);
        EXPECT_EQ(report.tooLarge, 0);
    }
}
