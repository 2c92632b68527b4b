/*
 * Holds the display scales, zoom and font style in memory, loaded from the preferences at
 * construction. Setters assign the field, write it to the preferences where it is a stored one,
 * then emit changed(), so a listener that reads back already sees the new value. Effective scales
 * are not cached: they combine a base scale with the current accessibility magnification on each
 * read. A magnification change is forwarded as the same changed() signal.
 */
#include "Tessaly/Design/DisplaySettingsManager.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/Settings/TSAccessibility.h"

#include <algorithm>
#include <cmath>

namespace {
const QString kFontScaleKey = QStringLiteral("ts_font_scale");
const QString kIconScaleKey = QStringLiteral("ts_icon_scale");
const QString kZoomLevelKey = QStringLiteral("ts_zoom_level");
const QString kFontStyleKey = QStringLiteral("ts_font_style");

// A stored number greater than 0, else 1.
double storedScale(const ts::Preferences& p, const QString& key) {
    const double v = p.doubleValue(key, 0.0);
    // The finite check matters because infinity would pass v > 0. There is no upper limit: a
    // stored 3.0 stays 3.0, while -2 becomes 1.0.
    return std::isfinite(v) && v > 0 ? v : 1.0;
}
}  // namespace

DisplaySettingsManager& DisplaySettingsManager::shared() {
    // Never deleted, so references to it stay valid even while other static objects are destroyed
    // at exit.
    static DisplaySettingsManager* instance =
        new DisplaySettingsManager(ts::Preferences::standard(), TSAccessibility::shared());
    return *instance;
}

DisplaySettingsManager::DisplaySettingsManager(ts::Preferences& preferences, TSAccessibility& accessibility,
                                               QObject* parent)
    : QObject(parent), m_preferences(preferences), m_accessibility(accessibility) {
    m_baseFontScale = storedScale(preferences, kFontScaleKey);
    m_baseIconScale = storedScale(preferences, kIconScaleKey);
    // Not clamped to the zoom range here; a stored 2.0 is kept until the next step, when zooming
    // in gives min(2.1, 1.4) = 1.4.
    m_zoomLevel = storedScale(preferences, kZoomLevelKey);
    m_fontStyle = ts::enumFromRawOr(preferences.stringValue(kFontStyleKey, QString()), ts::design::TSFontStyle::system);
    connect(&accessibility, &TSAccessibility::magnificationChanged, this, &DisplaySettingsManager::changed);
}

double DisplaySettingsManager::fontScale() const { return m_baseFontScale * m_accessibility.magnification(); }
double DisplaySettingsManager::iconScale() const { return m_baseIconScale * m_accessibility.magnification(); }

void DisplaySettingsManager::setBaseFontScale(double value) {
    m_baseFontScale = value;
    m_preferences.set(kFontScaleKey, value);
    Q_EMIT changed();
}

void DisplaySettingsManager::setBaseIconScale(double value) {
    m_baseIconScale = value;
    m_preferences.set(kIconScaleKey, value);
    Q_EMIT changed();
}

void DisplaySettingsManager::setZoomLevel(double value) {
    m_zoomLevel = value;
    m_preferences.set(kZoomLevelKey, value);
    Q_EMIT changed();
}

namespace {
// Steps land on whole hundredths (1.2, not 1.2000000000000002).
double hundredths(double value) { return std::round(value * 100) / 100; }
}  // namespace

// From 1.35 the sum rounds to 1.45 and is cut to 1.4. At the limit the setter still runs, so
// changed() is emitted even though the value stays the same.
void DisplaySettingsManager::zoomIn() { setZoomLevel(std::min(hundredths(m_zoomLevel + kZoomStep), kMaximumZoom)); }

void DisplaySettingsManager::zoomOut() { setZoomLevel(std::max(hundredths(m_zoomLevel - kZoomStep), kMinimumZoom)); }

void DisplaySettingsManager::setFontStyle(ts::design::TSFontStyle style) {
    m_fontStyle = style;
    m_preferences.set(kFontStyleKey, ts::rawValue(style));
    Q_EMIT changed();
}

void DisplaySettingsManager::setFullScreen(bool value) {
    // Not written to the preferences, and resetToDefaults() leaves it alone.
    m_isFullScreen = value;
    Q_EMIT changed();
}

void DisplaySettingsManager::resetToDefaults() {
    // Going through the setters stores the defaults too, and emits changed() four times; listeners
    // see the earlier resets before the later ones.
    setBaseFontScale(1.0);
    setBaseIconScale(1.0);
    setZoomLevel(1.0);
    setFontStyle(ts::design::TSFontStyle::system);
}

#include "moc_DisplaySettingsManager.cpp"
