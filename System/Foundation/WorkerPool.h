#pragma once
// The pools the application's own background work runs on (store reads and writes, file
// parsing). Qt's global pool is left to Qt: its fills, image conversions and smooth
// scaling split the image over that pool and wait for every piece, so a long read queued
// there would hold up a paint.
#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <type_traits>

namespace ts {

QThreadPool& workerPool();
// One thread: files written through it are written in the order they were started.
QThreadPool& orderedWriter();

// Writes of one derived file (a widget's snapshot): each is handed to `run` at once, but a
// write handed in while an earlier one still waits to run replaces it, so a burst of
// changes writes the file once, with its newest content. Copies share the one slot.
class CoalescedWrite {
public:
    explicit CoalescedWrite(std::function<void(std::function<void()>)> run);
    void operator()(std::function<void()> work) const;

private:
    struct Slot {
        QMutex mutex;
        std::function<void()> waiting;
    };
    std::function<void(std::function<void()>)> m_run;
    std::shared_ptr<Slot> m_slot = std::make_shared<Slot>();
};

// Work that need not run ahead of the window's first frame: held by the gate the
// application sets until that frame is painted, when one is awaited; else run at once.
// Nothing runs once `context` is gone. Both on the main thread.
using FirstFrameGate = void (*)(const QObject* context, std::function<void()> work);
void setFirstFrameGate(FirstFrameGate gate);
void afterAwaitedFirstFrame(const QObject* context, std::function<void()> work);

// While held, the reads readOnWorker is asked for on the main thread wait, in the order
// they were asked for, until the hold is released. The application holds them from its
// start until the window's first frame: the cores are the window's then, and what they
// read is handed over only after that frame in any case. Both on the main thread.
void holdReads();
void releaseHeldReads();
// Runs `start` now, or on the release when reads are held.
void startRead(std::function<void()> start);

// Runs `read` on the worker pool and hands its result to `publish(*owner, result)` on the
// main thread, unless `owner` is gone by then: how the stores read without making the
// window wait. `read` touches nothing but what it was given. It is handed over through
// afterAwaitedFirstFrame: after the window's first frame rather than ahead of its paint.
template <typename Owner, typename Read, typename Publish>
void readOnWorker(Owner* owner, Read read, Publish publish) {
    startRead([self = QPointer<Owner>(owner), read = std::move(read), publish = std::move(publish)] {
        if (!self) return;
        workerPool().start([self, read, publish] {
            auto result = std::make_shared<std::invoke_result_t<const Read&>>(read());
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, result, publish] {
                    if (!self) return;
                    afterAwaitedFirstFrame(self, [self, result, publish] {
                        if (self) publish(*self, std::move(*result));
                    });
                },
                Qt::QueuedConnection);
        });
    });
}

// Hands `value` to the worker pool to be let go of there: freeing a large read (a sheet's
// half a million cells, an import's activities) takes longer than a frame. Whatever still
// shares its data keeps it.
template <typename T>
void releaseOnWorker(T value) {
    workerPool().start([held = std::make_shared<T>(std::move(value))]() mutable { held.reset(); });
}

}  // namespace ts
