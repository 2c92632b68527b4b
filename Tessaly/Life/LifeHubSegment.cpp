/*
 * Loads and saves the hub's chosen segment as raw text in the preferences, and turns scores and
 * habit rates into the bands, headings and bars the hub shows. Apart from that load and save, each
 * result depends on the arguments alone.
 */
#include "Tessaly/Life/LifeHubSegment.h"

#include "System/Preferences/Preferences.h"

#include <algorithm>

namespace LifeHub {

std::optional<LifeHubSegment> segmentFromText(const QString& text) { return ts::enumFromRaw<LifeHubSegment>(text); }

LifeHubSegment storedSegment(const ts::Preferences& preferences) {
    return segmentFromText(preferences.stringValue(segmentKey, {})).value_or(LifeHubSegment::today);
}

void storeSegment(ts::Preferences& preferences, LifeHubSegment segment) {
    const QString raw = ts::rawValue(segment);
    // Choosing the segment that is already stored writes nothing.
    if (preferences.stringValue(segmentKey) != raw) preferences.set(segmentKey, raw);
}

Band scoreBand(int score) { return score < 50 ? Band::red : score < 75 ? Band::orange : Band::green; }

Band pillarBand(int score) { return score < 12 ? Band::red : score <= 18 ? Band::orange : Band::green; }

QString automaticityHeading(int score) {
    return score >= 75 ? QStringLiteral("Automaticity Plateau Reached")
                       : QStringLiteral("Neural Pathway Consolidating");
}

// The conversion to int cuts rather than rounds: 0.999 shows as 99%.
QString CurveBar::percentText() const { return QString::number(int(fraction * 100)) + u'%'; }

// The floor takes over below a fraction of 1/7: D1 at 0.12 would be 10.08 points and is drawn at
// 12.
double CurveBar::height() const { return std::max(fraction * 84, 12.0); }

QList<CurveBar> automaticityCurve(std::optional<double> now) {
    QList<CurveBar> bars{
        {QStringLiteral("D1"), 0.12},  {QStringLiteral("D10"), 0.36}, {QStringLiteral("D21"), 0.61},
        {QStringLiteral("D35"), 0.79}, {QStringLiteral("D50"), 0.90}, {QStringLiteral("D66"), 0.95},
    };
    if (now) bars.append({QStringLiteral("Now"), std::clamp(*now, 0.0, 1.0)});
    return bars;
}

std::optional<double> habitsNow(const LifeSnapshot& snapshot) {
    // Without this return the mean would divide zero by zero.
    if (snapshot.habits.isEmpty()) return std::nullopt;
    double sum = 0;
    for (const LifeSnapshot::HabitInfo& habit : snapshot.habits) sum += habit.rate30;
    return sum / double(snapshot.habits.size());
}

}  // namespace LifeHub
