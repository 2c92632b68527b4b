#pragma once
// The texts and figures of the medications screen: a dose's state line, the seven-day
// share of doses taken, the refill line, the last time an as-needed medication was taken
// and the schedule line of a medication.
#include "Tessaly/Organizer/MedEngine.h"

#include <QDateTime>
#include <QTimeZone>

namespace MedicationDisplay {

struct StateText {
    QString text;
    QString color;  // a design colour name ("accent" for the accent colour)
};
// "Taken at 8:02 AM", "Skipped", "Upcoming", "Due now", "Not marked yet".
StateText stateText(const MedEngine::DoseStatus& status, const QTimeZone& zone = {});

// Expected doses of the last seven days (more than an hour past) and how many were taken.
struct Adherence {
    int taken = 0;
    int expected = 0;
    bool operator==(const Adherence&) const = default;
};
Adherence adherence(const QList<Medication>& meds, const QList<DoseLog>& logs, const QDateTime& now,
                    const QTimeZone& zone = {});
// "Last 7 days: 86% of doses taken."; empty without an expected dose.
QString adherenceSentence(const Adherence& adherence);

// "Aspirin: 4 doses left · runs out Mar 14, 2026".
QString refillLine(const Medication& medication, const QDateTime& now);
// "Last taken 3 hours ago", or "Not taken yet".
QString lastTakenText(const Medication& medication, const QList<DoseLog>& logs, const QDateTime& now);
// "Name · Dose", leaving out an empty one.
QString nameLine(const Medication& medication);
// The person, the times, the days ("every day" or "Mon Wed Fri") and "with food"; for a
// medicine taken only when needed, "as needed" in place of the times and days.
QString scheduleLine(const Medication& medication, const QDateTime& now);

}  // namespace MedicationDisplay
