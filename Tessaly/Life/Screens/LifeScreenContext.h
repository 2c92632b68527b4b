#pragma once
// What the life screens read and write, handed from the hub to every screen it opens:
// the shared instances in the application, the test's own in tests.
#include "Tessaly/ChiefOfStaff/BurnoutAssessment.h"
#include "Tessaly/Life/LifeAreas.h"

#include <QDateTime>
#include <functional>

class DailyRitualStore;
class DisplaySettingsManager;
class HabitTracker;
class HealthWellnessAgent;
class LifeAdminAgent;
class LifeGoalStore;
class SecretaryManager;
class TessalyIntelligenceHub;
class QWidget;
namespace ts {
class Preferences;
}

class ConnectionsHub;
// The mail, calendar and social state the Connected tiles show.
LifeAreaReadings::Connections connectionsReading(const ConnectionsHub& hub);

struct LifeScreenContext {
    ts::Preferences* preferences = nullptr;
    TessalyIntelligenceHub* hub = nullptr;
    DisplaySettingsManager* display = nullptr;
    HabitTracker* habits = nullptr;
    HealthWellnessAgent* wellness = nullptr;
    DailyRitualStore* journal = nullptr;
    LifeGoalStore* goals = nullptr;
    LifeAdminAgent* lifeAdmin = nullptr;
    SecretaryManager* secretary = nullptr;
    // The moment the screens count from; the system clock when unset.
    std::function<QDateTime()> clock;
    // The chief of staff's burnout assessment; "not enough data" until the chief of staff
    // publishes one.
    std::function<BurnoutAssessment()> burnout;
    // Brings the connected sources up to date (the Today segment's Refresh); nothing when unset.
    std::function<void()> refreshConnections;
    // Asks the intelligence hub for a refresh when its state is stale; the hub's own
    // refreshIfStale when unset.
    std::function<void()> refreshIfStale;
    // The root window's settings sheet; unset: no way to open it from here.
    std::function<void()> openSettings;
    // The stores of the areas grid outside the life role; unset: nothing stored.
    LifeAreaSources areas;
    // The screen of an area outside the life role, in its initial state; unset or none: an
    // empty state naming the area.
    std::function<QWidget*(LifeArea)> areaScreen;

    // The application's shared instances.
    static LifeScreenContext shared();
    void refreshHubIfStale() const;
    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTimeUtc(); }
    BurnoutAssessment burnoutAssessment() const { return burnout ? burnout() : BurnoutAssessment{}; }
};
