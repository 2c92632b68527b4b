#pragma once
// What the wellness screens show of the wellness store's figures: the score band, the
// water bar, the sleep debt, the length of a logged night, the mood, energy and sleep
// quality looks and the colours of a 1-to-5 rating. Colours are design names ("green").
#include "Tessaly/Life/MoodLevel.h"
#include "Tessaly/Life/WellnessRecords.h"

#include <QDateTime>
#include <QString>
#include <QTime>

namespace WellnessDisplay {

struct Look {
    QString symbol;
    QString color;
};
Look moodLook(MoodLevel mood);
Look energyLook(WellnessEnergyLevel energy);
Look sleepLook(SleepQuality quality);
// 1 red, 2 orange, 3 yellow, 4 blue, 5 green, any other gray.
QString ratingColor(int rating);

struct ScoreBand {
    QString word;
    QString color;
};
// 80–100 Excellent green, 60–79 Good blue, 40–59 Fair orange, anything else Needs attention red.
ScoreBand scoreBand(int score);

// The water bar's fill: today's total over the goal, full from 1 on and for a goal of 0.
double waterProgress(double total, double goal);

// The target less the week's average sleep, and its look: 0 when negative, red when more
// than an hour short.
struct SleepDebt {
    double hours = 0;
    bool red = false;
};
SleepDebt sleepDebt(double target, double average);

// A printf-style figure ("%.0f", "%.1fh") with a point for the decimal separator.
QString figure(const char* format, double value);

// A logged night: the wake time on the day of `day` at `wake`, and the bedtime as the last
// moment at the clock time `bed` before it, so a night lasts more than 0 and at most 24
// hours (an 00:30 bedtime belongs to the night that ends that morning).
struct Night {
    QDateTime bedtime;
    QDateTime wakeTime;
    double hours() const { return double(bedtime.secsTo(wakeTime)) / 3600.0; }
};
Night night(const QDateTime& day, QTime bed, QTime wake);
// The form's first night: yesterday 23:00 to today 07:00 for the day of `now`.
Night defaultNight(const QDateTime& now);

}  // namespace WellnessDisplay
