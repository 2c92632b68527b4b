#include "System/Foundation/WorkerPool.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

// A writer that runs what it is handed only when the test says: the disk is slow.
TEST(CoalescedWrite, ABurstWritesItsNewestContentOnce) {
    QList<std::function<void()>> queue;
    const ts::CoalescedWrite write([&](std::function<void()> job) { queue.append(std::move(job)); });
    QStringList written;
    write([&] { written << QStringLiteral("first"); });
    write([&] { written << QStringLiteral("second"); });
    const ts::CoalescedWrite copy = write;  // copies share the waiting write
    copy([&] { written << QStringLiteral("third"); });
    ASSERT_EQ(queue.size(), 1) << "one write is queued for the burst";
    queue.takeFirst()();
    EXPECT_EQ(written, QStringList{QStringLiteral("third")});

    // After it ran, the next change is written again; one that comes while that write
    // runs gets a write of its own.
    write([&] {
        written << QStringLiteral("fourth");
        write([&] { written << QStringLiteral("fifth"); });
    });
    ASSERT_EQ(queue.size(), 1);
    queue.takeFirst()();
    ASSERT_EQ(queue.size(), 1);
    queue.takeFirst()();
    EXPECT_EQ(written, (QStringList{QStringLiteral("third"), QStringLiteral("fourth"), QStringLiteral("fifth")}));

    const ts::CoalescedWrite other([&](std::function<void()> job) { queue.append(std::move(job)); });
    other([] {});
    write([] {});
    EXPECT_EQ(queue.size(), 2) << "each file has its own slot";
}
