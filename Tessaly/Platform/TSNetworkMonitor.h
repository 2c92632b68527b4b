#pragma once
// Whether this machine has a usable network path, and over which kind of interface,
// from the system's network information. Without a reachability backend (as in a
// container) the monitor keeps its initial "connected, unknown".
#include "System/Foundation/RawEnum.h"

#include <QObject>

class TSNetworkMonitor : public QObject {
    Q_OBJECT
public:
    enum class ConnectionType { wifi, cellular, ethernet, unknown };

    // One path report: its status and the interface kinds it uses.
    struct Path {
        bool satisfied = true;
        bool usesWifi = false;
        bool usesCellular = false;
        bool usesEthernet = false;
    };

    // Created on first use; creating it starts monitoring.
    static TSNetworkMonitor& shared();
    // `monitorSystem` follows the system (the shared instance); tests feed reports by hand.
    explicit TSNetworkMonitor(bool monitorSystem = false, QObject* parent = nullptr);

    bool isConnected() const { return m_connected; }
    ConnectionType connectionType() const { return m_connectionType; }
    // True while the system's reports reach the monitor.
    bool hasSystemBackend() const { return m_backend; }

    // Sets both values from the report (also when they do not change), Wi-Fi before
    // cellular before Ethernet.
    void pathDidUpdate(const Path& path);

Q_SIGNALS:
    void changed();

private:
    void startMonitoring();

    bool m_connected = true;
    ConnectionType m_connectionType = ConnectionType::unknown;
    bool m_backend = false;
};

template <>
struct ts::EnumTable<TSNetworkMonitor::ConnectionType> {
    using C = TSNetworkMonitor::ConnectionType;
    static constexpr std::array cases{
        EnumCase<C>{C::wifi, "WiFi"},
        EnumCase<C>{C::cellular, "Cellular"},
        EnumCase<C>{C::ethernet, "Ethernet"},
        EnumCase<C>{C::unknown, "Unknown"},
    };
};
