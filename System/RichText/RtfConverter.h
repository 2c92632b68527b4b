#pragma once
// Rich Text Format to plain text: the document's text with one line feed at each
// paragraph end (\par, \sect, \page, \line, each table cell), a tab at \tab, and no
// control words. \'hh bytes are read in the declared code page (\ansicpg,
// or a font's \fcharset/\cpg), \uN with its \ucN fallback skipped; font and colour
// tables, pictures, headers, footers, footnotes and other destinations are left out.
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace ts {

// Nothing when the data is no RTF document (it must open with "{\rtf").
std::optional<QString> rtfToPlainText(QByteArrayView rtf);

}  // namespace ts
