#include "System/Paths/Paths.h"
#include "Tessaly/Career/CareerDocuments.h"
#include "Tessaly/Platform/TSAppLogger.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QString documentsFile() { return QDir(ts::test::homeFolder()).filePath(QStringLiteral("Career/documents.json")); }

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// One stored document; `extra` is spliced into the object.
QByteArray documentJSON(const QString& title, double modified, const QByteArray& kind = "AI Generated",
                        const QByteArray& extra = {}) {
    return QByteArray(R"({"id":")") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8() +
           R"(","title":")" + title.toUtf8() + R"(","kind":")" + kind + R"(","body":"b","targetRole":"",)" +
           R"("createdAt":0,"modifiedAt":)" + QByteArray::number(modified) + extra + "}";
}

}  // namespace

TEST(CareerDocuments, LoadNewestFirstAndFileGeneratedTextInFront) {
    write(documentsFile(), "[" + documentJSON(QStringLiteral("Nine"), 9 * 3600) + "," +
                               documentJSON(QStringLiteral("Eleven"), 11 * 3600, "My Resume", R"(,"styleID":"s")") +
                               "," + documentJSON(QStringLiteral("Ten"), 10 * 3600, "Imported") + "]");
    CareerDocumentStore store(documentsFile());
    QStringList titles;
    for (const CareerDocument& d : store.documents()) titles << d.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Eleven"), QStringLiteral("Ten"), QStringLiteral("Nine")}));
    EXPECT_EQ(store.documents()[0].styleID, QStringLiteral("s"));
    EXPECT_FALSE(store.documents()[0].sourceFileName);

    const QDateTime early(QDate(2001, 1, 1), QTime(1, 0), Qt::UTC);
    store.fileGenerated(QStringLiteral("Plan"), QStringLiteral("  "), early);
    store.fileGenerated(QStringLiteral("Brief"), QString(), early);
    CareerDocumentStore reread(documentsFile());
    ASSERT_EQ(reread.documents().size(), 5);
    // Loading sorts again: the two filed ones are the oldest, equal times keep the file's order.
    EXPECT_EQ(reread.documents()[3].title, QStringLiteral("Untitled Resume"));
    EXPECT_EQ(reread.documents()[4].title, QStringLiteral("  "));
    EXPECT_EQ(store.documents()[0].title, QStringLiteral("Untitled Resume"));  // in memory: filed in front
    EXPECT_EQ(store.documents()[0].kind, CareerDocumentKind::generated);
}

TEST(CareerDocuments, AnUnreadableFileIsKeptAsideAndAFailedSaveIsLogged) {
    QStringList lines;
    TSAppLogger::setSinkForTesting([&](TSAppLogger::Level, const QString& line) { lines << line; });
    const QByteArray unknownKind = "[" + documentJSON(QStringLiteral("Letter"), 0, "Letter") + "]";
    write(documentsFile(), unknownKind);
    {
        CareerDocumentStore store(documentsFile());
        EXPECT_TRUE(store.documents().isEmpty());
        store.fileGenerated(QStringLiteral("x"), QStringLiteral("t"), QDateTime::currentDateTimeUtc());
    }
    QFile aside(documentsFile() + QStringLiteral(".unreadable"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), unknownKind);
    EXPECT_EQ(CareerDocumentStore(documentsFile()).documents().size(), 1);

    // A plain file where the folder should be.
    const QString blocked = QDir(ts::test::homeFolder()).filePath(QStringLiteral("blocked"));
    write(blocked, "file");
    CareerDocumentStore store(QDir(blocked).filePath(QStringLiteral("documents.json")));
    store.fileGenerated(QStringLiteral("x"), QStringLiteral("t"), QDateTime::currentDateTimeUtc());
    EXPECT_EQ(store.documents().size(), 1);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().contains(QStringLiteral("CareerDocumentStore save failed: ")));
    TSAppLogger::setSinkForTesting({});
}
