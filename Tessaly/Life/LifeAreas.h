#pragma once
// The tiles of the life areas grid: every area of the application with its symbol,
// colour and title, and the status line and attention mark each derives from what its
// stores hold. The stores of later roles are read into LifeAreaReadings by a provider
// that App wires; one left unset reads as empty.
#include "Tessaly/Life/LifeDaily.h"
#include "Tessaly/Life/LifeSnapshot.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>

class QObject;

enum class LifeArea {
    medications,
    habits,
    wellness,
    lifeAdmin,
    travel,
    budgetPlanner,
    weekend,
    autopilot,
    renewals,
    recurringCharges,
    calendars,
    chores,
    thingsRegistry,
    lists,
    sources,
    emailCalendars,
    social,
};

// What the grid reads of the stores outside the life role, as counts and flags.
struct LifeAreaReadings {
    struct Medications {
        int stored = 0;
        int dosesToday = 0;
        // A tracked supply runs out within its refill lead (active or not).
        bool runningOut = false;
        bool operator==(const Medications&) const = default;
    };
    struct Chores {
        int stored = 0;
        int due = 0;
        // A chore done before is two or more days past its next day.
        bool overdue = false;
        bool operator==(const Chores&) const = default;
    };
    struct Connections {
        bool mailConnected = false;
        int needsReply = 0;
        bool calendarAuthorized = false;
        double meetingHours = 0;
        bool socialData = false;
        int socialActions30 = 0;
        int lateNights14 = 0;
        bool operator==(const Connections&) const = default;
    };

    Medications medications;
    int overdueBills = 0;
    int renewalsStored = 0;
    int renewalsNeedingAttention = 0;
    int calendarEvents14 = 0;  // calendar items of the next 14 days
    Chores chores;
    int lists = 0;
    int sources = 0;  // every source, enabled or not
    Connections connections;
    bool operator==(const LifeAreaReadings&) const = default;
};

// Reads the stores of the grid and tells when any of them changes. Unset: nothing stored.
struct LifeAreaSources {
    std::function<LifeAreaReadings(const QDateTime& now)> read;
    // Calls `changed` (in `context`) after every change of a store read.
    std::function<void(QObject* context, std::function<void()> changed)> observe;
};

struct LifeAreaTile {
    LifeArea area;
    QString symbol;
    QString color;  // a design colour name
    QString title;
    QString status;
    bool needsAttention = false;
    bool operator==(const LifeAreaTile&) const = default;
};

struct LifeAreaSection {
    QString title;
    QList<LifeAreaTile> tiles;
};

namespace LifeAreas {

// The area's title ("Where Is It?").
QString title(LifeArea area);
// The area's name in object names and links ("lifeAdmin").
QString key(LifeArea area);
// The four sections with their tiles, in order, as of `now` in `zone`.
QList<LifeAreaSection> sections(const LifeTodayState& today, const LifeSnapshot& snapshot,
                                const LifeAreaReadings& readings, const QDateTime& now, const QTimeZone& zone = {});
// The Travel tile's line: "No trips planned", "Lisbon today", "Lisbon in 5 days".
QString nextTripText(const std::optional<LifeSnapshot::TripInfo>& trip, const QDateTime& now,
                     const QTimeZone& zone = {});
// The Wellness tile's line: "6.5 h sleep · 8,432 steps/day" (steps in `locale`'s grouping).
QString wellnessText(std::optional<double> sleepAverage, std::optional<double> stepsAverage,
                     const QString& locale = {});

}  // namespace LifeAreas
