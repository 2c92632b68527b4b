#pragma once
// The accessibility settings the display scaling reads: magnification on or off and
// its factor. One shared instance on the standard preference store; tests build one
// on their own store.
#include <QObject>

namespace ts {
class Preferences;
}

class TSAccessibility : public QObject {
    Q_OBJECT
public:
    static TSAccessibility& shared();
    explicit TSAccessibility(ts::Preferences& preferences, QObject* parent = nullptr);

    static constexpr double kDefaultMagnifyLevel = 1.15;
    // Loading raises a stored level below this (normal size) to it.
    static constexpr double kMinimumMagnifyLevel = 1.0;

    bool magnifyEnabled() const { return m_magnifyEnabled; }
    double magnifyLevel() const { return m_magnifyLevel; }
    // The factor the display scaling multiplies by: the level when magnification is on, else 1.
    double magnification() const { return m_magnifyEnabled ? m_magnifyLevel : 1.0; }

    // Each setter stores the value under its key, then announces the change.
    void setMagnifyEnabled(bool enabled);
    void setMagnifyLevel(double level);

Q_SIGNALS:
    void changed();

private:
    ts::Preferences& m_preferences;
    bool m_magnifyEnabled = true;
    double m_magnifyLevel = kDefaultMagnifyLevel;
};
