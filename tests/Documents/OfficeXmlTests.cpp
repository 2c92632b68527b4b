/*
 * Feeds short XML texts to the parsing functions behind the document reader and compares the
 * paragraphs, rows, strings and slides they return. Word, OpenDocument text and sheet cases put
 * their content into the templates below, which supply the root element and its namespaces.
 * Spreadsheet cases chain the functions as a workbook needs it: shared strings and cell formats
 * are parsed first and passed to parseSheetRows(), which looks cells up in them by index. A
 * wellFormed flag tells a part read to its end from one cut short, and size limits are tested at
 * their exact border.
 */
#include "Tessaly/Documents/OfficeXml.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// The content goes in at %1, inside a body with the w: and mc: prefixes declared. Without the
// declarations a parser that knows namespaces would stop at the first element.
const QString kWord = QStringLiteral(
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><w:body>%1</w:body></w:document>)");
const QString kOdt =
    QStringLiteral(R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
                   R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
                   R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
                   R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0">)"
                   R"(<office:body><office:text>%1</office:text></office:body></office:document-content>)");
// The spreadsheet namespace is the default one, so tests write plain <row> and <c>. A case further
// down uses a prefix instead.
const QString kSheet = QStringLiteral(
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>%1</sheetData></worksheet>)");

}  // namespace

TEST(OfficeXml, DecodesReferencesOnceLeftToRight) {
    const struct {
        QString in, out;
    } cases[] = {
        {"Q1 &amp; Q2", "Q1 & Q2"},
        {"&amp;lt;", "&lt;"},
        {"&lt;b&gt; &quot;x&quot; &apos;y&apos;", "<b> \"x\" 'y'"},
        {"caf&#233; &#xE9; &#X1F600;", QStringLiteral("café é \U0001F600")},
        {"&nbsp; &bogus; a & b &amp", "&nbsp; &bogus; a & b &amp"},
        {"&#0; &#xD800; &#x110000; &#; &#x; &#12a;", "&#0; &#xD800; &#x110000; &#; &#x; &#12a;"},
    };
    // One pass from left to right: "&amp;lt;" gives "&lt;", and the result is not looked at again,
    // or it would end as "<". A reference that can't be decoded stays as written: an unknown name,
    // a missing semicolon, no digits, a wrong digit as in 12a, zero, the surrogate D800, or a
    // value above 10FFFF.
    for (const auto& c : cases) EXPECT_EQ(office::decodeEntities(c.in), c.out) << c.in.toStdString();
    EXPECT_EQ(office::dublinCoreValue("<dc:title>Q1 &amp; Q2</dc:title><dc:creator></dc:creator>", u"title"),
              "Q1 & Q2");
    // An element that is there but empty gives an empty string, while a missing one gives nullopt,
    // so a caller can tell the two apart.
    EXPECT_EQ(office::dublinCoreValue("<dc:title>Q1 &amp; Q2</dc:title><dc:creator></dc:creator>", u"creator"), "");
    EXPECT_EQ(office::dublinCoreValue("<dc:subject>x</dc:subject>", u"title"), std::nullopt);
}

TEST(OfficeXml, WordParagraphs) {
    const QString body = kWord.arg(
        // two one-run paragraphs; runs of one paragraph joined and trimmed
        R"(<w:p><w:r><w:t>Hello</w:t></w:r></w:p><w:p><w:r><w:t>World</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:t>Hel</w:t></w:r><w:r><w:t xml:space="preserve">lo </w:t></w:r></w:p>)"
        // blank and empty paragraphs are dropped
        R"(<w:p><w:r><w:t xml:space="preserve">   </w:t></w:r></w:p><w:p/>)"
        // references decoded once
        R"(<w:p><w:r><w:t>Tom &amp; Jerry &amp;lt;3</w:t></w:r></w:p>)"
        // a tab and a break inside a paragraph; tab stops of its properties add nothing
        R"(<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs></w:pPr>)"
        R"(<w:r><w:t>left</w:t><w:tab/><w:t>right</w:t><w:br/><w:t>below</w:t></w:r></w:p>)"
        // a text box inside a paragraph comes on its own; its fallback copy is not read
        R"(<w:p><w:r><w:t>Outer</w:t></w:r><w:r><mc:AlternateContent><mc:Choice><w:txbxContent>)"
        R"(<w:p><w:r><w:t>In the box</w:t></w:r></w:p></w:txbxContent></mc:Choice><mc:Fallback>)"
        R"(<w:txbxContent><w:p><w:r><w:t>In the box</w:t></w:r></w:p></w:txbxContent></mc:Fallback>)"
        R"(</mc:AlternateContent></w:r></w:p>)"
        // table cells, deleted text and field codes
        R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
        R"(<w:p><w:r><w:delText>gone</w:delText><w:instrText>PAGE</w:instrText><w:t>kept</w:t></w:r></w:p>)");
    // A paragraph is added when it ends. The one in the text box ends before the one around it, so
    // "In the box" comes ahead of "Outer", and just once because the fallback is skipped. The tab
    // inside w:pPr is a tab stop, unlike the w:tab in the run, which becomes a tab character.
    EXPECT_EQ(office::extractWordParagraphs(body),
              QStringList({"Hello", "World", "Hello", "Tom & Jerry &lt;3", "left\tright\nbelow", "In the box", "Outer",
                           "Cell", "kept"}));
    // Text before a root element isn't XML, so the parse ends at once and gives an empty list, not
    // a partial one.
    EXPECT_TRUE(office::extractWordParagraphs("not xml <w:t>").isEmpty());
}

TEST(OfficeXml, OpenDocumentParagraphs) {
    const QString body =
        kOdt.arg(R"(<text:h text:outline-level="1">Heading</text:h><text:p>Hello</text:p><text:p>World</text:p>)"
                 R"(<text:p text:style-name="P1"/>)"
                 R"(<text:p>Hello <text:span text:style-name="T1">big</text:span> world</text:p>)"
                 R"(<text:p>a<text:s text:c="3"/>b<text:tab/>c<text:line-break/>d  &amp;   e</text:p>)"
                 R"(<text:p>Before<office:annotation><text:p>a comment</text:p></office:annotation> after</text:p>)"
                 R"(<text:p>Pic<draw:frame><svg:desc>not text</svg:desc><draw:text-box><text:p>Boxed</text:p>)"
                 R"(</draw:text-box></draw:frame></text:p>)"
                 R"(<text:list><text:list-item><text:p>Item</text:p></text:list-item></text:list>)");
    // White space in the XML collapses, so "d  &amp;   e" has single spaces, and wider gaps come
    // from text:s, whose count of 3 gives three spaces. A comment is left out without splitting
    // the paragraph around it. The image description isn't text either, and Boxed precedes Pic
    // because the inner paragraph ends first.
    EXPECT_EQ(office::extractOpenDocumentParagraphs(body),
              QStringList({"Heading", "Hello", "World", "Hello big world", "a   b\tc\nd & e", "Before after", "Boxed",
                           "Pic", "Item"}));
}

TEST(OfficeXml, SharedStringsOnePerItem) {
    const QString part = QStringLiteral(
        R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
        R"(<si><t>Name</t></si><si><r><rPr><b/></rPr><t>Bold</t></r><r><t xml:space="preserve"> text</t></r></si>)"
        R"(<si><t>東京</t><rPh sb="0" eb="2"><t>トウキョウ</t></rPh></si><si><t/></si><si><t>Q1 &amp; Q2</t></si></sst>)");
    // One entry for each <si>, whatever it holds, because cells refer to strings by position. The
    // two runs of the rich string join into one, the phonetic reading in rPh is left out, and the
    // empty item keeps its place; dropping it would move "Q1 & Q2" from index 4 to 3.
    EXPECT_EQ(office::parseSharedStrings(part), QStringList({"Name", "Bold text", "東京", "", "Q1 & Q2"}));
    // Kept as one table row, the items read alike, and cells index them as the list does.
    QByteArray bytes = part.toUtf8();
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    bool wellFormed = false;
    const TextTable table = office::parseSharedStringTable(&buffer, &wellFormed);
    EXPECT_TRUE(wellFormed);
    EXPECT_EQ(table.rows(), QList<QStringList>({{"Name", "Bold text", "東京", "", "Q1 & Q2"}}));
    // Five strings have the indexes 0 to 4. Index 4 gives the last one, index 3 gives the empty
    // string, which still takes a cell, and index 5 is out of range and shows as written.
    QByteArray sheet =
        kSheet.arg(R"(<row><c t="s"><v>4</v></c><c t="s"><v>3</v></c><c t="s"><v>5</v></c></row>)").toUtf8();
    QBuffer sheetBuffer(&sheet);
    ASSERT_TRUE(sheetBuffer.open(QIODevice::ReadOnly));
    EXPECT_EQ(office::parseSheetRows(&sheetBuffer, table).rows(), QList<QStringList>({{"Q1 & Q2", "", "5"}}));
    // A part cut short is not read to its end.
    QByteArray cut = bytes.left(bytes.size() - 30);
    QBuffer cutBuffer(&cut);
    ASSERT_TRUE(cutBuffer.open(QIODevice::ReadOnly));
    // The flag is still true from the call above, so this also shows that the function writes it
    // on failure. The 30 bytes taken away end the part inside the fifth item's opening tag, after
    // four complete items.
    office::parseSharedStringTable(&cutBuffer, &wellFormed);
    EXPECT_FALSE(wellFormed);
}

TEST(OfficeXml, SheetRows) {
    const QStringList shared{"Name", "Qty", "Pen"};
    const QString sheet = kSheet.arg(
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)"
        R"(<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2"><v>5</v></c></row>)"
        // numbers never index the shared strings; an index out of range stays as written
        R"(<row r="3"><c r="A3" t="n"><v>2</v></c><c r="B3"><v>3.5</v></c><c r="C3"><v>-1</v></c>)"
        R"(<c r="D3" t="s"><v>7</v></c></row>)"
        // cells without values leave no gap; a row of them is dropped
        R"(<row r="4"><c r="A4" s="1"/><c r="B4"/></row>)"
        R"(<row r="5"><c r="A5" t="inlineStr"><is><t>first</t></is></c><c r="C5" t="str"><f>A5</f><v>third</v></c></row>)"
        R"(<row r="6"><c r="A6" t="inlineStr"><is><r><t>rich </t></r><r><t>&amp; inline</t></r></is></c>)"
        R"(<c r="B6" t="b"><v>1</v></c></row>)");
    // Whether a value is an index depends on the cell's type alone: the 2 with t="n" stays 2,
    // although shared[2] is "Pen". The sheet's fourth row has no values and is missing here, and
    // the cell from C5 moves up to second place. A formula cell shows its stored value, not the
    // formula.
    const QList<QStringList> expected{
        {"Name", "Qty"}, {"Pen", "5"}, {"2", "3.5", "-1", "7"}, {"first", "third"}, {"rich & inline", "1"}};
    EXPECT_EQ(office::parseSheetRows(sheet, shared).rows(), expected);
    // Prefixed element names read alike.
    EXPECT_EQ(office::parseSheetRows(R"(<x:worksheet xmlns:x="urn:x"><x:sheetData><x:row><x:c t="s"><x:v>1</x:v></x:c>)"
                                     R"(</x:row></x:sheetData></x:worksheet>)",
                                     shared)
                  .rows(),
              QList<QStringList>({{"Qty"}}));
}

TEST(OfficeXml, SheetRowsAsOneText) {
    // Cells holding tabs and line feeds read back as they were; the row texts are the
    // cells joined with tabs, and the table's text is the rows each ended by a line feed.
    const QString sheet = kSheet.arg(
        R"(<row><c t="inlineStr"><is><t>a&#9;b</t></is></c><c t="s"><v>0</v></c></row>)"
        // a row left open by a row that starts inside it is not read
        R"(<row><c><v>9</v></c><row><c><v>1</v></c><c t="inlineStr"><is><t>x&#10;y</t></is></c></row></row>)");
    bool wellFormed = false;
    // The arguments after the shared strings are the date formats, the 1904 switch and the flag
    // for a sheet read to its end; a size limit can follow, as below.
    const TextTable table = office::parseSheetRows(sheet, {"two\nlines"}, {}, false, &wellFormed);
    EXPECT_TRUE(wellFormed);
    EXPECT_FALSE(table.full());
    // When the inner row starts, the open one is given up with the 9 it had collected, so two rows
    // remain and not three.
    EXPECT_EQ(table.rows(), QList<QStringList>({{"a\tb", "two\nlines"}, {"1", "x\ny"}}));
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.rowText(0).toString(), "a\tb\ttwo\nlines");
    EXPECT_EQ(table.cell(1, 1).toString(), "x\ny");
    // A column past the end of a row gives an empty text. Rows can differ in length, so callers
    // may ask for it.
    EXPECT_TRUE(table.cell(1, 2).isEmpty());
    EXPECT_EQ(table.text(), "a\tb\ttwo\nlines\n1\tx\ny\n");
    // A table built from its own rows is equal to it, so tabs and line feeds inside cells survive
    // the way out and back.
    EXPECT_EQ(TextTable(table.rows()), table);

    // A sheet whose text passes the size stops there: full, and not read to its end.
    const QString rows = kSheet.arg(QString(R"(<row><c><v>12345</v></c><c><v>6</v></c></row>)").repeated(10));
    const TextTable whole = office::parseSheetRows(rows, {}, {}, false, &wellFormed, 80);
    EXPECT_TRUE(wellFormed);
    // Each row is "12345", a tab, "6" and a line feed, 5 + 1 + 1 + 1 = 8 characters, so ten rows
    // take 80. A limit of 80 is just enough, and 79 stops the read before its end. Separators
    // count against the limit as well as the cell texts.
    EXPECT_EQ(whole.text().size(), 80);
    EXPECT_EQ(whole.rowCount(), 10);
    const TextTable cut = office::parseSheetRows(rows, {}, {}, false, &wellFormed, 79);
    EXPECT_FALSE(wellFormed);
    EXPECT_TRUE(cut.full());
    // The same border for a table built from rows: three rows of 8 characters need 24.
    EXPECT_TRUE(TextTable(QList<QStringList>(3, {"12345", "6"}), 23).full());
    EXPECT_FALSE(TextTable(QList<QStringList>(3, {"12345", "6"}), 24).full());
}

TEST(OfficeXml, SpreadsheetDates) {
    const QString styles = R"(<styleSheet><numFmts count="3">)"
                           R"(<numFmt numFmtId="164" formatCode="yyyy\-mm\-dd"/>)"
                           R"(<numFmt numFmtId="165" formatCode="[h]:mm:ss"/>)"
                           R"(<numFmt numFmtId="166" formatCode="&quot;Day &quot;0.00"/></numFmts>)"
                           R"(<cellStyleXfs><xf numFmtId="14"/></cellStyleXfs>)"
                           R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="22"/>)"
                           R"(<xf numFmtId="165"/><xf numFmtId="166"/><xf numFmtId="20"/></cellXfs></styleSheet>)";
    const QList<office::CellDateFormat> formats = office::parseCellDateFormats(styles);
    // A cell's s attribute is a position in cellXfs, so the list has to match it one to one,
    // formats that are no dates included. The single entry of cellStyleXfs would make it 8 and
    // shift each lookup by one.
    ASSERT_EQ(formats.size(), 7);  // the cell formats only, not the style formats
    const QString sheet = kSheet.arg(
        R"(<row><c s="1"><v>46388</v></c><c s="2"><v>46388</v></c><c s="3"><v>46388.6045138889</v></c>)"
        R"(<c s="4"><v>0.25</v></c><c s="6"><v>0.5</v></c></row>)"
        // a plain number, a number format with quoted text, a string and an error in date styles
        R"(<row><c><v>46388</v></c><c s="5"><v>46388</v></c><c s="1" t="s"><v>0</v></c><c s="1" t="e"><v>#N/A</v></c>)"
        R"(<c s="9"><v>46388</v></c></row>)"
        // the serials around the 1900 leap day that never was
        R"(<row><c s="1"><v>59</v></c><c s="1"><v>61</v></c><c s="1"><v>1</v></c><c s="1"><v>-3</v></c></row>)");
    // Day 46388 is 2027-01-01, and the fraction 0.6045138889 is 14:30:30, shown to the minute.
    // "Day " is quoted text in style 5, so its letters don't make it a date. Style 9 doesn't exist
    // and counts as plain. Serial 59 is 28 February 1900 and 61 is 1 March, since 60 stands for a
    // 29 February that didn't exist. A negative number has no date and stays a number.
    const QList<QStringList> expected{
        {"2027-01-01", "2027-01-01", "2027-01-01 14:30", "06:00:00", "12:00"},
        {"46388", "46388", "text", "#N/A", "46388"},
        {"1900-02-28", "1900-03-01", "1900-01-01", "-3"},
    };
    EXPECT_EQ(office::parseSheetRows(sheet, {"text"}, formats).rows(), expected);
    // Workbooks that count from 1904.
    EXPECT_TRUE(office::usesDate1904(R"(<workbook><workbookPr date1904="1"/></workbook>)"));
    EXPECT_FALSE(office::usesDate1904(R"(<workbook><workbookPr/></workbook>)"));
    // Day 0 is the first day in this system. The same style on a workbook that counts from 1900
    // would give another date, so the switch has to reach parseSheetRows().
    EXPECT_EQ(office::parseSheetRows(kSheet.arg(R"(<row><c s="1"><v>0</v></c></row>)"), {}, formats, true).rows(),
              QList<QStringList>({{"1904-01-01"}}));
}

// The sheets in the workbook's order, whatever their parts are called, by paths relative
// to the workbook or to the package; chart sheets, links out of the package and names
// that climb out of it are no sheets.
TEST(OfficeXml, WorkbookSheetsInOrder) {
    const QString workbook =
        R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
        R"(<sheet name="B" sheetId="2" r:id="rId7"/><sheet name="A" sheetId="1" r:id="rId3"/>)"
        R"(<sheet name="Chart" sheetId="3" r:id="rId4"/><sheet name="Out" sheetId="4" r:id="rId5"/>)"
        R"(<sheet name="Up" sheetId="5" r:id="rId6"/><sheet name="None" sheetId="6" r:id="rId9"/>)"
        R"(<sheet name="Again" sheetId="7" r:id="rId3"/></sheets></workbook>)";
    const QString ws = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
    const QString relationships =
        QStringLiteral(
            "<Relationships>"
            R"(<Relationship Id="rId3" Type="%1" Target="worksheets/sheet1.xml"/>)"
            R"(<Relationship Id="rId7" Type="%1" Target="/xl/worksheets/zweites.xml"/>)"
            R"(<Relationship Id="rId4" Type="%2" Target="chartsheets/sheet1.xml"/>)"
            R"(<Relationship Id="rId5" Type="%1" Target="http://example.org/x.xml" TargetMode="External"/>)"
            R"(<Relationship Id="rId6" Type="%1" Target="../../etc/passwd"/>)"
            "</Relationships>")
            .arg(ws, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet");
    // B comes first as the workbook lists it first, though its id is the higher one. The target
    // with a leading slash starts at the package's root, and the other one is taken from the
    // workbook's folder, which adds "xl/". rId9 has no relationship, and the second sheet with
    // rId3 names a part that is already listed, so neither adds an entry.
    EXPECT_EQ(office::workbookSheetParts(workbook, relationships),
              QStringList({"xl/worksheets/zweites.xml", "xl/worksheets/sheet1.xml"}));
    // Relationships that can't be parsed give no parts at all, instead of guessed names.
    EXPECT_TRUE(office::workbookSheetParts(workbook, "<Relationships").isEmpty());

    // Percentages show as their formats say, built in or written out.
    const QString styles = R"(<styleSheet><numFmts><numFmt numFmtId="170" formatCode="0.0%;[Red]\-0.0%"/>)"
                           R"(<numFmt numFmtId="171" formatCode="&quot;%&quot;0.00"/></numFmts>)"
                           R"(<cellXfs><xf numFmtId="9"/><xf numFmtId="10"/><xf numFmtId="170"/><xf numFmtId="171"/>)"
                           R"(</cellXfs></styleSheet>)";
    const QString sheet = kSheet.arg(R"(<row><c s="0"><v>0.25</v></c><c s="1"><v>0.125</v></c>)"
                                     R"(<c s="2"><v>-0.0512</v></c><c s="3"><v>0.5</v></c><c s="0" t="s"><v>0</v></c>)"
                                     "</row>");
    // The format sets the decimals: 0.125 becomes 12.50% and -0.0512 becomes -5.1%, with one minus
    // sign although the format writes its own for negative numbers. A percent sign in quotes is
    // plain text, so 0.5 isn't multiplied by 100. The last cell is a shared string that merely
    // looks like a percentage.
    EXPECT_EQ(office::parseSheetRows(sheet, {"25%"}, office::parseCellDateFormats(styles)).rows(),
              QList<QStringList>({{"25%", "12.50%", "-5.1%", "0.5", "25%"}}));
}

TEST(OfficeXml, OpenDocumentSheetsAndSlides) {
    const QString ns = R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
                       R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
                       R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
                       R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
                       R"(xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0")";
    // The repeated rows and columns without content stand for 1048000 x 1024 cells, over a
    // billion, so they have to be passed over and not unfolded. Repeats that do have content are
    // written out as often as they say.
    const QString sheets =
        QStringLiteral("<office:document-content %1><office:body><office:spreadsheet>").arg(ns) +
        R"(<table:table table:name="A"><table:table-row>)"
        R"(<table:table-cell><text:p>one</text:p><text:p>two  lines</text:p></table:table-cell>)"
        R"(<table:table-cell table:number-columns-repeated="1000"/>)"
        R"(<table:table-cell table:number-columns-repeated="2"><text:p>x</text:p></table:table-cell>)"
        R"(<table:covered-table-cell/></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="1048000"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="2"><table:table-cell><text:p>again</text:p></table:table-cell></table:table-row>)"
        R"(</table:table><table:table table:name="Empty"/>)"
        R"(<table:table table:name="B"><table:table-row><table:table-cell><text:p>B1)"
        R"(<office:annotation><text:p>comment</text:p></office:annotation></text:p></table:table-cell></table:table-row></table:table>)"
        R"(</office:spreadsheet></office:body></office:document-content>)";
    bool wellFormed = false;
    // Paragraphs of one cell are joined with a line feed. The sheet without content has no entry,
    // and the comment in B1 isn't part of the cell. With the cap of 2 used below, the first row
    // ends after its first x, and neither the later rows nor sheet B follow.
    const QList<QList<QStringList>> expected{{{"one\ntwo lines", "x", "x"}, {"again"}, {"again"}}, {{"B1"}}};
    EXPECT_EQ(office::extractOpenDocumentSheets(sheets, &wellFormed), expected);
    EXPECT_TRUE(wellFormed);
    // Repeated cells stop at the cap.
    EXPECT_EQ(office::extractOpenDocumentSheets(sheets, nullptr, 2),
              QList<QList<QStringList>>({{{"one\ntwo lines", "x"}}}));
    // The last 40 characters are exactly the closing tags of body and document-content, 14 + 26.
    // All sheets are complete by then, and the document still has to count as cut short.
    office::extractOpenDocumentSheets(sheets.chopped(40), &wellFormed);
    EXPECT_FALSE(wellFormed);

    const QString slides =
        QStringLiteral("<office:document-content %1><office:body><office:presentation>").arg(ns) +
        R"(<draw:page><draw:frame><draw:text-box><text:p>Title</text:p><text:list><text:list-item>)"
        R"(<text:p>Point<text:tab/>one</text:p></text:list-item></text:list></draw:text-box></draw:frame>)"
        R"(<presentation:notes><draw:frame><draw:text-box><text:p>speaker notes</text:p></draw:text-box></draw:frame>)"
        R"(</presentation:notes></draw:page><draw:page/><draw:page><draw:frame><draw:text-box><text:h>Last</text:h>)"
        R"(</draw:text-box></draw:frame></draw:page></office:presentation></office:body></office:document-content>)";
    // The empty slide keeps its place as an empty list, or the third slide would be numbered as
    // the second. The speaker notes lie inside the first page element but are left out.
    EXPECT_EQ(office::extractOpenDocumentSlides(slides, &wellFormed),
              QList<QStringList>({{"Title", "Point\tone"}, {}, {"Last"}}));
    EXPECT_TRUE(wellFormed);
}

TEST(OfficeXml, SlideTexts) {
    // Works by text run and not by paragraph: Body and "A & B" belong to one paragraph and come
    // out as two entries. Each text is trimmed, a blank one is dropped, and the run whose a:t has
    // an attribute is not among the results.
    EXPECT_EQ(
        office::extractSlideTexts(R"(<p:sld><a:p><a:r><a:t>Title</a:t></a:r></a:p><a:p><a:r><a:t>  Body  </a:t></a:r>)"
                                  R"(<a:r><a:t>   </a:t></a:r><a:r><a:t xml:space="preserve">attributes</a:t></a:r>)"
                                  R"(<a:r><a:t>A &amp; B</a:t></a:r></a:p></p:sld>)"),
        QStringList({"Title", "Body", "A & B"}));
}
