#pragma once
// Small pieces of the AI settings screen: the status badge of a check, a card with a
// symbol heading, and the delegates that paint provider tiles, answer-order rows and
// catalogue rows from their item models.
#include "Tessaly/AISettings/LLMSettingsComponents.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QStyledItemDelegate>
#include <QVBoxLayout>

class QLabel;
class QListView;

namespace ts::aisettings {

// A capsule with the status's text in its colour.
class StatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit StatusBadge(DiagnosticStatus status = DiagnosticStatus::unknown, QWidget* parent = nullptr);
    void setStatus(DiagnosticStatus status);
    DiagnosticStatus status() const { return m_status; }
    QString text() const { return ts::rawValue(m_status); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DiagnosticStatus m_status;
};

// A card whose first row is a symbol and a headline title; content goes into layout().
class SettingsCard : public ts::design::TSCard {
    Q_OBJECT
public:
    SettingsCard(const QString& title, const QString& symbol, int spacing, QWidget* parent = nullptr);
    QVBoxLayout* body() const { return m_body; }
    // The heading row, to add widgets after the title (a badge, a button).
    QHBoxLayout* heading() const { return m_heading; }
    ts::design::SymbolLabel* headingSymbol() const { return m_symbol; }
    // A colour washed over the card's face (invalid: none).
    void setTint(const QColor& tint);
    QColor tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_body;
    QHBoxLayout* m_heading;
    ts::design::SymbolLabel* m_symbol;
    QColor m_tint;
};

// A row on a rounded patch of a colour at an opacity (a warning, a status box, a capsule);
// content goes into row().
class TintedRow : public QWidget {
    Q_OBJECT
public:
    TintedRow(const QColor& color, double opacity, double radius, QWidget* parent = nullptr);
    QHBoxLayout* row() const { return m_row; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QHBoxLayout* m_row;
    QColor m_fill;
    double m_radius;
};

// A plain-text label that wraps, in the scaled font of the size and weight.
QLabel* plainText(const QString& value, double size, QFont::Weight weight = QFont::Normal);
// Draws a widget's text (label or button) in the colour.
void tint(QWidget* widget, const QColor& color);

// A caption label in the secondary colour that wraps.
QLabel* captionLabel(const QString& text, QWidget* parent = nullptr);

// Paints a provider tile: symbol tile (inverted when selected), key check, short name
// and the "Free" capsule.
class ProviderTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Paints "position · symbol · name over detail".
class RouteRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Paints "symbol · name · count over age · link"; the link symbol opens the models page.
class CatalogRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    static QRect linkRect(const QRect& row);
};

// Paints a found model server: its status dot (green when it answered, else red), its
// name over "host:port • latency", and a check mark at the active server's address.
class DiscoveredServerDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A list view that is as tall as its rows (cards grow instead of scrolling inside).
void fitListToContents(QListView* view);

}  // namespace ts::aisettings
