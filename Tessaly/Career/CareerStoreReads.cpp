#include "Tessaly/Career/CareerStoreReads.h"

QList<JobApplication> careerApplications() { return {}; }
QList<Interview> careerInterviews() { return {}; }
QList<QStringList> careerResumeSkills() { return {}; }
