#pragma once
// Applies the user's display scaling to a screen's widgets: spacings and insets grow
// with the zoom level, texts with the font scale and symbols with the icon scale, live
// as the display settings change. A screen registers each widget once with its base size.
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QBoxLayout>
#include <QMargins>
#include <QObject>
#include <QPointer>

class DisplaySettingsManager;

namespace ts::design {

class DisplayScaler : public QObject {
    Q_OBJECT
public:
    explicit DisplayScaler(DisplaySettingsManager& display, QObject* parent = nullptr);

    DisplaySettingsManager& display() const { return m_display; }
    double zoom() const;

    // Registers and applies at once.
    void font(QWidget* widget, double size, QFont::Weight weight = QFont::Normal);
    void symbol(SymbolLabel* label, double size);
    void layout(QLayout* layout, double spacing, QMarginsF margins = {});

    void apply();

Q_SIGNALS:
    void applied();

private:
    struct FontEntry {
        QPointer<QWidget> widget;
        double size;
        QFont::Weight weight;
    };
    struct SymbolEntry {
        QPointer<SymbolLabel> label;
        double size;
    };
    struct LayoutEntry {
        QPointer<QWidget> owner;
        QLayout* layout;
        double spacing;
        QMarginsF margins;
    };
    void applyFont(const FontEntry& e) const;
    void applySymbol(const SymbolEntry& e) const;
    void applyLayout(const LayoutEntry& e) const;

    DisplaySettingsManager& m_display;
    QList<FontEntry> m_fonts;
    QList<SymbolEntry> m_symbols;
    QList<LayoutEntry> m_layouts;
};

// A text label shown as plain text, wrapping, in the secondary colour when asked.
QLabel* plainLabel(const QString& text, bool secondary = false, Qt::Alignment alignment = Qt::AlignLeft);
// The widget's text in a tint, made readable on the palette's backgrounds (readableText).
void setTextColor(QWidget* widget, const QColor& tint);

}  // namespace ts::design
