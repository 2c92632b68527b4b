/*
 * Holds the chosen theme and accent as plain text and translates them only when asked. The
 * constructor loads both from the preferences, the setters update member, store and listeners in
 * that order, and colorScheme() and accentTint() interpret the current text on each call.
 */
#include "Tessaly/Settings/TSThemeManager.h"

#include "System/Preferences/Preferences.h"

// The constructor reads this and the default accent, so no manager may be built from another
// file's static initialiser, whose order against these is unspecified.
const QString TSThemeManager::defaultTheme = QStringLiteral("System");
const QString TSThemeManager::defaultAccent = QStringLiteral("Indigo");
const QStringList TSThemeManager::themes{QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")};

const QList<TSThemeManager::AccentColor>& TSThemeManager::accentColors() {
    static const QList<AccentColor> list{
        {QStringLiteral("Blue"), QStringLiteral("blue")},     {QStringLiteral("Indigo"), QStringLiteral("indigo")},
        {QStringLiteral("Purple"), QStringLiteral("purple")}, {QStringLiteral("Teal"), QStringLiteral("teal")},
        {QStringLiteral("Green"), QStringLiteral("green")},   {QStringLiteral("Orange"), QStringLiteral("orange")},
        {QStringLiteral("Red"), QStringLiteral("red")},       {QStringLiteral("Pink"), QStringLiteral("pink")},
    };
    return list;
}

TSThemeManager& TSThemeManager::shared() {
    static TSThemeManager* instance = new TSThemeManager(ts::Preferences::standard());
    return *instance;
}

TSThemeManager::TSThemeManager(ts::Preferences& preferences, QObject* parent)
    : QObject(parent), m_preferences(preferences) {
    m_appTheme = preferences.stringValue(QString::fromLatin1(appThemeKey), defaultTheme);
    m_accentColorName = preferences.stringValue(QString::fromLatin1(accentColorKey), defaultAccent);
}

void TSThemeManager::setAppTheme(const QString& theme) {
    m_appTheme = theme;
    m_preferences.set(QString::fromLatin1(appThemeKey), theme);
    Q_EMIT changed();
}

void TSThemeManager::setAccentColorName(const QString& name) {
    m_accentColorName = name;
    m_preferences.set(QString::fromLatin1(accentColorKey), name);
    Q_EMIT changed();
}

std::optional<TSThemeManager::ColorScheme> TSThemeManager::colorScheme() const {
    // The comparison is exact and case-sensitive: "light" follows the desktop just as "System"
    // does.
    if (m_appTheme == u"Light") return ColorScheme::light;
    if (m_appTheme == u"Dark") return ColorScheme::dark;
    return std::nullopt;
}

QString TSThemeManager::accentTint() const {
    for (const AccentColor& color : accentColors())
        if (color.name == m_accentColorName) return color.tint;
    // This is not the default accent: with nothing stored the name is "Indigo" and its own tint is
    // found, while a stored "Magenta" ends here.
    return QStringLiteral("blue");
}

#include "moc_TSThemeManager.cpp"
