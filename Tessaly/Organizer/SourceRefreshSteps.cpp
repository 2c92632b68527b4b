/*
 * Packs the stores into closures that a background refresh can run later. The hub and the list
 * store are held by QPointer, so a step that runs after its store is gone does nothing or returns
 * an empty answer. Ids from `itemIDs`, taken before `sync` and handed to `alertForNewItems`, make
 * the difference the items that the sync brought.
 */
#include "Tessaly/Organizer/SourceRefreshSteps.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/Organizer/ForgetfulDigest.h"
#include "Tessaly/Organizer/ListStore.h"
#include "Tessaly/Organizer/OrganizerGlance.h"
#include "Tessaly/Organizer/SourceItemAlert.h"
#include "Tessaly/Sources/SourceHub.h"

#include <QPointer>

void writeGlanceSnapshot(const QDateTime& now, const OrganizerReads& reads, const GlanceSnapshotWriter& writer) {
    writer.write(makeGlanceSnapshot(now, reads), reads.preferences ? *reads.preferences : ts::Preferences::standard());
}

SourceBackground::Steps sourceRefreshSteps(const OrganizerReads& reads, SourceHub& hub, ListStore& lists,
                                           GlanceSnapshotWriter writer) {
    QPointer<SourceHub> hubGuard(&hub);
    QPointer<ListStore> listGuard(&lists);
    SourceBackground::Steps steps;
    steps.resetChecklists = [listGuard](const QDateTime& now) {
        if (!listGuard) return;
        listGuard->applyDailyResets(now);
        listGuard->applyPeriodicResets(now);
    };
    steps.scheduleDigest = [reads](const QDateTime& now) { ForgetfulDigest::schedule(now, reads); };
    steps.hasSyncableSources = [hubGuard] {
        if (!hubGuard) return false;
        for (const DataSource& source : hubGuard->sources())
            if (source.enabled && source.kind != SourceKind::appLink) return true;
        return false;
    };
    steps.itemIDs = [hubGuard] {
        QSet<QString> ids;
        if (hubGuard)
            for (const SourceItem& item : hubGuard->items()) ids.insert(item.id);
        return ids;
    };
    steps.sync = [hubGuard]() -> QCoro::Task<void> {
        // The capture lives in the lambda and not in the coroutine, so it is read before the first
        // suspension; using it after the co_await would need the lambda to be still alive.
        if (hubGuard) co_await hubGuard->sync(false);
    };
    steps.alertForNewItems = [hubGuard](const QSet<QString>& known) -> std::optional<SourceBackground::Alert> {
        if (!hubGuard) return std::nullopt;
        // Items already read are left out too, so something seen before the alert is made raises
        // none.
        QList<SourceItem> fresh;
        for (const SourceItem& item : hubGuard->items())
            if (!known.contains(item.id) && !item.isRead) fresh << item;
        if (fresh.isEmpty()) return std::nullopt;
        const std::optional<SourceItemAlert> alert = recallAlert(fresh, *hubGuard);
        if (!alert) return std::nullopt;
        return SourceBackground::Alert{alert->title, alert->body};
    };
    steps.writeGlanceSnapshot = [reads, writer = std::move(writer)](const QDateTime& now) {
        writeGlanceSnapshot(now, reads, writer);
    };
    return steps;
}
