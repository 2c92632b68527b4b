#pragma once
// The dose rules over the medication records: the doses of a day, the state of a dose,
// when a supply runs out and whether to refill, and the grouping of dose times into
// reminder slots. Pure functions of their arguments; a zone left invalid is the shared
// calendar's default zone.
#include "Tessaly/Organizer/MedicationRecords.h"

#include <QTimeZone>

namespace MedEngine {

// Doses a dose is matched within: scheduled times closer than this are the same dose.
inline constexpr qint64 sameDoseSeconds = 60;
// A dose not dealt with is due from this long before its time to this long after it.
inline constexpr qint64 dueWindowSeconds = 3600;

struct DoseStatus {
    enum class Kind { taken, skipped, upcoming, due, missed };
    Kind kind = Kind::upcoming;
    std::optional<QDateTime> takenAt;  // set for `taken` only
    bool operator==(const DoseStatus&) const = default;

    static DoseStatus taken(const QDateTime& at) { return {Kind::taken, at}; }
    static DoseStatus of(Kind kind) { return {kind, std::nullopt}; }
};

// A time at which one or more medications are due on the same days.
struct Slot {
    DoseTime time;
    QList<int> weekdays;  // ascending; empty: every day
    QStringList names;    // the medications' labels, in list order
    bool operator==(const Slot&) const = default;
};

// One dose of a day.
struct Dose {
    Medication medication;
    QDateTime scheduled;
    bool operator==(const Dose&) const = default;
};

// The instant of a dose time on a day (next existing time in a gap, first in a fold);
// invalid when the calendar cannot place it.
QDateTime placeOnDay(QDate day, DoseTime time, const QTimeZone& zone = {});

// Average doses per calendar day: the times, scaled by weekdays / 7 when weekdays are set.
double dosesPerDay(const Medication& medication);

// The doses of the day of `day`, in time order (same moment: list order).
QList<Dose> doses(const QDateTime& day, const QList<Medication>& medications, const QTimeZone& zone = {});

DoseStatus status(const QUuid& medID, const QDateTime& scheduled, const QList<DoseLog>& logs, const QDateTime& now);

// Active, tracked and running out within `refillDays` days (boundary included).
bool needsRefill(const Medication& medication, const QDateTime& now);

QList<Slot> reminderSlots(const QList<Medication>& medications);

}  // namespace MedEngine
