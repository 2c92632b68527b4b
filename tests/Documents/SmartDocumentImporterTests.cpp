/*
 * Runs the document importer on real files and compares its results with expected values or with
 * the output of independent programs such as pdftotext and tesseract. The fixture listens to the
 * importer's signals, so a test can check the published steps and progress as well as the returned
 * content. A test calls extracted for a file that has to be readable, or extract when the failure
 * message itself is under test. Inputs are shared fixture files, or files and pictures written
 * into the test home folder, and the tests on limits check that an import is refused with a
 * message.
 */
#include "FormattingFixture.h"
#include "ImportFixtures.h"
#include "QtPrinters.h"
#include "System/Pdf/PdfDocument.h"
#include "Tessaly/Documents/CaptureExtraction.h"
#include "Tessaly/Documents/OfficeDocumentReader.h"
#include "Tessaly/Documents/SmartDocumentImporter.h"
#include "ZipBuilder.h"
#include "tests/AI/Caught.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTransform>
#include <cmath>
#include <sys/resource.h>
#include <sys/stat.h>
#include <variant>
#include <zlib.h>

using importtest::importFixtures;
using SectionType = ExtractedContent::ContentSection::SectionType;

// An importer over its own office reader, with every published step and progress value recorded.
class SmartImport : public FormattingFixture {
protected:
    void SetUp() override {
        // Whatever the base prepares is in place before the inherited importer is used below.
        FormattingFixture::SetUp();
        if (!importFixtures().missing.empty()) TS_PEER_MISSING(importFixtures().missing);
        // The importer is sender and context object at once, so the connections end with it. The
        // lambdas read the value back through the getter, so the lists hold what an observer would
        // see at the moment of the signal.
        QObject::connect(importer.get(), &SmartDocumentImporter::currentStepChanged, importer.get(),
                         [this] { steps.append(importer->currentStep()); });
        QObject::connect(importer.get(), &SmartDocumentImporter::progressChanged, importer.get(),
                         [this] { progress.append(importer->progress()); });
    }

    // The extraction's record, or the message it failed with.
    std::variant<ExtractedContent, QString> extract(const QString& path) {
        // The lambda captures nothing and takes the task as a parameter, because a coroutine keeps
        // its parameters in its own frame, whereas captures would live in the lambda object. The
        // task is thus alive for as long as it is awaited.
        const auto outcome =
            [](QCoro::Task<ExtractedContent> task) -> QCoro::Task<std::variant<ExtractedContent, QString>> {
            try {
                ExtractedContent content = co_await std::move(task);
                co_return content;
            } catch (const std::exception& e) {
                // Exceptions derived from std::exception become the message; others are not caught
                // here. The text is decoded as UTF-8, which the curly quotes in the expected
                // messages depend on.
                co_return QString::fromUtf8(e.what());
            }
        };
        return ts::test::run(outcome(importer->extractContent(path)));
    }
    // For files that must be readable. ADD_FAILURE marks the test as failed without stopping it,
    // and the caller goes on with a default record, so a test that indexes sections or tables has
    // to assert their number first.
    ExtractedContent extracted(const QString& path) {
        auto result = extract(path);
        if (auto* message = std::get_if<QString>(&result))
            ADD_FAILURE() << path.toStdString() << ": " << message->toStdString();
        return std::holds_alternative<ExtractedContent>(result) ? std::get<ExtractedContent>(result)
                                                                : ExtractedContent{};
    }
    // Gives a fixture another name, such as Report.PDF for text.pdf. QFile::copy refuses to
    // overwrite, so an earlier file of that name has to go first.
    static QString copyOf(const QString& fixture, const QString& name) {
        const QString target = QDir(ts::test::homeFolder()).filePath(name);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(importFixtures().file(fixture), target));
        return target;
    }
    // WriteOnly truncates, so a second call with the same name replaces the content. The file is
    // closed when the function returns, which flushes the bytes before the caller reads the path.
    static QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString target = QDir(ts::test::homeFolder()).filePath(name);
        QFile file(target);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return target;
    }
    // The format is passed on explicitly, so what is written doesn't depend on how Qt would
    // interpret the suffix.
    static QString savePicture(const QString& name, const QImage& image, const char* format) {
        const QString target = QDir(ts::test::homeFolder()).filePath(name);
        EXPECT_TRUE(image.save(target, format)) << name.toStdString();
        return target;
    }

    // Both lists grow over all the imports of a test. A test that looks at one import either makes
    // it the first or clears the lists before it.
    QStringList steps;
    QList<double> progress;
};

namespace {

// Makes texts from two programs comparable by their lines, whatever their indentation and spacing.
// The form feed that pdftotext puts between pages counts as white space too, so trimming takes it
// off the first line of the next page.
QStringList nonBlankLines(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(u'\n'))
        if (const QString t = line.trimmed(); !t.isEmpty()) lines.append(t);
    return lines;
}

// A section without a title is shown as "-", so the result stays as long as the list of sections.
QStringList titles(const ExtractedContent& content) {
    QStringList out;
    for (const auto& s : content.sections) out.append(s.title.value_or(QStringLiteral("-")));
    return out;
}

// The argument "-" sends the text to standard output. A program that doesn't start, runs for more
// than 60 seconds or exits with another code than 0 gives no value, and the calling tests assert
// on that.
std::optional<QString> pdftotext(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

TEST_F(SmartImport, DispatchByExtension) {
    const ExtractedContent earlier = extracted(copyOf("text.pdf", "Report.PDF"));
    EXPECT_EQ(earlier.sourceType, ExtractedSourceType::pdf);
    EXPECT_FALSE(importer->isProcessing());
    // Extraction ends at 0.5 and not at 1, because formatting continues from there: its test sees
    // 0.6, 0.9 and 1.0.
    EXPECT_EQ(importer->progress(), 0.5);
    EXPECT_EQ(importer->currentStep(), "Content extracted successfully");
    EXPECT_EQ(extracted(savePicture("photo.JPEG", importtest::textPicture({"Photo of a page"}), "JPEG")).sourceType,
              ExtractedSourceType::image);

    // The step shows how far a file got. An extension that isn't supported stops at the analysis,
    // while a known one reaches the step of its reader before it fails. The message gives the
    // extension in lower case, .zip for bundle.ZIP, and a name without a dot leaves just the dot.
    const struct {
        const char* name;
        // The row with "caf\xe9" is Latin-1 text: in UTF-8 the byte 0xE9 would open a sequence of
        // three bytes, and here the text ends after it, so it can't be decoded.
        QByteArray bytes;
        const char* message;
        const char* step;
    } failures[] = {
        {"scan.tif", "x", "Unsupported file format: .tif", "Analyzing document..."},
        {"notes.md", "x", "Unsupported file format: .md", "Analyzing document..."},
        {"letter.rtf", "{\\rtf1 x}", "Unsupported file format: .rtf", "Analyzing document..."},
        {"letter.odt", "x", "Unsupported file format: .odt", "Analyzing document..."},
        {"data.csv", "a,b", "Unsupported file format: .csv", "Analyzing document..."},
        {"bundle.ZIP", "x", "Unsupported file format: .zip", "Analyzing document..."},
        {"README", "x", "Unsupported file format: .", "Analyzing document..."},
        {"old.doc", "x", "Could not open Word document", "Reading Word document..."},
        {"old.ppt", "x", "Could not open PowerPoint document", "Reading PowerPoint presentation..."},
        {"old.xls", "x", "Could not open Excel document", "Reading Excel spreadsheet..."},
        {"fake.pdf", "not a PDF", "Could not open PDF document", "Reading PDF document..."},
        {"fake.png", "not a picture", "Could not load image", "Performing OCR on image..."},
        {"latin1.txt", "caf\xe9", "The file “latin1.txt” couldn't be opened because its text isn't UTF-8.",
         "Reading text file..."},
        // Content that cannot be read is a failure, never "Content extracted" with 0 words.
        {"notes.docx", "a text file named as a Word document",
         "Could not open Word document. “notes.docx” isn't a document package that can be read.",
         "Reading Word document..."},
        {"numbers.xlsx", "", "Could not open Excel document. “numbers.xlsx” isn't a document package that can be read.",
         "Reading Excel spreadsheet..."},
    };
    for (const auto& f : failures) {
        const auto result = extract(writeFile(f.name, f.bytes));
        // Has to stop the test, since std::get on the other alternative would throw.
        ASSERT_TRUE(std::holds_alternative<QString>(result)) << f.name;
        EXPECT_EQ(std::get<QString>(result), f.message) << f.name;
        EXPECT_EQ(importer->currentStep(), f.step) << f.name;
        EXPECT_FALSE(importer->isProcessing()) << f.name;
        ASSERT_TRUE(importer->extractedContent()) << f.name;
        // The last import that succeeded was photo.JPEG. Finding its type after a failed PDF or
        // Word file shows that a failure leaves the earlier record in place.
        EXPECT_EQ(importer->extractedContent()->sourceType, ExtractedSourceType::image) << f.name;
        // An extraction failure goes to the caller as an exception and isn't kept in error(),
        // unlike a formatting failure, which is found there.
        EXPECT_EQ(importer->error(), std::nullopt);
    }

    // Unlike the failures above, reset drops the kept record, and it also clears the step and the
    // progress.
    importer->reset();
    EXPECT_EQ(importer->currentStep(), "");
    EXPECT_EQ(importer->progress(), 0);
    EXPECT_FALSE(importer->extractedContent());
}

TEST_F(SmartImport, PdfTextLayers) {
    extracted(importFixtures().file("lines.pdf"));  // leaves progress at 0.5
    // Cleared so that the lists hold the second import alone. It starts from the 0.5 left behind,
    // which makes the leading 0 of the expected list a real change.
    progress.clear();
    steps.clear();
    const ExtractedContent content = extracted(importFixtures().file("text.pdf"));
    const QList<double> expected{0, 0.1, 0.2, 0.3, 0.5};
    ASSERT_EQ(progress.size(), expected.size());
    // Compared with a tolerance because sums such as 0.1 + 0.2 don't give exactly 0.3 in binary.
    // There are five progress values for seven steps, so the two lists don't run in pairs.
    for (qsizetype i = 0; i < expected.size(); ++i) EXPECT_NEAR(progress[i], expected[i], 1e-9) << i;
    EXPECT_EQ(steps, QStringList({"Analyzing document...", "Reading PDF document...", "Extracting page 1 of 4...",
                                  "Extracting page 2 of 4...", "Extracting page 3 of 4...", "Extracting page 4 of 4...",
                                  "Content extracted successfully"}));
    EXPECT_EQ(titles(content), QStringList({"Page 1", "Page 2", "Page 3", "Page 4"}));
    EXPECT_TRUE(content.rawText.endsWith("\n\n"));
    EXPECT_EQ(content.metadata.pageCount, 4);
    EXPECT_TRUE(content.metadata.creationDate);
    const std::optional<QString> peer = pdftotext(importFixtures().file("text.pdf"));
    ASSERT_TRUE(peer) << "pdftotext (poppler-utils)";
    EXPECT_EQ(nonBlankLines(content.rawText), nonBlankLines(*peer));
    // Words are split at any white space, line feeds included.
    EXPECT_EQ(content.wordCount, 27);
    EXPECT_EQ(extracted(importFixtures().file("lines.pdf")).wordCount, 4);
}

TEST_F(SmartImport, ScannedAndMixedPdfsAreRecognised) {
    const ExtractedContent scanned = extracted(importFixtures().file("scanned.pdf"));
    EXPECT_EQ(titles(scanned), QStringList({"Page 1 (OCR)", "Page 2 (OCR)", "Page 3 (OCR)"}));
    // The first two steps, analysis and reading, are skipped; the six after them are two for each
    // of the three pages. The OCR step follows the step of its own page.
    EXPECT_EQ(steps.mid(2, 6),
              QStringList({"Extracting page 1 of 3...", "Running OCR on page 1...", "Extracting page 2 of 3...",
                           "Running OCR on page 2...", "Extracting page 3 of 3...", "Running OCR on page 3..."}));
    EXPECT_TRUE(scanned.sections[0].content.contains("Quarterly report")) << scanned.sections[0].content.toStdString();

    // The same page image, read by the tesseract program.
    const auto pdf = ts::PdfDocument::open(importFixtures().file("scanned.pdf"));
    ASSERT_TRUE(pdf);
    double dpi = 0;
    // Pages count from 0, so this is page 2, the one held by sections[1]. The call fills dpi with
    // the resolution that came out of fitting the page into 2000 by 2000 pixels.
    QImage page = pdf->renderPage(1, {2000, 2000}, &dpi);
    // Stores the resolution in the PNG, where tesseract can use it to judge the size of the text.
    // PNG counts dots per metre: 200 dpi would give 200 / 0.0254, rounded to 7874.
    page.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    page.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    const QString pagePath = savePicture("page2.png", page, "PNG");
    const auto peer = importtest::tesseractLines(pagePath);
    if (!peer) TS_PEER_MISSING("tesseract (tesseract-ocr)");
    EXPECT_EQ(nonBlankLines(scanned.sections[1].content), *peer);

    const ExtractedContent mixed = extracted(importFixtures().file("mixed.pdf"));
    EXPECT_EQ(titles(mixed), QStringList({"Page 1", "Page 2 (OCR)", "Page 3"}));
    // The second page of mixed.pdf has to read like the second page of scanned.pdf, so one
    // tesseract result serves for both. The OCR mark belongs to the section title and must not get
    // into the raw text.
    EXPECT_EQ(nonBlankLines(mixed.sections[1].content), *peer);
    EXPECT_FALSE(mixed.rawText.contains("(OCR)"));
}

TEST_F(SmartImport, OfficeAndTextFiles) {
    const ExtractedContent word = extracted(importFixtures().file("report.docx"));
    EXPECT_EQ(word.sourceType, ExtractedSourceType::word);
    ASSERT_EQ(word.sections.size(), 3);
    EXPECT_EQ(word.sections[0].type, SectionType::heading);
    EXPECT_EQ(word.sections[1].type, SectionType::paragraph);
    EXPECT_EQ(word.sections[2].type, SectionType::paragraph);
    EXPECT_EQ(titles(word), QStringList({"-", "-", "-"}));
    EXPECT_EQ(word.rawText, "# Findings\n\nThe survey covered forty households.\n\n- follow up in May");
    // The marks count as words: "# Findings" gives 2, the sentence 5 and "- follow up in May"
    // another 5, which makes 12. The list item keeps its dash in the text although its section
    // type is paragraph.
    EXPECT_EQ(word.wordCount, 12);

    const ExtractedContent sheet = extracted(importFixtures().file("sheet.xlsx"));
    EXPECT_EQ(sheet.rawText, "Sheet 1:\nName\tQty\nPen\t2\n\n");
    ASSERT_EQ(sheet.tables.size(), 1);
    EXPECT_EQ(sheet.tables[0].rows(), QList<QStringList>({{"Name", "Qty"}, {"Pen", "2"}}));
    // A workbook delivers its cells through tables and, joined by tabs, through rawText; there are
    // no sections.
    EXPECT_TRUE(sheet.sections.isEmpty());
    EXPECT_EQ(sheet.metadata.pageCount, 1);

    const QString slide = R"(<p:sld><a:t>%1</a:t><a:t>%2</a:t></p:sld>)";
    const ExtractedContent deck = extracted(
        writeFile("deck.pptx", ziptest::build({{"ppt/slides/slide1.xml", slide.arg("Plan", "Goals").toUtf8()},
                                               {"ppt/slides/slide2.xml", slide.arg("Budget", "Costs").toUtf8()}})));
    // The titles number the sections and not the slides. Each slide gives three sections, its
    // marker line and two texts, so two slides make six, and "Slide 4" is the marker line of the
    // second slide.
    EXPECT_EQ(titles(deck), QStringList({"Slide 1", "Slide 2", "Slide 3", "Slide 4", "Slide 5", "Slide 6"}));
    EXPECT_EQ(deck.sections[3].content, "--- Slide 2 ---");
    EXPECT_EQ(deck.metadata.pageCount, 2);

    // Sections are parted at two line feeds in a row, and empty pieces don't count: "a\n\n\n\nb"
    // gives 2 sections. In "a\r\n\r\nb" a carriage return stands between the line feeds, so the
    // text stays one section, still with 2 words.
    const struct {
        const char* name;
        QByteArray bytes;
        int sections;
        int words;
    } texts[] = {
        {"blank lines.txt", "a\n\n\n\nb", 2, 2},
        {"crlf.txt", "a\r\n\r\nb", 1, 2},
        {"lines.txt", "alpha\nbeta gamma", 1, 3},
        {"notes.final.txt", "one two", 1, 2},
    };
    for (const auto& t : texts) {
        const ExtractedContent content = extracted(writeFile(t.name, t.bytes));
        EXPECT_EQ(content.sections.size(), t.sections) << t.name;
        EXPECT_EQ(content.wordCount, t.words) << t.name;
        EXPECT_EQ(content.metadata.pageCount, 1);
        // completeBaseName cuts at the last dot, so notes.final.txt has the title "notes.final"
        // and not "notes".
        EXPECT_EQ(content.metadata.title, QFileInfo(t.name).completeBaseName());
    }
    // The line feed is counted: 5 + 1 + 10 = 16.
    EXPECT_EQ(extracted(writeFile("lines.txt", "alpha\nbeta gamma")).characterCount, 16);
}

TEST_F(SmartImport, PicturesOfText) {
    const QImage picture = importtest::textPicture({"Invoice number 4711", "Total due 250 dollars"});
    // The name with two dots checks the title once more. The suffix .tiff is read here, while the
    // dispatch test has .tif refused.
    for (const auto& [name, format] : {std::pair{"scan.final.png", "PNG"}, {"scan.tiff", "TIFF"}}) {
        const QString path = savePicture(name, picture, format);
        const ExtractedContent content = extracted(path);
        EXPECT_EQ(content.sourceType, ExtractedSourceType::image) << name;
        EXPECT_EQ(content.metadata.title, QFileInfo(name).completeBaseName());
        EXPECT_EQ(content.sections.size(), 1) << name;
        const auto peer = importtest::tesseractLines(path);
        if (!peer) TS_PEER_MISSING("tesseract (tesseract-ocr)");
        EXPECT_EQ(content.rawText.split(u'\n'), *peer) << name;
        EXPECT_TRUE(content.rawText.contains("Invoice")) << content.rawText.toStdString();
    }

    // HEIC, made by heif-enc from the PNG.
    const QString png = savePicture("page.png", picture, "PNG");
    const QString heic = QDir(ts::test::homeFolder()).filePath("page.heic");
    QProcess encoder;
    encoder.start(QStringLiteral("heif-enc"),
                  {QStringLiteral("-q"), QStringLiteral("95"), png, QStringLiteral("-o"), heic});
    if (!encoder.waitForFinished(60000) || encoder.exitCode() != 0) TS_PEER_MISSING("heif-enc (libheif-examples)");
    const ExtractedContent fromHeic = extracted(heic);
    // The HEIC encoding is lossy, so one line is looked for instead of asking for the same result
    // as from the PNG.
    EXPECT_TRUE(fromHeic.rawText.contains("Invoice number 4711")) << fromHeic.rawText.toStdString();

    // A picture without text: no sections, no words, no failure.
    QImage blank(800, 600, QImage::Format_RGB32);
    // A new QImage has undefined pixels; without the fill, noise could be recognised as text.
    blank.fill(Qt::white);
    const ExtractedContent empty = extracted(savePicture("blank.png", blank, "PNG"));
    EXPECT_EQ(empty.rawText, "");
    EXPECT_TRUE(empty.sections.isEmpty());
    EXPECT_EQ(empty.wordCount, 0);
}

TEST_F(SmartImport, CapturePagesJoinWithOneBlankLine) {
    QImage blank(600, 400, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const QImage first = importtest::textPicture({"First page"});
    const QImage third = importtest::textPicture({"Third page"});
    // The blank page and the null picture give no text and must drop out before the join. Joined
    // as empty strings they would leave six line feeds between the two pages instead of two.
    const QString text = ts::test::run(recognizeText({first, blank, QImage(), third}));
    EXPECT_EQ(text, "First page\n\nThird page");
    EXPECT_EQ(ts::test::run(recognizeText({})), "");
    EXPECT_EQ(ts::test::run(recognizeText({QImage(), blank})), "");
    // A null picture on its own is an error here, whereas recognizeText passes over it.
    EXPECT_TRUE(caughtFrom(SmartDocumentImporter::performOCRAsync(QImage())).as<ts::UserFacingError>());
}

namespace {

// Splits at any run of white space, for readings that may break their lines and pages at different
// places.
QStringList wordsOf(const QString& text) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.split(space, Qt::SkipEmptyParts);
}

// The picture file with the sizes of its "ispe" box (the size a HEIF picture declares) set.
QByteArray withDeclaredSize(QByteArray heif, quint32 width, quint32 height) {
    // The index points at the type, which follows the 4 bytes of the box size. Type and version
    // with flags take 8 bytes, so the width starts at +8 and the height at +12, both big-endian:
    // 20000 is 0x4E20 and becomes 00 00 4E 20. Only the first such box is changed.
    const qsizetype box = heif.indexOf("ispe");
    if (box < 0) return {};
    // size, "ispe", version and flags, width, height
    for (int i = 0; i < 4; ++i) {
        heif[box + 8 + i] = char((width >> (8 * (3 - i))) & 0xFF);
        heif[box + 12 + i] = char((height >> (8 * (3 - i))) & 0xFF);
    }
    return heif;
}

}  // namespace

TEST_F(SmartImport, TurnedPagesAreReadWhole) {
    // A page of 40 lines turned a quarter by qpdf: every word, as pdftotext reads it.
    const ExtractedContent turned = extracted(importFixtures().file("dense-turned.pdf"));
    const std::optional<QString> peer = pdftotext(importFixtures().file("dense-turned.pdf"));
    ASSERT_TRUE(peer) << "pdftotext (poppler-utils)";
    // The count is checked by itself, since the comparison below would also pass if both programs
    // lost the same words.
    EXPECT_EQ(wordsOf(turned.rawText).size(), 400);
    EXPECT_EQ(wordsOf(turned.rawText), wordsOf(*peer));
    EXPECT_EQ(wordsOf(turned.rawText), wordsOf(extracted(importFixtures().file("dense.pdf")).rawText));

    // A picture of text turned sideways reads as the tesseract program reads it upright.
    const QImage upright = importtest::textPicture(
        {"Invoice number 4711", "Total due 250 dollars", "Payable within thirty days", "Thank you for your order"});
    const QString uprightPath = savePicture("upright.png", upright, "PNG");
    const auto peerLines = importtest::tesseractLines(uprightPath);
    if (!peerLines) TS_PEER_MISSING("tesseract (tesseract-ocr)");
    // The expected lines come from the upright picture, so the importer has to find the
    // orientation itself, for quarter turns in both directions.
    for (const int degrees : {90, 270}) {
        const QImage turnedPicture = upright.transformed(QTransform().rotate(degrees));
        const ExtractedContent read =
            extracted(savePicture(QStringLiteral("turned%1.png").arg(degrees), turnedPicture, "PNG"));
        EXPECT_EQ(nonBlankLines(read.rawText), *peerLines) << degrees;
    }
}

TEST_F(SmartImport, ImportsAreBounded) {
    // A picture that declares 20,000 by 20,000 pixels in a few bytes: refused before it is
    // decoded, as Qt's own readers refuse a PNG of that size, with the same message.
    QImage small = importtest::textPicture({"Small"});
    const QString png = savePicture("small.png", small, "PNG");
    QFile pngFile(png);
    ASSERT_TRUE(pngFile.open(QIODevice::ReadOnly));
    QByteArray hugePng = pngFile.readAll();
    for (int i = 0; i < 4; ++i) {  // IHDR width and height
        hugePng[16 + i] = char((20000 >> (8 * (3 - i))) & 0xFF);
        hugePng[20 + i] = char((20000 >> (8 * (3 - i))) & 0xFF);
    }
    // A PNG chunk's checksum covers its type and data, here 4 + 13 = 17 bytes from offset 12, and
    // is stored right behind them at 29. With the old checksum the picture could be refused as
    // damaged, and the size would not be what is tested.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(hugePng.constData() + 12), 17));
    for (int i = 0; i < 4; ++i) hugePng[29 + i] = char((crc >> (8 * (3 - i))) & 0xFF);
    const auto pngResult = extract(writeFile("huge.png", hugePng));
    ASSERT_TRUE(std::holds_alternative<QString>(pngResult));
    const QString heic = QDir(ts::test::homeFolder()).filePath("small.heic");
    QProcess encoder;
    encoder.start(QStringLiteral("heif-enc"),
                  {QStringLiteral("-q"), QStringLiteral("50"), png, QStringLiteral("-o"), heic});
    if (!encoder.waitForFinished(60000) || encoder.exitCode() != 0) TS_PEER_MISSING("heif-enc (libheif-examples)");
    QFile heicFile(heic);
    ASSERT_TRUE(heicFile.open(QIODevice::ReadOnly));
    const QByteArray hugeHeic = withDeclaredSize(heicFile.readAll(), 20000, 20000);
    ASSERT_FALSE(hugeHeic.isEmpty());
    const QString hugeHeicPath = writeFile("huge.heic", hugeHeic);
    QProcess info;
    info.start(QStringLiteral("heif-info"), {hugeHeicPath});
    if (!info.waitForFinished(60000)) TS_PEER_MISSING("heif-info (libheif-examples)");
    // Confirms that a HEIF reader sees the patched size, so that the refusal below isn't due to an
    // edit that missed.
    EXPECT_TRUE(info.readAllStandardOutput().contains("20000x20000"));
    // ru_maxrss is the peak memory of the process, in kilobytes on Linux, and doesn't fall again,
    // so the difference is what this import added to the peak. Decoded at 4 bytes a pixel the
    // picture would take 1.6 GB; the limit is 200 MB.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto heicResult = extract(hugeHeicPath);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    ASSERT_TRUE(std::holds_alternative<QString>(heicResult));
    EXPECT_EQ(std::get<QString>(heicResult), std::get<QString>(pngResult));
    EXPECT_EQ(std::get<QString>(heicResult), "Could not load image");
    // AddressSanitizer adds shadow memory and holds back freed blocks, so the peak says little
    // about the import there.
    if (!ts::test::underAddressSanitizer()) {
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "kilobytes";
    }

    // 1.5 GB of text, sparse on disk, and a named pipe.
    const QString large = writeFile("large.txt", "text");
    // 1536 << 20 is 1,610,612,736 bytes, 1.5 times 1024 cubed, which the message gives as 1.5 GB.
    ASSERT_TRUE(QFile::resize(large, qint64(1536) << 20));
    const auto largeResult = extract(large);
    ASSERT_TRUE(std::holds_alternative<QString>(largeResult));
    EXPECT_EQ(std::get<QString>(largeResult),
              "The file “large.txt” couldn't be opened: it is 1.5 GB, more than the 64 MB that can be imported.");
    // Opening a pipe for reading waits until something opens it for writing, which nothing does
    // here. The kind of file therefore has to be checked before a reader opens it, or the test
    // would hang. The suffixes stand for four different readers.
    for (const char* name : {"pipe.txt", "pipe.pdf", "pipe.png", "pipe.docx"}) {
        const QString pipe = QDir(ts::test::homeFolder()).filePath(name);
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const auto result = extract(pipe);
        ASSERT_TRUE(std::holds_alternative<QString>(result)) << name;
        EXPECT_EQ(std::get<QString>(result),
                  QStringLiteral("The file “%1” couldn't be opened: it is not a regular file.").arg(name));
    }
}
