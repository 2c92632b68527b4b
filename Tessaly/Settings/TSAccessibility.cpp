/*
 * Keeps the accessibility choices in memory and in the preference store together, and works out
 * text sizes from them. The constructor loads each choice once; after that the getters answer from
 * the members and the store is only written. Each setter assigns its member first and then goes
 * through store(), so a listener of changed() already reads the new value from both places. The
 * magnification pair sends a second signal after that, for listeners that follow the scale alone.
 */
#include "Tessaly/Settings/TSAccessibility.h"

#include "System/Preferences/Preferences.h"

#include <algorithm>
#include <cmath>

namespace {
QString key(const char* name) { return QString::fromLatin1(name); }
}  // namespace

double TSAccessibility::textSizeFactor(DynamicTypeSize size) {
    // The body text of each size against the default one's 17 points.
    static constexpr std::array<double, 12> points{14, 15, 16, 17, 19, 21, 23, 28, 33, 40, 47, 53};
    // The enum value is the index, so the table must keep the order and length of DynamicTypeSize.
    // For example, xSmall gives 14 / 17, about 0.82, and accessibility5 gives 53 / 17, about 3.12.
    return points[size_t(size)] / 17.0;
}

const QList<TSAccessibility::MagnificationPreset>& TSAccessibility::presets() {
    // The levels are the same literals that magnificationSteps() compares against, so the presets
    // give 0, 1, 2, 3 and 5 steps in this order. Change a level here and its bound there together.
    static const QList<MagnificationPreset> list{
        {QStringLiteral("default"), QStringLiteral("Default"), 1.0, QStringLiteral("textformat.size"),
         QStringLiteral("Standard sizing")},
        {QStringLiteral("medium"), QStringLiteral("Medium"), 1.15, QStringLiteral("textformat.size.larger"),
         QStringLiteral("Slightly larger")},
        {QStringLiteral("large"), QStringLiteral("Large"), 1.3, QStringLiteral("textformat.size.larger"),
         QStringLiteral("Comfortable reading")},
        {QStringLiteral("xlarge"), QStringLiteral("Extra Large"), 1.5, QStringLiteral("textformat.size.larger"),
         QStringLiteral("Low vision friendly")},
        {QStringLiteral("xxlarge"), QStringLiteral("Maximum"), 1.75, QStringLiteral("accessibility"),
         QStringLiteral("Maximum magnification")},
    };
    return list;
}

TSAccessibility& TSAccessibility::shared() {
    // Created on first use and never deleted, so it remains usable while other static objects are
    // destroyed at exit.
    static TSAccessibility* instance = new TSAccessibility(ts::Preferences::standard());
    return *instance;
}

TSAccessibility::TSAccessibility(ts::Preferences& preferences, QObject* parent)
    : QObject(parent), m_preferences(preferences) {
    // A value of another type reads as the default.
    m_magnifyEnabled = preferences.boolValue(key(magnifyEnabledKey), true);
    const auto level = preferences.doubleValue(key(magnifyLevelKey));
    // Infinity and NaN are refused here because the minimum check below would let both through: a
    // comparison with NaN is false.
    m_magnifyLevel = level && std::isfinite(*level) ? *level : kDefaultMagnifyLevel;
    m_boldText = preferences.boolValue(key(boldTextKey), false);
    m_highContrast = preferences.boolValue(key(highContrastKey), false);
    m_reduceMotion = preferences.boolValue(key(reduceMotionKey), false);
    m_largerTapTargets = preferences.boolValue(key(largerTapTargetsKey), false);
    // The mode is stored as the raw text of its EnumTable entry, so renaming one of those texts
    // would orphan values already stored.
    m_colorBlindMode = ts::enumFromRawOr(preferences.stringValue(key(colorBlindModeKey), QStringLiteral("None")),
                                         ColorBlindMode::none);
    m_verboseVoiceOver = preferences.boolValue(key(verboseVoiceOverKey), false);
    // A level below normal size is raised to normal size, and stored so.
    if (m_magnifyLevel < kMinimumMagnifyLevel) setMagnifyLevel(kMinimumMagnifyLevel);
}

void TSAccessibility::store(const char* name, const QVariant& value) {
    m_preferences.set(key(name), value);
    Q_EMIT changed();
}

void TSAccessibility::setMagnifyEnabled(bool enabled) {
    m_magnifyEnabled = enabled;
    store(magnifyEnabledKey, enabled);
    Q_EMIT magnificationChanged();
}

void TSAccessibility::setMagnifyLevel(double level) {
    m_magnifyLevel = level;
    store(magnifyLevelKey, level);
    Q_EMIT magnificationChanged();
}

void TSAccessibility::setBoldTextEnabled(bool on) {
    m_boldText = on;
    store(boldTextKey, on);
}

void TSAccessibility::setHighContrastEnabled(bool on) {
    m_highContrast = on;
    store(highContrastKey, on);
}

void TSAccessibility::setReduceMotionEnabled(bool on) {
    m_reduceMotion = on;
    store(reduceMotionKey, on);
}

void TSAccessibility::setLargerTapTargets(bool on) {
    m_largerTapTargets = on;
    store(largerTapTargetsKey, on);
}

void TSAccessibility::setColorBlindMode(ColorBlindMode mode) {
    m_colorBlindMode = mode;
    store(colorBlindModeKey, ts::rawValue(mode));
}

void TSAccessibility::setVerboseVoiceOver(bool on) {
    m_verboseVoiceOver = on;
    store(verboseVoiceOverKey, on);
}

int TSAccessibility::magnificationSteps() const {
    if (!m_magnifyEnabled || m_magnifyLevel <= 1.0) return 0;
    if (m_magnifyLevel <= 1.15) return 1;
    if (m_magnifyLevel <= 1.3) return 2;
    if (m_magnifyLevel <= 1.5) return 3;
    return 5;
}

TSAccessibility::DynamicTypeSize TSAccessibility::adjustedDynamicTypeSize(DynamicTypeSize base) const {
    const int steps = magnificationSteps();
    if (steps == 0) return base;
    // A size missing from the list counts as position 3, `large`. At level 1.75, `large` moves 5
    // steps to position 8, accessibility2; accessibility3 at 9 would reach 14 and is held at 11,
    // the last one.
    const auto found = std::find(dynamicTypeSizes.begin(), dynamicTypeSizes.end(), base);
    const int position = found == dynamicTypeSizes.end() ? 3 : int(found - dynamicTypeSizes.begin());
    return dynamicTypeSizes[size_t(std::min(position + steps, int(dynamicTypeSizes.size()) - 1))];
}

void TSAccessibility::resetAll() {
    setMagnifyEnabled(false);
    setMagnifyLevel(1.0);
    setBoldTextEnabled(false);
    setHighContrastEnabled(false);
    setReduceMotionEnabled(false);
    setLargerTapTargets(false);
    setColorBlindMode(ColorBlindMode::none);
    setVerboseVoiceOver(false);
}

#include "moc_TSAccessibility.cpp"
