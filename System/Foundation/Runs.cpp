#include "System/Foundation/Runs.h"

#include <QThread>
#include <algorithm>
#include <latch>
#include <thread>
#include <vector>

namespace ts {

unsigned runsFor(std::size_t count, std::size_t leastPerRun, unsigned mostRuns) {
    const std::size_t byCount = leastPerRun > 0 ? count / leastPerRun : count;
    // The processors this thread may run on, fewer than the machine's when the process is
    // held to some of them (taskset, a container's CPU set).
    const std::size_t processors = std::size_t(std::max(1, QThread::idealThreadCount()));
    return unsigned(std::clamp<std::size_t>(std::min(byCount, processors), 1, std::max(1u, mostRuns)));
}

void inRuns(unsigned runs, const std::function<void(unsigned run)>& work) {
    // Every helper is started before any begins its run: a run asks for its memory under
    // the address space's lock, and the next helper's stack, mapped under that lock, would
    // wait for it (seven helpers took 5 ms to start rather than half a millisecond).
    std::latch started(1);
    std::vector<std::thread> helpers;
    helpers.reserve(runs > 0 ? runs - 1 : 0);
    for (unsigned run = 1; run < runs; ++run)
        helpers.emplace_back([&started, &work, run] {
            started.wait();
            work(run);
        });
    started.count_down();
    if (runs > 0) work(0);
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace ts
