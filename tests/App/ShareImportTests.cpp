// Adding an item of the Shared Items sheet: links and texts become tasks, household
// packs add their items, other files go to the work documents import.
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/AppWiring.h"
#include "Tessaly/App/ShareImport.h"
#include "Tessaly/Platform/LibraryFolders.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Sync/ShareInboxCoordinator.h"
#include "tests/Secretary/SecretaryFixture.h"

#include "Tessaly/Platform/DataNotices.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace share_import_tests {

using secretary_fixture::SecretaryFixture;

// Runs importSharedFile with an importer that imports nothing: it notes the file name and answers
// with documentAccepted. A test can thus tell whether an item went to the document import and
// decide how that import ends.
struct ShareImportTest : SecretaryFixture {
    QStringList importedDocuments;
    bool documentAccepted = true;
    DataNotices notices;
    // A coroutine lambda keeps its captures in the lambda object and not in the coroutine's frame,
    // so that object must live until the task ends; as a member it does. The path is a parameter
    // by value and is copied into the frame.
    ts::app::DocumentImporter importer = [this](QString path) -> QCoro::Task<bool> {
        importedDocuments << QFileInfo(path).fileName();
        co_return documentAccepted;
    };
    // waitFor turns an event loop until the task is done, so the tests can read the result and the
    // stored tasks right after the call.
    bool takeIn(const PendingCapture& item, SecretaryManager& secretary) {
        return QCoro::waitFor(ts::app::importSharedFile(item, secretary, importer, store));
    }
    PendingCapture capture(ShareCaptureKind kind, const QString& payload, std::optional<QString> title = {},
                           std::optional<QString> file = {}) {
        return PendingCapture{ShareCapture::make(kind, payload, std::move(title)), std::move(file)};
    }
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. The file is
    // closed on return, so its bytes can be read by whoever gets the path.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(ts::test::homeFolder()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

TEST_F(ShareImportTest, LinksAndTextsBecomeTasks) {
    SecretaryManager secretary(store, clockFunction());
    // 120 characters: the title keeps the first 80, which are the a's and b's, and the description
    // keeps all of them.
    const QString text120 = QString(40, u'a') + QString(40, u'b') + QString(40, u'c');
    // A title cut at 300 user-perceived characters never splits one.
    const QString thumbs = QStringLiteral("\U0001F44D\U0001F3FD");
    // The emoji and its skin tone are two code points and four UTF-16 units but one perceived
    // character. 299 + 1 makes 300, so the title ends with the whole emoji at 303 units and drops
    // the u's; a cut at 300 units would leave half of a surrogate pair.
    const QString long400 = QString(299, u't') + thumbs + QString(100, u'u');
    // A link is titled by its host and kept whole in the description. "not a link" has no host, so
    // the text itself is the title.
    struct Case {
        PendingCapture item;
        QString title;
        QString description;
    } cases[] = {
        {capture(ShareCaptureKind::text, text120), QString(40, u'a') + QString(40, u'b'), text120},
        {capture(ShareCaptureKind::url, QStringLiteral("https://shop.example.org/cart?id=4")),
         QStringLiteral("shop.example.org"), QStringLiteral("Shared link: https://shop.example.org/cart?id=4")},
        {capture(ShareCaptureKind::url, QStringLiteral("not a link")), QStringLiteral("not a link"),
         QStringLiteral("Shared link: not a link")},
        {capture(ShareCaptureKind::text, QStringLiteral("body"), long400), QString(299, u't') + thumbs,
         QStringLiteral("body")},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(takeIn(c.item, secretary));
        // New tasks go to the end of the list, so the last one belongs to the capture just taken
        // in.
        const SecretaryTask& task = secretary.tasks().last();
        EXPECT_EQ(task.title, c.title);
        EXPECT_EQ(task.description, c.description);
        EXPECT_EQ(task.priority, TaskPriority::medium);
        EXPECT_FALSE(task.dueDate);
        EXPECT_FALSE(task.isCompleted);
    }
    EXPECT_EQ(secretary.tasks().size(), 4);
    EXPECT_TRUE(importedDocuments.isEmpty());
    SecretaryManager reopened(store, clockFunction());
    EXPECT_EQ(reopened.tasks().size(), 4) << "the tasks were saved";
}

TEST_F(ShareImportTest, FilesArePacksOrDocuments) {
    SecretaryManager secretary(store, clockFunction());
    const QByteArray pack =
        R"({"version":1,"kind":"tasks","title":"T","sharedBy":"Ann","created":700000000,"items":[{"title":"Milk","completed":false}]})";
    const QString upper = writeFile(QStringLiteral("Groceries.TESPACK"), pack);
    QByteArray v2 = pack;
    // The version is the one difference from the pack that is accepted, so a refusal of this file
    // can have no other cause.
    v2.replace("\"version\":1", "\"version\":2");
    const QString newer = writeFile(QStringLiteral("newer.tespack"), v2);
    const QString pdf = writeFile(QStringLiteral("a.pdf"), "%PDF-1.4");

    EXPECT_FALSE(takeIn(capture(ShareCaptureKind::file, QStringLiteral("x")), secretary))
        << "a file capture without its file";
    ASSERT_TRUE(takeIn(capture(ShareCaptureKind::file, {}, {}, upper), secretary));
    ASSERT_EQ(secretary.tasks().size(), 1);
    EXPECT_EQ(secretary.tasks().first().title, QStringLiteral("Milk"));
    EXPECT_TRUE(importedDocuments.isEmpty());

    documentAccepted = false;  // a pack of another version is tried as a document, which refuses it
    EXPECT_FALSE(takeIn(capture(ShareCaptureKind::file, {}, {}, newer), secretary));
    // The exact list also shows that neither the capture without a file nor the pack with the
    // upper-case suffix reached the importer.
    EXPECT_EQ(importedDocuments, QStringList{QStringLiteral("newer.tespack")});
    EXPECT_FALSE(takeIn(capture(ShareCaptureKind::image, {}, {}, pdf), secretary));
    documentAccepted = true;
    EXPECT_TRUE(takeIn(capture(ShareCaptureKind::pdf, {}, {}, pdf), secretary));
    // Three calls: newer.tespack refused, a.pdf refused as an image, and a.pdf accepted as a PDF.
    // The importer's answer decides the result in each of them.
    EXPECT_EQ(importedDocuments.size(), 3);
    EXPECT_EQ(secretary.tasks().size(), 1);
}

// A PDF named on the command line goes into the shared items; taken in from the sheet, it
// lands in Work Documents through the wired document import.
TEST_F(ShareImportTest, AnOpenedPdfEndsInWorkDocuments) {
    SecretaryManager secretary(store, clockFunction());
    const QString pdf = QDir(ts::test::homeFolder()).filePath(QStringLiteral("Lease: final.pdf"));
    ASSERT_TRUE(ts::test::makeGhostscriptPdf(pdf, 2));
    AppHooks hooks;
    wireAppHooks(hooks);
    hooks.runWithFile(step::addFileToShareInbox, pdf);
    ShareInboxCoordinator inbox(ShareInboxCoordinator::defaultAppGroup());
    inbox.refresh();
    // The refresh finishes later, on the event loop, so pending is read only after it has ended.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !inbox.isRefreshing(); }));
    ASSERT_EQ(inbox.pending().size(), 1);
    // Replaces the recording importer with the wired one. It holds hooks by reference, a local of
    // this test, so it may be called only while the test body runs.
    importer = [&hooks](QString path) { return hooks.importFile(step::importDocument, path); };
    ASSERT_TRUE(takeIn(inbox.pending().first(), secretary));
    const QList<StoredFile> work = listFiles(CorvaneFolder::workDocuments);
    ASSERT_EQ(work.size(), 1);
    // The colon of "Lease: final.pdf" is stored as a hyphen; the rest of the name is kept.
    EXPECT_EQ(QFileInfo(work.first().url).fileName(), QStringLiteral("Lease- final.pdf"));
}

// An item whose change the disk refuses is not taken in: it stays in the inbox to be tried
// again, and the retry stores it once.
TEST_F(ShareImportTest, AnItemTheDiskRefusesIsNotTakenIn) {
    store.setNotices(notices);
    SecretaryManager secretary(store, clockFunction());
    ASSERT_TRUE(takeIn(capture(ShareCaptureKind::text, QStringLiteral("water plants")), secretary));
    const QString folder = store.directory();
    const QString away = folder + QStringLiteral(".away");
    // A plain file takes the folder's place, so every path below it fails to open. Taking away
    // write permission would not stop a test run as root.
    ASSERT_TRUE(QDir().rename(folder, away));
    ts::test::writeFileBytes(folder, "not a folder");  // every write in it fails now
    const PendingCapture item = capture(ShareCaptureKind::text, QStringLiteral("renew passport"));
    EXPECT_FALSE(takeIn(item, secretary));
    // A lower bound, since one change may try more than one write.
    EXPECT_GE(notices.refusedWrites(), 1u);

    // The file has to go first: QDir::rename does not replace an existing name, and the real
    // folder with the first task would stay away.
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(away, folder));  // space is back
    EXPECT_TRUE(takeIn(item, secretary));
    SecretaryManager reopened(store, clockFunction());
    // "water plants" and "renew passport" make two. A refused attempt that left its task in memory
    // would be saved along with the retry and make three.
    ASSERT_EQ(reopened.tasks().size(), 2) << "stored once";
    EXPECT_EQ(reopened.tasks().last().title, QStringLiteral("renew passport"));
}

}  // namespace share_import_tests
