/*
 * Hands out copies of CareerManager's lists; while its first read is out they are empty.
 */
#include "Tessaly/Career/CareerStoreReads.h"

#include "Tessaly/Career/CareerManager.h"

QList<JobApplication> careerApplications() { return CareerManager::shared().jobApplications(); }

QList<Interview> careerInterviews() { return CareerManager::shared().interviews(); }

QList<QStringList> careerResumeSkills() {
    QList<QStringList> skills;
    // Appends one inner list per resume, even an empty one.
    for (const Resume& resume : CareerManager::shared().resumes()) skills << resume.skills;
    return skills;
}
