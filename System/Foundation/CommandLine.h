#pragma once
// What a program's command line is answered with before Qt's windowing starts: the
// options that only print (help, the version, a bad option), which need no display, and
// whether a window system is there to start.
#include <QStringList>
#include <functional>

class QCommandLineParser;

namespace ts {

// `arguments` without the options Qt's GUI application takes for itself (-platform NAME,
// -reverse and the like), which a parser of the program's own options does not know.
QStringList withoutQtGuiOptions(const QStringList& arguments);

// Help, --help-all, the version and a bad option only print: they are answered here with
// a plain application object, no window system, and the process ends (through exit()).
// Returns when the command line asks for more. `describe` names the application and
// declares its options; `withoutOwn` leaves out arguments read elsewhere.
void answerPrintOnlyOptions(int argc, char** argv, const std::function<void(QCommandLineParser&)>& describe,
                            const std::function<QStringList(const QStringList&)>& withoutOwn = {});

// Whether Qt will start a window system, judged before it starts as Qt chooses: the
// -platform option, then QT_QPA_PLATFORM, and a display to connect to. False for the
// headless platforms (offscreen, minimal).
bool windowSystemExpected(int argc, char** argv);

}  // namespace ts
