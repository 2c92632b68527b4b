#pragma once
// The user's display scaling for the whole application: base font and icon scales,
// the zoom level for spacings and the font style (kept in the standard preferences),
// and a full-screen flag that lasts while the application runs. The effective font
// and icon scales include the accessibility magnification when it is on.
#include "Tessaly/Design/DesignSystem.h"

#include <QObject>

namespace ts {
class Preferences;
}
class TSAccessibility;

class DisplaySettingsManager : public QObject {
    Q_OBJECT
public:
    static DisplaySettingsManager& shared();
    // A manager on its own stores (tests).
    DisplaySettingsManager(ts::Preferences& preferences, TSAccessibility& accessibility, QObject* parent = nullptr);

    double baseFontScale() const { return m_baseFontScale; }
    double baseIconScale() const { return m_baseIconScale; }
    double zoomLevel() const { return m_zoomLevel; }
    ts::design::TSFontStyle fontStyle() const { return m_fontStyle; }
    bool isFullScreen() const { return m_isFullScreen; }

    // Effective scales, computed on every read.
    double fontScale() const;
    double iconScale() const;
    ts::design::FontDesign fontDesign() const { return ts::design::design(m_fontStyle); }

    void setBaseFontScale(double value);
    void setBaseIconScale(double value);
    void setZoomLevel(double value);
    // One step of 0.1 in or out, kept within 0.8 … 1.4 (the View menu, the settings' buttons).
    static constexpr double kZoomStep = 0.1, kMinimumZoom = 0.8, kMaximumZoom = 1.4;
    void zoomIn();
    void zoomOut();
    void setFontStyle(ts::design::TSFontStyle style);
    void setFullScreen(bool value);
    void resetToDefaults();

    TSAccessibility& accessibility() const { return m_accessibility; }

Q_SIGNALS:
    // Any change of a field, or of the accessibility magnification.
    void changed();

private:
    ts::Preferences& m_preferences;
    TSAccessibility& m_accessibility;
    double m_baseFontScale = 1.0;
    double m_baseIconScale = 1.0;
    double m_zoomLevel = 1.0;
    ts::design::TSFontStyle m_fontStyle = ts::design::TSFontStyle::system;
    bool m_isFullScreen = false;
};
