#pragma once
// The application window: the root view and the menu commands ("Settings…" with
// Ctrl+comma, and the "Go" menu of the five sections with Ctrl+1 … Ctrl+5), the
// cloud-AI consent sheet, shown while the consent centre asks for it, the keyring's
// notice above the content while it makes Tessaly wait or refused, and the lock layer
// over everything. The onboarding covers the root view, sized to the window,
// while it runs.
#include "Tessaly/Design/Screens/OnboardingView.h"
#include "Tessaly/Platform/Screens/CloudAIConsentSheet.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class ContentView;
class KeychainNoticeBar;
class TSLockScreenModifier;
class TessalyApp;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(TessalyApp& app, ContentView* content = nullptr, QWidget* parent = nullptr);
    ContentView* contentView() const { return m_content; }
    CloudAIConsentSheet* consentSheet() const { return m_consentSheet; }
    TSLockScreenModifier* lockLayer() const { return m_lockLayer; }
    KeychainNoticeBar* keychainNotice() const { return m_keychainNotice; }

    // Shows the onboarding over the root view until the flow finishes, then calls
    // `closed`. Nothing happens while it is already shown.
    void presentOnboarding(std::function<void()> closed = {});
    OnboardingView* onboarding() const { return m_onboarding; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void presentConsentSheet(bool presented);

    ContentView* m_content;
    QPointer<CloudAIConsentSheet> m_consentSheet;
    QPointer<OnboardingView> m_onboarding;
    TSLockScreenModifier* m_lockLayer;
    KeychainNoticeBar* m_keychainNotice;
};
