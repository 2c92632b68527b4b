/*
 * Plans one-shot reminders from a life snapshot and replaces the pending autopilot requests with
 * them. planAutopilot() turns the snapshot and six switches into a list of plans without touching
 * the notification centre. schedule() clears the old requests, checks permission and submits the
 * new ones, and reschedule() runs both with the stored switches. The shared identifier prefix
 * links the two halves: a plan without it would survive the next clearing. The order of the groups
 * matters too, since schedule() cuts the list at a fixed maximum and the last groups are dropped
 * first.
 */
#include "Tessaly/Life/LifeAutopilot.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Notifications/NotificationCenter.h"
#include "Tessaly/Life/DailyRitualStore.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Platform/NotificationSubmitter.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

using LifeAutopilot::Plan;
using ts::Calendar;

namespace {

// The wall-clock minutes of the typical check-in: the upper median of the
// newest 14, to 5 minutes, clamped; the default with fewer than 3.
int typicalMinutes(QList<QDateTime> times, int fallback, int lowest, int highest) {
    // Newest first, so that the resize below drops the oldest check-ins. The list is the
    // function's own copy, so the caller's order is untouched.
    std::sort(times.begin(), times.end(), [](const QDateTime& a, const QDateTime& b) { return a > b; });
    if (times.size() > 14) times.resize(14);
    if (times.size() < 3) return fallback;
    QList<int> minutes;
    for (const QDateTime& t : times) {
        const auto c = Calendar::components(t);
        minutes.append(c.hour * 60 + c.minute);
    }
    std::sort(minutes.begin(), minutes.end());
    // With 4 values the index is 2, the third smallest. A median of 487 minutes (8:07) becomes
    // 97.4 fives, rounds to 97 and gives 485, or 8:05. Clamping comes last so the result stays
    // within the bounds.
    const int rounded = int(std::lround(double(minutes.at(minutes.size() / 2)) / 5.0)) * 5;
    return std::clamp(rounded, lowest, highest);
}

void checkInPlan(QList<Plan>& plans, const QDateTime& now, int minutes, bool doneToday, const QString& identifier,
                 const QString& title, const QString& body) {
    const QDateTime today = Calendar::setTime(now, minutes / 60, minutes % 60);
    if (!today.isValid()) return;
    // Uses today's time only if the check-in is still open and the time is more than 60 seconds
    // away; otherwise it moves to tomorrow. At 8:04:30 a time of 8:05 is already too close.
    const QDateTime moment = !doneToday && today > now.addSecs(60) ? today : Calendar::addDays(today, 1);
    if (moment.isValid()) plans.append({identifier, title, body, moment});
}

}  // namespace

QList<Plan> planAutopilot(const LifeSnapshot& snapshot, bool subscriptions, bool streaks, bool weeklyReview,
                          bool importantDates, bool checkIns, bool goalCheckIns) {
    // The snapshot's own time is used throughout, so the plans fit the moment the data was taken
    // rather than the moment of the call.
    const QDateTime now = snapshot.now;
    QList<Plan> plans;
    if (subscriptions) {
        for (const auto& s : snapshot.subscriptions) {
            if (s.trialEnd) {
                // The title promises "in 2 days", so a trial with less time left gets no plan
                // instead of a late one. Renewals below follow the same rule with one day.
                const QDateTime moment = Calendar::addDays(*s.trialEnd, -2);
                if (moment.isValid() && moment > now)
                    plans.append({LifeAutopilot::kIdentifierPrefix + QStringLiteral("trial.") + s.name,
                                  s.name + QStringLiteral(" trial ends in 2 days"),
                                  QStringLiteral("Cancel before you're charged if you don't need it."), moment});
            }
            if (s.renewal) {
                const QDateTime moment = Calendar::addDays(*s.renewal, -1);
                if (moment.isValid() && moment > now)
                    plans.append({LifeAutopilot::kIdentifierPrefix + QStringLiteral("renew.") + s.name,
                                  s.name + QStringLiteral(" renews tomorrow"),
                                  ts::Formatters::money(s.monthlyCost) + QStringLiteral("/month — still worth it?"),
                                  moment});
            }
        }
    }
    if (streaks) {
        for (const auto& habit : snapshot.habits) {
            // Starts at a streak of 3, for habits still open today. After 20:00 nothing is
            // planned, since the moment must lie ahead.
            if (habit.streak <= 2 || habit.doneToday || !habit.dueToday) continue;
            const QDateTime moment = Calendar::setTime(now, 20, 0);
            if (moment.isValid() && moment > now)
                plans.append({LifeAutopilot::kIdentifierPrefix + QStringLiteral("streak.") +
                                  habit.id.toString(QUuid::WithoutBraces).toUpper(),
                              QStringLiteral("Keep your %1-day streak").arg(habit.streak),
                              habit.name + QStringLiteral(" isn't done yet today."), moment});
        }
    }
    if (importantDates) {
        for (const auto& date : snapshot.importantDates) {
            // A lead of 0, 1 or a negative number becomes one day. A date on 20 May with a lead of
            // 5 is announced on 15 May at 9:00; if that has passed, the date is skipped.
            const int lead = date.leadDays >= 2 ? date.leadDays : 1;
            const QDateTime day = Calendar::addDays(date.date, -lead);
            const QDateTime moment = day.isValid() ? Calendar::setTime(day, 9, 0) : QDateTime();
            if (!moment.isValid() || moment <= now) continue;
            // "tomorrow", "in 5 days": the distance from the notification to the
            // date.
            plans.append({LifeAutopilot::kIdentifierPrefix + QStringLiteral("date.") + date.name,
                          date.name + u' ' + ts::Formatters::relativeDay(date.date, moment),
                          QStringLiteral("Time to plan ahead."), moment});
        }
    }
    if (weeklyReview) {
        const QDateTime moment = Calendar::nextDate(now, {.weekday = 1, .hour = 18});
        if (moment.isValid())
            plans.append({LifeAutopilot::kIdentifierPrefix + QStringLiteral("weekly-review"),
                          QStringLiteral("Your weekly review is ready"),
                          QStringLiteral("Reflect on the week and set next week's priorities."), moment});
    }
    if (checkIns) {
        // The numbers are minutes of the day: 8:30 by default, held between 6:00 and 11:30.
        checkInPlan(plans, now, typicalMinutes(snapshot.morningCheckIns, 510, 360, 690), snapshot.morningDoneToday,
                    LifeAutopilot::kIdentifierPrefix + QStringLiteral("checkin.morning"),
                    QStringLiteral("Morning check-in"),
                    QStringLiteral("30 seconds: mood, sleep and one intention for today."));
        // 21:00 by default, held between 17:00 and 23:00.
        checkInPlan(plans, now, typicalMinutes(snapshot.eveningCheckIns, 1260, 1020, 1380), snapshot.eveningDoneToday,
                    LifeAutopilot::kIdentifierPrefix + QStringLiteral("checkin.evening"),
                    QStringLiteral("Evening reflection"),
                    QStringLiteral("One thing you're grateful for, and how today went."));
    }
    if (goalCheckIns && snapshot.goalsCheckInDue >= 1) {
        // The count is fixed into the text here and stays as it is until the next scheduling, even
        // if goals are updated meanwhile.
        const int n = snapshot.goalsCheckInDue;
        const QDateTime moment = Calendar::nextDate(now, {.weekday = 1, .hour = 17});
        if (moment.isValid())
            plans.append({LifeAutopilot::kIdentifierPrefix + QStringLiteral("goal-checkin"),
                          QStringLiteral("Weekly goal check-in"),
                          QStringLiteral("Update this week's numbers for %1 goal%2 — 2 minutes.")
                              .arg(n)
                              .arg(n == 1 ? QString() : QStringLiteral("s")),
                          moment});
    }
    return plans;
}

namespace LifeAutopilot {

namespace {

// A static inside a function is built on first use, so the source can be set during start-up
// without depending on the initialization order of other files.
std::function<LifeSnapshot(const QDateTime&)>& snapshotSource() {
    static std::function<LifeSnapshot(const QDateTime&)> source;
    return source;
}

}  // namespace

void setSnapshotSource(std::function<LifeSnapshot(const QDateTime& now)> source) {
    snapshotSource() = std::move(source);
}

bool switchValue(const QString& key) { return boolSetting(key, true); }

QCoro::Task<int> schedule(QList<Plan> plans, bool requestPermission) {
    auto& center = ts::notifications::NotificationCenter::shared();
    // Runs before the checks below, so an empty plan list or a refused permission still clears the
    // earlier requests.
    center.removePendingNotificationRequestsIf([](const ts::notifications::NotificationRequest& request) {
        return request.identifier.startsWith(kIdentifierPrefix);
    });
    // Returning here means permission is not asked for when there is nothing to schedule.
    if (plans.isEmpty()) co_return 0;
    // A named result: g++ 12 never frees a task awaited in an if's condition.
    const bool permitted = co_await ensureNotificationPermission(requestPermission);
    if (!permitted) co_return 0;
    const bool hideDetails = boolSetting(kHideNotificationDetailsKey, false);
    int added = 0;
    for (const Plan& plan : plans.mid(0, kMaximumRequests)) {
        ts::notifications::NotificationContent content;
        content.title = plan.title;
        content.body = plan.body;
        content.sound = ts::notifications::kDefaultSound;
        const ts::notifications::CalendarTrigger trigger = ts::notifications::minuteTrigger(plan.date);
        // Counts what the centre accepted. With 65 plans, 60 are tried and the result is at most
        // 60; the caller compares it with the number planned.
        if (center.add({plan.identifier, privatizedContent(content, hideDetails), trigger})) ++added;
    }
    co_return added;
}

QCoro::Task<> reschedule() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto& source = snapshotSource();
    // Until a source is set, planning runs on an empty snapshot.
    const LifeSnapshot snapshot = source ? source(now) : LifeSnapshot::empty(now);
    co_await schedule(
        planAutopilot(snapshot, switchValue(kSubscriptionsKey), switchValue(kStreaksKey), switchValue(kWeeklyReviewKey),
                      switchValue(kDatesKey), switchValue(kCheckInsKey), switchValue(kGoalCheckInsKey)),
        false);
}

}  // namespace LifeAutopilot
