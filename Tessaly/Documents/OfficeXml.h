#pragma once
// Text out of the XML parts of office packages: Word and OpenDocument paragraphs,
// spreadsheet shared strings and rows, slide texts, and the title and author of the
// document properties. Character references are decoded once, left to right.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace office {

// Decodes &amp; &lt; &gt; &quot; &apos; and numeric references (&#N; &#xH;) in one pass;
// anything else, and references to no valid character, stay as written.
QString decodeEntities(QStringView text);

// The first <dc:ELEMENT>…</dc:ELEMENT> of a properties part ("title", "creator"), decoded.
std::optional<QString> dublinCoreValue(const QString& part, QStringView element);

// One text per body paragraph (w:p) that holds something after trimming; runs joined
// without separator, a tab for w:tab and a line feed for w:br/w:cr. Paragraphs of text
// boxes come on their own; the fallback copy of alternate content is not read.
QStringList extractWordParagraphs(const QString& body);

// One text per text:p or text:h that holds something after trimming; text:s gives its
// spaces, text:tab a tab, text:line-break a line feed. Comments and tracked deletions
// are not read.
QStringList extractOpenDocumentParagraphs(const QString& body);

// One entry per shared-string item (si): the texts of its runs joined, phonetic runs left out.
QStringList parseSharedStrings(const QString& part);

// The worksheet's rows: per row the cells that carry a value, in order. A cell typed "s"
// shows its shared string, an inline-string cell its own text, any other its value.
// Rows without such cells are dropped.
QList<QStringList> parseSheetRows(const QString& sheet, const QStringList& sharedStrings);

// The texts of a slide's <a:t> elements, trimmed and decoded; empty ones left out.
QStringList extractSlideTexts(const QString& slide);

}  // namespace office
