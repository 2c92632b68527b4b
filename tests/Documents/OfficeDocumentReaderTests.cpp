/*
 * Reads text files, RTF and office packages through one reader and checks what comes back:
 * paragraphs, tables, images, counts, or the message of a refusal. Tests on the fixture class
 * compare with files made by other office programs and need the suite's setup to have run; the
 * plain tests build small inputs byte by byte with writeFile() and ziptest::build(). In both
 * groups read() expects a document and refusal() expects none. Each takes either the caller's
 * reader, whose last document can then be checked as well, or makes a new one for a single read.
 */
#include "System/Paths/Paths.h"
#include "Tessaly/Documents/OfficeDocumentReader.h"
#include "ZipBuilder.h"
#include "tests/Support/TestSupport.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

using Style = OfficeDocumentReader::ParagraphStyle;
using Type = OfficeDocumentType;

// Office files made once per run by python-docx, openpyxl and LibreOffice
// (make_office_fixtures.py), in a folder of their own.
class OfficeFixtures : public testing::Test {
protected:
    // The folder is made before the search for soffice, so s_folder is set whatever happens
    // afterwards. A missing program or a failed script doesn't fail here: the reason goes into
    // s_missing, and SetUp() reports it ahead of each test.
    static void SetUpTestSuite() {
        s_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tessaly-office-XXXXXX"));
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
            s_missing = "soffice (libreoffice-writer-nogui, -calc-nogui, -impress-nogui)";
            return;
        }
        QProcess script;
        script.start(ts::test::systemPython(),
                     {QStringLiteral(TESSALY_SOURCE_DIR "/tests/Documents/make_office_fixtures.py"), s_folder->path()});
        // waitForFinished() is false when Python can't be started as well as when ten minutes run
        // out. The exit code means something only after a finish, so it is asked second. The tail
        // of the error output is kept because a Python traceback ends with the exception itself.
        if (!script.waitForFinished(600000) || script.exitCode() != 0) {
            s_missing = "office fixtures (python3-docx, python3-openpyxl, LibreOffice): " +
                        script.readAllStandardError().right(2000).toStdString();
        }
    }
    // Deletes the folder with its fixtures once the suite's last test has run. fixture()
    // dereferences s_folder, so it can't be used after this.
    static void TearDownTestSuite() { s_folder.reset(); }
    void SetUp() override {
        if (!s_missing.empty()) TS_PEER_MISSING(s_missing);
    }
    static QString fixture(const QString& name) { return s_folder->filePath(name); }

    // Static because gtest makes a new fixture object for each test, while the files are made
    // once. An empty s_missing means that the script succeeded.
    static inline std::unique_ptr<QTemporaryDir> s_folder;
    static inline std::string s_missing;
};

namespace {

// EXPECT rather than ASSERT, since gtest's ASSERT macros can't be used in a function that returns
// a value. After a failed read the caller goes on with an empty document, so tests that index into
// paragraphs, tables or images have to check the size first.
OfficeDocument read(OfficeDocumentReader& reader, const QString& path) {
    const auto document = ts::test::run(reader.read(path));
    EXPECT_TRUE(document) << path.toStdString();
    return document.value_or(OfficeDocument{});
}

// Makes a reader for this one call, so no document or error of an earlier read can affect the
// result.
OfficeDocument read(const QString& path) {
    OfficeDocumentReader reader;
    return read(reader, path);
}

// The message of a read that must fail: nothing comes back, and the reader says why.
QString refusal(OfficeDocumentReader& reader, const QString& path) {
    const auto document = ts::test::run(reader.read(path));
    EXPECT_FALSE(document) << path.toStdString() << " gave " << (document ? document->content.wordCount : 0)
                           << " words";
    // A refused read has to end the loading state too; code that waits for isLoading() to turn
    // false would otherwise hang after an error.
    EXPECT_FALSE(reader.isLoading());
    return reader.errorText();
}

QString refusal(const QString& path) {
    OfficeDocumentReader reader;
    return refusal(reader, path);
}

QStringList texts(const OfficeDocumentContent& content) {
    QStringList out;
    for (const auto& p : content.paragraphs) out.append(p.text);
    return out;
}

// Goes through rowText(), which joins a row's cells with tabs. A tab inside a cell can't be told
// from a border here; rows() keeps the cells apart.
QStringList rowTexts(const TextTable& table) {
    QStringList out;
    for (qsizetype r = 0; r < table.rowCount(); ++r) out.append(table.rowText(r).toString());
    return out;
}

// The non-blank lines of a text, trimmed: two texts that differ only in paragraph breaks give the same.
QStringList lines(const QString& text) {
    QStringList out;
    for (const QString& line : text.split(u'\n')) {
        if (const QString t = line.trimmed(); !t.isEmpty()) out.append(t);
    }
    return out;
}

// WriteOnly empties a file that is already there. The file is closed, and its buffer written out,
// when the function returns, so the caller can read the path at once. The name may also be a
// relative path, as in FolderThatCannotBeMade.
QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(ts::test::homeFolder()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// The rows of a CSV file as LibreOffice writes it (quotes as in RFC 4180), each row's
// empty fields left out, and rows left empty dropped.
QList<QStringList> csvRows(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    auto endField = [&] {
        // Empty fields go because the reader's tables leave no gap for a cell without a value:
        // "first,,third" has to give the two cells first and third. The field is cleared in either
        // case, or its text would run into the next one.
        if (!field.isEmpty()) row.append(field);
        field.clear();
    };
    auto endRow = [&] {
        endField();
        if (!row.isEmpty()) rows.append(row);
        row.clear();
    };
    // Inside quotes, commas and line ends are text and a doubled quote is one quote. So "a
    // ""b""",,c gives a, space, quote, b, quote; the third quote in a row closes the field, the
    // second comma ends an empty field that is dropped, and the row is {a "b", c}.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field.append(u'"');
                // Steps over the second quote of the pair; read again, it would close the field in
                // the middle of its text.
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field.append(c);
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            endField();
        } else if (c == u'\n') {
            endRow();
        } else if (c != u'\r') {
            field.append(c);
        }
    }
    // Ends a last row that has no line feed after it. When the text did end with one, the row is
    // empty here and nothing is added.
    endRow();
    return rows;
}

// The words of a text, in order.
QStringList words(const QString& text) {
    // The class \s also covers the form feed that pdftotext writes between pages, so page borders
    // don't stick to words.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.split(space, Qt::SkipEmptyParts);
}

// The reader's own folders in the app's temporary folder (none is left after a read).
QStringList temporaryEntries() {
    // Hidden entries are asked for too, so a leftover whose name starts with a dot counts. A
    // folder that doesn't exist gives an empty list as well.
    return QDir(ts::paths::temporaryFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// What the words fixtures hold, in document order. The markers stay in the text: "# Intro" keeps
// its sign even where it gives the paragraph a heading style. "#Intro" has no space after the sign
// and stays normal, and "&lt;3" is literal text that must not be decoded a second time.
const QStringList kWordTexts{"# Intro",
                             "## Plan",
                             "- milk",
                             "\u2022 eggs",
                             "#Intro",
                             "Tom & Jerry &lt;3",
                             QStringLiteral("Café naïve 日本 \U0001F600"),
                             "Hello",
                             "left\tright",
                             "first line\nsecond line",
                             "Cell one",
                             "Cell two",
                             "The end."};

}  // namespace

TEST_F(OfficeFixtures, TextDocumentsOfEachKind) {
    // Styles of the first four paragraphs where markers count, in the order of kWordTexts. Later
    // paragraphs are expected to be normal, and so is the whole OpenDocument text, whose case has
    // markerStyles false.
    const QList<Style> markerStyles{Style::heading1, Style::heading2, Style::listItem, Style::listItem};
    const struct {
        const char* file;
        Type type;
        std::optional<QString> author;
        bool markerStyles;
        int images;
    } cases[] = {
        {"words.docx", Type::docx, "Ann O'Neil", true, 1},
        {"lo/words.docx", Type::docx, "Ann O'Neil", true, 1},
        {"words_descriptor.docx", Type::docx, "Ann O'Neil", true, 1},
        // LibreOffice keeps the author as meta:initial-creator, which is not read.
        {"lo/words.odt", Type::odt, std::nullopt, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const OfficeDocument document = read(fixture(c.file));
        EXPECT_EQ(document.type, c.type);
        EXPECT_EQ(document.fileName, QFileInfo(c.file).fileName());
        EXPECT_EQ(document.fileSize, QFileInfo(fixture(c.file)).size());
        EXPECT_TRUE(document.modifiedDate);
        const OfficeDocumentContent& content = document.content;
        EXPECT_EQ(content.title, "Q1 & Q2 <Report>");
        EXPECT_EQ(content.author, c.author);
        EXPECT_EQ(texts(content), kWordTexts);
        for (qsizetype i = 0; i < content.paragraphs.size(); ++i) {
            const Style expected = c.markerStyles && i < markerStyles.size() ? markerStyles[i] : Style::normal;
            EXPECT_EQ(content.paragraphs[i].style, expected) << content.paragraphs[i].text.toStdString();
        }
        // ASSERT, because the next check reads images[0] and would run past the end of an empty
        // list.
        ASSERT_EQ(content.images.size(), c.images);
        if (c.images) {
            EXPECT_TRUE(content.images[0].data.startsWith("\x89PNG")) << content.images[0].name.toStdString();
        }
        EXPECT_TRUE(content.tables.isEmpty());
        // The thirteen texts hold 2+2+2+2+1+4+4+1+2+4+2+2+2 = 30 words. Their characters come to
        // 125 with the emoji counted as one, though it takes two QChars, and the twelve joins
        // between paragraphs add one each: 137.
        EXPECT_EQ(content.wordCount, 30);
        EXPECT_EQ(content.characterCount, 137);
        EXPECT_EQ(content.pageCount, 1);
    }
    // The name is pinned for this one file. In the loop it is only printed on a failure, since the
    // copies saved by LibreOffice may name their parts differently.
    EXPECT_EQ(read(fixture("words.docx")).content.images[0].name, "image1.png");
    // Checked after the whole loop, so a folder left by any of the reads above, images included,
    // would show up here.
    EXPECT_TRUE(temporaryEntries().isEmpty()) << temporaryEntries().join(", ").toStdString();
}

TEST_F(OfficeFixtures, TextAgreesWithLibreOfficeUpToParagraphBreaks) {
    const struct {
        const char* file;
        const char* text;
    } cases[] = {
        {"words.docx", "txt/words-docx.txt"},
        {"lo/words.docx", "txt/words-lodocx.txt"},
        {"lo/words.odt", "txt/words-odt.txt"},
        {"lo/words.rtf", "txt/words-rtf.txt"},
    };
    for (const auto& c : cases) {
        QFile peer(fixture(c.text));
        ASSERT_TRUE(peer.open(QIODevice::ReadOnly)) << c.text;
        QString expected = QString::fromUtf8(peer.readAll());
        // A byte order mark is not white space, so trimmed() would leave it on the first line and
        // the comparison would fail there.
        if (expected.startsWith(QChar(0xFEFF))) expected.remove(0, 1);
        EXPECT_EQ(lines(read(fixture(c.file)).content.plainText()), lines(expected)) << c.file;
    }
    // RTF has one text: its paragraphs are split at blank lines only, and the whole text is counted.
    const OfficeDocumentContent rtf = read(fixture("lo/words.rtf")).content;
    EXPECT_FALSE(rtf.title);
    EXPECT_EQ(rtf.wordCount, 30);
}

TEST_F(OfficeFixtures, PageRule) {
    // The three counts fit one page for each full 250 words, with at least one page: 249 gives 0
    // and is raised to 1, 500 gives 2, and 749 still gives 2. Rounding up or to the nearest would
    // make the last one 3.
    for (const auto& [words, pages] : {std::pair{249, 1}, {500, 2}, {749, 2}}) {
        for (const QString& file :
             {QStringLiteral("pages_%1.docx"), QStringLiteral("lo/pages_%1.odt"), QStringLiteral("lo/pages_%1.rtf")}) {
            const OfficeDocumentContent content = read(fixture(file.arg(words))).content;
            EXPECT_EQ(content.wordCount, words) << file.arg(words).toStdString();
            EXPECT_EQ(content.pageCount, pages) << file.arg(words).toStdString();
        }
    }
}

TEST_F(OfficeFixtures, Spreadsheets) {
    // openpyxl writes strings inline; numbers never show a shared string.
    OfficeDocumentContent content = read(fixture("sheet.xlsx")).content;
    // The last row shows that an empty cell in between leaves no gap: first and third stand side
    // by side.
    const QList<QStringList> rows{{"Name", "Qty"}, {"Pen", "5"}, {"Cup", "2"}, {"A & B", "3.5"}, {"first", "third"}};
    ASSERT_EQ(content.tables.size(), 2);
    EXPECT_EQ(content.tables[0].rows(), rows);
    EXPECT_EQ(content.tables[1].rows(), QList<QStringList>({{"second sheet"}}));
    // A sheet's text is in its table alone: each row's cells joined with tabs.
    EXPECT_TRUE(content.paragraphs.isEmpty());
    EXPECT_EQ(rowTexts(content.tables[0]),
              QStringList({"Name\tQty", "Pen\t5", "Cup\t2", "A & B\t3.5", "first\tthird"}));
    // Both sheets are counted: 2+2+2+4+2 words in the five rows, where "A & B" is three words and
    // 3.5 is one, and 2 in the second sheet, 14 in all. The page count follows from the words, not
    // from the number of sheets.
    EXPECT_EQ(content.wordCount, 14);
    EXPECT_EQ(content.pageCount, 1);
    EXPECT_FALSE(content.title);

    // Every sheet of a workbook, as LibreOffice's CSV of each shows it (percentages as
    // shown), the empty one left out; the same from LibreOffice's own copy.
    for (const char* workbook : {"workbook.xlsx", "lo/workbook.xlsx"}) {
        SCOPED_TRACE(workbook);
        content = read(fixture(workbook)).content;
        const QStringList sheets{"Erstes Blatt", "Zweites Blatt", "Notizen"};
        // ASSERT before the loop, which indexes tables by the position of the name in this list.
        // The workbook's empty sheet has no table, so it must not shift the ones after it.
        ASSERT_EQ(content.tables.size(), sheets.size());
        for (qsizetype i = 0; i < sheets.size(); ++i)
            EXPECT_EQ(content.tables[i].rows(), csvRows(fixture("csv/workbook-" + sheets[i] + ".csv")))
                << sheets[i].toStdString();
        // Written out as well, because the comparison above would also pass if the reader and the
        // CSV were wrong in the same way. The values pin the decimals of each percentage.
        EXPECT_EQ(content.tables[1].rows(),
                  QList<QStringList>(
                      {{"Straße", "Anteil", "Genau"}, {"Hauptstraße 5", "25%", "12.50%"}, {"Ä & Ö", "-5%", "100.0%"}}));
        // Proves that the sheet missing from the list is really empty, so three tables are the
        // whole workbook and not a lost sheet.
        EXPECT_TRUE(csvRows(fixture("csv/workbook-Leer.csv")).isEmpty());
    }

    // LibreOffice's shared strings: a rich string is one entry, so later indexes hold.
    content = read(fixture("lo/rich.xlsx")).content;
    ASSERT_EQ(content.tables.size(), 1);
    EXPECT_EQ(content.tables[0].rows(), QList<QStringList>({{"Bold text", "Later"}, {"1", "Q1 & Q2"}}));

    // An OpenDocument spreadsheet: its first sheet as LibreOffice's own CSV shows it, then
    // the next sheet, as in the workbook it was made from.
    content = read(fixture("lo/sheet.ods")).content;
    ASSERT_EQ(content.tables.size(), 2);
    EXPECT_EQ(content.tables[0].rows(), csvRows(fixture("csv/sheet.csv")));
    // The same rows as sheet.xlsx gave above: the two formats have to agree with each other and
    // not just with the CSV.
    EXPECT_EQ(content.tables[0].rows(), rows);
    EXPECT_EQ(content.tables[1].rows(), QList<QStringList>({{"second sheet"}}));
    EXPECT_EQ(content.wordCount, 14);
    EXPECT_EQ(content.pageCount, 1);

    // Dates, times and date-times show as dates, as LibreOffice shows them; a plain number
    // stays a number.
    content = read(fixture("dates.xlsx")).content;
    ASSERT_EQ(content.tables.size(), 1);
    EXPECT_EQ(content.tables[0].rows(), csvRows(fixture("csv/dates.csv")));
    // The next line takes the second row, so a shorter table has to end the test first.
    ASSERT_GE(content.tables[0].rows().size(), 2);
    EXPECT_EQ(content.tables[0].rows()[1], QStringList({"2027-01-01", "2027-01-01 14:30", "09:05:07", "46388"}));
}

TEST_F(OfficeFixtures, Presentations) {
    const OfficeDocumentContent content = read(fixture("lo/deck.pptx")).content;
    QStringList expected;
    // Twelve slides reach two-digit numbers. An order by part name as text would put 10 before 2
    // and fail here, which nine slides would not show.
    for (int n = 1; n <= 12; ++n)
        expected << QStringLiteral("--- Slide %1 ---").arg(n) << QStringLiteral("Title %1").arg(n)
                 << QStringLiteral("Body & more %1").arg(n);
    EXPECT_EQ(texts(content), expected);
    for (qsizetype i = 0; i < content.paragraphs.size(); ++i)
        EXPECT_EQ(content.paragraphs[i].style, i % 3 == 0 ? Style::heading2 : Style::normal) << i;
    // For a presentation the pages are the slides: 120 words would make one page under the rule
    // for texts. Each slide has ten words, four in "--- Slide 1 ---", two in the title and four in
    // the body, so the marker lines count as well.
    EXPECT_EQ(content.pageCount, 12);
    EXPECT_EQ(content.wordCount, 12 * 10);

    // The same deck as OpenDocument: the same slides in order, and the words LibreOffice's
    // own PDF of it holds, as pdftotext reads them.
    const OfficeDocumentContent odp = read(fixture("lo/deck.odp")).content;
    EXPECT_EQ(texts(odp), expected);
    EXPECT_EQ(odp.pageCount, 12);
    EXPECT_EQ(odp.wordCount, 12 * 10);
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {fixture("pdf/deck.pdf"), QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0) TS_PEER_MISSING("pdftotext (poppler-utils)");
    QStringList slideWords;
    // Marker lines have the heading style and are the reader's own addition, so they are left out;
    // the PDF has just the slides' text. Words are compared instead of lines because a PDF keeps
    // no paragraphs.
    for (const auto& p : odp.paragraphs)
        if (p.style == Style::normal) slideWords += words(p.text);
    EXPECT_EQ(slideWords, words(QString::fromUtf8(pdftotext.readAllStandardOutput())));
}

TEST(OfficeDocumentReader, KindsByExtensionAndUnsupportedFiles) {
    // One reader for the whole test: after each refusal its currentDocument() has to be the last
    // document that was read, so the order of the reads matters.
    OfficeDocumentReader reader;
    const QString notes = writeFile("notes.text", "one  two\tthree");
    const OfficeDocument first = read(reader, notes);
    EXPECT_EQ(first.type, Type::txt);
    EXPECT_EQ(first.content.wordCount, 3);
    // Characters are counted as they stand in the file: 3 + 2 spaces + 3 + 1 tab + 5 = 14. The two
    // spaces are not taken as one.
    EXPECT_EQ(first.content.characterCount, 14);
    EXPECT_EQ(read(writeFile("Notes.TXT", "x")).type, Type::txt);

    for (const QString& name :
         {QStringLiteral("old.doc"), QStringLiteral("old.xls"), QStringLiteral("old.ppt"), QStringLiteral("README")}) {
        const QString path = writeFile(name, "x");
        EXPECT_FALSE(ts::test::run(reader.read(path))) << name.toStdString();
        // The suffix comes without its dot, so old.doc ends the message in ".doc", while README
        // has no suffix and leaves the bare dot.
        EXPECT_EQ(reader.error(), QStringLiteral("Unsupported file format: .") + QFileInfo(name).suffix());
        EXPECT_FALSE(reader.isLoading());
        ASSERT_TRUE(reader.currentDocument());
        EXPECT_EQ(reader.currentDocument()->path, notes);
    }

    // Files whose content cannot be read: nothing is handed on, the reason is said, and the
    // last document stays.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } unreadable[] = {
        {"budget.XLSX", "plain text, not an archive", "isn't a document package that can be read"},
        {"notes.docx", "plain text named as a Word document", "isn't a document package that can be read"},
        {"slides.odp", "", "isn't a document package that can be read"},
        {"latin1.txt", "caf\xe9 cr\xe8me", "its text isn't UTF-8"},
        {"not rtf.rtf", "plain words", "isn't Rich Text Format"},
    };
    // The names keep their spaces and capitals in the message, and budget.XLSX shows that the
    // extension is matched without regard to case: it is refused for its content and not as an
    // unsupported format.
    for (const auto& u : unreadable) {
        const QString message = refusal(reader, writeFile(u.name, u.bytes));
        EXPECT_TRUE(message.contains(QString::fromUtf8(u.name)) && message.contains(QLatin1String(u.reason)))
            << u.name << ": " << message.toStdString();
        EXPECT_EQ(reader.currentDocument()->path, notes);
    }
    // A package of another kind, or without the part its kind needs.
    const QByteArray odt = ziptest::build(
        {{"mimetype", "application/vnd.oasis.opendocument.text", 0}, {"content.xml", "<office:document-content/>"}});
    // The archive itself can be read here. The refusal comes from what is in it: a text document
    // under a spreadsheet's extension, then a workbook without any sheet.
    EXPECT_TRUE(refusal(reader, writeFile("text.ods", odt)).contains("is damaged: its content couldn't be read"));
    EXPECT_TRUE(refusal(reader, writeFile("empty.xlsx", ziptest::build({{"xl/workbook.xml", "<workbook/>"}})))
                    .contains("is damaged"));
    // XML cut short is damaged, not an empty document.
    EXPECT_TRUE(refusal(reader, writeFile("cut.docx", ziptest::build({{"word/document.xml", "<w:document><w:body>"}})))
                    .contains("is damaged"));
    // A workbook whose sheet or shared strings are cut short or not UTF-8 is damaged: never
    // the rows or the strings before the damage.
    const QByteArray sheet = R"(<worksheet><sheetData><row><c t="s"><v>0</v></c><c t="s"><v>1</v></c></row>)"
                             R"(<row><c><v>7</v></c></row></sheetData></worksheet>)";
    const QByteArray strings = "<sst><si><t>Name</t></si><si><t>City</t></si></sst>";
    // Builds the smallest workbook the reader takes. Without a second argument the package has no
    // shared strings part at all, which differs from an empty one: cells that hold plain numbers
    // must still be read.
    const auto workbook = [](const QByteArray& sheetPart, const std::optional<QByteArray>& sharedPart) {
        QList<ziptest::Entry> entries{{"xl/workbook.xml", "<workbook/>"}, {"xl/worksheets/sheet1.xml", sheetPart}};
        if (sharedPart) entries.append({"xl/sharedStrings.xml", *sharedPart});
        return ziptest::build(entries);
    };
    const OfficeDocument whole = read(reader, writeFile("whole.xlsx", workbook(sheet, strings)));
    ASSERT_EQ(whole.content.tables.size(), 1);
    EXPECT_EQ(whole.content.tables[0].rows(), (QList<QStringList>{{"Name", "City"}, {"7"}}));
    EXPECT_EQ(read(reader, writeFile("plain.xlsx", workbook(R"(<worksheet><sheetData><row><c><v>7</v></c></row>)"
                                                            R"(</sheetData></worksheet>)",
                                                            std::nullopt)))
                  .content.tables.value(0)
                  .rows(),
              (QList<QStringList>{{"7"}}))
        << "a workbook without shared strings";
    // The first cut takes exactly the closing tags of row, sheetData and worksheet, 6 + 12 + 12 =
    // 30 bytes, so each cell is complete and just the end is missing. The second takes 20 bytes
    // and stops inside the <t> tag of City, after Name has been read whole. The last two put the
    // single byte E9, which is no UTF-8, in place of valid text.
    for (const auto& [name, bytes] : {
             std::pair{"cut sheet.xlsx", workbook(sheet.left(sheet.size() - 30), strings)},
             std::pair{"cut strings.xlsx", workbook(sheet, strings.left(strings.size() - 20))},
             std::pair{"latin1 sheet.xlsx", workbook(QByteArray(sheet).replace("7", "\xe9"), strings)},
             std::pair{"latin1 strings.xlsx", workbook(sheet, QByteArray(strings).replace("City", "Caf\xe9"))},
         }) {
        const QString message = refusal(reader, writeFile(name, bytes));
        EXPECT_TRUE(message.contains("is damaged")) << name << ": " << message.toStdString();
    }
    // Shared strings shown by many cells are held to the largest text too: a small file
    // whose sheet would pass it is refused as too large, never read in part.
    QByteArray many = "<worksheet><sheetData>";
    // Each row shows the same string of 1 MiB, so 65 rows make 65 MiB of text, just over the 64 MB
    // limit, from a sheet of a few kilobytes. The size of the file or of its parts would not
    // reveal this; the text has to be counted as cells are filled.
    for (int r = 0; r < 65; ++r) many += R"(<row><c t="s"><v>0</v></c></row>)";
    many += "</sheetData></worksheet>";
    const QString tooLarge = refusal(
        reader, writeFile("many.xlsx", workbook(many, "<sst><si><t>" + QByteArray(1 << 20, 'x') + "</t></si></sst>")));
    EXPECT_TRUE(tooLarge.contains("“many.xlsx” is too large to read")) << tooLarge.toStdString();
    // The counts are those of the rows joined with spaces: a carriage return ending a row
    // and a combining mark starting the next stay apart (a, CR, space with the mark, b,
    // space, c).
    const OfficeDocument marks =
        read(reader, writeFile("marks.xlsx", workbook(R"(<worksheet><sheetData><row><c t="inlineStr"><is><t>a&#13;)"
                                                      R"(</t></is></c></row><row><c t="inlineStr"><is><t>&#x301;b c)"
                                                      R"(</t></is></c></row></sheetData></worksheet>)",
                                                      std::nullopt)));
    // Six user-visible characters from seven code points, as the space and the mark after it count
    // as one.
    EXPECT_EQ(marks.content.characterCount, 6);
    EXPECT_EQ(marks.content.wordCount, 3);
    // A file that is gone.
    EXPECT_TRUE(refusal(reader, QDir(ts::test::homeFolder()).filePath("gone.rtf")).contains("gone.rtf"));

    // The raw value has to match in case as well, and an unknown one gives nullopt instead of some
    // default kind.
    EXPECT_EQ(ts::enumFromRaw<Type>(u"Plain Text"), Type::txt);
    EXPECT_EQ(ts::enumFromRaw<Type>(u"plain text"), std::nullopt);
}

TEST(OfficeDocumentReader, PlainAndRichTextParagraphs) {
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList paragraphs;
        int pages;
    } cases[] = {
        {"blank lines.txt", "a\n\n\n\nb", {"a", "b"}, 1},
        {"crlf.txt", "a\r\n\r\nb", {"a\r\n\r\nb"}, 1},
        {"spaces.txt", " \n\n x", {" ", " x"}, 1},
        {"empty.txt", "", {}, 1},
        {"words.txt", QByteArray("word ").repeated(600), {QString("word ").repeated(600)}, 2},
        {"one mark.rtf", "{\\rtf1\\ansi A\\par B\\par}", {"A\nB\n"}, 1},
        {"empty paragraph.rtf", "{\\rtf1\\ansi A\\par\\par B\\par}", {"A", "B\n"}, 1},
    };
    // Paragraphs split at two or more line feeds in a row and are not trimmed. With CR LF line
    // ends no two line feeds touch, so "a\r\n\r\nb" stays one paragraph. In RTF each \par becomes
    // a line feed: one between A and B keeps them together, two split them, and the last one stays
    // at the end of B.
    for (const auto& c : cases) {
        const OfficeDocumentContent content = read(writeFile(c.name, c.bytes)).content;
        EXPECT_EQ(texts(content), c.paragraphs) << c.name;
        EXPECT_EQ(content.pageCount, c.pages) << c.name;
        for (const auto& p : content.paragraphs) EXPECT_EQ(p.style, Style::normal);
    }
    // C3 starts a two-byte character whose second byte is missing, so a sequence broken off at the
    // end of the file is refused like a wrong byte in the middle.
    EXPECT_TRUE(refusal(writeFile("cut short.txt", "caf\xc3")).contains("isn't UTF-8"));
    OfficeDocumentContent joined;
    joined.paragraphs = {{"A", Style::normal}, {"B", Style::normal}};
    EXPECT_EQ(joined.plainText(), "A\n\nB");
}

TEST(OfficeDocumentReader, OnlyRegularFilesOfBoundedSizeAreRead) {
    // A named pipe: opening it for reading would wait for a writer forever.
    const QString pipe = QDir(ts::test::homeFolder()).filePath("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_TRUE(refusal(pipe).contains("it is not a regular file"));
    const QString pipeDocx = QDir(ts::test::homeFolder()).filePath("pipe.docx");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipeDocx).constData(), 0600), 0);
    EXPECT_TRUE(refusal(pipeDocx).contains("it is not a regular file"));

    // 1.5 GB of text, sparse on disk: refused by its size before anything is read.
    const QString large = writeFile("large.txt", "text");
    ASSERT_TRUE(QFile::resize(large, qint64(1536) << 20));
    // ru_maxrss is the highest memory use of the process so far and never falls, so the difference
    // is how far this read pushed it up.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const QString message = refusal(large);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_TRUE(message.contains("“large.txt” couldn't be read: it is 1.5 GB, more than the 64 MB"))
        << "[" << message.toStdString() << "]";
    // ru_maxrss is in kilobytes on Linux, so the bound is 100 MiB, far below the 1.5 GB that
    // loading the file would take. AddressSanitizer adds memory of its own, which would make the
    // figure useless.
    if (!ts::test::underAddressSanitizer()) {
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024) << "kilobytes";
    }
    const QString rtf = writeFile("large.rtf", "{\\rtf1 x}");
    // One MiB over the limit. The file starts as valid RTF, so its size is what refuses it.
    ASSERT_TRUE(QFile::resize(rtf, qint64(65) << 20));
    EXPECT_TRUE(refusal(rtf).contains("more than the 64 MB"));
}

TEST(OfficeDocumentReader, DamagedEntriesFailTheRead) {
    const QString body = R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
                         R"(<w:body><w:p><w:r><w:t>Kept text</w:t></w:r></w:p></w:body></w:document>)";
    // The compressed bytes alone, so the test can change them and hand them to ziptest::build() as
    // an entry's stored data.
    const QByteArray deflated = ziptest::rawDeflate(body.toUtf8());
    const QByteArray good = ziptest::build({{"word/document.xml", body.toUtf8()}});
    EXPECT_EQ(texts(read(writeFile("good.docx", good)).content), QStringList({"Kept text"}));
    // The body's compressed bytes damaged, or cut short: never taken as raw bytes or half a part.
    QByteArray damaged = deflated;
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0xFF);
    damaged[1] = char(0xFF);
    // In both cases the entry still claims the full size of the body. The body is plain ASCII, so
    // the length of the QString is also its number of bytes.
    for (const auto& [name, stored] :
         {std::pair{"damaged.docx", damaged}, {"cut.docx", deflated.left(deflated.size() / 2)}}) {
        const QString path =
            writeFile(name, ziptest::build({{"word/document.xml", {}, 8, false, quint32(body.size()), stored}}));
        const QString message = refusal(path);
        EXPECT_TRUE(message.contains(QStringLiteral("“%1” is damaged").arg(name))) << message.toStdString();
        // unzip agrees that the entry is bad.
        QProcess unzip;
        // An independent check of the test data: if unzip accepted the entry, the refusal above
        // would prove nothing about damage. waitForFinished() is false when unzip can't be
        // started.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), path});
        if (!unzip.waitForFinished(60000)) TS_PEER_MISSING("unzip");
        EXPECT_NE(unzip.exitCode(), 0) << name;
    }
    EXPECT_TRUE(temporaryEntries().isEmpty());
}

TEST(OfficeDocumentReader, HostilePackagesLeaveNothingBehind) {
    const QString document = R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
                             R"(<w:body><w:p><w:r><w:t>Safe text</w:t></w:r></w:p></w:body></w:document>)";
    // The names would lead out of the read folder by going up, by an absolute path or with
    // backslashes, and claim.bin says it unpacks to 4 GiB less one byte while holding five. A good
    // document part follows them. The tail is a local file header of 4 + 26 bytes whose name
    // length reads 7F7F, or 32639, with 14 bytes left.
    const QByteArray hostile = QByteArray("junk first") +
                               ziptest::build(
                                   {
                                       {"../../escape.txt", "out"},
                                       {"word/../../escape.txt", "out"},
                                       {"/tmp/tessaly-escape.txt", "out"},
                                       {"..\\escape.txt", "out"},
                                       {"word/claim.bin", "small", 8, false, 0xFFFFFFFFu},
                                       {"word/document.xml", document.toUtf8()},
                                   },
                                   false) +
                               QByteArray("PK\x03\x04", 4) + QByteArray(26, '\x7f') + "name cut short";
    const QString path = writeFile("hostile.docx", hostile);
    // The archive ends inside a header: it is damaged, whatever was read before.
    EXPECT_TRUE(refusal(path).contains("is damaged"));
    EXPECT_TRUE(temporaryEntries().isEmpty());
    // Each place a name could have reached is looked at. From a read folder,
    // "word/../../escape.txt" ends in the temporary folder, which has to be empty, and
    // "../../escape.txt" ends one level above it.
    const QStringList home = QDir(ts::test::homeFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_FALSE(home.contains("escape.txt")) << home.join(", ").toStdString();
    EXPECT_FALSE(QFile::exists("/tmp/tessaly-escape.txt"));
    EXPECT_FALSE(QFile::exists(QDir(ts::paths::temporaryFolder()).filePath("../escape.txt")));
}

TEST(OfficeDocumentReader, FolderThatCannotBeMade) {
    // The app's temporary folder is a file: no read folder can be made.
    const QString temporary = ts::paths::temporaryFolder();
    // Just the parent folder is made, so that the temporary folder's own path is free for the
    // file.
    QDir().mkpath(QFileInfo(temporary).path());
    writeFile(QDir(ts::test::homeFolder()).relativeFilePath(temporary), "in the way");
    const QString path = writeFile("report.docx", ziptest::build({{"word/document.xml", "<w:document/>"}}));
    OfficeDocumentReader reader;
    EXPECT_TRUE(refusal(reader, path).startsWith("Failed to parse DOCX: ")) << reader.errorText().toStdString();
    // These two files are no archives, yet the message is about the failed read: the folder is
    // needed before the content is looked at. The opening words depend on the kind of document.
    EXPECT_TRUE(refusal(reader, writeFile("notes.odt", "x")).startsWith("Failed to parse ODT: "));
    EXPECT_TRUE(refusal(reader, writeFile("sheet.xlsx", "x")).startsWith("Failed to read the spreadsheet: "));
}
