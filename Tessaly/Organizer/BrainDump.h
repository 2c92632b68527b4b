#pragma once
// A brain dump read into quick-add entries: one per line, or several on a line joined by
// ";", bullets, ", then " or " and also ", list markers dropped.
#include "Tessaly/Organizer/ParsedInput.h"

namespace BrainDump {

// Entries read from a text, at most this many.
inline constexpr qsizetype entryLimit = 100;

// The item lines of the text, in text order.
QStringList lines(const QString& text);
// The first entryLimit item lines, each read with the quick-add parser at `now`.
QList<ParsedInput> entries(const QString& text, const QDateTime& now, const ParsedInput::Calendar& calendar = {});

}  // namespace BrainDump
