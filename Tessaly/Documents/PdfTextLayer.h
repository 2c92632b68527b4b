#pragma once
// The text layer of the PDFs the app writes with Qt: copying or searching a word gives it
// back as it was written.
#include <QByteArray>
#include <QFont>
#include <QString>

namespace documents {

// The font for text of a written PDF: ligatures and other shaping the script does not
// need are left out, so "office" is drawn, and copied, as six letters.
QFont pdfTextFont(QFont font);

// Qt names each glyph of a font's character map by the first character the font draws
// with it, so a font that draws 文 and the radical ⽂ with one glyph copies 文 as ⽂. In
// the written PDF's character maps, a character that is not in `written` but stands for
// one that is (its compatibility form, as 文 for ⽂) is put back as that character.
// Nothing moves: each stays four hex digits long.
QByteArray withTextAsWritten(QByteArray pdf, const QString& written);

}  // namespace documents
