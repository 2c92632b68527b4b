/*
 * Drives the Smart Import screen from picking a document to exporting and saving the formatted
 * result, with a fake provider answering the formatting requests. SmartImportScreen puts the view
 * over the fixture's importer, replaces the file picker and the share sheet with lambdas, and
 * reads widgets through child(), which waits until the view has caught up with its model. A
 * typical test picks a file, sets a provider reply before it clicks the format button, then checks
 * cards, labels and the library folder. The tests share that folder's path, so SetUp clears it
 * first. The last two tests use no fixture and check the file dialog and the screen link.
 */
#include "System/Paths/Paths.h"
#include "Tessaly/Documents/Screens/SmartImportOptionViews.h"
#include "Tessaly/Documents/Screens/SmartImportView.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "Tessaly/Platform/LibraryFolders.h"
#include "tests/Documents/FormattingFixture.h"
#include "tests/Documents/QtPrinters.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <optional>
#include <sys/stat.h>

// Records whether the widget it filters was shown while `during` held.
struct ShownWhile : QObject {
    explicit ShownWhile(std::function<bool()> during) : during(std::move(during)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // The condition is asked at the moment of the Show event, and `seen` is never set back. A
        // card that appears and is hidden again before the test looks is therefore still noticed.
        if (event->type() == QEvent::Show && during()) seen = true;
        // False lets the event go on to the widget, so watching doesn't change what is shown.
        return false;
    }
    std::function<bool()> during;
    bool seen = false;
};

// Holds every worker thread from the moment the importer starts until the turn after: a
// small file's read could otherwise end on a worker before the screen's next turn (the
// importer then goes on without waiting), and its progress would never show. The screen's
// pass was queued as the importer started, so it runs in that turn, before the read.
struct WorkersHeldFromStart {
    // Has to be built before the file is picked, since it reacts to the importer's signal and
    // would miss a start that came earlier.
    explicit WorkersHeldFromStart(SmartDocumentImporter& importer) {
        started = QObject::connect(&importer, &SmartDocumentImporter::isProcessingChanged, [this, &importer] {
            // The signal comes for the end of processing as well as for the start. `held` stays
            // set after the release, so only the first start is caught and a later one runs
            // freely.
            if (!importer.isProcessing() || held) return;
            held.emplace();
            // A zero timer fires when control is back in the event loop, not inside this signal.
            // With `context` as its receiver, it is dropped if this object is destroyed first.
            QTimer::singleShot(0, &context, [this] { held->release(); });
        });
    }
    // The importer belongs to the fixture and outlives this object, whose lambda holds `this`; a
    // signal after its end would otherwise reach a dead object.
    ~WorkersHeldFromStart() { QObject::disconnect(started); }
    QObject context;
    QMetaObject::Connection started;
    std::optional<ts::test::WorkersHeld> held;
};

// The screen over a test importer: the file picker answers with `nextPick`, the share
// sheet records what it was given, and the library lives in the test's home.
struct SmartImportScreen : FormattingFixture {
    // Read when the picker is opened, so it has to be set before the button is clicked; pick()
    // does both in that order.
    QString nextPick;
    QStringList shared;
    std::unique_ptr<SmartImportView> view;
    QString generated;  // the library's "Generated" folder

    void SetUp() override {
        FormattingFixture::SetUp();
        generated = libraryFolderPath(CorvaneFolder::generated);
        // The path may hold a folder from an earlier test or the plain file that the failed save
        // test puts there. The first call clears a folder, the second a file, and each leaves the
        // other kind alone.
        QDir(generated).removeRecursively();
        QFile::remove(generated);
        // The picker answers at once, inside the click, and no dialog opens. The share sheet only
        // notes the path, so `shared` also tells how often it was asked for.
        view = std::make_unique<SmartImportView>(
            *importer, [this](QWidget*, std::function<void(const QString&)> picked) { picked(nextPick); },
            [this](QWidget*, const QString&, const QString& path) { shared << path; });
        view->resize(720, 1000);
        view->show();
    }
    void TearDown() override {
        // The view refers to the fixture's importer, so it goes while that importer is still
        // there.
        view.reset();
        QFile::remove(generated);
    }

    // The screen's widgets once it shows all of its model's state.
    template <typename T = QWidget>
    T* child(const QString& name) const {
        // The view follows its model with a delay, so a widget read right after a change could
        // still show the old state. The checks are EXPECTs because a function that returns a value
        // can't use ASSERT; a missing widget is reported and comes back as null.
        EXPECT_TRUE(ts::test::waitUntil([this] { return view->isUpToDate(); }));
        T* widget = view->findChild<T*>(name);
        EXPECT_TRUE(widget) << name.toStdString();
        return widget;
    }
    // isVisible() is also false when a parent is hidden, so this answers whether the user could
    // see the widget and not just whether it was asked to show.
    bool shows(const QString& name) const { return child(name) && child(name)->isVisible(); }
    // Which cards show, in screen order.
    QStringList visibleCards() const {
        // The order is that of the list below, not of positions on the screen, with "reset" added
        // last. Expected lists have to be written in the same order.
        QStringList names;
        for (const char* name :
             {"pickerCard", "progressCard", "extractedCard", "optionsCard", "formattedCard", "errorBanner"})
            if (shows(QString::fromLatin1(name))) names << QString::fromLatin1(name);
        if (shows(QStringLiteral("resetButton"))) names << QStringLiteral("reset");
        return names;
    }
    QString text(const QString& name) const { return child<QLabel>(name)->text(); }
    // click() does nothing on a disabled button, so a test that goes on waiting after it also
    // depends on the button being enabled.
    void click(const QString& name) { child<QAbstractButton>(name)->click(); }
    // The name is taken relative to the test's home. An existing file is emptied first, and the
    // folder has to exist already.
    QString writeFile(const QString& name, const QByteArray& bytes) const {
        const QString path = QDir(ts::test::homeFolder()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Picks the file and waits until it was copied and extracted, or failed to be.
    bool pick(const QString& path) {
        nextPick = path;
        bool handled = false;
        // Connected before the click, because the picker answers within it and the signal could
        // come before a later connection.
        const QMetaObject::Connection done =
            QObject::connect(&view->model(), &SmartImportModel::selectionHandled, [&] { handled = true; });
        click(QStringLiteral("selectDocumentButton"));
        // True means the selection was dealt with, not that it worked: a file that can't be copied
        // also ends the wait. Callers look at the error text or the extracted content to tell the
        // two apart.
        const bool ok = ts::test::waitUntil([&] { return handled; }, 120000);
        // The lambda writes to the local `handled`, so it has to be gone before this function
        // returns.
        QObject::disconnect(done);
        return ok;
    }
    bool waitIdle() {
        return ts::test::waitUntil([this] { return !importer->isProcessing(); }, 60000);
    }
};

TEST_F(SmartImportScreen, IdleExtractingExtractedAndReset) {
    EXPECT_EQ(visibleCards(), QStringList({"pickerCard"}));
    ts::test::saveScreenshot(*view, QStringLiteral("smart-import-idle"));

    // 600 characters in 120 words: the preview stops at 500 with "...".
    const QString body = QString("abcd ").repeated(120);
    // Both helpers are set up before the pick: one keeps the read from ending too early, the other
    // has to be watching the card when it is shown.
    WorkersHeldFromStart workers(*importer);
    ShownWhile progress([this] { return importer->isProcessing(); });
    view->findChild<QWidget*>(QStringLiteral("progressCard"))->installEventFilter(&progress);
    ASSERT_TRUE(pick(writeFile("notes.txt", body.toUtf8())));
    EXPECT_TRUE(progress.seen);
    EXPECT_EQ(visibleCards(), QStringList({"extractedCard", "optionsCard", "reset"}));
    EXPECT_EQ(text("sourceTypeBadge"), "Text");
    EXPECT_EQ(child<StatItem>("statWords")->value(), "120");
    EXPECT_EQ(child<StatItem>("statCharacters")->value(), "600");
    EXPECT_EQ(child<StatItem>("statPages")->value(), "1");
    // The first 500 of the 600 characters, then the three dots, so the preview holds 503.
    EXPECT_EQ(child<QTextEdit>("extractedPreview")->toPlainText(), body.left(500) + "...");
    // The importer read a copy of its own, not the picked file.
    EXPECT_NE(importer->extractedContent()->sourcePath, nextPick);
    EXPECT_TRUE(importer->extractedContent()->sourcePath.startsWith(ts::paths::temporaryFolder()));

    click(QStringLiteral("resetButton"));
    EXPECT_EQ(visibleCards(), QStringList({"pickerCard"}));
    // Exactly 500 characters is the edge: nothing is cut, so no dots are added. One more would be
    // cut.
    EXPECT_EQ(SmartImportModel::preview(QString(u'x').repeated(500), 500), QString(u'x').repeated(500));
}

TEST_F(SmartImportScreen, AFailedCopyOrExtractionShowsItsErrorAndReadsNothing) {
    // The file was never written, so the copy fails before there is anything to extract. The pick
    // itself still counts as handled.
    ASSERT_TRUE(pick(QDir(ts::test::homeFolder()).filePath("gone.txt")));
    EXPECT_EQ(visibleCards(), QStringList({"pickerCard", "errorBanner"}));
    EXPECT_TRUE(text("errorText").startsWith(QStringLiteral("Couldn't copy “gone.txt”: ")))
        << text("errorText").toStdString();
    EXPECT_FALSE(importer->extractedContent());

    // Here the copy works and the extension is what gets refused, so the message comes from the
    // extraction and not from the copying step.
    ASSERT_TRUE(pick(writeFile("letter.rtf", "{\\rtf1 x}")));
    EXPECT_EQ(text("errorText"), "Unsupported file format: .rtf");
    ts::test::saveScreenshot(*view, QStringLiteral("smart-import-error"));
    EXPECT_FALSE(importer->isProcessing());
}

TEST_F(SmartImportScreen, OptionsFormattingResultExportAndSave) {
    ASSERT_TRUE(pick(writeFile("draft.txt", "Raw draft text")));
    EXPECT_TRUE(child<FormatOptionChip>("formatChip.pdf")->isSelected());
    EXPECT_TRUE(child<StyleOptionCard>("styleCard.professional")->isSelected());
    // Formats exclude one another: choosing Markdown has to clear the PDF chip that was selected
    // at the start.
    click(QStringLiteral("formatChip.md"));
    click(QStringLiteral("styleCard.creative"));
    EXPECT_TRUE(child<FormatOptionChip>("formatChip.md")->isSelected());
    EXPECT_FALSE(child<FormatOptionChip>("formatChip.pdf")->isSelected());
    EXPECT_TRUE(child<StyleOptionCard>("styleCard.creative")->isSelected());
    child<QPlainTextEdit>("customInstructions")->setPlainText("Keep it short");
    ts::test::saveScreenshot(*view, QStringLiteral("smart-import-options"));

    // 1,001 characters of reply: the preview stops at 1,000.
    const QString reply = "# Team Plan\n\n" + QString(u'z').repeated(1001 - 13);
    groq.enqueue({200, FakeProviderServer::chatReply(reply), 300});
    click(QStringLiteral("formatWithAIButton"));
    // Formatting starts after the click has returned, so the test waits for it before looking at
    // the state in between.
    ASSERT_TRUE(ts::test::waitUntil([this] { return importer->isProcessing(); }));
    // The document and its options stay; the progress shows under the button.
    EXPECT_EQ(visibleCards(), QStringList({"extractedCard", "optionsCard", "reset"}));
    EXPECT_TRUE(shows(QStringLiteral("formatStatus")));
    EXPECT_EQ(text("formatStepLabel"), "AI is formatting your document...");
    // Disabled while a request runs, so a second click can't start another one.
    EXPECT_FALSE(child("formatWithAIButton")->isEnabled());
    ASSERT_TRUE(waitIdle());
    // The instructions typed by the user are the last thing in the message, which is why the end
    // is compared.
    EXPECT_TRUE(sent().second.endsWith("\nAdditional Instructions: Keep it short"));
    EXPECT_TRUE(sent().first.contains("Style Guidelines for Creative:"));
    // With a result there, formattedCard takes the place of optionsCard, while the extracted
    // document stays.
    EXPECT_EQ(visibleCards(), QStringList({"extractedCard", "formattedCard", "reset"}));
    EXPECT_EQ(text("formatBadge"), "Markdown");
    EXPECT_EQ(text("formattedTitle"), "Team Plan");
    // Words are split at white space: "#", "Team", "Plan" and the long run of z make 4, so the
    // heading mark counts as one.
    EXPECT_EQ(text("formattedWords"), "4");
    EXPECT_EQ(text("formattedStyle"), "Creative");
    // The preview shows the reply's own text, with its "# " mark, and not a rendered heading.
    EXPECT_EQ(child<QTextEdit>("formattedPreview")->toPlainText(), reply.left(1000) + "...");
    EXPECT_LE(child<QTextEdit>("formattedPreview")->height(), 200);
    ts::test::saveScreenshot(*view, QStringLiteral("smart-import-formatted"));

    click(QStringLiteral("exportShareButton"));
    ASSERT_TRUE(ts::test::waitUntil([this] { return !shared.isEmpty(); }));
    // The file name comes from the title, "Team Plan", with its space turned into an underscore.
    EXPECT_EQ(QFileInfo(shared[0]).fileName(), "Team_Plan.md");
    EXPECT_EQ(view->model().exportedPath(), shared[0]);

    // Saving twice leaves one file, with the later content.
    click(QStringLiteral("saveButton"));
    ASSERT_TRUE(ts::test::waitUntil([this] { return !view->model().savedMessage().isEmpty(); }));
    click(QStringLiteral("saveButton"));
    ASSERT_TRUE(ts::test::waitUntil([this] { return !view->model().savedMessage().isEmpty(); }));
    // Hidden files are listed too, so a temporary file left beside the saved one would fail the
    // check.
    EXPECT_EQ(QDir(generated).entryList(QDir::Files | QDir::Hidden), QStringList({"Team_Plan.md"}));
    // Still the one path from the export: saving doesn't open the share sheet.
    EXPECT_EQ(shared.size(), 1);
    EXPECT_FALSE(shows(QStringLiteral("errorBanner")));
}

TEST_F(SmartImportScreen, WordFormatSavesItsRtfAndFailuresShowInTheBanner) {
    ASSERT_TRUE(pick(writeFile("draft.txt", "Raw")));
    click(QStringLiteral("formatChip.docx"));
    groq.enqueue(FakeProviderServer::ok("Memo"));
    click(QStringLiteral("formatWithAIButton"));
    ASSERT_TRUE(ts::test::waitUntil([this] { return importer->formattedOutput().has_value(); }));
    click(QStringLiteral("saveButton"));
    ASSERT_TRUE(ts::test::waitUntil([this] { return !view->model().savedMessage().isEmpty(); }));
    // The docx choice is written as RTF, and the file's extension says so. The reply has no
    // heading, and its only line, "Memo", gives the name.
    EXPECT_EQ(QDir(generated).entryList(QDir::Files), QStringList({"Memo.rtf"}));

    // A library folder that cannot be made: the save says so and writes nothing.
    ASSERT_TRUE(QDir(generated).removeRecursively());
    QFile blocker(generated);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    click(QStringLiteral("saveButton"));
    ASSERT_TRUE(ts::test::waitUntil([this] { return shows(QStringLiteral("errorBanner")); }));
    EXPECT_TRUE(text("errorText").startsWith("Save failed: The folder ")) << text("errorText").toStdString();
    // The plain file is still there, so the save didn't clear it away to make room for a folder.
    EXPECT_TRUE(QFileInfo(generated).isFile());

    // A formatting failure: the banner, the earlier result kept.
    click(QStringLiteral("resetButton"));
    ASSERT_TRUE(pick(writeFile("other.txt", "More")));
    groq.setDefaultReply(FakeProviderServer::status(500));
    click(QStringLiteral("formatWithAIButton"));
    ASSERT_TRUE(ts::test::waitUntil([this] { return shows(QStringLiteral("errorBanner")); }, 20000));
    // The cards are compared only when the banner shows and the importer has stopped, since the
    // progress shown during a run would not belong to the final state.
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(text("errorText").startsWith("Failed to format document: "));
    // The document and its options stay, so the user can try again without picking the file a
    // second time. There is no formattedCard, as nothing has been formatted since the reset.
    EXPECT_EQ(visibleCards(), QStringList({"extractedCard", "optionsCard", "errorBanner", "reset"}));
}

TEST_F(SmartImportScreen, PickedCopiesLastOnlyAsLongAsTheirImport) {
    const QString picked = QDir(ts::paths::temporaryFolder()).filePath("Picked");
    // Counts files, folders and hidden entries alike. A missing folder lists as empty, so it
    // doesn't matter whether the folder itself is removed with the last copy.
    auto copiesLeft = [&] { return QDir(picked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); };
    // What an earlier run left behind goes at start.
    ASSERT_TRUE(QDir().mkpath(QDir(picked).filePath("left-by-a-crash")));
    // writeFile() takes names relative to the home, so the path in the temporary folder is turned
    // into one. The folder is made just before, since opening a file doesn't create its parents.
    writeFile(QDir(ts::test::homeFolder()).relativeFilePath(QDir(picked).filePath("left-by-a-crash/secret.txt")),
              "unencrypted");
    // Called before the first pick of this test, when nothing in the folder can belong to a
    // running import.
    SmartImportModel::removeLeftoverCopies();
    EXPECT_FALSE(QFileInfo::exists(picked));

    // A read, a failed read and a refused pipe leave no copy behind.
    ASSERT_TRUE(pick(writeFile("notes.txt", "Private notes")));
    ASSERT_TRUE(importer->extractedContent());
    // The copy may be removed a little after the selection is reported as handled, so this waits
    // instead of checking once. The extracted content stays although its file is gone.
    EXPECT_TRUE(ts::test::waitUntil([&] { return copiesLeft().isEmpty(); }, 20000))
        << copiesLeft().join(", ").toStdString();
    // A lone 0xE9 is "é" in Latin-1 but not valid UTF-8, so the copy works and the reading fails.
    // That path has to remove its copy too.
    ASSERT_TRUE(pick(writeFile("latin1.txt", "caf\xe9")));
    EXPECT_TRUE(ts::test::waitUntil([&] { return copiesLeft().isEmpty(); }, 20000))
        << copiesLeft().join(", ").toStdString();
    const QString pipe = QDir(ts::test::homeFolder()).filePath("pipe.txt");
    // Opening a pipe for reading blocks until someone writes to it, and nobody does here. It has
    // to be refused by its file type before it is opened, or the import would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(pick(pipe));
    EXPECT_EQ(text("errorText"), "Couldn't copy “pipe.txt”: it is not a regular file.");
    EXPECT_TRUE(ts::test::waitUntil([&] { return copiesLeft().isEmpty(); }, 20000))
        << copiesLeft().join(", ").toStdString();
}

TEST_F(SmartImportScreen, AnotherResultOfTheSameNameTakesAFreeName) {
    auto formatAndSave = [&](const QString& source, const QString& reply) {
        // The waits below look for a result and a message, so neither may be left over from the
        // call before; otherwise they would end at once and check the wrong document.
        click(QStringLiteral("resetButton"));
        EXPECT_TRUE(pick(writeFile(source, "Raw words")));
        click(QStringLiteral("formatChip.md"));
        groq.enqueue(FakeProviderServer::ok(reply));
        click(QStringLiteral("formatWithAIButton"));
        EXPECT_TRUE(ts::test::waitUntil([this] { return importer->formattedOutput().has_value(); }, 20000));
        click(QStringLiteral("saveButton"));
        EXPECT_TRUE(ts::test::waitUntil([this] { return !view->model().savedMessage().isEmpty(); }));
    };
    // A file that can't be opened gives no bytes, so a missing file shows up as a failed
    // contains() check.
    auto contentOf = [&](const QString& name) {
        QFile file(QDir(generated).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    formatAndSave("first.txt", "# Meeting Notes\n\nfirst document");
    formatAndSave("second.txt", "# Meeting Notes\n\nsecond document");
    // The second document has the same title but is another result, so it gets the number 2 and
    // leaves the first file alone.
    EXPECT_EQ(view->model().savedMessage(), "Saved to the library as Meeting_Notes 2.md.");
    // The same result saved again replaces its own file only.
    click(QStringLiteral("saveButton"));
    ASSERT_TRUE(ts::test::waitUntil([this] { return !view->model().savedMessage().isEmpty(); }));
    formatAndSave("third.txt", "# Meeting Notes\n\nthird document");
    // The numbered names sort first because a space comes before a dot.
    EXPECT_EQ(QDir(generated).entryList(QDir::Files | QDir::Hidden),
              QStringList({"Meeting_Notes 2.md", "Meeting_Notes 3.md", "Meeting_Notes.md"}));
    EXPECT_TRUE(contentOf("Meeting_Notes.md").contains("first document"));
    EXPECT_TRUE(contentOf("Meeting_Notes 2.md").contains("second document"));
    EXPECT_TRUE(contentOf("Meeting_Notes 3.md").contains("third document"));
}

// Without a provider the error shows right under Format with AI, with a way to set one up.
TEST_F(SmartImportScreen, NoProviderErrorShowsUnderTheButtonWithAISettings) {
    settings.keys().setKey(QString(), CorvaneProvider::groq);
    ASSERT_TRUE(pick(writeFile("draft.txt", "Raw")));
    // An ordinary screen doesn't offer the settings button; it comes only with the error below.
    EXPECT_FALSE(shows(QStringLiteral("openAISettingsButton")));
    click(QStringLiteral("formatWithAIButton"));
    ASSERT_TRUE(ts::test::waitUntil([this] { return shows(QStringLiteral("errorBanner")); }, 20000));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(text("errorText").startsWith("Failed to format document: ")) << text("errorText").toStdString();
    EXPECT_TRUE(shows(QStringLiteral("openAISettingsButton")));
    // The missing provider is noticed before a request is sent, so the fake server has nothing to
    // report.
    EXPECT_TRUE(groq.requests().isEmpty());
    // Lets the layout place the banner that has just been shown; before that its geometry could be
    // out of date.
    QApplication::processEvents();
    // geometry() is relative to the parent, so the comparison holds as long as both cards sit in
    // the same one.
    const QRect options = child("optionsCard")->geometry();
    const QRect banner = child("errorBanner")->geometry();
    EXPECT_GE(banner.top(), options.bottom());
    // QRect::bottom() is top plus height minus one: a card at 100 with height 200 ends at 299, and
    // a banner touching it starts at 300, a gap of 1. The 40 leaves room for the layout's spacing.
    EXPECT_LE(banner.top() - options.bottom(), 40) << "the error sits right under the button's card";
    ts::test::saveScreenshot(*view, QStringLiteral("smart-import-no-provider"));
}

// The file picker starts in the user's Documents folder (or home), never at "/".
TEST(SmartImportPicker, OpensInTheDocumentsFolder) {
    QWidget parent;
    // The call returns with the dialog still open, as a child of `parent`, which is how the test
    // can find it and look at its folder.
    SmartImportView::dialogFilePicker()(&parent, [](const QString&) {});
    auto* dialog = parent.findChild<QFileDialog*>();
    ASSERT_TRUE(dialog);
    const QString folder = dialog->directory().absolutePath();
    EXPECT_NE(folder, QStringLiteral("/"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The Documents folder is used only if it exists. Where the system names one that was never
    // created, the home folder is expected instead.
    EXPECT_EQ(folder, QFileInfo(documents).isDir() ? QDir(documents).absolutePath() : QDir::homePath());
    dialog->reject();
}

// The link is opened twice on purpose: the second time has to reuse the window from the first.
TEST(SmartImportLink, OpensOneWindowOverTheSharedImporter) {
    QWidget root;
    registerSmartImportLink(&root);
    ASSERT_TRUE(ts::app::openScreenLink(QUrl(QStringLiteral("tessaly://smart-import"))));
    ASSERT_TRUE(ts::app::openScreenLink(QUrl(QStringLiteral("tessaly://smart-import"))));
    QList<QWidget*> windows;
    // topLevelWidgets() also lists hidden windows, including ones from earlier tests, so only
    // visible ones with the right name count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"SmartImportWindow" && w->isVisible()) windows << w;
    ASSERT_EQ(windows.size(), 1);
    auto* screen = windows[0]->findChild<SmartImportView*>();
    ASSERT_TRUE(screen);
    // Compares addresses: the window has to use the shared importer itself, not another one in the
    // same state.
    EXPECT_EQ(&screen->model().importer(), &SmartDocumentImporter::shared());
    EXPECT_EQ(windows[0]->windowTitle(), "Smart Import");
    // Closed so that the window doesn't stay open for the tests that follow in this process.
    windows[0]->close();
}
