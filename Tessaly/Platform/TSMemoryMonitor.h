#pragma once
// The application's memory use, sampled from /proc/self/statm, and a flag raised by a
// memory warning. Linux sends applications no memory warnings: the flag is raised only
// when handleMemoryWarning() is called (the lifecycle's memory-warning signal).
#include <QObject>
#include <QTimer>

class TSMemoryMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int kSampleIntervalMSecs = 5000;
    static constexpr int kDefaultWarningThresholdMB = 1024;

    explicit TSMemoryMonitor(QObject* parent = nullptr);

    double memoryUsageMB() const { return m_memoryUsageMB; }
    bool isMemoryWarning() const { return m_isMemoryWarning; }
    int warningThresholdMB() const { return m_warningThresholdMB; }

    // Reads the resident size now; 0 when it cannot be read.
    void sample();
    // Raises the flag and logs "Memory warning received" (performance).
    void handleMemoryWarning();

    // The resident size in MiB from the text of /proc/self/statm and the page size.
    static double residentMB(const QByteArray& statm, long pageSize);

Q_SIGNALS:
    void changed();

private:
    double m_memoryUsageMB = 0;
    bool m_isMemoryWarning = false;
    int m_warningThresholdMB = kDefaultWarningThresholdMB;
    QTimer m_timer;
};
