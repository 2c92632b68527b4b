#pragma once
// The keyword grammar of voice commands: an ordered list of rules over the lower-cased,
// trimmed text; the first rule that matches gives the intent, and a text no rule matches
// is a quick capture of the whole text. Pure: reads no store, never fails.
//
// The same rules say how each command is spoken, so that speech is recognised against
// the commands (recognitionRules) rather than against all of English.
#include "Tessaly/Capture/VoiceCommandRecords.h"

#include <QHash>
#include <optional>

namespace voice_grammar {

using Parameters = QHash<QString, QString>;  // "content" or "amount"

struct ParsedCommand {
    VoiceIntent intent = VoiceIntent::quickCapture;
    Parameters parameters;
    QString trigger;  // the phrase of the rule that matched ("my calendar"); empty for a quick capture
    // The words said after the trigger of a command that takes free text ("buy milk" of
    // "add task buy milk"); empty for the others.
    QString freeText;
    // The command is about its free text (a task's title, a mood), so without it there is
    // nothing to do; "log water" needs none.
    bool needsFreeText = false;
};

ParsedCommand parseCommand(const QString& text);
// The first whole integer among the words, else a number word ("often" holds "ten"), else none.
std::optional<qint64> extractNumber(const QString& normalized);

// The text with each run of spelled-out whole numbers written in digits ("twelve" 12,
// "one hundred and fifty" 150, "twenty-five" 25), and "N dollars and M cents" as
// "N.MM dollars", so that an amount reader finds spoken amounts. Other words stay.
QString spelledNumbersAsDigits(const QString& text);

// The commands as they are spoken, as JSGF rule definitions: one rule per intent named
// after its raw value (<addTask>), <ask> for the ways of asking, and <dictation>, left
// for the recogniser to define, where a command takes free text.
const QString& recognitionRules();
// The rules of the spoken commands: every intent's but quick capture's.
QStringList spokenCommands();

}  // namespace voice_grammar
