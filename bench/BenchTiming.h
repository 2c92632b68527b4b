#pragma once
// The benchmarks' timing helper: the mean time of one call over `iterations` calls.
#include <QElapsedTimer>

namespace bench {

template <typename F>
double millisPerCall(int iterations, F&& work) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < iterations; ++i) work();
    return static_cast<double>(clock.nsecsElapsed()) / iterations / 1e6;
}

}  // namespace bench
