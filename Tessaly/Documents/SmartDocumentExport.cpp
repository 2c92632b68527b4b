// The smart importer's export writers: PDF pages, RTF (the Word choice), Markdown,
// plain text and HTML, written into the exports folder of the private temporary folder.
#include "SmartDocumentImporter.h"

#include "System/Foundation/Errors.h"
#include "System/Foundation/Text.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Documents/PdfTextLayer.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>

namespace {

// All measures are in points, which holds because renderPDF sets the writer to 72 dots per inch.
// With the margin of 50 taken off both sides, the column is 612 - 100 = 512 wide and text may run
// down to 792 - 50 = 742.
constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;
constexpr double kMargin = 50;
constexpr double kColumnWidth = kPageWidth - 2 * kMargin;
constexpr double kBottom = kPageHeight - kMargin;

// The gap in spaceAfter is added below a block after it is drawn and is no part of its measured
// height, so a block whose text fits stays on the page even when its gap would not.
struct ParagraphStyle {
    QFont font;
    QColor color;
    double spaceAfter;
};

// Markdown's heading levels: 1 the title's size, 2 and 3 smaller, 4 and beyond as 3.
ParagraphStyle headingStyle(int level = 1) {
    QFont font;
    font.setPointSizeF(level <= 1 ? 18 : level == 2 ? 15 : 13);
    font.setWeight(level <= 2 ? QFont::Bold : QFont::DemiBold);
    return {documents::pdfTextFont(font), Qt::black, level <= 1 ? 20.0 : 10.0};
}

ParagraphStyle bodyStyle() {
    QFont font;
    font.setPointSizeF(12);
    return {documents::pdfTextFont(font), QColor(0x55, 0x55, 0x55), 12};
}

// The small gap keeps the items of a list together; pdfBlocks puts the body's 12 back on the last
// item of each run.
ParagraphStyle listItemStyle() {
    ParagraphStyle style = bodyStyle();
    style.spaceAfter = 4;
    return style;
}

// The indent moves an item right and narrows it by the same amount, so an item is laid out 512 -
// 18 = 494 wide and ends at the same right edge as a paragraph.
constexpr double kListIndent = 18;

// One paragraph of the page: a heading, a body paragraph or a list item.
struct PdfBlock {
    // An indent above zero is also how pdfBlocks recognises a list item, so headings and
    // paragraphs must keep it at 0.
    QString text;
    ParagraphStyle style;
    double indent = 0;
};

// The blocks of the content, read as light Markdown: "#" headings by their level, "-",
// "*", "+" and "1." list items (one a line, drawn with a bullet or their number), and
// paragraphs of the lines between, ended by a blank line. A short first paragraph with no
// mark is the title.
QList<PdfBlock> pdfBlocks(const QString& content) {
    // White space is required after the mark, so "-5 degrees" and "**Note**" stay ordinary text.
    // Numbers take one to three digits with a dot or a bracket: "12) Pay" is an item, "2024. A
    // year" is not.
    static const QRegularExpression bullet(QStringLiteral("^[-*+]\\s+(.*)$"));
    static const QRegularExpression numbered(QStringLiteral("^(\\d{1,3}[.)])\\s+(.*)$"));
    QList<PdfBlock> blocks;
    QStringList paragraph;
    const auto endParagraph = [&] {
        // Blank lines in a row, or a blank line after a heading or an item, find nothing gathered
        // here and so add no empty block.
        if (paragraph.isEmpty()) return;
        // The line separator makes the text layout break at that point, so the lines of a
        // paragraph stay apart without becoming paragraphs of their own.
        const QString text = paragraph.join(QChar::LineSeparator);
        // Only the very first block can become the title: one line of under 100 user-visible
        // characters. A first paragraph of two lines, or one that follows a heading or an item,
        // gets the body style.
        const bool title = blocks.isEmpty() && paragraph.size() == 1 && ts::graphemeCount(text) < 100;
        blocks.append({text, title ? headingStyle() : bodyStyle(), 0});
        paragraph.clear();
    };
    for (const QString& raw : content.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            endParagraph();
            continue;
        }
        if (line.startsWith(u'#')) {
            endParagraph();
            // The marks are counted and then cut off with the space after them: "### Plan" gives
            // level 3 and the text "Plan". No space is needed, so "#Plan" is a heading of level 1.
            qsizetype level = 0;
            while (level < line.size() && line[level] == u'#') ++level;
            blocks.append({line.mid(level).trimmed(), headingStyle(int(level)), 0});
            continue;
        }
        if (const QRegularExpressionMatch item = bullet.match(line); item.hasMatch()) {
            endParagraph();
            // An item is a finished block as soon as its line is read, so an unmarked line below
            // it begins a new paragraph.
            blocks.append({QStringLiteral("\u2022  ") + item.captured(1), listItemStyle(), kListIndent});
            continue;
        }
        if (const QRegularExpressionMatch item = numbered.match(line); item.hasMatch()) {
            endParagraph();
            blocks.append({item.captured(1) + QStringLiteral("  ") + item.captured(2), listItemStyle(), kListIndent});
            continue;
        }
        paragraph << line;
    }
    // Text that ends without a blank line still has its last paragraph waiting, which would be
    // lost without this call.
    endParagraph();
    // A list's last item keeps a paragraph's space below it.
    for (qsizetype i = 0; i < blocks.size(); ++i)
        if (blocks[i].indent > 0 && (i + 1 == blocks.size() || blocks[i + 1].indent == 0))
            blocks[i].style.spaceAfter = bodyStyle().spaceAfter;
    return blocks;
}

// Lays the text out in the column less the indent; line feeds inside it stay line breaks.
void layOut(QTextLayout& layout, double indent) {
    QTextOption option;
    // A word wider than the column is broken inside, so a long address or code cannot run past the
    // right margin.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Keeps the layout's details after endLayout, since renderPDF asks for the height and the
    // lines and draws them later.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(kColumnWidth - indent);
        // Each line is placed below the last, counted from the top of the layout. renderPDF relies
        // on these positions, both for the height and when it spreads the lines over pages.
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

// A failed write becomes an error fit to show the user; it names the file without its folder and
// falls back to "write error" when no reason was given.
void writeOrThrow(const QString& path, const QByteArray& bytes) {
    QString error;
    if (!ts::paths::writeFileAtomically(path, bytes, &error))
        throw ts::UserFacingError(
            QStringLiteral("The file “%1” couldn't be saved: %2")
                .arg(QFileInfo(path).fileName(), error.isEmpty() ? QStringLiteral("write error") : error));
}

}  // namespace

QString SmartDocumentImporter::exportFolder() {
    return QDir(ts::paths::temporaryFolder()).filePath(QStringLiteral("Smart Import"));
}

// Only ASCII letters, digits and white space survive, so slashes and dots go and the one dot left
// is the one before the extension. "Q3 Report: Final!" as PDF becomes "Q3_Report_Final.pdf"; a
// title wholly in another script falls back to "Formatted_Document".
QString SmartDocumentImporter::exportFileName(const FormattedDocument& document) {
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9\\s]"));
    QString name = QString(document.title).remove(others);
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && (name[start] == u' ' || name[start] == u'\t')) ++start;
    while (end > start && (name[end - 1] == u' ' || name[end - 1] == u'\t')) --end;
    name = name.mid(start, end - start).replace(u' ', u'_');
    // A name without a letter or digit would be hidden (".pdf") or no name at all.
    static const QRegularExpression letterOrDigit(QStringLiteral("[A-Za-z0-9]"));
    if (!name.contains(letterOrDigit)) name = QStringLiteral("Formatted_Document");
    return name + u'.' + fileExtension(document.format);
}

QString SmartDocumentImporter::htmlPage(const FormattedDocument& document) {
    // The ampersand must be replaced first, or the "&" of a fresh "&lt;" would be escaped again.
    // "A < B" becomes "A &lt; B".
    const QString title = QString(document.title)
                              .replace(u'&', QStringLiteral("&amp;"))
                              .replace(u'<', QStringLiteral("&lt;"))
                              .replace(u'>', QStringLiteral("&gt;"));
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n    <meta charset=\"UTF-8\">\n    <meta "
               "name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n    <title>") +
           title +
           QStringLiteral(
               "</title>\n    <style>\n        body {\n            font-family: -apple-system, BlinkMacSystemFont, "
               "'Segoe UI', Roboto, sans-serif;\n            line-height: 1.6;\n            max-width: 800px;\n     "
               "       margin: 0 auto;\n            padding: 40px 20px;\n            color: #333;\n        }\n        "
               "h1, h2, h3 { color: #1a1a1a; margin-top: 1.5em; }\n        h1 { font-size: 2em; border-bottom: 2px "
               "solid #eee; padding-bottom: 0.3em; }\n        h2 { font-size: 1.5em; }\n        p { margin: 1em 0; "
               "}\n        ul, ol { padding-left: 2em; }\n        blockquote {\n            border-left: 4px solid "
               "#ddd;\n            margin: 1em 0;\n            padding-left: 1em;\n            color: #666;\n        "
               "}\n        code { background: #f4f4f4; padding: 2px 6px; border-radius: 3px; }\n        pre { "
               "background: #f4f4f4; padding: 1em; overflow-x: auto; border-radius: 5px; }\n    "
               "</style>\n</head>\n<body>\n") +
           document.content + QStringLiteral("\n</body>\n</html>");
}

QByteArray SmartDocumentImporter::renderPDF(const FormattedDocument& document) {
    // The PDF is built in memory. The buffer is declared before the writer and the painter, so it
    // outlives both.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);  // one unit is one point
    writer.setPageSize(QPageSize(QSizeF(kPageWidth, kPageHeight), QPageSize::Point, QString(), QPageSize::ExactMatch));
    // With no margins in the writer, the painter's origin is the corner of the page and kMargin is
    // applied once, by the code below.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    writer.setTitle(document.title);
    writer.setCreator(QStringLiteral("Tessaly"));
    QPainter painter(&writer);

    double y = kMargin;
    // Collects the text of the blocks in drawing order, bullets and numbers included, to be handed
    // on with the finished bytes.
    QString written;
    for (const PdfBlock& block : pdfBlocks(document.content)) {
        written += block.text;
        // The first page is begun by the painter itself.
        const ParagraphStyle& style = block.style;
        const double x = kMargin + block.indent;
        // Passing the writer makes the fonts measure at its resolution and not the screen's, so
        // the heights agree with the page units.
        QTextLayout layout(block.text, style.font, &writer);
        layOut(layout, block.indent);
        const double height = layout.boundingRect().height();
        painter.setPen(style.color);
        // With y at 700 a block 60 high would end at 760, past 742, and moves to the next page.
        // The test against kMargin keeps a block that is already at the top from leaving an empty
        // page behind.
        if (y + height > kBottom && y > kMargin) {  // the paragraph moves to a new page
            writer.newPage();
            y = kMargin;
        }
        if (y + height <= kBottom) {
            layout.draw(&painter, QPointF(x, y));
            y += height + style.spaceAfter;
            continue;
        }
        // Taller than a page: its lines continue on the next pages.
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // Only a block higher than 742 - 50 = 692 comes here, and it starts at the top of a
            // page. Each line that would cross the bottom opens another page.
            if (y + line.height() > kBottom && y > kMargin) {
                writer.newPage();
                y = kMargin;
            }
            // A line draws itself at its own offset within the layout, so that offset is taken off
            // first: a line at 700 that belongs at the top is drawn from 50 - 700 = -650 and lands
            // at 50.
            line.draw(&painter, QPointF(x, y - line.y()));
            y += line.height();
        }
        y += style.spaceAfter;
    }
    // Ending the painter completes the PDF, so it must come before the buffer is read.
    painter.end();
    return documents::withTextAsWritten(buffer.data(), written);
}

QByteArray SmartDocumentImporter::rtfDocument(const QString& content) {
    QByteArray rtf("{\\rtf1\\ansi\\deff0\\uc1\n");
    // Each piece between blank lines becomes one RTF paragraph. Markdown marks are not interpreted
    // here and appear as typed.
    for (const QString& piece : content.split(QStringLiteral("\n\n"))) {
        rtf += "\\pard ";
        for (const QChar c : piece) {
            const char16_t unit = c.unicode();
            if (unit == u'\\' || unit == u'{' || unit == u'}') {
                // Backslash and braces are RTF's own syntax and need a backslash before them, or
                // they would open groups and commands.
                rtf += '\\';
                rtf += char(unit);
            } else if (unit < 0x80) {
                rtf += char(unit);
            } else {
                // RTF numbers are signed 16-bit; surrogate halves go one by one.
                rtf += "\\u" + QByteArray::number(unit < 0x8000 ? int(unit) : int(unit) - 0x10000) + '?';
            }
        }
        rtf += "\\par\n";
    }
    rtf += '}';
    return rtf;
}

// The returned path differs from the requested one: "Plan.docx" is written as "Plan.rtf" in the
// same folder, so callers must use the result. A name without a dot is taken whole, because
// cutting its last part would leave nothing.
QString SmartDocumentImporter::writeWordPackage(const FormattedDocument& document, const QString& requestedPath) {
    const QFileInfo requested(requestedPath);
    const QString base =
        requested.fileName().contains(u'.') ? requested.fileName().section(u'.', 0, -2) : requested.fileName();
    const QString path = QDir(requested.path()).filePath(base + QStringLiteral(".rtf"));
    writeOrThrow(path, rtfDocument(document.content));
    return path;
}

QCoro::Task<QString> SmartDocumentImporter::exportDocument(FormattedDocument document) {
    // There is no wait in this coroutine, so the file is rendered and written on the caller's
    // thread; a failure reaches the caller when the task is awaited.
    setCurrentStep(QStringLiteral("Exporting document..."));
    const QString folder = exportFolder();
    // The parent folder comes first, since the exports folder lies inside it.
    if (!ts::paths::ensurePrivateFolder(ts::paths::temporaryFolder()) || !ts::paths::ensurePrivateFolder(folder))
        throw ts::UserFacingError(QStringLiteral("The folder for exports couldn't be created."));
    const QString target = QDir(folder).filePath(exportFileName(document));
    switch (document.format) {
    case OutputFormat::txt:
    case OutputFormat::markdown: writeOrThrow(target, document.content.toUtf8()); break;
    case OutputFormat::html: writeOrThrow(target, htmlPage(document).toUtf8()); break;
    case OutputFormat::pdf: writeOrThrow(target, renderPDF(document)); break;
    // The Word choice returns its own path, because the file ends in ".rtf" and nothing is written
    // at the target.
    case OutputFormat::docx: co_return writeWordPackage(document, target);
    }
    co_return target;
}
