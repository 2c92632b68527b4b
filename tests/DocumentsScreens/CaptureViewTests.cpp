// The paperwork capture screen, driven through its named controls with scripted pages:
// the recogniser reads the text each page carries, the AI engine is a provider stand-in
// on 127.0.0.1, and the cards write into stores on the test's folder.
#include "System/DocumentCamera/DocumentCamera.h"
#include "System/Foundation/WorkerPool.h"
#include "Tessaly/Design/Screens/ShareDialog.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Documents/Screens/CaptureView.h"
#include "Tessaly/Organizer/PrescriptionParser.h"
#include "Tessaly/Platform/ConfidentialExport.h"
#include "Tessaly/Platform/ProtectedClipboard.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/Design/StoreFixture.h"
#include "tests/Documents/FormattingFixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QStandardItemModel>
#include <QTest>
#include <QThreadPool>
#include <QUndoStack>

namespace {

// page() writes this metadata entry and ScriptedRecognizer reads it back. A picture loaded from a
// file without the entry yields an empty text, which counts as a page with nothing to read.
const QString kTextKey = QStringLiteral("text");

// A page whose "recognised" text travels in its own metadata.
QImage page(const QString& text) {
    // The width of 300 also identifies a scanned page: the import test tells it from its 20 to 30
    // pixel wide pictures when it checks the page order.
    QImage image(300, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawText(image.rect().adjusted(20, 20, -20, -20), Qt::TextWordWrap, text);
    painter.end();
    // The drawn words are only for the eye and the screenshots. The scripted recogniser never
    // looks at the pixels, so page(QString()) makes a page it finds no text on.
    image.setText(kTextKey, text);
    return image;
}

// The medication test expects exactly this string to reach the review, line breaks included, so it
// must stay a text that PrescriptionParser::looksLikeLabel accepts.
const QString kLabel = QStringLiteral(
    "GREENLEAF PHARMACY\nRX# 6012345\nLISINOPRIL 10 MG TABLET\nTAKE ONE TABLET BY MOUTH TWICE DAILY FOR 30 DAYS\n"
    "QTY: 60");

}  // namespace

// Reads the text of the pages; while `hold` is set each reading waits for the gate.
struct ScriptedRecognizer {
    // Counted when a reading starts, before any wait, so a reading that is later superseded or
    // dropped counts too.
    int calls = 0;
    // Looked at once, as a reading starts. Setting it back to false does not wake a reading that
    // already waits; only release() does.
    bool hold = false;
    QObject gate;
    CaptureSession::Recognizer recognizer() {
        // The pages are taken by value so that the coroutine keeps its own list across the wait.
        // The captured `this` lives in the lambda object and not in the coroutine, so the lambda
        // and this struct must both outlive a waiting reading.
        return [this](QList<QImage> pages) -> QCoro::Task<QString> {
            ++calls;
            if (hold) co_await qCoro(&gate, &QObject::objectNameChanged);
            QStringList texts;
            // Pages without text add no entry, so blank pages leave no stray separators: "First"
            // and "Second" give "First\n\nSecond", and only blank pages give an empty string.
            for (const QImage& image : pages)
                if (!image.text(kTextKey).isEmpty()) texts << image.text(kTextKey);
            co_return texts.join(QStringLiteral("\n\n"));
        };
    }
    // objectNameChanged is sent only when the name really changes, so each call makes the name one
    // letter longer. One call wakes all the readings that wait at that moment.
    void release() { gate.setObjectName(gate.objectName() + u'x'); }
};

// Builds the view over real stores, with the camera, the recogniser, the file chooser and the
// clock scripted. The stores are declared before the window, so that they would also outlive it in
// plain member destruction.
struct CaptureScreen : FormattingFixture {
    design_test::ProtectedStore protectedStore{QStringLiteral("capture")};
    // The one source of time for the stores and the session. Expected values such as "Captured Oct
    // 3, 2025" and the number in the second PDF's name derive from it.
    QDateTime clock = QDateTime(QDate(2025, 10, 3), QTime(9, 30), Qt::UTC);
    std::unique_ptr<ExpenseTracker> expenses;
    std::unique_ptr<SecretaryManager> secretary;
    std::unique_ptr<PersonalCRM> crm;
    ScriptedRecognizer recognizer;
    int labelTests = 0;  // how often a text was tested for a pharmacy label
    // What the view's file chooser answers. It is read at the moment of choosing, so a test may
    // fill it after the view is built.
    QStringList chosen;
    QString folder = QDir(ts::test::homeFolder()).filePath(QStringLiteral("Library/Captures"));
    std::unique_ptr<QWidget> window;
    CaptureView* view = nullptr;
    ts::ScriptedDocumentCameraBackend* camera = nullptr;
    // Copied into a backend when the factory makes it, as cameraPages is. A change reaches only
    // backends made afterwards, which is why a test that alters it calls makeView() again.
    bool cameraSupported = true;
    QList<QImage> cameraPages;

    void SetUp() override {
        FormattingFixture::SetUp();
        // Number and date texts depend on the default locale. Fixing it lets the tests expect
        // "1,234.5" to be read as a grouped number and dates to be written as "Oct 3, 2025" on any
        // machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        expenses = std::make_unique<ExpenseTracker>(protectedStore.store, [this] { return clock; });
        secretary = std::make_unique<SecretaryManager>(protectedStore.store, [this] { return clock; });
        crm = std::make_unique<PersonalCRM>(protectedStore.store);
        // The factory is static state that holds a pointer to this fixture, so TearDown has to
        // replace it before the fixture is gone.
        ts::DocumentCamera::setBackendFactory([this] {
            auto backend = std::make_unique<ts::ScriptedDocumentCameraBackend>();
            backend->supported = cameraSupported;
            backend->pages = cameraPages;
            camera = backend.get();
            return backend;
        });
        // The PDF tests count and name the files in this folder, so files from an earlier test
        // would change both the counts and the names given.
        QDir(folder).removeRecursively();
        // Comes last because the services it hands over are raw pointers to the stores made above.
        makeView();
    }
    void makeView() {
        view = nullptr;
        // The window owns the view through its layout, so the old view goes with it. The plain
        // pointer is cleared first so that it never refers to a deleted view.
        window.reset();
        CaptureSession::Services services;
        services.llm = llm.get();
        services.expenses = expenses.get();
        services.secretary = secretary.get();
        services.crm = crm.get();
        services.recognize = recognizer.recognizer();
        services.looksLikeLabel = [this](const QString& text) {
            // Counts the calls and still asks the real parser, so a test can check how often a
            // text is examined without changing the answer.
            ++labelTests;
            return PrescriptionParser::looksLikeLabel(text);
        };
        services.folder = [this] { return folder; };
        services.clock = [this] { return clock; };
        window = std::make_unique<QWidget>();
        // The stack belongs to the window, and the expense test reaches it from the view through
        // ts::design::undoStack.
        ts::design::makeUndoStack(window.get());
        auto* layout = new QVBoxLayout(window.get());
        view = new CaptureView(services, [this](QWidget*) { return chosen; });
        layout->addWidget(view);
        window->resize(620, 1400);
        window->show();
    }
    void TearDown() override {
        // The window goes first because the view's callbacks point into this fixture. What follows
        // resets settings that outlive the fixture and would otherwise leak into the next test:
        // the camera factory, the medication screens, the watermark preference and the locale.
        window.reset();
        ts::DocumentCamera::setBackendFactory({});
        CaptureView::setMedicationScreens({});
        ts::Preferences::standard().remove(kWatermarkExportsKey);
        QLocale::setDefault(QLocale::c());
    }

    // Finds a control by object name and type; a control of another type counts as not found. The
    // failure message carries the name, since the line it reports is the same for every caller.
    template <typename W = QWidget>
    W* child(const char* name) const {
        W* w = view->findChild<W*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // Asks whether the control, or a parent of it below the view, was hidden. The answer does not
    // depend on the window being on display.
    bool shown(const char* name) const { return child(name)->isVisibleTo(view); }
    // QPushButton::click() does nothing on a disabled button, so clicking one shows up as a
    // missing effect and not as an error here.
    void click(const char* name) const { child<QPushButton>(name)->click(); }

    // Scans the pages with the camera after choosing the kind row (or "decide").
    void scan(const char* row, QList<QImage> pages) {
        // Set before the click, because a backend copies the pages when it is made and would not
        // see a later change.
        cameraPages = std::move(pages);
        click(row);
        // A failed ASSERT leaves only this helper and not the test that called it, so the test
        // goes on and may report further failures.
        ASSERT_TRUE(view->camera());
        auto* capture = view->camera()->findChild<QPushButton*>(QStringLiteral("captureButton"));
        auto* done = view->camera()->findChild<QPushButton*>(QStringLiteral("doneButton"));
        ASSERT_TRUE(capture && done);
        // One press for each scripted page; "done" then hands them over together, so a scan of two
        // pages is one addition.
        for (qsizetype i = 0; i < cameraPages.size(); ++i) capture->click();
        done->click();
    }
    // Scans one page and waits for the result the AI `reply` gives.
    void capture(const char* row, const QString& text, const QString& reply) {
        // Queued before the scan because finishing the scan starts the run that will ask for it.
        groq.enqueue(FakeProviderServer::ok(reply));
        scan(row, {page(text)});
        // An extraction left over from an earlier capture would end this wait at once. A test that
        // captures more than once therefore presses clearButton in between.
        ASSERT_TRUE(ts::test::waitUntil([&] { return view->session().extraction().has_value(); }));
    }
    // Takes the text of the "Done" alert and dismisses it, returning an empty string if none
    // appears in time. It waits until the session has dropped the confirmation, so that the next
    // action's alert cannot be mistaken for this one.
    QString confirmation() {
        EXPECT_TRUE(ts::test::waitUntil([&] { return view->confirmationAlert() != nullptr; }));
        if (!view->confirmationAlert()) return {};
        // Copied before OK is pressed, because the alert may not exist after that.
        const QString text = view->confirmationAlert()->text();
        EXPECT_EQ(view->confirmationAlert()->windowTitle(), "Done");
        view->confirmationAlert()->button(QMessageBox::Ok)->click();
        EXPECT_TRUE(ts::test::waitUntil([&] { return !view->session().confirmation(); }));
        return text;
    }
    void type(const char* name, const QString& text) {
        auto* edit = child<QLineEdit>(name);
        edit->setText(text);
        // setText() sends textChanged but not textEdited, which Qt keeps for edits by the user, so
        // the signal is sent by hand.
        Q_EMIT edit->textEdited(text);
    }
};

TEST_F(CaptureScreen, EmptyStateWithoutACamera) {
    cameraSupported = false;
    // SetUp has already built a view with a supported camera, so the view is built again with the
    // new setting.
    makeView();
    EXPECT_TRUE(shown("emptyState"));
    EXPECT_FALSE(shown("clearButton"));
    // The rows that start a scan need a camera; importing pictures and entering a medication do
    // not, and stay usable.
    for (const char* row : {"kindReceipt", "kindBusinessCard", "kindContract", "kindDocument", "decideButton"})
        EXPECT_FALSE(child<QPushButton>(row)->isEnabled()) << row;
    EXPECT_TRUE(child<QPushButton>("importImagesButton")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("medicationEntry")->isEnabled());
    for (const char* hidden : {"pageStrip", "readingRow", "foundSection", "keepSection"})
        EXPECT_FALSE(shown(hidden)) << hidden;
    ts::test::saveScreenshot(*window, QStringLiteral("capture-empty"));
}

TEST_F(CaptureScreen, ReadingThenSectionsPerKind) {
    // Stops the run inside the recogniser, so the reading state can be checked without racing the
    // reply.
    recognizer.hold = true;
    groq.enqueue(FakeProviderServer::ok(
        "{\"kind\":\"Contract\",\"title\":\"Lease\",\"tasks\":[\"Sign by 1 Nov\",\"Pay deposit\"]}"));
    scan("kindContract", {page(QStringLiteral("Lease agreement between the parties"))});
    EXPECT_TRUE(shown("readingRow"));
    EXPECT_TRUE(shown("clearButton"));
    EXPECT_FALSE(shown("emptyState"));
    EXPECT_EQ(child<QGroupBox>("pageStrip")->title(), "1 page");
    recognizer.release();
    ASSERT_TRUE(ts::test::waitUntil([&] { return view->session().extraction().has_value(); }));
    // The chosen row reaches the AI engine as a statement in the request, so the user's choice
    // guides the extraction.
    EXPECT_TRUE(groq.requests().at(0).body.contains("The user says it is a Contract."));
    EXPECT_FALSE(shown("readingRow"));
    EXPECT_TRUE(shown("foundSection"));
    EXPECT_FALSE(shown("expenseSection"));
    EXPECT_FALSE(shown("contactSection"));
    EXPECT_TRUE(shown("tasksSection"));
    EXPECT_EQ(child<QGroupBox>("tasksSection")->title(), "Obligations & deadlines");
    // The number is the count of tasks in the reply, two here.
    EXPECT_EQ(child<QPushButton>("addTasksButton")->text(), "Add 2 to Tasks");
    // Changing the kind changes the cards.
    auto* kind = child<QComboBox>("kindPicker");
    kind->setCurrentIndex(kind->findText("Receipt"));
    // setCurrentIndex() does not send activated, which Qt keeps for a choice by the user, so the
    // test sends it.
    Q_EMIT kind->activated(kind->currentIndex());
    EXPECT_TRUE(shown("expenseSection"));
    EXPECT_EQ(child<QGroupBox>("tasksSection")->title(), "Action items");
    kind->setCurrentIndex(kind->findText("Business Card"));
    Q_EMIT kind->activated(kind->currentIndex());
    EXPECT_TRUE(shown("contactSection"));
    EXPECT_FALSE(shown("expenseSection"));
}

TEST_F(CaptureScreen, PagesWithoutTextGiveTheNoTextRecord) {
    scan("kindReceipt", {QImage(page(QString()))});
    ASSERT_TRUE(ts::test::waitUntil([&] { return view->session().extraction().has_value(); }));
    // With no text there is nothing to ask about, so the run ends in a local record without a
    // request. The kind still comes from the row the user pressed.
    EXPECT_TRUE(groq.requests().isEmpty());
    EXPECT_EQ(view->session().extraction()->kind, CaptureKind::receipt);
    EXPECT_EQ(child<QLabel>("summaryLabel")->text(),
              "No readable text was found. Try better lighting or a flatter page.");
    EXPECT_FALSE(shown("tasksSection"));
    EXPECT_FALSE(shown("medicationOffer"));
    EXPECT_FALSE(shown("copyTextButton"));
}

TEST_F(CaptureScreen, TenImagesOfWhichTwoAreNotMakeEightPagesAndOneRun) {
    const QString dir = QDir(ts::test::homeFolder()).filePath(QStringLiteral("images"));
    QDir().mkpath(dir);
    // Makes eleven files, 0.png to 10.png: 3 and 7 are not pictures and 10 is past the limit of
    // ten, which leaves eight to become pages.
    for (int i = 0; i < 11; ++i) {
        const QString path = dir + QStringLiteral("/%1.png").arg(i);
        if (i == 3 || i == 7) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
        } else {
            // Each picture gets its own width, 20 plus its number, so the order of the pages can
            // be read from their widths later.
            QImage image(20 + i, 20, QImage::Format_RGB32);
            image.fill(Qt::white);
            ASSERT_TRUE(image.save(path));
        }
        chosen << path;
    }
    // A default reply and not a queued one, because both the scan and the import ask for an
    // answer.
    groq.setDefaultReply(FakeProviderServer::ok("{}"));
    scan("decideButton", {page(QStringLiteral("Memo"))});
    ASSERT_TRUE(ts::test::waitUntil([&] { return view->session().extraction().has_value(); }));
    // Forgets the reading of the scanned page, so that the later check counts only what the import
    // causes: one run for eight pictures, not one each.
    recognizer.calls = 0;
    // The files are read on the app's own workers, not in Qt's pool: while the workers are
    // held, Qt's pool finishes and no page has been added.
    QSemaphore release;
    const int workers = ts::workerPool().maxThreadCount();
    // One blocking job per worker thread fills the pool, so the file reading queued after them
    // cannot begin.
    for (int i = 0; i < workers; ++i) ts::workerPool().start([&release] { release.acquire(); });
    click("importImagesButton");
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // This must stay an EXPECT. An ASSERT would leave the test with workers still waiting on the
    // local semaphore.
    EXPECT_EQ(view->session().pages().size(), 1);
    // Each job takes one permit, so as many permits as jobs are needed to free them all.
    release.release(workers);
    ASSERT_TRUE(ts::test::waitUntil([&] { return view->session().pages().size() == 9; }));
    // The pages appear before their reading ends, so the count of readings is only final once the
    // session is idle.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view->session().isProcessing(); }));
    EXPECT_EQ(recognizer.calls, 1);
    // Scanned first, then the images in the order chosen; the eleventh is not read.
    const QList<int> widths{300, 20, 21, 22, 24, 25, 26, 28, 29};
    QList<int> seen;
    for (const QImage& image : view->session().pages()) seen << image.width();
    EXPECT_EQ(seen, widths);
    EXPECT_EQ(child<QGroupBox>("pageStrip")->title(), "9 pages");
    // Rows count from 0 and the spoken page numbers from 1, so row 8 is page 9.
    EXPECT_EQ(child<QListView>("pagesList")->model()->index(8, 0).data(Qt::AccessibleTextRole), "Captured page 9");
    // The two that are no pictures are named, and so is the eleventh; Clear forgets them.
    EXPECT_TRUE(shown("refusedImagesNote"));
    EXPECT_EQ(child<QLabel>("refusedImagesNote")->text(),
              "3 pictures were not read:\n3.png: it is not a picture this computer can read\n"
              "7.png: it is not a picture this computer can read\n10.png: only the first 10 pictures are read");
    ts::test::saveScreenshot(*window, QStringLiteral("capture-refused-images"));
    click("clearButton");
    EXPECT_FALSE(shown("refusedImagesNote"));
}

TEST_F(CaptureScreen, ClearDuringARunDropsItsResult) {
    recognizer.hold = true;
    // An answer is ready on purpose: if the dropped run went on to ask, its result would show up
    // in the checks below.
    groq.setDefaultReply(FakeProviderServer::ok("{\"kind\":\"Receipt\"}"));
    scan("kindReceipt", {page(QStringLiteral("Total 5.00"))});
    ASSERT_TRUE(shown("readingRow"));
    click("clearButton");
    EXPECT_TRUE(shown("emptyState"));
    EXPECT_FALSE(shown("readingRow"));
    // Wakes the reading only after Clear, so the old run resumes in a session that has been
    // emptied.
    recognizer.release();
    QCoreApplication::processEvents();
    // The events are processed on both sides of this: first to let the woken run go on and queue
    // work, then to deliver whatever the workers sent back.
    ts::test::drainWorkers();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->session().extraction());
    EXPECT_TRUE(shown("emptyState"));
    EXPECT_FALSE(shown("foundSection"));
    EXPECT_TRUE(groq.requests().isEmpty());
}

TEST_F(CaptureScreen, ANewRunSupersedesARunningOne) {
    recognizer.hold = true;
    groq.setDefaultReply(FakeProviderServer::ok("{\"title\":\"Both pages\"}"));
    scan("decideButton", {page(QStringLiteral("First"))});
    // Adding a page while the first reading waits starts a second run over both pages, so two
    // readings now wait at the same gate.
    view->session().addPages({page(QStringLiteral("Second"))});
    EXPECT_EQ(recognizer.calls, 2);
    recognizer.release();
    ASSERT_TRUE(ts::test::waitUntil([&] { return view->session().extraction().has_value(); }));
    // Gives the older run a last chance to act before the requests are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(groq.requests().size(), 1) << "the older run stops at its first wait";
    EXPECT_EQ(view->session().recognizedText(), "First\n\nSecond");
    EXPECT_EQ(child<QLineEdit>("titleField")->text(), "Both pages");
}

TEST_F(CaptureScreen, ALabelIsOfferedToTheMedicationReview) {
    QString reviewed;
    // Stands in for the review screen with a single button whose press reports a saved medication.
    // The lambda refers to the local `reviewed`, so it must not be called after this test;
    // TearDown removes it.
    CaptureView::setMedicationScreens({{}, [&](const QString& text, std::function<void(QString)> saved) {
                                           reviewed = text;
                                           auto* save = new QPushButton(QStringLiteral("Add"));
                                           save->setObjectName(QStringLiteral("fakeSave"));
                                           // `saved` is copied into the connection because the
                                           // button is pressed long after this function has
                                           // returned.
                                           QObject::connect(save, &QPushButton::clicked, save, [saved] {
                                               saved(QStringLiteral("Lisinopril — 8:00 AM, 8:00 PM"));
                                           });
                                           return save;
                                       }});
    capture("decideButton", kLabel, QStringLiteral("{}"));
    ASSERT_TRUE(shown("medicationOffer"));
    // The page is tested once, when its text comes; typing in the cards tests it no more.
    EXPECT_EQ(labelTests, 1);
    child<QLineEdit>("titleField")->selectAll();
    // Sends real key presses, so the title changes once per letter. That would show up in
    // labelTests if each edit tested the page again.
    QTest::keyClicks(child<QLineEdit>("titleField"), QStringLiteral("Lisinopril label"));
    EXPECT_EQ(view->session().extraction()->title, "Lisinopril label");
    EXPECT_EQ(labelTests, 1);
    EXPECT_TRUE(shown("medicationOffer"));
    auto* offer = child<QPushButton>("medicationOfferButton");
    EXPECT_EQ(offer->text(), "This looks like a medication — create reminders");
    offer->click();
    ASSERT_TRUE(view->medicationReview());
    EXPECT_EQ(reviewed, kLabel);
    // Cancelling must leave the offer as it was, so that it can be opened again; only a save turns
    // it into the "Added" text and disables it.
    view->medicationReview()->findChild<QPushButton*>(QStringLiteral("cancelReviewButton"))->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view->medicationReview(); }));
    EXPECT_EQ(offer->text(), "This looks like a medication — create reminders");
    offer->click();
    view->medicationReview()->findChild<QPushButton*>(QStringLiteral("fakeSave"))->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view->medicationReview(); }));
    EXPECT_EQ(offer->text(), "Added: Lisinopril — 8:00 AM, 8:00 PM");
    EXPECT_FALSE(offer->isEnabled());
}

TEST_F(CaptureScreen, ExpenseCard) {
    capture("kindReceipt", QStringLiteral("Corner Cafe\nTotal 12.50"),
            QStringLiteral("{\"kind\":\"Receipt\",\"title\":\"Lunch\",\"merchant\":\"\",\"amount\":12.5,"
                           "\"expenseCategory\":\"travel\",\"summary\":\"Team lunch\"}"));
    ts::test::saveScreenshot(*window, QStringLiteral("capture-receipt"));
    // The merchant comes from the page; "travel" is no category name.
    EXPECT_EQ(child<QLineEdit>("merchantField")->text(), "Corner Cafe");
    // A category name that is not known falls back to Other and does not fail the extraction.
    EXPECT_EQ(child<QComboBox>("categoryPicker")->currentText(), "Other");
    EXPECT_EQ(child<QLineEdit>("amountField")->text(), "12.50");
    // An amount has to be a finite number above zero. "inf" is in the list because number parsing
    // can accept it.
    for (const char* amount : {"0", "-3", "", "inf", "abc"}) {
        type("amountField", QString::fromLatin1(amount));
        EXPECT_FALSE(child<QPushButton>("addExpenseButton")->isEnabled()) << amount;
    }
    type("amountField", QStringLiteral("1,234.5"));
    // With no merchant the expense takes the title field, "Lunch", as its name. Further down both
    // are empty and the kind, "Receipt", is used.
    type("merchantField", QString());
    click("addExpenseButton");
    EXPECT_EQ(confirmation(), "Expense of $1,234.50 added.");
    ASSERT_EQ(expenses->expenses().size(), 1);
    const Expense made = expenses->expenses().at(0);
    EXPECT_EQ(made.title, "Lunch");
    EXPECT_EQ(made.amount, 1234.5);
    EXPECT_EQ(made.category, ExpenseCategory::other);
    EXPECT_EQ(made.notes, "Team lunch");
    EXPECT_EQ(made.date, clock);
    // A second press adds a second expense; Undo takes one back.
    auto* category = child<QComboBox>("categoryPicker");
    category->setCurrentIndex(category->findText("Meals"));
    Q_EMIT category->activated(category->currentIndex());
    type("titleField", QString());
    click("addExpenseButton");
    confirmation();
    ASSERT_EQ(expenses->expenses().size(), 2);
    EXPECT_EQ(expenses->expenses().at(1).title, "Receipt");
    EXPECT_EQ(expenses->expenses().at(1).category, ExpenseCategory::meals);
    // One undo step covers one added expense, so of the two the list keeps one.
    ts::design::undoStack(view)->undo();
    EXPECT_EQ(expenses->expenses().size(), 1);
}

TEST_F(CaptureScreen, ContactCardPutsTheContactFirst) {
    CRMContact existing;
    existing.name = QStringLiteral("Existing");
    // A contact already in the store makes the order visible: the new one has to land at index 0
    // and push this one to index 1.
    crm->setContacts({existing});
    capture("kindBusinessCard", QStringLiteral("Jane Roe\nDesigner"),
            QStringLiteral("{\"kind\":\"Business Card\",\"name\":\"  Jane Roe \",\"jobTitle\":\"Designer\","
                           "\"company\":\"Studio\",\"phone\":\"555 0100\"}"));
    // A name of blanks and tabs counts as no name. In the next step the blanks around a real name
    // are trimmed when the contact is made.
    type("nameField", QStringLiteral(" \t "));
    EXPECT_FALSE(child<QPushButton>("addContactButton")->isEnabled());
    type("nameField", QStringLiteral("  Jane Roe "));
    click("addContactButton");
    EXPECT_EQ(confirmation(), "Jane Roe added to Contacts.");
    ASSERT_EQ(crm->contacts().size(), 2);
    const CRMContact& c = crm->contacts().at(0);
    EXPECT_EQ(c.name, "Jane Roe");
    EXPECT_EQ(c.title, "Designer");
    EXPECT_EQ(c.company, "Studio");
    EXPECT_EQ(c.phone, "555 0100");
    EXPECT_EQ(c.metAt, "Captured Oct 3, 2025");
    EXPECT_EQ(c.followUpFrequencyDays, 30);
    EXPECT_EQ(c.relationship, CRMContact::RelationshipType::other);
    EXPECT_EQ(crm->contacts().at(1).name, "Existing");
}

// Titles made from the page or the AI reply lose controls and format characters (a
// right-to-left override, zero-width spaces) before they name a file, a task or a record.
TEST_F(CaptureScreen, TitlesFromThePageAreCleaned) {
    capture("kindContract", QStringLiteral("Lease agreement"),
            QStringLiteral("{\"kind\":\"Contract\",\"title\":\"Lease\\u202Efdp.exe\\u200B\",\"tasks\":"
                           "[\"Pay\\u200B deposit\\u202E\",\"\\u200B\\u2066\"]}"));
    click("savePDFButton");
    EXPECT_EQ(confirmation(), "Saved to Tessaly › Files › Captures.");
    // The override is gone from the name. If it were kept, the letters after it would be shown in
    // reverse, and "fdp.exe" would look like "exe.pdf".
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files), QStringList{"Leasefdp.exe.pdf"});
    click("addTasksButton");
    // The second task consists only of characters that are removed. Nothing is left of it, so it
    // is dropped and not added with an empty title.
    EXPECT_EQ(confirmation(), "1 task added.");
    ASSERT_EQ(secretary->tasks().size(), 1);
    EXPECT_EQ(secretary->tasks().at(0).title, "Pay deposit");
    EXPECT_EQ(secretary->tasks().at(0).description, "Leasefdp.exe");
    // Empties the session, so that the next capture() waits for its own extraction.
    click("clearButton");

    capture("kindBusinessCard", QStringLiteral("Jane Roe"),
            QStringLiteral("{\"kind\":\"Business Card\",\"name\":\"\\u202EJane\\u200B Roe\\n\","
                           "\"company\":\"Studio\\u2067 North\"}"));
    click("addContactButton");
    EXPECT_EQ(confirmation(), "Jane Roe added to Contacts.");
    ASSERT_FALSE(crm->contacts().isEmpty());
    EXPECT_EQ(crm->contacts().at(0).name, "Jane Roe");
    // Only the format character is taken out; the space after it stays, so the words do not run
    // together.
    EXPECT_EQ(crm->contacts().at(0).company, "Studio North");
    click("clearButton");

    capture("kindReceipt", QStringLiteral("Corner Cafe\nTotal 3.20"),
            QStringLiteral("{\"kind\":\"Receipt\",\"merchant\":\"Corner\\u200B Cafe\\u202E\",\"amount\":3.2}"));
    click("addExpenseButton");
    confirmation();
    ASSERT_EQ(expenses->expenses().size(), 1);
    EXPECT_EQ(expenses->expenses().at(0).title, "Corner Cafe");
}

TEST_F(CaptureScreen, TasksAreAddedInAscendingOrder) {
    capture("kindContract", QStringLiteral("Lease agreement"),
            QStringLiteral("{\"kind\":\"Contract\",\"title\":\"Lease\",\"tasks\":[\"Renew by May\",\"Pay deposit\","
                           "\"Return keys\",\"Pay deposit\"]}"));
    auto* tasks = child<QListView>("tasksList");
    // "Pay deposit" comes twice in the reply and is listed once, so four entries make three rows.
    EXPECT_EQ(tasks->model()->rowCount(), 3);
    EXPECT_EQ(child<QPushButton>("addTasksButton")->text(), "Add 3 to Tasks");
    click("addTasksButton");
    EXPECT_EQ(confirmation(), "3 tasks added.");
    QStringList titles;
    for (const SecretaryTask& t : secretary->tasks()) {
        titles << t.title;
        EXPECT_EQ(t.priority, TaskPriority::high);
        EXPECT_EQ(t.category, TaskCategory::work);
        EXPECT_EQ(t.description, "Lease");
    }
    // The order is that of the titles and not that of the reply, which began with "Renew by May".
    EXPECT_EQ(titles, (QStringList{"Pay deposit", "Renew by May", "Return keys"}));
    // Adding clears the ticks, so a second press cannot add the same tasks again by accident.
    EXPECT_FALSE(child<QPushButton>("addTasksButton")->isEnabled());
    // Ticking one again adds one, in the singular.
    auto* model = qobject_cast<QStandardItemModel*>(tasks->model());
    model->item(2)->setCheckState(Qt::Checked);
    click("addTasksButton");
    EXPECT_EQ(confirmation(), "1 task added.");
    EXPECT_EQ(secretary->tasks().size(), 4);
}

TEST_F(CaptureScreen, SavingTwiceFilesTwoPDFsAndTheSharedCopyIsProtected) {
    // A slash cannot be part of a file name; the saved files carry "Lease - Flat 2".
    groq.enqueue(FakeProviderServer::ok("{\"title\":\"Lease / Flat 2\"}"));
    scan("kindDocument", {page(QStringLiteral("Lease")), page(QStringLiteral("Page two"))});
    ASSERT_TRUE(ts::test::waitUntil([&] { return view->session().extraction().has_value(); }));
    click("savePDFButton");
    EXPECT_EQ(confirmation(), "Saved to Tessaly › Files › Captures.");
    click("savePDFButton");
    confirmation();
    // Sorted by name, the second file comes first: after the shared "Lease - Flat 2" it has a
    // space, which sorts before the dot of ".pdf".
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2);
    // The plain name was taken by the first save, so the second gets the clock's seconds since the
    // epoch added and does not overwrite it.
    EXPECT_EQ(files.at(0), "Lease - Flat 2 " + QString::number(clock.toSecsSinceEpoch()) + ".pdf");
    EXPECT_EQ(files.at(1), "Lease - Flat 2.pdf");
    for (const QString& file : files) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {QDir(folder).filePath(file)});
        // pdfinfo is a program outside the project; if it cannot run or fails, that is reported as
        // a missing peer.
        if (!info.waitForFinished(60000) || info.exitCode() != 0) TS_PEER_MISSING("pdfinfo (poppler-utils)");
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+2\\n")));
    }
    // Sharing shares the last saved file, through the confidential-export rules.
    ts::Preferences::standard().set(kWatermarkExportsKey, true);
    click("openPDFButton");
    auto* sheet = view->findChild<ts::design::ShareDialog*>();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->content().files.size(), 1);
    const QString shared = sheet->content().files.at(0);
    EXPECT_TRUE(shared.startsWith(exportsFolder())) << shared.toStdString();
    // A different size shows that the shared file is not a plain copy of the saved one, here with
    // the watermark preference on.
    EXPECT_NE(QFileInfo(shared).size(), QFileInfo(*view->session().savedPDF()).size());
    // Still two files: the shared copy goes to the exports folder and leaves the captures as they
    // were.
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 2);
    sheet->close();
    // Copy Text puts the recognised text on the clipboard, marked for clipboard managers to leave alone.
    QGuiApplication::clipboard()->clear();
    click("copyTextButton");
    EXPECT_EQ(confirmation(), "Text copied.");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Lease\n\nPage two");
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData());
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(kClipboardSecretHintType), kClipboardSecretHint);
}
