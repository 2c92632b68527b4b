#include "System/Foundation/WorkerPool.h"

#include <QCoreApplication>

namespace ts {

QThreadPool& workerPool() {
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setObjectName(QStringLiteral("workers"));
        // Work still running finishes while the application object is alive.
        qAddPostRoutine([] { workerPool().waitForDone(); });
        return made;
    }();
    return *pool;
}

}  // namespace ts
