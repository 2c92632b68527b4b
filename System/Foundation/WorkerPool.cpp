#include "System/Foundation/WorkerPool.h"

#include <QCoreApplication>
#include <QThread>
#include <QVariantAnimation>
#include <atomic>
#include <dlfcn.h>
#include <utility>
#include <vector>

namespace ts {

namespace {

// `waitAtExit` lets the work still running finish while the application object is alive.
QThreadPool* makePool(const QString& name, int threads, void (*waitAtExit)()) {
    auto* pool = new QThreadPool;
    pool->setObjectName(name);
    if (threads > 0) pool->setMaxThreadCount(threads);
    qAddPostRoutine(waitAtExit);
    return pool;
}

}  // namespace

QThreadPool& workerPool() {
    static QThreadPool* pool = makePool(QStringLiteral("workers"), 0, [] { workerPool().waitForDone(); });
    return *pool;
}

QThreadPool& orderedWriter() {
    static QThreadPool* pool = makePool(QStringLiteral("ordered writer"), 1, [] { orderedWriter().waitForDone(); });
    return *pool;
}

void keepQtsPoolSmall() { QThreadPool::globalInstance()->setMaxThreadCount(2); }

namespace {
std::atomic<const QThread*> fillingThread{nullptr};
}  // namespace

void keepFillsOnThisThread() { fillingThread.store(QThread::currentThread(), std::memory_order_relaxed); }

void makeAnimationTimers() {
    // Starting an animation makes both of the thread's timers; it never ticks.
    QVariantAnimation animation;
    animation.setDuration(1000);
    animation.start();
    animation.stop();
}

namespace {
FirstFrameGate firstFrameGate = nullptr;
}  // namespace

void setFirstFrameGate(FirstFrameGate gate) { firstFrameGate = gate; }

void afterAwaitedFirstFrame(const QObject* context, std::function<void()> work) {
    if (firstFrameGate)
        firstFrameGate(context, std::move(work));
    else
        work();
}

namespace {
bool readsHeld = false;
std::vector<std::function<void()>>& heldReads() {
    static std::vector<std::function<void()>> held;
    return held;
}
bool onMainThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}
}  // namespace

void holdReads() { readsHeld = true; }

void releaseHeldReads() {
    readsHeld = false;
    // A read started here may ask for another: that one starts at once.
    for (const auto& start : std::exchange(heldReads(), {})) start();
}

void startRead(std::function<void()> start) {
    // The flag is the main thread's: no other thread reads it.
    if (onMainThread() && readsHeld)
        heldReads().push_back(std::move(start));
    else
        start();
}

}  // namespace ts

// Qt asks its global pool whether the calling thread is one of its own before splitting a
// fill, a conversion or a scaling over it (only Qt's painting asks). This definition comes
// before Qt's in the program, so it answers first: yes for the thread that does its own
// fills, Qt's answer for every other.
bool QThreadPool::contains(const QThread* thread) const {
    if (thread && thread == ts::fillingThread.load(std::memory_order_relaxed) && this == QThreadPool::globalInstance())
        return true;
    using Contains = bool (*)(const QThreadPool*, const QThread*);
    static const auto qts = reinterpret_cast<Contains>(dlsym(RTLD_NEXT, "_ZNK11QThreadPool8containsEPK7QThread"));
    // Without Qt's answer, yes is the safe one: the work is then done in place, never split
    // and waited for by a thread of the pool itself.
    return qts ? qts(this, thread) : true;
}
