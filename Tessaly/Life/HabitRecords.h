#pragma once
// The habit records: a habit with its schedule and one completion of a habit on one day,
// with the habit's frequency and category. Coded as JSON objects keyed by the field names
// (System/Foundation/Json.h); reading is strict.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

enum class HabitFrequency { daily, weekdays, weekends, custom };
enum class HabitCategory {
    productivity,
    health,
    fitness,
    learning,
    mindfulness,
    social,
    finance,
    creativity,
    career,
    selfCare
};

template <>
struct ts::EnumTable<HabitFrequency> {
    using E = HabitFrequency;
    static constexpr std::array cases{
        EnumCase<E>{E::daily, "Daily", "Daily"},
        EnumCase<E>{E::weekdays, "Weekdays", "Weekdays"},
        EnumCase<E>{E::weekends, "Weekends", "Weekends"},
        EnumCase<E>{E::custom, "Custom", "Custom"},
    };
};

// The symbol of each category is its icon.
template <>
struct ts::EnumTable<HabitCategory> {
    using E = HabitCategory;
    static constexpr std::array cases{
        EnumCase<E>{E::productivity, "Productivity", "Productivity", "bolt.fill"},
        EnumCase<E>{E::health, "Health", "Health", "heart.fill"},
        EnumCase<E>{E::fitness, "Fitness", "Fitness", "figure.run"},
        EnumCase<E>{E::learning, "Learning", "Learning", "book.fill"},
        EnumCase<E>{E::mindfulness, "Mindfulness", "Mindfulness", "brain.head.profile"},
        EnumCase<E>{E::social, "Social", "Social", "person.2.fill"},
        EnumCase<E>{E::finance, "Finance", "Finance", "dollarsign.circle.fill"},
        EnumCase<E>{E::creativity, "Creativity", "Creativity", "paintbrush.fill"},
        EnumCase<E>{E::career, "Career", "Career", "briefcase.fill"},
        EnumCase<E>{E::selfCare, "Self Care", "Self Care", "sparkles"},
    };
};

struct Habit {
    QUuid id = QUuid::createUuid();
    QString name;
    QString goalDescription;  // also the body of the reminder
    HabitCategory category = HabitCategory::productivity;
    HabitFrequency frequency = HabitFrequency::daily;
    QList<int> scheduledDays;  // weekdays 1 = Sunday ... 7 = Saturday, for custom habits
    std::optional<double> targetValue;
    QString unit;
    QString icon = QStringLiteral("checkmark.circle");
    QString colorName = QStringLiteral("blue");
    std::optional<QDateTime> reminderTime;  // only the hour and minute count
    bool isArchived = false;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();

    // Due on a day with this weekday (1 = Sunday ... 7 = Saturday).
    bool isDue(int weekday) const;
    // The colour name shown: colorName when it is one of the known names, else "blue".
    QString color() const;
};
TS_JSON_FIELDS(Habit, id, name, goalDescription, category, frequency, scheduledDays, targetValue, unit, icon, colorName,
               reminderTime, isArchived, createdAt)

struct HabitCompletion {
    QUuid id = QUuid::createUuid();
    QUuid habitId;
    QDateTime date;  // start of the day it was done
    double value = 1;
    QString notes;
};
TS_JSON_FIELDS(HabitCompletion, id, habitId, date, value, notes)
