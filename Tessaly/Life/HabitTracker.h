#pragma once
// The one store of habits and their completions, kept in the protected store under
// "habit_tracker_habits" and "habit_tracker_completions". It derives the habits due
// today, streaks, completion rates, today's fraction and the perfect-day streak from a
// per-habit set of completed days, toggles completions, deletes habits with their
// completions and reminder, posts each habit's daily reminder through the notification
// submitter and asks the AI engine for coaching and suggestions.
//
// Day arithmetic uses the shared calendar helper's zone at the moment of each call.
#include "System/Notifications/NotificationTypes.h"
#include "Tessaly/Life/HabitRecords.h"
#include "Tessaly/Life/LifeAIRequest.h"
#include "Tessaly/Life/LifeSources.h"
#include "Tessaly/Platform/BackgroundLoad.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

class SecureStore;

class HabitTracker : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    using Ask = life::EngineAsk;
    // The user's headline and years of experience; the default reads the shared profile.
    struct Profile {
        QString headline;
        int yearsOfExperience = 0;
    };
    using ProfileSource = std::function<Profile()>;

    static HabitTracker& shared();
    // Loads both lists and registers the reload closure; `inBackground` reads them on the
    // worker pool (the application's tracker), else at once. Empty functions take the
    // system clock, the shared AI engine and the shared profile.
    explicit HabitTracker(SecureStore& store, Clock clock = {}, Ask ask = {}, ProfileSource profile = {},
                          QObject* parent = nullptr, bool inBackground = false);

    inline static const QString habitsKey = QStringLiteral("habit_tracker_habits");
    inline static const QString completionsKey = QStringLiteral("habit_tracker_completions");
    inline static const QString reminderBody = QStringLiteral("Time for your habit!");
    static constexpr int maxCurrentStreak = 3650;
    static constexpr int perfectDayLookback = 400;

    QDateTime now() const;
    // The tracker as the life analysis reads it.
    HabitReading& reading() { return m_reading; }

    const QList<Habit>& habits() const { return m_habits; }
    const QList<HabitCompletion>& completions() const { return m_completions; }
    bool isProcessing() const { return m_requests.busy(); }
    // A background read is out: the lists are what changed since, until it is back.
    bool isLoading() const { return m_load.isLoading(); }
    // Replace a list and announce it, without saving (tests).
    void setHabits(QList<Habit> habits);
    void setCompletions(QList<HabitCompletion> completions);

    // ---- changes ---------------------------------------------------------------------
    // Puts the habit at the front, saves the habits and schedules its reminder. A target
    // that is not a finite number is refused with the reason, and nothing changes.
    [[nodiscard]] std::optional<QString> addHabit(const Habit& habit);
    // Removes the habit's completion on the day of `date`, or adds one dated at the start
    // of that day (any id is accepted); saves the completions.
    void toggleCompletion(const QUuid& habitId, const QDateTime& date);
    // Removes every habit with the id and its completions, saves both and cancels its reminder.
    void deleteHabit(const QUuid& habitId);
    // Puts a deleted habit back at `position` (clamped to the list) with its completions,
    // saves both and schedules its reminder. A habit whose id is listed changes nothing.
    void restoreHabit(const Habit& habit, qsizetype position, const QList<HabitCompletion>& completions);

    // ---- derived figures -----------------------------------------------------------
    QList<Habit> activeHabits() const;
    QList<Habit> habitsDueToday() const;
    bool isCompleted(const QUuid& habitId, const QDateTime& date) const;
    int currentStreak(const QUuid& habitId) const;
    int longestStreak(const QUuid& habitId) const;
    // Completed days over due days in the last `days` days, from the day the habit was made
    // on (today's completion counts, today's due does not), at most 1; for a habit made today,
    // 1 once done; 0 for completions without due days; nothing without due days or
    // completions, or for a window of 0 or less.
    std::optional<double> completionRateIfAny(const Habit& habit, int days) const;
    // The same, 0 where there is nothing.
    double completionRate(const Habit& habit, int days) const;
    double todayCompletionFraction() const;
    int perfectDayStreak() const;

    // ---- reminders ------------------------------------------------------------------
    // "habit_" and the id; every day at the hour and minute of reminderTime, whatever the
    // frequency. None without a reminder time.
    static std::optional<ts::notifications::NotificationRequest> reminderRequest(const Habit& habit);
    void scheduleReminder(const Habit& habit);
    void cancelReminder(const QUuid& habitId);

    // ---- AI ---------------------------------------------------------------------------
    QCoro::Task<QString> habitCoaching(Habit habit);
    QCoro::Task<QString> suggestHabits();
    QString coachingPrompt(const Habit& habit) const;
    QString suggestionsPrompt() const;
    static const QString coachingSystemText;
    static const QString suggestionsSystemText;

    // ---- persistence --------------------------------------------------------------------
    void load();
    // Nothing is written while a background read is out: what changed is written once it
    // is back.
    void saveHabits();
    void saveCompletions();

Q_SIGNALS:
    void habitsChanged();
    void completionsChanged();
    void isProcessingChanged(bool processing);
    void changed();
    // A completion was added (a moment worth counting for the review prompt).
    void significantEvent();

private:
    class Reading : public HabitReading {
    public:
        explicit Reading(const HabitTracker& tracker) : m_tracker(tracker) {}
        QList<HabitReading::Habit> activeHabits() const override;
        QList<Completion> completions() const override;
        QSet<QUuid> habitsDueToday() const override;
        int currentStreak(const QUuid& habit) const override { return m_tracker.currentStreak(habit); }
        bool isCompleted(const QUuid& habit, const QDateTime& date) const override {
            return m_tracker.isCompleted(habit, date);
        }
        double completionRate(const QUuid& habit, int days) const override;

    private:
        const HabitTracker& m_tracker;
    };

    using CompletedDays = QHash<QUuid, QSet<QDateTime>>;
    struct Stored {
        std::optional<QList<Habit>> habits;
        std::optional<QList<HabitCompletion>> completions;
        CompletedDays days;  // of the completions read
    };
    void publish(Stored stored);
    // Applies a change and writes the lists named; while a read is out, the change waits
    // for it and is applied over what it brings.
    enum Lists { habitList = 1, completionList = 2 };
    void change(const std::function<void()>& apply, int lists);
    static CompletedDays completedDaysOf(const QList<HabitCompletion>& completions);
    void rebuildCompletedDays();
    const QSet<QDateTime>* daysOf(const QUuid& habitId) const;

    SecureStore& m_store;
    Clock m_clock;
    Ask m_ask;
    ProfileSource m_profile;
    QList<Habit> m_habits;
    QList<HabitCompletion> m_completions;
    CompletedDays m_completedDays;
    bool m_inBackground = false;
    BackgroundLoad m_load;
    life::RequestCount m_requests{[this](bool busy) {
        Q_EMIT isProcessingChanged(busy);
        Q_EMIT changed();
    }};
    Reading m_reading{*this};
};
