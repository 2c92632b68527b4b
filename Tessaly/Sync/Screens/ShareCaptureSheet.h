#pragma once
// The content of the "Shared Items" sheet: one row per item waiting in the share inbox
// (its symbol, title and kind, an "Add" button and a trash button) and the footer
// "Nothing is imported until you click Add.". Add hands the item to `apply` and removes
// it from the inbox only when `apply` answers that it was taken in (and is on disk); an
// item being added takes no second Add. The trash button removes it without taking it in.
// Return adds the selected row, Delete throws it away.
#include "Tessaly/Sync/ShareInboxCoordinator.h"

#include <QCoro/QCoroTask>
#include <QListView>
#include <QSet>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>

class ShareCaptureSheet : public QWidget {
    Q_OBJECT
public:
    using Apply = std::function<QCoro::Task<bool>(PendingCapture item)>;
    ShareCaptureSheet(ShareInboxCoordinator& coordinator, Apply apply, QWidget* parent = nullptr);

    QListView* list() const { return m_list; }
    ShareInboxModel* model() const { return m_model; }
    // The row's "Add" and trash buttons.
    void addRow(int row);
    void deleteRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ShareInboxCoordinator& m_coordinator;
    Apply m_apply;
    QSet<QUuid> m_adding;
    ShareInboxModel* m_model;
    QListView* m_list;
};

// Paints a row and turns clicks on its two buttons into calls.
class ShareCaptureRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ShareCaptureRowDelegate(std::function<void(int)> add, std::function<void(int)> remove, QObject* parent);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    static QRect addButtonRect(const QRect& row);
    static QRect trashButtonRect(const QRect& row);

private:
    std::function<void(int)> m_add, m_remove;
};
