#pragma once
// One quick-add entry read from a line of free text: a clean title, an optional due date
// with or without a time of day, a repeat, a priority and tags. Reading is a pure
// function of the text, the current time and the calendar.
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QTimeZone>
#include <optional>

class SecretaryManager;

// The calendar a line is read in: its zone (invalid: the default zone) and first
// weekday (1 = Sunday ... 7 = Saturday; 0: the default locale's).
struct QuickAddCalendar {
    QTimeZone zone;
    int firstWeekday = 0;
};

struct ParsedInput {
    using Calendar = QuickAddCalendar;

    QString title;
    std::optional<QDateTime> due;  // the start of its day unless hasTime
    bool hasTime = false;
    RepeatInterval repeatInterval = RepeatInterval::none;
    TaskPriority priority = TaskPriority::medium;
    QStringList tags;  // lower-cased, in order of appearance
    bool operator==(const ParsedInput&) const = default;

    // Weekday names and abbreviations to 1 = Sunday ... 7 = Saturday.
    static const QHash<QString, int>& weekdayNumbers();

    static ParsedInput parse(const QString& text, const QDateTime& now, const Calendar& calendar = {});
    // What was understood besides the title, parts joined by " · "; empty when nothing.
    QString summary(const QTimeZone& zone = {}) const;
    // Adds the entry as a secretary task and, with a time or a repeat, a reminder whose
    // notification is scheduled.
    void addAsTask(SecretaryManager& secretary) const;

    // The first case-insensitive match of the pattern in the text: its groups (the whole
    // match first, groups that took no part empty), the match replaced by one space.
    // Nothing, and the text unchanged, without a match or for a pattern that does not compile.
    static std::optional<QStringList> takeMatch(const QString& pattern, QString& text);
};
