#pragma once
// Small numeric helpers of the life rules.
#include <QList>
#include <algorithm>
#include <cmath>

namespace life {

inline constexpr qint64 kDaySeconds = 86'400;
inline constexpr qint64 kWeekSeconds = 604'800;
// Means of decimal values miss their decimal thresholds by rounding (3.3 - 3.0 < 0.3).
inline constexpr double kTolerance = 1e-9;

// The mean of a list that is not empty.
inline double mean(const QList<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return sum / values.size();
}

// 0 for negative or undefined values, `max` above it.
inline double clamped(double v, double max) {
    if (std::isnan(v) || v < 0) return 0;
    return std::min(v, max);
}

}  // namespace life
