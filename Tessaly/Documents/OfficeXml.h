#pragma once
// Text out of the XML parts of office packages: Word and OpenDocument paragraphs,
// spreadsheet shared strings and rows, slide texts, and the title and author of the
// document properties. Character references are decoded once, left to right.
#include "Tessaly/Documents/TextTable.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QIODevice;

namespace office {

// Decodes &amp; &lt; &gt; &quot; &apos; and numeric references (&#N; &#xH;) in one pass;
// anything else, and references to no valid character, stay as written.
QString decodeEntities(QStringView text);

// The first <dc:ELEMENT>…</dc:ELEMENT> of a properties part ("title", "creator"), decoded.
std::optional<QString> dublinCoreValue(const QString& part, QStringView element);

// One text per body paragraph (w:p) that holds something after trimming; runs joined
// without separator, a tab for w:tab and a line feed for w:br/w:cr. Paragraphs of text
// boxes come on their own; the fallback copy of alternate content is not read.
// `wellFormed`, when given, says whether the part read to its end as XML.
QStringList extractWordParagraphs(const QString& body, bool* wellFormed = nullptr);

// One text per text:p or text:h that holds something after trimming; text:s gives its
// spaces, text:tab a tab, text:line-break a line feed. Comments and tracked deletions
// are not read.
QStringList extractOpenDocumentParagraphs(const QString& body, bool* wellFormed = nullptr);

// The sheets of an OpenDocument spreadsheet's content part, each a list of rows: per row
// the texts of the cells that show something (a cell's paragraphs joined with line feeds),
// in order; repeated rows and cells repeat, up to `maxCells` cells in all. Rows without
// such cells are dropped, and so are sheets without rows.
QList<QList<QStringList>> extractOpenDocumentSheets(const QString& body, bool* wellFormed = nullptr,
                                                    qsizetype maxCells = 1000000);

// The slides of an OpenDocument presentation's content part in order, each the texts of
// its paragraphs as for text documents; speaker notes are not read.
QList<QStringList> extractOpenDocumentSlides(const QString& body, bool* wellFormed = nullptr);

// The date-time formats of a workbook's styles part: per cell style (the cell's "s"
// index), whether its number format shows a date, a time, or both, or a percentage.
struct CellDateFormat {
    bool date = false;
    bool time = false;
    bool seconds = false;
    int percentDecimals = -1;  // a percentage with that many decimals ("0%", "0.00%")
};
QList<CellDateFormat> parseCellDateFormats(const QString& styles);
// Whether the workbook part counts its dates from 1904.
bool usesDate1904(const QString& workbook);
// A date serial as the format shows it: "2027-01-01", "14:30", "2027-01-01 14:30:05", or
// a number as a percentage ("25%"); nothing for a value that is no serial or number.
std::optional<QString> formatDateSerial(QStringView value, const CellDateFormat& format, bool date1904);

// One entry per shared-string item (si): the texts of its runs joined, phonetic runs left out.
// `wellFormed` tells whether the whole part was read (the texts of a damaged one are not all).
QStringList parseSharedStrings(const QString& part, bool* wellFormed = nullptr);
// The same, read from the part's file a piece at a time, as one row of a table, item N
// its cell N: a large part is a few allocations.
TextTable parseSharedStringTable(QIODevice* part, bool* wellFormed = nullptr);

// The worksheet parts of a workbook in the order of its sheets, as package paths
// ("xl/worksheets/sheet2.xml"), from the workbook part and its relationships part
// (xl/_rels/workbook.xml.rels). Chart sheets and targets outside the package are left out.
QStringList workbookSheetParts(const QString& workbook, const QString& relationships);

// The worksheet's rows: per row the cells that carry a value, in order. A cell typed "s"
// shows its shared string, an inline-string cell its own text, a number whose cell style
// (`dateFormats`, by the "s" index) shows a date or time that date, any other its value.
// Rows without such cells are dropped. The reading stops when the rows' text would pass
// `maxSize`: the table is then `full()` and the part not read to its end.
TextTable parseSheetRows(const QString& sheet, const QStringList& sharedStrings,
                         const QList<CellDateFormat>& dateFormats = {}, bool date1904 = false,
                         bool* wellFormed = nullptr, qsizetype maxSize = TextTable::kLargestText);
// The same, read from the worksheet's file a piece at a time (a large sheet is never held
// whole, as bytes or as text), with the shared strings as parseSharedStringTable gives them.
TextTable parseSheetRows(QIODevice* sheet, const TextTable& sharedStrings,
                         const QList<CellDateFormat>& dateFormats = {}, bool date1904 = false,
                         bool* wellFormed = nullptr, qsizetype maxSize = TextTable::kLargestText);

// The texts of a slide's <a:t> elements, trimmed and decoded; empty ones left out.
QStringList extractSlideTexts(const QString& slide);

}  // namespace office
