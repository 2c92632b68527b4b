#pragma once
// Text helpers: user-perceived characters (grapheme clusters), Base64url, numbers.
#include <QByteArray>
#include <QString>
#include <optional>

namespace ts {

// Number of user-perceived characters ("N characters" in the design).
qsizetype graphemeCount(const QString& text);
// The same, always through the boundary finder (the reference for the quick path).
qsizetype graphemeCountByFinder(const QString& text);
// The quick path alone: nothing when a character needs the boundary finder.
std::optional<qsizetype> simpleGraphemeCount(QStringView text);
// The first `count` user-perceived characters of the text.
QString graphemePrefix(const QString& text, qsizetype count);
// The last `count` user-perceived characters of the text.
QString graphemeSuffix(const QString& text, qsizetype count);

// Number of words: the non-empty pieces of the text split at white space and line
// breaks (Unicode space separators, line and paragraph separators, tab, line feed,
// vertical tab, form feed, carriage return, next line).
qsizetype wordCount(QStringView text);

QByteArray base64UrlEncode(const QByteArray& data, bool padding = false);
// Accepts text with or without padding; nothing for characters outside the alphabet.
std::optional<QByteArray> base64UrlDecode(QByteArrayView text);

// Numbers read from text: the whole text must be the number; non-finite values refused.
std::optional<double> parseDouble(QStringView text);
std::optional<qint64> parseInteger(QStringView text);

// Bytes in Windows-1252: ISO Latin-1 with printable characters in 0x80-0x9F (the euro
// sign, dashes, curly quotes); unassigned bytes map to the control character of the same
// value.
QString fromWindows1252(QByteArrayView bytes);

// White space other than line breaks (spaces, tabs and the other space separators).
bool isSpaceNotLineBreak(QChar c);
// The text without such white space at either end (line breaks stay).
QString trimmedOfSpaces(const QString& text);

// Each word's first letter in upper case and the rest in lower case ("WORK" -> "Work");
// a word is a run of letters and digits.
QString capitalizedWords(const QString& text);

// The one cleaner of text from outside (voice, intents, AI replies, recognised text,
// feeds, calendars, mail, file names). Dropped: C0 and C1 controls with whole escape
// sequences (ESC or CSI with their parameters, control strings to their terminator),
// lone surrogates and format characters (direction marks, embeddings, overrides and
// isolates, zero-width space, BOM, soft hyphen, ...). Kept: the joiners U+200C and
// U+200D, variation selectors, emoji tags and the signs written before numbers.
//
// For a title or a file name: white space folded to single spaces and trimmed, at most
// `maxCharacters` user-perceived characters (a negative cap: none). A title that comes
// out empty is refused by its caller.
inline constexpr qsizetype kOutsideTitleCharacters = 200;
QString cleanOutsideText(QStringView text, qsizetype maxCharacters = kOutsideTitleCharacters);
// For text kept as it was written (notes, prompts, a calendar's texts): tabs and line
// breaks stay, a carriage return alone or before a line feed becomes a line feed, other
// white space is not folded; no cap unless one is given.
QString cleanOutsideTextAsWritten(QStringView text, qsizetype maxCharacters = -1);

// HTML's named and numeric character references decoded, as the HTML standard reads them
// in text (one pass: "&amp;lt;" ends as "&lt;").
QString decodeHTMLEntities(const QString& text);
// HTML reduced to plain lines: comments and nav, script, style and svg blocks dropped,
// breaks and block ends as new lines, each other tag a space, references decoded, white
// space folded in each line, empty lines left out. The one HTML stripper (feeds, pages,
// mail bodies).
QString stripHTMLToText(const QString& html);

}  // namespace ts
