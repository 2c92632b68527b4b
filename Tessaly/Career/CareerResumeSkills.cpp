#include "Tessaly/Career/CareerJobsService.h"

// The career store's resumes are not kept yet: no resume skills.
QList<QStringList> careerResumeSkills() { return {}; }
