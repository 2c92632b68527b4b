#pragma once
// The application's reader of health data: the connection the user allows, the last
// connection error, and the day series a sync reads (steps, heart-rate variability,
// resting heart rate, mindful minutes, workout days and minutes), held in memory only.
// A sync also imports new nights of sleep into the wellness store.
//
// Without health data on this computer (always on Linux unless a source is given)
// connect reports it in lastError() and syncs do nothing: the series stay empty.
#include "Tessaly/Life/LifeSources.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

namespace ts {
class Preferences;
namespace health {
class HealthStore;
}
}  // namespace ts

class HealthWellnessAgent;

class HealthDataService : public QObject, public HealthSeriesReading {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // Start of a day → value of that day.
    using DaySeries = ::DaySeries;

    // Becomes true once a connection request has completed.
    inline static const QString enabledKey = QStringLiteral("health.appleHealthEnabled");
    // Syncs closer together than this are skipped unless forced.
    static constexpr qint64 throttleSeconds = 900;

    static HealthDataService& shared();
    // `wellness` receives the imported nights (the shared store when null).
    HealthDataService(ts::health::HealthStore& store, ts::Preferences& preferences,
                      HealthWellnessAgent* wellness = nullptr, Clock clock = {}, QObject* parent = nullptr);

    QDateTime now() const;
    bool isHealthDataAvailable() const;
    // The user switched the connection on (the preference).
    bool isConnected() const;
    const std::optional<QString>& lastError() const { return m_lastError; }

    DaySeries stepsByDay() const override { return m_stepsByDay; }
    DaySet workoutDays() const override { return m_workoutDays; }
    double workoutMinutes7() const { return m_workoutMinutes7; }
    DaySeries hrvByDay() const override { return m_hrvByDay; }
    DaySeries restingHRByDay() const override { return m_restingHRByDay; }
    DaySeries mindfulByDay() const override { return m_mindfulByDay; }
    std::optional<QDateTime> lastSync() const override { return m_lastSync; }
    int importedNights() const { return m_importedNights; }
    // Mean steps of the days with steps from the start of today minus seven days on.
    std::optional<double> averageSteps7() const;

    // Asks for read access. Without health data on this computer, or when the request
    // fails, the error text is kept in lastError() and the connection stays as it was;
    // otherwise the connection is switched on and a first sync runs.
    QCoro::Task<void> connect();
    // Reads the last 30 days and today, unless disconnected, without health data, or
    // (unless forced) within 15 minutes of the last sync. A read that fails keeps or
    // clears its series as the read's rule says; the sync always ends by setting lastSync.
    QCoro::Task<void> sync(bool force);
    // Switches the connection off and clears the steps, workouts and lastSync.
    void disconnect();

Q_SIGNALS:
    void changed();

private:
    void setLastError(std::optional<QString> error);
    HealthWellnessAgent& wellness() const;

    ts::health::HealthStore& m_store;
    ts::Preferences& m_preferences;
    HealthWellnessAgent* m_wellness;
    Clock m_clock;
    DaySeries m_stepsByDay, m_hrvByDay, m_restingHRByDay, m_mindfulByDay;
    DaySet m_workoutDays;
    double m_workoutMinutes7 = 0;
    std::optional<QDateTime> m_lastSync;
    int m_importedNights = 0;
    std::optional<QString> m_lastError;
};
