#pragma once
// The four pillars of the life score (health, habits, money, admin, 0 to 25 each) and
// their sum, the mood correlations with their sentences, and the last-week window over
// day-keyed series. Pure functions of a snapshot.
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Documents/WorkSignal.h"
#include "Tessaly/Life/LifeSnapshot.h"

#include <QList>
#include <QMap>
#include <optional>

struct LifeCorrelation {
    QString factor;  // follows " on days " in the sentence
    double difference = 0;
    int withCount = 0;
    int withoutCount = 0;

    bool operator==(const LifeCorrelation&) const = default;
    // "Your mood is 0.5 points lower on days you work out (5 vs 12 days)."
    QString summary() const;
};

namespace LifeAnalyzer {

enum class Pillar { health, habits, money, admin };
using PillarScores = QMap<Pillar, int>;

// The values whose day key lies from the start of the day of `from` up to `to`.
QList<double> lastWeekValues(const DaySeries& series, const QDateTime& from, const QDateTime& to);
// lastWeekValues from now − 7 days to now.
QList<double> lastWeekValues(const DaySeries& series, const QDateTime& now);

PillarScores pillarScores(const LifeSnapshot& snapshot, const QList<WorkSignal>& signals);
int totalScore(const PillarScores& scores);
// Whether the user has logged anything the score is made from (habits, moods, sleep,
// water, health samples, check-ins, bills, subscriptions, dates, trips, goals): with
// nothing, the pillars' starting values would pass for the user's own.
bool hasLoggedData(const LifeSnapshot& snapshot);
// The total score, or none while nothing is logged.
std::optional<int> lifeScore(const LifeSnapshot& snapshot, const QList<WorkSignal>& signals);

}  // namespace LifeAnalyzer

template <>
struct ts::EnumTable<LifeAnalyzer::Pillar> {
    using E = LifeAnalyzer::Pillar;
    static constexpr std::array cases{
        EnumCase<E>{E::health, "Health", "Health"},
        EnumCase<E>{E::habits, "Habits", "Habits"},
        EnumCase<E>{E::money, "Money", "Money"},
        EnumCase<E>{E::admin, "Admin", "Admin"},
    };
};

// Mood on days with and without each factor (each habit done, 7+ hours of sleep, 8,000+
// steps, a workout) over the mood days since `days` days ago; strongest first.
QList<LifeCorrelation> moodCorrelations(const LifeSnapshot& snapshot, int days, int minDays, double minDifference);
