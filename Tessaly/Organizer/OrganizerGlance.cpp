/*
 * Builds the widget's rows in a fixed order from the stores that are present, at the one moment
 * passed in. Each count row pairs a total with the first matching entry as its detail, and a
 * missing store yields a zero row instead of dropping it. The last row is chosen by a single
 * comparison over meetings and source events together.
 */
#include "Tessaly/Organizer/OrganizerGlance.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Organizer/ChoreStore.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Sources/SourceHub.h"

using ts::Calendar;

namespace {

// Icon and label are read as Latin-1, so they must stay within it; the detail is already a QString
// and has no such limit.
GlanceSnapshot::Row row(const char* icon, const char* label, qsizetype count, std::optional<QString> detail) {
    return {QString::fromLatin1(icon), QString::fromLatin1(label), QString::number(count), std::move(detail)};
}

}  // namespace

GlanceSnapshot makeGlanceSnapshot(const QDateTime& now, const OrganizerReads& reads) {
    GlanceSnapshot snapshot;
    snapshot.title = QStringLiteral("Today");
    snapshot.deepLink = QStringLiteral("tessaly://today");
    snapshot.showDetails = true;
    snapshot.updatedAt = now;
    QDateTime endOfToday = Calendar::startOfNextDay(now);
    // If the start of the next day is not valid, the limit falls back to now, and only tasks
    // already past due are counted.
    if (!endOfToday.isValid()) endOfToday = now;

    qsizetype tasks = 0;
    std::optional<QString> firstTask;
    if (reads.secretary)
        for (const SecretaryTask& task : reads.secretary->tasks())
            if (!task.isCompleted && task.dueDate && *task.dueDate < endOfToday) {
                // The counter's old value is tested, so the first match gives the title while
                // later ones only add to the count.
                if (tasks++ == 0) firstTask = task.title;
            }
    snapshot.rows << row("checklist", "Tasks due", tasks, firstTask);

    qsizetype chores = 0;
    std::optional<QString> firstChore;
    if (reads.chores)
        for (const Chore& chore : reads.chores->chores())
            if (chore.isDue(now) && chores++ == 0) {
                const std::optional<QString> turn = chore.currentAssignee();
                firstChore = turn ? chore.title + QStringLiteral(" · ") + *turn : chore.title;
            }
    snapshot.rows << row("person.3.sequence", "Chores due", chores, firstChore);

    const QList<RenewalItem> renewals = reads.renewals ? reads.renewals->needsAttention() : QList<RenewalItem>();
    snapshot.rows << row("calendar.badge.exclamationmark", "Renewals", renewals.size(),
                         renewals.isEmpty() ? std::nullopt : std::optional<QString>(renewals.first().displayName()));

    // Meetings first, so that on equal starts a meeting wins.
    std::optional<std::pair<QString, QDateTime>> next;
    const auto consider = [&](const QString& title, const QDateTime& start) {
        // Strict comparisons leave out a start equal to now and keep the earlier candidate on a
        // tie: at 9:00, a 9:00 event is passed over and a 10:00 one can be taken.
        if (start > now && (!next || start < next->second)) next = std::pair(title, start);
    };
    if (reads.secretary)
        for (const Meeting& meeting : reads.secretary->meetings()) consider(meeting.title, meeting.startTime);
    if (reads.sources)
        for (const SourceItem& item : reads.sources->upcomingEvents(7, now))
            if (item.date) consider(item.title, *item.date);
    GlanceSnapshot::Row nextRow{QStringLiteral("calendar"), QStringLiteral("Next"), QStringLiteral("—"), std::nullopt};
    if (next) {
        nextRow.value = Calendar::isSameDay(next->second, now)
                            ? ts::Formatters::time(next->second, ts::TimeStyle::Short)
                            : ts::Formatters::withSkeleton(next->second, QStringLiteral("EEE"));
        nextRow.detail = next->first;
    }
    snapshot.rows << nextRow;
    return snapshot;
}
