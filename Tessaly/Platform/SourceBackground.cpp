/*
 * Runs one refresh pass as a coroutine over optional callbacks, each tested before it is called.
 * handleRefreshTask() passes refreshAll() to the task runner, which supplies the cancellation
 * token. The item ids held before the sync decide afterwards whether an alert is due.
 */
#include "Tessaly/Platform/SourceBackground.h"

#include "System/BackgroundTasks/BackgroundTaskScheduler.h"
#include "System/Foundation/Cancellation.h"
#include "Tessaly/Platform/NotificationSubmitter.h"

namespace SourceBackground {

QString alertIdentifier(const QString& taskIdentifier) { return taskIdentifier + QStringLiteral(".alert"); }

void scheduleRefresh(ts::BackgroundTaskScheduler& scheduler, const QString& identifier, const QDateTime& now) {
    scheduler.submit({identifier, now.addSecs(runInterval)});  // a refusal is retried at the next request
}

void handleRefreshTask(ts::BackgroundTask* task, const std::function<void()>& scheduleNext, Steps steps,
                       QString alertIdentifier) {
    ts::runRefreshTask(task, scheduleNext,
                       [steps = std::move(steps), alertIdentifier = std::move(alertIdentifier)](
                           ts::CancellationToken token) -> QCoro::Task<void> {
                           // The steps and identifier are copied into the coroutine's by-value
                           // parameters, so a suspended run does not depend on this closure's
                           // captures.
                           return refreshAll(QDateTime::currentDateTimeUtc(), token, steps, alertIdentifier);
                       });
}

QCoro::Task<void> refreshAll(QDateTime now, ts::CancellationToken token, Steps steps, QString alertIdentifier) {
    if (steps.resetChecklists) steps.resetChecklists(now);
    if (steps.scheduleDigest) steps.scheduleDigest(now);
    if (token.isCancelled()) co_return;

    if (steps.hasSyncableSources && steps.hasSyncableSources()) {
        // Must be read before the sync adds items: with a and b known and c fetched, only c can
        // raise an alert.
        const QSet<QString> known = steps.itemIDs ? steps.itemIDs() : QSet<QString>();
        if (steps.sync) co_await steps.sync();
        // The sync receives no token, so a cancellation during it takes effect here, before any
        // alert or snapshot.
        if (token.isCancelled()) co_return;
        // A store that held nothing before (every earlier fetch failed) raises no alert.
        if (!known.isEmpty() && steps.alertForNewItems) {
            if (const std::optional<Alert> alert = steps.alertForNewItems(known)) {
                // Written here because the return below skips the write at the end.
                if (steps.writeGlanceSnapshot) steps.writeGlanceSnapshot(now);
                ts::notifications::NotificationRequest request;
                request.identifier = alertIdentifier;
                request.content.title = alert->title;
                request.content.body = alert->body;
                request.content.sound = ts::notifications::kDefaultSound;
                scheduleNotification(request, false);
                co_return;
            }
        }
    }
    // Also reached when nothing can be synced or no alert is due.
    if (steps.writeGlanceSnapshot) steps.writeGlanceSnapshot(now);
}

}  // namespace SourceBackground
