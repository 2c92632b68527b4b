#pragma once
// The application's own accessibility preferences: magnification with its level, bold
// text, and five switches and choices that are stored, shown and reset (increased
// contrast, reduced motion, larger click targets, verbose screen-reader hints, a
// colour-vision mode). One shared instance on the standard preference store; tests build
// one on their own store. Every setter stores its value at once, also when it is unchanged.
//
// Magnification reaches the screens twice: the display scaling multiplies its font and
// icon scales by the level while it is on, and the window's text size (one of twelve
// sizes, the fourth the desktop's default) is raised by a number of steps.
#include "System/Foundation/RawEnum.h"

#include <QList>
#include <QObject>
#include <array>

namespace ts {
class Preferences;
}

class TSAccessibility : public QObject {
    Q_OBJECT
public:
    enum class ColorBlindMode { none, deuteranopia, protanopia, tritanopia };

    // The twelve text sizes, smallest first; `large` (position 3) is the desktop's default.
    enum class DynamicTypeSize {
        xSmall,
        small,
        medium,
        large,
        xLarge,
        xxLarge,
        xxxLarge,
        accessibility1,
        accessibility2,
        accessibility3,
        accessibility4,
        accessibility5
    };
    static constexpr std::array dynamicTypeSizes{
        DynamicTypeSize::xSmall,         DynamicTypeSize::small,          DynamicTypeSize::medium,
        DynamicTypeSize::large,          DynamicTypeSize::xLarge,         DynamicTypeSize::xxLarge,
        DynamicTypeSize::xxxLarge,       DynamicTypeSize::accessibility1, DynamicTypeSize::accessibility2,
        DynamicTypeSize::accessibility3, DynamicTypeSize::accessibility4, DynamicTypeSize::accessibility5};
    // The factor a size gives the desktop's default text size (1 at `large`).
    static double textSizeFactor(DynamicTypeSize size);

    struct MagnificationPreset {
        QString id;
        QString name;
        double level;
        QString icon;
        QString description;
    };
    static const QList<MagnificationPreset>& presets();

    static constexpr const char* magnifyEnabledKey = "ts_magnify_enabled";
    static constexpr const char* magnifyLevelKey = "ts_magnify_level";
    static constexpr const char* boldTextKey = "ts_bold_text";
    static constexpr const char* highContrastKey = "ts_high_contrast";
    static constexpr const char* reduceMotionKey = "ts_reduce_motion";
    static constexpr const char* largerTapTargetsKey = "ts_larger_tap_targets";
    static constexpr const char* colorBlindModeKey = "ts_color_blind_mode";
    static constexpr const char* verboseVoiceOverKey = "ts_verbose_voiceover";

    static TSAccessibility& shared();
    explicit TSAccessibility(ts::Preferences& preferences, QObject* parent = nullptr);

    static constexpr double kDefaultMagnifyLevel = 1.15;
    // Loading raises a stored level below this (normal size) to it.
    static constexpr double kMinimumMagnifyLevel = 1.0;

    bool magnifyEnabled() const { return m_magnifyEnabled; }
    double magnifyLevel() const { return m_magnifyLevel; }
    // The factor the display scaling multiplies by: the level when magnification is on, else 1.
    double magnification() const { return m_magnifyEnabled ? m_magnifyLevel : 1.0; }
    bool boldTextEnabled() const { return m_boldText; }
    bool highContrastEnabled() const { return m_highContrast; }
    bool reduceMotionEnabled() const { return m_reduceMotion; }
    bool largerTapTargets() const { return m_largerTapTargets; }
    ColorBlindMode colorBlindMode() const { return m_colorBlindMode; }
    bool verboseVoiceOver() const { return m_verboseVoiceOver; }

    // The two magnification setters also announce magnificationChanged().
    void setMagnifyEnabled(bool enabled);
    void setMagnifyLevel(double level);
    void setBoldTextEnabled(bool on);
    void setHighContrastEnabled(bool on);
    void setReduceMotionEnabled(bool on);
    void setLargerTapTargets(bool on);
    void setColorBlindMode(ColorBlindMode mode);
    void setVerboseVoiceOver(bool on);

    // Text-size steps the magnification adds: 0 off or at 1.0, 1 up to 1.15, 2 up to 1.3,
    // 3 up to 1.5, 5 above.
    int magnificationSteps() const;
    // The system size raised by magnificationSteps(), at most accessibility5.
    DynamicTypeSize adjustedDynamicTypeSize(DynamicTypeSize base) const;

    // Magnification off at 1.0, every switch off, colour-vision mode none; each stored.
    void resetAll();

Q_SIGNALS:
    // Any property was assigned.
    void changed();
    // The magnification (on/off or level) was assigned: the display scaling follows.
    void magnificationChanged();

private:
    void store(const char* key, const QVariant& value);

    ts::Preferences& m_preferences;
    bool m_magnifyEnabled = true;
    double m_magnifyLevel = kDefaultMagnifyLevel;
    bool m_boldText = false;
    bool m_highContrast = false;
    bool m_reduceMotion = false;
    bool m_largerTapTargets = false;
    ColorBlindMode m_colorBlindMode = ColorBlindMode::none;
    bool m_verboseVoiceOver = false;
};

template <>
struct ts::EnumTable<TSAccessibility::ColorBlindMode> {
    using M = TSAccessibility::ColorBlindMode;
    static constexpr std::array cases{
        EnumCase<M>{M::none, "None", "None"},
        EnumCase<M>{M::deuteranopia, "Deuteranopia", "Deuteranopia"},
        EnumCase<M>{M::protanopia, "Protanopia", "Protanopia"},
        EnumCase<M>{M::tritanopia, "Tritanopia", "Tritanopia"},
    };
};
