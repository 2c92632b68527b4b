#pragma once
// Whether the screen is being recorded, mirrored or shared, and when the user took a
// screenshot. Linux desktops tell applications neither (screen casts and screenshots go
// through the compositor), so the monitor reports "not captured" and never announces
// a screenshot unless a test raises one.
#include <QObject>

namespace ts {

class ScreenCaptureMonitor : public QObject {
    Q_OBJECT
public:
    static ScreenCaptureMonitor& shared();
    explicit ScreenCaptureMonitor(QObject* parent = nullptr) : QObject(parent) {}

    bool isCaptured() const { return m_captured; }

    // Test hooks: what the platform would announce.
    void setCapturedForTesting(bool captured);
    void raiseScreenshotForTesting() { Q_EMIT screenshotTaken(); }

Q_SIGNALS:
    void capturedChanged();
    void screenshotTaken();

private:
    bool m_captured = false;
};

}  // namespace ts
