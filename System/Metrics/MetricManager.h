#pragma once
// The system's metric and diagnostic reports for this application. Linux has no
// service that sends such reports to an application: deliversReports() is false and
// nothing calls the subscribers, except tests through deliver().
#include <QList>

namespace ts::metrics {

class MetricSubscriber {
public:
    virtual ~MetricSubscriber() = default;
    // Each call carries a list of reports; their content is not used by this application,
    // so only their number is passed.
    virtual void didReceiveMetricPayloads(int count) = 0;
    virtual void didReceiveDiagnosticPayloads(int count) = 0;
};

class MetricManager {
public:
    static MetricManager& shared();

    void add(MetricSubscriber* subscriber);
    void remove(MetricSubscriber* subscriber);
    bool isSubscribed(const MetricSubscriber* subscriber) const;

    // False on Linux: no reports ever arrive.
    static constexpr bool deliversReports() { return false; }

    // Hands reports to every subscriber (tests).
    void deliverMetricPayloads(int count);
    void deliverDiagnosticPayloads(int count);

private:
    QList<MetricSubscriber*> m_subscribers;
};

}  // namespace ts::metrics
