#pragma once
// The life widget's record, which the application writes and the widget host reads as
// "life-widget.json" at the top of the application group container. Keys are the field
// names; absent optionals are left out; dates are seconds since 2001-01-01 UTC.
#include "System/Foundation/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct LifeWidgetSnapshot {
    struct Pillar {
        QString name;   // "Health", "Habits", "Money" or "Admin"
        int score = 0;  // 0 to 25
        bool operator==(const Pillar&) const = default;
    };

    int lifeScore = 0;
    QList<Pillar> pillars;
    int streak = 0;
    int habitsDone = 0;
    int habitsDue = 0;
    std::optional<QString> nextAction;
    QStringList remainingHabits;
    std::optional<QStringList> remainingHabitIDs;
    bool showDetails = true;
    QDateTime updatedAt;
    bool operator==(const LifeWidgetSnapshot&) const = default;
};

TS_JSON_FIELDS(LifeWidgetSnapshot::Pillar, name, score)
TS_JSON_FIELDS(LifeWidgetSnapshot, lifeScore, pillars, streak, habitsDone, habitsDue, nextAction, remainingHabits,
               remainingHabitIDs, showDetails, updatedAt)

// The widget kind whose timelines the life widget writer reloads.
inline constexpr const char* kLifeWidgetKind = "TessalyLifeWidget";

// "life-widget.json" in the application group container; nothing when there is no container.
std::optional<QString> lifeWidgetSnapshotURL();
