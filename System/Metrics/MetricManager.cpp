/*
 * Holds subscribers as plain pointers it doesn't own, so each must be removed before it is
 * destroyed.
 */
#include "System/Metrics/MetricManager.h"

namespace ts::metrics {

MetricManager& MetricManager::shared() {
    static MetricManager instance;
    return instance;
}

void MetricManager::add(MetricSubscriber* subscriber) {
    // Null and repeated subscribers are ignored, so nobody is called twice per delivery.
    if (subscriber && !m_subscribers.contains(subscriber)) m_subscribers.append(subscriber);
}

void MetricManager::remove(MetricSubscriber* subscriber) { m_subscribers.removeAll(subscriber); }

bool MetricManager::isSubscribed(const MetricSubscriber* subscriber) const {
    return m_subscribers.contains(const_cast<MetricSubscriber*>(subscriber));
}

void MetricManager::deliverMetricPayloads(int count) {
    // Loops over a copy, so a callback may add or remove subscribers; the change counts from the
    // next delivery.
    for (MetricSubscriber* subscriber : QList(m_subscribers)) subscriber->didReceiveMetricPayloads(count);
}

void MetricManager::deliverDiagnosticPayloads(int count) {
    for (MetricSubscriber* subscriber : QList(m_subscribers)) subscriber->didReceiveDiagnosticPayloads(count);
}

}  // namespace ts::metrics
