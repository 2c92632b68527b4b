#pragma once
// Threads the start makes while the UI thread is busy: the kernel may queue a new thread
// on the CPU of the thread that made it and only move it when balancing, milliseconds
// later, so the two take turns on one CPU while another idles.
#include <functional>
#include <thread>

namespace ts {

// Runs `work` on a new thread that starts on another CPU than `cpu`, when the calling
// thread may use one; from there the thread may go wherever the caller may.
std::jthread startAwayFromCpu(int cpu, std::function<void()> work);
// The same away from the CPU the calling thread is on.
std::jthread startAwayFromThisCpu(std::function<void()> work);

}  // namespace ts
