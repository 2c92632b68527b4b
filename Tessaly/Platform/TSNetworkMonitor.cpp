/*
 * Turns the system's reachability reports into a connected flag and one connection type. Live
 * reports and the state read at start pass through the same conversion into pathDidUpdate(), which
 * tests can call directly, and each one emits changed().
 */
#include "Tessaly/Platform/TSNetworkMonitor.h"

#include "System/Network/Reachability.h"

TSNetworkMonitor& TSNetworkMonitor::shared() {
    static TSNetworkMonitor* monitor = new TSNetworkMonitor(true);  // lives for the whole run
    return *monitor;
}

TSNetworkMonitor::TSNetworkMonitor(bool monitorSystem, QObject* parent) : QObject(parent) {
    if (monitorSystem) startMonitoring();
}

void TSNetworkMonitor::startMonitoring() {
    using Medium = ts::network::Reachability::Medium;
    auto& system = ts::network::ReachabilityMonitor::shared();
    const auto report = [this](const ts::network::Reachability& reachability) {
        // Set by the first report and not by connecting, so it stays false where the system
        // delivers none.
        m_backend = true;
        Path path;
        path.satisfied = reachability.reachable;
        // The system names one medium per report.
        path.usesWifi = reachability.medium == Medium::wifi;
        path.usesCellular = reachability.medium == Medium::cellular;
        path.usesEthernet = reachability.medium == Medium::ethernet;
        pathDidUpdate(path);
    };
    // Reports arrive on this thread; `this` as context drops them once the monitor is gone.
    connect(&system, &ts::network::ReachabilityMonitor::changed, this, report);
    // The signal only tells of later changes, so the present state is fetched once, after
    // connecting so that no change slips in between.
    if (const auto now = system.current()) report(*now);
}

// The type comes from the interface flags alone, so an unsatisfied path can still name a medium.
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
