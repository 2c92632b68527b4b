/*
 * Keeps one captured flag in a shared, never-deleted monitor; setting it emits capturedChanged()
 * even when the value is unchanged.
 */
#include "System/ScreenCapture/ScreenCaptureMonitor.h"

namespace ts {

ScreenCaptureMonitor& ScreenCaptureMonitor::shared() {
    static ScreenCaptureMonitor* instance = new ScreenCaptureMonitor;
    return *instance;
}

void ScreenCaptureMonitor::setCapturedForTesting(bool captured) {
    m_captured = captured;
    Q_EMIT capturedChanged();
}

}  // namespace ts

#include "moc_ScreenCaptureMonitor.cpp"
