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

// Called once the event loop has returned: what was due as it stopped (a timer, a
// worker's posted result) still runs, for at most budgetMs, so coroutines waiting on it
// reach their end and free their frames instead of being dropped mid-way.
void settleAfterQuit(int budgetMs = 300);

}  // namespace ts
