#pragma once
// `tessaly --ask "…"`: one request through the AI engine from the command line, with no
// window. The answer text goes to standard output followed by a line naming the route
// (provider and model); exit code 0. When the engine cannot answer, its message for the
// user goes to standard error and the exit code is 1 (2 for a malformed command line).

#include <QString>
#include <cstdio>

// Writes the text as UTF-8 and flushes (the command-line commands' output).
void writeCommandOutput(FILE* stream, const QString& text);

// Whether the command line asks for this command (an "--ask" or "--ask=…" argument).
bool isAskCommand(int argc, char** argv);

// Runs the command; creates its own QCoreApplication when none exists.
int runAskCommand(int argc, char** argv);
