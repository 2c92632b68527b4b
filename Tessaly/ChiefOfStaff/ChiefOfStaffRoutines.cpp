// The morning routine: a background refresh requested for the next 07:30, and the one
// notification that announces important waiting suggestions.
#include "System/BackgroundTasks/BackgroundTaskScheduler.h"
#include "System/Foundation/Calendar.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/ChiefOfStaff/DayPlannerSettings.h"
#include "Tessaly/Platform/NotificationSubmitter.h"

#include <QPointer>

// At 06:00 this gives 07:30 the same day, at 08:00 07:30 the next day. The time is taken from the
// argument, not the clock, so the result can be checked for any moment.
QDateTime ChiefOfStaff::nextRoutineRun(const QDateTime& now) {
    ts::MatchingComponents half;
    half.hour = 7;
    half.minute = 30;
    return ts::Calendar::nextDate(now, half);
}

void ChiefOfStaff::scheduleRoutineRefresh(ts::BackgroundTaskScheduler& scheduler, const QString& identifier,
                                          const QDateTime& now) {
    scheduler.submit({identifier, nextRoutineRun(now)});  // a refusal is retried at the next move to the background
}

void ChiefOfStaff::handleRoutineTask(ts::BackgroundTask* task, const std::function<void()>& scheduleNext) {
    // The work may run after this object is gone. The guarded pointer turns null in that case, and
    // the check at the start of the coroutine ends it quietly.
    QPointer<ChiefOfStaff> self(this);
    ts::runRefreshTask(task, scheduleNext, [self](ts::CancellationToken) -> QCoro::Task<void> {
        if (!self) co_return;
        // The refresh has to come first, because the notification is built from the proposals it
        // leaves in m_proposals.
        self->refresh(self->now());
        self->notifyMorningBrief();
    });
}

// Builds the request without sending it. There is none when no waiting proposal has priority 2 or
// higher, or when the preference is switched off.
std::optional<ts::notifications::NotificationRequest> ChiefOfStaff::morningBriefNotification() const {
    QStringList titles;
    for (const Proposal& proposal : m_proposals)
        if (proposal.priority >= 2) titles << proposal.title;
    if (titles.isEmpty()) return std::nullopt;
    const ts::Preferences& preferences = m_stores.preferences ? *m_stores.preferences : ts::Preferences::standard();
    if (preferences.boolValue(DayPlannerSettings::morningNotificationKey) == false) return std::nullopt;
    const qsizetype more = titles.size() - 1;
    ts::notifications::NotificationRequest request;
    request.identifier = QStringLiteral("tessaly.cos.brief");
    request.content.title = QStringLiteral("Your morning brief is ready");
    // The first title stands for the rest: one proposal gives just its title, three give the title
    // followed by "and 2 more suggestions."
    request.content.body = more == 0 ? titles.first()
                                     : titles.first() + QStringLiteral(" and %1 more suggestion").arg(more) +
                                           (more == 1 ? QString() : QStringLiteral("s")) + u'.';
    request.content.sound = ts::notifications::kDefaultSound;
    return request;
}

// Without a request nothing is scheduled, so a morning with nothing important stays silent.
void ChiefOfStaff::notifyMorningBrief() {
    if (const auto request = morningBriefNotification()) scheduleNotification(*request, false);
}
