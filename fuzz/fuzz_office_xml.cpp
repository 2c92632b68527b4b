// The office reader's XML part readers on arbitrary text: Word and OpenDocument
// paragraphs, OpenDocument sheets and slides, shared strings, sheet rows with their date
// formats, a workbook's sheet parts, slide texts and reference decoding. Repeated cells
// never pass their cap, and no sheet part climbs out of the package.
#include "Tessaly/Documents/OfficeXml.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    office::extractWordParagraphs(text);
    office::extractOpenDocumentParagraphs(text);
    const QStringList shared = office::parseSharedStrings(text);
    const QList<office::CellDateFormat> formats = office::parseCellDateFormats(text);
    office::parseSheetRows(text, shared, formats, office::usesDate1904(text));
    qsizetype cells = 0;
    for (const auto& sheet : office::extractOpenDocumentSheets(text, nullptr, 1000))
        for (const QStringList& row : sheet) cells += row.size();
    if (cells > 1000 + 1000) std::abort();  // a row's own cells may finish past the cap once
    for (const QString& part : office::workbookSheetParts(text, text))
        if (part.startsWith(u'/') || part.startsWith(QLatin1String(".."))) std::abort();
    office::extractOpenDocumentSlides(text);
    for (const office::CellDateFormat& format : formats) office::formatDateSerial(text.left(40), format, false);
    office::extractSlideTexts(text);
    office::decodeEntities(text);
    office::dublinCoreValue(text, u"title");
    return 0;
}
