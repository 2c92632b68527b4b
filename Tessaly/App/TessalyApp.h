#pragma once
// The application: its launch sequence, the root content's appearance (onboarding
// flag, launch tasks), scene-phase handling and the menu commands' actions. The
// window is built by the screens on top of this.
#include "System/Foundation/BundleIdentifier.h"
#include "System/Lifecycle/ApplicationLifecycle.h"
#include "Tessaly/Navigation/RootSection.h"

#include <QObject>
#include <QString>

namespace ts {
class Preferences;
}
class AppHooks;
class AppRouter;

namespace ts::app {
// The application's bundle identifier, and the fixed one used when it has none.
inline constexpr const char* kFallbackBundleIdentifier = ts::kDefaultBundleIdentifier;
QString bundleIdentifier();  // empty when the application has none
QString bundleIdentifierOrFallback();

// Process-wide notification names.
inline constexpr const char* kOpenSettingsNotification = "corvane.openSettings";

// The default notification centre: posts a name (without object) to every observer.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static NotificationCenter& shared();
    void post(const QString& name) { Q_EMIT posted(name); }
Q_SIGNALS:
    void posted(const QString& name);
};
}  // namespace ts::app

class TessalyApp : public QObject {
    Q_OBJECT
public:
    TessalyApp(ts::Preferences& preferences, AppHooks& hooks, AppRouter& router, QObject* parent = nullptr);

    static constexpr const char* kHasCompletedOnboardingKey = "hasCompletedOnboarding";
    static constexpr const char* kEraseOnNextLaunchKey = "corvane.eraseOnNextLaunch";

    // The launch sequence: erase when asked, library migration, AI host, crash reporter
    // (handler, then stored logs), metrics, and "App initialized" in the log.
    void init();

    // The root content came on screen: starts launch tasks A and B; true when the
    // onboarding cover should show.
    bool rootContentAppeared();
    // The onboarding cover's content went away, however the flow ended.
    void onboardingDisappeared();
    bool showingOnboarding() const { return m_showingOnboarding; }

    // Scene-phase change (not called for the initial phase).
    void scenePhaseChanged(ts::ScenePhase phase);

    // Menu commands: "Settings…" posts the notification; "Go" sets the section only.
    static void openSettingsCommand();
    void goCommand(RootSection section);

private:
    ts::Preferences& m_preferences;
    AppHooks& m_hooks;
    AppRouter& m_router;
    bool m_showingOnboarding = false;
};
