#pragma once
// The burnout-risk score (0 to 100) from the week's meetings, sleep deficit, heart-rate
// variability and resting heart rate against the month before, mood and late nights
// online: a share of the points that the available data could give. Pure.
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Life/LifeSnapshot.h"

#include <QStringList>
#include <optional>

struct BurnoutAssessment {
    enum class Level { low, moderate, high, unknown };

    int score = 0;
    Level level = Level::unknown;
    QStringList drivers;  // most weighty first
    QString suggestion;

    bool operator==(const BurnoutAssessment&) const = default;

    static BurnoutAssessment assess(const LifeSnapshot& life, std::optional<double> meetingHoursWeek,
                                    std::optional<int> lateNights14, const QDateTime& now);
    // Values whose day key is later than today − days.
    static QList<double> recentValues(const DaySeries& series, int days, const QDateTime& today);
    // Mean of the values keyed after today − 37 days and at most today − 7 days.
    static std::optional<double> baseline(const DaySeries& series, const QDateTime& today);
};

template <>
struct ts::EnumTable<BurnoutAssessment::Level> {
    using E = BurnoutAssessment::Level;
    static constexpr std::array cases{
        EnumCase<E>{E::low, "Low", "Low"},
        EnumCase<E>{E::moderate, "Moderate", "Moderate"},
        EnumCase<E>{E::high, "High", "High"},
        EnumCase<E>{E::unknown, "Not enough data", "Not enough data"},
    };
};
