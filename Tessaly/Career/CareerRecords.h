/*
 * Declares the plain records of the career store and describes each to the JSON layer. The enum
 * tables pair enumerators with their texts, and a field list after each struct names what is
 * visited: a member left out of it is neither read nor written. CareerManager turns a list that
 * fails to decode into an empty one, so a field added later has to be optional if data stored
 * before it must still load. Nothing here checks values or assigns ids.
 */
#pragma once
// The career store's records besides job applications and interviews: resumes, cover
// letters, saved jobs and networking contacts. Read strictly: every field that is not
// optional must be present with a value of its type.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Career/JobApplication.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// The first enumerator is called fresh because "new" is a C++ keyword; its text in the table is
// "New".
enum class ContactRelationship { fresh, connected, informational, referral, mentor, recruiter, colleague };
enum class CoverLetterTone { professional, enthusiastic, confident, creative, formal };
enum class ResumeTemplate { professional, modern, executive, creative, academic, minimal, technical };

// An explicit specialization has to be declared before anything instantiates the template for this
// enum, so the tables stand ahead of the records that use them.
template <>
struct ts::EnumTable<ContactRelationship> {
    using E = ContactRelationship;
    // The array takes its size from the rows, so an enumerator added without a row still compiles
    // here. The texts are separate from the enumerator names: informational has "Informational
    // Interview".
    static constexpr std::array cases{
        EnumCase<E>{E::fresh, "New", "New"},
        EnumCase<E>{E::connected, "Connected", "Connected"},
        EnumCase<E>{E::informational, "Informational Interview", "Informational Interview"},
        EnumCase<E>{E::referral, "Referral", "Referral"},
        EnumCase<E>{E::mentor, "Mentor", "Mentor"},
        EnumCase<E>{E::recruiter, "Recruiter", "Recruiter"},
        EnumCase<E>{E::colleague, "Colleague", "Colleague"},
    };
};

template <>
struct ts::EnumTable<CoverLetterTone> {
    using E = CoverLetterTone;
    static constexpr std::array cases{
        EnumCase<E>{E::professional, "Professional", "Professional"},
        EnumCase<E>{E::enthusiastic, "Enthusiastic", "Enthusiastic"},
        EnumCase<E>{E::confident, "Confident", "Confident"},
        EnumCase<E>{E::creative, "Creative", "Creative"},
        EnumCase<E>{E::formal, "Formal", "Formal"},
    };
};

template <>
struct ts::EnumTable<ResumeTemplate> {
    using E = ResumeTemplate;
    static constexpr std::array cases{
        EnumCase<E>{E::professional, "Professional", "Professional"},
        EnumCase<E>{E::modern, "Modern", "Modern"},
        EnumCase<E>{E::executive, "Executive", "Executive"},
        EnumCase<E>{E::creative, "Creative", "Creative"},
        EnumCase<E>{E::academic, "Academic", "Academic"},
        EnumCase<E>{E::minimal, "Minimal", "Minimal"},
        EnumCase<E>{E::technical, "Technical", "Technical"},
    };
};

// All seven are required when read, so a contact detail the user does not have is an empty string,
// not a missing key.
struct PersonalInfo {
    QString fullName;
    QString email;
    QString phone;
    QString location;
    QString linkedIn;
    QString website;
    QString portfolio;
};
TS_JSON_FIELDS(PersonalInfo, fullName, email, phone, location, linkedIn, website, portfolio)

struct WorkExperience {
    QUuid id;
    QString jobTitle;
    QString company;
    QString location;
    QDateTime startDate;
    // Nothing here ties this to isCurrent: a record can carry both an end date and the current
    // flag, or neither.
    std::optional<QDateTime> endDate;
    bool isCurrent = false;
    QStringList bulletPoints;
    QString rawDescription;
};
TS_JSON_FIELDS(WorkExperience, id, jobTitle, company, location, startDate, endDate, isCurrent, bulletPoints,
               rawDescription)

struct Education {
    QUuid id;
    QString institution;
    QString degree;
    QString fieldOfStudy;
    QDateTime graduationDate;
    // Optional keeps "not given" apart from a real 0.0; no scale or range is enforced.
    std::optional<double> gpa;
    std::optional<QString> honors;
    QStringList relevantCoursework;
};
TS_JSON_FIELDS(Education, id, institution, degree, fieldOfStudy, graduationDate, gpa, honors, relevantCoursework)

struct ResumeProject {
    QUuid id;
    QString name;
    QString description;
    QStringList technologies;
    std::optional<QString> url;
};
TS_JSON_FIELDS(ResumeProject, id, name, description, technologies, url)

// Equal, and hashed, by id alone.
struct Resume {
    // Null until someone sets it. As equality looks at nothing else, two new resumes without ids
    // compare equal.
    QUuid id;
    QString name;
    PersonalInfo personalInfo;
    QString summary;
    QList<WorkExperience> experience;
    QList<Education> education;
    QStringList skills;
    QStringList certifications;
    QList<ResumeProject> projects;
    QStringList languages;
    QString targetRole;
    // The default serves resumes built in memory; when reading, a missing "template" key is an
    // error and does not fall back to it.
    ResumeTemplate templateStyle = ResumeTemplate::professional;
    QDateTime lastModified;
    // An edited copy equals its original, so this cannot tell whether a resume's contents changed.
    bool operator==(const Resume& other) const { return id == other.id; }
};
// Has to use the same field as operator==, or equal resumes could land in different hash buckets
// and lookups would miss them.
inline size_t qHash(const Resume& resume, size_t seed = 0) { return qHash(resume.id, seed); }
// "template" is a keyword here: the field is written by hand.
template <typename V>
inline void tsVisitFields(Resume& r, V&& v) {
    // The record is passed by non-const reference so that a visitor can fill the fields as well as
    // read them. A new member of Resume needs its own line here.
    v("id", r.id);
    v("name", r.name);
    v("personalInfo", r.personalInfo);
    v("summary", r.summary);
    v("experience", r.experience);
    v("education", r.education);
    v("skills", r.skills);
    v("certifications", r.certifications);
    v("projects", r.projects);
    v("languages", r.languages);
    v("targetRole", r.targetRole);
    // The one key that differs from its member's name; changing it would make resumes already
    // stored unreadable.
    v("template", r.templateStyle);
    v("lastModified", r.lastModified);
}

struct CoverLetter {
    QUuid id;
    QString name;
    QString content;
    QString targetCompany;
    QString targetPosition;
    CoverLetterTone tone = CoverLetterTone::professional;
    QDateTime lastModified;
};
TS_JSON_FIELDS(CoverLetter, id, name, content, targetCompany, targetPosition, tone, lastModified)

struct SavedJob {
    QUuid id;
    QString title;
    QString company;
    QString location;
    // Free text, not a number, so it cannot be compared or sorted as an amount.
    std::optional<QString> salary;
    QString jobDescription;
    std::optional<QString> url;
    QDateTime savedDate;
    QString notes;
    bool isRemote = false;
    QStringList tags;
};
TS_JSON_FIELDS(SavedJob, id, title, company, location, salary, jobDescription, url, savedDate, notes, isRemote, tags)

struct NetworkingContact {
    QUuid id;
    QString name;
    QString company;
    QString role;
    QString email;
    QString phone;
    QString linkedIn;
    QString notes;
    QStringList tags;
    // This and the follow-up date are the only two fields of a contact that may be missing; the
    // others must be present even when empty.
    std::optional<QDateTime> lastContactDate;
    std::optional<QDateTime> followUpDate;
    ContactRelationship relationship = ContactRelationship::fresh;
    QString source;
};
TS_JSON_FIELDS(NetworkingContact, id, name, company, role, email, phone, linkedIn, notes, tags, lastContactDate,
               followUpDate, relationship, source)
