#pragma once
// A tracked job application and the stages it moves through, and its interviews. Only
// the fields that other areas read are here so far.
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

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
    QString position;
    ApplicationStatus status = ApplicationStatus::saved;
    QDateTime dateApplied;
    QDateTime lastUpdated;
    QList<QUuid> interviewIds;
    std::optional<QString> source;  // where the application came from
    bool operator==(const JobApplication&) const = default;
};

enum class InterviewType { phone, video, inPerson, technical, panel, behavioral, caseStudy };

template <>
struct ts::EnumTable<InterviewType> {
    using E = InterviewType;
    static constexpr std::array cases{
        EnumCase<E>{E::phone, "Phone Screen", "Phone Screen"},
        EnumCase<E>{E::video, "Video Call", "Video Call"},
        EnumCase<E>{E::inPerson, "In Person", "In Person"},
        EnumCase<E>{E::technical, "Technical", "Technical"},
        EnumCase<E>{E::panel, "Panel", "Panel"},
        EnumCase<E>{E::behavioral, "Behavioral", "Behavioral"},
        EnumCase<E>{E::caseStudy, "Case Study", "Case Study"},
    };
};

struct Interview {
    QUuid id = QUuid::createUuid();
    QUuid applicationId;
    QDateTime date;
    InterviewType interviewType = InterviewType::video;
    QString prepNotes;
    bool operator==(const Interview&) const = default;
};

// The position of a stage in the pipeline saved ... accepted; none for rejected and withdrawn.
int pipelineIndex(ApplicationStatus status);
