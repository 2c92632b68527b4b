// The document library: the cleaner, unique names, listing, rename and move, the folder
// link and the launch migration of the older layout.
#include "Tessaly/Platform/LibraryFolders.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace library_folder_tests {

// Creates the parent folders first, so a test can name a file in a folder that doesn't exist yet.
// The file is closed when the function returns, which makes its size reliable for later checks. A
// failed open ends only this helper; the test that called it goes on.
void writeBytes(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QString inFolder(CorvaneFolder folder, const QString& name) { return QDir(folderURL(folder)).filePath(name); }

// Every path under `root` with its size, so two runs can be compared.
QStringList tree(const QString& root) {
    QStringList entries;
    // Without the flag for following links, the iterator lists a link to a folder as one entry and
    // doesn't enter it. Entries look like keep.pdf:1, so a file rewritten with the same length
    // would seem unchanged.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << QDir(root).relativeFilePath(it.filePath()) + u':' + QString::number(it.fileInfo().size());
    }
    entries.sort();
    return entries;
}

// One cleaner, two sets of rules: the plain names (exports, work documents) and the
// library's (unique names, renames).
TEST(LibraryFolders, CleanerTable) {
    const QString longName(100, u'a');
    // The library rules go further than the plain ones: they also strip dots at the ends, replace
    // control and format characters, cut at 80 characters and use the fallback when nothing is
    // left. The cut counts visible characters, not UTF-16 units: the Notes prefix is eight of
    // them, its emoji being one, so 72 of the 78 x remain.
    const struct {
        QString in, plain, library;
    } cases[] = {
        {QStringLiteral("a/b:c"), QStringLiteral("a-b-c"), QStringLiteral("a-b-c")},
        {QStringLiteral(" a/b\\c:d?e%f*g|h\"i<j>k "), QStringLiteral("a-b-c-d-e-f-g-h-i-j-k"),
         QStringLiteral("a-b-c-d-e-f-g-h-i-j-k")},
        {QStringLiteral("..."), QStringLiteral("..."), QStringLiteral("Fallback")},
        {QStringLiteral(" . . "), QStringLiteral(". ."), QStringLiteral("Fallback")},
        {QStringLiteral(" .Report. "), QStringLiteral(".Report."), QStringLiteral("Report")},
        {QStringLiteral("   "), QString(), QStringLiteral("Fallback")},
        {longName, longName, QString(80, u'a')},
        {QStringLiteral("a\tb\nc"), QStringLiteral("a\tb\nc"), QStringLiteral("a-b-c")},  // control characters
        {QStringLiteral("a\u200Bb"), QStringLiteral("a\u200Bb"), QStringLiteral("a-b")},  // format character
        {QStringLiteral("**"), QStringLiteral("--"), QStringLiteral("--")},
        {QStringLiteral("Notes 🗒️ ") + QString(78, u'x'), QStringLiteral("Notes 🗒️ ") + QString(78, u'x'),
         QStringLiteral("Notes 🗒️ ") + QString(72, u'x')},
        {QStringLiteral("Café Straße 日本"), QStringLiteral("Café Straße 日本"), QStringLiteral("Café Straße 日本")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sanitizedFileName(c.in), c.plain) << c.in.toStdString();
        EXPECT_EQ(sanitizedLibraryFileName(c.in, QStringLiteral("Fallback")), c.library) << c.in.toStdString();
    }
}

TEST(LibraryFolders, UniqueNamesAreNumberedAndKeepTheExtension) {
    const auto name = [](const QString& file) {
        return QFileInfo(uniqueFileURL(CorvaneFolder::generated, file)).fileName();
    };
    EXPECT_EQ(name(QStringLiteral("Report.pdf")), QStringLiteral("Report.pdf"));
    writeBytes(inFolder(CorvaneFolder::generated, QStringLiteral("Report.pdf")));
    // The number goes before the extension and starts at 2; taken numbers are stepped over.
    EXPECT_EQ(name(QStringLiteral("Report.pdf")), QStringLiteral("Report 2.pdf"));
    writeBytes(inFolder(CorvaneFolder::generated, QStringLiteral("Report 2.pdf")));
    EXPECT_EQ(name(QStringLiteral("Report.pdf")), QStringLiteral("Report 3.pdf"));
    EXPECT_EQ(name(QStringLiteral("README")), QStringLiteral("README"));
    EXPECT_EQ(name(QString()), QStringLiteral("Document"));
    EXPECT_EQ(name(QStringLiteral("Scan.JPEG")), QStringLiteral("Scan.JPEG"));
    // Slashes become dashes and leading dots are stripped, which turns ../../ into -..- and leaves
    // a plain name inside the folder.
    EXPECT_EQ(name(QStringLiteral("../../escape.txt")), QStringLiteral("-..-escape.txt"));
    writeBytes(inFolder(CorvaneFolder::generated, QStringLiteral("Q3- Report.pdf")));
    writeBytes(inFolder(CorvaneFolder::generated, QStringLiteral("Q3- Report 2.pdf")));
    // The name is cleaned before it is compared with the folder. Checking the raw Q3: Report.pdf
    // would miss both files written above.
    EXPECT_EQ(name(QStringLiteral("Q3: Report.pdf")), QStringLiteral("Q3- Report 3.pdf"));
}

TEST(LibraryFolders, ListingSkipsHiddenFilesFoldersAndLinksNewestFirst) {
    // libraryFolderPath() works out the path without creating anything, while listing creates the
    // folder. The first check needs a library whose captures folder doesn't exist yet.
    const QString folder = libraryFolderPath(CorvaneFolder::captures);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(listFiles(CorvaneFolder::captures).isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "a missing folder exists after its listing";

    // The sizes tell the files apart in the total at the end: 9 bytes leaves no room for the
    // hidden file, the nested file or the link.
    writeBytes(inFolder(CorvaneFolder::captures, QStringLiteral("old.pdf")), "12345");
    writeBytes(inFolder(CorvaneFolder::captures, QStringLiteral("new.tar.gz")), "123");
    writeBytes(inFolder(CorvaneFolder::captures, QStringLiteral(".hidden")), "1234567");
    writeBytes(inFolder(CorvaneFolder::captures, QStringLiteral("Sub/inner.txt")), "1234567");
    QFile::link(inFolder(CorvaneFolder::captures, QStringLiteral("old.pdf")),
                inFolder(CorvaneFolder::captures, QStringLiteral("link.pdf")));
    // Files written in quick succession can share a modification time, so one is set back three
    // days to make the newest-first order certain. setFileTime() needs the file open.
    QFile old(inFolder(CorvaneFolder::captures, QStringLiteral("old.pdf")));
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    old.setFileTime(QDateTime::currentDateTimeUtc().addDays(-3), QFileDevice::FileModificationTime);
    old.close();
    writeBytes(inFolder(CorvaneFolder::imported, QStringLiteral("i.txt")), "1");

    const QList<StoredFile> files = listFiles(CorvaneFolder::captures);
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].name, QStringLiteral("new.tar"));
    EXPECT_EQ(files[0].size, 3);
    EXPECT_EQ(files[1].name, QStringLiteral("old"));
    EXPECT_EQ(files[1].url, inFolder(CorvaneFolder::captures, QStringLiteral("old.pdf")));
    EXPECT_EQ(libraryUsedBytes(), 3 + 5 + 1);
}

TEST(LibraryFolders, RenameKeepsTheExtensionAndRefusesATakenName) {
    const QString report = inFolder(CorvaneFolder::generated, QStringLiteral("Report.pdf"));
    const QString other = inFolder(CorvaneFolder::generated, QStringLiteral("Other.pdf"));
    writeBytes(report, "report");
    writeBytes(other, "other");

    // The file's own name doesn't count as taken, so renaming to it returns the same path.
    EXPECT_EQ(renameFile(report, QStringLiteral("Report")), report);
    try {
        renameFile(report, QStringLiteral("Other"));
        ADD_FAILURE() << "a taken name was accepted";
    } catch (const LibraryFileError& error) {
        EXPECT_TRUE(error.fileExists());
    }
    // A refused rename must leave both files as they were; the content shows that the other one
    // wasn't replaced.
    EXPECT_TRUE(QFileInfo::exists(report));
    QFile otherFile(other);
    ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(otherFile.readAll(), "other");

    // The new name is cleaned and then gets the old extension. The typed .txt is treated as part
    // of the name, which gives final.txt.pdf.
    const QString renamed = renameFile(report, QStringLiteral(" Q3: final.txt "));
    EXPECT_EQ(QFileInfo(renamed).fileName(), QStringLiteral("Q3- final.txt.pdf"));
    EXPECT_FALSE(QFileInfo::exists(report));

    // A failure of the move itself carries the system's reason, not the taken-name one.
    try {
        renameFile(inFolder(CorvaneFolder::generated, QStringLiteral("Gone.pdf")), QStringLiteral("New"));
        ADD_FAILURE() << "renaming a missing file succeeded";
    } catch (const LibraryFileError& error) {
        EXPECT_FALSE(error.fileExists());
        EXPECT_FALSE(error.message().isEmpty());
    }
}

TEST(LibraryFolders, MoveIntoTheSameFolderNumbersTheName) {
    const QString plan = inFolder(CorvaneFolder::inProgress, QStringLiteral("Plan.md"));
    writeBytes(plan);
    // Unlike a rename, a move treats the file itself as holding its name, so moving into the same
    // folder yields a number.
    const QString again = moveFile(plan, CorvaneFolder::inProgress);
    EXPECT_EQ(QFileInfo(again).fileName(), QStringLiteral("Plan 2.md"));
    const QString moved = moveFile(again, CorvaneFolder::workDocuments);
    EXPECT_EQ(moved, inFolder(CorvaneFolder::workDocuments, QStringLiteral("Plan 2.md")));
    EXPECT_TRUE(QFileInfo::exists(moved));
    // The first move took Plan.md away and left no copy, so the source is gone and the call
    // throws.
    EXPECT_THROW(moveFile(plan, CorvaneFolder::imported), LibraryFileError);
}

TEST(LibraryFolders, FolderLinksAndLinkNames) {
    const QUrl root = filesAppURL();
    EXPECT_EQ(root.toLocalFile(), libraryRootURL());
    EXPECT_FALSE(QFileInfo::exists(libraryRootURL())) << "the root link creates nothing";
    const QUrl drafts = filesAppURL(CorvaneFolder::inProgress);
    EXPECT_TRUE(drafts.toEncoded().endsWith("In%20Progress"));
    // Asking for one folder's link creates that folder, whereas the root link above doesn't create
    // the root.
    EXPECT_TRUE(QFileInfo(drafts.toLocalFile()).isDir());

    EXPECT_EQ(folderLinkName(CorvaneFolder::workDocuments), QStringLiteral("work-documents"));
    for (CorvaneFolder folder : ts::allCases<CorvaneFolder>())
        EXPECT_EQ(folderFromLinkName(folderLinkName(folder)), folder);
    // Link names and raw values are separate spellings, and each is matched exactly: Work
    // Documents is no link name, and generated in lower case is no raw value.
    EXPECT_FALSE(folderFromLinkName(QStringLiteral("Work Documents")));
    EXPECT_FALSE(ts::enumFromRaw<CorvaneFolder>(QStringLiteral("generated")));
    EXPECT_EQ(ts::enumFromRaw<CorvaneFolder>(QStringLiteral("Generated")), CorvaneFolder::generated);
}

TEST(LibraryFolders, MigrationTidiesTheOlderLayoutOnceAndStaysInsideTheRoot) {
    const QDir root(libraryRootURL());
    const QString outside = QDir(ts::test::homeFolder()).filePath(QStringLiteral("Outside_Files"));
    writeBytes(QDir(outside).filePath(QStringLiteral("keep.pdf")));
    writeBytes(root.filePath(QStringLiteral("notes.txt")), "loose");
    writeBytes(root.filePath(QStringLiteral("selftest-run.log")));
    writeBytes(root.filePath(QStringLiteral(".hidden")));
    writeBytes(root.filePath(QStringLiteral("Old Stuff/x.txt")));
    writeBytes(root.filePath(QStringLiteral("X_Files/a.pdf")), "a");
    writeBytes(root.filePath(QStringLiteral("X_Drafts/d.json")), "d");
    writeBytes(root.filePath(QStringLiteral("Y_Files/a.pdf")), "clash");  // Imported gets X_Files' a.pdf first
    writeBytes(root.filePath(QStringLiteral("Generated/notes.txt")), "already");
    // A link to a folder outside: the link is a loose entry, its target is never entered.
    QFile::link(outside, root.filePath(QStringLiteral("Link_Files")));

    migrateDocumentLibrary();

    for (const QString& name : libraryFolderNames()) EXPECT_TRUE(QFileInfo(root.filePath(name)).isDir());
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("notes.txt"))));
    // The loose file went to Generated, where notes.txt already existed, and took the next number.
    QFile numbered(root.filePath(QStringLiteral("Generated/notes 2.txt")));
    ASSERT_TRUE(numbered.open(QIODevice::ReadOnly));
    EXPECT_EQ(numbered.readAll(), "loose");
    // Left in place are the selftest log, the hidden file, a folder with neither old suffix, and a
    // file whose name is taken in Imported. A loose file gets a number in such a clash; a file
    // from an old folder doesn't.
    for (const char* stays : {"selftest-run.log", ".hidden", "Old Stuff/x.txt", "Y_Files/a.pdf"})
        EXPECT_TRUE(QFileInfo::exists(root.filePath(QString::fromLatin1(stays)))) << stays;
    // One byte identifies this as the file from X_Files; the one in Y_Files has five.
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("Imported/a.pdf"))).size() == 1);
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("In Progress/d.json"))));
    // Old folders that were emptied are removed. Y_Files stays because its a.pdf couldn't move.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("X_Files"))));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("X_Drafts"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(outside).filePath(QStringLiteral("keep.pdf"))));
    // The link moves as a link in spite of its _Files ending; treating it as an old folder would
    // have pulled keep.pdf out of the outside folder.
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("Generated/Link_Files"))).isSymLink());

    const QStringList after = tree(root.path());
    const QStringList outsideAfter = tree(outside);
    // The clash in Y_Files is still there for this run, which must not settle it under another
    // name.
    migrateDocumentLibrary();
    EXPECT_EQ(tree(root.path()), after) << "a second run changes nothing";
    EXPECT_EQ(tree(outside), outsideAfter);
    EXPECT_EQ(outsideAfter, QStringList{QStringLiteral("keep.pdf:1")});
}

}  // namespace library_folder_tests
