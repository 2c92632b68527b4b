#pragma once
// The label reader: the text of a pharmacy label (recognised, typed or pasted) becomes
// a PrescriptionDraft through fixed patterns, line by line; and the refill plan over a
// draft. No network, no state: the same text always gives the same draft.
#include "Tessaly/Organizer/MedicationRecords.h"
#include "Tessaly/Organizer/PrescriptionDraft.h"

#include <QTimeZone>

namespace PrescriptionParser {

// Never fails: text that says nothing useful gives the empty draft. Dates are read in
// the shared calendar's zone, in the order its locale writes day and month.
PrescriptionDraft parse(const QString& text);
// Whether the text reads like a prescription label: a medicine line and directions,
// a dose frequency, or a strength with a prescription number or quantity.
bool looksLikeLabel(const QString& text);
// "METFORMIN HCL ER" -> "Metformin HCL ER".
QString tidyName(const QString& text);
// A label's unit word as the draft's dose form ("CAPS" -> "capsule").
QString normalizedForm(const QString& word);
// 0.5 -> "½", 2 -> "2", 1.5 -> "1.5".
QString numberText(double value);
// "TAKE 1 TABLET DAILY" -> "Take 1 Tablet Daily".
QString capitalizedWords(const QString& text);

// ---- inside the reader, open to tests ------------------------------------------------------
QString fixRecognitionErrors(const QString& line);
bool isLabelNoise(const QString& upperLine);
// The texts of the first case-insensitive match's groups, group 0 first (a group that took
// no part gives an empty text); nothing without a match or for a pattern that does not compile.
std::optional<QStringList> captures(const QString& pattern, const QString& text);
std::optional<QDateTime> date(const QString& prefix, const QString& text);

// ---- the refill plan ----------------------------------------------------------------------
struct RefillPlan {
    std::optional<int> daysSupply;
    std::optional<QDateTime> runOut;
    std::optional<QDateTime> remindOn;
    int leadDays = 7;
    bool courseCovered = false;
    QString message;
    bool operator==(const RefillPlan&) const = default;
};

// When the supply runs out, when to order more and what to tell the user. Days are
// counted in `zone` (the shared calendar's default when invalid).
RefillPlan refillPlan(const PrescriptionDraft& draft, const QDateTime& now, const QTimeZone& zone = {});

// ---- from a reviewed draft to a medication ---------------------------------------------------
// The draft's doses spread over the user's day, from the wake-up time to bedtime.
QList<DoseTime> doseTimes(const PrescriptionDraft& draft, int wakeHour, int wakeMinute, int bedHour, int bedMinute);
// One dose in words: "½ tablet", "2 capsules", "5 mL", "1 dose".
QString doseText(const PrescriptionDraft& draft);
// A new medication with its schedule, course end, supply, warning days, notes and label
// details; `person` empty takes the label's patient. Days are counted in `zone`.
Medication medication(const PrescriptionDraft& draft, const QList<DoseTime>& times, const QString& person,
                      const QDateTime& start, const QTimeZone& zone = {});

}  // namespace PrescriptionParser
