/*
 * Samples the process's resident memory on a timer and announces each sample through changed(),
 * whether or not the value moved. Memory warnings take a separate path that sets the flag and
 * emits the same signal.
 */
#include "Tessaly/Platform/TSMemoryMonitor.h"

#include "Tessaly/Platform/TSAppLogger.h"

#include <QFile>
#include <unistd.h>

TSMemoryMonitor::TSMemoryMonitor(QObject* parent) : QObject(parent) {
    connect(&m_timer, &QTimer::timeout, this, &TSMemoryMonitor::sample);
    m_timer.start(kSampleIntervalMSecs);
    // The timer first fires after a full interval, so this gives a value at once.
    sample();
}

// The second field counts: 2560 pages of 4096 bytes give 10. Missing, non-numeric or negative
// input gives 0.
double TSMemoryMonitor::residentMB(const QByteArray& statm, long pageSize) {
    // "size resident shared text lib data dt", in pages.
    const QList<QByteArray> fields = statm.simplified().split(' ');
    bool ok = false;
    const qint64 pages = fields.size() >= 2 ? fields[1].toLongLong(&ok) : 0;
    if (!ok || pages < 0 || pageSize <= 0) return 0;
    return static_cast<double>(pages) * static_cast<double>(pageSize) / (1024.0 * 1024.0);
}

void TSMemoryMonitor::sample() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    m_memoryUsageMB = statm.open(QIODevice::ReadOnly) ? residentMB(statm.readAll(), sysconf(_SC_PAGESIZE)) : 0;
    Q_EMIT changed();
}

void TSMemoryMonitor::handleMemoryWarning() {
    m_isMemoryWarning = true;
    TSAppLogger::shared().logWarning(QStringLiteral("Memory warning received"), TSAppLogger::Category::performance);
    Q_EMIT changed();
}

#include "moc_TSMemoryMonitor.cpp"
