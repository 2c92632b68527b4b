/*
 * Reduces the organizer stores to the counts and flags of the life areas readings. read takes
 * whichever stores are present, hands medications and chores to the two counting functions and
 * takes sizes straight from the rest. observe connects the same stores to one callback, so that a
 * caller can read again after a change.
 */
#include "Tessaly/Organizer/OrganizerAreaReadings.h"

#include "System/Foundation/Calendar.h"
#include "Tessaly/Organizer/ListStore.h"
#include "Tessaly/Organizer/MedEngine.h"
#include "Tessaly/Organizer/MedicationStore.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Sources/SourceHub.h"

namespace OrganizerAreaReadings {

LifeAreaReadings::Medications medications(const QList<Medication>& meds, const QDateTime& now, const QTimeZone& zone) {
    LifeAreaReadings::Medications out;
    out.stored = int(meds.size());
    if (meds.isEmpty()) return out;
    out.dosesToday = int(MedEngine::doses(now, meds, zone).size());
    for (const Medication& med : meds) {
        const std::optional<QDateTime> runOut = med.runOutDate(now);
        if (!runOut) continue;
        // The product is computed in 64 bits, since 25 days in milliseconds already exceed a
        // 32-bit int. With 12 doses at 2 a day and a lead of 7 days, 6 days remain, so the flag is
        // set.
        if (qint64(med.refillDays) * 86400 * 1000 >= now.msecsTo(*runOut)) {
            out.runningOut = true;
            break;
        }
    }
    return out;
}

LifeAreaReadings::Chores chores(const QList<Chore>& chores, const QDateTime& now, const QTimeZone& zone) {
    LifeAreaReadings::Chores out;
    out.stored = int(chores.size());
    const QDateTime today = ts::Calendar::startOfDay(now, zone);
    for (const Chore& chore : chores) {
        const std::optional<QDateTime> next = chore.nextDue(zone);
        // A chore without a next day counts as due but cannot be overdue. A next day of Monday is
        // due on Monday and Tuesday, and also overdue from Wednesday, two days on.
        if (!next || *next <= today) ++out.due;
        if (next && ts::Calendar::daysBetween(*next, today, zone) >= 2) out.overdue = true;
    }
    return out;
}

void read(const OrganizerReads& reads, const QDateTime& now, LifeAreaReadings& into, const QTimeZone& zone) {
    if (reads.medications) into.medications = medications(reads.medications->meds(), now, zone);
    if (reads.chores) into.chores = chores(reads.chores->chores(), now, zone);
    if (reads.lists) into.lists = int(reads.lists->lists().size());
    if (reads.renewals) {
        into.renewalsStored = int(reads.renewals->items().size());
        into.renewalsNeedingAttention = int(reads.renewals->needsAttention().size());
    }
    if (reads.sources) {
        into.sources = int(reads.sources->sources().size());
        into.calendarEvents14 = int(reads.sources->upcomingEvents(14, now).size());
    }
}

void observe(const OrganizerReads& reads, QObject* context, const std::function<void()>& changed) {
    // The context object bounds each connection: once it is destroyed, the callback is no longer
    // called.
    if (reads.medications) QObject::connect(reads.medications, &MedicationStore::changed, context, changed);
    if (reads.chores) QObject::connect(reads.chores, &OrganizerStore::changed, context, changed);
    if (reads.lists) QObject::connect(reads.lists, &OrganizerStore::changed, context, changed);
    if (reads.renewals) QObject::connect(reads.renewals, &OrganizerStore::changed, context, changed);
    if (reads.sources) QObject::connect(reads.sources, &SourceHub::changed, context, changed);
}

}  // namespace OrganizerAreaReadings
