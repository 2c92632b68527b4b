#pragma once
// Logging out, `systemctl --user stop` and Ctrl-C end a process with SIGTERM, SIGHUP or
// SIGINT. Their default action ends it at once, so nothing flushed on quit (the
// protected store's write cache, say) reaches the disk. This turns the first such signal
// into a normal end of the Qt event loop (aboutToQuit runs) that no window can refuse (a
// sheet that only its own buttons close, say): open sheets go with their windows,
// answering nothing. A second signal while quitting takes its default action.
namespace ts {

// Installs the handlers once per process; the QCoreApplication must exist.
void quitOnTerminationSignals();

}  // namespace ts
