#include "System/Foundation/WorkerPool.h"

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QVariantAnimation>
#include <atomic>
#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// A tall translucent fill, which the painter splits over Qt's pool, still finishes while
// one of that pool's threads is held by other work: it does not wait for that work.
TEST(WorkerPool, TallFillsGoOnWhileOneOfQtsPoolThreadsIsBusy) {
    ts::keepQtsPoolSmall();
    QThreadPool& qtPool = *QThreadPool::globalInstance();
    QSemaphore held, release;
    qtPool.start([&] {
        held.release();
        release.acquire();
    });
    ASSERT_TRUE(held.tryAcquire(1, 5000));
    // Lets the held thread go after a while if the fill waits on it, so that a failure
    // ends instead of hanging.
    std::atomic<bool> letGo{false};
    QThread* watchdog = QThread::create([&] {
        if (!held.tryAcquire(1, 10000)) {
            letGo = true;
            release.release();
        }
    });
    watchdog->start();

    QImage image(64, 1000, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(0, 0, 0, 128));
    }
    const bool waited = letGo;
    held.release();  // the fill is over: the watchdog stands down
    watchdog->wait();
    delete watchdog;
    if (!letGo) release.release();
    qtPool.waitForDone();

    EXPECT_FALSE(waited) << "the fill waited for the busy thread";
    for (const int row : {0, 500, 999}) EXPECT_EQ(qGray(image.pixel(32, row)), 127) << row;
}

// With every thread of Qt's pool held by other work, a tall fill on a thread that does its
// own fills finishes without waiting for that work, where a fill split over the pool would.
// Every other thread gets Qt's own answer to whether it is one of the pool's.
TEST(WorkerPool, AThreadThatDoesItsOwnFillsDoesNotWaitForQtsPool) {
    ts::keepQtsPoolSmall();
    QThreadPool& qtPool = *QThreadPool::globalInstance();
    const int threads = qtPool.maxThreadCount();
    QSemaphore held, release, done;
    for (int i = 0; i < threads; ++i)
        qtPool.start([&] {
            held.release();
            release.acquire();
        });
    ASSERT_TRUE(held.tryAcquire(threads, 5000));

    std::atomic<bool> letGo{false}, waited{false};
    int gray = -1;
    QThread* filling = QThread::create([&] {
        ts::keepFillsOnThisThread();
        QImage image(64, 1000, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.fillRect(image.rect(), QColor(0, 0, 0, 128));
        }
        waited = letGo.load();
        gray = qGray(image.pixel(32, 999));
        done.release();
    });
    filling->start();
    // Lets the pool's threads go after a while if the fill waits on them, so that a failure
    // ends instead of hanging.
    if (!done.tryAcquire(1, 20000)) {
        letGo = true;
        release.release(threads);
        done.acquire();
    } else {
        release.release(threads);
    }
    filling->wait();
    delete filling;
    qtPool.waitForDone();
    EXPECT_FALSE(waited) << "the fill waited for Qt's pool";
    EXPECT_EQ(gray, 127);

    std::atomic<bool> poolThreadIsPools{false};
    qtPool.start([&] { poolThreadIsPools = qtPool.contains(QThread::currentThread()); });
    qtPool.waitForDone();
    EXPECT_TRUE(poolThreadIsPools);
    EXPECT_FALSE(qtPool.contains(QThread::currentThread()));
}

// A library opened on first use holds the dynamic loader's lock for the whole opening. A
// thread whose animation timers were made beforehand starts its first animation meanwhile
// without waiting for the opening to end.
TEST(WorkerPool, FirstAnimationOfAPreparedThreadDoesNotWaitForALibraryBeingOpened) {
    int signal[2], release[2];
    ASSERT_EQ(pipe(signal), 0);
    ASSERT_EQ(pipe(release), 0);
    qputenv("TS_HELD_OPEN_SIGNAL", QByteArray::number(signal[1]));
    qputenv("TS_HELD_OPEN_RELEASE", QByteArray::number(release[0]));

    QSemaphore prepared, go, done;
    std::atomic<bool> letGo{false}, waited{false};
    // A thread of its own, on which no animation has run yet.
    QThread* animating = QThread::create([&] {
        ts::makeAnimationTimers();
        prepared.release();
        go.acquire();
        QVariantAnimation animation;
        animation.setDuration(1000);
        animation.start();
        animation.stop();
        waited = letGo.load();
        done.release();
    });
    animating->start();
    ASSERT_TRUE(prepared.tryAcquire(1, 10000));

    void* handle = nullptr;
    QThread* opening = QThread::create([&] { handle = dlopen(TS_HELD_OPEN_MODULE, RTLD_NOW | RTLD_LOCAL); });
    opening->start();
    char byte = 0;
    ASSERT_EQ(read(signal[0], &byte, 1), 1);  // the opening now holds the loader's lock
    go.release();
    // Ends the opening after a while if the animation waits for it, so that a failure ends
    // instead of hanging.
    if (!done.tryAcquire(1, 20000)) {
        letGo = true;
        ASSERT_EQ(write(release[1], &byte, 1), 1);
        done.acquire();
    } else {
        ASSERT_EQ(write(release[1], &byte, 1), 1);
    }
    opening->wait();
    animating->wait();
    delete opening;
    delete animating;
    for (const int fd : {signal[0], signal[1], release[0], release[1]}) close(fd);
    qunsetenv("TS_HELD_OPEN_SIGNAL");
    qunsetenv("TS_HELD_OPEN_RELEASE");

    ASSERT_NE(handle, nullptr) << dlerror();
    dlclose(handle);
    EXPECT_FALSE(waited) << "the first animation waited for the library's opening";
}

}  // namespace
