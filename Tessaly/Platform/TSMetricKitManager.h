#pragma once
// Keeps the application subscribed to the system's metric and diagnostic reports and
// notes when the last one arrived; the reports themselves are not kept. On Linux none
// arrive (see MetricManager), so lastPayloadDate stays empty.
#include "System/Metrics/MetricManager.h"

#include <QDateTime>
#include <QObject>
#include <optional>

class TSMetricKitManager : public QObject, public ts::metrics::MetricSubscriber {
    Q_OBJECT
public:
    static TSMetricKitManager& shared();
    explicit TSMetricKitManager(ts::metrics::MetricManager& manager = ts::metrics::MetricManager::shared(),
                                QObject* parent = nullptr);
    ~TSMetricKitManager() override;

    std::optional<QDateTime> lastPayloadDate() const { return m_lastPayloadDate; }

    void didReceiveMetricPayloads(int count) override;
    void didReceiveDiagnosticPayloads(int count) override;

Q_SIGNALS:
    void lastPayloadDateChanged();

private:
    void payloadArrived();

    ts::metrics::MetricManager& m_manager;
    std::optional<QDateTime> m_lastPayloadDate;
};
