#pragma once
// One day's check-in of the journal: the morning part (mood, intention, last night's
// sleep) and the evening part (gratitude, reflection), with the moments each part was
// first saved.
#include "System/Foundation/Json.h"
#include "Tessaly/Life/MoodLevel.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

struct JournalEntry {
    QUuid id = QUuid::createUuid();
    QDateTime date;  // start of the entry's day
    std::optional<MoodLevel> mood;
    QString intention;
    QString gratitude;
    QString reflection;
    std::optional<double> sleepHours;
    std::optional<QDateTime> morningAt;
    std::optional<QDateTime> eveningAt;

    bool operator==(const JournalEntry&) const = default;

    // No mood, no texts (as stored, untrimmed) and no sleep hours.
    bool isEmpty() const {
        return !mood && intention.isEmpty() && gratitude.isEmpty() && reflection.isEmpty() && !sleepHours;
    }
    bool hasMorningCheckIn() const { return !intention.isEmpty() || sleepHours.has_value(); }
    bool hasEveningCheckIn() const { return !gratitude.isEmpty() || !reflection.isEmpty(); }
};
TS_JSON_FIELDS(JournalEntry, id, date, mood, intention, gratitude, reflection, sleepHours, morningAt, eveningAt)
