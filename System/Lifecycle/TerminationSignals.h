#pragma once
// Logging out, `systemctl --user stop` and Ctrl-C end a process with SIGTERM, SIGHUP or
// SIGINT. Their default action ends it at once, so nothing flushed on quit (the
// protected store's write cache, say) reaches the disk. This turns the first such signal
// into a normal quit of the Qt event loop (aboutToQuit runs); a second one while quitting
// takes its default action.
namespace ts {

// Installs the handlers once per process; the QCoreApplication must exist.
void quitOnTerminationSignals();

}  // namespace ts
