/*
 * Hands the readers four shared stores: habits, wellness and life admin pass their reading()
 * object plus the store itself as second argument, while the health service fills both places, so
 * each address must outlive the readers' use.
 */
#include "Tessaly/Life/LifeStoreReaders.h"

#include "Tessaly/Life/HabitTracker.h"
#include "Tessaly/Life/HealthDataService.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/LifeSources.h"

void registerLifeStoreReaders(LifeReaders& readers) {
    HabitTracker& habits = HabitTracker::shared();
    readers.setHabits(&habits.reading(), &habits);
    HealthWellnessAgent& wellness = HealthWellnessAgent::shared();
    readers.setWellness(&wellness.reading(), &wellness);
    HealthDataService& health = HealthDataService::shared();
    readers.setHealth(&health, &health);
    LifeAdminAgent& admin = LifeAdminAgent::shared();
    readers.setLifeAdmin(&admin.reading(), &admin);
}
