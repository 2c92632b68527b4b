#pragma once
// The job search's figures and its next actions, as other areas read them.
#include "System/Foundation/RawEnum.h"

#include <QString>

struct CareerAction {
    enum class Kind { prepInterview, followUp, apply, decideOffer, logSource, practice };
    Kind kind = Kind::apply;
    QString title;
    QString detail;
    int priority = 0;  // higher is more pressing
    bool operator==(const CareerAction&) const = default;
};

template <>
struct ts::EnumTable<CareerAction::Kind> {
    using E = CareerAction::Kind;
    static constexpr std::array cases{
        EnumCase<E>{E::prepInterview, "prepInterview"},
        EnumCase<E>{E::followUp, "followUp"},
        EnumCase<E>{E::apply, "apply"},
        EnumCase<E>{E::decideOffer, "decideOffer"},
        EnumCase<E>{E::logSource, "logSource"},
        EnumCase<E>{E::practice, "practice"},
    };
};

// The job-search funnel.
struct CareerAnalytics {
    int applied = 0;
    int responded = 0;
    int interviewed = 0;
    int offers = 0;
    int rejected = 0;
    int appliedLast7Days = 0;
    int weeklyGoal = 10;
    bool operator==(const CareerAnalytics&) const = default;
};
