#pragma once
// A tracked job application and the stages it moves through. Only the fields that other
// areas read are here so far.
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

enum class ApplicationStatus {
    saved,
    applied,
    screening,
    phoneInterview,
    interview,
    technicalRound,
    finalRound,
    offerReceived,
    accepted,
    rejected,
    withdrawn
};

template <>
struct ts::EnumTable<ApplicationStatus> {
    using E = ApplicationStatus;
    static constexpr std::array cases{
        EnumCase<E>{E::saved, "Saved", "Saved"},
        EnumCase<E>{E::applied, "Applied", "Applied"},
        EnumCase<E>{E::screening, "Screening", "Screening"},
        EnumCase<E>{E::phoneInterview, "Phone Interview", "Phone Interview"},
        EnumCase<E>{E::interview, "Interview", "Interview"},
        EnumCase<E>{E::technicalRound, "Technical Round", "Technical Round"},
        EnumCase<E>{E::finalRound, "Final Round", "Final Round"},
        EnumCase<E>{E::offerReceived, "Offer Received", "Offer Received"},
        EnumCase<E>{E::accepted, "Accepted", "Accepted"},
        EnumCase<E>{E::rejected, "Rejected", "Rejected"},
        EnumCase<E>{E::withdrawn, "Withdrawn", "Withdrawn"},
    };
};

struct JobApplication {
    QUuid id = QUuid::createUuid();
    QString company;
    ApplicationStatus status = ApplicationStatus::saved;
    QDateTime dateApplied;
    bool operator==(const JobApplication&) const = default;
};

// The position of a stage in the pipeline saved ... accepted; none for rejected and withdrawn.
int pipelineIndex(ApplicationStatus status);
