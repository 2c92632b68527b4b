#pragma once
// JSON strings written by hand-made fast paths, byte for byte as the compact QJsonDocument
// form writes them.
#include <QByteArray>
#include <QStringView>

namespace ts::json {

// Appends the text quoted and escaped as the compact QJsonDocument form writes it. False for
// text with a lone surrogate (`out` is then partly written; callers fall back to the generic
// writer).
bool appendString(QByteArray& out, QStringView text);

}  // namespace ts::json
