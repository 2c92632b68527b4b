#include "Tessaly/Settings/Screens/TSAppearanceModifiers.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Settings/TSThemeManager.h"

#include <QApplication>
#include <QWidget>

namespace {
constexpr const char* kModifierProperty = "tessaly.accessibilityModifier";

QPalette lightPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(242, 242, 247));
    p.setColor(QPalette::WindowText, QColor(0, 0, 0));
    p.setColor(QPalette::Base, QColor(255, 255, 255));
    p.setColor(QPalette::AlternateBase, QColor(242, 242, 247));
    p.setColor(QPalette::Text, QColor(0, 0, 0));
    p.setColor(QPalette::Button, QColor(250, 250, 252));
    p.setColor(QPalette::ButtonText, QColor(0, 0, 0));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 255));
    p.setColor(QPalette::ToolTipText, QColor(0, 0, 0));
    p.setColor(QPalette::PlaceholderText, QColor(60, 60, 67, 128));
    p.setColor(QPalette::Light, QColor(255, 255, 255));
    p.setColor(QPalette::Midlight, QColor(229, 229, 234));
    p.setColor(QPalette::Mid, QColor(199, 199, 204));
    p.setColor(QPalette::Dark, QColor(142, 142, 147));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::BrightText, QColor(255, 255, 255));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(60, 60, 67, 100));
    return p;
}

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(28, 28, 30));
    p.setColor(QPalette::WindowText, QColor(255, 255, 255));
    p.setColor(QPalette::Base, QColor(44, 44, 46));
    p.setColor(QPalette::AlternateBase, QColor(36, 36, 38));
    p.setColor(QPalette::Text, QColor(255, 255, 255));
    p.setColor(QPalette::Button, QColor(58, 58, 60));
    p.setColor(QPalette::ButtonText, QColor(255, 255, 255));
    p.setColor(QPalette::ToolTipBase, QColor(58, 58, 60));
    p.setColor(QPalette::ToolTipText, QColor(255, 255, 255));
    p.setColor(QPalette::PlaceholderText, QColor(235, 235, 245, 110));
    p.setColor(QPalette::Light, QColor(72, 72, 74));
    p.setColor(QPalette::Midlight, QColor(58, 58, 60));
    p.setColor(QPalette::Mid, QColor(44, 44, 46));
    p.setColor(QPalette::Dark, QColor(18, 18, 20));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::BrightText, QColor(255, 255, 255));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(235, 235, 245, 90));
    return p;
}
}  // namespace

// Accessibility.

TSAccessibilityModifier::TSAccessibilityModifier(QWidget* window, TSAccessibility& accessibility)
    : QObject(window), m_window(window), m_accessibility(accessibility), m_base(QApplication::font()) {
    connect(&accessibility, &TSAccessibility::changed, this, &TSAccessibilityModifier::apply);
    apply();
}

TSAccessibilityModifier* TSAccessibilityModifier::install(QWidget* window, TSAccessibility& accessibility) {
    if (!window) return nullptr;
    if (auto* existing = of(window)) return existing;
    auto* modifier = new TSAccessibilityModifier(window, accessibility);
    window->setProperty(kModifierProperty, QVariant::fromValue(static_cast<QObject*>(modifier)));
    return modifier;
}

TSAccessibilityModifier* TSAccessibilityModifier::of(const QWidget* window) {
    if (!window) return nullptr;
    return qobject_cast<TSAccessibilityModifier*>(window->property(kModifierProperty).value<QObject*>());
}

QFont TSAccessibilityModifier::adjustedFont(const QFont& base, const TSAccessibility& accessibility) {
    QFont font = base;
    const double factor =
        TSAccessibility::textSizeFactor(accessibility.adjustedDynamicTypeSize(TSAccessibility::DynamicTypeSize::large));
    if (base.pointSizeF() > 0)
        font.setPointSizeF(base.pointSizeF() * factor);
    else if (base.pixelSize() > 0)
        font.setPixelSize(int(std::lround(base.pixelSize() * factor)));
    // Bold text alone decides the weight inside the window.
    font.setWeight(accessibility.boldTextEnabled() ? QFont::Bold : QFont::Normal);
    return font;
}

void TSAccessibilityModifier::apply() {
    if (m_window) m_window->setFont(adjustedFont(m_base, m_accessibility));
}

// Theme.

TSThemeModifier::TSThemeModifier(TSThemeManager& theme)
    : QObject(qApp), m_theme(theme), m_desktop(QApplication::palette()) {
    connect(&theme, &TSThemeManager::changed, this, &TSThemeModifier::apply);
    apply();
}

TSThemeModifier* TSThemeModifier::install(TSThemeManager& theme) {
    static QPointer<TSThemeModifier> modifier;
    if (!modifier) modifier = new TSThemeModifier(theme);
    return modifier;
}

QPalette TSThemeModifier::palette(const TSThemeManager& theme, const QPalette& desktop) {
    QPalette p = desktop;
    if (const auto scheme = theme.colorScheme())
        p = *scheme == TSThemeManager::ColorScheme::dark ? darkPalette() : lightPalette();
    const QColor accent = ts::design::namedColor(theme.accentTint(), p);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, accent);
        p.setColor(group, QPalette::HighlightedText, ts::design::textOnFill(accent));
        p.setColor(group, QPalette::Link, ts::design::readableOn(accent, p.color(QPalette::Base)));
    }
    return p;
}

void TSThemeModifier::apply() { QApplication::setPalette(palette(m_theme, m_desktop)); }

#include "moc_TSAppearanceModifiers.cpp"
