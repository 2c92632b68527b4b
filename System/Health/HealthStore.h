#pragma once
// Health data of this computer: whether there is any, read authorisation, and the reads
// the health features make (daily statistics of steps, heart-rate variability and
// resting heart rate; sleep and mindful-session samples; workouts).
//
// Linux has no health database: the default store reports no health data, a request
// for access fails with "unavailable" and every read fails the same way, so callers show
// their unavailable state and nothing pretends to have data. SampleHealthStore is a
// source that holds samples given to it (tests, a later import) and answers the reads
// from them.
#include "System/Foundation/Errors.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace ts::health {

// Quantities read as daily statistics, each in one unit: steps (count), heart-rate
// variability SDNN (milliseconds), resting heart rate (beats per minute).
enum class Quantity { stepCount, heartRateVariability, restingHeartRate };
// Categories read as samples.
enum class Category { sleepAnalysis, mindfulSession };
enum class StatisticsOption { cumulativeSum, discreteAverage };
enum class SortOrder { none, startAscending, startDescending };

// Values of sleep-analysis samples.
namespace sleep {
inline constexpr int inBed = 0;
inline constexpr int asleepUnspecified = 1;
inline constexpr int awake = 2;
inline constexpr int asleepCore = 3;
inline constexpr int asleepDeep = 4;
inline constexpr int asleepREM = 5;
}  // namespace sleep

enum class AuthorizationState {
    unavailable,    // no health data on this computer
    notDetermined,  // not asked yet
    requested,      // asked, and the request completed
};

// One day's statistic: its start and the sum or average of the samples that day.
struct DailyStatistic {
    QDateTime start;
    std::optional<double> sum;
    std::optional<double> average;
};

struct CategorySample {
    int value = 0;
    QDateTime start;
    QDateTime end;
};

struct Workout {
    QDateTime start;
    double durationSeconds = 0;
};

struct QuantitySample {
    Quantity quantity = Quantity::stepCount;
    double value = 0;
    QDateTime start;
    QDateTime end;
};

// The text of every failure of a store without health data.
inline const QString kHealthUnavailableMessage = QStringLiteral("Health data is not available on this computer.");

class HealthStore {
public:
    static HealthStore& shared();
    virtual ~HealthStore() = default;

    // Whether health data is available on this computer.
    virtual bool isHealthDataAvailable() const;
    virtual AuthorizationState authorizationState() const;
    // Asks for read access to health data. Throws when it cannot be asked for.
    virtual QCoro::Task<void> requestReadAuthorization();

    // The daily statistics of samples that start in [start, end], one per day from the
    // day of `anchor` on (days without samples have neither sum nor average). Throws
    // when the data cannot be read.
    virtual QCoro::Task<QList<DailyStatistic>> dailyStatistics(Quantity quantity, StatisticsOption option,
                                                               QDateTime start, QDateTime end, QDateTime anchor);
    // Samples of the category that start in [start, end], at most `limit`.
    virtual QCoro::Task<QList<CategorySample>> categorySamples(Category category, QDateTime start, QDateTime end,
                                                               SortOrder order, int limit);
    // Workouts that start in [start, end], at most `limit`.
    virtual QCoro::Task<QList<Workout>> workouts(QDateTime start, QDateTime end, SortOrder order, int limit);

    // Makes shared() answer `store` (tests); nullptr restores the default.
    static void setSharedForTesting(HealthStore* store);
};

// A store that has health data: the samples put into it. Day boundaries are those of
// the calendar helper's default zone.
class SampleHealthStore : public HealthStore {
public:
    QList<QuantitySample> quantities;
    QList<std::pair<Category, CategorySample>> categories;
    QList<Workout> workoutList;
    // Makes the next reads of that kind fail (tests of failure handling).
    bool failQuantities = false;
    bool failCategories = false;
    bool failWorkouts = false;
    bool failAuthorization = false;
    int authorizationRequests = 0;

    bool isHealthDataAvailable() const override { return true; }
    AuthorizationState authorizationState() const override;
    QCoro::Task<void> requestReadAuthorization() override;
    QCoro::Task<QList<DailyStatistic>> dailyStatistics(Quantity quantity, StatisticsOption option, QDateTime start,
                                                       QDateTime end, QDateTime anchor) override;
    QCoro::Task<QList<CategorySample>> categorySamples(Category category, QDateTime start, QDateTime end,
                                                       SortOrder order, int limit) override;
    QCoro::Task<QList<Workout>> workouts(QDateTime start, QDateTime end, SortOrder order, int limit) override;

private:
    static QList<DailyStatistic> statisticsOf(const QList<QuantitySample>& samples, Quantity quantity,
                                              StatisticsOption option, const QDateTime& start, const QDateTime& end,
                                              const QDateTime& anchor);
};

}  // namespace ts::health
