/*
 * Holds the data model for tracking applications: plain value types, the strings for their enums,
 * and the lists of fields that go into JSON. JobApplication reaches JSON through
 * tsVisitApplicationFields and its own Codec, whose reading fills in defaults, while Interview
 * relies on its TS_JSON_FIELDS list. An application lists interview ids and an interview carries
 * its application's id; these are two separate links, so code that changes one has to keep the
 * other in step.
 */
#pragma once
// A tracked job application, the stages it moves through, and its interviews. Stored
// applications are read leniently: only "id", "company" and "position" are required,
// every other key falls back to its default when it is missing or null; interviews are
// read strictly.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// Declaration order matters: pipelineIndex returns these numbers, 0 for saved up to 8 for
// accepted. A stage inserted in the middle moves the later ones up by one.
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

// Accepted, rejected and withdrawn: the application is over.
bool isClosed(ApplicationStatus status);

struct JobApplication {
    // A default-constructed application gets a fresh id, so two of them compare unequal even with
    // the same contents.
    QUuid id = QUuid::createUuid();
    QString company;
    QString position;
    QString jobDescription;
    std::optional<QString> salary;
    QString location;
    bool isRemote = false;
    ApplicationStatus status = ApplicationStatus::saved;
    // Starts as an invalid date. Decoding puts in the time of reading when the key is absent, but
    // an application built in code has no date until one is set.
    QDateTime dateApplied;
    QDateTime lastUpdated;
    QString notes;
    // An empty optional is left out of the JSON, while plain strings such as notes are written
    // even when empty.
    std::optional<QUuid> resumeUsed;
    std::optional<QUuid> coverLetterUsed;
    std::optional<QString> contactName;
    std::optional<QString> contactEmail;
    std::optional<QString> applicationURL;
    QList<QDateTime> followUpDates;
    QList<QUuid> interviewIds;
    std::optional<QString> source;
    QString prepNotes;
    // Compares every field, id and dates included, so a copy with just a newer lastUpdated is
    // unequal.
    bool operator==(const JobApplication&) const = default;
};

// Calls v once per field with its JSON key and a mutable reference, for encoding and decoding
// alike. The field types differ, so v has to be generic. A field added to the struct but not here
// would take part in == yet be neither written nor read.
template <typename V>
inline void tsVisitApplicationFields(JobApplication& r, V&& v) {
    v("id", r.id);
    v("company", r.company);
    v("position", r.position);
    v("jobDescription", r.jobDescription);
    v("salary", r.salary);
    v("location", r.location);
    v("isRemote", r.isRemote);
    v("status", r.status);
    v("dateApplied", r.dateApplied);
    v("lastUpdated", r.lastUpdated);
    v("notes", r.notes);
    v("resumeUsed", r.resumeUsed);
    v("coverLetterUsed", r.coverLetterUsed);
    v("contactName", r.contactName);
    v("contactEmail", r.contactEmail);
    v("applicationURL", r.applicationURL);
    v("followUpDates", r.followUpDates);
    v("interviewIds", r.interviewIds);
    v("source", r.source);
    v("prepNotes", r.prepNotes);
}

// Written like every record; read with the defaults above ("dateApplied": the time of
// reading; "lastUpdated": the date applied).
template <>
struct ts::json::Codec<JobApplication> {
    // After a failure the returned object is incomplete, so check the coder before using it.
    static QJsonValue encode(const JobApplication& application, Coder& coder);
    static bool decode(const QJsonValue& json, JobApplication& out, Coder& coder);
};

enum class InterviewType { phone, video, inPerson, technical, panel, behavioral, caseStudy };
enum class InterviewStatus { scheduled, completed, cancelled, rescheduled };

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

template <>
struct ts::EnumTable<InterviewStatus> {
    using E = InterviewStatus;
    static constexpr std::array cases{
        EnumCase<E>{E::scheduled, "Scheduled", "Scheduled"},
        EnumCase<E>{E::completed, "Completed", "Completed"},
        EnumCase<E>{E::cancelled, "Cancelled", "Cancelled"},
        EnumCase<E>{E::rescheduled, "Rescheduled", "Rescheduled"},
    };
};

// One interview of an application.
struct Interview {
    QUuid id = QUuid::createUuid();
    // Null until set: a new interview gets its own id by default, but no link to an application.
    QUuid applicationId;
    QDateTime date;
    InterviewType interviewType = InterviewType::video;
    std::optional<QString> interviewerName;
    std::optional<QString> location;
    std::optional<QString> meetingLink;
    QString notes;
    QString prepNotes;
    std::optional<QString> feedback;
    InterviewStatus status = InterviewStatus::scheduled;
    bool operator==(const Interview&) const = default;
};
TS_JSON_FIELDS(Interview, id, applicationId, date, interviewType, interviewerName, location, meetingLink, notes,
               prepNotes, feedback, status)

// The position of a stage in the pipeline saved ... accepted; none for rejected and withdrawn.
int pipelineIndex(ApplicationStatus status);
