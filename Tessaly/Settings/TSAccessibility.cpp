#include "Tessaly/Settings/TSAccessibility.h"

#include "System/Preferences/Preferences.h"

#include <cmath>

namespace {
const QString kMagnifyEnabledKey = QStringLiteral("ts_magnify_enabled");
const QString kMagnifyLevelKey = QStringLiteral("ts_magnify_level");
}  // namespace

TSAccessibility& TSAccessibility::shared() {
    static TSAccessibility* instance = new TSAccessibility(ts::Preferences::standard());
    return *instance;
}

TSAccessibility::TSAccessibility(ts::Preferences& preferences, QObject* parent)
    : QObject(parent), m_preferences(preferences) {
    m_magnifyEnabled = preferences.boolValue(kMagnifyEnabledKey, true);
    const auto level = preferences.doubleValue(kMagnifyLevelKey);
    m_magnifyLevel = level && std::isfinite(*level) ? *level : kDefaultMagnifyLevel;
    // A level below normal size is raised to normal size, and stored so.
    if (m_magnifyLevel < kMinimumMagnifyLevel) setMagnifyLevel(kMinimumMagnifyLevel);
}

void TSAccessibility::setMagnifyEnabled(bool enabled) {
    m_magnifyEnabled = enabled;
    m_preferences.set(kMagnifyEnabledKey, enabled);
    Q_EMIT changed();
}

void TSAccessibility::setMagnifyLevel(double level) {
    m_magnifyLevel = level;
    m_preferences.set(kMagnifyLevelKey, level);
    Q_EMIT changed();
}

#include "moc_TSAccessibility.cpp"
