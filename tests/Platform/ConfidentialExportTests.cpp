// Stamping and protecting shared PDFs, checked with independent tools (Ghostscript
// makes the input, poppler-utils and qpdf read the output), the export files, and the
// small helpers of the same unit.
#include "System/Foundation/Formatters.h"
#include "System/Keychain/Keychain.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/ConfidentialExport.h"
#include "Tessaly/Platform/LibraryFolders.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <sys/stat.h>

namespace {

// exitCode stays -1 unless the tool came to a normal end, so a tool that didn't start, hung or
// crashed can't be taken for one of the statuses the tests expect (0, 2 or 3).
struct ToolRun {
    int exitCode = -1;
    QString output;
};

// Blocks for up to 60 seconds. waitForFinished also returns false when the program could not be
// started, so both cases give the default run: -1 and no output.
ToolRun runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Warnings on standard error stay out of the output, which the tests compare as text.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForFinished(60000)) return run;
    // QProcess::exitCode() has a meaning only after a normal exit, so a crash is mapped to -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

// The tools come from scripts/deps; under CI a missing one fails the test.
#define REQUIRE_TOOLS(...)                                                                                   \
    for (const char* tool : {__VA_ARGS__}) {                                                                 \
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {                           \
            if (qEnvironmentVariable("CI") == u"true") FAIL() << tool << " is not installed (scripts/deps)"; \
            GTEST_SKIP() << tool << " is not installed (scripts/deps)";                                      \
        }                                                                                                    \
    }

// A file that can't be opened gives the same empty array as an empty file; compare with non-empty
// bytes where it matters that the file exists.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mask keeps the permission bits and drops the file type. stat follows links, and a failure
// gives 0, which matches neither 0700 nor 0600.
unsigned unixMode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// ASSERT_TRUE contains a bare return, so this helper has to return void. A failed write ends the
// helper but not the calling test, which runs on marked as failed.
void writeBytes(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(ts::paths::writeFileAtomically(path, bytes));
}

// SetUp gives each test an in-memory keychain, so stored passwords stay out of the user's keyring.
// The fixture itself renews nothing else: preferences() is the process-wide instance from which
// the code under test takes its switches.
class ConfidentialExportTest : public testing::Test {
protected:
    void SetUp() override { ts::Keychain::useInMemoryForTesting(); }

    // Joins the path and creates nothing.
    QString homePath(const QString& name) const { return QDir(ts::test::homeFolder()).filePath(name); }
    ts::Preferences& preferences() { return ts::Preferences::standard(); }

    // Three pages made by Ghostscript: Letter, A4 landscape and a page turned by 90°.
    QByteArray ghostscriptPDF() {
        const QString out = homePath(QStringLiteral("three-pages.pdf"));
        // Without -dNOPAUSE Ghostscript would wait for a key after a page, and without -dBATCH it
        // would stay at its prompt after the last one, until runTool gives up.
        const ToolRun run =
            runTool(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                                           QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-sOutputFile=") + out,
                                           QStringLiteral(TESSALY_TEST_DATA "/three-pages.ps")});
        // EXPECT rather than ASSERT, because a function that returns a value can't use ASSERT.
        // After a failure the caller goes on with whatever bytes are at that path.
        EXPECT_EQ(run.exitCode, 0);
        return fileBytes(out);
    }
    // name may hold a folder, as in "My Files/Report.PDF". Nothing here creates it, so that is
    // left to writeFileAtomically.
    QString saved(const QByteArray& bytes, const QString& name) {
        const QString path = homePath(name);
        writeBytes(path, bytes);
        return path;
    }
    // "Page N size: ..." and "Page N rot: ..." lines of pdfinfo.
    static QStringList pageGeometry(const QString& path, const QString& password = {}) {
        // A page range makes pdfinfo print the size and rotation page by page. It cuts a last page
        // beyond the end down to the page count, so 99 covers the whole test document.
        QStringList arguments{QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("99")};
        if (!password.isEmpty()) arguments << QStringLiteral("-upw") << password;
        const ToolRun run = runTool(QStringLiteral("pdfinfo"), arguments << path);
        EXPECT_EQ(run.exitCode, 0);
        // Keeps lines such as "Page    1 size: 612 x 792 pts" and drops "Pages: 3" as well as the
        // producer and the dates, which may differ between an original and its copy.
        return run.output.split(u'\n').filter(QRegularExpression(QStringLiteral("^Page +\\d+ (size|rot)")));
    }
    // In content order (-raw): the stamp runs diagonally, which the layout analysis of
    // the default mode splits into letters.
    static QString pageText(const QString& path, int page, const QString& password = {}) {
        QStringList arguments{QStringLiteral("-raw"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                              QString::number(page)};
        if (!password.isEmpty()) arguments << QStringLiteral("-upw") << password;
        // The final "-" sends the text to standard output, where runTool collects it, instead of
        // to a file beside the PDF.
        const ToolRun run = runTool(QStringLiteral("pdftotext"), arguments << path << QStringLiteral("-"));
        EXPECT_EQ(run.exitCode, 0);
        // Line breaks and runs of spaces become single spaces, so a phrase that the tool breaks
        // over two lines is still found by contains().
        return run.output.simplified();
    }
    // qpdf --requires-password: 0 when a password is needed, 2 when not encrypted, 3 when
    // encrypted but it opens without one.
    static int requiresPassword(const QString& path) {
        return runTool(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), path}).exitCode;
    }
    // result() waits for the save to finish, so the code under test finds the item at once.
    // Service and account are those under which exportPDFPassword() looks it up.
    void storePassword(const QString& password) {
        ASSERT_TRUE(ts::Keychain::standard()
                        .saveAsync(ts::bundleIdentifier(), kExportPasswordAccount, password.toUtf8())
                        .result()
                        .ok());
    }
};

// A fixed text, so the stamped pages can be searched for it whatever the time of the run. The dot
// is not ASCII: finding it in the output of pdftotext also shows that the footer's characters map
// back to Unicode.
const QString kFooter = QStringLiteral("Exported from Tessaly on Mar 4, 2026, 9:41 AM · Confidential");

TEST_F(ConfidentialExportTest, StampedCopyKeepsEveryPageSizeAndTextAndAddsStampAndFooter) {
    REQUIRE_TOOLS("gs", "pdfinfo", "pdftotext");
    const QString original = saved(ghostscriptPDF(), QStringLiteral("original.pdf"));
    const auto stamped = watermarkPDF(fileBytes(original), kFooter);
    ASSERT_TRUE(stamped);
    const QString copy = saved(*stamped, QStringLiteral("stamped.pdf"));

    EXPECT_EQ(pageGeometry(copy), pageGeometry(original));
    // Three pages with a size line and a rotation line each. This also keeps the comparison above
    // from passing with two empty lists.
    EXPECT_EQ(pageGeometry(copy).size(), 6);
    const QStringList ownText{QStringLiteral("Quarterly plan for the orchard"),
                              QStringLiteral("Second page in landscape"), QStringLiteral("Third page turned")};
    for (int page = 1; page <= 3; ++page) {
        // pdftotext counts pages from 1 and the list from 0, hence page - 1 below.
        const QString text = pageText(copy, page);
        EXPECT_TRUE(text.contains(ownText[page - 1])) << text.toStdString();
        EXPECT_TRUE(text.contains(kWatermarkText)) << text.toStdString();
        EXPECT_TRUE(text.contains(kFooter)) << text.toStdString();
    }
}

TEST_F(ConfidentialExportTest, ProtectedCopyOpensOnlyWithItsPasswordAndProtectedInputIsLeftAlone) {
    REQUIRE_TOOLS("gs", "qpdf", "pdftotext");
    const QByteArray original = ghostscriptPDF();
    const auto encrypted = encryptPDF(original, QStringLiteral("Zwölf Äpfel"));
    ASSERT_TRUE(encrypted);
    const QString copy = saved(*encrypted, QStringLiteral("protected.pdf"));
    EXPECT_EQ(requiresPassword(copy), 0);
    // The right letters in the wrong case must not open the file, "Ä" included. REQUIRE_TOOLS has
    // found pdftotext, so the non-zero status isn't that of an absent program.
    EXPECT_NE(runTool(QStringLiteral("pdftotext"),
                      {QStringLiteral("-upw"), QStringLiteral("zwölf äpfel"), copy, QStringLiteral("-")})
                  .exitCode,
              0);
    EXPECT_TRUE(pageText(copy, 1, QStringLiteral("Zwölf Äpfel")).contains(QStringLiteral("Quarterly plan")));
    const ToolRun show = runTool(QStringLiteral("qpdf"),
                                 {QStringLiteral("--password=Zwölf Äpfel"), QStringLiteral("--show-encryption"), copy});
    // Revision 6 with AESv3 is the 256-bit AES encryption of PDF 2.0.
    EXPECT_TRUE(show.output.contains(QStringLiteral("R = 6"))) << show.output.toStdString();
    EXPECT_TRUE(show.output.contains(QStringLiteral("AESv3"))) << show.output.toStdString();

    // Already protected: neither encrypted again nor stamped.
    EXPECT_FALSE(encryptPDF(*encrypted, QStringLiteral("other")));
    EXPECT_FALSE(watermarkPDF(*encrypted, kFooter));
    // Not a PDF, or empty.
    EXPECT_FALSE(encryptPDF(QByteArrayLiteral("%PDF-1.7 but nothing else"), QStringLiteral("pw")));
    EXPECT_FALSE(watermarkPDF(QByteArray(), kFooter));
}

TEST_F(ConfidentialExportTest, PDFWithOnlyAnOwnerPasswordIsStampedAndKeepsItsRestrictions) {
    REQUIRE_TOOLS("gs", "qpdf", "pdftotext");
    const QString original = saved(ghostscriptPDF(), QStringLiteral("original.pdf"));
    const QString restricted = homePath(QStringLiteral("restricted.pdf"));
    // qpdf takes the user password, the owner password and the key length in this order, then
    // options up to "--". It exits with 3 when it succeeded with warnings; --warning-exit-0 makes
    // that 0, so a warning about the input doesn't end the test.
    ASSERT_EQ(
        runTool(QStringLiteral("qpdf"), {QStringLiteral("--warning-exit-0"), QStringLiteral("--encrypt"), QString(),
                                         QStringLiteral("owner-secret"), QStringLiteral("256"),
                                         QStringLiteral("--extract=n"), QStringLiteral("--"), original, restricted})
            .exitCode,
        0);
    // Encryption alone is no reason to refuse: this file opens without a password, unlike the
    // protected copy in the test above, for which watermarkPDF gives nothing.
    const auto stamped = watermarkPDF(fileBytes(restricted), kFooter);
    ASSERT_TRUE(stamped);
    const QString copy = saved(*stamped, QStringLiteral("stamped.pdf"));
    // A stamped copy that had lost its encryption, and the restrictions with it, would give 2
    // here.
    EXPECT_EQ(requiresPassword(copy), 3);
    const ToolRun show = runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), copy});
    EXPECT_TRUE(show.output.contains(QStringLiteral("extract for any purpose: not allowed")))
        << show.output.toStdString();
    EXPECT_TRUE(pageText(copy, 2).contains(kWatermarkText));
}

TEST_F(ConfidentialExportTest, ProtectPDFFollowsBothSwitchesAndThePassword) {
    REQUIRE_TOOLS("gs", "qpdf", "pdftotext");
    const QByteArray original = ghostscriptPDF();
    // The first three fields are the setup, the last two what must have been done to the PDF. The
    // row {false, true, true, false, true} reads: stamping off, encryption on, a password stored;
    // the result is not stamped but encrypted.
    struct Case {
        bool watermark;
        bool encrypt;
        bool password;
        bool stamped;
        bool encrypted;
    };
    const Case cases[] = {
        {false, false, true, false, false}, {true, false, true, true, false},
        {false, true, false, false, false},  // no password stored: nothing to encrypt with
        {false, true, true, false, true},   {true, true, true, true, true},
    };
    for (const Case& c : cases) {
        // testing::Message writes a bool as a word, so a failure in the fourth row is marked
        // "falsetruetrue".
        const auto trace = testing::Message() << c.watermark << c.encrypt << c.password;
        SCOPED_TRACE(trace);
        preferences().set(kWatermarkExportsKey, c.watermark);
        preferences().set(kEncryptExportsKey, c.encrypt);
        // Starts with an empty keychain again. The first two rows store a password, and with it
        // still there the third row would be encrypted.
        ts::Keychain::useInMemoryForTesting();
        if (c.password) storePassword(QStringLiteral("orchard-key"));
        const QByteArray result = protectPDF(original);
        // With nothing to do the very same bytes must come back, not a PDF that was parsed and
        // written anew.
        if (!c.stamped && !c.encrypted) {
            EXPECT_EQ(result, original);
            continue;
        }
        const QString path = saved(result, QStringLiteral("result.pdf"));
        EXPECT_EQ(requiresPassword(path), c.encrypted ? 0 : 2);
        // For a result that isn't encrypted the password stays empty, and pageText then leaves out
        // -upw.
        const QString text = pageText(path, 1, c.encrypted ? QStringLiteral("orchard-key") : QString());
        // Compared in both directions, so a stamp on a PDF that should have none fails as well.
        EXPECT_EQ(text.contains(kWatermarkText), c.stamped) << text.toStdString();
    }
}

TEST_F(ConfidentialExportTest, SharedFilesGoOutAsCopiesInThePrivateExportsFolder) {
    REQUIRE_TOOLS("gs", "qpdf");
    const QByteArray original = ghostscriptPDF();
    // The upper-case ending must still count as a PDF. The export then replaces it: "Report.PDF"
    // goes out as "Report.pdf", not as "Report.PDF.pdf".
    const QString userFile = saved(original, QStringLiteral("My Files/Report.PDF"));
    const QUrl userUrl = QUrl::fromLocalFile(userFile);

    // Both switches off, or encryption without a password: the user's file itself.
    EXPECT_EQ(protectShareItem(userUrl).toUrl(), userUrl);
    preferences().set(kEncryptExportsKey, true);
    EXPECT_EQ(protectShareItem(userUrl).toUrl(), userUrl);

    storePassword(QStringLiteral("orchard-key"));
    const QUrl shared = protectShareItem(userUrl).toUrl();
    EXPECT_EQ(shared.toLocalFile(), QDir(exportsFolder()).filePath(QStringLiteral("Report.pdf")));
    EXPECT_EQ(requiresPassword(shared.toLocalFile()), 0);
    // The protection works on a copy; the user's own file must keep its bytes.
    EXPECT_EQ(fileBytes(userFile), original);
    // Other accounts on the machine can neither list the folder nor read the copy in it.
    EXPECT_EQ(unixMode(exportsFolder()), 0700);
    EXPECT_EQ(unixMode(shared.toLocalFile()), 0600);

    // A ".pdf" that is no PDF, a missing file and a web address are shared as they are.
    const QUrl fake = QUrl::fromLocalFile(saved("not a pdf", QStringLiteral("fake.pdf")));
    // Encryption is still on and the password stored, so here it is the item itself, not the
    // settings, that leaves it unchanged.
    EXPECT_EQ(protectShareItem(fake).toUrl(), fake);
    const QUrl missing = QUrl::fromLocalFile(homePath(QStringLiteral("gone.pdf")));
    EXPECT_EQ(protectShareItem(missing).toUrl(), missing);
    const QUrl web(QStringLiteral("https://example.com/report.pdf"));
    // The path ends in ".pdf", but the address names no local file that could be copied.
    EXPECT_EQ(protectShareItem(web).toUrl(), web);

    cleanExportsFolder();
    EXPECT_FALSE(QFileInfo::exists(exportsFolder()));
    cleanExportsFolder();  // nothing there: no harm
}

TEST_F(ConfidentialExportTest, ExportNamesAreCleanedAndEndInPdf) {
    // name is the title given to writeExport, file the name on disk. In "Q3: plan/draft" the colon
    // and the slash become hyphens and the space stays; a blank title falls back to "Tessaly
    // Export". An ending counts only in lower case: "scan.pdf" stays as it is, while "scan.PDF"
    // gets a second one.
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"Report", "Report.pdf"},     {"Q3: plan/draft", "Q3- plan-draft.pdf"},
        {"  ", "Tessaly Export.pdf"}, {"scan.pdf", "scan.pdf"},
        {"scan.PDF", "scan.PDF.pdf"},
    };
    for (const auto& c : cases) {
        const QString path = writeExport("%PDF-1.4", QString::fromUtf8(c.name));
        EXPECT_EQ(QFileInfo(path).fileName(), QString::fromUtf8(c.file));
        EXPECT_EQ(QFileInfo(path).absolutePath(), exportsFolder());
    }
    // A later export of the same name replaces the earlier one.
    writeExport("%PDF-second", QStringLiteral("Report"));
    // Unlike the copies in the library, an export gets no number to keep it apart from an earlier
    // one.
    EXPECT_EQ(fileBytes(QDir(exportsFolder()).filePath(QStringLiteral("Report.pdf"))), QByteArray("%PDF-second"));
}

TEST_F(ConfidentialExportTest, ExportsFolderThatIsALinkIsNotWrittenThrough) {
    const QString elsewhere = homePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // QFile::link makes no folders, so the one that is to hold the link must be there first.
    ASSERT_TRUE(ts::paths::ensurePrivateFolder(ts::paths::temporaryFolder()));
    // The target comes first and the link second: the path of the exports folder now leads to
    // "elsewhere".
    ASSERT_TRUE(QFile::link(elsewhere, exportsFolder()));
    EXPECT_THROW(writeExport("%PDF-1.4", QStringLiteral("Report")), ts::UserFacingError);
    // The refusal has to come before the write; a check afterwards would already have left the
    // file in the link's target.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    // Sharing goes on with the data itself.
    EXPECT_EQ(protectShareItem(QByteArray("%PDF-1.4")).toByteArray(), QByteArray("%PDF-1.4"));
}

TEST_F(ConfidentialExportTest, SharedPDFDataLeavesALibraryCopyAndGoesOutAsTheExportFile) {
    const QString generated = libraryFolderPath(CorvaneFolder::generated);
    // The plain name is taken in advance, so the library copy has to become "Export 2.pdf".
    writeBytes(QDir(generated).filePath(QStringLiteral("Export.pdf")), "earlier");
    const QByteArray data("%PDF-1.4 not a real document");
    // One call leaves two files: the copy in the library, and the export whose URL is returned.
    // Beginning like a PDF is enough for this, though the data is no valid document.
    const QUrl shared = protectShareItem(data).toUrl();
    EXPECT_EQ(shared.toLocalFile(), QDir(exportsFolder()).filePath(QStringLiteral("Tessaly Export.pdf")));
    EXPECT_EQ(fileBytes(shared.toLocalFile()), data);  // both switches off: the bytes unchanged
    EXPECT_EQ(fileBytes(QDir(generated).filePath(QStringLiteral("Export 2.pdf"))), data);
    // Other data and other items are left alone; the list keeps its order.
    const QVariantList items = protectShareItems({QByteArray("PK\3\4"), 42, QString()});
    // The bytes are how a ZIP file begins, so they are data without the mark of a PDF.
    EXPECT_EQ(items, (QVariantList{QByteArray("PK\3\4"), 42, QString()}));
}

TEST_F(ConfidentialExportTest, SharedTextGetsTheFooterOnlyWithStampingOn) {
    EXPECT_EQ(protectShareItem(QStringLiteral("Notes")).toString(), QStringLiteral("Notes"));
    preferences().set(kWatermarkExportsKey, true);
    const QString text = protectShareItem(QStringLiteral("Notes")).toString();
    // The footer stands after a blank line. Its time is that of the run, so the test compares what
    // comes before and after it.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Notes\n\n— Exported from Tessaly on "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(" · Confidential")));
    // Empty text stays empty instead of turning into a footer with nothing above it.
    EXPECT_EQ(appendExportFooter(QString()), QString());

    const QDateTime when(QDate(2026, 3, 4), QTime(9, 41), Qt::UTC);
    // The expected date comes from the same formatter, so this checks the words around it and the
    // two styles, however the formatter writes a date.
    EXPECT_EQ(exportFooterLine(when),
              QStringLiteral("Exported from Tessaly on ") +
                  ts::Formatters::dateTime(when, ts::DateStyle::Abbreviated, ts::TimeStyle::Short) +
                  QStringLiteral(" · Confidential"));
}

TEST_F(ConfidentialExportTest, ExportPasswordIsTheKeychainItemWhenNotEmpty) {
    EXPECT_FALSE(exportPDFPassword());
    storePassword(QString());
    // An item that exists but is empty counts as no password; a PDF encrypted with an empty user
    // password would open for everyone.
    EXPECT_FALSE(exportPDFPassword());
    storePassword(QStringLiteral("orchard-key"));
    EXPECT_EQ(exportPDFPassword(), QStringLiteral("orchard-key"));
    ts::Keychain::useInMemoryForTesting()->setLocked(true);
    // A locked keychain gives the same answer as an absent item, not an error.
    EXPECT_FALSE(exportPDFPassword());
}

TEST_F(ConfidentialExportTest, FileNameHelpers) {
    // Each character that some file system reserves becomes one hyphen, and the spaces at both
    // ends go.
    EXPECT_EQ(sanitizedFileName(QStringLiteral(" a/b\\c:d?e%f*g|h\"i<j>k ")), QStringLiteral("a-b-c-d-e-f-g-h-i-j-k"));
    const QString folder = homePath(QStringLiteral("Library/Generated"));
    EXPECT_EQ(uniqueFileURL(folder, QStringLiteral("Export.pdf")), QDir(folder).filePath(QStringLiteral("Export.pdf")));
    // The folder was not there before: uniqueFileURL makes it, so a caller can write to the
    // returned path straight away.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    writeBytes(QDir(folder).filePath(QStringLiteral("Export.pdf")), "1");
    writeBytes(QDir(folder).filePath(QStringLiteral("Export 2.pdf")), "2");
    // The number goes before the ending, starts at 2 and rises to the first free name:
    // "Export.pdf" and "Export 2.pdf" are taken, which leaves 3.
    EXPECT_EQ(uniqueFileURL(folder, QStringLiteral("Export.pdf")),
              QDir(folder).filePath(QStringLiteral("Export 3.pdf")));
    // Cleaning turns "?" into a hyphen, which is still a name. A blank one leaves nothing, hence
    // "Document" below.
    EXPECT_EQ(uniqueFileURL(folder, QStringLiteral("?.pdf")), QDir(folder).filePath(QStringLiteral("-.pdf")));
    EXPECT_EQ(uniqueFileURL(folder, QStringLiteral(" .pdf")), QDir(folder).filePath(QStringLiteral("Document.pdf")));
}

TEST_F(ConfidentialExportTest, ExcludedDirectoryAndConsent) {
    const QString folder = homePath(QStringLiteral("data/Connections/cache"));
    createExcludedDirectory(folder);
    createExcludedDirectory(folder);  // an existing folder is only marked
    // Backup programs that follow the cache directory convention skip a folder whose CACHEDIR.TAG
    // begins with exactly this signature.
    EXPECT_TRUE(fileBytes(QDir(folder).filePath(QStringLiteral("CACHEDIR.TAG")))
                    .startsWith("Signature: 8a477f597d28d172789f06886806bc55"));

    EXPECT_FALSE(cloudAIConsentGiven());
    preferences().set(kCloudAIConsentKey, QStringLiteral("true"));
    // The text "true" is not a Boolean, so it counts as no answer yet and never as consent.
    EXPECT_FALSE(cloudAIConsentGiven());
    preferences().set(kCloudAIConsentKey, false);
    // Compared with false, since EXPECT_FALSE would ask whether there is an answer at all: a
    // stored refusal is one.
    EXPECT_EQ(cloudAIConsentGiven(), false);
}

}  // namespace
