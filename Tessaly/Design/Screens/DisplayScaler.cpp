/*
 * Keeps fonts, symbols and layouts at sizes that follow the display settings. Registering an item
 * stores its unscaled size and applies the current factor at once. Each change of the settings
 * then recomputes every live entry from that stored size, so rounding errors don't build up.
 */
#include "Tessaly/Design/Screens/DisplayScaler.h"

#include "Tessaly/Design/DisplaySettingsManager.h"

#include <cmath>

namespace ts::design {

DisplayScaler::DisplayScaler(DisplaySettingsManager& display, QObject* parent) : QObject(parent), m_display(display) {
    connect(&display, &DisplaySettingsManager::changed, this, &DisplayScaler::apply);
}

double DisplayScaler::zoom() const { return m_display.zoomLevel(); }

void DisplayScaler::applyFont(const FontEntry& e) const {
    if (e.widget) e.widget->setFont(designFont(e.size * m_display.fontScale(), e.weight, m_display.fontDesign()));
}

void DisplayScaler::applySymbol(const SymbolEntry& e) const {
    if (e.label) e.label->setPointSize(e.size * m_display.iconScale());
}

// The owner's pointer stands guard for the layout, which is used unchecked once the owner is
// there. Halves round away from zero: a spacing of 10 at zoom 1.25 gives 12.5, set as 13.
void DisplayScaler::applyLayout(const LayoutEntry& e) const {
    if (!e.owner) return;
    const double z = zoom();
    const auto px = [](double v) { return int(std::lround(v)); };
    e.layout->setSpacing(px(e.spacing * z));
    e.layout->setContentsMargins(px(e.margins.left() * z), px(e.margins.top() * z), px(e.margins.right() * z),
                                 px(e.margins.bottom() * z));
}

void DisplayScaler::font(QWidget* widget, double size, QFont::Weight weight) {
    m_fonts.append({widget, size, weight});
    applyFont(m_fonts.last());
}

void DisplayScaler::symbol(SymbolLabel* label, double size) {
    m_symbols.append({label, size});
    applySymbol(m_symbols.last());
}

// The owner is looked up once, here. With none found, the scaler's own parent stands in; if that
// is no widget either, the entry is skipped and dropped by the next apply().
void DisplayScaler::layout(QLayout* layout, double spacing, QMarginsF margins) {
    QWidget* owner = layout->parentWidget();
    if (!owner) owner = qobject_cast<QWidget*>(layout->parent());
    m_layouts.append({owner ? owner : qobject_cast<QWidget*>(parent()), layout, spacing, margins});
    applyLayout(m_layouts.last());
}

void DisplayScaler::apply() {
    m_fonts.removeIf([](const FontEntry& e) { return !e.widget; });
    m_symbols.removeIf([](const SymbolEntry& e) { return !e.label; });
    m_layouts.removeIf([](const LayoutEntry& e) { return !e.owner; });
    for (const auto& e : std::as_const(m_fonts)) applyFont(e);
    for (const auto& e : std::as_const(m_symbols)) applySymbol(e);
    for (const auto& e : std::as_const(m_layouts)) applyLayout(e);
    // Sent last, so listeners find the new sizes in place; registering an item doesn't send it.
    Q_EMIT applied();
}

QLabel* plainLabel(const QString& text, bool secondary, Qt::Alignment alignment) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    if (secondary) setTextColor(label, secondaryLabel(label->palette()));
    return label;
}

void setTextColor(QWidget* widget, const QColor& tint) {
    QPalette pal = widget->palette();
    const QColor color = readableText(tint, pal);
    // One colour for three roles, since labels, buttons and text views each draw with a different
    // one.
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::ButtonText, color);
    pal.setColor(QPalette::Text, color);
    widget->setPalette(pal);
}

}  // namespace ts::design

#include "moc_DisplayScaler.cpp"
