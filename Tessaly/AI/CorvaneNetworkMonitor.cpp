/*
 * Follows system reachability into two locked flags and reads power and memory figures from Linux
 * system files. Reachability reports pass through pathDidUpdate, the one place that writes the
 * flags. The device conditions are a snapshot assembled on each call from those flags and fresh
 * file reads, so nothing about the machine is cached here.
 */
#include "Tessaly/AI/CorvaneNetworkMonitor.h"

#include "System/Network/Reachability.h"

#include <QFile>

CorvaneNetwork& CorvaneNetwork::shared() {
    static CorvaneNetwork* network = new CorvaneNetwork(true);  // lives for the whole run
    return *network;
}

CorvaneNetwork::CorvaneNetwork(bool monitorSystem, QObject* parent) : QObject(parent) {
    if (monitorSystem) startMonitoring();
}

void CorvaneNetwork::startMonitoring() {
    auto& system = ts::network::ReachabilityMonitor::shared();
    const auto report = [this](const ts::network::Reachability& reachability) {
        Path path;
        path.status = reachability.reachable ? Path::Status::satisfied : Path::Status::unsatisfied;
        path.isConstrained = reachability.metered;
        pathDidUpdate(path);
    };
    // `this` is the context: once the monitor is gone, reports are ignored.
    connect(&system, &ts::network::ReachabilityMonitor::changed, this, report);
    // The signal tells only of later changes, so a state already known is fed in once; otherwise
    // the optimistic defaults would stand until the next change.
    if (const auto now = system.current()) report(*now);
}

void CorvaneNetwork::pathDidUpdate(Path path) {
    QMutexLocker lock(&m_lock);
    // A path that still requires a connection counts as offline.
    m_online = path.status == Path::Status::satisfied;
    m_constrained = path.isConstrained;
}

bool CorvaneNetwork::isOnline() const {
    QMutexLocker lock(&m_lock);
    return m_online;
}

bool CorvaneNetwork::isConstrained() const {
    QMutexLocker lock(&m_lock);
    return m_constrained;
}

namespace corvane {

qint64 availableMemoryMB(qint64 availableBytes) {
    // Zero is also what a failed memory read returns, so an unknown figure becomes 4096 instead of
    // looking like exhausted memory.
    if (availableBytes <= 0) return 4096;
    return availableBytes / 1048576;
}

CorvaneThermalState systemThermalState() {
    // Linux reports no thermal state for a process; the platform's default applies.
    return CorvaneThermalState::nominal;
}

bool systemLowPowerMode() {
    QFile profile(QStringLiteral("/sys/firmware/acpi/platform_profile"));
    if (!profile.open(QIODevice::ReadOnly)) return false;
    // The file's text ends in a newline, which must be trimmed before comparing. A machine without
    // this file counts as not saving power.
    return profile.readAll().trimmed() == "low-power";
}

qint64 systemAvailableMemoryBytes() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly)) return 0;
    while (!meminfo.atEnd()) {
        const QByteArray line = meminfo.readLine();
        if (!line.startsWith("MemAvailable:")) continue;
        // The figure is in KiB after a run of spaces: "MemAvailable:   8000000 kB" splits into
        // three parts, and 8000000 * 1024 gives 8,192,000,000 bytes, later 7812 MiB.
        const QList<QByteArray> parts = line.simplified().split(' ');
        bool ok = false;
        const qint64 kib = parts.size() >= 2 ? parts[1].toLongLong(&ok) : 0;
        return ok ? kib * 1024 : 0;
    }
    return 0;
}

}  // namespace corvane

CorvaneDeviceConditions CorvaneDeviceConditions::current() { return current(CorvaneNetwork::shared()); }

CorvaneDeviceConditions CorvaneDeviceConditions::current(CorvaneNetwork& network) {
    CorvaneDeviceConditions c;
    c.thermal = corvane::systemThermalState();
    c.lowPowerMode = corvane::systemLowPowerMode();
    c.availableMemoryMB = corvane::availableMemoryMB(corvane::systemAvailableMemoryBytes());
    c.isOnline = network.isOnline();
    c.isNetworkConstrained = network.isConstrained();
    return c;
}

#include "moc_CorvaneNetworkMonitor.cpp"
