/*
 * Exercises the share inbox from the files on disk up to the sheet that shows them.
 * CorvaneShareInbox stores a capture as a JSON file, with an optional side file for its bytes,
 * then lists, opens and consumes it; shareFileIntoInbox fills the inbox from a path.
 * ShareInboxCoordinator reads the listing on a worker, and ShareCaptureSheet shows its rows and
 * takes items in or discards them. The tests share one group directory and often write into it
 * directly, to put there what store would not produce.
 */
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Sync/Screens/ShareCaptureSheet.h"
#include "Tessaly/Sync/ShareInbox.h"
#include "Tessaly/Sync/ShareInboxCoordinator.h"
#include "tests/Support/TestSupport.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QPromise>
#include <QTest>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace share_inbox_tests {

const QString group = QStringLiteral("group.app.test");

// Dereferenced without a check, so the helpers and tests below rely on the group having a
// directory.
QString inbox() { return *CorvaneShareInbox::directory(group); }

// A file that cannot be opened gives the same empty result as an empty file, so compare against
// content that is not empty.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes past CorvaneShareInbox::store, so the bytes are neither sealed nor checked. The folder is
// made first because a test may call this before anything was stored. A failed ASSERT leaves just
// this helper; the calling test runs on.
void writeRaw(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(inbox());
    QFile f(QDir(inbox()).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Starts a refresh and waits until the coordinator reports it done, so that pending can be checked
// right after the call.
void refreshed(ShareInboxCoordinator& coordinator) {
    coordinator.refresh();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !coordinator.isRefreshing(); }));
}

// Takes the capture time in seconds and overwrites the one set by make, so that the order of a
// listing is fixed by the test. For example, 1000 becomes 1000000 ms after the epoch.
ShareCapture captured(ShareCaptureKind kind, const QString& payload, double at,
                      std::optional<QString> title = std::nullopt) {
    ShareCapture c = ShareCapture::make(kind, payload, std::move(title));
    c.capturedAt = QDateTime::fromMSecsSinceEpoch(qint64(at * 1000), Qt::UTC);
    return c;
}

// The inbox's copies are sealed like every protected file, read through the data key.
struct Sealing {
    // Declaration order matters: the keychain is built on the backend and the protection on the
    // keychain, so each must exist before the next.
    std::shared_ptr<ts::MemoryKeychainBackend> backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain{backend};
    ts::FileProtection protection{keychain, QStringLiteral("app.test.dataprotection")};
    QByteArray opened(const QString& path) { return protection.readFile(path).data; }
};

TEST(ShareInbox, AFileIsStoredBesideItsCaptureAndListedWithIt) {
    Sealing sealing;
    const ShareCapture pdf = captured(ShareCaptureKind::pdf, QStringLiteral("report.pdf"), 1000);
    const auto stored = CorvaneShareInbox::store(pdf, QByteArray("%PDF-1.7 body"), group, &sealing.protection);
    ASSERT_TRUE(stored);
    // The stored name of the side file is the capture's id, a dash and the original name, so two
    // shares of report.pdf do not collide.
    const QString sideName = ts::json::uuidText(pdf.id) + QStringLiteral("-report.pdf");
    EXPECT_EQ(QFileInfo(*stored).fileName(), ts::json::uuidText(pdf.id) + QStringLiteral(".json"));
    for (const QString& onDisk : {*stored, QDir(inbox()).filePath(sideName)}) {
        EXPECT_TRUE(ts::FileProtection::isSealed(fileBytes(onDisk)));
        EXPECT_FALSE(fileBytes(onDisk).contains("report")) << "nothing in the clear";
    }
    EXPECT_EQ(sealing.opened(QDir(inbox()).filePath(sideName)), QByteArray("%PDF-1.7 body"));
    const QJsonObject json = QJsonDocument::fromJson(sealing.opened(*stored)).object();
    // The payload was report.pdf when the capture was made; store replaced it with the side file's
    // name, which is how a listing finds the bytes again.
    EXPECT_EQ(json.value(QStringLiteral("payload")).toString(), sideName);
    EXPECT_EQ(json.value(QStringLiteral("kind")).toString(), QStringLiteral("pdf"));
    EXPECT_FALSE(json.contains(QStringLiteral("title"))) << "absent optionals are left out";

    // Without bytes the payload stays; a name with "/" is no side file of the inbox.
    const ShareCapture plain = captured(ShareCaptureKind::file, QStringLiteral("notes.txt"), 999);
    const ShareCapture nested = captured(ShareCaptureKind::image, QStringLiteral("a/b.png"), 1001);
    const ShareCapture link = captured(ShareCaptureKind::url, QStringLiteral("https://example.org/x"), 998);
    for (const auto& c : {plain, nested, link})
        ASSERT_TRUE(CorvaneShareInbox::store(c, std::nullopt, group, &sealing.protection));

    const auto listed = CorvaneShareInbox::pending(group, &sealing.protection);
    // Capture times 998, 999, 1000 and 1001 put the link first, then notes.txt, the PDF and the
    // nested name.
    ASSERT_EQ(listed.size(), 4);
    EXPECT_EQ(listed[0].capture.id, link.id) << "oldest first";
    EXPECT_FALSE(listed[0].file);
    // No such file has been written yet: the path comes from the payload's name and does not prove
    // that the file exists.
    EXPECT_EQ(listed[1].file, QDir(inbox()).filePath(QStringLiteral("notes.txt")));
    EXPECT_EQ(listed[2].capture.id, pdf.id);
    EXPECT_EQ(listed[2].file, QDir(inbox()).filePath(sideName));
    EXPECT_FALSE(listed[3].file) << "a payload with a slash names no side file";

    // The result is an unsealed copy under the original name, without the id in front. It is kept
    // in a variable while its path is read.
    const auto copy = CorvaneShareInbox::openSideFile(*listed[2].file, &sealing.protection);
    ASSERT_TRUE(copy);
    EXPECT_EQ(QFileInfo(copy->path).fileName(), QStringLiteral("report.pdf"));
    EXPECT_EQ(fileBytes(copy->path), QByteArray("%PDF-1.7 body"));

    // Consuming removes the capture file and its side file together; the other three captures
    // stay.
    CorvaneShareInbox::consume(listed[2].capture, group);
    EXPECT_FALSE(QFile::exists(QDir(inbox()).filePath(sideName)));
    EXPECT_FALSE(QFile::exists(*stored));
    EXPECT_EQ(CorvaneShareInbox::pending(group, &sealing.protection).size(), 3);
    // A side file of an earlier version, in the clear, still opens.
    writeRaw(QStringLiteral("notes.txt"), "plain notes");
    EXPECT_EQ(fileBytes(CorvaneShareInbox::openSideFile(*listed[1].file, &sealing.protection)->path),
              QByteArray("plain notes"));

    // Put in the side file's place by anyone who writes to the inbox: a link (to the
    // process's environment), a file past the share limit. Neither is opened.
    const QString side = *listed[1].file;
    ASSERT_TRUE(QFile::remove(side));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/environ"), side));
    EXPECT_FALSE(CorvaneShareInbox::openSideFile(side, &sealing.protection));
    ASSERT_TRUE(QFile::remove(side));
    QFile big(side);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One MiB above the limit. resize sets the length without writing that many bytes, which keeps
    // the test quick.
    ASSERT_TRUE(big.resize(maximumSharedFileBytes() + (1 << 20)));
    big.close();
    EXPECT_FALSE(CorvaneShareInbox::openSideFile(side, &sealing.protection));
    // The same file cut to 1000 bytes opens again, so it was the size that kept it out.
    ASSERT_TRUE(big.resize(1000));
    EXPECT_TRUE(CorvaneShareInbox::openSideFile(side, &sealing.protection));
}

TEST(ShareInbox, ListingSkipsWhatItCannotReadAndTakesTheIdOfTheFileName) {
    const QUuid inName = QUuid::createUuid(), inside = QUuid::createUuid();
    // Builds a capture file by hand, so that the id inside can differ from the file's name and the
    // kind can be one the inbox does not know. The text in extra goes in before the closing brace
    // and must bring its own leading comma.
    auto object = [](const QUuid& id, const char* kind, double at, const char* extra = "") {
        return QStringLiteral(R"({"id":"%1","kind":"%2","payload":"p","capturedAt":%3%4})")
            .arg(ts::json::uuidText(id), QString::fromLatin1(kind))
            .arg(at)
            .arg(QString::fromLatin1(extra))
            .toUtf8();
    };
    // The name is in lower case, yet the id read from it must still equal inName.
    writeRaw(ts::json::uuidText(inName).toLower() + QStringLiteral(".json"), object(inside, "text", 5));
    writeRaw(QStringLiteral("not-a-uuid.json"), object(inside, "url", 4, R"(,"title":null,"extra":1)"));
    writeRaw(QStringLiteral("bad-kind.json"), object(inside, "audio", 1));
    writeRaw(QStringLiteral("torn.json"), "{\"id\":");
    writeRaw(QStringLiteral("upper.JSON"), object(inside, "text", 2));
    writeRaw(QStringLiteral("X-notes.json"), "[1,2]");  // a side file ending in .json

    const auto listed = CorvaneShareInbox::pending(group);
    // Two of the six files remain, ordered by their times 4 and 5. An unknown kind, JSON that
    // breaks off, a suffix in capitals and a JSON array are each passed over without failing the
    // listing.
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].capture.id, inside) << "a name that is no UUID keeps the id inside";
    EXPECT_FALSE(listed[0].capture.title);
    EXPECT_EQ(listed[1].capture.id, inName) << "the file's name gives the id";
    // The capture now carries the id of the file's name, not the one inside, and that is what lets
    // consume find the file to remove.
    CorvaneShareInbox::consume(listed[1].capture, group);
    EXPECT_EQ(CorvaneShareInbox::pending(group).size(), 1);
    EXPECT_TRUE(QFile::exists(QDir(inbox()).filePath(QStringLiteral("torn.json")))) << "never removed";

    // Removing a link or a file-like capture with an unsafe payload deletes only its capture file.
    writeRaw(QStringLiteral("keep"), "x");
    // Each payload would hit something else if it were joined to the inbox path blindly: keep is
    // an existing file, two dots lead to the parent folder, and an empty name is the inbox itself.
    // A url capture has no side file, even when its payload matches a name there.
    for (const auto& [kind, payload] :
         {std::pair{ShareCaptureKind::url, QStringLiteral("keep")},
          std::pair{ShareCaptureKind::file, QStringLiteral("..")}, std::pair{ShareCaptureKind::file, QString()}}) {
        const ShareCapture c = captured(kind, payload, 3);
        CorvaneShareInbox::store(c, std::nullopt, group);
        CorvaneShareInbox::consume(c, group);
        EXPECT_TRUE(QFile::exists(QDir(inbox()).filePath(QStringLiteral("keep"))));
        EXPECT_TRUE(QDir(ts::paths::groupContainer()).exists());
    }
}

TEST(ShareInbox, KindsOfTypeIdentifiers) {
    // Two notations go through the same function: dotted type identifiers and MIME types. HTML
    // counts as text in both, a file URL counts as a url, and a type that is not recognised falls
    // back to file.
    const std::pair<const char*, ShareCaptureKind> cases[] = {
        {"public.url", ShareCaptureKind::url},
        {"com.adobe.pdf", ShareCaptureKind::pdf},
        {"public.utf8-plain-text", ShareCaptureKind::text},
        {"public.png", ShareCaptureKind::image},
        {"public.html", ShareCaptureKind::text},
        {"public.file-url", ShareCaptureKind::url},
        {"public.zip-archive", ShareCaptureKind::file},
        {"com.example.unknown", ShareCaptureKind::file},
        {"image/jpeg", ShareCaptureKind::image},
        {"application/pdf", ShareCaptureKind::pdf},
        {"text/html", ShareCaptureKind::text},
        {"application/zip", ShareCaptureKind::file},
    };
    for (const auto& [type, kind] : cases) EXPECT_EQ(CorvaneShareInbox::kind(QString::fromLatin1(type)), kind) << type;
}

TEST(ShareInbox, AFileSharedFromThisComputerIsCopiedOrRefusedWithTheReason) {
    Sealing sealing;
    // The limit is 3 MiB, or 3145728 bytes. The refusal text further down counts in millions and
    // so calls it 3.1 MB.
    const ShareFileOptions options{3 * 1024 * 1024, &sealing.protection};
    const QString home = ts::test::homeFolder();
    const QString pdf = QDir(home).filePath(QStringLiteral("Q3 & plans.pdf"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n");
    f.write(QByteArray(2 * 1024 * 1024 + 17, 'x'));  // more than one piece of the copy
    f.close();
    QString error, link;
    // On success link tells whether the path was a symbolic link: it stays empty for a plain file
    // and holds the target for the shortcut below.
    const auto shared = shareFileIntoInbox(pdf, group, &error, &link, options);
    ASSERT_TRUE(shared) << error.toStdString();
    EXPECT_EQ(shared->kind, ShareCaptureKind::pdf);
    EXPECT_TRUE(link.isEmpty());
    const auto listed = CorvaneShareInbox::pending(group, &sealing.protection);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].capture.title, QStringLiteral("Q3 & plans.pdf"));
    // Unsealing the stored side file must give back the source byte for byte, including the odd 17
    // bytes at its end.
    EXPECT_EQ(sealing.opened(*listed[0].file), fileBytes(pdf));

    // A link shares the file it names, and says which.
    ASSERT_TRUE(QFile::link(pdf, home + QStringLiteral("/shortcut.pdf")));
    ASSERT_TRUE(shareFileIntoInbox(home + QStringLiteral("/shortcut.pdf"), group, &error, &link, options));
    EXPECT_EQ(link, pdf);
    EXPECT_EQ(CorvaneShareInbox::pending(group, &sealing.protection).size(), 2);

    // Refused before anything is read: a pipe (it would wait for a writer), a device (it
    // never ends), a folder, links to them, a file above the limit.
    const QString fifo = home + QStringLiteral("/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), home + QStringLiteral("/zero")));
    // The target does not exist; a symbolic link can be made all the same, which gives the
    // dangling case.
    ASSERT_TRUE(QFile::link(home + QStringLiteral("/gone"), home + QStringLiteral("/dangling")));
    QFile big(home + QStringLiteral("/big.bin"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 4000000 bytes, above the 3145728 allowed, so the length alone has to cause the refusal.
    ASSERT_TRUE(big.resize(4 * 1000 * 1000));
    big.close();
    const std::pair<QString, const char*> refusals[] = {
        {pdf + QStringLiteral(".missing"), "no such file"},
        {home, "it is a folder, not a file"},
        {fifo, "it is a pipe, not a regular file"},
        {QStringLiteral("/dev/zero"), "it is a device, not a regular file"},
        {home + QStringLiteral("/zero"), "it is a link to /dev/zero, which is a device, not a regular file"},
        {home + QStringLiteral("/dangling"), "it is a link to a file that does not exist"},
        {big.fileName(), "it is 4.0 MB, more than the 3.1 MB that can be shared (the setting share.maximumFileBytes"},
    };
    // Only the start of each message is compared, because the last one goes on after the name of
    // the setting. A link is reported together with what it leads to, so the reason differs from
    // that of the same device named directly.
    for (const auto& [path, why] : refusals) {
        EXPECT_FALSE(shareFileIntoInbox(path, group, &error, &link, options)) << path.toStdString();
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(why))) << error.toStdString();
    }
    if (::geteuid() != 0) {  // root reads any file
        // Leaves the owner write permission alone, so the file passes as a regular one of allowed
        // size and fails when it is opened for reading.
        ASSERT_TRUE(f.setPermissions(QFileDevice::WriteOwner));
        EXPECT_FALSE(shareFileIntoInbox(pdf, group, &error, &link, options));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(CorvaneShareInbox::pending(group, &sealing.protection).size(), 2)
        << "a refused file leaves nothing behind";
    // Two shares succeeded, the file and the shortcut to it, and each left a capture file and a
    // side file: four in all.
    EXPECT_EQ(QDir(inbox()).entryList(QDir::Files).size(), 4);
}

// Files put in the inbox by anyone: nothing but a regular capture file of a capture's size
// is read, and nothing waits on a pipe.
TEST(ShareInbox, ListingReadsOnlyRegularCaptureFilesOfACapturesSize) {
    const ShareCapture kept = captured(ShareCaptureKind::text, QStringLiteral("kept"), 1);
    ASSERT_TRUE(CorvaneShareInbox::store(kept, std::nullopt, group));
    // The pipe bears a well-formed capture name, so its name gives no reason to skip it. Opening a
    // pipe for reading normally blocks until a writer appears, which would hang the listing.
    const QString fifo = QDir(inbox()).filePath(ts::json::uuidText(QUuid::createUuid()) + QStringLiteral(".json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), QDir(inbox()).filePath(QStringLiteral("zero.json"))));
    // The payload alone has as many characters as a capture file may have bytes, so with the JSON
    // around it the file is over the limit. store still accepts it; the limit acts when the inbox
    // is read.
    const ShareCapture large =
        captured(ShareCaptureKind::text, QString(CorvaneShareInbox::kMaximumCaptureFileBytes, u'x'), 2);
    ASSERT_TRUE(CorvaneShareInbox::store(large, std::nullopt, group));

    const auto listed = CorvaneShareInbox::pending(group);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].capture.id, kept.id);
    // list counts the kept capture, the pipe, the device link and the large file. It opens none of
    // them, so an entry here may be absent from pending.
    EXPECT_EQ(CorvaneShareInbox::list(group).size(), 4) << "listed from names alone";
    QDir(inbox()).removeRecursively();
}

// A refresh reads on a worker and comes back later; a capture file already read, of the
// same name, size and time, is not read again.
TEST(ShareInboxCoordinator, RefreshReadsOnAWorkerAndOnlyWhatIsNew) {
    QDir(inbox()).removeRecursively();
    const ShareCapture first = captured(ShareCaptureKind::text, QStringLiteral("first"), 1, QStringLiteral("One"));
    const auto path = CorvaneShareInbox::store(first, std::nullopt, group);
    ASSERT_TRUE(path);
    ShareInboxCoordinator coordinator(group);
    coordinator.refresh();
    // No event loop has run since refresh was called, so the flag is still set and the result has
    // not been delivered.
    EXPECT_TRUE(coordinator.isRefreshing());
    EXPECT_TRUE(coordinator.pending().isEmpty()) << "nothing is read on the caller's thread";
    ASSERT_TRUE(ts::test::waitUntil([&] { return !coordinator.isRefreshing(); }));
    ASSERT_EQ(coordinator.pending().size(), 1);
    EXPECT_EQ(coordinator.pending()[0].displayTitle(), QStringLiteral("One"));

    // The same file, its bytes swapped for others of the same size and time: not read again.
    const QDateTime written = QFileInfo(*path).lastModified();
    ShareCapture renamed = first;
    // Two has as many letters as One, so the file keeps its size. With the time set back below,
    // nothing but the content tells the new file from the old.
    renamed.title = QStringLiteral("Two");
    ASSERT_TRUE(CorvaneShareInbox::store(renamed, std::nullopt, group));
    {
        QFile file(*path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    const ShareCapture second = captured(ShareCaptureKind::text, QStringLiteral("second"), 2, QStringLiteral("New"));
    ASSERT_TRUE(CorvaneShareInbox::store(second, std::nullopt, group));
    refreshed(coordinator);
    ASSERT_EQ(coordinator.pending().size(), 2);
    // Still the old title, which shows that the earlier reading was reused. The second capture has
    // a new name and was read.
    EXPECT_EQ(coordinator.pending()[0].displayTitle(), QStringLiteral("One"));
    EXPECT_EQ(coordinator.pending()[1].displayTitle(), QStringLiteral("New"));
    QDir(inbox()).removeRecursively();
}

TEST(ShareInboxCoordinator, TitlesOfRows) {
    // Which text a row shows: a title that is not empty wins, even one of blanks. A missing or
    // empty title falls back to the host of a url, or to the whole payload if it has no host.
    struct Case {
        ShareCaptureKind kind;
        const char* payload;
        std::optional<QString> title;
        const char* shown;
    } cases[] = {
        {ShareCaptureKind::url, "https://news.example.org/a?b=1", std::nullopt, "news.example.org"},
        {ShareCaptureKind::url, "plain words", std::nullopt, "plain words"},
        {ShareCaptureKind::url, "https://example.org", QString(), "example.org"},
        {ShareCaptureKind::text, "a text", QStringLiteral("   "), "   "},
        {ShareCaptureKind::pdf, "x-report.pdf", QStringLiteral("Report"), "Report"},
    };
    for (const Case& c : cases) {
        const PendingCapture p{captured(c.kind, QString::fromLatin1(c.payload), 1, c.title), std::nullopt};
        EXPECT_EQ(p.displayTitle(), QString::fromLatin1(c.shown)) << c.payload;
    }
    // The kind's name gets a capital first letter and nothing more, so pdf reads Pdf and not PDF.
    EXPECT_EQ((PendingCapture{captured(ShareCaptureKind::pdf, {}, 1), {}}).kindText(), QStringLiteral("Pdf"));
    EXPECT_EQ((PendingCapture{captured(ShareCaptureKind::url, {}, 1), {}}).kindText(), QStringLiteral("Url"));
    EXPECT_EQ((PendingCapture{captured(ShareCaptureKind::image, {}, 1), {}}).icon(), QStringLiteral("photo"));
}

// Add takes an item in only when `apply` answers so, and only once it has answered; the
// trash button never calls it.
TEST(ShareCaptureSheet, AddRemovesOnlyWhatWasTakenInAndTrashNeverTakesIn) {
    // Times 10, 11 and 12, then 20 for the file, fix the rows: the three texts in order and the
    // file last.
    for (int i = 0; i < 3; ++i)
        CorvaneShareInbox::store(captured(ShareCaptureKind::text, QStringLiteral("item %1").arg(i), 10 + i),
                                 std::nullopt, group);
    CorvaneShareInbox::store(captured(ShareCaptureKind::file, QStringLiteral("side.bin"), 20), QByteArray("bytes"),
                             group);
    ShareInboxCoordinator coordinator(group);
    int changes = 0;
    QObject::connect(&coordinator, &ShareInboxCoordinator::pendingChanged, [&] { ++changes; });
    refreshed(coordinator);
    ASSERT_EQ(coordinator.pending().size(), 4);

    // The sheet's callback holds applied, accept and onDisk by reference. They are declared before
    // the sheet and so outlive it, and changing them between clicks changes how the next Add ends.
    QStringList applied;
    bool accept = false;
    std::optional<QPromise<void>> onDisk;  // while set, an Add waits for it
    ShareCaptureSheet sheet(coordinator, [&](PendingCapture p) -> QCoro::Task<bool> {
        applied << p.displayTitle();
        if (onDisk) {
            // The coroutine holds its own future while it is suspended and goes on once the
            // promise is finished. This stands in for a change that is still being written.
            QFuture<void> written = onDisk->future();
            co_await written;
        }
        co_return accept;
    });
    // The sheet gets a size and is shown so that its rows have real rectangles for the mouse
    // clicks below.
    sheet.resize(480, 400);
    sheet.show();
    ASSERT_EQ(sheet.model()->rowCount(), 4);

    sheet.addRow(0);  // refused: stays everywhere
    EXPECT_EQ(applied, QStringList{QStringLiteral("item 0")});
    EXPECT_EQ(sheet.model()->rowCount(), 4);
    EXPECT_EQ(CorvaneShareInbox::pending(group).size(), 4);

    accept = true;  // a click on the row's Add button, its change not yet on disk
    onDisk.emplace();
    onDisk->start();
    const QRect row0 = sheet.list()->visualRect(sheet.model()->index(0, 0));
    // The click goes to the viewport, since visualRect gives viewport coordinates; the delegate
    // tells where in the row the button lies.
    QTest::mouseClick(sheet.list()->viewport(), Qt::LeftButton, {},
                      ShareCaptureRowDelegate::addButtonRect(row0).center());
    sheet.addRow(0);  // a second Add while the first waits
    // One call came from the refused Add and one from the click. The second Add on the waiting row
    // must not reach apply, or the item would be taken in twice.
    EXPECT_EQ(applied.size(), 2) << "an item being added takes no second Add";
    EXPECT_EQ(sheet.model()->rowCount(), 4) << "the item stays until its change is on disk";
    onDisk->finish();
    // Finishing the promise resumes the callback through the event loop, so the row's removal has
    // to be waited for.
    ASSERT_TRUE(ts::test::waitUntil([&] { return sheet.model()->rowCount() == 3; }));
    onDisk.reset();
    EXPECT_EQ(applied.size(), 2);
    EXPECT_EQ(CorvaneShareInbox::pending(group).size(), 3);

    // The trash button of the file row, then Delete on the first row.
    const QRect last = sheet.list()->visualRect(sheet.model()->index(2, 0));
    // The path is read before the click, because the entry leaves pending with its row.
    const QString side = *coordinator.pending().at(2).fileURL;
    ASSERT_TRUE(QFile::exists(side));
    QTest::mouseClick(sheet.list()->viewport(), Qt::LeftButton, {},
                      ShareCaptureRowDelegate::trashButtonRect(last).center());
    EXPECT_FALSE(QFile::exists(side));
    // The key acts on the current row, so it is set explicitly after the removal above. Deleting
    // item 1 leaves item 2.
    sheet.list()->setCurrentIndex(sheet.model()->index(0, 0));
    QTest::keyClick(sheet.list(), Qt::Key_Delete);
    EXPECT_EQ(applied.size(), 2) << "the trash never takes an item in";
    EXPECT_EQ(sheet.model()->rowCount(), 1);
    EXPECT_EQ(CorvaneShareInbox::pending(group).size(), 1);
    sheet.list()->setCurrentIndex(sheet.model()->index(0, 0));
    // With onDisk empty, apply runs to its end without suspending, so the row is already gone when
    // the key event returns.
    QTest::keyClick(sheet.list(), Qt::Key_Return);
    EXPECT_EQ(applied.size(), 3);
    EXPECT_EQ(sheet.model()->rowCount(), 0);
    // The footer stays visible although the last row has been removed.
    EXPECT_TRUE(sheet.findChild<QLabel*>(QStringLiteral("sharedItemsFooter"))->isVisible());
    // One signal for the first refresh and one for each of the four removals: Add by click, trash,
    // Delete and Return. The refused Add changed nothing and sent none.
    EXPECT_EQ(changes, 5);
}

}  // namespace share_inbox_tests
