// The work PDF store: scanning "Work Documents" and "Captures", importing PDFs from
// outside under clean unique names, and page counts as Poppler's own tool reads them.
#include "Tessaly/Documents/WorkDocumentStore.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace work_document_tests {

struct WorkDocumentStoreTest : ::testing::Test {
    QDir home{ts::test::homeFolder()};
    // Uses home, so it must stay declared after it: members are initialised in order of
    // declaration.
    QString root = home.filePath(QStringLiteral("root"));

    QString makePdf(const QString& path, int pages) {
        EXPECT_TRUE(ts::test::makeGhostscriptPdf(path, pages)) << path.toStdString();
        return path;
    }
    // Creates the parent folders first, because opening a file for writing does not make them.
    QString writeText(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The tests build their PDFs with Ghostscript, so a missing gs is reported here, before
    // makePdf can fail in the middle of a test.
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty()) TS_PEER_MISSING("Ghostscript (gs)");
    }
};

TEST_F(WorkDocumentStoreTest, ImportsTakeCleanUniqueNamesWithALowerCasePdfExtension) {
    WorkDocumentStore store(root);
    // Nothing in the test has made this folder; constructing the store does.
    EXPECT_TRUE(QFileInfo(store.folder()).isDir());
    EXPECT_TRUE(store.documents().isEmpty()) << "no Captures folder is no error";
    EXPECT_FALSE(store.error());

    // The order matters: the second Report becomes "Report 2.pdf" only because the first is
    // already stored. A name that is blank once trimmed becomes "Document", a colon becomes a
    // hyphen, and ".PDF" is written as ".pdf".
    const struct {
        QString source;
        QString stored;
    } cases[] = {
        {QStringLiteral("a/Report.pdf"), QStringLiteral("Report.pdf")},
        {QStringLiteral("b/Report.pdf"), QStringLiteral("Report 2.pdf")},
        {QStringLiteral("Plan.PDF"), QStringLiteral("Plan.pdf")},
        {QStringLiteral("   .pdf"), QStringLiteral("Document.pdf")},
        {QStringLiteral("Q3: Plan.pdf"), QStringLiteral("Q3- Plan.pdf")},
    };
    for (const auto& c : cases) {
        // The subfolders a and b let two different sources share one file name.
        const QString source = makePdf(home.filePath(QStringLiteral("outside/") + c.source), 2);
        const auto document = store.importDocument(source);
        ASSERT_TRUE(document) << c.source.toStdString();
        EXPECT_EQ(document->url, QDir(store.folder()).filePath(c.stored));
        EXPECT_EQ(document->pageCount, 2);
        EXPECT_TRUE(QFileInfo::exists(source)) << "the source stays";
    }
    // A file already in the folder is copied again under the next name.
    const auto again = store.importDocument(QDir(store.folder()).filePath(QStringLiteral("Plan.pdf")));
    ASSERT_TRUE(again);
    // The file collides with itself: "Plan.pdf" is taken, so the copy gets the number 2.
    EXPECT_EQ(QFileInfo(again->url).fileName(), QStringLiteral("Plan 2.pdf"));
    // Five from the table and the one copied again.
    EXPECT_EQ(store.documents().size(), 6);
    EXPECT_FALSE(store.error());
}

TEST_F(WorkDocumentStoreTest, RefusedImportsWriteNothingAndTheErrorStaysAfterASuccess) {
    WorkDocumentStore store(root);
    // The name ends in .pdf but the content does not fit, so the refusal must come from reading
    // the bytes.
    const QString fake = writeText(home.filePath(QStringLiteral("fake.pdf")), "just some text, not a PDF");
    EXPECT_FALSE(store.importDocument(fake));
    ASSERT_TRUE(store.error());
    // Only the start is fixed: the message names the file without its folder, and the reason after
    // the colon is left open.
    EXPECT_TRUE(store.error()->startsWith(QStringLiteral("Couldn't import fake.pdf: ")))
        << store.error()->toStdString();
    // Hidden entries are included, so a leftover temporary file with a leading dot would be
    // noticed too.
    EXPECT_TRUE(QDir(store.folder()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    EXPECT_FALSE(store.importDocument(home.filePath(QStringLiteral("missing.pdf"))));
    // Kept as a copy to compare with after the next import. It also shows that a later failure
    // replaces the earlier message.
    const QString failure = *store.error();
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Couldn't import missing.pdf: ")));

    EXPECT_TRUE(store.importDocument(makePdf(home.filePath(QStringLiteral("ok.pdf")), 1)));
    // A successful import does not clear the error, so a set error does not mean that the latest
    // import failed.
    EXPECT_EQ(store.error(), failure);

    // The folder removed behind the store's back: the write fails and is reported.
    QDir(store.folder()).removeRecursively();
    // The same source was imported a moment ago, so the failure can only come from the missing
    // target folder, which an import does not create again.
    EXPECT_FALSE(store.importDocument(home.filePath(QStringLiteral("ok.pdf"))));
    EXPECT_TRUE(store.error()->startsWith(QStringLiteral("Couldn't import ok.pdf: ")));
}

TEST_F(WorkDocumentStoreTest, ScanListsPdfsOfBothFoldersNewestFirstWithPdfinfoPageCounts) {
    // The paths are put together by hand because the files must exist before the store is built:
    // its constructor does the scan.
    const QDir work(QDir(root).filePath(QStringLiteral("Work Documents")));
    const QDir captures(QDir(root).filePath(QStringLiteral("Captures")));
    makePdf(work.filePath(QStringLiteral("three.pdf")), 3);
    makePdf(work.filePath(QStringLiteral("UPPER.PDF")), 5);
    // The scan goes by extension, not content. This real PDF is left out, while broken.pdf below
    // is listed with a page count of 0.
    makePdf(work.filePath(QStringLiteral("no extension")), 1);
    writeText(work.filePath(QStringLiteral("broken.pdf")), "not a pdf");
    makePdf(captures.filePath(QStringLiteral("scan.pdf")), 1);
    QFile old(work.filePath(QStringLiteral("three.pdf")));
    // ReadWrite keeps the content; WriteOnly would empty the PDF. The file has to be open for its
    // time to be set.
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    // Two days back makes this one clearly the oldest. The others are written moments apart, so
    // only the last place is checked.
    old.setFileTime(QDateTime::currentDateTimeUtc().addDays(-2), QFileDevice::FileModificationTime);
    old.close();

    WorkDocumentStore store(root);
    QStringList names;
    for (const WorkDocument& document : store.documents()) names << document.name;
    // Three, UPPER, broken and scan. Stops the test here on a wrong count, so last() is not called
    // on an empty list.
    ASSERT_EQ(names.size(), 4) << names.join(u',').toStdString();
    EXPECT_EQ(names.last(), QStringLiteral("three"));
    EXPECT_FALSE(names.contains(QStringLiteral("no extension")));

    for (const WorkDocument& document : store.documents()) {
        if (document.name == u"broken") {
            EXPECT_EQ(document.pageCount, 0);
            continue;
        }
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {document.url});
        // Also false when pdfinfo cannot be started, so a missing tool fails the test here.
        ASSERT_TRUE(info.waitForFinished(10000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        // Takes the text between "Pages:" and the end of that line, then trims it: "Pages:   3"
        // gives "3".
        const QString pages = out.section(QStringLiteral("Pages:"), 1).section(u'\n', 0, 0).trimmed();
        EXPECT_EQ(QString::number(document.pageCount), pages) << document.url.toStdString();
        EXPECT_EQ(document.size, QFileInfo(document.url).size());
    }
    // Imports never write into Captures.
    ASSERT_TRUE(store.importDocument(captures.filePath(QStringLiteral("scan.pdf"))));
    // The source in Captures stays the only file there; the copy goes to the work folder under the
    // same name.
    EXPECT_EQ(captures.entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(work.exists(QStringLiteral("scan.pdf")));
}

}  // namespace work_document_tests
