#pragma once
// The background refresh of the connected sources, requested for three hours ahead
// whenever the window leaves the foreground and again by every run. A run resets the
// household checklists, re-plans the digests, syncs the sources, posts one alert when
// the new unread items deserve it, and rewrites the glance widget's file. The stores
// live in later roles: the application hands their steps in.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace ts {
class BackgroundTask;
class BackgroundTaskScheduler;
class CancellationToken;
}  // namespace ts

namespace SourceBackground {

inline constexpr qint64 runInterval = 10'800;  // seconds from one request to the next run

struct Alert {
    QString title;
    QString body;
};

struct Steps {
    // The daily, then the weekly and monthly checklist resets.
    std::function<void(const QDateTime& now)> resetChecklists;
    std::function<void(const QDateTime& now)> scheduleDigest;
    // True when a source is enabled and not a quick link.
    std::function<bool()> hasSyncableSources;
    std::function<QSet<QString>()> itemIDs;
    std::function<QCoro::Task<void>()> sync;
    // The alert for the unread items whose ids are not among `known`; nothing when they
    // deserve none (or there are none).
    std::function<std::optional<Alert>(const QSet<QString>& known)> alertForNewItems;
    std::function<void(const QDateTime& now)> writeGlanceSnapshot;
};

// "<bundle identifier>.sources.alert": one identifier, so a new alert replaces the last.
QString alertIdentifier(const QString& taskIdentifier);

// Replaces the pending request of the identifier by one for three hours after `now`.
void scheduleRefresh(ts::BackgroundTaskScheduler& scheduler, const QString& identifier, const QDateTime& now);

// The launch handler: `scheduleNext` first, then one run on the main thread; the task
// completes with success unless it expired first.
void handleRefreshTask(ts::BackgroundTask* task, const std::function<void()>& scheduleNext, Steps steps,
                       QString alertIdentifier);

// One run. Stops after the digests and after the sync when cancelled.
QCoro::Task<void> refreshAll(QDateTime now, ts::CancellationToken token, Steps steps, QString alertIdentifier);

}  // namespace SourceBackground
