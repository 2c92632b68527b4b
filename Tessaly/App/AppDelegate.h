#pragma once
// The application delegate: at launch it registers the three background refresh
// tasks, installs the widget-intent handler, observes memory warnings and starts the
// launch housekeeping; entering the background schedules the job alerts; terminating
// empties the analytics queue.
#include <QObject>
#include <QString>

namespace ts {
class ApplicationLifecycle;
class BackgroundTaskScheduler;
}  // namespace ts
class AppHooks;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    AppDelegate(ts::BackgroundTaskScheduler& scheduler, ts::ApplicationLifecycle& lifecycle, AppHooks& hooks,
                QObject* parent = nullptr);

    // Fixed settings: the bundle identifier followed by ".jobalerts" and ".routines".
    static QString jobAlertsIdentifier();
    static QString routinesIdentifier();
    // Built at run time: the bundle identifier (or the fallback) followed by ".sources".
    static QString sourcesIdentifier();

    bool didFinishLaunching() { return registerBackgroundTasks(); }
    bool registerBackgroundTasks();
    void didEnterBackground();
    void willTerminate();

private:
    void memoryWarning();

    ts::BackgroundTaskScheduler& m_scheduler;
    ts::ApplicationLifecycle& m_lifecycle;
    AppHooks& m_hooks;
};
