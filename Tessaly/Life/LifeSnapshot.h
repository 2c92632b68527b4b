#pragma once
// One immutable copy, at one moment, of everything the life analysis reads from the
// personal stores. It keeps whole day-keyed series and whole lists in store order; the
// readers choose their own windows against `now`.
#include "Tessaly/Life/JournalEntry.h"
#include "Tessaly/Life/LifeGoal.h"
#include "Tessaly/Life/LifeSources.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUuid>

struct LifeSnapshot {
    struct HabitInfo {
        QUuid id;
        QString name;
        int streak = 0;
        bool doneToday = false;
        bool dueToday = false;
        double rate30 = 0;
        DaySet completedDays;
        bool operator==(const HabitInfo&) const = default;
    };
    struct BillInfo {
        QString name;
        double amount = 0;
        QDateTime due;
        bool autoPay = false;
        QUuid id;
        std::optional<QDateTime> lastPaid = std::nullopt;
        bool dueDateMovesWhenPaid = false;
        bool operator==(const BillInfo&) const = default;
        // Paid and nothing more to pay (a one-off bill paid once).
        bool isSettled() const { return bill_payment::isSettled(dueDateMovesWhenPaid, lastPaid); }
        // Due before `now` and its current period unpaid, by the life-admin store's rule.
        bool isOverdue(const QDateTime& now) const {
            return bill_payment::isOverdue(due, dueDateMovesWhenPaid, lastPaid, now);
        }
    };
    struct SubscriptionInfo {
        QString name;
        double monthlyCost = 0;
        std::optional<QDateTime> renewal;
        std::optional<QDateTime> trialEnd;
        bool operator==(const SubscriptionInfo&) const = default;
    };
    struct DatedItem {
        QString name;
        QDateTime date;
        int leadDays = 0;
        bool operator==(const DatedItem&) const = default;
    };
    struct TripInfo {
        QString destination;
        QDateTime start;
        double packingProgress = 0;
        bool operator==(const TripInfo&) const = default;
    };

    QDateTime now;
    QList<HabitInfo> habits;
    DaySeries moodByDay;
    DaySeries sleepByDay;
    std::optional<double> sleepAverage7;  // hours a night, as the wellness screen counts them
    double sleepTarget = 8;
    double waterAverage7 = 0;
    double waterGoal = 8;
    QList<BillInfo> bills;
    QList<SubscriptionInfo> subscriptions;
    QList<DatedItem> warranties;
    QList<DatedItem> importantDates;
    QList<TripInfo> trips;
    QList<double> goalsProgress;
    DaySeries stepsByDay;
    DaySet workoutDays;
    DaySeries hrvByDay;
    DaySeries restingHRByDay;
    DaySeries mindfulByDay;
    QList<QDateTime> morningCheckIns;
    QList<QDateTime> eveningCheckIns;
    bool morningDoneToday = false;
    bool eveningDoneToday = false;
    int goalsCheckInDue = 0;

    bool operator==(const LifeSnapshot&) const = default;

    // The hub's value before its first refresh.
    static LifeSnapshot empty(const QDateTime& now = QDateTime::currentDateTimeUtc());
};

// What a snapshot is made from. Absent readers count as empty stores.
struct LifeInputs {
    const HabitReading* habits = nullptr;
    const WellnessReading* wellness = nullptr;
    const HealthSeriesReading* health = nullptr;
    const LifeAdminReading* lifeAdmin = nullptr;
    const TripReading* trips = nullptr;
    QList<LifeGoal> goals;
    QList<JournalEntry> journal;  // newest first, as the journal keeps it
    // The moment habits are judged done "today"; the current time when invalid.
    QDateTime clock;

    // The readers registered in LifeReaders::shared(), with the given goals and journal.
    static LifeInputs registered(QList<LifeGoal> goals, QList<JournalEntry> journal);
};

// great 5 ... bad 1, as a double.
double moodValue(MoodLevel mood);

// A snapshot of the inputs at `now`.
LifeSnapshot makeLifeSnapshot(const QDateTime& now, const LifeInputs& inputs);

// Starts of calendar days in the default calendar, remembered per quarter hour (every
// zone offset and clock change falls on a quarter hour), so long series convert fast.
// The zone is resolved once: asking for the system zone reads the file system each time.
class DayStarts {
public:
    DayStarts();
    QDateTime of(const QDateTime& date);

private:
    QTimeZone m_zone;
    QHash<qint64, QDateTime> m_cache;
};

// The first journal entry, in list order, on the calendar day of `date`; null when none.
const JournalEntry* journalEntryOn(const QList<JournalEntry>& journal, const QDateTime& date);
