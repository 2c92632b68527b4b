/*
 * Bundles the application's shared stores into plain, non-owning pointers for read-only use.
 */
#include "Tessaly/Organizer/OrganizerReads.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/Life/LifeSources.h"
#include "Tessaly/Organizer/ChoreStore.h"
#include "Tessaly/Organizer/ListStore.h"
#include "Tessaly/Organizer/MedicationStore.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Sources/SourceHub.h"

OrganizerReads OrganizerReads::shared() {
    OrganizerReads reads;
    reads.secretary = &SecretaryManager::shared();
    reads.sources = &SourceHub::shared();
    reads.chores = &ChoreStore::shared();
    reads.renewals = &RenewalStore::shared();
    reads.lists = &ListStore::shared();
    reads.medications = &MedicationStore::shared();
    // Already a pointer, copied at call time: a bundle built before the travel store registers
    // stays without trips, so take a fresh one afterwards.
    reads.trips = LifeReaders::shared().trips();
    reads.preferences = &ts::Preferences::standard();
    return reads;
}
