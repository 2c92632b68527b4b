/*
 * Runs the application's life cycle as named hook steps and leaves the work itself to the hooks.
 * init is the launch sequence, rootContentAppeared follows when the content is on screen, and
 * scenePhaseChanged answers later phase changes. The onboarding preference lasts between runs,
 * while the member says whether the cover is up now. Work that need not finish within the current
 * call is queued on the event loop with this object as its context, so it is dropped if the object
 * is destroyed first.
 */
#include "Tessaly/App/TessalyApp.h"

#include "System/Foundation/WorkerPool.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace ts::app {

QString bundleIdentifier() { return QCoreApplication::organizationDomain(); }

QString bundleIdentifierOrFallback() {
    const QString id = bundleIdentifier();
    return id.isEmpty() ? QString::fromLatin1(kFallbackBundleIdentifier) : id;
}

// Created on first use and not deleted, so it can still be reached while static objects are
// destroyed at exit.
NotificationCenter& NotificationCenter::shared() {
    static NotificationCenter* instance = new NotificationCenter;
    return *instance;
}

}  // namespace ts::app

namespace {
// A main-thread task that nobody awaits.
void later(QObject* context, std::function<void()> work) { QTimer::singleShot(0, context, std::move(work)); }
}  // namespace

TessalyApp::TessalyApp(ts::Preferences& preferences, AppHooks& hooks, AppRouter& router, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_hooks(hooks), m_router(router) {}

void TessalyApp::init() {
    // Comes first, so that the migration and the steps after it start from what the erase leaves.
    if (m_preferences.boolValue(QString::fromLatin1(kEraseOnNextLaunchKey), false)) m_hooks.run(step::eraseAllData);
    m_hooks.run(step::migrateDocumentLibrary);
    m_hooks.run(step::configureAIHost);
    m_hooks.run(step::installUncaughtExceptionHandler);
    m_hooks.run(step::loadCrashLogs);
    m_hooks.run(step::startMetrics);
    m_hooks.record(step::logAppInitialized);
    TSAppLogger::shared().logInfo(QStringLiteral("App initialized"), TSAppLogger::Category::general);
}

bool TessalyApp::rootContentAppeared() {
    // A missing key reads as false, so the cover shows until onboardingDisappeared has written the
    // flag.
    if (!m_preferences.boolValue(QString::fromLatin1(kHasCompletedOnboardingKey), false)) m_showingOnboarding = true;
    // After the window's first frame, which they need not be in.
    ts::afterAwaitedFirstFrame(this, [this] {
        // Both steps are queued separately, so neither runs inside the first-frame callback
        // itself.
        later(this, [this] { m_hooks.run(step::refreshCatalogs); });
        later(this, [this] { m_hooks.run(step::refreshConnections); });
    });
    return m_showingOnboarding;
}

void TessalyApp::onboardingDisappeared() {
    m_showingOnboarding = false;
    m_preferences.set(QString::fromLatin1(kHasCompletedOnboardingKey), true);
}

void TessalyApp::scenePhaseChanged(ts::ScenePhase phase) {
    using ts::ScenePhase;
    // Going inactive and then to the background runs recordLastActive twice, but the scheduling
    // steps below once.
    if (phase == ScenePhase::background || phase == ScenePhase::inactive)
        m_hooks.run(step::recordLastActive);
    else
        m_hooks.run(step::checkAutoLock);
    if (phase == ScenePhase::background) {
        // Queued, so the three steps below run before it although it is written first.
        later(this, [this] { m_hooks.run(step::rescheduleAutopilot); });
        m_hooks.run(step::scheduleRoutineRefresh);
        m_hooks.run(step::scheduleSourceRefresh);
        m_hooks.run(step::scheduleDigest);
    } else if (phase == ScenePhase::active) {
        // The autopilot re-plans on both sides: a plan is replaced wholesale, so runs repeat safely.
        later(this, [this] {
            // Both steps share one task, so the health sync is started after the autopilot call
            // has returned.
            m_hooks.run(step::rescheduleAutopilot);
            m_hooks.run(step::syncHealth);
        });
    }
}

void TessalyApp::openSettingsCommand() {
    ts::app::NotificationCenter::shared().post(QString::fromLatin1(ts::app::kOpenSettingsNotification));
}

void TessalyApp::goCommand(RootSection section) {
    // The context covers the destruction of this object only; the guarded pointer covers a router
    // that goes away before the queued call runs.
    QPointer<AppRouter> router(&m_router);
    later(this, [router, section] {
        if (router) router->setSection(section);
    });
}

#include "moc_TessalyApp.cpp"
