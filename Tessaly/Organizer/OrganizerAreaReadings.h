#pragma once
// The household, medication, renewal and source counts of the life areas grid.
#include "Tessaly/Life/LifeAreas.h"
#include "Tessaly/Organizer/ChoreStore.h"
#include "Tessaly/Organizer/MedicationRecords.h"
#include "Tessaly/Organizer/OrganizerReads.h"

#include <QObject>

namespace OrganizerAreaReadings {

// The stored medications, today's dose slots, and whether any medication (active or not)
// with a tracked supply and doses runs out within its refill lead, counting from `now`.
LifeAreaReadings::Medications medications(const QList<Medication>& meds, const QDateTime& now,
                                          const QTimeZone& zone = {});
// The stored chores, the due ones (never done, or due on or before today), and whether a
// chore done before is at least two days past its next day.
LifeAreaReadings::Chores chores(const QList<Chore>& chores, const QDateTime& now, const QTimeZone& zone = {});
// Fills the medications, renewals, calendar events, chores, lists and sources from the
// stores `reads` has; the others are left as they are.
void read(const OrganizerReads& reads, const QDateTime& now, LifeAreaReadings& into, const QTimeZone& zone = {});
// Calls `changed` in `context` after a change of any of those stores.
void observe(const OrganizerReads& reads, QObject* context, const std::function<void()>& changed);

}  // namespace OrganizerAreaReadings
