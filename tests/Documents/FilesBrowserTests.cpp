// The Files & Storage browser: folder counts and space, search, symbols, moving,
// renaming, adding copies, and deleting to the desktop trash (or asking first).
#include "Tessaly/Documents/Screens/CorvaneFilesView.h"
#include "tests/Support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace files_browser_tests {

using ts::test::waitUntil;

QString writeInto(CorvaneFolder folder, const QString& name, const QByteArray& bytes = "data") {
    const QString path = QDir(folderURL(folder)).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Runs the test with its own desktop trash (or with none when `trash` is false).
struct TrashHome {
    QString data = QDir(ts::test::homeFolder()).filePath(QStringLiteral("xdg-data"));
    ts::test::ScopedEnvironment home;
    explicit TrashHome(bool trash) : home("XDG_DATA_HOME", makeFolder(data, trash).toUtf8()) {}
    static QString makeFolder(const QString& data, bool trash) {
        if (trash) {
            QDir().mkpath(data);
        } else {
            QFile file(data);  // a file where the data folder should be: no trash can be made
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        return data;
    }
};

bool reloaded(LibraryFolderModel& model) {
    bool done = false;
    auto connection = QObject::connect(&model, &LibraryFolderModel::refreshed, [&] { done = true; });
    model.reload();
    const bool ok = waitUntil([&] { return done; });
    QObject::disconnect(connection);
    return ok;
}

QStringList names(const LibraryFolderModel& model) {
    QStringList out;
    for (const StoredFile& file : model.filteredFiles()) out << file.name;
    out.sort();
    return out;
}

TEST(FilesBrowser, DeletingInAFolderLowersTheCountAndSizeAndFillsTheTrash) {
    TrashHome trash(true);
    writeInto(CorvaneFolder::generated, QStringLiteral("Letter.pdf"), QByteArray(1500, 'a'));
    const QString doomed = writeInto(CorvaneFolder::generated, QStringLiteral("Old.txt"), QByteArray(500, 'b'));
    writeInto(CorvaneFolder::captures, QStringLiteral("scan.png"), QByteArray(2000, 'c'));
    QDir().mkpath(QDir(folderURL(CorvaneFolder::generated)).filePath(QStringLiteral("Sub")));
    writeInto(CorvaneFolder::generated, QStringLiteral(".hidden"), QByteArray(9000, 'h'));

    CorvaneFilesView view;
    view.resize(640, 720);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.model().usedBytes().has_value(); }));
    const auto countOf = [&](int row) { return view.model().index(row).data(library::TrailingRole).toString(); };
    EXPECT_EQ(countOf(0), QStringLiteral("2"));
    EXPECT_EQ(countOf(3), QStringLiteral("1"));
    EXPECT_EQ(*view.model().usedBytes(), 4000);
    EXPECT_TRUE(view.footer()->text().startsWith(QStringLiteral("4 KB used."))) << view.footer()->text().toStdString();
    ts::test::saveScreenshot(view, QStringLiteral("files-and-storage"));

    CorvaneFolderView* folder = view.openFolder(CorvaneFolder::generated);
    ASSERT_TRUE(waitUntil([&] { return folder->model().hasLoaded(); }));
    ASSERT_EQ(folder->model().rowCount(), 2);
    bool asked = false;
    folder->confirmPermanentDelete = [&](const StoredFile&) { return asked = true; };
    folder->model().setQuery(QStringLiteral("Old"));
    ASSERT_EQ(folder->model().rowCount(), 1);
    auto* files = folder->findChild<QListView*>(QStringLiteral("fileList"));
    ASSERT_TRUE(files);
    QStringList shown;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions()) shown << a->text();
            menu->close();
        }
    });
    Q_EMIT files->customContextMenuRequested(files->visualRect(files->model()->index(0, 0)).center());
    EXPECT_EQ(shown, (QStringList{"Preview", "Share…", "Rename…", "Move to", "", "Move to Trash"}));
    files->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(files->window()));
    files->setCurrentIndex(files->model()->index(0, 0));
    files->setFocus();
    QTest::keyClick(files, Qt::Key_Delete);
    EXPECT_FALSE(asked) << "a desktop trash needs no question";
    EXPECT_FALSE(QFileInfo::exists(doomed));
    EXPECT_TRUE(QFileInfo::exists(QDir(trash.data).filePath(QStringLiteral("Trash/files/Old.txt"))));

    bool refreshed = false;
    QObject::connect(&view.model(), &LibraryOverviewModel::refreshed, [&] { refreshed = true; });
    folder->backButton()->click();
    ASSERT_TRUE(waitUntil([&] { return refreshed; }));
    EXPECT_EQ(countOf(0), QStringLiteral("1"));
    EXPECT_EQ(*view.model().usedBytes(), 3500);
}

TEST(FilesBrowser, WithoutATrashDeletingAsksFirst) {
    TrashHome noTrash(false);
    const QString file = writeInto(CorvaneFolder::imported, QStringLiteral("a.txt"));
    LibraryFolderModel model(CorvaneFolder::imported);
    ASSERT_TRUE(reloaded(model));
    int questions = 0;
    ASSERT_EQ(model.rowCount(), 1);
    model.remove(model.fileAt(0), [&](const StoredFile&) { return ++questions, false; });
    EXPECT_EQ(questions, 1) << model.error().toStdString();
    EXPECT_TRUE(QFileInfo::exists(file)) << "a no keeps the file";
    model.remove(model.fileAt(0), [&](const StoredFile&) { return ++questions, true; });
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(model.error().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("files/a.txt"))) << "nothing lands beside the working folder";
}

TEST(FilesBrowser, SearchMatchesNamesCaseInsensitivelyAndTheEmptyStateIsForEmptyFolders) {
    CorvaneFolderView view(CorvaneFolder::captures);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.model().hasLoaded(); }));
    auto* empty = view.findChild<QLabel*>(QStringLiteral("emptyState"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), QStringLiteral("Nothing Here Yet\nScanned paperwork."));

    for (const char* name : {"TAX Return.pdf", "receipt.png", "Tax.txt", "NoSpace.md"})
        writeInto(CorvaneFolder::captures, QString::fromUtf8(name));
    ASSERT_TRUE(reloaded(view.model()));
    const struct {
        QString query;
        QStringList found;
    } cases[] = {
        {QString(),
         {QStringLiteral("NoSpace"), QStringLiteral("TAX Return"), QStringLiteral("Tax"), QStringLiteral("receipt")}},
        {QStringLiteral("tax"), {QStringLiteral("TAX Return"), QStringLiteral("Tax")}},
        {QStringLiteral(" "), {QStringLiteral("TAX Return")}},
        {QStringLiteral("pdf"), {}},  // the extension takes no part
        {QStringLiteral("zzz"), {}},
    };
    for (const auto& c : cases) {
        view.model().setQuery(c.query);
        EXPECT_EQ(names(view.model()), c.found) << '"' << c.query.toStdString() << '"';
        EXPECT_FALSE(empty->isVisible()) << "no empty state in a folder with files";
    }
}

TEST(FilesBrowser, FileSymbolsDetailLinesAndMoveTargets) {
    const struct {
        QString extension, symbol;
    } symbols[] = {
        {QStringLiteral("PDF"), QStringLiteral("doc.richtext")},
        {QStringLiteral("md"), QStringLiteral("doc.plaintext")},
        {QStringLiteral("DOCX"), QStringLiteral("doc.text")},
        {QStringLiteral("numbers"), QStringLiteral("tablecells")},
        {QStringLiteral("heic"), QStringLiteral("photo")},
        {QStringLiteral("wav"), QStringLiteral("waveform")},
        {QStringLiteral("json"), QStringLiteral("curlybraces")},
        {QStringLiteral("zip"), QStringLiteral("doc")},
        {QString(), QStringLiteral("doc")},
    };
    for (const auto& c : symbols) EXPECT_EQ(library::fileSymbol(c.extension), c.symbol) << c.extension.toStdString();

    writeInto(CorvaneFolder::imported, QStringLiteral("Scan.PDF"), QByteArray(2000, 'x'));
    writeInto(CorvaneFolder::imported, QStringLiteral("README"));
    LibraryFolderModel model(CorvaneFolder::imported);
    ASSERT_TRUE(reloaded(model));
    model.setQuery(QStringLiteral("Scan"));
    EXPECT_EQ(model.index(0).data(library::SymbolRole).toString(), QStringLiteral("doc.richtext"));
    EXPECT_TRUE(model.index(0).data(library::SubtitleRole).toString().startsWith(QStringLiteral("PDF · 2 KB · ")));
    model.setQuery(QStringLiteral("READ"));
    EXPECT_EQ(model.index(0).data(library::SymbolRole).toString(), QStringLiteral("doc"));
    EXPECT_TRUE(model.index(0).data(library::SubtitleRole).toString().startsWith(QStringLiteral(" · ")));

    EXPECT_EQ(library::moveTargets(CorvaneFolder::captures),
              (QList<CorvaneFolder>{CorvaneFolder::generated, CorvaneFolder::inProgress, CorvaneFolder::workDocuments,
                                    CorvaneFolder::imported}));
    // Moving to a folder that holds the same name keeps both.
    writeInto(CorvaneFolder::generated, QStringLiteral("README"));
    model.move(model.fileAt(0), CorvaneFolder::generated);
    ASSERT_TRUE(reloaded(model));
    model.setQuery({});
    EXPECT_EQ(names(model), QStringList{QStringLiteral("Scan")});
    EXPECT_TRUE(QFileInfo::exists(QDir(folderURL(CorvaneFolder::generated)).filePath(QStringLiteral("README 2"))));
}

TEST(FilesBrowser, RenameSaysTakenOnlyForATakenName) {
    writeInto(CorvaneFolder::inProgress, QStringLiteral("Draft.md"));
    writeInto(CorvaneFolder::inProgress, QStringLiteral("Final.md"));
    CorvaneFolderView view(CorvaneFolder::inProgress);
    QStringList alerts;
    view.showError = [&](const QString& message) { alerts << message; };
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.model().hasLoaded(); }));
    view.model().setQuery(QStringLiteral("Draft"));
    const StoredFile draft = view.model().fileAt(0);

    view.model().rename(draft, QStringLiteral("Draft"));
    EXPECT_TRUE(alerts.isEmpty()) << "its own name is no change";
    view.model().rename(draft, QStringLiteral("Final"));
    EXPECT_EQ(alerts, QStringList{QStringLiteral("A file with that name already exists.")});
    EXPECT_TRUE(QFileInfo::exists(draft.url));

    // Another failure says the system's reason.
    QFile::remove(draft.url);
    view.model().rename(draft, QStringLiteral("Renamed"));
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_NE(alerts.last(), QStringLiteral("A file with that name already exists."));
    EXPECT_FALSE(alerts.last().isEmpty());
}

TEST(FilesBrowser, AddingThreeFilesWithAnUnreadableSecondCopiesTheOthers) {
    const QDir outside(ts::test::homeFolder());
    const QString first = outside.filePath(QStringLiteral("one.txt"));
    const QString third = outside.filePath(QStringLiteral("three.txt"));
    for (const QString& path : {first, third}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("picked");
    }
    writeInto(CorvaneFolder::imported, QStringLiteral("one.txt"), "already here");
    LibraryFolderModel model(CorvaneFolder::imported);
    QStringList errors;
    QObject::connect(&model, &LibraryFolderModel::errorOccurred, [&](const QString& message) { errors << message; });
    ts::test::run(model.importPicked({first, outside.filePath(QStringLiteral("two.txt")), third}));
    EXPECT_EQ(names(model), (QStringList{QStringLiteral("one"), QStringLiteral("one 2"), QStringLiteral("three")}));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("Couldn't add two.txt: "))) << errors.first().toStdString();
    EXPECT_TRUE(QFileInfo::exists(first)) << "picked files are copied, not moved";
}

}  // namespace files_browser_tests
