#pragma once
// The one store of wellness records: water, sleep, moods and daily check-ins, each list
// kept whole in the protected store ("wellness_water_logs", "wellness_sleep_logs",
// "wellness_mood_entries", "wellness_checkins"), in the order added. It answers the day
// and week figures and the wellness score, and asks the AI engine for an insight.
// The daily targets are read once from the preference "wellness_settings".
#include "Tessaly/Life/LifeAIRequest.h"
#include "Tessaly/Life/LifeSources.h"
#include "Tessaly/Life/WellnessRecords.h"
#include "Tessaly/Platform/BackgroundLoad.h"
#include "Tessaly/Platform/SecureStore.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

class HealthWellnessAgent : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    using Ask = life::EngineAsk;

    static HealthWellnessAgent& shared();
    // Loads the lists, registers the reload closure and reads the settings; `inBackground`
    // reads the lists on the worker pool (the application's agent), else at once. Empty
    // functions take the system clock and the shared AI engine.
    HealthWellnessAgent(SecureStore& store, ts::Preferences& preferences, Clock clock = {}, Ask ask = {},
                        QObject* parent = nullptr, bool inBackground = false);

    inline static const QString waterKey = QStringLiteral("wellness_water_logs");
    inline static const QString sleepKey = QStringLiteral("wellness_sleep_logs");
    inline static const QString moodKey = QStringLiteral("wellness_mood_entries");
    inline static const QString checkInKey = QStringLiteral("wellness_checkins");
    inline static const QString insightSystemText = QStringLiteral(
        "You are a wellness coach who uses data-driven insights. Be warm, encouraging, and specific. Reference actual "
        "patterns in their data. Keep advice actionable and realistic.");

    QDateTime now() const;
    // The store as the life analysis reads it.
    WellnessReading& reading() { return m_reading; }
    // Taken before an import's changes: tells once they are on disk.
    SecureStore::SaveWatch watchSaving() const { return SecureStore::SaveWatch(m_store); }

    const QList<WaterLog>& waterLogs() const { return m_waterLogs; }
    const QList<SleepLog>& sleepLogs() const { return m_sleepLogs; }
    const QList<MoodEntry>& moodEntries() const { return m_moodEntries; }
    const QList<WellnessCheckIn>& wellnessCheckIns() const { return m_checkIns; }
    bool isProcessing() const { return m_requests.busy(); }
    // A background read is out: the lists are what changed since, until it is back.
    bool isLoading() const { return m_load.isLoading(); }
    double dailyWaterGoal() const { return m_settings.waterGoal; }
    double targetSleepHours() const { return m_settings.sleepTarget; }
    double breakReminderInterval() const { return m_settings.breakInterval; }
    bool breakReminderEnabled() const { return m_settings.breakEnabled; }
    // Replace a list and announce it, without saving (tests).
    void setWaterLogs(QList<WaterLog> logs);
    void setSleepLogs(QList<SleepLog> logs);
    void setMoodEntries(QList<MoodEntry> entries);
    void setCheckIns(QList<WellnessCheckIn> checkIns);

    // ---- changes: each appends, announces and saves its list ---------------------------
    // Glasses drunk now: the log made (also while the logs are still read, when it joins
    // them once they are in). An amount that is not a finite number is refused (nothing).
    std::optional<WaterLog> logWater(double amount);
    // Removes the last water log of today; false (nothing saved) without one.
    bool removeLastWaterToday();
    // Removes the water log with the id, or puts a removed one back at `position` (clamped);
    // each saves the water logs.
    void removeWaterLog(const QUuid& id);
    void restoreWaterLog(const WaterLog& log, qsizetype position);
    // A night from bedtime to wake time; its duration in hours is not clamped.
    void logSleep(const QDateTime& bedtime, const QDateTime& wakeTime, SleepQuality quality);
    void addMoodEntry(const MoodEntry& entry);
    void addCheckIn(const WellnessCheckIn& checkIn);

    // ---- figures (computed on every call) ----------------------------------------------
    // The latest night that ended today or yesterday.
    std::optional<SleepLog> lastNightSleep() const;
    std::optional<MoodEntry> todaysMood() const;
    std::optional<WellnessCheckIn> todaysCheckIn() const;
    double todayWaterTotal() const;
    // Glasses per day with a log over the 7 whole days before today; over the rolling week
    // (now back 7 calendar days): hours per night, mood score per entry (3 without entries).
    double weeklyWaterAverage() const;
    double averageSleep7() const;
    double weeklyMoodAverage() const;
    // Whether the rolling week holds a water log, a night or a mood entry to average over.
    bool hasWeeklyWater() const;
    bool hasWeeklySleep() const;
    bool hasWeeklyMood() const;
    // 20 to 100 from today's last check-in; 0 without one.
    int wellnessScore() const;

    // ---- insight ----------------------------------------------------------------------
    QCoro::Task<QString> generateInsight();
    QString insightPrompt() const;
    static QString moodSummaryLine(const MoodEntry& entry);
    static QString sleepSummaryLine(const SleepLog& log);

    // ---- persistence -----------------------------------------------------------------
    void loadAll();
    void loadSettings();
    // Nothing is written while a background read is out: what changed is written once it
    // is back.
    void saveWaterLogs();
    void saveSleepLogs();
    void saveMoodEntries();
    void saveCheckIns();

Q_SIGNALS:
    void waterLogsChanged();
    void sleepLogsChanged();
    void moodEntriesChanged();
    void checkInsChanged();
    void isProcessingChanged(bool processing);
    void changed();

private:
    class Reading : public WellnessReading {
    public:
        explicit Reading(const HealthWellnessAgent& agent) : m_agent(agent) {}
        QList<WellnessReading::MoodEntry> moodEntries() const override;
        QList<WellnessReading::SleepLog> sleepLogs() const override;
        double targetSleepHours() const override { return m_agent.targetSleepHours(); }
        double weeklyWaterAverage() const override { return m_agent.weeklyWaterAverage(); }
        double dailyWaterGoal() const override { return m_agent.dailyWaterGoal(); }

    private:
        const HealthWellnessAgent& m_agent;
    };

    struct Stored {
        std::optional<QList<WaterLog>> water;
        std::optional<QList<SleepLog>> sleep;
        std::optional<QList<MoodEntry>> moods;
        std::optional<QList<WellnessCheckIn>> checkIns;
    };
    void publish(Stored stored);
    void writeKeptChanges();
    // Applies a change to one list, announces it and writes the list; while a read is out,
    // the change waits for it and is applied over what it brings.
    void change(const std::function<void()>& apply, void (HealthWellnessAgent::*save)(),
                void (HealthWellnessAgent::*announce)());

    QDateTime weekStart() const;
    bool inWaterWeek(const QDateTime& date) const;
    bool isToday(const QDateTime& date) const;

    SecureStore& m_store;
    ts::Preferences& m_preferences;
    Clock m_clock;
    Ask m_ask;
    QList<WaterLog> m_waterLogs;
    QList<SleepLog> m_sleepLogs;
    QList<MoodEntry> m_moodEntries;
    QList<WellnessCheckIn> m_checkIns;
    WellnessSettings m_settings;
    bool m_inBackground = false;
    BackgroundLoad m_load;
    life::RequestCount m_requests{[this](bool busy) {
        Q_EMIT isProcessingChanged(busy);
        Q_EMIT changed();
    }};
    Reading m_reading{*this};
};
