#pragma once
// The system's network reachability, read on a thread of its own: loading the reachability
// backend talks to the system bus, which the UI thread never waits on. Without a backend
// (as in a container) nothing is ever known and the monitors keep their first values.
#include <QMutex>
#include <QObject>
#include <optional>

namespace ts::network {

struct Reachability {
    enum class Medium { unknown, wifi, cellular, ethernet, other };
    bool reachable = true;
    bool metered = false;
    Medium medium = Medium::unknown;
};

class ReachabilityMonitor : public QObject {
    Q_OBJECT
public:
    // Created on first use, which starts the thread; lives for the whole run (the thread
    // ends when the application quits).
    static ReachabilityMonitor& shared();

    // The last report, from any thread; empty until the backend has given one.
    std::optional<Reachability> current() const;
    // Whether the backend's load has been tried (a report, if any, follows).
    bool hasTried() const;

Q_SIGNALS:
    // Each report, delivered on the receiver's thread.
    void changed(ts::network::Reachability reachability);

private:
    ReachabilityMonitor();
    void publish(const Reachability& reachability);

    mutable QMutex m_lock;
    std::optional<Reachability> m_current;
    bool m_tried = false;
};

}  // namespace ts::network
