#pragma once
// A chief of staff on stores of the test's own: the secretary, the career store, the
// intelligence hub, the connections hub with its calendar vdir, and the sources.
#include "System/Calendar/CalendarStore.h"
#include "Tessaly/Career/CareerManager.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Life/DailyRitualStore.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Secretary/CalendarManager.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/Design/StoreFixture.h"

#include <QDir>
#include <ostream>

// Texts print as text when a comparison fails.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline std::ostream& operator<<(std::ostream& out, const QString& text) { return out << text.toStdString(); }

namespace staff_test {

inline QDateTime utc(int y, int m, int d, int h, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC);
}

struct StaffFixture {
    design_test::ProtectedStore s;
    QDateTime clock = utc(2024, 5, 6, 9);
    ts::calendar::CalendarStore calendarStore{QDir(ts::test::homeFolder()).filePath(QStringLiteral("vdir")),
                                              s.preferences};
    CalendarManager calendar{calendarStore};
    SecretaryManager secretary{s.store, [this] { return clock; }};
    CareerManager career{s.store, [this] { return clock; }};
    LifeGoalStore goals{QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/Life/goals.json")), s.protection};
    DailyRitualStore journal{QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/Life/journal.json")),
                             s.protection};
    LifeReaders readers;
    TessalyIntelligenceHub hub{goals, journal, readers, s.preferences, [this] { return clock; }, [](auto, auto) {}};
    ConnectionsHub connections{calendar, [this] { return clock; }};
    ChiefOfStaff chief{s.store, [this] { return clock; }};

    StaffFixture() {
        chief.useStores({&secretary, &hub, &career, &connections, &s.preferences, &calendar});
        hub.setServices(hubServices());
    }
    // Hub services that seal the life widget with the test's own data key, never the
    // keyring's; a test adds what else it needs.
    TessalyIntelligenceHub::Services hubServices() {
        TessalyIntelligenceHub::Services services;
        services.writeFile = [this](const QString& path, const QByteArray& bytes) {
            return s.protection.writeFile(path, bytes);
        };
        return services;
    }
};

}  // namespace staff_test
