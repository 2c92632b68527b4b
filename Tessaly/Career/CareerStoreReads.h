#pragma once
// What the job alerts and the career figures read of the career store (CareerManager):
// its applications, interviews and resume skills.
#include "Tessaly/Career/JobApplication.h"

#include <QStringList>

QList<JobApplication> careerApplications();
QList<Interview> careerInterviews();
// The skills of every resume, resume by resume.
QList<QStringList> careerResumeSkills();
