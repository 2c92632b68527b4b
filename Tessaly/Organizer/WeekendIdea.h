#pragma once
// An activity idea for the weekend planner: the built-in catalogue and the user's own.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"

#include <QHash>

enum class WeekendKind { outdoors, active, culture, social, home, rest, errands };
// Ordered by its stored integer.
enum class WeekendCost { free = 0, low = 1, medium = 2 };

// The raw value is also the label: changing one breaks stored ideas.
template <>
struct ts::EnumTable<WeekendKind> {
    using E = WeekendKind;
    static constexpr std::array cases{
        EnumCase<E>{E::outdoors, "Outdoors", "Outdoors"},  EnumCase<E>{E::active, "Active", "Active"},
        EnumCase<E>{E::culture, "Culture", "Culture"},     EnumCase<E>{E::social, "Social", "Social"},
        EnumCase<E>{E::home, "At home", "At home"},        EnumCase<E>{E::rest, "Rest", "Rest"},
        EnumCase<E>{E::errands, "Get ahead", "Get ahead"},
    };
};
template <>
struct ts::EnumTable<WeekendCost> {
    using E = WeekendCost;
    static constexpr std::array cases{
        EnumCase<E, int>{E::free, 0, "Free"},
        EnumCase<E, int>{E::low, 1, "Low"},
        EnumCase<E, int>{E::medium, 2, "Medium"},
    };
};

struct WeekendIdea {
    using Kind = WeekendKind;
    using Cost = WeekendCost;
    QString title;  // also its identity for done marks and for not offering it twice
    Kind kind = Kind::outdoors;
    Cost cost = Cost::free;
    bool outdoor = false;
    bool kidFriendly = false;
    double hours = 1;
    bool operator==(const WeekendIdea&) const = default;
};
TS_JSON_FIELDS(WeekendIdea, title, kind, cost, outdoor, kidFriendly, hours)

inline size_t qHash(const WeekendIdea& idea, size_t seed = 0) {
    return qHashMulti(seed, idea.title, int(idea.kind), int(idea.cost), idea.outdoor, idea.kidFriendly, idea.hours);
}
