#pragma once
// The job search's figures (the funnel and how each source of applications performs) and
// the suggested next steps, both computed from values handed in.
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Career/JobApplication.h"

#include <QDateTime>
#include <QString>

struct JobOffer;

// The job-search funnel.
struct CareerAnalytics {
    struct SourceStat {
        QString source;  // as stored, or "Unknown"
        int applied = 0;
        int responded = 0;
        double responseRate() const { return applied == 0 ? 0.0 : double(responded) / double(applied); }
        bool operator==(const SourceStat&) const = default;
    };

    int applied = 0;
    int responded = 0;
    int interviewed = 0;
    int offers = 0;
    int rejected = 0;
    int appliedLast7Days = 0;
    int weeklyGoal = 10;
    QList<SourceStat> sources;  // best response rate first, then most applications
    bool operator==(const CareerAnalytics&) const = default;

    // Over the applications that are not merely saved.
    static CareerAnalytics compute(const QList<JobApplication>& applications, int weeklyGoal, const QDateTime& now);
};

struct CareerAction {
    enum class Kind { prepInterview, followUp, apply, decideOffer, logSource, practice };
    Kind kind = Kind::apply;
    QString title;
    QString detail;
    int priority = 0;  // higher is more pressing
    bool operator==(const CareerAction&) const = default;

    // The kind's raw value, "|" and the title.
    QString id() const;

    // The suggested steps, most pressing first (equal priorities keep the rules' order).
    // Texts use the user's locale for relative dates and percentages.
    static QList<CareerAction> nextActions(const QList<JobApplication>& applications,
                                           const QList<Interview>& interviews, const QList<JobOffer>& offers,
                                           const CareerAnalytics& analytics, int newJobMatches, const QDateTime& now);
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
