#include "System/Foundation/WorkerPool.h"

#include <QImage>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <atomic>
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

}  // namespace
