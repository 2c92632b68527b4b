#pragma once
// The AI engine's own network monitor: keeps "online" and "constrained" current from
// the system's network reachability, each flag read and written under one lock, and
// measures the device conditions for routing on demand.
#include "Tessaly/AI/CorvaneRoute.h"

#include <QMutex>
#include <QObject>

class CorvaneNetwork : public QObject {
    Q_OBJECT
public:
    // One network path report.
    struct Path {
        enum class Status { satisfied, unsatisfied, requiresConnection };
        Status status = Status::satisfied;
        bool isConstrained = false;  // metered or Low Data Mode
    };

    // Created on first use; starts monitoring at once and never stops.
    static CorvaneNetwork& shared();

    // Online and unconstrained until the first report. `monitorSystem` follows the
    // system's reachability (the shared instance); tests feed reports by hand.
    explicit CorvaneNetwork(bool monitorSystem = false, QObject* parent = nullptr);

    // The update handler: online = the path is satisfied; constrained = it is constrained.
    void pathDidUpdate(Path path);

    bool isOnline() const;
    bool isConstrained() const;

private:
    void startMonitoring();

    mutable QMutex m_lock;
    bool m_online = true;
    bool m_constrained = false;
};

namespace corvane {
// Memory still available in MiB (bytes / 1,048,576); 4096 when the figure is 0 or less.
qint64 availableMemoryMB(qint64 availableBytes);
// What the system reports about this machine (thermal state, power saving, memory).
CorvaneThermalState systemThermalState();
bool systemLowPowerMode();
qint64 systemAvailableMemoryBytes();
}  // namespace corvane
