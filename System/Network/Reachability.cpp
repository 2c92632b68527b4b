/*
 * Loads Qt's network information on a thread of its own and turns what it says into small
 * snapshots for the rest of the program. The first call of shared() builds the monitor and starts
 * that thread, where a first report is made and later changes are listened for. publish() stores
 * each snapshot under the mutex and then emits it, so readers can poll or connect.
 */
#include "System/Network/Reachability.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkInformation>
#include <QThread>

namespace ts::network {

namespace {

// qAddPostRoutine() takes a plain function, which captures nothing, so the thread reaches it
// through this pointer.
QThread* readerThread = nullptr;

Reachability read(const QNetworkInformation& info) {
    Reachability r;
    // Anything but Disconnected counts as reachable, even a network without internet.
    r.reachable = info.reachability() != QNetworkInformation::Reachability::Disconnected;
    r.metered = info.isMetered();
    switch (info.transportMedium()) {
    case QNetworkInformation::TransportMedium::Unknown: r.medium = Reachability::Medium::unknown; break;
    case QNetworkInformation::TransportMedium::WiFi: r.medium = Reachability::Medium::wifi; break;
    case QNetworkInformation::TransportMedium::Cellular: r.medium = Reachability::Medium::cellular; break;
    case QNetworkInformation::TransportMedium::Ethernet: r.medium = Reachability::Medium::ethernet; break;
    default: r.medium = Reachability::Medium::other; break;
    }
    return r;
}

}  // namespace

ReachabilityMonitor& ReachabilityMonitor::shared() {
    static ReachabilityMonitor* monitor = new ReachabilityMonitor;
    return *monitor;
}

ReachabilityMonitor::ReachabilityMonitor() {
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("network reachability"));
    // The backend and its connections live on the thread; its reports go out from there.
    auto* reader = new QObject;
    reader->moveToThread(thread);
    connect(thread, &QThread::started, reader, [this, reader] {
        const bool loaded = QNetworkInformation::instance() ||
                            QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
        {
            // Set even when the load failed, and before the first report: hasTried() can be true
            // while current() is still empty.
            QMutexLocker lock(&m_lock);
            m_tried = true;
        }
        if (!loaded) return;
        QNetworkInformation* info = QNetworkInformation::instance();
        const auto report = [this, info] {
            // An unknown state is not published, so the last known snapshot stands.
            if (info->reachability() == QNetworkInformation::Reachability::Unknown) return;
            publish(read(*info));
        };
        connect(info, &QNetworkInformation::reachabilityChanged, reader, report);
        connect(info, &QNetworkInformation::isMeteredChanged, reader, report);
        connect(info, &QNetworkInformation::transportMediumChanged, reader, report);
        report();
    });
    readerThread = thread;
    // The thread ends with the application object, before the statics the backend uses
    // go; a backend still stuck on the bus does not hold up the end for long.
    qAddPostRoutine([] {
        readerThread->quit();
        readerThread->wait(QDeadlineTimer(2000));
    });
    thread->start();
}

std::optional<Reachability> ReachabilityMonitor::current() const {
    QMutexLocker lock(&m_lock);
    return m_current;
}

bool ReachabilityMonitor::hasTried() const {
    QMutexLocker lock(&m_lock);
    return m_tried;
}

void ReachabilityMonitor::publish(const Reachability& reachability) {
    {
        // The lock ends before the signal goes out: a directly connected slot that calls current()
        // would otherwise block on this non-recursive mutex.
        QMutexLocker lock(&m_lock);
        m_current = reachability;
    }
    Q_EMIT changed(reachability);
}

}  // namespace ts::network

#include "moc_Reachability.cpp"
