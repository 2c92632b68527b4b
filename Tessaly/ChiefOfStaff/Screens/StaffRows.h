#pragma once
// The rows of the chief of staff's screens: a proposal with its approve and "Not now"
// buttons, and a block of today's plan with a start-focus button on focus blocks. Both
// are painted by delegates over the item models of CommandCenter.h; a list of either
// also answers Return (approve or start) and Delete ("Not now") and has a row menu.
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QListView>
#include <functional>

class QLabel;

// What a proposal row's buttons do, by row.
struct ProposalRowActions {
    std::function<void(int row)> approve;
    std::function<void(int row)> dismiss;
};

class ProposalRowDelegate : public ts::design::PaintedRowDelegate {
    Q_OBJECT
public:
    ProposalRowDelegate(ProposalRowActions actions, QObject* parent = nullptr);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where the two buttons of a row drawn in `rect` are (tests click them).
    QRect approveRect(const QRect& rect, const QModelIndex& index) const;
    QRect dismissRect(const QRect& rect, const QModelIndex& index) const;

private:
    ProposalRowActions m_actions;
};

class PlanBlockRowDelegate : public ts::design::PaintedRowDelegate {
    Q_OBJECT
public:
    PlanBlockRowDelegate(std::function<void(int row)> startFocus, QObject* parent = nullptr);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The start-focus button of a focus row drawn in `rect`.
    static QRect startRect(const QRect& rect);
    // The bar colour of a block: green for a high-energy focus block, blue for other
    // focus, orange for breaks, gray for buffers, purple for meetings.
    static QColor barColor(const QModelIndex& index);

private:
    std::function<void(int row)> m_startFocus;
};

// A list of such rows that is as tall as its rows (no scrolling of its own), with the
// keyboard and menu commands of its rows.
class StaffRowList : public QListView {
    Q_OBJECT
public:
    // `primary` runs on Return (approve, or start focus), `secondary` on Delete; either
    // may be empty. Their names label the row menu.
    StaffRowList(const QString& objectName, std::function<void(int row)> primary, const QString& primaryName,
                 std::function<void(int row)> secondary = {}, const QString& secondaryName = {},
                 QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // As tall as its rows, and hidden without any. Not yet placed, it only takes its height:
    // shown then, it would open as a window of its own and take the window's activation.
    void fitToRows();
};
