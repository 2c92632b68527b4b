#pragma once
// Logging out, `systemctl --user stop` and Ctrl-C end a process with SIGTERM, SIGHUP or
// SIGINT. Their default action ends it at once, so nothing flushed on quit (the
// protected store's write cache, say) reaches the disk. This turns the first such signal
// into a normal end of the Qt event loop (aboutToQuit runs) that no window can refuse (a
// sheet that only its own buttons close, say): open sheets go with their windows,
// answering nothing. A second signal while quitting takes its default action.
#include <functional>

namespace ts {

// Installs the handlers once per process; the QCoreApplication must exist.
void quitOnTerminationSignals();

// What the first signal waits for before the loop ends: `wait` runs on the main thread
// and calls the function it is given once quitting may go on (say, once changes that
// wait for the keyring are written). The loop ends then, or `boundMs()` after the signal,
// whichever comes first. Without it the loop ends at once.
using TerminationWait = std::function<void(std::function<void()> proceed)>;
void setTerminationWait(TerminationWait wait, std::function<int()> boundMs);

// Called once the event loop has returned: what was due as it stopped (a timer, a
// worker's posted result) still runs, for at most budgetMs, so coroutines waiting on it
// reach their end and free their frames instead of being dropped mid-way.
void settleAfterQuit(int budgetMs = 300);

}  // namespace ts
