/*
 * Fills a context with the application's shared instances and turns the connections hub's state
 * into plain readings for the areas grid. The context holds borrowed pointers and callbacks, so
 * copying it copies no store. Screens pull readings through areas.read and learn through
 * areas.observe when to pull again.
 */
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
#include "Tessaly/Organizer/OrganizerAreaReadings.h"
#include "Tessaly/Secretary/SecretaryManager.h"

LifeAreaReadings::Connections connectionsReading(const ConnectionsHub& hub) {
    LifeAreaReadings::Connections out;
    out.mailConnected = hub.hasAnyConnection();
    out.needsReply = int(hub.emailDigest().items(EmailTriage::Category::needsReply).size());
    out.calendarAuthorized = hub.calendarAuthorized();
    out.meetingHours = hub.calendarDigest().meetingHours();
    out.socialData = !hub.social().isEmpty();
    out.socialActions30 = hub.socialDigest().total30;
    out.lateNights14 = hub.socialDigest().lateNights14;
    return out;
}

// The clock, burnout, openSettings, refreshIfStale and areaScreen callbacks stay unset here, so
// the fallbacks described at their declarations apply until a caller sets them.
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
    context.areas.read = [](const QDateTime& now) {
        LifeAreaReadings readings;
        OrganizerAreaReadings::read(OrganizerReads::shared(), now, readings);
        readings.connections = connectionsReading(ConnectionsHub::shared());
        return readings;
    };
    context.areas.observe = [](QObject* receiver, std::function<void()> changed) {
        OrganizerAreaReadings::observe(OrganizerReads::shared(), receiver, changed);
        // The receiver is the connection's context object, so the callback stops with the
        // receiver's destruction and needs no disconnect.
        QObject::connect(&ConnectionsHub::shared(), &ConnectionsHub::changed, receiver, changed);
    };
    return context;
}

// A callback set on the context replaces the hub's own check entirely; with neither a callback nor
// a hub this does nothing.
void LifeScreenContext::refreshHubIfStale() const {
    if (refreshIfStale)
        refreshIfStale();
    else if (hub)
        hub->refreshIfStale();
}
