// The office reader's XML part readers on arbitrary text: Word and OpenDocument
// paragraphs, shared strings, sheet rows, slide texts and reference decoding.
#include "Tessaly/Documents/OfficeXml.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    office::extractWordParagraphs(text);
    office::extractOpenDocumentParagraphs(text);
    const QStringList shared = office::parseSharedStrings(text);
    office::parseSheetRows(text, shared);
    office::extractSlideTexts(text);
    office::decodeEntities(text);
    office::dublinCoreValue(text, u"title");
    return 0;
}
