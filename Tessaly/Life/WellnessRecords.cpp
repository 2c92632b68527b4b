/*
 * Reads the daily targets entry by entry over the built-in defaults, so one unusable entry leaves
 * the others in force.
 */
#include "Tessaly/Life/WellnessRecords.h"

#include "System/Preferences/Preferences.h"

#include <cmath>

namespace {

std::optional<double> number(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int: {
        const double v = value.toDouble();
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    default: return std::nullopt;
    }
}

}  // namespace

WellnessSettings WellnessSettings::read(const ts::Preferences& preferences) {
    WellnessSettings settings;
    const std::optional<QVariantMap> stored = preferences.dictionaryValue(key);
    if (!stored) return settings;
    // No range is checked: a stored goal of 0 or below is kept, and only an entry that is not a
    // finite number falls back.
    settings.waterGoal = number(stored->value(QStringLiteral("waterGoal"))).value_or(settings.waterGoal);
    settings.sleepTarget = number(stored->value(QStringLiteral("sleepTarget"))).value_or(settings.sleepTarget);
    settings.breakInterval = number(stored->value(QStringLiteral("breakInterval"))).value_or(settings.breakInterval);
    const QVariant enabled = stored->value(QStringLiteral("breakEnabled"));
    if (enabled.metaType().id() == QMetaType::Bool) settings.breakEnabled = enabled.toBool();
    return settings;
}
