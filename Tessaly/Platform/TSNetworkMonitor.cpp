#include "Tessaly/Platform/TSNetworkMonitor.h"

#include <QNetworkInformation>

TSNetworkMonitor& TSNetworkMonitor::shared() {
    static TSNetworkMonitor* monitor = new TSNetworkMonitor(true);  // lives for the whole run
    return *monitor;
}

TSNetworkMonitor::TSNetworkMonitor(bool monitorSystem, QObject* parent) : QObject(parent) {
    if (monitorSystem) startMonitoring();
}

void TSNetworkMonitor::startMonitoring() {
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation* info = QNetworkInformation::instance();
    m_backend = true;
    const auto report = [this, info] {
        if (info->reachability() == QNetworkInformation::Reachability::Unknown) return;
        Path path;
        path.satisfied = info->reachability() != QNetworkInformation::Reachability::Disconnected;
        // The system names one medium per report.
        const auto medium = info->transportMedium();
        path.usesWifi = medium == QNetworkInformation::TransportMedium::WiFi;
        path.usesCellular = medium == QNetworkInformation::TransportMedium::Cellular;
        path.usesEthernet = medium == QNetworkInformation::TransportMedium::Ethernet;
        pathDidUpdate(path);
    };
    // Reports arrive on the main thread; `this` as context drops them once the monitor is gone.
    connect(info, &QNetworkInformation::reachabilityChanged, this, report);
    connect(info, &QNetworkInformation::transportMediumChanged, this, report);
    report();
}

void TSNetworkMonitor::pathDidUpdate(const Path& path) {
    m_connected = path.satisfied;
    if (path.usesWifi)
        m_connectionType = ConnectionType::wifi;
    else if (path.usesCellular)
        m_connectionType = ConnectionType::cellular;
    else if (path.usesEthernet)
        m_connectionType = ConnectionType::ethernet;
    else
        m_connectionType = ConnectionType::unknown;
    Q_EMIT changed();
}

#include "moc_TSNetworkMonitor.cpp"
