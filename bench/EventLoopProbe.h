#pragma once
// The benchmarks' UI-thread probe: a timer asking to run every 2 ms on the thread that
// starts it; the longest gap between its runs is the longest time that thread's event
// loop could not answer (as the application's own probe after its first paint measures).
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

class EventLoopProbe {
public:
    EventLoopProbe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer,
                         [this] { m_longest = std::max(m_longest, m_clock.restart()); });
    }
    void start() {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    // The longest gap so far, the one still open included.
    qint64 longest() const { return std::max(m_longest, m_clock.elapsed()); }
    void stop() {
        m_longest = longest();
        m_timer.stop();
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Each run's longest UI-thread event and its whole time, in milliseconds.
struct RunFigures {
    std::vector<qint64> gaps;
    std::vector<double> wholes;
};

// Runs `work` `runs` times, awaited on this thread's loop, under the probe.
inline RunFigures watchRuns(int runs, const std::function<QCoro::Task<void>()>& work) {
    RunFigures figures;
    EventLoopProbe probe;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        probe.start();
        QCoro::waitFor(work());
        // What the work's end queued on this thread runs before the probe stops.
        QCoreApplication::processEvents();
        probe.stop();
        figures.gaps.push_back(probe.longest());
        figures.wholes.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return figures;
}

}  // namespace bench
