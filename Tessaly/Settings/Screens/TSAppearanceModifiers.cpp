/*
 * Derives a font for one window and a palette for the whole application from settings objects that
 * signal their changes. Each modifier takes a copy of the desktop's font or palette when it is
 * built, before its first apply(), and later applies start from that copy and not from what is
 * currently set. The setting's changed signal leads straight to apply(), which calls a static
 * function, adjustedFont or palette, that computes the result without touching any widget. Both
 * install functions hand back an existing modifier before making one.
 */
#include "Tessaly/Settings/Screens/TSAppearanceModifiers.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Settings/TSThemeManager.h"

#include <QApplication>
#include <QWidget>

namespace {
// Dynamic property under which install() leaves the modifier on its window and of() finds it
// again.
constexpr const char* kModifierProperty = "tessaly.accessibilityModifier";

// The colours of a light or dark appearance.
struct Scheme {
    // Filled by position in the two palettes below, so a reordered field silently swaps colours.
    QColor window, text, base, alternateBase, button, toolTipBase, placeholder, light, midlight, mid, dark, disabled;
};

// setColor without a group writes the active, inactive and disabled groups alike. Highlight and
// link roles are not set here; palette() adds them.
QPalette schemePalette(const Scheme& c) {
    QPalette p;
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::Base, c.base);
    p.setColor(QPalette::AlternateBase, c.alternateBase);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::ToolTipBase, c.toolTipBase);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        p.setColor(role, c.text);
    p.setColor(QPalette::PlaceholderText, c.placeholder);
    p.setColor(QPalette::Light, c.light);
    p.setColor(QPalette::Midlight, c.midlight);
    p.setColor(QPalette::Mid, c.mid);
    p.setColor(QPalette::Dark, c.dark);
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::BrightText, Qt::white);
    // Has to follow the loop above, which also writes the disabled group and would undo these
    // dimmer colours.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, c.disabled);
    return p;
}

QPalette lightPalette() {
    return schemePalette({QColor(242, 242, 247), Qt::black, Qt::white, QColor(242, 242, 247), QColor(250, 250, 252),
                          Qt::white, ts::design::placeholderText(false), Qt::white, QColor(229, 229, 234),
                          QColor(199, 199, 204), QColor(142, 142, 147), QColor(60, 60, 67, 100)});
}

// The last colour is translucent: an alpha of 90 out of 255 lets about 35 % of it show over the
// background.
QPalette darkPalette() {
    return schemePalette({QColor(28, 28, 30), Qt::white, QColor(44, 44, 46), QColor(36, 36, 38), QColor(58, 58, 60),
                          QColor(58, 58, 60), ts::design::placeholderText(true), QColor(72, 72, 74), QColor(58, 58, 60),
                          QColor(44, 44, 46), QColor(18, 18, 20), QColor(235, 235, 245, 90)});
}
}  // namespace

// Accessibility.

TSAccessibilityModifier::TSAccessibilityModifier(QWidget* window, TSAccessibility& accessibility)
    : QObject(window), m_window(window), m_accessibility(accessibility), m_base(QApplication::font()) {
    // The window is the parent and deletes the modifier; the accessibility object is held by
    // reference and must outlive it.
    connect(&accessibility, &TSAccessibility::changed, this, &TSAccessibilityModifier::apply);
    apply();
}

TSAccessibilityModifier* TSAccessibilityModifier::install(QWidget* window, TSAccessibility& accessibility) {
    if (!window) return nullptr;
    // For a window that already has a modifier the accessibility argument is not used.
    if (auto* existing = of(window)) return existing;
    auto* modifier = new TSAccessibilityModifier(window, accessibility);
    window->setProperty(kModifierProperty, QVariant::fromValue(static_cast<QObject*>(modifier)));
    return modifier;
}

TSAccessibilityModifier* TSAccessibilityModifier::of(const QWidget* window) {
    if (!window) return nullptr;
    // A window without the property yields a null QObject, which the cast passes on as null.
    return qobject_cast<TSAccessibilityModifier*>(window->property(kModifierProperty).value<QObject*>());
}

QFont TSAccessibilityModifier::adjustedFont(const QFont& base, const TSAccessibility& accessibility, double zoom) {
    QFont font = base;
    const double factor = zoom * TSAccessibility::textSizeFactor(
                                     accessibility.adjustedDynamicTypeSize(TSAccessibility::DynamicTypeSize::large));
    // A QFont is sized in points or in pixels, and the unused one reads -1, so the base keeps its
    // unit. Pixel sizes must be whole: 13 px at a factor of 1.5 is 19.5 and becomes 20.
    if (base.pointSizeF() > 0)
        font.setPointSizeF(base.pointSizeF() * factor);
    else if (base.pixelSize() > 0)
        font.setPixelSize(int(std::lround(base.pixelSize() * factor)));
    // Bold text alone decides the weight inside the window.
    font.setWeight(accessibility.boldTextEnabled() ? QFont::Bold : QFont::Normal);
    return font;
}

void TSAccessibilityModifier::apply() {
    if (m_window) m_window->setFont(adjustedFont(m_base, m_accessibility, m_zoom));
}

void TSAccessibilityModifier::setZoom(double zoom) {
    // An unchanged zoom stops here, sparing the window and its children a new font and layout.
    if (qFuzzyCompare(zoom, m_zoom)) return;
    m_zoom = zoom;
    apply();
}

// Theme.

TSThemeModifier::TSThemeModifier(TSThemeManager& theme)
    : QObject(qApp), m_theme(theme), m_desktop(QApplication::palette()) {
    connect(&theme, &TSThemeManager::changed, this, &TSThemeModifier::apply);
    apply();
}

TSThemeModifier* TSThemeModifier::install(TSThemeManager& theme) {
    // The modifier belongs to qApp, so the application must exist first. The QPointer turns null
    // when the application deletes it, and a later call then builds a new one.
    static QPointer<TSThemeModifier> modifier;
    if (!modifier) modifier = new TSThemeModifier(theme);
    return modifier;
}

QPalette TSThemeModifier::palette(const TSThemeManager& theme, const QPalette& desktop) {
    QPalette p = desktop;
    // No colour scheme leaves the desktop's palette in place as the base.
    if (const auto scheme = theme.colorScheme())
        p = *scheme == TSThemeManager::ColorScheme::dark ? darkPalette() : lightPalette();
    // The accent is resolved against the palette already chosen, so this must come after the
    // scheme.
    const QColor accent = ts::design::namedColor(theme.accentTint(), p);
    // The disabled group is left out and keeps the highlight and link colours of the base.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, accent);
        p.setColor(group, QPalette::HighlightedText, ts::design::textOnFill(accent));
        p.setColor(group, QPalette::Link, ts::design::readableText(accent, p));
    }
    return p;
}

void TSThemeModifier::apply() { QApplication::setPalette(palette(m_theme, m_desktop)); }

#include "moc_TSAppearanceModifiers.cpp"
