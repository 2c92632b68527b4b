// The capture screen and the review form, driven through their named controls.
#include "System/DocumentCamera/DocumentCamera.h"
#include "System/Foundation/WorkerPool.h"
#include "System/LanguageModel/FakeLanguageModel.h"
#include "Tessaly/Organizer/MedicationStore.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Organizer/Screens/PrescriptionCaptureViews.h"
#include "Tessaly/Platform/ProtectedClipboard.h"
#include "tests/Organizer/MedicationFixture.h"
#include "tests/Support/TestSupport.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <sys/stat.h>

using organizer_test::at;

namespace {

// Text stands in for pictures throughout, so the path from chosen photos, paste or camera to a
// draft, a review form and the stores runs without real text recognition. Test pages carry their
// text as image metadata, the fake recognizer reads it back, and the resulting draft opens a
// review whose add button writes to the medication and renewal stores. Controls are found by
// object name, so renaming one in the views breaks these tests. The fixture owns the stores and
// clears the camera factory; the views hold plain pointers to the stores and live inside the test
// bodies, so they are gone before TearDown.
const QString seededLabel = QStringLiteral(
    "GREENLEAF PHARMACY  (555) 123-4567\n"
    "RX# 6012345\n"
    "PATIENT: MARIA LOPEZ\n"
    "LISINOPRIL 10 MG TABLET\n"
    "TAKE ONE TABLET BY MOUTH TWICE DAILY FOR 30 DAYS\n"
    "QTY: 40   REFILLS: 3\n"
    "DR. ALAN REED\n"
    "DISCARD AFTER: 02/20/2027\n"
    "MAY CAUSE DROWSINESS. AVOID ALCOHOL");

// Looks through all descendants, not just direct children, so a name used in two nested views must
// be searched from the inner one. The check is an EXPECT because gtest's ASSERT macros can't be
// used in a function that returns a value; the message names the control that wasn't found.
template <typename W>
W* child(QWidget& parent, const char* name) {
    W* w = parent.findChild<W*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}

QString labelText(QWidget& parent, const char* name) { return child<QLabel>(parent, name)->text(); }

// The texts of a box of rows.
QString rowsText(QWidget& parent, const char* name) {
    QStringList texts;
    // Hidden labels are collected too, because findChildren ignores visibility. Tests that care
    // whether the box is shown check isVisible separately.
    for (QLabel* label : child<QWidget>(parent, name)->findChildren<QLabel*>())
        if (!label->text().isEmpty()) texts << label->text();
    return texts.join(u'\n');
}

// An image whose "recognised" text travels in its own metadata.
QImage page(const QString& text) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Qt writes this text into a PNG and reads it back, so a page saved to disk and loaded again
    // by the capture screen still carries its "recognised" text.
    image.setText(QStringLiteral("label"), text);
    return image;
}

// Takes the list by value so the coroutine frame owns the images, whatever the caller does with
// its own list. Images without the metadata add nothing, not even a separator: pages "A", none and
// "B" give "A", a blank line, "B".
QCoro::Task<QString> fakeRecognize(QList<QImage> images) {
    QStringList texts;
    for (const QImage& image : images)
        if (!image.text(QStringLiteral("label")).isEmpty()) texts << image.text(QStringLiteral("label"));
    co_return texts.join(QStringLiteral("\n\n"));
}

}  // namespace

struct PrescriptionScreensTest : organizer_test::OrganizerFixture {
    std::unique_ptr<ts::Preferences> preferences;
    std::unique_ptr<MedicationStore> meds;
    std::unique_ptr<RenewalStore> renewals;
    // An optional, so that the fake is installed in SetUp after the base fixture's own set-up and
    // removed in TearDown before the base's, instead of living as long as the fixture object.
    std::optional<ts::ScopedFakeLanguageModel> model;

    // The base fixture comes first, then the fake model, then the stores, so whatever the stores
    // or views ask of the model already meets the fake. It reports itself unavailable, which means
    // the expected form values have to come from the label text without a model's answer.
    void SetUp() override {
        OrganizerFixture::SetUp();
        model.emplace();
        (*model)->availabilityValue =
            ts::LanguageModelAvailability::unavailable(ts::LanguageModelAvailability::Reason::deviceNotEligible);
        preferences = std::make_unique<ts::Preferences>(QDir(ts::test::homeFolder()).filePath("screens.json"));
        meds = std::make_unique<MedicationStore>(false);
        renewals = std::make_unique<RenewalStore>(nullptr, false);
    }
    // Undoes SetUp in reverse order, the base fixture last. The camera factory is shared by the
    // whole process, so it is cleared here for each test, including those that never set one.
    void TearDown() override {
        ts::DocumentCamera::setBackendFactory({});
        renewals.reset();
        meds.reset();
        model.reset();
        OrganizerFixture::TearDown();
    }
};

// Walks one form through its controls in sequence; every block starts from the state the one
// before left, so moving or removing a step changes the later expectations, down to the dose times
// in the line handed over at the end.
TEST_F(PrescriptionScreensTest, TheReviewFormFollowsItsControlsAndSavesOnce) {
    QStringList handed;
    PrescriptionReviewView view(
        seededLabel, [&](QString line) { handed << line; }, meds.get(), renewals.get(), preferences.get());
    view.resize(560, 1500);
    // isVisible is true only when the widget and all its parents are shown, so the visibility
    // checks below need the form on screen.
    view.show();
    ASSERT_TRUE(view.review().loaded());

    EXPECT_EQ(child<QLineEdit>(view, "nameField")->text(), QStringLiteral("Lisinopril"));
    EXPECT_EQ(child<QLabel>(view, "nameMark")->accessibleName(), QStringLiteral("Read from label"));
    EXPECT_EQ(labelText(view, "rxValue"), QStringLiteral("6012345"));
    EXPECT_EQ(labelText(view, "phoneValue"), QStringLiteral("(555) 123-4567"));
    EXPECT_TRUE(child<QPushButton>(view, "copyPhoneButton")->isVisible());
    // Copy puts the number on the clipboard as the privacy setting has it: protected by default.
    QGuiApplication::clipboard()->clear();
    // The clipboard was emptied just before, so the number found there can only come from this
    // click.
    child<QPushButton>(view, "copyPhoneButton")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("(555) 123-4567"));
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData());
    // The text alone would pass for an ordinary copy; this extra MIME entry is what marks the
    // content as secret.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(kClipboardSecretHintType), kClipboardSecretHint);
    EXPECT_TRUE(rowsText(view, "warningsText").contains(QStringLiteral("Avoid alcohol")));
    // Comes from the quantity, not from the label's 30 days: 40 tablets at one tablet twice a day
    // last 40 / 2 = 20 days.
    EXPECT_EQ(labelText(view, "lastsValue"), QStringLiteral("about 20 days"));
    EXPECT_EQ(labelText(view, "refillsValue"), QStringLiteral("3"));
    EXPECT_TRUE(child<QCheckBox>(view, "refillSwitch")->isVisible());
    EXPECT_TRUE(
        child<QCheckBox>(view, "expirySwitch")->text().startsWith(QStringLiteral("Remind me before it expires (")));
    EXPECT_FALSE(child<QWidget>(view, "reviewNotes")->isVisible());
    ts::test::saveScreenshot(view, QStringLiteral("prescription-review"));

    // Clearing the name brings its note and disables the button; typing it back removes both.
    auto* name = child<QLineEdit>(view, "nameField");
    // Real key events are used because they go through the line edit as a user's typing does;
    // setText would not emit textEdited.
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_TRUE(child<QWidget>(view, "reviewNotes")->isVisible());
    EXPECT_TRUE(rowsText(view, "reviewNotes").contains(QStringLiteral("Medicine name wasn't found")));
    EXPECT_FALSE(child<QPushButton>(view, "addButton")->isEnabled());
    QTest::keyClicks(name, QStringLiteral("Lisinopril"));
    EXPECT_FALSE(child<QWidget>(view, "reviewNotes")->isVisible());
    EXPECT_TRUE(child<QPushButton>(view, "addButton")->isEnabled());

    // Weekday chips: days on with none picked disables the button and asks for days.
    child<QCheckBox>(view, "someDaysSwitch")->click();
    // The chips become visible with the switch. Picking a single day is enough to enable the
    // button again, and the last click of this block turns the switch off so that the final
    // reminder line has no weekdays.
    EXPECT_TRUE(child<QToolButton>(view, "weekday2")->isVisible());
    EXPECT_FALSE(child<QPushButton>(view, "addButton")->isEnabled());
    EXPECT_TRUE(rowsText(view, "reviewNotes").contains(PrescriptionReview::pickDaysNote));
    child<QToolButton>(view, "weekday2")->click();
    EXPECT_TRUE(child<QToolButton>(view, "weekday2")->isChecked());
    EXPECT_TRUE(child<QPushButton>(view, "addButton")->isEnabled());
    child<QCheckBox>(view, "someDaysSwitch")->click();

    // Wake-up 4 to 11, re-spreading the two doses.
    for (int i = 0; i < 5; ++i) child<QToolButton>(view, "wakeUp")->click();
    // Five clicks reach the upper bound of 11, and bedtime stays where it was. The first dose
    // follows the wake-up time, hence 11:00 in row 0.
    EXPECT_EQ(labelText(view, "wakeLabel"), QStringLiteral("Wake-up 11:00 · bedtime 22:00"));
    auto* times = child<QListView>(view, "timesList");
    EXPECT_EQ(times->model()->index(0, 0).data().toString(), doseTimeText(11, 0));
    // From 11, ten steps down would give 1 without a lower bound; the label stops at 4. The four
    // clicks up afterwards leave wake-up at 8 for the rest of the test.
    for (int i = 0; i < 10; ++i) child<QToolButton>(view, "wakeDown")->click();
    EXPECT_EQ(labelText(view, "wakeLabel"), QStringLiteral("Wake-up 4:00 · bedtime 22:00"));
    for (int i = 0; i < 4; ++i) child<QToolButton>(view, "wakeUp")->click();

    // Steppers and the Delete key on the times.
    child<QToolButton>(view, "unitsUp")->click();
    // One click moves the dose by half a tablet, from 1 to 1.5. It is stepped back at once,
    // because the quantity line below counts 40 tablets as 40 doses only at one tablet each.
    EXPECT_EQ(labelText(view, "unitsLabel"), QStringLiteral("Each dose: 1.5 tablets"));
    child<QToolButton>(view, "unitsDown")->click();
    EXPECT_EQ(labelText(view, "daysLabel"), QStringLiteral("For 30 days"));
    EXPECT_EQ(labelText(view, "quantityLabel"), QStringLiteral("Quantity: 40 (≈40 doses)"));
    // The Delete key needs both a current row and the focus. Row 0 is the earlier dose, so the
    // 20:00 one remains and, with the 12:00 added next, makes up the two times expected in the
    // handed line.
    times->setCurrentIndex(times->model()->index(0, 0));
    times->setFocus();
    QTest::keyClick(times, Qt::Key_Delete);
    EXPECT_EQ(times->model()->rowCount(), 1);
    child<QPushButton>(view, "addTimeButton")->click();  // 12:00
    EXPECT_EQ(times->model()->rowCount(), 2);

    // As needed hides the schedule and the Refill section, and renames the button.
    child<QCheckBox>(view, "asNeededSwitch")->click();
    EXPECT_FALSE(times->isVisible());
    EXPECT_FALSE(child<QCheckBox>(view, "refillSwitch")->isVisible());
    EXPECT_EQ(child<QPushButton>(view, "addButton")->text(), QStringLiteral("Add Medication"));
    child<QCheckBox>(view, "asNeededSwitch")->click();
    // Turning "as needed" on and off again only hides the times: both rows are still there,
    // including the one added by hand.
    EXPECT_EQ(times->model()->rowCount(), 2);
    EXPECT_EQ(child<QPushButton>(view, "addButton")->text(), QStringLiteral("Create Reminders"));

    child<QPushButton>(view, "addButton")->click();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0],
              QStringLiteral("Lisinopril — ") + doseTimeText(12, 0) + QStringLiteral(", ") + doseTimeText(20, 0));
    // One click stores one medication and two renewals, and calls the handler once.
    EXPECT_EQ(meds->meds().size(), 1);
    EXPECT_EQ(renewals->items().size(), 2);
    EXPECT_FALSE(child<QPushButton>(view, "addButton")->isEnabled());
    // click() does nothing on a disabled button, so the second press adds neither a medication nor
    // another line.
    child<QPushButton>(view, "addButton")->click();
    EXPECT_EQ(meds->meds().size(), 1);
    EXPECT_EQ(handed.size(), 1);
}

// Takes one capture screen through all its sources in turn: files, paste, text given directly, and
// the camera. Each section ends with the draft gone or handed on, because the next one waits for a
// draft to appear and would pass at once on a leftover.
TEST_F(PrescriptionScreensTest, PhotosPasteCameraAndTheAddedList) {
    auto camera = std::make_shared<QList<QImage>>(
        QList<QImage>{page(QStringLiteral("PAGE ONE")), page(QStringLiteral("PAGE TWO"))});
    // The factory stays registered until TearDown, after this body's locals are gone, so it
    // captures the shared pointer by value. Every backend it makes gets its own copy of the two
    // pages.
    ts::DocumentCamera::setBackendFactory([camera] {
        auto backend = std::make_unique<ts::ScriptedDocumentCameraBackend>();
        backend->pages = *camera;
        return backend;
    });
    const QDir home(ts::test::homeFolder());
    QStringList files;
    for (int i = 0; i < 5; ++i) {
        const QString path = home.filePath(QStringLiteral("label%1.png").arg(i));
        // The third file has a PNG name but plain text inside, so it can be refused only by its
        // content. The fifth is a good picture, which shows that the limit counts the chosen
        // files: a refused one doesn't make room for another.
        if (i == 2) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not an image");
        } else {
            ASSERT_TRUE(page(QStringLiteral("SIDE %1").arg(i)).save(path));
        }
        files << path;
    }
    bool closed = false;
    PrescriptionCaptureView view(
        nullptr, &fakeRecognize, [files](QWidget*) { return files; }, meds.get(), renewals.get(), preferences.get());
    QObject::connect(&view, &PrescriptionCaptureView::closeRequested, [&] { closed = true; });
    view.resize(560, 760);
    view.show();
    EXPECT_EQ(labelText(view, "titleLabel"), QStringLiteral("Scan Prescription"));
    ts::test::saveScreenshot(view, QStringLiteral("prescription-capture"));

    // Five files, one of them no image: the three others of the first four, joined by a
    // blank line; the screen says which were not read, the fifth too. The files are read on
    // the app's own workers, not in Qt's pool: while the workers are held, Qt's pool
    // finishes and nothing has been read.
    QSemaphore release;
    // One blocking task per thread is needed to hold the whole pool; with a single thread free the
    // photos could be read before the check below.
    const int workers = ts::workerPool().maxThreadCount();
    for (int i = 0; i < workers; ++i) ts::workerPool().start([&release] { release.acquire(); });
    child<QPushButton>(view, "chooseButton")->click();
    QThreadPool::globalInstance()->waitForDone();
    // Results from another thread reach the screen through the event loop, so it is run before
    // concluding that nothing arrived; the second pass handles events posted during the first.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // This must stay an EXPECT. An ASSERT would leave the test here with the workers still waiting
    // on a semaphore that is a local of this function.
    EXPECT_FALSE(view.draftText());
    // Gives one permit for each held task, so all the workers come free and the reading can start.
    release.release(workers);
    ASSERT_TRUE(ts::test::waitUntil([&] { return view.draftText().has_value(); }));
    EXPECT_EQ(*view.draftText(), QStringLiteral("SIDE 0\n\nSIDE 1\n\nSIDE 3"));
    EXPECT_TRUE(child<QLabel>(view, "refusedPhotosNote")->isVisible());
    EXPECT_EQ(labelText(view, "refusedPhotosNote"),
              QStringLiteral("2 pictures were not read:\nlabel2.png: it is not a picture this computer can read\n"
                             "label4.png: only the first 4 pictures are read"));
    EXPECT_EQ(labelText(view, "titleLabel"), QStringLiteral("Check & Confirm"));
    EXPECT_FALSE(view.working());
    ASSERT_TRUE(view.reviewView());
    // Going back drops both the draft and its review, so a review pointer must not be kept across
    // it.
    child<QPushButton>(view, "backButton")->click();
    EXPECT_FALSE(view.draftText());
    EXPECT_FALSE(view.reviewView());

    // Paste: Cancel keeps the text, Read hands it over trimmed and empties the editor.
    child<QPushButton>(view, "pasteButton")->click();
    auto* editor = child<QPlainTextEdit>(view, "pasteEditor");
    EXPECT_FALSE(child<QPushButton>(view, "readButton")->isEnabled());
    // Spaces and tabs alone count as no text, so Read stays disabled just as it is for an empty
    // editor.
    editor->setPlainText(QStringLiteral(" \t "));
    EXPECT_FALSE(child<QPushButton>(view, "readButton")->isEnabled());
    editor->setPlainText(QStringLiteral("\n\n") + seededLabel + QStringLiteral("\n\n"));
    child<QPushButton>(view, "cancelPasteButton")->click();
    EXPECT_FALSE(view.mode());
    child<QPushButton>(view, "pasteButton")->click();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("\n\n") + seededLabel + QStringLiteral("\n\n"));
    child<QPushButton>(view, "readButton")->click();
    // Only the blank lines around the text are removed; the line breaks inside it must survive,
    // since the review reads the label line by line.
    EXPECT_EQ(view.draftText(), seededLabel);
    EXPECT_TRUE(editor->toPlainText().isEmpty());

    // Two medications added: the second above the first.
    PrescriptionReviewView* review = view.reviewView();
    ASSERT_TRUE(review);
    child<QPushButton>(*review, "addButton")->click();
    // The screen may leave the review after the click has returned, so the test waits for the
    // draft to go instead of checking at once.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view.draftText(); }));
    // Hands text straight to the screen, with neither photos nor the paste editor. The new draft
    // gets a review of its own, so reviewView() is asked again and the earlier pointer isn't used.
    view.useText(QStringLiteral("ALBUTEROL HFA 90 MCG INHALER\nINHALE 2 PUFFS EVERY 4 HOURS AS NEEDED"));
    ASSERT_TRUE(view.reviewView());
    child<QPushButton>(*view.reviewView(), "addButton")->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return view.saved().size() == 2; }));
    // An as-needed medicine has no dose times in its line, even though this label says "every 4
    // hours".
    EXPECT_EQ(view.saved()[0], QStringLiteral("Albuterol Hfa — as needed"));
    EXPECT_TRUE(view.saved()[1].startsWith(QStringLiteral("Lisinopril — ")));
    auto* added = child<QListView>(view, "addedList");
    EXPECT_TRUE(added->isVisible());
    EXPECT_EQ(added->model()->index(0, 0).data().toString(), view.saved()[0]);

    // The camera: two pages in order, then Done.
    auto* scan = child<QPushButton>(view, "scanButton");
    ASSERT_TRUE(scan->isEnabled());
    scan->click();
    EXPECT_EQ(view.mode(), PrescriptionCaptureView::Mode::document);
    auto* cameraView = view.findChild<ts::DocumentCameraView*>();
    ASSERT_TRUE(cameraView);
    // With no page captured there is nothing to deliver, so Done is disabled until the first
    // capture.
    EXPECT_FALSE(child<QPushButton>(*cameraView, "doneButton")->isEnabled());
    child<QPushButton>(*cameraView, "captureButton")->click();
    child<QPushButton>(*cameraView, "captureButton")->click();
    EXPECT_EQ(labelText(*cameraView, "pageCount"), QStringLiteral("2 pages"));
    // Both the camera view and the capture screen have a "doneButton". Searching from the camera
    // view finishes the scan; the search from the whole screen at the end of the test closes it.
    child<QPushButton>(*cameraView, "doneButton")->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return view.draftText().has_value(); }));
    EXPECT_FALSE(view.mode());
    EXPECT_EQ(*view.draftText(), QStringLiteral("PAGE ONE\n\nPAGE TWO"));
    child<QPushButton>(view, "backButton")->click();

    // Cancel delivers nothing.
    scan->click();
    // Leaves before any capture, so the mode ends and no draft appears, in contrast to Done above.
    child<QPushButton>(*view.findChild<ts::DocumentCameraView*>(), "cancelButton")->click();
    EXPECT_FALSE(view.mode());
    EXPECT_FALSE(view.draftText());
    ts::test::saveScreenshot(view, QStringLiteral("prescription-capture-added"));

    child<QPushButton>(view, "doneButton")->click();
    EXPECT_TRUE(closed);
}

// The factory is set before the view is built, so the screen already meets an unsupported camera
// when it decides about the scan button. No file chooser or stores are passed, since nothing here
// is picked or saved.
TEST_F(PrescriptionScreensTest, WithoutACameraScanIsDisabled) {
    ts::DocumentCamera::setBackendFactory([] {
        auto backend = std::make_unique<ts::ScriptedDocumentCameraBackend>();
        backend->supported = false;
        return backend;
    });
    PrescriptionCaptureView view(nullptr, &fakeRecognize);
    EXPECT_FALSE(child<QPushButton>(view, "scanButton")->isEnabled());
}

namespace {

// The CRC-32 that PNG uses, bit by bit with the reflected polynomial: it starts from all ones and
// is inverted at the end. For the ASCII digits "123456789" it gives 0xCBF43926.
quint32 crc32Of(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // The cast stops sign extension: where char is signed, a byte such as 0x89 would otherwise
        // become 0xFFFFFF89 and disturb the upper bits.
        crc ^= quint8(byte);
        // The subtraction makes a mask without a branch: all ones when the low bit is 1, so the
        // polynomial is applied, and zero when it is 0.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites four bytes in place, highest first, and never grows the array, so at + 4 must not
// pass its end. 20000 is 0x4E20 and is written as 00 00 4E 20.
void putBigEndian(QByteArray& bytes, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * (3 - i))) & 0xFF);
}

// A small PNG whose header states another size (its checksum mended, so readers believe it).
QByteArray pngDeclaring(const QByteArray& png, quint32 width, quint32 height) {
    QByteArray out = png;
    putBigEndian(out, 16, width);
    putBigEndian(out, 20, height);
    // A PNG begins with 8 signature bytes and a 4-byte length, so the header's type is at 12,
    // width at 16, height at 20 and checksum at 29. The checksum covers the type and 13 data
    // bytes, 17 in all, and must be computed after both sizes are written.
    putBigEndian(out, 29, crc32Of(out.mid(12, 17)));
    return out;
}

// A HEIF picture whose "ispe" boxes (the sizes its pictures declare) state another size.
QByteArray heifDeclaring(QByteArray heif, quint32 width, quint32 height) {
    // The search finds the box's type field. Four bytes of type and four of version and flags
    // follow from there, which puts the width at +8 and the height at +12. With no such box the
    // result is empty, which the caller checks, so an unchanged picture can't pass for a huge one.
    qsizetype box = heif.indexOf("ispe");
    if (box < 0) return {};
    for (; box >= 0; box = heif.indexOf("ispe", box + 4)) {
        putBigEndian(heif, box + 8, width);
        putBigEndian(heif, box + 12, height);
    }
    return heif;
}

// Returns the path so that a file can be created right inside a list of choices. A failed open or
// a short write is reported with the path.
QString written(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
    return path;
}

}  // namespace

// Builds one file for each reason to refuse, then makes two picks: one with a readable picture
// among the refused, one with none. The notes are compared whole, so the count, the order of the
// files and the wording all matter.
TEST_F(PrescriptionScreensTest, RefusedPhotosAreNamedWithTheReason) {
    const QDir home(ts::test::homeFolder());
    const QString label = home.filePath(QStringLiteral("label.png"));
    ASSERT_TRUE(page(QStringLiteral("LISINOPRIL 10 MG TABLET")).save(label));
    QFile labelFile(label);
    ASSERT_TRUE(labelFile.open(QIODevice::ReadOnly));
    const QByteArray png = labelFile.readAll();
    QProcess encoder;
    encoder.start(QStringLiteral("heif-enc"), {QStringLiteral("-q"), QStringLiteral("50"), label, QStringLiteral("-o"),
                                               home.filePath(QStringLiteral("small.heic"))});
    // waitForFinished also returns false when the program could not be started, so a missing
    // encoder and a failed run both end here.
    if (!encoder.waitForFinished(60000) || encoder.exitCode() != 0) TS_PEER_MISSING("heif-enc (libheif-examples)");
    QFile heicFile(home.filePath(QStringLiteral("small.heic")));
    ASSERT_TRUE(heicFile.open(QIODevice::ReadOnly));
    const QByteArray hugeHeic = heifDeclaring(heicFile.readAll(), 20000, 20000);
    ASSERT_FALSE(hugeHeic.isEmpty());
    const QString big = written(home.filePath(QStringLiteral("big.jpg")), "x");
    // Grows a one-byte file to 41 × 1048576 bytes, just over the 40 MB limit. Its content is no
    // picture, yet the expected note speaks of size, so the size has to be judged before the
    // content.
    ASSERT_TRUE(QFile::resize(big, qint64(41) << 20));
    const QString link = home.filePath(QStringLiteral("link.png"));
    // The link leads to the readable label.png, so being a link is the only reason to refuse it.
    ASSERT_TRUE(QFile::link(label, link));
    const QString pipe = home.filePath(QStringLiteral("pipe.png"));
    // Opening a named pipe for reading normally blocks until someone writes to it, and nobody does
    // here. The file's kind must therefore be checked before it is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    // The first pick has exactly four files, so none is refused for the number of pictures and
    // each note gives the file's own reason.
    const QList<QStringList> choices{
        {label, written(home.filePath(QStringLiteral("huge.png")), pngDeclaring(png, 20000, 20000)),
         written(home.filePath(QStringLiteral("header.png")), pngDeclaring(png, 65535, 65535)),
         written(home.filePath(QStringLiteral("huge.heic")), hugeHeic)},
        {big, link, pipe},
    };
    // Derived from Qt's allocation limit in megabytes at 4 bytes per pixel, so the text follows
    // the Qt in use: a limit of 256 gives 268435456 / 4 = 67108864 pixels, shown as 67 million.
    // The 20000 × 20000 pictures declare 400 million. 65535 × 65535 is 4294836225, more than a
    // signed 32-bit integer holds.
    const QString tooMany = QStringLiteral("more than the %1 million pixels that can be read")
                                .arg((qint64(QImageReader::allocationLimit()) << 20) / 4 / 1000000);
    const QStringList notes{
        QStringLiteral("3 pictures were not read:\nhuge.png: its picture is 20000 × 20000 pixels, ") + tooMany +
            QStringLiteral("\nheader.png: its picture is 65535 × 65535 pixels, ") + tooMany +
            QStringLiteral("\nhuge.heic: its picture is 20000 × 20000 pixels, ") + tooMany,
        QStringLiteral("3 pictures were not read:\nbig.jpg: it is 41 MB, more than the 40 MB that can be imported\n"
                       "link.png: it is a link, not a regular file\npipe.png: it is not a regular file"),
    };
    // The chooser captures this by reference, so changing it to 1 later makes the same screen
    // receive the second list.
    qsizetype choice = 0;
    PrescriptionCaptureView view(
        nullptr, &fakeRecognize, [&](QWidget*) { return choices[choice]; }, meds.get(), renewals.get(),
        preferences.get());
    view.resize(560, 760);
    view.show();

    // The picture that could be read is reviewed, the three others are named above it.
    child<QPushButton>(view, "chooseButton")->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return view.draftText().has_value(); }));
    EXPECT_EQ(*view.draftText(), QStringLiteral("LISINOPRIL 10 MG TABLET"));
    EXPECT_TRUE(child<QLabel>(view, "refusedPhotosNote")->isVisible());
    // Compared as std::string so that gtest prints readable text when the notes differ.
    EXPECT_EQ(labelText(view, "refusedPhotosNote").toStdString(), notes[0].toStdString());
    ts::test::saveScreenshot(view, QStringLiteral("prescription-capture-refused"));
    child<QPushButton>(view, "backButton")->click();

    // None could be read: nothing to review, and the screen says why.
    choice = 1;
    child<QPushButton>(view, "chooseButton")->click();
    // No draft will come from this pick, so the note itself is what the test waits for. The first
    // pick's note has other text and can't satisfy the wait.
    ASSERT_TRUE(ts::test::waitUntil([&] { return labelText(view, "refusedPhotosNote") == notes[1]; }))
        << labelText(view, "refusedPhotosNote").toStdString();
    EXPECT_TRUE(child<QLabel>(view, "refusedPhotosNote")->isVisible());
    // The note may show while the work is still finishing; waiting for the end makes sure no draft
    // can arrive after the check below.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view.working(); }));
    EXPECT_FALSE(view.draftText());

    // Pasted text is read with no word of the photos.
    child<QPushButton>(view, "pasteButton")->click();
    child<QPlainTextEdit>(view, "pasteEditor")->setPlainText(seededLabel);
    child<QPushButton>(view, "readButton")->click();
    // The note belongs to the last photo pick, so it must disappear once the draft comes from
    // pasted text.
    EXPECT_FALSE(child<QLabel>(view, "refusedPhotosNote")->isVisible());
}
