/*
 * Checks CareerDocumentStore against its file: when the file first appears, in what order
 * documents are read, and what happens to content that can't be decoded or a save that fails.
 * Input is written as plain JSON with writeRaw, the store loads it in its constructor, and
 * fileGenerated then adds a document and saves. A fresh store on the same path shows what really
 * reached the disk.
 */
#include "System/FileProtection/FileProtection.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Career/CareerDocuments.h"
#include "Tessaly/Platform/TSAppLogger.h"
#include "tests/Career/CareerFixture.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using career_test::readRaw;
using career_test::writeRaw;

namespace {

QString documentsFile() { return QDir(ts::test::homeFolder()).filePath(QStringLiteral("Career/documents.json")); }

// One stored document; `extra` is spliced into the object.
QByteArray documentJSON(const QString& title, double modified, const QByteArray& kind = "AI Generated",
                        const QByteArray& extra = R"(,"targetRole":"")") {
    // The splice has to bring its own leading comma. The default supplies targetRole, so a caller
    // passing other fields must repeat it, and passing an empty one yields a document without that
    // required key.
    return QByteArray(R"({"id":")") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8() +
           R"(","title":")" + title.toUtf8() + R"(","kind":")" + kind + R"(","body":"b",)" +
           R"("createdAt":0,"modifiedAt":)" + QByteArray::number(modified) + extra + "}";
}

// Keeps the store's order, so comparing the titles checks the sorting too.
QStringList titles(const CareerDocumentStore& store) {
    QStringList out;
    for (const CareerDocument& d : store.documents()) out << d.title;
    return out;
}

}  // namespace

TEST(CareerDocuments, NoFileUntilTheFirstSaveWhichSealsIt) {
    career_test::Protection p;
    CareerDocumentStore store(documentsFile(), p.protection);
    EXPECT_TRUE(store.documents().isEmpty());
    // Loading does not even create the folder; that is left to the first save.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(documentsFile()).absolutePath()));
    store.fileGenerated(QStringLiteral("Plan"), QString(), QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(ts::FileProtection::isSealed(readRaw(documentsFile())));
    CareerDocumentStore reread(documentsFile(), p.protection);
    // The second argument of fileGenerated is the title. An empty one reads back as "Untitled
    // Resume", whereas one made of blanks stays as it is, as the next test shows.
    EXPECT_EQ(titles(reread), QStringList{QStringLiteral("Untitled Resume")});
}

TEST(CareerDocuments, APlainFileIsReadNewestFirstAndFiledTextGoesInFront) {
    career_test::Protection p;
    // Written in the order nine, eleven, ten, so that neither the file's order nor its reverse
    // gives the expected result. The times are seconds: 9 * 3600 = 32400.
    writeRaw(documentsFile(), "[" + documentJSON(QStringLiteral("Nine"), 9 * 3600) + "," +
                                  documentJSON(QStringLiteral("Eleven"), 11 * 3600, "My Resume",
                                               R"(,"targetRole":"","styleID":"s","sourceFileName":null)") +
                                  "," + documentJSON(QStringLiteral("Ten"), 10 * 3600, "Imported") + "]");
    CareerDocumentStore store(documentsFile(), p.protection);
    EXPECT_EQ(titles(store), (QStringList{QStringLiteral("Eleven"), QStringLiteral("Ten"), QStringLiteral("Nine")}));
    EXPECT_EQ(store.documents()[0].styleID, QStringLiteral("s"));
    // An explicit null reads as absent, just like the missing key of the other two documents.
    EXPECT_FALSE(store.documents()[0].sourceFileName);

    // One hour into 2001 is 3600 on the file's scale, below the 32400 of "Nine", so this document
    // is older than all three already stored.
    const QDateTime early(QDate(2001, 1, 1), QTime(1, 0), Qt::UTC);
    store.fileGenerated(QStringLiteral("Plan"), QStringLiteral("  "), early);
    EXPECT_EQ(store.documents()[0].title, QStringLiteral("  "));  // in memory: filed in front, not trimmed
    EXPECT_EQ(store.documents()[0].kind, CareerDocumentKind::generated);
    // The file was plain until now; the first save after loading it seals it.
    EXPECT_TRUE(ts::FileProtection::isSealed(readRaw(documentsFile())));
    // Loading sorts again: the filed one is the oldest.
    EXPECT_EQ(titles(CareerDocumentStore(documentsFile(), p.protection)).last(), QStringLiteral("  "));
}

TEST(CareerDocuments, UndecodableFilesAreKeptAsideAndFailedSavesLogged) {
    career_test::Protection p;
    QStringList lines;
    TSAppLogger::setSinkForTesting([&](TSAppLogger::Level, const QString& line) { lines << line; });
    // Three ways to fail: a kind the store doesn't know, a required key left out, and text that
    // doesn't parse.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"unknown kind", "[" + documentJSON(QStringLiteral("Letter"), 0, "Letter") + "]"},
        {"no targetRole", "[" + documentJSON(QStringLiteral("Role"), 0, "Imported", "") + "]"},
        {"not JSON", "{"},
    };
    for (const auto& c : cases) {
        QFile::remove(documentsFile() + QStringLiteral(".unreadable"));
        writeRaw(documentsFile(), c.bytes);
        CareerDocumentStore store(documentsFile(), p.protection);
        EXPECT_TRUE(store.documents().isEmpty()) << c.name;
        // Filing right after the failed load overwrites the file, which is the moment the old
        // bytes would be lost without the copy.
        store.fileGenerated(QStringLiteral("x"), QStringLiteral("t"), QDateTime::currentDateTimeUtc());
        EXPECT_EQ(readRaw(documentsFile() + QStringLiteral(".unreadable")), c.bytes) << c.name;
        // The new file decodes and holds just the document filed above; nothing of the unreadable
        // one is mixed in.
        EXPECT_EQ(CareerDocumentStore(documentsFile(), p.protection).documents().size(), 1) << c.name;
    }

    // A plain file where the folder should be.
    const QString blocked = QDir(ts::test::homeFolder()).filePath(QStringLiteral("Career2"));
    // The rounds above have already made Career a folder, so the blocked path needs another name.
    writeRaw(blocked, "file");
    // Drops what the unreadable files may have logged, so the last line can only stem from the
    // save below.
    lines.clear();
    CareerDocumentStore store(QDir(blocked).filePath(QStringLiteral("documents.json")), p.protection);
    store.fileGenerated(QStringLiteral("x"), QStringLiteral("t"), QDateTime::currentDateTimeUtc());
    EXPECT_EQ(store.documents().size(), 1);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().contains(QStringLiteral("[career] CareerDocumentStore save failed: ")))
        << lines.last().toStdString();
    TSAppLogger::setSinkForTesting({});
}
