#pragma once
// Steps of deferred work on the UI thread that give way to a pass of the event loop that
// is already busy: the loop answers input, timers and the paint between such steps rather
// than running several of them, and whatever else arrived, in one long pass.
#include <QObject>
#include <chrono>
#include <functional>

namespace ts::design {

// The processor time the UI thread may have spent in a pass of posted events before a
// step due in it waits for a later pass. Zero (the default) sets no bound: each step runs
// in the next pass, whatever came before it there.
void setQuietTurnBudget(std::chrono::microseconds budget);

// Runs the work in a later pass of the event loop: the next one, unless the UI thread had
// already worked longer than the budget in that pass when the work's turn came; then in a
// pass after it, at most four passes late. Nothing runs once the context is gone. For the
// UI thread.
void inQuietTurn(const QObject* context, std::function<void()> work);

}  // namespace ts::design
