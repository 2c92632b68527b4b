// The managed documents: copies in the Imported folder, the edits by id, the search,
// and reading again after a restore or from bytes that do not decode.
#include "Tessaly/Documents/TSFileManager.h"
#include "tests/Documents/WorkspaceFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <sys/stat.h>

namespace file_manager_tests {

// Picked source files live in their own folder under home, apart from the Imported folder, so a
// test can tell the user's file from the managed copy.
struct FileManagerTest : workspace_fixture::WorkspaceFixture {
    QDir home{ts::test::homeFolder()};
    // Writing the same name twice replaces the first file's bytes, because WriteOnly truncates.
    // The local QFile closes as the function returns, so the bytes are on disk before the caller
    // uses the path.
    QString picked(const QString& name, const QByteArray& bytes = "bytes") {
        const QString folder = home.filePath(QStringLiteral("picked"));
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // An import puts a random UUID in the stored name, so a test can only find the copy through
    // the record's relativePath.
    QString copyOf(const ManagedDocument& d) {
        return QDir(TSFileManager::ensureImportedFolder()).filePath(d.relativePath);
    }
    // Builds a record in memory only. A test that needs the file as well must create it at
    // relativePath, which for ("Offer", "PDF") is the upper-case id followed by "_Offer.PDF".
    ManagedDocument record(const QString& name, const QString& extension, DocCategory category, QStringList tags = {}) {
        ManagedDocument d;
        d.id = QUuid::createUuid();
        d.name = name;
        d.fileExtension = extension;
        d.category = category;
        d.dateAdded = d.dateModified = QDateTime(QDate(2025, 2, 3), QTime(10, 0), Qt::UTC);
        d.tags = std::move(tags);
        d.relativePath = d.id.toString(QUuid::WithoutBraces).toUpper() + u'_' + name + u'.' + extension;
        return d;
    }
};

// Keeps the list's order, so comparing the result checks the order as well as the members.
QStringList names(const QList<ManagedDocument>& documents) {
    QStringList out;
    for (const ManagedDocument& d : documents) out << d.name;
    return out;
}

}  // namespace file_manager_tests

using namespace file_manager_tests;

TEST_F(FileManagerTest, ImportingCopiesUnderAFreshNameEachTime) {
    TSFileManager files(store);
    QSignalSpy changed(&files, &TSFileManager::changed);
    // Only the last suffix counts as the extension: the name keeps "Budget.final", and "XLSX"
    // keeps its case yet still gets the spreadsheet icon.
    const QString source = picked(QStringLiteral("Budget.final.XLSX"), "12345");
    const auto first = files.importDocument(source, DocCategory::financial);
    const auto second = files.importDocument(source, DocCategory::financial);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->id, second->id);
    EXPECT_NE(first->relativePath, second->relativePath);
    for (const ManagedDocument& d : {*first, *second}) {
        EXPECT_EQ(d.name, u"Budget.final");
        EXPECT_EQ(d.fileExtension, u"XLSX");
        EXPECT_EQ(d.iconName(), u"tablecells.fill");
        EXPECT_EQ(d.iconColor(), u"green");
        EXPECT_EQ(d.fileSize, 5);
        EXPECT_FALSE(d.isFavorite || d.cloudSynced);
        EXPECT_TRUE(d.relativePath.endsWith(u"_Budget.final.XLSX"));
        // A UUID without braces has 36 characters, 32 hex digits and 4 hyphens, so left(36) is the
        // prefix of the stored name. It must differ from the record's own id.
        EXPECT_NE(d.relativePath.left(36), d.id.toString(QUuid::WithoutBraces).toUpper()) << "two UUIDs";
        // Qt reports the current user's rights beside the owner's, so mode 0600 shows up as these
        // four flags. Equality also rules out any right for group or others.
        EXPECT_EQ(QFileInfo(copyOf(d)).permissions(),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(QFileInfo::exists(source), true) << "the picked file stays";
    // Decodes what was written to the store, so both records must have been saved and not just
    // held in memory.
    EXPECT_EQ(ts::json::decode<QList<ManagedDocument>>(*stored(TSFileManager::storageKey))->size(), 2);

    // A name without a dot gives an empty extension, and the icon and colour fall back to the
    // plain document ones.
    const auto plain = files.importDocument(picked(QStringLiteral("README")), DocCategory::other);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->fileExtension, QString());
    EXPECT_EQ(plain->iconName(), u"doc");
    EXPECT_EQ(plain->iconColor(), u"secondary");
}

TEST_F(FileManagerTest, AnOutsideNameStaysOneFileNameAndOnlyRegularFilesAreCopied) {
    TSFileManager files(store);
    // A backslash is an ordinary character in a Unix file name, so this is one file and not a
    // path. The import turns each backslash into a hyphen and leaves the dots, which gives
    // "a-..-b.pdf".
    const auto odd = files.importDocument(picked(QStringLiteral("a\\..\\b.pdf")), DocCategory::letter);
    ASSERT_TRUE(odd);
    EXPECT_TRUE(odd->relativePath.endsWith(u"_a-..-b.pdf"));
    EXPECT_TRUE(TSFileManager::fileInFolder(TSFileManager::ensureImportedFolder(), odd->relativePath));
    EXPECT_TRUE(QFileInfo(copyOf(*odd)).isFile());

    const QString fifo = home.filePath(QStringLiteral("pipe.pdf"));
    // Opening a pipe for reading normally blocks until something writes to it, so the import has
    // to look at the file type first or this test would hang. The .pdf ending shows that the
    // extension does not decide.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(files.importDocument(fifo, DocCategory::letter)) << "a pipe is not read";
    // A folder and a path that does not exist are refused in the same way, with an empty result.
    EXPECT_FALSE(files.importDocument(home.filePath(QStringLiteral("picked")), DocCategory::letter));
    EXPECT_FALSE(files.importDocument(home.filePath(QStringLiteral("missing.pdf")), DocCategory::letter));
    // Only the first import counts. The folder is checked too, so a refused source may not leave a
    // copy behind without a record.
    EXPECT_EQ(files.documents().size(), 1);
    EXPECT_EQ(QDir(TSFileManager::ensureImportedFolder()).entryList(QDir::Files).size(), 1);
}

TEST_F(FileManagerTest, SearchMatchesNameTagsCategoryAndExtension) {
    TSFileManager files(store);
    // None of these records has a file on disk, so the search is shown to work on the records
    // alone.
    files.setDocuments({record("Offer", "PDF", DocCategory::contract), record("Notes", "md", DocCategory::letter),
                        record("pdf guide", "txt", DocCategory::other),
                        record("Scan", "png", DocCategory::scanned, {QStringLiteral("From PDF")}),
                        record("Two words", "doc", DocCategory::report)});
    // "PDF" finds Offer by extension, "pdf guide" by name and Scan by its tag, whatever the case.
    // "letters" matches the category's text. A single space is not trimmed: it finds the names and
    // tags that contain a space, while the empty query returns the whole list.
    const struct {
        const char* query;
        QStringList found;
    } cases[] = {
        {"", {"Offer", "Notes", "pdf guide", "Scan", "Two words"}},
        {"PDF", {"Offer", "pdf guide", "Scan"}},
        {"letters", {"Notes"}},
        {"contract", {"Offer"}},
        {" ", {"pdf guide", "Scan", "Two words"}},
        {"zzz", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(files.searchDocuments(QString::fromUtf8(c.query))), c.found) << '"' << c.query << '"';
}

TEST_F(FileManagerTest, EditsActOnTheFirstMatchAndAnUnknownIdWritesNothing) {
    TSFileManager files(store);
    const auto imported = files.importDocument(picked(QStringLiteral("Offer letter.pdf")), DocCategory::letter);
    ASSERT_TRUE(imported);
    // Taken after the import, so the import's own save is not part of the count.
    const int before = saves();
    const QUuid stranger = QUuid::createUuid();
    files.toggleFavorite(stranger);
    files.renameDocument(stranger, QStringLiteral("x"));
    files.moveDocument(stranger, DocCategory::other);
    EXPECT_EQ(saves(), before);

    files.toggleFavorite(imported->id);
    // Each edit's write finishes before the next edit starts, so the total at the end stands for
    // three separate saves.
    store.waitForWrites();
    files.moveDocument(imported->id, DocCategory::contract);
    store.waitForWrites();
    // Has to be checked before the rename, which may move the date.
    EXPECT_EQ(files.documents().first().dateModified, imported->dateModified) << "toggle and move keep the date";
    files.renameDocument(imported->id, QString());
    const ManagedDocument& now = files.documents().first();
    EXPECT_EQ(now.name, QString()) << "taken as given";
    // Not a strict comparison, since import and rename can fall within the same clock tick.
    EXPECT_GE(now.dateModified, imported->dateModified);
    EXPECT_TRUE(now.isFavorite);
    EXPECT_EQ(now.category, DocCategory::contract);
    EXPECT_EQ(now.relativePath, imported->relativePath) << "the file keeps its name";
    EXPECT_TRUE(QFileInfo::exists(copyOf(now)));
    // One save each for the toggle, the move and the rename; the three calls with the unknown id
    // add none.
    EXPECT_EQ(saves(), before + 3);
}

TEST_F(FileManagerTest, DeletingARecordWhoseFileIsGoneStillRemovesItAndSaves) {
    TSFileManager files(store);
    const auto kept = files.importDocument(picked(QStringLiteral("keep.txt")), DocCategory::other);
    const auto gone = files.importDocument(picked(QStringLiteral("gone.txt")), DocCategory::other);
    ASSERT_TRUE(kept && gone);
    // Takes the copy away behind the manager's back. The delete below must not stop at the missing
    // file, or the record could never be removed.
    ASSERT_TRUE(QFile::remove(copyOf(*gone)));
    files.deleteDocument(*gone);
    EXPECT_EQ(names(files.documents()), QStringList{"keep"});
    EXPECT_EQ(names(*ts::json::decode<QList<ManagedDocument>>(*stored(TSFileManager::storageKey))),
              QStringList{"keep"});
    // The ordinary case: the copy is still there and goes together with its record.
    files.deleteDocument(*kept);
    EXPECT_FALSE(QFileInfo::exists(copyOf(*kept)));
    EXPECT_TRUE(files.documents().isEmpty());

    // A record that names a file outside the folder removes nothing there.
    ManagedDocument escape = *kept;
    // The source written by picked() is still in place, because importing copies, so there is a
    // real file outside the folder to lose.
    escape.relativePath = QStringLiteral("../../picked/keep.txt");
    files.deleteDocument(escape);
    EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("picked/keep.txt"))));
}

TEST_F(FileManagerTest, LoadingKeepsRecordsWithFilesAndSeesARestore) {
    const QString folder = TSFileManager::ensureImportedFolder();
    ManagedDocument there = record("There", "pdf", DocCategory::report);
    ManagedDocument missing = record("Missing", "pdf", DocCategory::report);
    // An empty file will do, since loading asks only whether the record's file exists. The second
    // record gets none.
    QFile file(QDir(folder).filePath(there.relativePath));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Stored before the manager is built, so that its first read finds both records.
    store.setData(ts::json::encode(QList<ManagedDocument>{there, missing}), TSFileManager::storageKey);

    TSFileManager files(store, true);
    EXPECT_TRUE(files.documents().isEmpty()) << "read on the worker";
    // The list is filled only once the worker has finished, so every check of the loaded records
    // has to come after this call.
    ts::test::drainWorkers();
    EXPECT_EQ(names(files.documents()), QStringList{"There"});
    EXPECT_EQ(ts::json::decode<QList<ManagedDocument>>(*stored(TSFileManager::storageKey))->size(), 2)
        << "the stored array keeps the record until the next save";

    // A restore brings another list: the running store reads it.
    ManagedDocument restored = there;
    // The id and relativePath stay those of the existing file, so the record passes the file check
    // and only the name shows which list was read.
    restored.name = QStringLiteral("Restored");
    store.setData(ts::json::encode(QList<ManagedDocument>{restored}), TSFileManager::storageKey);
    // Storing the new list is not enough for this test: the reloaders start the read, and the
    // workers must be drained again before the result shows.
    store.runReloaders();
    ts::test::drainWorkers();
    EXPECT_EQ(names(files.documents()), QStringList{"Restored"});
}

TEST_F(FileManagerTest, AListThatDoesNotDecodeIsKeptAsideBeforeASaveReplacesIt) {
    // Starts from a valid list and changes only the case of the category text. The bytes are still
    // well-formed JSON, but "letters" is no known category, so the list does not decode.
    QByteArray bytes = *ts::json::encode(QList<ManagedDocument>{record("Memo", "pdf", DocCategory::letter)});
    bytes.replace("\"Letters\"", "\"letters\"");
    store.setData(bytes, TSFileManager::storageKey);
    TSFileManager files(store);
    EXPECT_TRUE(files.documents().isEmpty());
    // The first save after the failed read. It writes to the same key, so the old bytes would be
    // lost here if they were not set aside first.
    ASSERT_TRUE(files.importDocument(picked(QStringLiteral("new.pdf")), DocCategory::letter));
    // The copy must match byte for byte, not as a re-encoded list.
    EXPECT_EQ(store.data(TSFileManager::storageKey + QStringLiteral(".unreadable")), bytes);
    EXPECT_EQ(ts::json::decode<QList<ManagedDocument>>(*stored(TSFileManager::storageKey))->size(), 1);
}
