#pragma once
// What lies over the window's content: the privacy shield while the window is
// minimised or hidden, the capture shield while the screen is recorded or shared, the
// lock screen while the application is locked, and a short banner after a screenshot.
// While locked, the content below takes no input, shortcuts do nothing and the
// window's open sheets are put away until the lock opens.
#include "System/Lifecycle/ApplicationLifecycle.h"
#include "Tessaly/Platform/Screens/TSAppLockView.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class TSAppLockService;
class QLabel;
namespace ts {
class ScreenCaptureMonitor;
}

// The covering view: an opaque surface with the shield symbol, "Tessaly", an optional
// message and, with a reveal action, "Show Anyway".
class TSPrivacyShield : public QWidget {
    Q_OBJECT
public:
    TSPrivacyShield(std::optional<QString> message, std::function<void()> onReveal, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

class TSLockScreenModifier : public QObject {
    Q_OBJECT
public:
    // Lays its layers over `host` (the window) and follows its size.
    TSLockScreenModifier(QWidget* host, TSAppLockService& service, ts::ApplicationLifecycle& lifecycle,
                         ts::ScreenCaptureMonitor& capture, QObject* parent = nullptr);
    ~TSLockScreenModifier() override;

    // Each layer exists once it was first shown (null before).
    TSPrivacyShield* previewShield() const { return m_previewShield; }
    TSPrivacyShield* captureShield() const { return m_captureShield; }
    TSAppLockView* lockView() const { return m_lockView; }
    QLabel* screenshotBanner() const { return m_banner; }

    static QString captureMessage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void phaseChanged(ts::ScenePhase phase);
    void screenshotTaken();
    void update();
    TSPrivacyShield* layer(TSPrivacyShield*& shield, bool capture);
    QLabel* banner();
    void setContentBlocked(bool blocked);
    bool isOwnLayer(const QWidget* widget) const;
    void putAway(QWidget* window);

    QPointer<QWidget> m_host;
    TSAppLockService& m_service;
    ts::ApplicationLifecycle& m_lifecycle;
    ts::ScreenCaptureMonitor& m_capture;
    bool m_isCaptured = false;
    bool m_leftApplication = false;  // the phase changed to background: the switcher shows the window
    bool m_showWhileCaptured = false;
    bool m_screenshotWarning = false;
    bool m_blocked = false;
    TSPrivacyShield* m_previewShield = nullptr;
    TSPrivacyShield* m_captureShield = nullptr;
    QPointer<TSAppLockView> m_lockView;
    QLabel* m_banner = nullptr;
    QList<QPointer<QWidget>> m_disabled;
    QList<QPointer<QWidget>> m_putAway;
};
