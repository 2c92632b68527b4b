#pragma once
// The day planner: today's meetings as fixed blocks, the free time of the working day
// between them as gaps, and open work placed into the gaps as focus blocks, demanding
// work where the expected energy is highest, with a ten-minute break after a long run
// of focus. A short night lowers the energy, halves the focus time and adds a note. Pure.
#include "System/Foundation/RawEnum.h"
#include "Tessaly/ChiefOfStaff/DayPlannerSettings.h"
#include "Tessaly/Connections/WorkItem.h"

#include <QDateTime>
#include <QList>
#include <optional>

// One block of today's plan.
struct PlanBlock {
    enum class Kind { meeting, focus, breakTime, buffer };
    QString id;  // "meeting|<start>|<title>", "break|<start>" or "focus|<work item id>"
    QString title;
    QDateTime start;
    QDateTime end;
    Kind kind = Kind::focus;
    double energy = 0;                // expected energy at the start, 0 to 1 (0 for breaks)
    std::optional<QString> sourceID;  // the work item of a focus block
    bool operator==(const PlanBlock&) const = default;
};

template <>
struct ts::EnumTable<PlanBlock::Kind> {
    using E = PlanBlock::Kind;
    static constexpr std::array cases{
        EnumCase<E>{E::meeting, "meeting", "Meeting"},
        EnumCase<E>{E::focus, "focus", "Focus"},
        EnumCase<E>{E::breakTime, "breakTime", "Break"},
        EnumCase<E>{E::buffer, "buffer", "Buffer"},
    };
};

// Today's plan: blocks by start, the work that found no place, and a note ("" for none).
struct DayPlan {
    QList<PlanBlock> blocks;
    QList<WorkItem> unscheduled;
    QString note;
    bool operator==(const DayPlan&) const = default;
};

// A moment as seconds since 1970 in the shortest form that reads back to the same
// double, with ".0" after a whole number ("1715000400.0", "1715000400.5").
QString staffDayKey(const QDateTime& moment);

namespace DayPlanner {

// One fixed appointment of the day.
struct Fixed {
    QString title;
    QDateTime start;
    QDateTime end;
    bool operator==(const Fixed&) const = default;
};

// Expected energy (0…1) at a fractional hour of the day (9.5 is 09:30).
double energy(DayPlannerSettings::Chronotype chronotype, double hour, double sleepFactor);

// The plan of the day that contains `day`, from the working hours in the current
// calendar and time zone.
DayPlan plan(const QDateTime& day, const QDateTime& now, const QList<Fixed>& fixed, const QList<WorkItem>& items,
             int startHour, int endHour, std::optional<double> sleepHours, double sleepTarget,
             DayPlannerSettings::Chronotype chronotype);

}  // namespace DayPlanner
