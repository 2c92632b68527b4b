// The program: a command that shows no window, or the start of Tessaly's window, step by
// step (Tessaly/App/Screens/LaunchSequence.h).
#include "Tessaly/App/Screens/LaunchSequence.h"

int main(int argc, char** argv) {
    // --ask, intent and --notifier run to their end without a window of their own.
    if (const auto code = ts::app::runCommandWithoutWindow(argc, argv)) return *code;

    ts::app::LaunchSequence launch(argc, argv);
    launch.answerPrintOnlyOptions();
    launch.startQt();
    if (const auto code = launch.readCommandLine()) return *code;
    if (const auto code = launch.claimSingleInstance()) return *code;
    launch.buildApplicationAndWindow();
    launch.startWhatWaitsForTheFirstFrame();
    launch.showWindow();
    return launch.exec();
}
