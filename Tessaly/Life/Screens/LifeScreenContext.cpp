#include "Tessaly/Life/Screens/LifeScreenContext.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Life/DailyRitualStore.h"
#include "Tessaly/Life/HabitTracker.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Secretary/SecretaryManager.h"

LifeScreenContext LifeScreenContext::shared() {
    LifeScreenContext context;
    context.preferences = &ts::Preferences::standard();
    context.hub = &TessalyIntelligenceHub::shared();
    context.display = &DisplaySettingsManager::shared();
    context.habits = &HabitTracker::shared();
    context.wellness = &HealthWellnessAgent::shared();
    context.journal = &DailyRitualStore::shared();
    context.goals = &LifeGoalStore::shared();
    context.lifeAdmin = &LifeAdminAgent::shared();
    context.secretary = &SecretaryManager::shared();
    context.refreshConnections = [] { ConnectionsHub::shared().refreshIfStale(); };
    return context;
}

void LifeScreenContext::refreshHubIfStale() const {
    if (refreshIfStale)
        refreshIfStale();
    else if (hub)
        hub->refreshIfStale();
}
