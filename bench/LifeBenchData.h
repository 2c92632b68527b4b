#pragma once
// Shared by the life benchmarks: the timing helper and a year of life data (365 mood
// entries and sleep logs, 50 habits with a year of completions, 200 bills).
#include "System/Foundation/Calendar.h"
#include "Tessaly/Life/LifeSources.h"

#include <QElapsedTimer>
#include <random>

namespace lifebench {

template <typename F>
double microsPerCall(int iterations, F&& work) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < iterations; ++i) work();
    return static_cast<double>(clock.nsecsElapsed()) / iterations / 1000.0;
}

// Answers "completed on that day" from a set of days per habit, as the habit store does.
class IndexedHabits : public InMemoryHabits {
public:
    void index() {
        for (const Completion& c : completionList) m_days[c.habitId].insert(ts::Calendar::startOfDay(c.date, m_zone));
    }
    bool isCompleted(const QUuid& habit, const QDateTime& date) const override {
        return m_days.value(habit).contains(ts::Calendar::startOfDay(date, m_zone));
    }

private:
    QTimeZone m_zone = ts::Calendar::resolvedZone({});
    QHash<QUuid, DaySet> m_days;
};

struct LifeYear {
    InMemoryWellness wellness;
    IndexedHabits habits;
    InMemoryLifeAdmin admin;

    LifeYear(const QDateTime& now, std::mt19937& random) {
        wellness.waterAverage = 6;
        for (int d = 0; d < 365; ++d) {
            wellness.moods.append({static_cast<MoodLevel>(random() % 5), now.addDays(-d)});
            wellness.sleep.append({now.addDays(-d).addSecs(-5 * 3600), 5.0 + (random() % 40) / 10.0});
        }
        for (int h = 0; h < 50; ++h) {
            const QUuid id = QUuid::createUuid();
            habits.habits.append({id, QStringLiteral("Habit %1").arg(h)});
            if (h % 2) habits.dueToday.insert(id);
            habits.streaks.insert(id, h % 7);
            habits.rates.insert(id, (h % 10) / 10.0);
            for (int d = 0; d < 365; ++d)
                if (random() % 3 == 0) habits.completionList.append({id, now.addDays(-d)});
        }
        habits.index();
        for (int b = 0; b < 200; ++b)
            admin.billList.append({QUuid::createUuid(), QStringLiteral("Bill %1").arg(b), double(random() % 500),
                                   now.addDays(int(random() % 60) - 30), b % 3 == 0});
    }

    // Every value once: the plain pass the analysis is measured against.
    double plainPass() const {
        double total = 0;
        for (const auto& m : wellness.moods) total += moodScore(m.mood) + m.date.toMSecsSinceEpoch() % 7;
        for (const auto& s : wellness.sleep) total += s.duration + s.wakeTime.toMSecsSinceEpoch() % 7;
        for (const auto& c : habits.completionList) total += c.date.toMSecsSinceEpoch() % 7;
        for (const auto& b : admin.billList) total += b.amount + b.dueDate.toMSecsSinceEpoch() % 7;
        return total;
    }
};

}  // namespace lifebench
