#pragma once
// The user's life goals with measurable key results and milestones, and the rules read
// off a goal: its progress, whether it keeps up with the time elapsed, and whether its
// weekly check-in is due.
#include "System/Foundation/Json.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// Sets of texts are arrays in sorted order; duplicates read back as one element.
template <>
struct ts::json::Codec<QSet<QString>> {
    static QJsonValue encode(const QSet<QString>& v, Coder& c) {
        QStringList sorted(v.begin(), v.end());
        sorted.sort();
        return Codec<QStringList>::encode(sorted, c);
    }
    static bool decode(const QJsonValue& j, QSet<QString>& out, Coder& c) {
        QStringList list;
        if (!Codec<QStringList>::decode(j, list, c)) return false;
        out = QSet<QString>(list.begin(), list.end());
        return true;
    }
};

struct KeyResult {
    QUuid id = QUuid::createUuid();
    QString title;
    double current = 0;
    double target = 0;
    QString unit;
    bool operator==(const KeyResult&) const = default;
};
TS_JSON_FIELDS(KeyResult, id, title, current, target, unit)

struct LifeGoal {
    enum class Area { career, health, money, relationships, growth, fun };

    QUuid id = QUuid::createUuid();
    QString title;
    Area area = Area::growth;
    QString why;
    QDateTime targetDate;
    QList<KeyResult> keyResults;
    QStringList milestones;
    QSet<QString> completedMilestones;
    QDateTime createdAt;
    std::optional<QDateTime> lastCheckIn;

    bool operator==(const LifeGoal&) const = default;

    // A new goal: area growth, empty texts, due three calendar months from now.
    static LifeGoal blank(const QDateTime& now);
    // Three calendar months after now (the day clamped to the month's end).
    static QDateTime defaultTargetDate(const QDateTime& now);

    // The mean of one share per key result (current / target, 0 to 1; 0 for a target of
    // 0 or less) and, with milestones, one share for the completed ones; 0 with neither.
    double progress() const;
    // Progress + 0.1 is at least the elapsed share of the span from creation to target;
    // a span of 0 or less needs progress 1.
    bool isOnTrack(const QDateTime& now) const;
    // Every current and target is a finite number (a list with others cannot be saved).
    bool hasFiniteValues() const;
};
TS_JSON_FIELDS(LifeGoal, id, title, area, why, targetDate, keyResults, milestones, completedMilestones, createdAt,
               lastCheckIn)

template <>
struct ts::EnumTable<LifeGoal::Area> {
    using E = LifeGoal::Area;
    static constexpr std::array cases{
        EnumCase<E>{E::career, "Career", "Career", "briefcase.fill"},
        EnumCase<E>{E::health, "Health", "Health", "heart.fill"},
        EnumCase<E>{E::money, "Money", "Money", "dollarsign.circle.fill"},
        EnumCase<E>{E::relationships, "Relationships", "Relationships", "person.2.fill"},
        EnumCase<E>{E::growth, "Growth", "Growth", "leaf.fill"},
        EnumCase<E>{E::fun, "Fun", "Fun", "sparkles"},
    };
};

// Seconds after the last check-in (or the creation) at which a goal's weekly check-in is due.
inline constexpr qint64 kGoalCheckInIntervalSeconds = 604'800;

// The goals with at least one key result whose reference time (last check-in, else
// creation) is 7 days or more before now, in list order.
QList<LifeGoal> goalsDueForCheckIn(const QList<LifeGoal>& goals, const QDateTime& now);

// The mean of the values; none for an empty list.
std::optional<double> average(const QList<double>& values);
