#pragma once
// The job search: scoring of listings against a search's keywords and the user's skills.
#include "Tessaly/Career/JobListing.h"

#include <QObject>
#include <QStringList>

struct JobMatch {
    int score = 0;              // 0 to 100
    QStringList matchedSkills;  // as listed in the skills, in their order
    bool operator==(const JobMatch&) const = default;
};

class JobAlertService : public QObject {
    Q_OBJECT
public:
    // The user's skills (at most 25, repeats dropped without regard to case): those of
    // the resumes and the profile, else those after "skills" in the first career document.
    static QStringList profileSkills();
    // The same from given sources.
    static QStringList skillsFrom(const QList<QStringList>& resumeSkills, const QStringList& profileSkills,
                                  const QString& firstDocumentBody);
    // Half from the keyword words found in the title, half from the skills found in the
    // title, tags and snippet. Pure.
    static JobMatch scoreListing(const JobListing& listing, const QString& keywords, const QStringList& skills);
};

// The skills of every resume of the career store, resume by resume.
QList<QStringList> careerResumeSkills();
