#pragma once
// The adaptive scale that the root publishes to every view below it: the size class,
// the effective font and icon scales, the zoom level, the font design and the window
// scale derived from the width of the root area.
#include "Tessaly/Design/DesignSystem.h"

#include <optional>

namespace ts::design {

enum class SizeClass { compact, regular };

struct AdaptiveScale {
    std::optional<SizeClass> sizeClass;
    double fontScale = 1.0;
    double iconScale = 1.0;
    double zoomLevel = 1.0;
    FontDesign fontDesign = FontDesign::standard;
    double windowScale = 1.0;
    bool operator==(const AdaptiveScale&) const = default;
};

// min(max(width / 960 × 1.22, 1.28), 1.68); 1.3 for a width that is 0, negative or not a number.
double windowScale(double width);

// Widths at and above this are of the regular size class.
inline constexpr double kRegularWidth = 700;
SizeClass sizeClassForWidth(double width);

}  // namespace ts::design
