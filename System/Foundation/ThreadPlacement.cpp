/*
 * Starts a thread whose affinity first leaves out one CPU; a latch holds the thread until that
 * mask is set, and it then restores the caller's full mask before running the work.
 */
#include "System/Foundation/ThreadPlacement.h"

#include <latch>
#include <memory>
#include <pthread.h>
#include <sched.h>

namespace ts {

std::jthread startAwayFromCpu(int cpu, std::function<void()> work) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // A number outside the set, such as the -1 sched_getcpu returns on failure, names no CPU to
    // avoid, so the thread starts unplaced.
    if (cpu < 0 || cpu >= CPU_SETSIZE || sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return std::jthread(std::move(work));
    cpu_set_t others = allowed;
    CPU_CLR(cpu, &others);
    if (CPU_COUNT(&others) == 0) return std::jthread(std::move(work));
    // The thread waits until it has been placed: its first wake-up then happens on one of
    // the others.
    auto placed = std::make_shared<std::latch>(1);
    std::jthread thread([placed, allowed, work = std::move(work)] {
        placed->wait();
        pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed);
        work();
    });
    pthread_setaffinity_np(thread.native_handle(), sizeof others, &others);
    placed->count_down();
    return thread;
}

std::jthread startAwayFromThisCpu(std::function<void()> work) {
    return startAwayFromCpu(sched_getcpu(), std::move(work));
}

}  // namespace ts
