#pragma once
// The life screens' shared setup: the life stores and the intelligence hub on the test's
// folder, display settings, and the context the hub hands to its screens.
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Life/DailyRitualStore.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Life/LifeSources.h"
#include "Tessaly/Life/Screens/LifeScreenContext.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Settings/TSAccessibility.h"
#include "tests/Life/LifeFixture.h"

#include <QDir>

namespace life_screens_test {

inline QString dataPath(const QString& name) {
    return QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/") + name);
}

struct Fixture {
    life_test::ZoneScope zone;
    design_test::ProtectedStore s;
    QDateTime now = life_test::at(2026, 3, 10, 9);
    LifeGoalStore goals{dataPath(QStringLiteral("Life/goals.json")), s.protection};
    DailyRitualStore journal{dataPath(QStringLiteral("Life/journal.json")), s.protection};
    LifeReaders readers;
    TessalyIntelligenceHub hub{goals, journal, readers, s.preferences, [this] { return now; }};
    TSAccessibility accessibility{s.preferences};
    DisplaySettingsManager display{s.preferences, accessibility};
    int refreshRequests = 0;

    LifeScreenContext context() {
        LifeScreenContext c;
        c.preferences = &s.preferences;
        c.hub = &hub;
        c.display = &display;
        c.refreshIfStale = [this] { ++refreshRequests; };
        return c;
    }
};

}  // namespace life_screens_test
