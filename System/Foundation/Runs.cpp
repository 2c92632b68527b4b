#include "System/Foundation/Runs.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace ts {

unsigned runsFor(std::size_t count, std::size_t leastPerRun, unsigned mostRuns) {
    const std::size_t byCount = leastPerRun > 0 ? count / leastPerRun : count;
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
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
