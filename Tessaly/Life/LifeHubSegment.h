#pragma once
// The five segments of the life hub, kept as their raw text under "life.segment" in the
// standard preferences so the hub reopens on the segment last used, and the colour bands
// of the life score and its pillars with the Progress segment's fixed habit curve.
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Life/LifeSnapshot.h"

#include <QList>
#include <QString>
#include <optional>

namespace ts {
class Preferences;
}

enum class LifeHubSegment { today, plan, areas, progress, profile };

template <>
struct ts::EnumTable<LifeHubSegment> {
    using E = LifeHubSegment;
    static constexpr std::array cases{
        EnumCase<E>{E::today, "Today", "Today"},       EnumCase<E>{E::plan, "Plan", "Plan"},
        EnumCase<E>{E::areas, "Areas", "Areas"},       EnumCase<E>{E::progress, "Progress", "Progress"},
        EnumCase<E>{E::profile, "Profile", "Profile"},
    };
};

namespace LifeHub {

inline const QString segmentKey = QStringLiteral("life.segment");

// The segment whose raw value is exactly `text` (case and spaces count); none otherwise.
std::optional<LifeHubSegment> segmentFromText(const QString& text);
// The stored segment; Today when nothing, or no segment's raw value, is stored.
LifeHubSegment storedSegment(const ts::Preferences& preferences);
void storeSegment(ts::Preferences& preferences, LifeHubSegment segment);

// Colour bands: the life score (red below 50, orange to 74, green from 75) and a pillar
// (red below 12, orange to 18, green from 19).
enum class Band { red, orange, green };
Band scoreBand(int score);
Band pillarBand(int score);

// The heading under the Progress segment's ring.
QString automaticityHeading(int score);

// One column of the 66-day automaticity curve: the research's fixed columns, then the
// user's own "Now" where there is one.
struct CurveBar {
    QString label;
    double fraction = 0;
    // The fraction as a whole percent, fraction dropped ("12%").
    QString percentText() const;
    // fraction × 84 points, at least 12.
    double height() const;
};
QList<CurveBar> automaticityCurve(std::optional<double> now = std::nullopt);
// The user's "Now": the habits' mean 30-day completion; none without habits.
std::optional<double> habitsNow(const LifeSnapshot& snapshot);

}  // namespace LifeHub
