#pragma once
// The pools the application's own background work runs on (store reads and writes, file
// parsing, font preparation). Qt's global pool is left to Qt: its fills, image conversions
// and smooth scaling on a thread that paints (the UI thread aside: keepFillsOnThisThread)
// split the image over that pool and wait for every piece, so a long read queued there
// would hold up a paint.
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <type_traits>

namespace ts {

QThreadPool& workerPool();
// One thread: files written through it are written in the order they were started.
QThreadPool& orderedWriter();

// Keeps Qt's global pool, which then holds only Qt's own pieces of work, to two threads.
// The raster painter splits any fill of more than about a hundred rows (a scroll bar's
// groove, a card's shadow side) into a piece for every thread of that pool and waits for
// all of them: waking eight threads costs more than the pieces save, about a third of such
// a fill. Two threads keep fills going while one is busy. Called once the application
// object exists.
void keepQtsPoolSmall();

// Has the calling thread do Qt's fills, image conversions and smooth scaling itself, rather
// than splitting each over Qt's global pool and waiting for every piece. For what a window
// paints the split costs far more than it saves: a scroll bar's paint takes 0.8 ms split
// and 0.08 ms done in place, the rest being the pool's threads woken and waited for. Qt
// splits only on a thread that is not one of that pool's own, and asks the pool; for this
// thread the pool now answers that it is. Other threads get Qt's own answer. For the UI
// thread, once.
void keepFillsOnThisThread();

// Makes the calling thread's animation timers now. Qt keeps them in storage of the thread's
// own, made by its first animation (a busy bar's, a style's fade), and making such storage
// takes the dynamic loader's lock. A worker holds that lock for the whole opening of a
// library loaded on first use (the PDF reader's, with the fifteen libraries it pulls in,
// takes 20-40 ms), so that first animation, painted on the UI thread, would wait for it.
// Needs the application object. On the UI thread, called as the main window is shown
// (whose layout makes them then in any case), before the stores' reads start.
void makeAnimationTimers();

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
