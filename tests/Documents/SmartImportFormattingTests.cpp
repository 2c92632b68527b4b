/*
 * Checks what follows extraction: the prompts built from the content, the result published from
 * the reply, and the files exported from a formatted document. A fake provider server answers the
 * requests, and sent(n) gives the system text and the user prompt of request n, counted from 0
 * within a test. The export tests build a document by hand, without any formatting request, and
 * read the file back with other programs, among them the poppler tools, unrtf and LibreOffice. The
 * rules for titles and file names are static functions and are checked with plain tables.
 */
#include "FormattingFixture.h"
#include "QtPrinters.h"
#include "Tessaly/AI/LLMError.h"
#include "tests/AI/Caught.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocumentFragment>

using OutFormat = SmartImportOutputFormat;
using DocStyle = SmartImportDocumentStyle;

namespace {

// The expected prompt is spelled out here instead of being taken from the importer, so any change
// to its wording fails a test. This part ends with a space because the name of the style follows
// directly.
const QString kPreamble = QStringLiteral(
    "You are a professional document formatter. Your task is to take raw extracted text and transform it into a "
    "well-structured, professionally formatted document.\n\nStyle Guidelines for ");
const QString kImportant = QStringLiteral(
    "\nImportant:\n- Preserve all factual information from the original\n- Improve grammar and clarity\n- Organize "
    "content logically\n- Remove redundancy\n- Make it professional and readable\n- Do NOT add information that "
    "wasn't in the original");
// Shared by the PDF and Word rows, whose instructions are the same.
const QString kDocumentInstructions = QStringLiteral(
    "Format the content with:\n- Clear section headings\n- Professional paragraph structure\n- Proper spacing and "
    "organization\n- Lists and bullet points where appropriate");

// A file that can't be opened gives empty bytes, so a missing export shows up in the comparison of
// the content.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a peer program; its standard output, or nothing when it is missing or fails.
std::optional<QString> runPeer(const QString& program, const QStringList& arguments) {
    // Looked up first, so a missing program is reported at once. After that a program has 300000
    // ms, five minutes, to finish.
    if (QStandardPaths::findExecutable(program).isEmpty()) return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(300000) || process.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The other fields keep their defaults; the exports tested here are told apart by title, content
// and format.
FormattedDocument document(const QString& title, const QString& content, OutFormat format) {
    FormattedDocument d;
    d.title = title;
    d.content = content;
    d.format = format;
    return d;
}

}  // namespace

TEST_F(FormattingFixture, SystemTextForEachStyleAndFormat) {
    const struct {
        DocStyle style;
        const char* name;
        const char* description;
    } styles[] = {
        {DocStyle::professional, "Professional", "Clean, polished formatting suitable for business documents"},
        {DocStyle::academic, "Academic", "Structured format with citations and formal language"},
        {DocStyle::business, "Business", "Corporate style with clear sections and bullet points"},
        {DocStyle::creative, "Creative", "Engaging format with dynamic language"},
        {DocStyle::minimal, "Minimal", "Simple, clean formatting with minimal styling"},
        {DocStyle::formal, "Formal", "Traditional formal document structure"},
    };
    const struct {
        OutFormat format;
        const char* name;
        QString instructions;
    } formats[] = {
        {OutFormat::pdf, "PDF Document", kDocumentInstructions},
        {OutFormat::docx, "Word Document", kDocumentInstructions},
        {OutFormat::txt, "Plain Text",
         "Format as clean plain text with:\n- Clear section headers in CAPS\n- Proper line spacing\n- Indentation for "
         "structure\n- Dashes or asterisks for lists"},
        {OutFormat::markdown, "Markdown",
         "Format the output as proper Markdown with:\n- Clear headings using # syntax\n- Proper paragraph spacing\n- "
         "Bullet points and numbered lists where appropriate\n- Bold and italic for emphasis\n- Code blocks if "
         "technical content is present"},
        {OutFormat::html, "HTML",
         "Format the output as clean HTML with:\n- Proper semantic tags (h1, h2, p, ul, ol, etc.)\n- Inline CSS for "
         "basic styling\n- Proper document structure"},
    };
    groq.setDefaultReply(FakeProviderServer::ok("# Done"));
    // Each call of check sends one request, so the counter picks the request that belongs to it.
    // It is raised inside the condition, which is why the failure message goes back by one.
    qsizetype request = 0;
    auto check = [&](DocStyle style, OutFormat format, const QString& expected) {
        ts::test::run(importer->formatWithAI(content("Body text"), format, style));
        // The engine may add its reply-language line after the importer's text.
        EXPECT_TRUE(sent(request++).first.startsWith(expected)) << sent(request - 1).first.toStdString();
        // The static function has to give the expected text exactly, while the text that was sent
        // may go on after it.
        EXPECT_EQ(SmartDocumentImporter::formattingSystemPrompt(style, format), expected);
    };
    // Styles and formats are varied one at a time against a fixed partner, which takes 6 + 5 = 11
    // requests instead of the 30 of all pairs.
    for (const auto& s : styles)
        check(s.style, OutFormat::pdf,
              kPreamble + s.name + ":\n" + s.description + "\n\nOutput Format: PDF Document\n" + kDocumentInstructions +
                  kImportant);
    for (const auto& f : formats)
        check(DocStyle::professional, f.format,
              kPreamble +
                  "Professional:\nClean, polished formatting suitable for business documents\n\nOutput Format: " +
                  f.name + "\n" + f.instructions + kImportant);
}

TEST_F(FormattingFixture, PromptCutTitleAuthorInstructionsAndSanitising) {
    groq.setDefaultReply(FakeProviderServer::ok("Reply"));
    QString long20000;
    // Each step adds one digit, so the loop ends at exactly 20000 characters. The repeating digits
    // show a cut that is off by one: the first 15000 characters end in 9, one more would end in 0.
    for (int i = 0; long20000.size() < 20000; ++i) long20000 += QString::number(i % 10);
    ts::test::run(importer->formatWithAI(content(long20000, QStringLiteral("Q3"), QStringLiteral("Ann")),
                                         OutFormat::pdf, DocStyle::minimal));
    // The content is cut to its first 15000 characters, and nothing in the prompt marks the cut.
    EXPECT_EQ(sent(0).second,
              "Please format the following document content:\n\nOriginal Title: Q3\nAuthor: Ann\n\n"
              "--- CONTENT START ---\n" +
                  long20000.left(15000) + "\n--- CONTENT END ---\n");

    // No title, no author, empty instructions: straight to the content.
    ts::test::run(importer->formatWithAI(content("Short"), OutFormat::txt, DocStyle::minimal, QString()));
    // Without title and author their lines are left out completely, and null instructions add
    // nothing after the end mark.
    EXPECT_EQ(sent(1).second,
              "Please format the following document content:\n\n\n--- CONTENT START ---\nShort\n--- CONTENT END ---\n");
    // An empty title still gives its line; instructions close the prompt as written.
    ts::test::run(
        importer->formatWithAI(content("Short", QString()), OutFormat::txt, DocStyle::minimal, QStringLiteral(" x ")));
    // The title is present here but null, so its line appears with nothing after the colon and
    // space. The instructions aren't trimmed: the space of the label and their own leading space
    // give two.
    EXPECT_EQ(sent(2).second,
              "Please format the following document content:\n\nOriginal Title: \n\n--- CONTENT "
              "START ---\nShort\n--- CONTENT END ---\n\nAdditional Instructions:  x ");

    // The user prompt is sanitised; the system text is sent as built.
    ts::test::run(
        importer->formatWithAI(content("A <SCRIPT>alert(1) javascript:go"), OutFormat::html, DocStyle::minimal));
    // "<SCRIPT" goes although it is in upper case, and so does "javascript:". The closing bracket
    // isn't part of what is removed, so it stays in front of alert.
    EXPECT_TRUE(sent(3).second.contains("A >alert(1) go")) << sent(3).second.toStdString();
    EXPECT_TRUE(
        sent(3).first.startsWith(SmartDocumentImporter::formattingSystemPrompt(DocStyle::minimal, OutFormat::html)));
}

TEST_F(FormattingFixture, PublishedResultAndFailures) {
    groq.enqueue(FakeProviderServer::ok("# Quarterly Report\n\nRevenue\ngrew well."));
    QList<double> progress;
    QObject::connect(importer.get(), &SmartDocumentImporter::progressChanged, importer.get(),
                     [&] { progress << importer->progress(); });
    const FormattedDocument done = ts::test::run(
        importer->formatWithAI(content("raw", QStringLiteral("Draft")), OutFormat::markdown, DocStyle::creative));
    // The heading of the reply wins over the title "Draft" that came with the content.
    EXPECT_EQ(done.title, "Quarterly Report");
    EXPECT_EQ(done.content, "# Quarterly Report\n\nRevenue\ngrew well.");
    // The heading mark counts as a word and line feeds separate words: "#", "Quarterly", "Report",
    // "Revenue", "grew", "well." make 6.
    EXPECT_EQ(done.wordCount, 6);
    EXPECT_EQ(done.format, OutFormat::markdown);
    EXPECT_EQ(done.style, DocStyle::creative);
    EXPECT_EQ(progress, QList<double>({0.6, 0.9, 1.0}));
    EXPECT_EQ(importer->currentStep(), "Document ready!");
    ASSERT_TRUE(importer->formattedOutput());
    EXPECT_FALSE(importer->isProcessing());

    // A failure keeps the earlier result and the progress it reached.
    groq.setDefaultReply(FakeProviderServer::status(500, "{\"error\":\"down\"}"));
    // The caller gets the exception, and the same failure is also kept as text in error(), behind
    // a fixed prefix.
    EXPECT_TRUE(caughtFrom(importer->formatWithAI(content("raw"), OutFormat::pdf, DocStyle::formal)).as<LLMError>());
    EXPECT_EQ(importer->formattedOutput()->title, "Quarterly Report");
    // The second run set the progress back from 1.0 to 0.6 before its request failed, and it stays
    // there with the step of that moment.
    EXPECT_EQ(importer->progress(), 0.6);
    EXPECT_EQ(importer->currentStep(), "AI is formatting your document...");
    EXPECT_FALSE(importer->isProcessing());
    ASSERT_TRUE(importer->error());
    EXPECT_TRUE(importer->error()->startsWith("Failed to format document: ")) << importer->error()->toStdString();
}

TEST(SmartImportTitle, ExtractTitle) {
    // The two lengths lie on both sides of the limit: a line of 99 characters can be a title, one
    // of 100 can't.
    const QString line99 = QString(u'x').repeated(99);
    const QString line100 = QString(u'y').repeated(100);
    // The first line that fits is the title, even with a heading after it. Every # in it is
    // removed, so "# C# Notes" gives "C Notes", and a line of nothing but marks gives an empty
    // title, not the fallback. Blank lines are passed over but still counted: a title on the
    // fourth line is found, one on the sixth isn't.
    const struct {
        QString reply;
        QString title;
    } cases[] = {
        {"# Quarterly Report\nBody", "Quarterly Report"},
        {"  # C# Notes", "C Notes"},
        {"###\nLater", ""},
        {"<h1>Minutes</h1>\nBody", "Minutes"},
        {"\n\n\t \n" + line99, line99},
        {line100 + "\n\n\n\n\n# Sixth", "Fallback"},
        {"\n\n\n\n\n# Sixth", "Fallback"},
        {"Plain first line\n# Later", "Plain first line"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmartDocumentImporter::extractTitle(c.reply, QStringLiteral("Fallback")), c.title)
            << c.reply.left(40).toStdString();
}

TEST(SmartImportExport, FileNames) {
    // White space at the ends is trimmed, and each space inside becomes an underscore, so two
    // spaces give two. Punctuation and letters outside ASCII are dropped without a replacement,
    // which turns "Café" into "Caf". If nothing is left, the name is Formatted_Document.
    const struct {
        QString title;
        OutFormat format;
        QString name;
    } cases[] = {
        {"Q3 Report: Final!", OutFormat::pdf, "Q3_Report_Final.pdf"},
        {QStringLiteral("Café Notes"), OutFormat::markdown, "Caf_Notes.md"},
        {"A  B", OutFormat::txt, "A__B.txt"},
        {"  Title\t", OutFormat::html, "Title.html"},
        {"!!!", OutFormat::pdf, "Formatted_Document.pdf"},
        {QStringLiteral("日本語"), OutFormat::docx, "Formatted_Document.docx"},
        {"", OutFormat::txt, "Formatted_Document.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmartDocumentImporter::exportFileName(document(c.title, "x", c.format)), c.name)
            << c.title.toStdString();
}

TEST_F(FormattingFixture, TextMarkdownAndHtmlExports) {
    const QString content = QStringLiteral("# Notes\n\nCafé & <b>bold</b> \U0001F600");
    const QString md = ts::test::run(importer->exportDocument(document("Notes", content, OutFormat::markdown)));
    EXPECT_EQ(QFileInfo(md).fileName(), "Notes.md");
    EXPECT_EQ(QFileInfo(md).absolutePath(), QDir(SmartDocumentImporter::exportFolder()).absolutePath());
    // Markdown goes out as plain UTF-8, byte for byte: no byte order mark, and neither the
    // ampersand nor the tags are escaped.
    EXPECT_EQ(readAll(md), content.toUtf8());
    EXPECT_EQ(importer->currentStep(), "Exporting document...");
    const QString txt = ts::test::run(importer->exportDocument(document("Notes", "second", OutFormat::txt)));
    EXPECT_EQ(readAll(txt), "second");
    // The same title and format give the same path, so a second export replaces the first. Reading
    // through the old path shows it.
    ts::test::run(importer->exportDocument(document("Notes", "replaced", OutFormat::txt)));
    EXPECT_EQ(readAll(txt), "replaced");

    const QString html = ts::test::run(
        importer->exportDocument(document("A & B <C>", "<h1>Head</h1><p>Body &amp; more</p>", OutFormat::html)));
    // Python's own HTML parser reads the page back.
    const QString script = QStringLiteral(
        "import sys, html.parser\n"
        "class P(html.parser.HTMLParser):\n"
        "    def __init__(s): super().__init__(); s.tags=[]; s.title=''; s.intitle=False; s.text=[]\n"
        "    def handle_starttag(s, t, a): s.tags.append(t); s.intitle = t == 'title'\n"
        "    def handle_endtag(s, t): s.intitle = False\n"
        "    def handle_data(s, d):\n"
        "        if s.intitle: s.title += d\n"
        "        elif d.strip(): s.text.append(d.strip())\n"
        "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read()); p.close()\n"
        "print(p.title); print(' '.join(p.tags)); print('|'.join(p.text[1:]))\n");
    const auto parsed = runPeer(ts::test::systemPython(), {QStringLiteral("-c"), script, html});
    ASSERT_TRUE(parsed);
    // The script prints the title, the start tags in order and the pieces of text. HTMLParser
    // hands over the style sheet as text too, as the first piece, so [1:] leaves it out. The title
    // comes back whole because its special characters were escaped; the body is taken as HTML
    // already, or its &amp; would show as such.
    EXPECT_EQ(parsed->split(u'\n').mid(0, 3),
              QStringList({"A & B <C>", "html head meta meta title style body h1 p", "Head|Body & more"}));
    EXPECT_TRUE(readAll(html).startsWith("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n    <meta charset=\"UTF-8\">"));
    EXPECT_TRUE(readAll(html).endsWith("<p>Body &amp; more</p>\n</body>\n</html>"));
}

TEST_F(FormattingFixture, PdfExportReadByPopplerTools) {
    // A heading, a body paragraph, and one paragraph far taller than a page.
    QStringList words;
    // The words are numbered, so each one is different and can be counted in the result.
    for (int i = 0; i < 1800; ++i) words << QStringLiteral("w%1").arg(i);
    const QString content = "Plan Overview\n\nFirst paragraph of the body.\n\n" + words.join(u' ') + "\n\n## Closing";
    const QString pdf = ts::test::run(importer->exportDocument(document("Plan Overview", content, OutFormat::pdf)));
    EXPECT_EQ(QFileInfo(pdf).fileName(), "Plan_Overview.pdf");
    const auto info = runPeer(QStringLiteral("pdfinfo"), {pdf});
    if (!info) TS_PEER_MISSING("pdfinfo (poppler-utils)");
    // 612 by 792 points is 8.5 by 11 inches, the US Letter size.
    EXPECT_TRUE(info->contains(QRegularExpression("Page size:\\s+612 x 792 pts"))) << info->toStdString();
    const int pages = QRegularExpression("Pages:\\s+(\\d+)").match(*info).captured(1).toInt();
    EXPECT_GE(pages, 3);

    const auto text = runPeer(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text);
    // pdftotext ends each page with a form feed, so the last page is at pages - 1 and an empty
    // piece follows it.
    const QStringList pageTexts = text->split(u'\f');
    // The content begins with the document's own title. The body following it directly shows that
    // the title is printed once.
    EXPECT_TRUE(pageTexts[0].startsWith("Plan Overview\nFirst paragraph of the body."))
        << pageTexts[0].left(200).toStdString();
    // The long paragraph runs on over the pages, none of its words lost.
    QString all = *text;
    // Line and page ends become spaces, so that words next to them are split apart and counted
    // like the others.
    all.replace(u'\f', u' ').replace(u'\n', u' ');
    EXPECT_EQ(all.split(u' ', Qt::SkipEmptyParts).filter(QRegularExpression("^w\\d+$")).size(), 1800);
    EXPECT_TRUE(pageTexts[pages - 1].contains("Closing"));
    EXPECT_FALSE(all.contains("##"));

    // Empty content: one blank page.
    const QString blank = ts::test::run(importer->exportDocument(document("Blank", "", OutFormat::pdf)));
    // The line feed in the pattern keeps a count such as 10 from passing as 1.
    EXPECT_TRUE(runPeer(QStringLiteral("pdfinfo"), {blank})->contains(QRegularExpression("Pages:\\s+1\\n")));
}

// The text layer carries the words as written: no ligature ("oﬃce") and no compatibility
// character (the radical ⽂ for 文, which the CJK font draws with one glyph), as pdftotext
// reads them; a ligature written as such stays one.
TEST_F(FormattingFixture, PdfExportTextIsTheTextAsWritten) {
    const QString content = QStringLiteral(
        "# Office affairs\n\nZebrafish office waffle difficult flow fjord.\n\n"
        "文字 中文 日本語 Straße Café ﬁnal\n\n- official staff");
    const QString pdf = ts::test::run(importer->exportDocument(document("Words", content, OutFormat::pdf)));
    const auto text = runPeer(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!text) TS_PEER_MISSING("pdftotext (poppler-utils)");
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // The expected words are derived from the source: the heading mark disappears and the dash of
    // the list becomes a bullet. Comparing words leaves the wrapping of lines open, but not their
    // order.
    QStringList written = content.split(space, Qt::SkipEmptyParts);
    written.removeAll(QStringLiteral("#"));
    // Replaces the first word that is just a dash. The content must keep such a word, because
    // indexOf would otherwise give -1, which isn't a valid position.
    written.replace(written.indexOf(QStringLiteral("-")), QStringLiteral("\u2022"));
    EXPECT_EQ(text->split(space, Qt::SkipEmptyParts), written) << text->toStdString();
}

// Headings, body and lists keep their levels: sizes read back by pdftotext's word boxes,
// bold and regular faces by pdffonts, list items indented with their marks.
TEST_F(FormattingFixture, PdfExportKeepsHeadingBodyAndListLevels) {
    // Single line feeds separate the blocks, so the levels have to be recognised from the start of
    // each line and not from blank lines.
    const QString content =
        "# Team Plan\nIntro words here.\n## Goals\n- alpha item\n- beta item\n1. gamma "
        "step\n### Details\nClosing words.";
    const QString pdf = ts::test::run(importer->exportDocument(document("Team Plan", content, OutFormat::pdf)));
    const auto boxes = runPeer(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!boxes) TS_PEER_MISSING("pdftotext (poppler-utils)");
    // Captures the left edge, the top, the bottom and the word; the right edge is matched but not
    // kept.
    static const QRegularExpression wordBox(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>");
    QHash<QString, QRectF> words;
    for (auto it = wordBox.globalMatch(*boxes); it.hasNext();) {
        const auto m = it.next();
        const double top = m.captured(2).toDouble();
        // A word that occurs twice keeps its last box, so the checks below use words that stand in
        // the content once. The width is set to 1 because only the left edge and the height are
        // compared; the height follows the font size.
        words.insert(m.captured(4), QRectF(m.captured(1).toDouble(), top, 1, m.captured(3).toDouble() - top));
    }
    for (const char* word : {"Team", "Intro", "Goals", "alpha", "gamma", "Details", "Closing"})
        ASSERT_TRUE(words.contains(QString::fromLatin1(word))) << word << "\n" << boxes->left(2000).toStdString();
    // The sizes must fall strictly from the first heading level to the third and on to the body,
    // while body and list text share one size. The units are points.
    EXPECT_GT(words["Team"].height(), words["Goals"].height() + 1);
    EXPECT_GT(words["Goals"].height(), words["Details"].height());
    EXPECT_GT(words["Details"].height(), words["Intro"].height());
    EXPECT_NEAR(words["Intro"].height(), words["Closing"].height(), 0.5);
    EXPECT_NEAR(words["alpha"].height(), words["Intro"].height(), 0.5);
    EXPECT_GT(words["alpha"].left(), words["Intro"].left() + 10) << "list items are indented";
    EXPECT_NEAR(words["Team"].left(), words["Intro"].left(), 0.5);
    // The bullet may share a box with other characters, so the whole output is searched as well.
    EXPECT_TRUE(words.contains(QStringLiteral("\u2022")) || boxes->contains(QStringLiteral("\u2022")));
    EXPECT_TRUE(words.contains(QStringLiteral("1.")));

    const auto fonts = runPeer(QStringLiteral("pdffonts"), {pdf});
    ASSERT_TRUE(fonts);
    // pdffonts prints two header lines before the fonts.
    const QStringList faces = fonts->split(u'\n').mid(2);
    EXPECT_TRUE(std::any_of(faces.begin(), faces.end(), [](const QString& f) { return f.contains("Bold"); }))
        << fonts->toStdString();
    // The output ends with a line feed, which leaves an empty last entry. Without the check for
    // empty lines it would pass as a regular face.
    EXPECT_TRUE(std::any_of(faces.begin(), faces.end(), [](const QString& f) {
        return !f.trimmed().isEmpty() && !f.contains("Bold");
    })) << fonts->toStdString();
}

TEST_F(FormattingFixture, WordFormatIsRtfReadByLibreOfficeAndUnrtf) {
    const QString content = QStringLiteral("Intro\n\nBody {x} \\ y Café \U0001F600\n\n\n\nEnd");
    const QString rtf = ts::test::run(importer->exportDocument(document("Report", content, OutFormat::docx)));
    // The Word format is written as RTF and the file is named accordingly, although exportFileName
    // gives .docx for it.
    EXPECT_EQ(QFileInfo(rtf).fileName(), "Report.rtf");
    const QByteArray bytes = readAll(rtf);
    EXPECT_EQ(bytes, QByteArray("{\\rtf1\\ansi\\deff0\\uc1\n\\pard Intro\\par\n\\pard Body \\{x\\} \\\\ y Caf\\u233? "
                                "\\u-10179?\\u-8704?\\par\n\\pard \\par\n\\pard End\\par\n}"));

    // unrtf writes characters beyond Latin-1 as surrogate halves: the emoji is LibreOffice's to check.
    const auto unrtf = runPeer(QStringLiteral("unrtf"), {QStringLiteral("--html"), rtf});
    if (!unrtf) TS_PEER_MISSING("unrtf");
    // Turning the HTML into plain text makes the check independent of the tags and entities that
    // unrtf chooses.
    const QString unrtfText = QTextDocumentFragment::fromHtml(*unrtf).toPlainText();
    EXPECT_TRUE(unrtfText.contains(QStringLiteral("Intro\nBody {x} \\ y Café"))) << unrtfText.toStdString();

    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) TS_PEER_MISSING("soffice");
    const QString out = QDir(ts::test::homeFolder()).filePath("soffice");
    // With a profile of its own, this run isn't handed over to a LibreOffice that is already open
    // on the user's profile.
    const QString profile = QUrl::fromLocalFile(QDir(ts::test::homeFolder()).filePath("lo-profile")).toString();
    ASSERT_TRUE(runPeer(QStringLiteral("soffice"), {"-env:UserInstallation=" + profile, "--headless", "--convert-to",
                                                    "txt:Text (encoded):UTF8", "--outdir", out, rtf}));
    // The converter names its output after the input, so Report.rtf becomes Report.txt in the
    // output folder.
    QString converted = QString::fromUtf8(readAll(QDir(out).filePath("Report.txt")));
    // A byte order mark at the start would stick to "Intro" and break the comparison.
    if (converted.startsWith(QChar(0xFEFF))) converted.remove(0, 1);
    // Skipping empty parts drops the empty paragraph and the end of the last line. The emoji has
    // to come back as one character, joined again from its two halves.
    EXPECT_EQ(converted.split(u'\n', Qt::SkipEmptyParts),
              QStringList({"Intro", QStringLiteral("Body {x} \\ y Café \U0001F600"), "End"}));
}
