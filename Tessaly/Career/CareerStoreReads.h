#pragma once
// What the job alerts and the career figures read of the store of tracked applications:
// its applications, interviews and resume skills. Empty until that store is kept.
#include "Tessaly/Career/JobApplication.h"

#include <QStringList>

QList<JobApplication> careerApplications();
QList<Interview> careerInterviews();
// The skills of every resume, resume by resume.
QList<QStringList> careerResumeSkills();
