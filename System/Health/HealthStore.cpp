/*
 * Answers health reads through one replaceable store: the base class fails each read, while
 * SampleHealthStore answers from its own lists. The reads are coroutines, so a failure thrown in a
 * body is kept in the task and reaches the caller when it awaits. Category samples and workouts
 * are filtered by start time, both ends included, then share one sort and limit; statistics are
 * grouped by calendar day instead.
 */
#include "System/Health/HealthStore.h"

#include "System/Foundation/Calendar.h"

#include <QMap>
#include <algorithm>

namespace ts::health {

namespace {
HealthStore*& sharedOverride() {
    static HealthStore* store = nullptr;
    return store;
}

[[noreturn]] void unavailable() { throw ts::UserFacingError(kHealthUnavailableMessage); }

// Sorts before cutting, so startDescending with a limit of 1 leaves the newest entry. The sort is
// stable: entries with equal starts keep the order they were given in. A negative limit means no
// limit, and 0 gives an empty list.
template <typename T>
QList<T> ordered(QList<T> list, SortOrder order, int limit, auto&& start) {
    if (order != SortOrder::none)
        std::stable_sort(list.begin(), list.end(), [&](const T& a, const T& b) {
            return order == SortOrder::startAscending ? start(a) < start(b) : start(a) > start(b);
        });
    if (limit >= 0 && list.size() > limit) list.resize(limit);
    return list;
}
}  // namespace

HealthStore& HealthStore::shared() {
    static HealthStore fallback;
    return sharedOverride() ? *sharedOverride() : fallback;
}

// Only the pointer is kept, so the caller still owns the store and must reset this before
// destroying it.
void HealthStore::setSharedForTesting(HealthStore* store) { sharedOverride() = store; }

bool HealthStore::isHealthDataAvailable() const { return false; }

AuthorizationState HealthStore::authorizationState() const { return AuthorizationState::unavailable; }

QCoro::Task<void> HealthStore::requestReadAuthorization() {
    unavailable();
    // Not reached, but a co_return in the body is what makes this a coroutine; without it the
    // exception would leave the call itself.
    co_return;
}

QCoro::Task<QList<DailyStatistic>> HealthStore::dailyStatistics(Quantity, StatisticsOption, QDateTime, QDateTime,
                                                                QDateTime) {
    unavailable();
    co_return {};
}

QCoro::Task<QList<CategorySample>> HealthStore::categorySamples(Category, QDateTime, QDateTime, SortOrder, int) {
    unavailable();
    co_return {};
}

QCoro::Task<QList<Workout>> HealthStore::workouts(QDateTime, QDateTime, SortOrder, int) {
    unavailable();
    co_return {};
}

// ---- samples given to the store -------------------------------------------------------------

AuthorizationState SampleHealthStore::authorizationState() const {
    return authorizationRequests > 0 && !failAuthorization ? AuthorizationState::requested
                                                           : AuthorizationState::notDetermined;
}

QCoro::Task<void> SampleHealthStore::requestReadAuthorization() {
    // Counted before the refusal, so refused requests show in the count too; authorizationState
    // therefore also looks at failAuthorization.
    ++authorizationRequests;
    if (failAuthorization) throw ts::UserFacingError(QStringLiteral("The request for health data was refused."));
    co_return;
}

QCoro::Task<QList<DailyStatistic>> SampleHealthStore::dailyStatistics(Quantity quantity, StatisticsOption option,
                                                                      QDateTime start, QDateTime end,
                                                                      QDateTime anchor) {
    if (failQuantities) unavailable();
    co_return statisticsOf(quantities, quantity, option, start, end, anchor);
}

QList<DailyStatistic> SampleHealthStore::statisticsOf(const QList<QuantitySample>& samples, Quantity quantity,
                                                      StatisticsOption option, const QDateTime& start,
                                                      const QDateTime& end, const QDateTime& anchor) {
    QMap<QDateTime, std::pair<double, int>> days;  // sum and count
    for (const QuantitySample& s : samples) {
        if (s.quantity != quantity || s.start < start || s.start > end) continue;
        auto& [sum, count] = days[Calendar::startOfDay(s.start)];
        sum += s.value;
        ++count;
    }
    QList<DailyStatistic> out;
    // The days run from the anchor, not from `start`: with the anchor on the 1st, `start` on the
    // 3rd and `end` at noon on the 5th, five entries come out, the first two without a value. Each
    // step is brought back to a day's start because the lookup needs exactly the key made above.
    for (QDateTime day = Calendar::startOfDay(anchor); day.isValid() && day <= end;
         day = Calendar::startOfDay(Calendar::addDays(day, 1))) {
        DailyStatistic statistic;
        statistic.start = day;
        if (const auto it = days.constFind(day); it != days.constEnd()) {
            // A day has an entry only once a sample was added, so the count is at least 1: samples
            // of 50 and 60 average 55.
            if (option == StatisticsOption::cumulativeSum)
                statistic.sum = it->first;
            else
                statistic.average = it->first / it->second;
        }
        out.append(statistic);
    }
    return out;
}

QCoro::Task<QList<CategorySample>> SampleHealthStore::categorySamples(Category category, QDateTime start, QDateTime end,
                                                                      SortOrder order, int limit) {
    if (failCategories) unavailable();
    QList<CategorySample> out;
    for (const auto& [c, sample] : categories)
        if (c == category && sample.start >= start && sample.start <= end) out.append(sample);
    co_return ordered(std::move(out), order, limit, [](const CategorySample& s) { return s.start; });
}

QCoro::Task<QList<Workout>> SampleHealthStore::workouts(QDateTime start, QDateTime end, SortOrder order, int limit) {
    if (failWorkouts) unavailable();
    QList<Workout> out;
    for (const Workout& w : workoutList)
        if (w.start >= start && w.start <= end) out.append(w);
    co_return ordered(std::move(out), order, limit, [](const Workout& w) { return w.start; });
}

}  // namespace ts::health
