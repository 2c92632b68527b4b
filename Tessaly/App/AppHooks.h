#pragma once
// The calls the application shell makes into other subsystems, by step name. The
// shell runs its sequences as ordered lists of these steps; each run is recorded in
// the call log (tests read it). A step whose subsystem has not installed its call yet
// is recorded as unwired and does nothing; a background task without a handler
// completes at once without success.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace ts {
class BackgroundTask;
}

class AppHooks {
public:
    static AppHooks& shared();

    void set(const QString& step, std::function<void()> call);
    void setTaskHandler(const QString& step, std::function<void(ts::BackgroundTask*)> handler);
    void setFileHandler(const QString& step, std::function<void(const QString& path)> handler);
    // A file step that answers, once the file is in (or not), whether it took it in.
    using FileImporter = std::function<QCoro::Task<bool>(QString path)>;
    void setFileImporter(const QString& step, FileImporter importer);
    bool isWired(const QString& step) const {
        return m_calls.contains(step) || m_taskHandlers.contains(step) || m_fileHandlers.contains(step) ||
               m_fileImporters.contains(step);
    }

    // Records the step, then makes its call when one is installed.
    void run(const QString& step);
    // Records the step, then hands the task to its handler, or completes it without success.
    void runTask(const QString& step, ts::BackgroundTask* task);
    // Records the step, then hands the file to its handler when one is installed.
    void runWithFile(const QString& step, const QString& path);
    // Records the step, then hands the file to its importer; false when none is installed.
    QCoro::Task<bool> importFile(QString step, QString path);
    // Records a step that the shell performs itself.
    void record(const QString& step) { m_callLog.append(step); }

    const QStringList& callLog() const { return m_callLog; }
    QStringList unwiredCalls() const { return m_unwired; }
    void clearLog() {
        m_callLog.clear();
        m_unwired.clear();
    }
    void reset() {
        clearLog();
        m_calls.clear();
        m_taskHandlers.clear();
        m_fileHandlers.clear();
        m_fileImporters.clear();
    }

private:
    QHash<QString, std::function<void()>> m_calls;
    QHash<QString, std::function<void(ts::BackgroundTask*)>> m_taskHandlers;
    QHash<QString, std::function<void(const QString&)>> m_fileHandlers;
    QHash<QString, FileImporter> m_fileImporters;
    QStringList m_callLog;
    QStringList m_unwired;
};

// Step names, in the design's words.
namespace step {
// launch sequence
inline const QString eraseAllData = QStringLiteral("eraseAllData");
inline const QString migrateDocumentLibrary = QStringLiteral("migrateDocumentLibrary");
inline const QString configureAIHost = QStringLiteral("configureAIHost");
inline const QString installUncaughtExceptionHandler =
    QStringLiteral("TSCrashReporter.installUncaughtExceptionHandler");
inline const QString loadCrashLogs = QStringLiteral("TSCrashReporter.load");
inline const QString startMetrics = QStringLiteral("TSMetricKitManager.shared");
inline const QString logAppInitialized = QStringLiteral("TSAppLogger.logInfo(App initialized)");
// launch tasks of the root content
inline const QString refreshCatalogs = QStringLiteral("LLMSettingsManager.refreshCatalogs");
inline const QString refreshConnections = QStringLiteral("ConnectionsHub.refreshIfStale");
inline const QString refreshIntelligenceHub = QStringLiteral("TessalyIntelligenceHub.refreshIfStale");
inline const QString refreshShareInbox = QStringLiteral("ShareInboxCoordinator.refresh");
inline const QString syncReminders = QStringLiteral("ReminderSyncService.syncIfEnabled");
// scene phases
inline const QString recordLastActive = QStringLiteral("TSAppLockService.lastActiveDate");
inline const QString checkAutoLock = QStringLiteral("TSAppLockService.checkAutoLock");
inline const QString rescheduleAutopilot = QStringLiteral("LifeAutopilot.reschedule");
inline const QString scheduleRoutineRefresh = QStringLiteral("ChiefOfStaff.scheduleRoutineRefresh");
inline const QString scheduleSourceRefresh = QStringLiteral("SourceBackground.scheduleRefresh");
inline const QString scheduleDigest = QStringLiteral("ForgetfulDigest.schedule");
inline const QString syncHealth = QStringLiteral("HealthDataService.sync");
// application delegate
inline const QString handleJobAlertTask = QStringLiteral("JobAlertService.handleJobAlertTask");
inline const QString handleRoutineTask = QStringLiteral("ChiefOfStaff.handleRoutineTask");
inline const QString handleSourceRefreshTask = QStringLiteral("SourceBackground.handleRefreshTask");
inline const QString installWidgetIntentHandler = QStringLiteral("widgetIntentHandler");
inline const QString clearURLCache = QStringLiteral("URLCache.removeAllCachedResponses");
inline const QString trackAppLaunched = QStringLiteral("TSAnalytics.track(appLaunched)");
inline const QString trackAppBackgrounded = QStringLiteral("TSAnalytics.track(appBackgrounded)");
inline const QString registerPrivateNotificationCategory = QStringLiteral("registerPrivateNotificationCategory");
inline const QString cleanExportsFolder = QStringLiteral("cleanExportsFolder");
inline const QString scheduleJobAlerts = QStringLiteral("JobAlertService.scheduleJobAlerts");
inline const QString saveCrashLogs = QStringLiteral("TSCrashReporter.save");
inline const QString clearAnalyticsQueue = QStringLiteral("TSAnalytics.eventQueue.removeAll");
// the profile editor's "Done"
inline const QString trackProfileUpdated = QStringLiteral("TSAnalytics.track(profileUpdated)");
// files from outside
inline const QString importDocument = QStringLiteral("WorkDocumentStore.importDocument");
inline const QString addFileToShareInbox = QStringLiteral("ShareInboxCoordinator.addFile");
// the shell's own log lines
inline const QString logAppLaunched = QStringLiteral("TSAppLogger.logInfo(App launched)");
inline const QString logAppBackgrounded = QStringLiteral("TSAppLogger.logInfo(App backgrounded)");
inline const QString logMemoryWarning = QStringLiteral("TSAppLogger.logWarning(Memory warning - clearing caches)");
}  // namespace step
