#pragma once
// The state of today: the check-in streak, the one focus line, what is coming up in the
// next days, and the suggested next actions with the day's dismissals and the smaller
// first steps of actions the user keeps setting aside. Pure functions of their inputs;
// the only state is two preference texts their callers keep.
#include "Tessaly/Documents/WorkSignal.h"
#include "Tessaly/Life/JournalEntry.h"
#include "Tessaly/Life/LifeAnalyzer.h"
#include "Tessaly/Life/LifeGoal.h"
#include "Tessaly/Life/LifeSnapshot.h"

#include <QMap>
#include <QSet>
#include <QTimeZone>

// Consecutive days of `days` (starts of days) ending on the day of `moment` or the day
// before; at most 3650.
int dayStreak(const DaySet& days, const QDateTime& moment, const QTimeZone& zone = {});

struct LifeComingUpItem {
    enum class Kind { bill, trial, renewal, date, warranty, trip };

    QString id;
    QString title;
    QString detail;
    QDateTime date;
    Kind kind = Kind::bill;
    QUuid billID;  // the bill of a bill item
    bool overdue = false;

    bool operator==(const LifeComingUpItem&) const = default;
};

namespace LifeDailyFocus {

struct Focus {
    QString icon;
    QString text;
    bool operator==(const Focus&) const = default;
};

// Action key → the moments the action was set aside.
using ActionHistory = QMap<QString, QList<QDateTime>>;

inline const QString dismissedActionsKey = QStringLiteral("life.dismissedActions");
inline const QString actionHistoryKey = QStringLiteral("life.actionHistory");

Focus focus(const LifeSnapshot& snapshot, const QList<LifeCorrelation>& correlations, bool hasEntryToday, int hour);
// Non-info signals, first of each title, by area weight + 10 × severity (stable).
QList<WorkSignal> actions(const QList<WorkSignal>& signals);
// Bills, trials, renewals, dates, warranties within `days`, trips within 14 days; overdue
// first, then by date (stable).
QList<LifeComingUpItem> comingUp(const LifeSnapshot& snapshot, int days);

int areaWeight(WorkSignal::Area area);
// "Money|pay bills" for a money signal titled "Pay 2 bills!".
QString actionKey(const WorkSignal& action);
int recentSetAsideCount(const WorkSignal& action, const ActionHistory& history, const QDateTime& now);
QString smallerStep(const WorkSignal& action);
QList<WorkSignal> smallerFirstSteps(const QList<WorkSignal>& actions, const ActionHistory& history,
                                    const QDateTime& now);
ActionHistory decodeActionHistory(const QString& stored);
ActionHistory recordSetAside(const WorkSignal& action, ActionHistory history, const QDateTime& now);
QString encodeActionHistory(const ActionHistory& history);
// "2026-03-10"
QString dayKey(const QDateTime& moment, const QTimeZone& zone = {});
QSet<QString> dismissedActionKeys(const QString& stored, const QDateTime& now, const QTimeZone& zone = {});
QList<WorkSignal> undismissedActions(const QList<WorkSignal>& actions, const QSet<QString>& dismissed, int limit);
// The dismissal text after `id` was dismissed (or done) now: today's key, then the ids in order.
QString dismiss(const QString& stored, const QString& id, const QDateTime& now, const QTimeZone& zone = {});

}  // namespace LifeDailyFocus

struct LifeTodayState {
    int streak = 0;
    DaySet checkInDays;
    bool morningDone = false;
    bool eveningDone = false;
    bool isEvening = false;
    std::optional<MoodLevel> todayMood;
    QString todayIntention;
    LifeDailyFocus::Focus focus{QStringLiteral("sparkles"), QStringLiteral("Everything's on track today.")};
    QList<LifeComingUpItem> comingUp;
    QList<WorkSignal> actions;
    int habitsDue = 0;
    int habitsDone = 0;
    int goalsActive = 0;
    int goalsOnTrack = 0;
    std::optional<double> sleepAverage7;
    std::optional<LifeSnapshot::TripInfo> nextTrip;
    std::optional<double> stepsAverage7;
    int goalCheckInsDue = 0;

    bool operator==(const LifeTodayState&) const = default;
};

// `signals`: the life signals followed by the connection signals; `journal` newest first.
LifeTodayState makeLifeTodayState(const LifeSnapshot& snapshot, const QList<LifeCorrelation>& correlations,
                                  const QList<WorkSignal>& signals, const QList<JournalEntry>& journal,
                                  const QList<LifeGoal>& goals, const QTimeZone& zone = {});
