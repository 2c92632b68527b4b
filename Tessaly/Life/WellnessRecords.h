#pragma once
// The wellness records: water drunk, nights of sleep, moods with their energy and daily
// check-ins, with their levels, and the user's daily targets. Coded as JSON objects keyed
// by the field names (System/Foundation/Json.h); reading is strict.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Life/MoodLevel.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace ts {
class Preferences;
}

enum class WellnessEnergyLevel { high, moderate, low, depleted };
enum class SleepQuality { excellent, good, fair, poor, terrible };

template <>
struct ts::EnumTable<WellnessEnergyLevel> {
    using E = WellnessEnergyLevel;
    static constexpr std::array cases{
        EnumCase<E>{E::high, "High", "High"},
        EnumCase<E>{E::moderate, "Moderate", "Moderate"},
        EnumCase<E>{E::low, "Low", "Low"},
        EnumCase<E>{E::depleted, "Depleted", "Depleted"},
    };
};

template <>
struct ts::EnumTable<SleepQuality> {
    using E = SleepQuality;
    static constexpr std::array cases{
        EnumCase<E>{E::excellent, "Excellent", "Excellent"},
        EnumCase<E>{E::good, "Good", "Good"},
        EnumCase<E>{E::fair, "Fair", "Fair"},
        EnumCase<E>{E::poor, "Poor", "Poor"},
        EnumCase<E>{E::terrible, "Terrible", "Terrible"},
    };
};

struct WaterLog {
    QUuid id = QUuid::createUuid();
    double amount = 0;  // glasses
    QDateTime date;
};
TS_JSON_FIELDS(WaterLog, id, amount, date)

struct SleepLog {
    QUuid id = QUuid::createUuid();
    QDateTime bedtime;
    QDateTime wakeTime;   // the night belongs to this calendar day
    double duration = 0;  // hours, set when made
    SleepQuality quality = SleepQuality::good;
    QString notes;
};
TS_JSON_FIELDS(SleepLog, id, bedtime, wakeTime, duration, quality, notes)

struct MoodEntry {
    QUuid id = QUuid::createUuid();
    MoodLevel mood = MoodLevel::okay;
    WellnessEnergyLevel energy = WellnessEnergyLevel::moderate;
    QString notes;
    QStringList triggers;
    QDateTime date;
};
TS_JSON_FIELDS(MoodEntry, id, mood, energy, notes, triggers, date)

struct WellnessCheckIn {
    QUuid id = QUuid::createUuid();
    int physicalFeeling = 3;  // 1 to 5, 5 best
    int mentalClarity = 3;    // 1 to 5, 5 clearest
    int stressLevel = 3;      // 1 to 5, 5 most stressed
    QString gratitude;
    QString intention;
    QDateTime date;
};
TS_JSON_FIELDS(WellnessCheckIn, id, physicalFeeling, mentalClarity, stressLevel, gratitude, intention, date)

// The user's daily targets, from the dictionary "wellness_settings" of the standard
// preferences; a missing dictionary or entry, or one of another type, is the default.
struct WellnessSettings {
    inline static const QString key = QStringLiteral("wellness_settings");
    double waterGoal = 8;         // glasses a day
    double sleepTarget = 8;       // hours a night
    double breakInterval = 3600;  // seconds
    bool breakEnabled = true;

    static WellnessSettings read(const ts::Preferences& preferences);
};
