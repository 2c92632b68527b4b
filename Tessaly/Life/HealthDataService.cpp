/*
 * Reads about a month of health records into per-day series and summary figures, and passes sleep
 * on to the wellness agent as nights. Whether it is connected is a stored preference: connect()
 * sets it after authorization and then syncs, and sync() does nothing without it. A sync makes its
 * reads one after another and announces results as they arrive, so observers can see new steps
 * beside older workouts. The service may be destroyed during any wait, so members are touched
 * again only after the guarded pointer has been checked.
 */
#include "Tessaly/Life/HealthDataService.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Errors.h"
#include "System/Health/HealthStore.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Life/HealthSleepImport.h"
#include "Tessaly/Life/HealthWellnessAgent.h"

#include <QPointer>

using ts::Calendar;
namespace health = ts::health;

namespace {

constexpr qint64 kSecondsInWeek = 604800;

// The day series of daily statistics: sums above 0, or every average present.
HealthDataService::DaySeries series(const QList<health::DailyStatistic>& statistics, bool sums) {
    HealthDataService::DaySeries out;
    for (const health::DailyStatistic& s : statistics) {
        // Days with a sum of 0 are left out entirely, so averageSteps7() does not count them as
        // days.
        if (sums && s.sum && *s.sum > 0) out.insert(Calendar::startOfDay(s.start), *s.sum);
        if (!sums && s.average) out.insert(Calendar::startOfDay(s.start), *s.average);
    }
    return out;
}

// One read of daily statistics over the window; nothing when it fails, so each read
// keeps or clears only its own series.
QCoro::Task<std::optional<QList<health::DailyStatistic>>> readStatistics(health::HealthStore& store,
                                                                         health::Quantity quantity,
                                                                         health::StatisticsOption option,
                                                                         QDateTime start, QDateTime end) {
    try {
        // Awaited inside the try, so a failure during the read is caught here as well as one
        // raised by the call itself.
        co_return co_await store.dailyStatistics(quantity, option, start, end, start);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

}  // namespace

HealthDataService& HealthDataService::shared() {
    static HealthDataService* service =
        new HealthDataService(health::HealthStore::shared(), ts::Preferences::standard());
    return *service;
}

HealthDataService::HealthDataService(health::HealthStore& store, ts::Preferences& preferences,
                                     HealthWellnessAgent* wellness, Clock clock, QObject* parent)
    : QObject(parent), m_store(store), m_preferences(preferences), m_wellness(wellness), m_clock(std::move(clock)) {}

QDateTime HealthDataService::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

HealthWellnessAgent& HealthDataService::wellness() const {
    // The shared agent is looked up on use, so building this service does not build the agent.
    return m_wellness ? *m_wellness : HealthWellnessAgent::shared();
}

bool HealthDataService::isHealthDataAvailable() const { return m_store.isHealthDataAvailable(); }

// Read from the preferences each time, so there is no second copy in memory to keep in step. An
// unset key means not connected.
bool HealthDataService::isConnected() const { return m_preferences.boolValue(enabledKey, false); }

void HealthDataService::setLastError(std::optional<QString> error) {
    m_lastError = std::move(error);
    Q_EMIT changed();
}

std::optional<double> HealthDataService::averageSteps7() const {
    const QDateTime cutoff = Calendar::startOfDay(now()).addSecs(-kSecondsInWeek);
    double total = 0;
    int days = 0;
    for (auto it = m_stepsByDay.begin(); it != m_stepsByDay.end(); ++it)
        if (it.key() >= cutoff) {
            // Divides by the days that have an entry, not by the length of the week: 6000 and
            // 10000 steps with no other days give 8000. With no entries the result is empty, not
            // 0.
            total += it.value();
            ++days;
        }
    if (days == 0) return std::nullopt;
    return total / days;
}

QCoro::Task<void> HealthDataService::connect() {
    if (!m_store.isHealthDataAvailable()) {
        setLastError(QStringLiteral("Health data isn't available on this computer."));
        co_return;
    }
    QPointer<HealthDataService> self(this);
    // The failure text is kept in a local because the service may be gone when the wait ends. It
    // is shown only after the pointer check.
    std::optional<QString> failure;
    try {
        co_await m_store.requestReadAuthorization();
    } catch (const std::exception& error) {
        // Errors made for users carry their own message; others fall back to the exception's text,
        // read as UTF-8.
        const auto* facing = dynamic_cast<const ts::UserFacingError*>(&error);
        failure = QStringLiteral("Couldn't connect to health data: ") +
                  (facing ? facing->message() : QString::fromUtf8(error.what()));
    }
    if (!self) co_return;
    if (failure) {
        self->setLastError(failure);
        co_return;
    }
    // Must come before the sync, which returns at once while isConnected() is false.
    self->m_preferences.set(enabledKey, true);
    self->setLastError(std::nullopt);
    co_await self->sync(false);
}

void HealthDataService::disconnect() {
    m_preferences.set(enabledKey, false);
    m_stepsByDay.clear();
    m_workoutDays.clear();
    m_workoutMinutes7 = 0;
    // Without this, connecting again within the throttle time would skip the read and leave the
    // cleared figures empty.
    m_lastSync.reset();
    Q_EMIT changed();
}

QCoro::Task<void> HealthDataService::sync(bool force) {
    if (!isConnected() || !m_store.isHealthDataAvailable()) co_return;
    const QDateTime startedAt = now();
    // Forcing bypasses only the throttle; the connection and availability checks above still hold.
    if (!force && m_lastSync && m_lastSync->secsTo(startedAt) < throttleSeconds) co_return;

    // Read on 31 March, the window opens at the start of 1 March. The end stays at the moment the
    // sync began, so all the reads cover the same span however long they take.
    QDateTime start = Calendar::addDays(Calendar::startOfDay(startedAt), -30);
    if (!start.isValid()) start = startedAt;
    start = Calendar::startOfDay(start);
    const QDateTime end = startedAt;
    QPointer<HealthDataService> self(this);
    // Taken before the first wait, so the next read can be started without going through a service
    // that may be gone.
    health::HealthStore& store = m_store;

    // A failed read leaves the earlier steps in place. The two averages that follow are emptied
    // instead when their read fails.
    if (auto steps = co_await readStatistics(store, health::Quantity::stepCount,
                                             health::StatisticsOption::cumulativeSum, start, end)) {
        if (!self) co_return;
        m_stepsByDay = series(*steps, true);
        Q_EMIT changed();
    }
    auto hrv = co_await readStatistics(store, health::Quantity::heartRateVariability,
                                       health::StatisticsOption::discreteAverage, start, end);
    if (!self) co_return;
    m_hrvByDay = hrv ? series(*hrv, false) : DaySeries{};
    Q_EMIT changed();
    auto resting = co_await readStatistics(store, health::Quantity::restingHeartRate,
                                           health::StatisticsOption::discreteAverage, start, end);
    if (!self) co_return;
    m_restingHRByDay = resting ? series(*resting, false) : DaySeries{};
    Q_EMIT changed();

    std::optional<QList<health::CategorySample>> mindful;
    try {
        mindful =
            co_await store.categorySamples(health::Category::mindfulSession, start, end, health::SortOrder::none, 500);
    } catch (const std::exception&) {}
    if (!self) co_return;
    if (mindful) {
        DaySeries minutes;
        // Sessions add up under the day they start on, an entry beginning at 0: 600000 ms and
        // 300000 ms on one day make 15 minutes. One that runs past midnight counts wholly for its
        // first day.
        for (const health::CategorySample& s : *mindful)
            minutes[Calendar::startOfDay(s.start)] += static_cast<double>(s.start.msecsTo(s.end)) / 60000.0;
        m_mindfulByDay = minutes;
        Q_EMIT changed();
    }

    std::optional<QList<health::Workout>> workouts;
    try {
        workouts = co_await store.workouts(start, end, health::SortOrder::startDescending, 200);
    } catch (const std::exception&) {}
    if (!self) co_return;
    if (workouts) {
        QSet<QDateTime> days;
        double minutes = 0;
        const QDateTime weekAgo = startedAt.addSecs(-kSecondsInWeek);
        for (const health::Workout& w : *workouts) {
            days.insert(Calendar::startOfDay(w.start));
            // Workout days cover the whole window, but minutes only the last seven times 24 hours
            // before the sync began. A workout of 2700 seconds three days ago adds 45; one from
            // ten days ago adds only its day.
            if (w.start >= weekAgo) minutes += w.durationSeconds / 60.0;
        }
        m_workoutDays = days;
        m_workoutMinutes7 = minutes;
        Q_EMIT changed();
    }

    std::optional<QList<health::CategorySample>> sleep;
    try {
        sleep = co_await store.categorySamples(health::Category::sleepAnalysis, start, end,
                                               health::SortOrder::startAscending, 3000);
    } catch (const std::exception&) {}
    if (!self) co_return;
    if (sleep) {
        const auto nights = HealthSleepImport::nights(HealthSleepImport::asleepIntervals(*sleep));
        // The nights count as added once they are on disk; a refused write is told as such.
        SecureStore::SaveWatch watch = wellness().watchSaving();
        const int added = HealthSleepImport::importNights(nights, wellness());
        bool saved = true;
        // With no nights added there is no write to wait for, and the count becomes 0.
        if (added > 0) {
            QCoro::Task<bool> saving = watch.saved();
            saved = co_await std::move(saving);
            if (!self) co_return;
        }
        m_importedNights = saved ? added : 0;
    }
    // Stamped at the end and even when reads failed, so the next unforced sync waits out the
    // throttle either way.
    m_lastSync = now();
    Q_EMIT changed();
}

#include "moc_HealthDataService.cpp"
