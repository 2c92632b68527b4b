#pragma once
// The life autopilot: a few one-shot local notifications planned from the life
// snapshot (trial ends and renewals, streak savers, important dates, the weekly
// review, the check-ins at the user's own times and the weekly goal check-in).
// Its requests, whose identifiers begin "tessaly.autopilot.", go straight to
// the notification centre with the private-content rules and the permission
// check, outside the daily budget, and are replaced wholesale at every
// schedule. Identifiers are request identifiers only.
#include "Tessaly/Life/LifeSnapshot.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

namespace LifeAutopilot {

inline const QString kIdentifierPrefix = QStringLiteral("tessaly.autopilot.");
inline constexpr int kMaximumRequests = 60;

struct Plan {
    QString identifier;
    QString title;
    QString body;
    QDateTime date;
    bool operator==(const Plan&) const = default;
};

// The six switches; each is on unless stored as false.
inline const QString kSubscriptionsKey = QStringLiteral("autopilot_subscriptions");
inline const QString kStreaksKey = QStringLiteral("autopilot_streaks");
inline const QString kDatesKey = QStringLiteral("autopilot_dates");
inline const QString kWeeklyReviewKey = QStringLiteral("autopilot_weekly_review");
inline const QString kCheckInsKey = QStringLiteral("autopilot_checkins");
inline const QString kGoalCheckInsKey = QStringLiteral("autopilot_goal_checkins");
bool switchValue(const QString& key);

// Removes every pending autopilot request, then adds the first 60 plans when
// the application may notify; returns how many were added.
QCoro::Task<int> schedule(QList<Plan> plans, bool requestPermission);
// Plans from a fresh snapshot with the stored switches and schedules without
// asking for permission. Two runs in a row leave the same pending set.
QCoro::Task<> reschedule();
// The snapshot reschedule() plans from (the life snapshot of the stores by
// default).
void setSnapshotSource(std::function<LifeSnapshot(const QDateTime& now)> source);

}  // namespace LifeAutopilot

// The plans in group order: subscriptions, streaks, important dates, weekly
// review, check-ins, goal check-in.
QList<LifeAutopilot::Plan> planAutopilot(const LifeSnapshot& snapshot, bool subscriptions, bool streaks,
                                         bool weeklyReview, bool importantDates, bool checkIns, bool goalCheckIns);
