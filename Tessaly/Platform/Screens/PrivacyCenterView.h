#pragma once
// The privacy centre: the screen-privacy switches of the app lock and the way to the
// security settings, the cloud AI permission and masking, the on-device-only switch and
// the provider opt-ins, calendar access, notification and clipboard protection, widget
// details (once a widget is installed) and search indexing, where data lives (and where
// its key is kept), and three data actions (delete everything, disconnect mail with the
// social data, clear the AI usage logs).
//
// Switches bound to preferences show their default while the key is absent and never
// write it; they follow changes made elsewhere. The cloud permission is read once.
#include "Tessaly/Platform/Screens/TSSecuritySettingsView.h"

#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <optional>

class CorvaneAISettings;
class LLMSettingsManager;
class QCheckBox;
class QLabel;
class QPushButton;
class TSAppLockService;
namespace ts {
class Preferences;
namespace calendar {
class CalendarStore;
}
}  // namespace ts

// The calls the centre makes into the stores that own the data.
struct PrivacyCenterActions {
    std::function<void()> refreshIntelligenceHub;        // forced: rewrites both widget snapshots
    std::function<void(bool force)> refreshSearchIndex;  // "privacy.spotlight" turned on
    std::function<void()> removeSearchIndex;             // "privacy.spotlight" turned off
    std::function<void()> eraseConnections;              // mail accounts and social data
    std::function<void(bool keepFlag)> eraseAllData;     // everything, now
    std::function<void()> clearUsageLogs;                // the monitor's records and the engine's log
    std::function<bool()> widgetsInstalled;              // the widget details switch shows only then
    ts::calendar::CalendarStore* calendar = nullptr;     // its access is shown, granted and revoked here
};

class PrivacyCenterView : public QScrollArea {
    Q_OBJECT
public:
    static constexpr const char* kMaskCloudAIKey = "privacy.maskCloudAI";
    static constexpr const char* kHideNotificationDetailsKey = "privacy.hideNotificationDetails";
    static constexpr const char* kProtectClipboardKey = "privacy.protectClipboard";
    static constexpr const char* kWidgetDetailsKey = "privacy.widgetDetails";
    static constexpr const char* kSpotlightKey = "privacy.spotlight";
    static constexpr const char* kCloudAIConsentKey = "privacy.cloudAIConsent";

    PrivacyCenterView(TSAppLockService& lock, LLMSettingsManager& llm, CorvaneAISettings& ai,
                      ts::Preferences& preferences, PrivacyCenterActions actions, QWidget* parent = nullptr);

    // The status line of the last action; nothing before one.
    std::optional<QString> status() const;
    QMessageBox* deleteAllConfirmation() const { return m_confirmDeleteAll; }
    QMessageBox* deletedAllAlert() const { return m_deletedAll; }
    QMessageBox* eraseConfirmation() const { return m_confirmErase; }
    TSSecuritySettingsView* securitySettings() const { return m_security; }

    void showSecuritySettings();

private:
    QCheckBox* preferenceSwitch(const QString& name, const QString& title, const char* key, bool fallback);
    void refresh();
    void setStatus(const QString& text);
    void confirmDeleteAll();
    void confirmErase();

    TSAppLockService& m_lock;
    LLMSettingsManager& m_llm;
    CorvaneAISettings& m_ai;
    ts::Preferences& m_preferences;
    PrivacyCenterActions m_actions;
    std::optional<bool> m_cloudConsent;

    QCheckBox* m_hidePreview;
    QCheckBox* m_screenshotProtection;
    QCheckBox* m_allowCloud;
    QCheckBox* m_privateOnly;
    QCheckBox* m_spotlight;
    QList<std::pair<QCheckBox*, QLabel*>> m_calendarAccess;  // events, reminders
    QList<std::pair<QCheckBox*, std::pair<const char*, bool>>> m_bound;
    QList<std::pair<QCheckBox*, int>> m_optIns;  // switch, provider
    QLabel* m_status;
    QPointer<QMessageBox> m_confirmDeleteAll;
    QPointer<QMessageBox> m_deletedAll;
    QPointer<QMessageBox> m_confirmErase;
    QPointer<TSSecuritySettingsView> m_security;
};
