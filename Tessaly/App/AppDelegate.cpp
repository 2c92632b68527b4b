/*
 * Turns application lifecycle events into named AppHooks steps. Task registration, job alert
 * scheduling and the termination step run at once, while logging, tracking and cleanup wait in
 * zero-length timers for a later turn of the event loop, so they do not hold up the callbacks. The
 * scheduler, lifecycle and hooks are held by reference and must outlive the delegate.
 */
#include "Tessaly/App/AppDelegate.h"

#include "System/BackgroundTasks/BackgroundTaskScheduler.h"
#include "System/Lifecycle/ApplicationLifecycle.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QTimer>

AppDelegate::AppDelegate(ts::BackgroundTaskScheduler& scheduler, ts::ApplicationLifecycle& lifecycle, AppHooks& hooks,
                         QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_lifecycle(lifecycle), m_hooks(hooks) {}

QString AppDelegate::jobAlertsIdentifier() {
    return QString::fromLatin1(ts::app::kFallbackBundleIdentifier) + QStringLiteral(".jobalerts");
}

QString AppDelegate::routinesIdentifier() {
    return QString::fromLatin1(ts::app::kFallbackBundleIdentifier) + QStringLiteral(".routines");
}

QString AppDelegate::sourcesIdentifier() { return ts::app::bundleIdentifierOrFallback() + QStringLiteral(".sources"); }

bool AppDelegate::registerBackgroundTasks() {
    // The handlers capture the hooks and not this, so they do not depend on the delegate, but the
    // hooks must live as long as the registrations.
    AppHooks* hooks = &m_hooks;
    m_scheduler.registerTask(jobAlertsIdentifier(),
                             [hooks](ts::BackgroundTask* task) { hooks->runTask(step::handleJobAlertTask, task); });
    m_scheduler.registerTask(routinesIdentifier(),
                             [hooks](ts::BackgroundTask* task) { hooks->runTask(step::handleRoutineTask, task); });
    m_scheduler.registerTask(sourcesIdentifier(), [hooks](ts::BackgroundTask* task) {
        hooks->runTask(step::handleSourceRefreshTask, task);
    });
    m_hooks.run(step::installWidgetIntentHandler);
    // Each call adds another connection, so registering twice would queue the cleanup twice per
    // warning.
    connect(&m_lifecycle, &ts::ApplicationLifecycle::memoryWarning, this, &AppDelegate::memoryWarning);
    QTimer::singleShot(0, this, [this] {
        // The delegate writes this log line itself, so the step is only recorded; run would look
        // for an installed call.
        m_hooks.record(step::logAppLaunched);
        TSAppLogger::shared().logInfo(QStringLiteral("App launched"), TSAppLogger::Category::general);
        m_hooks.run(step::trackAppLaunched);
        // Queued from inside a queued turn, so it runs after cleanExportsFolder although it is
        // written before it.
        QTimer::singleShot(0, this, [this] { m_hooks.run(step::registerPrivateNotificationCategory); });
        m_hooks.run(step::cleanExportsFolder);
    });
    return true;
}

void AppDelegate::memoryWarning() {
    QTimer::singleShot(0, this, [this] {
        m_hooks.record(step::logMemoryWarning);
        TSAppLogger::shared().logWarning(QStringLiteral("Memory warning - clearing caches"),
                                         TSAppLogger::Category::performance);
        m_hooks.run(step::clearURLCache);
    });
}

void AppDelegate::didEnterBackground() {
    // Not deferred like the rest: the step runs before this returns, even if the event loop gets
    // no further turn.
    m_hooks.run(step::scheduleJobAlerts);
    QTimer::singleShot(0, this, [this] {
        m_hooks.record(step::logAppBackgrounded);
        TSAppLogger::shared().logInfo(QStringLiteral("App backgrounded"), TSAppLogger::Category::general);
        m_hooks.run(step::trackAppBackgrounded);
        m_hooks.run(step::saveCrashLogs);
    });
}

void AppDelegate::willTerminate() {
    // The event loop is ending: the queue is emptied at once rather than in a later task.
    m_hooks.run(step::clearAnalyticsQueue);
}

#include "moc_AppDelegate.cpp"
