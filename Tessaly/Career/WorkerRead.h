#pragma once
// Reads on a worker and hands the result to the store on the main thread, unless the
// store is gone by then: how the application's stores read without making the window wait.
#include "System/Foundation/WorkerPool.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <memory>
#include <type_traits>

template <typename Store, typename Read, typename Publish>
void readOnWorker(Store* store, Read read, Publish publish) {
    ts::workerPool().start([self = QPointer<Store>(store), read = std::move(read), publish = std::move(publish)] {
        auto result = std::make_shared<std::invoke_result_t<const Read&>>(read());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, result, publish] {
                if (self) publish(*self, std::move(*result));
            },
            Qt::QueuedConnection);
    });
}
