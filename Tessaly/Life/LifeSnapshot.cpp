/*
 * Copies what the registered stores report into one plain value that can be analysed without going
 * back to them. makeLifeSnapshot() handles the inputs one after another and skips a null reader,
 * which leaves the snapshot's default values for that part. Instants from mood, sleep and habit
 * records pass through one DayStarts, so their day keys are computed in the same zone and can be
 * matched with each other.
 */
#include "Tessaly/Life/LifeSnapshot.h"

#include "System/Foundation/Calendar.h"

namespace {

constexpr qint64 kQuarterHourMSecs = 15 * 60 * 1000;

double monthlyCost(const LifeAdminReading::Subscription& s) {
    using C = LifeAdminReading::Cycle;
    // Spreads each price over a month: 10 a week becomes 10 * 52 / 12 = 43.33, 30 a quarter
    // becomes 10, 120 a year becomes 10. A lifetime purchase has no running cost.
    switch (s.billingCycle) {
    case C::weekly: return s.amount * 52 / 12;
    case C::monthly: return s.amount;
    case C::quarterly: return s.amount / 3;
    case C::annually: return s.amount / 12;
    case C::lifetime: return 0;
    }
    return 0;
}

}  // namespace

DayStarts::DayStarts() : m_zone(ts::Calendar::resolvedZone({})) {}

QDateTime DayStarts::of(const QDateTime& date) {
    const qint64 msecs = date.toMSecsSinceEpoch();
    // Rounds down for instants before 1970 too. For -1 ms this gives (-1 - 900000 + 1) / 900000 =
    // -1, where plain division would give 0 and share a cache entry with the first quarter hour
    // after the epoch, which can belong to the next day.
    const qint64 bucket = msecs >= 0 ? msecs / kQuarterHourMSecs : (msecs - kQuarterHourMSecs + 1) / kQuarterHourMSecs;
    auto it = m_cache.constFind(bucket);
    if (it != m_cache.constEnd()) return *it;
    const QDateTime start = ts::Calendar::startOfDay(date, m_zone);
    m_cache.insert(bucket, start);
    return start;
}

double moodValue(MoodLevel mood) { return moodScore(mood); }

LifeSnapshot LifeSnapshot::empty(const QDateTime& now) {
    LifeSnapshot s;
    s.now = now;
    return s;
}

// Readers are borrowed pointers, null for a store that is absent, so the result should be used
// while the stores live. `clock` stays invalid, which makes the snapshot judge habits by the
// current time.
LifeInputs LifeInputs::registered(QList<LifeGoal> goals, QList<JournalEntry> journal) {
    const LifeReaders& r = LifeReaders::shared();
    LifeInputs in;
    in.habits = r.habits();
    in.wellness = r.wellness();
    in.health = r.health();
    in.lifeAdmin = r.lifeAdmin();
    in.trips = r.trips();
    in.goals = std::move(goals);
    in.journal = std::move(journal);
    return in;
}

// The pointer leads into the caller's list and is valid only while that list exists unchanged.
const JournalEntry* journalEntryOn(const QList<JournalEntry>& journal, const QDateTime& date) {
    for (const JournalEntry& e : journal)
        if (ts::Calendar::isSameDay(e.date, date)) return &e;
    return nullptr;
}

LifeSnapshot makeLifeSnapshot(const QDateTime& now, const LifeInputs& in) {
    LifeSnapshot s = LifeSnapshot::empty(now);
    DayStarts days;

    if (const WellnessReading* w = in.wellness) {
        QHash<QDateTime, std::pair<double, int>> mood;
        for (const WellnessReading::MoodEntry& e : w->moodEntries()) {
            // A new day starts at sum 0 and count 0. Several moods on one day are averaged below:
            // 5 and 3 give 4.
            auto& [sum, count] = mood[days.of(e.date)];
            sum += moodValue(e.mood);
            ++count;
        }
        for (auto it = mood.cbegin(); it != mood.cend(); ++it) s.moodByDay.insert(it.key(), it->first / it->second);
        // Logs that end on the same day add up: 6 hours and a 1.5 hour nap give 7.5 for the day.
        // The average on the next line counts them as two logs instead.
        for (const WellnessReading::SleepLog& log : w->sleepLogs()) s.sleepByDay[days.of(log.wakeTime)] += log.duration;
        s.sleepAverage7 = WellnessReading::meanSleepSince(w->sleepLogs(), WellnessReading::weekStart(now));
        s.sleepTarget = w->targetSleepHours();
        s.waterAverage7 = w->weeklyWaterAverage();
        s.waterGoal = w->dailyWaterGoal();
    }

    if (const HabitReading* h = in.habits) {
        // Only doneToday follows this moment. The due set, streak and rate are asked for without a
        // date, so they rest on the reader's own idea of today.
        const QDateTime today = in.clock.isValid() ? in.clock : QDateTime::currentDateTimeUtc();
        const QSet<QUuid> due = h->habitsDueToday();
        // One pass over the completions, grouped by habit.
        QHash<QUuid, DaySet> completed;
        // The set merges repeated completions on one day, and grouping first saves a scan of the
        // whole list for each habit.
        for (const HabitReading::Completion& c : h->completions()) completed[c.habitId].insert(days.of(c.date));
        for (const HabitReading::Habit& habit : h->activeHabits()) {
            LifeSnapshot::HabitInfo info;
            info.id = habit.id;
            info.name = habit.name;
            info.completedDays = completed.value(habit.id);
            info.streak = h->currentStreak(habit.id);
            info.doneToday = h->isCompleted(habit.id, today);
            info.dueToday = due.contains(habit.id);
            info.rate30 = h->completionRate(habit.id, 30);
            s.habits.append(std::move(info));
        }
    }

    if (const LifeAdminReading* a = in.lifeAdmin) {
        // The values are matched by position, so their order must follow the fields of BillInfo,
        // where the id comes after autoPay.
        for (const LifeAdminReading::Bill& b : a->bills())
            s.bills.append({b.name, b.amount, b.dueDate, b.autoPay, b.id, b.lastPaidDate, b.dueDateMovesWhenPaid});
        for (const LifeAdminReading::Subscription& sub : a->activeSubscriptions())
            s.subscriptions.append({sub.name, monthlyCost(sub), sub.nextBillingDate, sub.trialEndDate});
        for (const LifeAdminReading::Warranty& w : a->warranties())
            if (w.expiryDate) s.warranties.append({w.productName, *w.expiryDate, 30});
        for (const LifeAdminReading::ImportantDate& d : a->importantDates())
            s.importantDates.append({d.title, d.date, d.reminderDaysBefore});
    }

    // A trip without a packing list counts as 0 packed, which also avoids dividing by zero.
    if (const TripReading* t = in.trips)
        for (const TripReading::Trip& trip : t->trips())
            s.trips.append({trip.destination, trip.startDate,
                            trip.packingItems > 0 ? double(trip.packedItems) / double(trip.packingItems) : 0.0});

    for (const LifeGoal& goal : in.goals) s.goalsProgress.append(goal.progress());

    if (const HealthSeriesReading* h = in.health) {
        s.stepsByDay = h->stepsByDay();
        s.workoutDays = h->workoutDays();
        s.hrvByDay = h->hrvByDay();
        s.restingHRByDay = h->restingHRByDay();
        s.mindfulByDay = h->mindfulByDay();
    }

    for (const JournalEntry& e : in.journal) {
        if (e.morningAt) s.morningCheckIns.append(*e.morningAt);
        if (e.eveningAt) s.eveningCheckIns.append(*e.eveningAt);
    }
    // Unlike the check-in times above, these flags look only at the entry for the day of `now`;
    // without one both stay false.
    if (const JournalEntry* today = journalEntryOn(in.journal, now)) {
        s.morningDoneToday = today->hasMorningCheckIn();
        s.eveningDoneToday = today->hasEveningCheckIn();
    }

    s.goalsCheckInDue = int(goalsDueForCheckIn(in.goals, now).size());
    return s;
}
