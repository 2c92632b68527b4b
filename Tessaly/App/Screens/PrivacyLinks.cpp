/*
 * Opens the privacy centre and the security settings as dialogs of their own, and hands the centre
 * the callbacks through which it refreshes, erases or clears data. Both open functions go through
 * openWindow, which builds a dialog when none is alive and otherwise raises the one that is. The
 * links registered at the end call those same two functions, so a link and a direct call share one
 * window per screen.
 */
#include "Tessaly/App/Screens/PrivacyLinks.h"

#include "System/Calendar/CalendarStore.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneAIUsage.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/AI/LLMUsageTracker.h"
#include "Tessaly/ChiefOfStaff/SpotlightIndexer.h"
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "Tessaly/Platform/DataEraser.h"
#include "Tessaly/Platform/Screens/PrivacyCenterView.h"
#include "Tessaly/Platform/Screens/TSSecuritySettingsView.h"
#include "Tessaly/Platform/TSAppLockService.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// One window per screen, raised when it is already open.
template <typename View>
View* openWindow(QPointer<QDialog>& window, QWidget* parent, const QString& name, const QString& title,
                 std::function<View*()> make, QSize size) {
    // WA_DeleteOnClose deletes the dialog when it is closed, and the QPointer then turns null by
    // itself, so the next call lands here and builds a fresh window. While the dialog is alive,
    // `parent`, `make` and `size` have no effect.
    if (!window) {
        window = new QDialog(parent ? parent->window() : nullptr);
        window->setObjectName(name);
        window->setWindowTitle(title);
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(make());
        window->resize(size);
    }
    window->show();
    window->raise();
    window->activateWindow();
    // The layout made the view a child of the dialog, so it is found here both for a new window
    // and for one opened earlier.
    return window->findChild<View*>();
}

}  // namespace

PrivacyCenterActions privacyCenterActions() {
    PrivacyCenterActions actions;
    actions.refreshIntelligenceHub = [] { TessalyIntelligenceHub::shared().refresh(true); };
    actions.refreshSearchIndex = [](bool force) { SpotlightIndexer::shared().refreshSpotlightIndex(force); };
    actions.removeSearchIndex = [] { SpotlightIndexer::shared().removeSpotlightIndex(); };
    actions.eraseConnections = [] { ConnectionsHub::shared().eraseAll(); };
    actions.eraseAllData = [](bool keepFlag) { eraseAllData(keepFlag); };
    actions.clearUsageLogs = [] {
        LLMUsageTracker::shared().setRecords({});
        LLMUsageTracker::shared().save();
        // The engine's own log of routes and recent requests, which the monitor does not hold.
        CorvaneAIUsage::shared().clear();
    };
    actions.calendar = &ts::calendar::CalendarStore::shared();
    // No widget host is part of this build yet: widgetsInstalled stays unset.
    return actions;
}

PrivacyCenterView* openPrivacyCenter(QWidget* parent) {
    // Static, so the pointer outlives the call; each open function has its own, which keeps the
    // two screens in separate windows.
    static QPointer<QDialog> window;
    return openWindow<PrivacyCenterView>(
        window, parent, QStringLiteral("PrivacyCenterWindow"), QStringLiteral("Privacy Center"),
        [] {
            return new PrivacyCenterView(TSAppLockService::shared(), LLMSettingsManager::shared(),
                                         CorvaneAISettings::shared(), ts::Preferences::standard(),
                                         privacyCenterActions());
        },
        QSize(640, 820));
}

TSSecuritySettingsView* openSecuritySettings(QWidget* parent) {
    static QPointer<QDialog> window;
    return openWindow<TSSecuritySettingsView>(
        window, parent, QStringLiteral("SecuritySettingsWindow"), QStringLiteral("Security & Privacy"),
        [] { return new TSSecuritySettingsView(TSAppLockService::shared()); }, QSize(560, 640));
}

void registerPrivacyLinks(QWidget* root) {
    QPointer<QWidget> guard(root);
    // The handler may outlive `root`. The guard then reads as null and the window opens without a
    // parent, where a raw pointer would dangle.
    ts::app::registerScreenLink(QStringLiteral("privacy"), [guard](const QUrl&) { openPrivacyCenter(guard); });
    ts::app::registerScreenLink(QStringLiteral("security"), [guard](const QUrl&) { openSecuritySettings(guard); });
}
