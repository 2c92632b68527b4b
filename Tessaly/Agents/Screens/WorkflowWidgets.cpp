/*
 * Draws the icon tiles, badges and step rows of the workflow pages and builds a few small widgets
 * they reuse. The row delegate works in fixed pixel offsets: sizeHint sets the height, and paint
 * fills it with texts read through the model's roles. fitToRows adds up those heights to fix the
 * height of a list, so a change to the row layout also changes how tall a fitted list becomes.
 */
#include "Tessaly/Agents/Screens/WorkflowWidgets.h"

#include "Tessaly/Agents/Screens/AgentWidgets.h"
#include "Tessaly/Agents/WorkflowModels.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/SymbolTable.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace ts::design;

namespace workflow_ui {

void paintIconTile(QPainter& painter, const QRectF& rect, double radius, const QColor& color, const QString& icon,
                   double glyph) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, color);
    // A factor of 135 divides the colour's HSV value by 1.35, so a value of 230 ends near 170 in
    // the bottom right corner.
    gradient.setColorAt(1, color.darker(135));
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, gradient);
    drawSymbol(painter, rect, icon, glyph, Qt::white);
    painter.restore();
}

void paintBadge(QPainter& painter, const QRectF& rect, const QColor& fill, const QString& symbolOrNumber,
                const QColor& ink, bool isSymbol) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(rect);
    if (isSymbol) {
        drawSymbol(painter, rect, symbolOrNumber, rect.height() * 0.5, ink);
    } else {
        painter.setPen(ink);
        painter.setFont(textStyleFont(TextStyle::caption, QFont::Bold));
        painter.drawText(rect, Qt::AlignCenter, symbolOrNumber);
    }
    painter.restore();
}

QSize StepRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool last = index.row() == index.model()->rowCount() - 1;
    // The 48 pixels are 6 above, 36 of text and 6 below. With connectors, three rows take 64 + 64
    // + 48 = 176 pixels.
    return QSize(option.rect.width(), 48 + (m_connectors && !last ? 16 : 0));
}

void StepRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    using M = WorkflowStepListModel;
    paintBackground(p, option, index);
    const RowInk rowInk = ink(option);
    const QRect r = option.rect.adjusted(4, 6, -4, 0);
    const QColor blue = systemBlue();
    QColor fill = blue;
    fill.setAlphaF(0.10);
    const QRectF badge(r.left(), r.top(), 32, 32);
    paintBadge(*p, badge, fill, index.data(M::NumberRole).toString(), rowInk.accent(blue), false);
    p->save();
    const int x = r.left() + 32 + 12;
    p->setPen(rowInk.primary());
    p->setFont(textStyleFont(TextStyle::subheadline, QFont::Bold));
    p->drawText(QRect(x, r.top(), r.right() - x, 18), Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(index.data(M::NameRole).toString(), Qt::ElideRight, r.right() - x));
    drawSymbol(*p, QRectF(x, r.top() + 20, 14, 16), index.data(M::KindSymbolRole).toString(), 12, rowInk.secondary());
    p->setPen(rowInk.secondary());
    p->setFont(textStyleFont(TextStyle::caption));
    p->drawText(QRect(x + 20, r.top() + 20, r.right() - x - 20, 16), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(M::KindTextRole).toString());
    // This must stay the same test as in sizeHint. The line ends 58 pixels down (6 + 36 + 16),
    // which fits a row of 64 but would overrun one of 48.
    const bool last = index.row() == index.model()->rowCount() - 1;
    if (m_connectors && !last) {
        QColor line = secondaryLabel(option.palette);
        line.setAlphaF(0.2);
        // Starting at 15 with a width of 2 puts the line under the middle of the 32 pixel badge.
        p->fillRect(QRectF(r.left() + 15, r.top() + 36, 2, 16), line);
    }
    p->restore();
}

// The list needs its model before this call, because the model is read and connected here. A model
// set later is not followed.
void fitToRows(QListView* list) {
    const auto fit = [list] {
        int height = 2 * list->frameWidth();
        for (int row = 0; row < list->model()->rowCount(); ++row) height += list->sizeHintForRow(row);
        list->setFixedHeight(std::max(height, 2));
    };
    // The list is the context object of these connections, so they end with it and the lambda
    // never runs on a deleted list.
    QObject::connect(list->model(), &QAbstractItemModel::modelReset, list, fit);
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list, fit);
    QObject::connect(list->model(), &QAbstractItemModel::rowsRemoved, list, fit);
    QObject::connect(list->model(), &QAbstractItemModel::rowsMoved, list, fit);
    fit();
}

QWidget* emptyState(const QString& name, const QString& symbol, const QString& title, const QString& text) {
    // The box has no parent yet, so the caller owns it until a layout or parent takes it.
    auto* box = new QWidget;
    box->setObjectName(name);
    auto* column = new QVBoxLayout(box);
    column->addStretch();
    auto* icon = new SymbolLabel(symbol);
    icon->setPointSize(44);
    icon->setColor(secondaryLabel(box->palette()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* heading = agent_ui::plainLabel(title, TextStyle::title3, QFont::Bold);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel* description = agent_ui::secondaryLabel(text, TextStyle::subheadline, box->palette());
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    column->addWidget(description);
    column->addStretch();
    return box;
}

QLabel* colouredLabel(const QString& text, TextStyle style, const QColor& color, QFont::Weight weight) {
    QLabel* l = agent_ui::plainLabel(text, style, weight);
    // QColor::name() gives "#rrggbb" without alpha, so a half transparent red is written as
    // "#ff0000".
    l->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return l;
}

}  // namespace workflow_ui
