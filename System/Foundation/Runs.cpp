#include "System/Foundation/Runs.h"

#include <algorithm>
#include <sched.h>
#include <thread>
#include <vector>

namespace ts {

namespace {

// The processors this thread may run on: fewer than the machine's when the process is held
// to some of them (taskset, a container's CPU set).
unsigned usableProcessors() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        if (const int count = CPU_COUNT(&allowed); count > 0) return unsigned(count);
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

unsigned runsFor(std::size_t count, std::size_t leastPerRun, unsigned mostRuns) {
    const std::size_t byCount = leastPerRun > 0 ? count / leastPerRun : count;
    const std::size_t processors = usableProcessors();
    return unsigned(std::clamp<std::size_t>(std::min(byCount, processors), 1, std::max(1u, mostRuns)));
}

void inRuns(unsigned runs, const std::function<void(unsigned run)>& work) {
    std::vector<std::thread> helpers;
    helpers.reserve(runs > 0 ? runs - 1 : 0);
    for (unsigned run = 1; run < runs; ++run) helpers.emplace_back(work, run);
    if (runs > 0) work(0);
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace ts
