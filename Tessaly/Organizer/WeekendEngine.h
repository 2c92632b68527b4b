#pragma once
// The coming weekend's days and a short plan for them: an afternoon idea that suits each
// day's weather, an evening idea for company or rest and, on the first day, a morning
// errand when chores are due. Pure functions: the same inputs give the same picks, and
// only the seed shuffles them. A zone left invalid is the shared calendar's default zone.
#include "Tessaly/Organizer/WeatherClient.h"
#include "Tessaly/Organizer/WeekendIdea.h"

#include <QSet>
#include <QTimeZone>

namespace WeekendEngine {

struct Pick {
    QDateTime day;
    QString part;  // "Morning", "Afternoon", "Evening" or "Later"
    WeekendIdea idea;
    QString reason;
    bool operator==(const Pick&) const = default;
    // "<day in whole seconds since 1970>|<part>|<title>"
    QString id() const;
};

const QList<WeekendIdea>& builtInIdeas();

// Saturday and Sunday as starts of days, leaving out a day before today.
QList<QDateTime> weekendDays(const QDateTime& now, const QTimeZone& zone = {});

QList<Pick> picks(const QList<QDateTime>& days, const QList<DayWeather>& forecast, const QList<WeekendIdea>& ideas,
                  bool freeOnly, bool withKids, const QSet<QString>& leaveOut, int choresDue, qint64 seed,
                  const QTimeZone& zone = {});

// The candidate at |seed × 31 + salt| (wrapping) among those not used; adds its title.
std::optional<WeekendIdea> choose(const QList<WeekendIdea>& candidates, qint64 salt, QSet<QString>& used, qint64 seed);

QString weatherReason(const DayWeather& day, bool outdoor);

// Known to be dry, not stormy, above 3° and below 34°: the code and the maximum known, and
// the chance of rain at most 49 % when it is known (the code tells rain too).
bool isFair(const DayWeather& day);

}  // namespace WeekendEngine
