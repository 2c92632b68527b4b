#pragma once
// The day planner's settings in the standard preferences: the best-work time and the
// working hours. The onboarding and the planner settings write them with the same ranges.
#include "System/Foundation/RawEnum.h"

#include <QString>

namespace ts {
class Preferences;
}

namespace DayPlannerSettings {

enum class Chronotype { morning, neutral, evening };

inline const QString chronotypeKey = QStringLiteral("planner.chronotype");
inline const QString startKey = QStringLiteral("planner.start");
inline const QString endKey = QStringLiteral("planner.end");
// Whether the morning brief may post a notification (missing: yes).
inline const QString morningNotificationKey = QStringLiteral("cos.morningNotification");
inline constexpr Chronotype kDefaultChronotype = Chronotype::neutral;
inline constexpr int kDefaultStart = 9;
inline constexpr int kDefaultEnd = 17;
inline constexpr int kEarliestStart = 5;
inline constexpr int kLatestStart = 12;
inline constexpr int kLatestEnd = 23;

// The earliest finish hour for a start hour: four hours later, and never before 13.
inline int earliestEnd(int startHour) { return std::max(startHour + 4, 13); }

// The stored values, read anew on every call: an hour that is no integer gives the
// default (no range check); a text that is no chronotype gives neutral.
int startHour(const ts::Preferences& preferences);
int endHour(const ts::Preferences& preferences);
Chronotype chronotype(const ts::Preferences& preferences);
// The same from the standard preferences.
int startHour();
int endHour();
Chronotype chronotype();

// One line about the chronotype ("Sharpest before lunch").
QString chronotypeDetail(Chronotype chronotype);

}  // namespace DayPlannerSettings

// Raw value = the stored and shown text.
template <>
struct ts::EnumTable<DayPlannerSettings::Chronotype> {
    using E = DayPlannerSettings::Chronotype;
    static constexpr std::array cases{
        EnumCase<E>{E::morning, "Morning person", "Morning person", "sunrise.fill"},
        EnumCase<E>{E::neutral, "In between", "In between", "sun.max.fill"},
        EnumCase<E>{E::evening, "Evening person", "Evening person", "moon.stars.fill"},
    };
};
