#pragma once
// Work over a long range of items, split into runs done at once, a thread each.
#include <cstddef>
#include <functional>

namespace ts {

// How many runs of at least `leastPerRun` items `count` items make: one per processor this
// thread may run on at most, `mostRuns` at most, one at least.
unsigned runsFor(std::size_t count, std::size_t leastPerRun, unsigned mostRuns);

// Calls `work(run)` for every run in [0, runs) at once, run 0 on the calling thread, and
// returns when every call has.
void inRuns(unsigned runs, const std::function<void(unsigned run)>& work);

}  // namespace ts
