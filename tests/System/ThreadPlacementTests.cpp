#include "System/Foundation/ThreadPlacement.h"

#include <sched.h>
#include <gtest/gtest.h>

namespace {

struct Start {
    int cpu = -1;
    cpu_set_t affinity{};
};

Start startAway(int cpu) {
    Start start;
    ts::startAwayFromCpu(cpu, [&start] {
        start.cpu = sched_getcpu();
        sched_getaffinity(0, sizeof start.affinity, &start.affinity);
    }).join();
    return start;
}

// The thread starts on another CPU than the one named, then may go wherever its maker may;
// with no other CPU to go to (or none named) it simply runs.
TEST(ThreadPlacement, StartsOffTheNamedCpuThenMayGoAnywhereItsMakerMay) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
    ASSERT_GE(cpus.size(), 2u) << "the test needs two CPUs";

    for (const int cpu : cpus) {
        const Start start = startAway(cpu);
        EXPECT_NE(start.cpu, cpu);
        EXPECT_TRUE(CPU_ISSET(start.cpu, &allowed));
        EXPECT_TRUE(CPU_EQUAL(&start.affinity, &allowed));
    }
    const Start unnamed = startAway(-1);
    EXPECT_TRUE(CPU_EQUAL(&unnamed.affinity, &allowed));

    // Held to one CPU, the maker's threads stay there.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpus.front(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const Start held = startAway(cpus.front());
    sched_setaffinity(0, sizeof allowed, &allowed);
    EXPECT_EQ(held.cpu, cpus.front());
    EXPECT_TRUE(CPU_EQUAL(&held.affinity, &one));
}

}  // namespace
