#include "System/Foundation/WorkerPool.h"

#include <QCoreApplication>
#include <QThread>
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

CoalescedWrite::CoalescedWrite(std::function<void(std::function<void()>)> run) : m_run(std::move(run)) {}

void CoalescedWrite::operator()(std::function<void()> work) const {
    {
        QMutexLocker lock(&m_slot->mutex);
        const bool queued = bool(m_slot->waiting);
        m_slot->waiting = std::move(work);
        if (queued) return;  // the write already queued runs the newest work
    }
    m_run([slot = m_slot] {
        std::function<void()> newest;
        {
            QMutexLocker lock(&slot->mutex);
            newest = std::exchange(slot->waiting, {});
        }
        if (newest) newest();
    });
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
