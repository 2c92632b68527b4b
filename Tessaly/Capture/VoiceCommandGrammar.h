#pragma once
// The keyword grammar of voice commands: an ordered list of rules over the lower-cased,
// trimmed text; the first rule that matches gives the intent, and a text no rule matches
// is a quick capture of the whole text. Pure: reads no store, never fails.
#include "Tessaly/Capture/VoiceCommandRecords.h"

#include <QHash>
#include <optional>

namespace voice_grammar {

using Parameters = QHash<QString, QString>;  // "content" or "amount"

struct ParsedCommand {
    VoiceIntent intent = VoiceIntent::quickCapture;
    Parameters parameters;
};

ParsedCommand parseCommand(const QString& text);
// The first whole integer among the words, else a number word ("often" holds "ten"), else none.
std::optional<qint64> extractNumber(const QString& normalized);

}  // namespace voice_grammar
