#pragma once
// JSON strings written by hand-made fast paths, byte for byte as the compact QJsonDocument
// form writes them.
#include <QByteArray>
#include <QStringView>

namespace ts::json {

// Appends the text quoted and escaped as the compact QJsonDocument form writes it. False for
// text with a lone surrogate (`out` is then left as it was; callers fall back to the generic
// writer).
bool appendString(QByteArray& out, QStringView text);

// The most bytes writeString writes for a text of this many UTF-16 units (six for a
// "\u00XX" escape, at most three for any other unit, and the quotes).
constexpr qsizetype maxStringSize(qsizetype units) { return 6 * units + 2; }
// appendString into room made beforehand (maxStringSize of the text): the end of what was
// written, or nullptr for text with a lone surrogate.
char* writeString(char* to, QStringView text);

}  // namespace ts::json
