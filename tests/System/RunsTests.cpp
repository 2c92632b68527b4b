#include "System/Foundation/Runs.h"

#include <sched.h>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

namespace {

std::vector<int> allowedCpus() {
    cpu_set_t allowed;
    EXPECT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
    return cpus;
}

// runsFor as a thread held to the first `held` of this thread's CPUs sees it.
unsigned runsOnCpus(const std::vector<int>& cpus, std::size_t held, std::size_t count, std::size_t leastPerRun,
                    unsigned mostRuns) {
    unsigned runs = 0;
    std::thread([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (std::size_t i = 0; i < held; ++i) CPU_SET(cpus[i], &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        runs = ts::runsFor(count, leastPerRun, mostRuns);
    }).join();
    return runs;
}

// A process held to some of the machine's processors (taskset, a container's CPU set) makes
// no more runs than it may run at once.
TEST(Runs, AreNoMoreThanTheProcessorsTheThreadMayRunOn) {
    const std::vector<int> cpus = allowedCpus();
    ASSERT_GE(cpus.size(), 2u) << "the test needs two CPUs";
    struct Case {
        std::size_t held, count, leastPerRun;
        unsigned mostRuns, expected;
    };
    const Case cases[] = {
        {1, 100000, 12500, 8, 1},  // one processor: one run, however long the list
        {2, 100000, 12500, 8, 2},  // two: two runs, not the eight the list would make
        {2, 20000, 12500, 8, 1},   // too few items for a second run
        {2, 100000, 12500, 1, 1},  // the caller's most
        {2, 0, 12500, 8, 1},       // nothing to do is still one run
        {2, 5, 0, 8, 2},           // no least per run: one item a run at most
    };
    for (const Case& c : cases)
        EXPECT_EQ(runsOnCpus(cpus, c.held, c.count, c.leastPerRun, c.mostRuns), c.expected)
            << c.held << " CPUs, " << c.count << " items of at least " << c.leastPerRun << " a run, at most "
            << c.mostRuns;
    // Unheld, every processor this thread has counts.
    EXPECT_EQ(ts::runsFor(1000000, 1, 1000), unsigned(cpus.size()));
}

}  // namespace
