/*
 * Turns a width into a window scale and a size class.
 */
#include "Tessaly/Design/AdaptiveDisplay.h"

#include <algorithm>
#include <cmath>

namespace ts::design {

double windowScale(double width) {
    if (!(width > 0)) return 1.3;  // 0, negative or NaN
    // Width 1200 gives 1.525; the floor holds below about 1007, the cap above about 1322.
    return std::min(std::max(width / 960.0 * 1.22, 1.28), 1.68);
}

SizeClass sizeClassForWidth(double width) { return width >= kRegularWidth ? SizeClass::regular : SizeClass::compact; }

}  // namespace ts::design
