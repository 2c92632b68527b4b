/*
 * Shows the household checklists as a page of lists and templates, and swaps in the items of one
 * list when it is opened. ListsView holds a stack whose first page is the lists; openList adds a
 * ListDetailView for an id, and its backRequested signal leads to showLists, which drops it again.
 * Edits take a fresh copy of the list from the store, change it and hand the whole list to
 * household_ui, which records the change for undo. The store's changed signal runs refresh in both
 * views, so a change made elsewhere is drawn the same way. Row numbers serve directly as indexes
 * into the store's data, so the rows must keep its order.
 */
#include "Tessaly/Organizer/Screens/ListsViews.h"

#include "System/Foundation/Text.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/ShareDialog.h"
#include "Tessaly/Organizer/ListStore.h"
#include "Tessaly/Organizer/OrganizerShareLink.h"
#include "Tessaly/Organizer/Screens/HouseholdScreenParts.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ts::design;

// ---- ListDetailView -------------------------------------------------------------------------

ListDetailView::ListDetailView(QUuid listID, ListStore* store, QWidget* parent)
    : QWidget(parent), m_listID(listID), m_store(store ? *store : ListStore::shared()) {
    setObjectName(QStringLiteral("ListDetailView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    outer->addWidget(m_pages);

    // Page 0 is what remains once the list is gone, page 1 the items. refresh picks between them
    // by number, so the order of the two addWidget calls on m_pages matters.
    auto* gone = new QWidget;
    auto* goneColumn = new QVBoxLayout(gone);
    QPushButton* goneBack = backButton(QStringLiteral("Lists"));
    goneBack->setObjectName(QStringLiteral("backButton"));
    connect(goneBack, &QPushButton::clicked, this, &ListDetailView::backRequested);
    goneColumn->addWidget(goneBack, 0, Qt::AlignLeft);
    auto* deleted = new life_ui::EmptyState(QStringLiteral("list.bullet"), QStringLiteral("List deleted"), QString());
    deleted->setObjectName(QStringLiteral("listDeleted"));
    goneColumn->addWidget(deleted, 1);
    m_pages->addWidget(gone);

    auto* shown = new QWidget;
    auto* column = new QVBoxLayout(shown);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 12, 16, 0);
    QPushButton* back = backButton(QStringLiteral("Lists"));
    back->setObjectName(QStringLiteral("backButton"));
    connect(back, &QPushButton::clicked, this, &ListDetailView::backRequested);
    bar->addWidget(back);
    m_title = life_ui::textLabel({}, TextStyle::title, QFont::Bold);
    m_title->setObjectName(QStringLiteral("listTitle"));
    bar->addWidget(m_title, 1);
    auto* menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("listMenu"));
    menuButton->setAccessibleName(QStringLiteral("More"));
    menuButton->setIcon(symbolIcon(QStringLiteral("ellipsis.circle"), brandPrimary()));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menuButton);
    // Builds one menu entry that calls a method of this view taking and returning nothing. The
    // action is returned so that the caller can keep it, as is done for the one entry refresh
    // shows and hides.
    const auto entry = [this, menu](const char* name, const QString& symbol, const QString& text,
                                    void (ListDetailView::*run)()) {
        QAction* action = menu->addAction(symbolIcon(symbol, brandPrimary()), text, this, run);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        return action;
    };
    entry("shareText", QStringLiteral("square.and.arrow.up"), QStringLiteral("Share as Text"),
          &ListDetailView::shareAsText);
    m_send = entry("sendList", QStringLiteral("person.2.badge.plus"), QStringLiteral("Send to Someone with Tessaly"),
                   &ListDetailView::sendList);
    entry("pasteItems", QStringLiteral("doc.on.clipboard"), QStringLiteral("Paste Items"),
          &ListDetailView::openPasteAction);
    entry("uncheckAll", QStringLiteral("arrow.uturn.backward"), QStringLiteral("Uncheck All"),
          &ListDetailView::uncheckAll);
    entry("clearChecked", QStringLiteral("trash"), QStringLiteral("Clear Checked"), &ListDetailView::clearChecked);
    menuButton->setMenu(menu);
    bar->addWidget(menuButton);
    column->addLayout(bar);

    auto* page = new life_ui::ListPage;
    column->addWidget(page, 1);
    auto* addRow = new QWidget;
    auto* addLayout = new QHBoxLayout(addRow);
    addLayout->setContentsMargins(8, 4, 8, 4);
    m_newItem = new QLineEdit;
    m_newItem->setObjectName(QStringLiteral("newItem"));
    m_newItem->setAccessibleName(QStringLiteral("New item"));
    m_newItem->setPlaceholderText(QStringLiteral("Add an item"));
    m_add = new QPushButton(symbolIcon(QStringLiteral("plus.circle.fill"), brandPrimary()), QString());
    m_add->setObjectName(QStringLiteral("addItem"));
    m_add->setAccessibleName(QStringLiteral("Add Item"));
    m_add->setFlat(true);
    addLayout->addWidget(m_newItem, 1);
    addLayout->addWidget(m_add);
    page->addSection()->addRow(addRow);
    connect(m_newItem, &QLineEdit::returnPressed, this, &ListDetailView::addItem);
    connect(m_add, &QPushButton::clicked, this, &ListDetailView::addItem);
    // The button follows the same trimming as addItem, so it is enabled exactly when there is
    // something to add: three spaces leave it disabled, " milk" enables it. Return in the field
    // does not pass through the button, which is why addItem tests for blank text itself.
    connect(m_newItem, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_add->setEnabled(!ts::trimmedOfSpaces(text).isEmpty()); });
    // The field starts empty and has sent no textChanged yet, so the first state has to be set by
    // hand.
    m_add->setEnabled(false);

    m_items = new HouseholdRowsModel(this);
    // Moves through the model and moves by Alt+Up and Alt+Down both end in moveItem, so they share
    // its check and its undo text.
    m_items->setMover([this](int from, int to) { moveItem(from, to); });
    // The button number is dropped: whichever part of the row reports a press, the item is
    // toggled.
    m_itemList = household_ui::makeRowList(m_items, QStringLiteral("items"), QStringLiteral("Items"),
                                           [this](int row, int) { toggleItem(row); });
    household_ui::addRowAction(m_itemList, QStringLiteral("Done / Not Done"), {QKeySequence(Qt::Key_Space)},
                               [this](int row) { toggleItem(row); });
    // Only the first of the rows handed over is deleted, and first() needs the list not to be
    // empty.
    ts::design::addDeleteAction(m_itemList, [this](const QList<int>& rows) { deleteItem(rows.first()); });
    household_ui::addMoveKeys(m_itemList, [this](int from, int to) { moveItem(from, to); });
    page->addSection()->addRow(m_itemList);
    m_pages->addWidget(shown);

    connect(&m_store, &ListStore::changed, this, &ListDetailView::refresh);
    // Must come last, since refresh uses the pages, the title, the model and the send entry
    // created above.
    refresh();
}

// Searches the store by id on each call and returns a copy. Callers may change that copy freely;
// nothing reaches the store until it goes through put.
std::optional<OrganizerList> ListDetailView::list() const {
    for (const OrganizerList& list : m_store.lists())
        if (list.id == m_listID) return list;
    return std::nullopt;
}

void ListDetailView::refresh() {
    const std::optional<OrganizerList> shown = list();
    m_pages->setCurrentIndex(shown ? 1 : 0);
    // With the list gone, the title and rows keep their last contents on the hidden page.
    if (!shown) return;
    m_title->setText(shown->name);
    m_items->setRows(household::itemRows(*shown));
    // A list for which no link can be made loses the send entry, while sharing as text stays
    // available.
    m_send->setVisible(OrganizerShareLink::listLink(*shown).has_value());
}

// The view passes itself along so that the change lands on the undo stack of the window it is in
// at that moment.
void ListDetailView::put(const OrganizerList& list, const QString& text) {
    household_ui::putList(this, m_store, list, text);
}

// Adds at the end of the list. When the text is blank or the list is gone it returns early and
// leaves the field as typed.
void ListDetailView::addItem() {
    const QString text = ts::trimmedOfSpaces(m_newItem->text());
    std::optional<OrganizerList> current = list();
    if (text.isEmpty() || !current) return;
    OrganizerList::Item item;
    item.text = text;
    current->items.append(item);
    put(*current, QStringLiteral("Add Item"));
    // Clearing also sends textChanged, which disables the add button again.
    m_newItem->clear();
}

// The row is checked against the list as stored now, as the caller's number may be out of date.
// With 3 items, rows 0 to 2 are accepted, while -1 and 3 do nothing.
void ListDetailView::toggleItem(int row) {
    std::optional<OrganizerList> current = list();
    if (!current || row < 0 || row >= current->items.size()) return;
    current->items[row].done = !current->items[row].done;
    // The flag is already flipped here, so the undo text names the new state: an open item becomes
    // done and the step reads "Check Item".
    put(*current, current->items[row].done ? QStringLiteral("Check Item") : QStringLiteral("Uncheck Item"));
}

void ListDetailView::deleteItem(int row) {
    std::optional<OrganizerList> current = list();
    if (!current || row < 0 || row >= current->items.size()) return;
    current->items.removeAt(row);
    put(*current, QStringLiteral("Delete Item"));
}

// Works out the new order on a copy and compares the items before storing, so a move that changes
// nothing leaves no step on the undo stack.
void ListDetailView::moveItem(int from, int to) {
    const std::optional<OrganizerList> current = list();
    if (!current) return;
    const OrganizerList moved = household::movedItem(*current, from, to);
    if (moved.items != current->items) put(moved, QStringLiteral("Move Item"));
}

void ListDetailView::uncheckAll() {
    std::optional<OrganizerList> current = list();
    if (!current) return;
    // The loop changes the copy by reference and a single put follows, so one undo step covers all
    // the items.
    for (OrganizerList::Item& item : current->items) item.done = false;
    put(*current, QStringLiteral("Uncheck All"));
}

void ListDetailView::clearChecked() {
    std::optional<OrganizerList> current = list();
    if (!current) return;
    // The items left keep their order: with milk done, bread open and eggs done, only bread
    // remains.
    current->items.removeIf([](const OrganizerList::Item& item) { return item.done; });
    put(*current, QStringLiteral("Clear Checked"));
}

// The menu entries take a method returning void, and openPaste returns its dialog, so this wrapper
// drops the result.
void ListDetailView::openPasteAction() { openPaste(); }

// Opens the sheet without waiting for it and returns it at once. The sheet deletes itself on
// closing, so the pointer must not be kept beyond that.
QDialog* ListDetailView::openPaste() {
    auto* sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("PasteItemsSheet"));
    sheet->setWindowTitle(QStringLiteral("Paste items"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(sheet);
    column->addWidget(life_ui::textLabel(QStringLiteral("Paste items"), TextStyle::headline, QFont::Bold));
    // Starts from the text kept in m_pasted, which follows each edit below. A sheet that is
    // cancelled and opened again therefore shows the same text.
    auto* editor = new QPlainTextEdit(m_pasted);
    editor->setObjectName(QStringLiteral("pastedText"));
    editor->setAccessibleName(QStringLiteral("Pasted items"));
    column->addWidget(editor, 1);
    connect(editor, &QPlainTextEdit::textChanged, this, [this, editor] { m_pasted = editor->toPlainText(); });
    QPushButton* add = life_ui::addDialogButtons(sheet, column, QStringLiteral("Add"));
    connect(add, &QPushButton::clicked, sheet, [this, sheet] {
        // The list is looked up on the click and not when the sheet opens, as it can be deleted in
        // between. In that case nothing is stored, but the text is still cleared and the sheet
        // closed.
        if (std::optional<OrganizerList> current = list()) {
            current->items.append(OrganizerList::itemsFromText(m_pasted));
            put(*current, QStringLiteral("Paste Items"));
        }
        m_pasted.clear();
        sheet->accept();
    });
    sheet->resize(420, 360);
    sheet->open();
    editor->setFocus();
    return sheet;
}

void ListDetailView::shareAsText() {
    const std::optional<OrganizerList> current = list();
    if (!current) return;
    auto* dialog = new ShareDialog({current->name, current->shareText(), {}}, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ListDetailView::sendList() {
    const std::optional<OrganizerList> current = list();
    // The link is made anew from the current list, not taken from the last refresh, so its
    // presence is tested again even though the menu entry is hidden without one.
    const std::optional<QUrl> link = current ? OrganizerShareLink::listLink(*current) : std::nullopt;
    if (!link) return;
    auto* dialog = new ShareDialog(
        {current->name,
         QStringLiteral("Here's my ") + current->name +
             QStringLiteral(" list — open the link to add it in Tessaly.\n") + link->toString(QUrl::FullyEncoded),
         {}},
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// ---- ListsView ------------------------------------------------------------------------------

ListsView::ListsView(ListStore* store, QWidget* parent)
    : QWidget(parent), m_store(store ? *store : ListStore::shared()) {
    setObjectName(QStringLiteral("ListsView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    outer->addWidget(m_pages);

    // This page must be added first, because showLists returns to it as index 0.
    auto* overview = new QWidget;
    auto* column = new QVBoxLayout(overview);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = life_ui::textLabel(QStringLiteral("Lists"), TextStyle::title, QFont::Bold);
    title->setContentsMargins(16, 12, 16, 0);
    column->addWidget(title);
    auto* page = new life_ui::ListPage;
    column->addWidget(page, 1);

    m_lists = new HouseholdRowsModel(this);
    m_listView = household_ui::makeRowList(m_lists, QStringLiteral("checklists"), QStringLiteral("Lists"));
    // Turns a row number into a copy of the list stored there, or nothing when the row is out of
    // range. The handlers below capture this helper by value, since it is a local that ends with
    // the constructor.
    const auto listAt = [this](int row) -> std::optional<OrganizerList> {
        if (row < 0 || row >= m_store.lists().size()) return std::nullopt;
        return m_store.lists().at(row);
    };
    household_ui::addRowAction(m_listView, QStringLiteral("Open"),
                               {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, [this, listAt](int row) {
                                   if (auto list = listAt(row)) openList(list->id);
                               });
    ts::design::addDeleteAction(m_listView, [this, listAt](const QList<int>& rows) {
        if (auto list = listAt(rows.first())) household_ui::deleteList(this, m_store, *list);
    });
    connect(m_listView, &QListView::clicked, this, [this, listAt](const QModelIndex& index) {
        if (auto list = listAt(index.row())) openList(list->id);
    });
    // Kept as a member so that refresh can hide the whole section, not just the list view in it.
    m_listsSection = page->addSection();
    m_listsSection->addRow(m_listView);

    life_ui::ListSection* periodic = page->addSection(QStringLiteral("Household checklists"));
    const QList<OrganizerList::PeriodicTemplate>& periodicTemplates = OrganizerList::periodicTemplates();
    for (int i = 0; i < periodicTemplates.size(); ++i) {
        const auto& t = periodicTemplates.at(i);
        auto* button = new QPushButton(symbolIcon(t.icon, brandPrimary()), household::periodicTemplateLabel(t));
        button->setObjectName(QStringLiteral("periodic.%1").arg(i));
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("text-align: left"));
        // The handler keeps its own copy of the name and looks the template up again on the click.
        // The flag tells addFromTemplate which of the two template tables to search.
        connect(button, &QPushButton::clicked, this, [this, name = t.name] { addFromTemplate(name, true); });
        periodic->addRow(button);
    }
    life_ui::ListSection* starters = page->addSection(QStringLiteral("Start from a template"));
    const QList<OrganizerList::Template>& templates = OrganizerList::templates();
    for (int i = 0; i < templates.size(); ++i) {
        const auto& t = templates.at(i);
        auto* button = new QPushButton(symbolIcon(t.icon, brandPrimary()), t.name);
        button->setObjectName(QStringLiteral("starter.%1").arg(i));
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("text-align: left"));
        connect(button, &QPushButton::clicked, this, [this, name = t.name] { addFromTemplate(name, false); });
        starters->addRow(button);
    }
    auto* blank = new QPushButton(symbolIcon(QStringLiteral("plus"), brandPrimary()), QStringLiteral("Blank list"));
    blank->setObjectName(QStringLiteral("blankList"));
    blank->setFlat(true);
    blank->setStyleSheet(QStringLiteral("text-align: left"));
    blank->setToolTip(QStringLiteral("New List (Ctrl+N)"));
    connect(blank, &QPushButton::clicked, this, [this] { promptNewList(); });
    starters->addRow(blank);
    // The shortcut belongs to this action and the button above only mentions it in its tooltip.
    // Its context covers child widgets, so it also works while the focus is in an opened list.
    auto* newList = new QAction(QStringLiteral("New List"), this);
    newList->setShortcut(QKeySequence::New);
    newList->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(newList, &QAction::triggered, this, [this] { promptNewList(); });
    addAction(newList);
    m_pages->addWidget(overview);

    connect(&m_store, &ListStore::changed, this, &ListsView::refresh);
    refresh();
}

void ListsView::refresh() {
    m_lists->setRows(household::listRows(m_store.lists()));
    // With no lists the section disappears and the page begins with the templates.
    m_listsSection->setVisible(!m_store.lists().isEmpty());
}

QDialog* ListsView::promptNewList() {
    auto* prompt = new QDialog(this);
    prompt->setObjectName(QStringLiteral("NewListPrompt"));
    prompt->setWindowTitle(QStringLiteral("New list"));
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(prompt);
    column->addWidget(life_ui::textLabel(QStringLiteral("New list"), TextStyle::headline, QFont::Bold));
    auto* name = new QLineEdit;
    name->setObjectName(QStringLiteral("newListName"));
    name->setAccessibleName(QStringLiteral("Name"));
    name->setPlaceholderText(QStringLiteral("Name"));
    column->addWidget(name);
    QPushButton* create = life_ui::addDialogButtons(prompt, column, QStringLiteral("Create"));
    connect(create, &QPushButton::clicked, prompt, [this, prompt, name] {
        // blankList decides whether the name yields a list. When it gives none, nothing is stored,
        // and the prompt closes either way.
        if (const auto list = household::blankList(name->text(), m_store.now()))
            household_ui::putList(this, m_store, *list, QStringLiteral("New List"));
        prompt->accept();
    });
    prompt->open();
    name->setFocus();
    return prompt;
}

// Looks the name up in the periodic or the starter templates; a name not found there adds nothing.
// The new list is only stored, not opened, and shows up as a row through refresh.
void ListsView::addFromTemplate(const QString& name, bool periodic) {
    const std::optional<OrganizerList> list =
        periodic ? OrganizerList::templateNamed(name, m_store.now()) : OrganizerList::fromTemplate(name, m_store.now());
    if (list) household_ui::putList(this, m_store, *list, QStringLiteral("New List"));
}

// The id is not checked here: one the store does not have opens the "List deleted" page, whose
// back button still works.
ListDetailView* ListsView::openList(const QUuid& id) {
    // An earlier detail view is deleted later, not at once, as the call may come from one of its
    // own handlers. Until then it stays in the stack, so the new view can be at index 2 and is
    // selected by pointer instead of number.
    if (m_detail) m_detail->deleteLater();
    m_detail = new ListDetailView(id, &m_store);
    connect(m_detail, &ListDetailView::backRequested, this, &ListsView::showLists);
    // The view is created without a parent; the stack takes ownership here.
    m_pages->addWidget(m_detail);
    m_pages->setCurrentWidget(m_detail);
    return m_detail;
}

void ListsView::showLists() {
    m_pages->setCurrentIndex(0);
    if (m_detail) {
        // This usually runs inside the detail view's own backRequested signal, so deleting it
        // directly would destroy the sender while its code is still running.
        m_detail->deleteLater();
        // Without this, detail() would hand out a deleted view and the next openList would use it.
        m_detail = nullptr;
    }
    // The Open and Delete keys act on the list view, so the focus goes back there once the detail
    // view leaves.
    m_listView->setFocus();
}
