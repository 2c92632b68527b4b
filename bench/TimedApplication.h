#pragma once
// The benches' application that times every event the UI thread's event loop hands out
// (the outermost dispatch only), the repaint included. Events of worker threads pass
// through notify() too, on their own threads: they are not the window's, and are left
// untimed.
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <functional>

namespace bench {

inline double threadCpuMs() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = threadCpuMs();
        const int type = event->type();
        // Before the event: it may delete its receiver.
        const char* receiverClass = receiver ? receiver->metaObject()->className() : "";
        const bool handled = QApplication::notify(receiver, event);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        --m_depth;
        if (trace && ms > 8) {
            // The monotonic clock, as `perf record -k CLOCK_MONOTONIC` stamps its samples.
            timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(stderr, "slow event: ended at %.6f, %.1f ms (thread CPU %.1f ms), type %d, receiver %s\n",
                         double(now.tv_sec) + double(now.tv_nsec) / 1e9, ms, threadCpuMs() - cpuBefore, type,
                         receiverClass);
        }
        if (ms > longest) {
            longest = ms;
            longestType = type;
            longestReceiver = receiverClass;
        }
        return handled;
    }
    bool trace = false;
    double longest = 0;
    int longestType = 0;
    QByteArray longestReceiver;

private:
    int m_depth = 0;
};

inline TimedApplication* timed() { return static_cast<TimedApplication*>(QCoreApplication::instance()); }

// The longest event while `action` runs from the event loop and for `msecs` after it.
inline double longestEvent(const std::function<void()>& action, int msecs) {
    QApplication::processEvents();
    timed()->longest = 0;
    QTimer::singleShot(0, action);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < msecs) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return timed()->longest;
}

}  // namespace bench
