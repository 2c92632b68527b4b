#pragma once
// What the life analysis reads of the stores of habits, wellness, health data, life
// admin and travel: one small read interface per store, which the store implements,
// and an in-memory form of each for tests. The records here carry only the fields the
// analysis reads; the stores keep their own full records.
//
// The application's stores register themselves in LifeReaders::shared(); until a store
// has registered, its reader is absent and the analysis sees an empty store.
#include "Tessaly/Life/MoodLevel.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

// Start of a calendar day (UTC instant) → value of that day.
using DaySeries = QMap<QDateTime, double>;
// Starts of calendar days.
using DaySet = QSet<QDateTime>;

// A bill's payment state, judged the same way by the life-admin store and by every
// reader of its bills. A bill whose due date moves on when paid (recurring) owes its
// current period whenever that due date has passed; any other bill owes nothing once it
// has been paid (it is settled).
namespace bill_payment {
inline bool isSettled(bool dueDateMovesWhenPaid, const std::optional<QDateTime>& lastPaidDate) {
    return !dueDateMovesWhenPaid && lastPaidDate.has_value();
}
inline bool isOverdue(const QDateTime& dueDate, bool dueDateMovesWhenPaid, const std::optional<QDateTime>& lastPaidDate,
                      const QDateTime& now) {
    return dueDate < now && !isSettled(dueDateMovesWhenPaid, lastPaidDate);
}
}  // namespace bill_payment

class HabitReading {
public:
    struct Habit {
        QUuid id;
        QString name;
        bool operator==(const Habit&) const = default;
    };
    struct Completion {
        QUuid habitId;
        QDateTime date;
        bool operator==(const Completion&) const = default;
    };

    virtual ~HabitReading() = default;
    // The habits that are not archived, in stored order.
    virtual QList<Habit> activeHabits() const = 0;
    virtual QList<Completion> completions() const = 0;
    // The ids of the active habits due today by their frequency.
    virtual QSet<QUuid> habitsDueToday() const = 0;
    // Consecutive completed days back from today (from yesterday when today is not done).
    virtual int currentStreak(const QUuid& habit) const = 0;
    // Completed on the calendar day of `date`.
    virtual bool isCompleted(const QUuid& habit, const QDateTime& date) const = 0;
    // Completed days over due days within the last `days` days, 0 to 1.
    virtual double completionRate(const QUuid& habit, int days) const = 0;
};

class WellnessReading {
public:
    struct MoodEntry {
        MoodLevel mood = MoodLevel::okay;
        QDateTime date;
    };
    struct SleepLog {
        QDateTime wakeTime;
        double duration = 0;  // hours
    };

    // The start of the rolling week the wellness figures cover: 7 days before `now`.
    static QDateTime weekStart(const QDateTime& now);
    // Mean hours a night over the logs that end at or after `since`; absent without one.
    // The wellness screen and the life hub both read sleep through it.
    template <class Logs>
    static std::optional<double> meanSleepSince(const Logs& logs, const QDateTime& since) {
        double total = 0;
        int nights = 0;
        for (const auto& log : logs)
            if (log.wakeTime >= since) {
                total += log.duration;
                ++nights;
            }
        if (nights == 0) return std::nullopt;
        return total / nights;
    }

    virtual ~WellnessReading() = default;
    virtual QList<MoodEntry> moodEntries() const = 0;
    virtual QList<SleepLog> sleepLogs() const = 0;
    virtual double targetSleepHours() const = 0;  // default 8
    // Glasses a day over the days with logs of the 7 before today; 0 without logs.
    virtual double weeklyWaterAverage() const = 0;
    virtual double dailyWaterGoal() const = 0;  // glasses, default 8
};

class HealthSeriesReading {
public:
    virtual ~HealthSeriesReading() = default;
    virtual DaySeries stepsByDay() const = 0;
    virtual DaySeries hrvByDay() const = 0;
    virtual DaySeries restingHRByDay() const = 0;
    virtual DaySeries mindfulByDay() const = 0;
    virtual DaySet workoutDays() const = 0;
    virtual std::optional<QDateTime> lastSync() const = 0;
};

class LifeAdminReading {
public:
    enum class Cycle { weekly, monthly, quarterly, annually, lifetime };
    struct Bill {
        QUuid id;
        QString name;
        double amount = 0;
        QDateTime dueDate;
        bool autoPay = false;
        std::optional<QDateTime> lastPaidDate = std::nullopt;
        bool dueDateMovesWhenPaid = false;
    };
    struct Subscription {
        QString name;
        double amount = 0;
        Cycle billingCycle = Cycle::monthly;
        std::optional<QDateTime> nextBillingDate;
        std::optional<QDateTime> trialEndDate;
    };
    struct Warranty {
        QString productName;
        std::optional<QDateTime> expiryDate;
    };
    struct ImportantDate {
        QString title;
        QDateTime date;
        int reminderDaysBefore = 0;
    };

    virtual ~LifeAdminReading() = default;
    virtual QList<Bill> bills() const = 0;
    // Subscriptions whose status is active (not trial, paused, cancelled or expired).
    virtual QList<Subscription> activeSubscriptions() const = 0;
    virtual QList<Warranty> warranties() const = 0;
    virtual QList<ImportantDate> importantDates() const = 0;
};

class TripReading {
public:
    struct ItineraryItem {
        QDateTime startTime;
        QString title;
        QString location;  // may be empty
    };
    struct Trip {
        QString destination;
        QDateTime startDate;
        int packingItems = 0;  // items of the packing list
        int packedItems = 0;   // of them packed
        QUuid id;
        QDateTime endDate;
        double budget = 0;
        QList<double> expenses;  // the amounts spent
        QList<ItineraryItem> itinerary;
        QString flightInfo;  // may be empty
        QString hotelInfo;   // may be empty
    };

    virtual ~TripReading() = default;
    virtual QList<Trip> trips() const = 0;
};

// ---- in-memory forms ---------------------------------------------------------------

// Streaks, due flags and rates are given, not computed; completions answer isCompleted
// by calendar day.
class InMemoryHabits : public HabitReading {
public:
    QList<Habit> habits;
    QList<Completion> completionList;
    QSet<QUuid> dueToday;
    QHash<QUuid, int> streaks;
    QHash<QUuid, double> rates;

    QList<Habit> activeHabits() const override { return habits; }
    QList<Completion> completions() const override { return completionList; }
    QSet<QUuid> habitsDueToday() const override { return dueToday; }
    int currentStreak(const QUuid& habit) const override { return streaks.value(habit); }
    bool isCompleted(const QUuid& habit, const QDateTime& date) const override;
    double completionRate(const QUuid& habit, int) const override { return rates.value(habit); }
};

class InMemoryWellness : public WellnessReading {
public:
    QList<MoodEntry> moods;
    QList<SleepLog> sleep;
    double sleepTarget = 8;
    double waterAverage = 0;
    double waterGoal = 8;

    QList<MoodEntry> moodEntries() const override { return moods; }
    QList<SleepLog> sleepLogs() const override { return sleep; }
    double targetSleepHours() const override { return sleepTarget; }
    double weeklyWaterAverage() const override { return waterAverage; }
    double dailyWaterGoal() const override { return waterGoal; }
};

class InMemoryHealthSeries : public HealthSeriesReading {
public:
    DaySeries steps, hrv, restingHR, mindful;
    DaySet workouts;
    std::optional<QDateTime> synced;

    DaySeries stepsByDay() const override { return steps; }
    DaySeries hrvByDay() const override { return hrv; }
    DaySeries restingHRByDay() const override { return restingHR; }
    DaySeries mindfulByDay() const override { return mindful; }
    DaySet workoutDays() const override { return workouts; }
    std::optional<QDateTime> lastSync() const override { return synced; }
};

class InMemoryLifeAdmin : public LifeAdminReading {
public:
    QList<Bill> billList;
    QList<Subscription> subscriptions;
    QList<Warranty> warrantyList;
    QList<ImportantDate> dates;

    QList<Bill> bills() const override { return billList; }
    QList<Subscription> activeSubscriptions() const override { return subscriptions; }
    QList<Warranty> warranties() const override { return warrantyList; }
    QList<ImportantDate> importantDates() const override { return dates; }
};

class InMemoryTrips : public TripReading {
public:
    QList<Trip> tripList;
    QList<Trip> trips() const override { return tripList; }
};

// ---- registration ------------------------------------------------------------------

// The readers of the application's stores. A store registers itself once, with the
// QObject whose `changed()` signal announces its changes; each change is passed on
// as storeChanged(). A reader whose notifier is destroyed is dropped.
class LifeReaders : public QObject {
    Q_OBJECT
public:
    static LifeReaders& shared();
    explicit LifeReaders(QObject* parent = nullptr) : QObject(parent) {}

    void setHabits(HabitReading* reader, QObject* notifier);
    void setWellness(WellnessReading* reader, QObject* notifier);
    void setHealth(HealthSeriesReading* reader, QObject* notifier);
    void setLifeAdmin(LifeAdminReading* reader, QObject* notifier);
    void setTrips(TripReading* reader, QObject* notifier);

    const HabitReading* habits() const { return m_habits.notifier ? m_habits.reader : nullptr; }
    const WellnessReading* wellness() const { return m_wellness.notifier ? m_wellness.reader : nullptr; }
    const HealthSeriesReading* health() const { return m_health.notifier ? m_health.reader : nullptr; }
    const LifeAdminReading* lifeAdmin() const { return m_admin.notifier ? m_admin.reader : nullptr; }
    const TripReading* trips() const { return m_trips.notifier ? m_trips.reader : nullptr; }

Q_SIGNALS:
    void storeChanged();

private:
    template <typename R>
    struct Slot {
        R* reader = nullptr;
        QPointer<QObject> notifier;
        QMetaObject::Connection connection;
    };
    template <typename R>
    void assign(Slot<R>& slot, R* reader, QObject* notifier);

    Slot<HabitReading> m_habits;
    Slot<WellnessReading> m_wellness;
    Slot<HealthSeriesReading> m_health;
    Slot<LifeAdminReading> m_admin;
    Slot<TripReading> m_trips;
};
