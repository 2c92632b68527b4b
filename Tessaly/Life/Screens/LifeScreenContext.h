#pragma once
// What the life screens read and write, handed from the hub to every screen it opens:
// the shared instances in the application, the test's own in tests.
#include <functional>

class DisplaySettingsManager;
class HabitTracker;
class HealthWellnessAgent;
class TessalyIntelligenceHub;
namespace ts {
class Preferences;
}

struct LifeScreenContext {
    ts::Preferences* preferences = nullptr;
    TessalyIntelligenceHub* hub = nullptr;
    DisplaySettingsManager* display = nullptr;
    HabitTracker* habits = nullptr;
    HealthWellnessAgent* wellness = nullptr;
    // Asks the intelligence hub for a refresh when its state is stale; the hub's own
    // refreshIfStale when unset.
    std::function<void()> refreshIfStale;
    // The root window's settings sheet; unset: no way to open it from here.
    std::function<void()> openSettings;

    // The application's shared instances.
    static LifeScreenContext shared();
    void refreshHubIfStale() const;
};
