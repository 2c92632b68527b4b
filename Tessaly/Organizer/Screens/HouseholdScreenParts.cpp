/*
 * Shared parts of the household screens: how a row is drawn and clicked, how lists get keys and
 * actions, how a screen gets its window, and how store changes become undoable. The delegate's
 * static rectangle functions serve both painting and the hit test in makeRowList(), so what is
 * drawn and what reacts to a click stay in the same place. The store helpers note the old state,
 * make the change and then record one step that can take it back or repeat it.
 */
#include "Tessaly/Organizer/Screens/HouseholdScreenParts.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Design/SymbolTable.h"
#include "Tessaly/Organizer/ChoreStore.h"
#include "Tessaly/Organizer/ListStore.h"

#include <QAction>
#include <QDialog>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace ts::design;
using ts::design::recordStoreChange;

HouseholdRowDelegate::HouseholdRowDelegate(bool trailingDetail, QObject* parent)
    : QStyledItemDelegate(parent), m_trailing(trailingDetail) {}

// A square of 28 centred in the row's height: in a row 40 high that starts at (0, 0), it sits at x
// 8 and y 6.
QRect HouseholdRowDelegate::symbolRect(const QRect& row) {
    return {row.left() + 8, row.top() + (row.height() - 28) / 2, 28, 28};
}

QRect HouseholdRowDelegate::menuRect(const QRect& row) {
    return {row.right() - 36, row.top() + (row.height() - 28) / 2, 28, 28};
}

// Lays the buttons out from the right edge until it reaches the wanted one, as each place depends
// on the widths to its right. With a right edge of 299 and widths of 60 and 50, the second starts
// at 237 and the first at 171. An index outside the list gives an empty rectangle, which contains
// no point. The font has to match the one paint() uses for the labels, or they won't fit their
// boxes.
QRect HouseholdRowDelegate::buttonRect(const QRect& row, const QStringList& buttons, int index) {
    const QFontMetrics metrics(textStyleFont(TextStyle::caption, QFont::DemiBold));
    int right = row.right() - 12;
    for (int i = int(buttons.size()) - 1; i >= 0; --i) {
        const int width = metrics.horizontalAdvance(buttons.at(i)) + 20;
        const QRect box(right - width, row.top() + (row.height() - 26) / 2, width, 26);
        if (i == index) return box;
        right = box.left() - 6;
    }
    return {};
}

// A subdetail makes the row 68 high, a detail below the title 52, and a title alone 40. A trailing
// detail shares the title's line and adds no height.
QSize HouseholdRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool twoLines = !m_trailing && !index.data(HouseholdRowsModel::DetailRole).toString().isEmpty();
    const bool threeLines = !index.data(HouseholdRowsModel::SubdetailRole).toString().isEmpty();
    return {option.rect.width(), threeLines ? 68 : twoLines ? 52 : 40};
}

// Works inwards from both edges: `left` moves past the symbol and `right` past the buttons, the
// menu symbol and a trailing detail. The title and the lines below it get what remains between the
// two.
void HouseholdRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // The style draws only the background, such as the selection. With the text and icon left in,
    // they would appear a second time under the ones drawn here.
    background.text.clear();
    background.icon = {};
    option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, p, option.widget);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const bool selected = option.state & QStyle::State_Selected;
    // Done and dimmed rows share the grey title, but only done rows are struck out further down.
    const bool done =
        index.data(HouseholdRowsModel::DoneRole).toBool() || index.data(HouseholdRowsModel::DimmedRole).toBool();
    const QColor highlighted = option.palette.color(QPalette::HighlightedText);
    const QColor primary = selected ? highlighted
                           : done   ? secondaryLabel(option.palette)
                                    : primaryLabel(option.palette);
    const QColor secondary = selected ? highlighted : secondaryLabel(option.palette);

    int left = option.rect.left() + 12;
    const QString symbol = index.data(HouseholdRowsModel::SymbolRole).toString();
    if (!symbol.isEmpty()) {
        const QString colorName = index.data(HouseholdRowsModel::SymbolColorRole).toString();
        // Selection overrides any colour of the row's own, so the symbol stays readable on the
        // highlight. Without a colour name the brand colour is used.
        const QColor tint = selected                    ? highlighted
                            : colorName.isEmpty()       ? brandPrimary()
                            : colorName == u"secondary" ? secondaryLabel(option.palette)
                                                        : namedColor(colorName, option.palette);
        const QRect box = symbolRect(option.rect);
        drawSymbol(*p, QRectF(box), symbol, 22, tint);
        left = box.right() + 10;
    }
    const QString detail = index.data(HouseholdRowsModel::DetailRole).toString();
    const QString detailColorName = index.data(HouseholdRowsModel::DetailColorRole).toString();
    QColor detailColor = secondary;
    // A warning wins over a colour name, and a selected row ignores both.
    if (!selected && index.data(HouseholdRowsModel::WarningRole).toBool())
        detailColor = readableText(systemOrange(), option.palette);
    else if (!selected && detailColorName == u"accent")
        detailColor = readableText(brandPrimary(), option.palette);
    else if (!selected && !detailColorName.isEmpty())
        detailColor = readableText(namedColor(detailColorName, option.palette), option.palette);
    const QString subdetail = index.data(HouseholdRowsModel::SubdetailRole).toString();
    QFont title = textStyleFont(TextStyle::body);
    title.setStrikeOut(index.data(HouseholdRowsModel::DoneRole).toBool());
    const QFontMetrics titleMetrics(title);
    const QFont caption = textStyleFont(m_trailing ? TextStyle::body : TextStyle::caption);
    const QFontMetrics captionMetrics(caption);
    int right = option.rect.right() - 12;
    const QStringList buttons = index.data(HouseholdRowsModel::ButtonsRole).toStringList();
    for (int i = 0; i < buttons.size(); ++i) {
        const QRect box = buttonRect(option.rect, buttons, i);
        // With several buttons the first is filled as the main one; a lone button is only
        // outlined.
        const bool prominent = i == 0 && buttons.size() > 1;
        p->setPen(QPen(readableText(brandPrimary(), option.palette), 1));
        p->setBrush(prominent ? brandPrimary() : QColor(Qt::transparent));
        p->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        p->setFont(textStyleFont(TextStyle::caption, QFont::DemiBold));
        p->setPen(prominent ? textOnFill(brandPrimary()) : readableText(brandPrimary(), option.palette));
        p->drawText(box, Qt::AlignCenter, buttons.at(i));
        // The buttons are visited from left to right, so the minimum keeps the limit set by the
        // leftmost: starts of 171 and 237 give 163 after both.
        right = std::min(right, box.left() - 8);
    }
    if (index.data(HouseholdRowsModel::MenuRole).toBool()) {
        const QRect box = menuRect(option.rect);
        drawSymbol(*p, QRectF(box), u"person.crop.circle.badge.checkmark", 20,
                   selected ? highlighted : readableText(brandPrimary(), option.palette));
        right = box.left() - 8;
    }
    // The detail takes its full width first, and it is the title that gets shortened when space
    // runs out.
    if (m_trailing && !detail.isEmpty()) {
        const int width = captionMetrics.horizontalAdvance(detail);
        p->setFont(caption);
        p->setPen(detailColor);
        p->drawText(QRect(right - width, option.rect.top(), width, option.rect.height()),
                    Qt::AlignRight | Qt::AlignVCenter, detail);
        right -= width + 12;
    }
    // The width is kept from going negative when the parts on the right leave no room.
    const QRect text(left, option.rect.top() + 4, std::max(0, right - left), option.rect.height() - 8);
    const bool below = !m_trailing && !detail.isEmpty();
    // The height of all lines together, with 2 pixels between them, is used to centre them as one
    // block. With a title of 20 and two caption lines of 14, the block is 52 high and starts 4
    // below the top of the 60 available in a row of 68.
    const int total = titleMetrics.height() + (below ? 2 + captionMetrics.height() : 0) +
                      (subdetail.isEmpty() ? 0 : 2 + captionMetrics.height());
    int y = text.top() + (text.height() - total) / 2;
    p->setFont(title);
    p->setPen(primary);
    p->drawText(QRect(text.left(), y, text.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    if (below) {
        y += titleMetrics.height() + 2;
        p->setFont(caption);
        p->setPen(detailColor);
        p->drawText(QRect(text.left(), y, text.width(), captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    captionMetrics.elidedText(detail, Qt::ElideRight, text.width()));
    }
    if (!subdetail.isEmpty()) {
        y += captionMetrics.height() + 2;
        p->setFont(caption);
        p->setPen(secondary);
        p->drawText(QRect(text.left(), y, text.width(), captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    captionMetrics.elidedText(subdetail, Qt::ElideRight, text.width()));
    }
    p->restore();
}

namespace household_ui {

// Press codes are 0 for the symbol, 1 for the menu symbol and 2 onwards for the text buttons, so
// the second button reports 3. Handlers such as the one in ChoresView depend on these numbers.
life_ui::FitListView* makeRowList(HouseholdRowsModel* model, const QString& name, const QString& accessibleName,
                                  std::function<void(int, int)> pressed, bool trailingDetail) {
    auto* list = new life_ui::FitListView;
    list->setObjectName(name);
    list->setAccessibleName(accessibleName);
    list->setModel(model);
    // A view doesn't own its delegate, so the list is made its parent to have it deleted along
    // with the list.
    list->setItemDelegate(new HouseholdRowDelegate(trailingDetail, list));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Right-clicking shows the actions added to the list, including those from addRowAction(),
    // unless a screen sets another policy.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Without a handler nothing is installed, and the row's parts are drawn but don't react.
    if (pressed)
        new life_ui::RowButtons(
            list,
            [](const QModelIndex& index, const QRect& row, const QPoint& at) {
                if (HouseholdRowDelegate::symbolRect(row).contains(at)) return 0;
                // The menu symbol is painted only for rows with this role, so its area counts only
                // there.
                if (index.data(HouseholdRowsModel::MenuRole).toBool() &&
                    HouseholdRowDelegate::menuRect(row).contains(at))
                    return 1;
                const QStringList buttons = index.data(HouseholdRowsModel::ButtonsRole).toStringList();
                for (int i = 0; i < buttons.size(); ++i)
                    if (HouseholdRowDelegate::buttonRect(row, buttons, i).contains(at)) return 2 + i;
                // Stands for a point outside all of these parts.
                return -1;
            },
            [pressed](const QModelIndex& index, int button) { pressed(index.row(), button); });
    return list;
}

// The action works on the current row at the time it is triggered and does nothing when there is
// none.
QAction* addRowAction(QListView* list, const QString& text, const QList<QKeySequence>& keys,
                      std::function<void(int)> run) {
    auto* action = new QAction(text, list);
    action->setShortcuts(keys);
    // The keys work only while this list has the focus, so several lists on one screen can use the
    // same keys without a conflict.
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, list, [list, run] {
        const QModelIndex current = list->currentIndex();
        if (current.isValid()) run(current.row());
    });
    list->addAction(action);
    return action;
}

// Lets rows be moved with Alt and the arrow keys or by dragging. `move` gets the old and the new
// row number and has to make the change itself.
void addMoveKeys(QListView* list, std::function<void(int, int)> move) {
    const auto step = [list, move](int by) {
        const QModelIndex current = list->currentIndex();
        if (!current.isValid()) return;
        const int to = current.row() + by;
        // Stops at both ends: in a list of three, moving row 0 up gives -1 and moving row 2 down
        // gives 3, and both are ignored.
        if (to < 0 || to >= list->model()->rowCount()) return;
        // The id is read before the move, because afterwards the old index may refer to another
        // row. Selecting by id keeps the selection on the moved row, so the key can be pressed
        // repeatedly.
        const QUuid id = current.data(HouseholdRowsModel::IdRole).toUuid();
        move(current.row(), to);
        selectRow(list, id);
    };
    QAction* up =
        addRowAction(list, QStringLiteral("Move Up"), {QKeySequence(Qt::ALT | Qt::Key_Up)}, [step](int) { step(-1); });
    QAction* down = addRowAction(list, QStringLiteral("Move Down"), {QKeySequence(Qt::ALT | Qt::Key_Down)},
                                 [step](int) { step(1); });
    up->setObjectName(QStringLiteral("moveUp"));
    down->setObjectName(QStringLiteral("moveDown"));
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->setDefaultDropAction(Qt::MoveAction);
}

// Leaves the selection alone if the list has another kind of model or no row has this id.
void selectRow(QListView* list, const QUuid& id) {
    auto* model = qobject_cast<HouseholdRowsModel*>(list->model());
    const int row = model ? model->rowOf(id) : -1;
    if (row >= 0) list->setCurrentIndex(model->index(row));
}

// The object name identifies a window below the parent's top-level window, so a second call with
// the same name returns the open one and ignores `title`, `make` and `size`. Without a parent
// there is nowhere to search, and each call creates a window.
QDialog* openScreenWindow(QWidget* parent, const QString& name, const QString& title,
                          const std::function<QWidget*()>& make, QSize size) {
    QWidget* top = parent ? parent->window() : nullptr;
    auto* window = top ? top->findChild<QDialog*>(name) : nullptr;
    if (!window) {
        window = new QDialog(top);
        window->setObjectName(name);
        window->setWindowTitle(title);
        // Closing deletes the window along with its screen, so the next call builds both afresh.
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(make());
        window->resize(size);
        // The window's own Undo and Redo, for the changes made in it.
        makeUndoStack(window);
        auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), window);
        QObject::connect(close, &QShortcut::activated, window, &QDialog::close);
    }
    // This part runs for new and existing windows alike and brings an open one to the front.
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

namespace {

// Returns a copy and not a reference, because the callers change the list right afterwards. The
// index is kept so that undo can tell restore() where the record was.
template <typename T>
std::optional<std::pair<T, qsizetype>> findById(const QList<T>& records, const QUuid& id) {
    for (qsizetype i = 0; i < records.size(); ++i)
        if (records.at(i).id == id) return std::pair<T, qsizetype>{records.at(i), i};
    return std::nullopt;
}

}  // namespace

// Serves new and changed chores; whether the id is already in the store decides what undo does. A
// chore edited at index 2 is restored there in its old form, while a new one is deleted. The old
// state has to be read before update() overwrites it.
void putChore(const QWidget* from, ChoreStore& store, Chore chore, const QString& text) {
    const auto before = findById(store.chores(), chore.id);
    store.update(chore);
    recordStoreChange(
        from, text, store,
        [before, chore](ChoreStore& s) {
            if (before)
                s.restore(before->first, before->second);
            else
                s.deleteChore(chore);
        },
        [chore](ChoreStore& s) { s.update(chore); });
}

void deleteChore(const QWidget* from, ChoreStore& store, Chore chore) {
    const auto before = findById(store.chores(), chore.id);
    // An unknown id leaves the store as it is and records no undo step.
    if (!before) return;
    store.deleteChore(chore);
    recordStoreChange(
        from, QStringLiteral("Delete Chore"), store,
        [before](ChoreStore& s) { s.restore(before->first, before->second); },
        [chore](ChoreStore& s) { s.deleteChore(chore); });
}

void setMembers(const QWidget* from, ChoreStore& store, const QStringList& names) {
    const QStringList before = store.members();
    store.setMembers(names);
    // The names are read back from the store, so redo applies the list as it was actually kept,
    // even if the store adjusted the one passed in.
    const QStringList after = store.members();
    recordStoreChange(
        from, QStringLiteral("Edit Household Members"), store, [before](ChoreStore& s) { s.setMembers(before); },
        [after](ChoreStore& s) { s.setMembers(after); });
}

// Works like putChore(): undo restores a list that was there before at its old index and deletes
// one that this call added.
void putList(const QWidget* from, ListStore& store, OrganizerList list, const QString& text) {
    const auto before = findById(store.lists(), list.id);
    store.upsert(list);
    recordStoreChange(
        from, text, store,
        [before, list](ListStore& s) {
            if (before)
                s.restore(before->first, before->second);
            else
                s.deleteList(list);
        },
        [list](ListStore& s) { s.upsert(list); });
}

void deleteList(const QWidget* from, ListStore& store, OrganizerList list) {
    // As with chores, the stored list and its index are taken before the deletion, since
    // afterwards they can't be found any more.
    const auto before = findById(store.lists(), list.id);
    if (!before) return;
    store.deleteList(list);
    recordStoreChange(
        from, QStringLiteral("Delete List"), store,
        [before](ListStore& s) { s.restore(before->first, before->second); },
        [list](ListStore& s) { s.deleteList(list); });
}

}  // namespace household_ui
