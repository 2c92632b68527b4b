#include "System/Foundation/WorkerPool.h"

#include <QCoreApplication>
#include <QVariantAnimation>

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

}  // namespace ts
