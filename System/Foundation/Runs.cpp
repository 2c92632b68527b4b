#include "System/Foundation/Runs.h"

#include <QThread>
#include <algorithm>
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
    std::vector<std::thread> helpers;
    helpers.reserve(runs > 0 ? runs - 1 : 0);
    for (unsigned run = 1; run < runs; ++run) helpers.emplace_back(work, run);
    if (runs > 0) work(0);
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace ts
