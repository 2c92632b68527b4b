#include "Tessaly/Platform/TSMetricKitManager.h"

#include <QMetaObject>

TSMetricKitManager& TSMetricKitManager::shared() {
    static TSMetricKitManager* instance = new TSMetricKitManager;  // lives for the whole run
    return *instance;
}

TSMetricKitManager::TSMetricKitManager(ts::metrics::MetricManager& manager, QObject* parent)
    : QObject(parent), m_manager(manager) {
    m_manager.add(this);
}

TSMetricKitManager::~TSMetricKitManager() { m_manager.remove(this); }

void TSMetricKitManager::didReceiveMetricPayloads(int) { payloadArrived(); }

void TSMetricKitManager::didReceiveDiagnosticPayloads(int) { payloadArrived(); }

void TSMetricKitManager::payloadArrived() {
    // Reports may come from any thread; the date changes on this object's thread.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_lastPayloadDate = QDateTime::currentDateTimeUtc();
            Q_EMIT lastPayloadDateChanged();
        },
        Qt::QueuedConnection);
}

#include "moc_TSMetricKitManager.cpp"
