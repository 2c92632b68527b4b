#pragma once
// Pieces the workflow screens share: the icon tile's painting, the delegate of a step
// row (number badge, name, kind) and an empty-state block.
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QStyledItemDelegate>

class QLabel;
class QListView;
class QVBoxLayout;

namespace workflow_ui {

// A rounded square of `color`'s gradient with `icon` in white in its centre.
void paintIconTile(QPainter& painter, const QRectF& rect, double radius, const QColor& color, const QString& icon,
                   double glyph);
// A circle of `fill` holding a symbol (or a number) in `ink`.
void paintBadge(QPainter& painter, const QRectF& rect, const QColor& fill, const QString& symbolOrNumber,
                const QColor& ink, bool isSymbol);

// The rows of a WorkflowStepListModel; `connectors` draws the thin line between steps.
class StepRowDelegate : public ts::design::PaintedRowDelegate {
public:
    StepRowDelegate(bool connectors, QObject* parent) : PaintedRowDelegate(parent), m_connectors(connectors) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool m_connectors;
};

// A list view that sizes itself to its rows (a list inside a scrolling page).
void fitToRows(QListView* list);
// The centred empty state: symbol, title, description.
QWidget* emptyState(const QString& name, const QString& symbol, const QString& title, const QString& text);
// A label in `color` (status texts, errors).
QLabel* colouredLabel(const QString& text, ts::design::TextStyle style, const QColor& color,
                      QFont::Weight weight = QFont::Normal);

}  // namespace workflow_ui
