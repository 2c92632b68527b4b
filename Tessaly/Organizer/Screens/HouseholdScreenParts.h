#pragma once
// What the household screens share: the row delegate of their lists, the list view with
// the desktop's keys, the window a pushed screen opens in, and the store changes they
// make, each recorded on the window's undo stack.
#include "Tessaly/Life/Screens/LifeScreenParts.h"
#include "Tessaly/Organizer/HouseholdRows.h"

#include <QStyledItemDelegate>

class ChoreStore;
class ListStore;
class QDialog;

// A row: a symbol, the title and, under it or at the trailing end, the detail line; done
// rows struck through in the secondary colour, warnings in orange.
class HouseholdRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `trailingDetail`: the detail at the row's end (a figure) instead of under the title.
    explicit HouseholdRowDelegate(bool trailingDetail = false, QObject* parent = nullptr);
    static QRect symbolRect(const QRect& row);
    static QRect menuRect(const QRect& row);
    // The rectangle of the row's button `index` (its buttons drawn right to left from the end).
    static QRect buttonRect(const QRect& row, const QStringList& buttons, int index);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool m_trailing;
};

namespace household_ui {

// A list as tall as its rows over the model, with the household row delegate; a click on
// the row's symbol (button 0), its menu button (1) or one of its buttons (2 + index) runs
// `pressed` (when given) and goes no further.
life_ui::FitListView* makeRowList(HouseholdRowsModel* model, const QString& name, const QString& accessibleName,
                                  std::function<void(int row, int button)> pressed = {}, bool trailingDetail = false);
// An action on the list with a shortcut that works while the list has the focus; it runs
// with the current row (only when one is current).
QAction* addRowAction(QListView* list, const QString& text, const QList<QKeySequence>& keys,
                      std::function<void(int row)> run);
// Alt+Up and Alt+Down move the current row through `move(from, to)`; the moved row stays
// current.
void addMoveKeys(QListView* list, std::function<void(int from, int to)> move);
// Makes the row of an id current, when the model has it.
void selectRow(QListView* list, const QUuid& id);

// A window for a pushed screen (undo stack, Ctrl+W), reused while it is open.
QDialog* openScreenWindow(QWidget* parent, const QString& name, const QString& title,
                          const std::function<QWidget*()>& make, QSize size = {520, 680});

// Store changes, each on the undo stack of `from`'s window.
void putChore(const QWidget* from, ChoreStore& store, Chore chore, const QString& text);
void deleteChore(const QWidget* from, ChoreStore& store, Chore chore);
void setMembers(const QWidget* from, ChoreStore& store, const QStringList& names);
void putList(const QWidget* from, ListStore& store, OrganizerList list, const QString& text);
void deleteList(const QWidget* from, ListStore& store, OrganizerList list);

}  // namespace household_ui
