/*
 * Answers from a habit's stored fields alone whether it falls on a weekday and which colour to
 * show.
 */
#include "Tessaly/Life/HabitRecords.h"

bool Habit::isDue(int weekday) const {
    switch (frequency) {
    case HabitFrequency::daily: return true;
    // Monday (2) to Friday (6), as the week starts with Sunday at 1.
    case HabitFrequency::weekdays: return weekday >= 2 && weekday <= 6;
    case HabitFrequency::weekends: return weekday == 1 || weekday == 7;
    case HabitFrequency::custom: return scheduledDays.contains(weekday);
    }
    return false;
}

QString Habit::color() const {
    static const QStringList known{"red",  "blue", "green", "purple", "orange",
                                   "cyan", "teal", "pink",  "indigo", "mint"};
    return known.contains(colorName) ? colorName : QStringLiteral("blue");
}
