#pragma once
// The application's appearance choice ("System", "Light" or "Dark") and its accent
// colour, named from a palette of eight, in the standard preferences. Any text is kept
// as it is: a theme other than "Light" or "Dark" follows the desktop, a name outside the
// palette tints blue. Each setter stores its text at once, also when it is unchanged.
#include <QList>
#include <QObject>
#include <optional>

namespace ts {
class Preferences;
}

class TSThemeManager : public QObject {
    Q_OBJECT
public:
    enum class ColorScheme { light, dark };
    // A palette entry: the name shown and stored, and the design tint it draws in.
    struct AccentColor {
        QString name;
        QString tint;
    };
    static const QList<AccentColor>& accentColors();

    static constexpr const char* appThemeKey = "ts_app_theme";
    static constexpr const char* accentColorKey = "ts_accent_color";
    static const QString defaultTheme;   // "System"
    static const QString defaultAccent;  // "Indigo"
    static const QStringList themes;     // "System", "Light", "Dark"

    static TSThemeManager& shared();
    explicit TSThemeManager(ts::Preferences& preferences, QObject* parent = nullptr);

    QString appTheme() const { return m_appTheme; }
    QString accentColorName() const { return m_accentColorName; }
    void setAppTheme(const QString& theme);
    void setAccentColorName(const QString& name);

    // Light or dark for exactly "Light" or "Dark"; nothing (the desktop's) otherwise.
    std::optional<ColorScheme> colorScheme() const;
    // The design tint of the accent ("blue" for a name outside the palette).
    QString accentTint() const;

Q_SIGNALS:
    void changed();

private:
    ts::Preferences& m_preferences;
    QString m_appTheme;
    QString m_accentColorName;
};
