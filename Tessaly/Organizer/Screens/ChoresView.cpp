/*
 * Builds the chore chart page and keeps it in step with a ChoreStore. The constructor lays out the
 * menu and the sections once, and refresh() then only swaps rows and shows or hides parts, at the
 * end of construction and again whenever the store signals a change. refresh() keeps the chores
 * behind the rows in m_due and m_upcoming, and the row handlers turn a row number back into a
 * chore through choreAt(). Ticks and deletions go through the household_ui helpers, which record
 * them for undo, while edits and new chores go through a dialog.
 */
#include "Tessaly/Organizer/Screens/ChoresView.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/ShareDialog.h"
#include "Tessaly/Organizer/HouseholdTexts.h"
#include "Tessaly/Organizer/OrganizerShareLink.h"
#include "Tessaly/Organizer/Screens/ChoreEditors.h"
#include "Tessaly/Organizer/Screens/HouseholdScreenParts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ts::design;

// The store is held by reference, so one passed in must outlive the view. An empty clock is kept
// as it is and handled in now().
ChoresView::ChoresView(ChoreStore* store, Clock clock, QWidget* parent)
    : QWidget(parent), m_store(store ? *store : ChoreStore::shared()), m_clock(std::move(clock)) {
    setObjectName(QStringLiteral("ChoresView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 12, 16, 0);
    bar->addWidget(life_ui::textLabel(QStringLiteral("Chores"), TextStyle::title, QFont::Bold), 1);
    auto* menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("choresMenu"));
    menuButton->setAccessibleName(QStringLiteral("Add"));
    menuButton->setIcon(symbolIcon(QStringLiteral("plus"), brandPrimary()));
    // The button has no action of its own, so a plain click has to open the menu.
    menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(menuButton);
    QAction* add = m_menu->addAction(symbolIcon(QStringLiteral("plus"), brandPrimary()), QStringLiteral("New Chore"),
                                     this, [this] { newChore(); });
    add->setObjectName(QStringLiteral("newChore"));
    // The action is added to the view as well as to the menu, because this shortcut context works
    // through the widgets an action belongs to. The New key therefore works while the focus is on
    // the view or on a widget inside it, with the menu closed.
    add->setShortcut(QKeySequence::New);
    add->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(add);
    m_menu
        ->addAction(symbolIcon(QStringLiteral("person.3"), brandPrimary()), QStringLiteral("Household Members"), this,
                    [this] { editMembers(); })
        ->setObjectName(QStringLiteral("householdMembers"));
    // This entry and the next are kept as members because refresh() hides them when there is
    // nothing to share.
    m_shareChart = m_menu->addAction(symbolIcon(QStringLiteral("square.and.arrow.up"), brandPrimary()),
                                     QStringLiteral("Share Chore Chart"), this, [this] { shareChart(); });
    m_shareChart->setObjectName(QStringLiteral("shareChart"));
    m_sendChores = m_menu->addAction(symbolIcon(QStringLiteral("person.2.badge.plus"), brandPrimary()),
                                     QStringLiteral("Send Chores to the Household"), this, [this] { sendChores(); });
    m_sendChores->setObjectName(QStringLiteral("sendChores"));
    menuButton->setMenu(m_menu);
    bar->addWidget(menuButton);
    outer->addLayout(bar);

    auto* page = new life_ui::ListPage;
    outer->addWidget(page, 1);
    m_intro = new QWidget;
    m_intro->setObjectName(QStringLiteral("choresIntro"));
    auto* intro = new QVBoxLayout(m_intro);
    intro->addWidget(life_ui::secondaryText(
        QStringLiteral("Add household members, then chores with how often they repeat. Turns rotate fairly, and "
                       "effort points keep the split honest."),
        TextStyle::body));
    m_membersButton = new QPushButton(symbolIcon(QStringLiteral("person.3"), brandPrimary()), QString());
    m_membersButton->setObjectName(QStringLiteral("membersButton"));
    connect(m_membersButton, &QPushButton::clicked, this, [this] { editMembers(); });
    intro->addWidget(m_membersButton, 0, Qt::AlignLeft);
    m_introSection = page->addSection();
    m_introSection->addRow(m_intro);

    // The models must exist before makeChoreList() and makeRowList() attach them to their lists,
    // and refresh() fills them later.
    m_dueModel = new HouseholdRowsModel(this);
    m_upcomingModel = new HouseholdRowsModel(this);
    m_effortModel = new HouseholdRowsModel(this);
    m_dueSection = page->addSection(QStringLiteral("Due now"));
    m_dueSection->addRow(makeChoreList(true, m_dueModel, QStringLiteral("dueChores")));
    m_upcomingSection = page->addSection(QStringLiteral("Coming up"));
    m_upcomingSection->addRow(makeChoreList(false, m_upcomingModel, QStringLiteral("upcomingChores")));
    // The heading is fixed text, while refresh() counts over effortDays (30), so the two have to
    // change together.
    m_effortSection = page->addSection(QStringLiteral("Last 30 days"),
                                       QStringLiteral("Effort points per person, so the work is shared fairly."));
    // No press handler is passed, so these rows have no clickable parts. The final true puts the
    // points at the right edge, on the title's line.
    m_effortSection->addRow(household_ui::makeRowList(m_effortModel, QStringLiteral("effortList"),
                                                      QStringLiteral("Effort points"), {}, true));

    connect(&m_store, &ChoreStore::changed, this, &ChoresView::refresh);
    // This comes last because refresh() touches the models, sections, buttons and menu entries
    // created above.
    refresh();
}

QDateTime ChoresView::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

// Builds either list; `due` decides which chores its rows stand for. The handlers keep that flag
// and a row number instead of a chore, and look the chore up when they run, since refresh() may
// have replaced the rows by then.
QListView* ChoresView::makeChoreList(bool due, HouseholdRowsModel* model, const QString& name) {
    QListView* list = household_ui::makeRowList(
        model, name, due ? QStringLiteral("Due now") : QStringLiteral("Coming up"),
        [this, due, model](int row, int button) {
            const Chore* chore = choreAt(due, row);
            if (!chore) return;
            // Button 0 is a click on the row's symbol and ticks the chore for whoever's turn it
            // is. Any other code opens the menu that names a person.
            if (button == 0) {
                markDone(*chore);
                return;
            }
            // The list is found by its object name because `list` is still being initialised while
            // this handler is created and can't be captured. Without a match the menu opens at the
            // mouse pointer.
            QListView* from =
                findChild<QListView*>(due ? QStringLiteral("dueChores") : QStringLiteral("upcomingChores"));
            QMenu* menu = doneByMenu(*chore, this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(from ? from->viewport()->mapToGlobal(
                                   HouseholdRowDelegate::menuRect(from->visualRect(model->index(row))).bottomLeft())
                             : QCursor::pos());
        });
    // Replaces the policy set by makeRowList(), which would show the actions added below as the
    // menu. The custom one also offers "Done by …".
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, [this, list, due](const QPoint& at) {
        const QModelIndex index = list->indexAt(at);
        const Chore* chore = index.isValid() ? choreAt(due, index.row()) : nullptr;
        if (!chore) return;
        QMenu* menu = rowMenu(*chore, this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(list->viewport()->mapToGlobal(at));
    });
    // Turns a handler that wants a chore into one that takes a row number, and does nothing if the
    // row has no chore any more.
    const auto withChore = [this, due](std::function<void(const Chore&)> run) {
        return [this, due, run](int row) {
            if (const Chore* chore = choreAt(due, row)) run(*chore);
        };
    };
    household_ui::addRowAction(list, QStringLiteral("Mark Done"), {QKeySequence(Qt::Key_Space)},
                               withChore([this](const Chore& c) { markDone(c); }));
    const auto deleteChore = withChore([this](const Chore& c) { household_ui::deleteChore(this, m_store, c); });
    // The list selects a single row at a time, so the first row given is the one to delete.
    ts::design::addDeleteAction(
        list, [deleteChore](const QList<int>& rows) { deleteChore(rows.first()); }, QStringLiteral("Delete Chore"));
    household_ui::addRowAction(list, QStringLiteral("Edit"),
                               {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)},
                               withChore([this](const Chore& c) { editChore(c); }));
    connect(list, &QListView::clicked, this, [this, due](const QModelIndex& index) {
        if (const Chore* chore = choreAt(due, index.row())) editChore(*chore);
    });
    return list;
}

// The result points into m_due or m_upcoming, so it holds only until the next refresh() replaces
// those lists; copy the chore to keep it longer. With three due chores, rows 0 to 2 give a chore,
// while -1 and 3 give null.
const Chore* ChoresView::choreAt(bool due, int row) const {
    const QList<Chore>& chores = due ? m_due : m_upcoming;
    return row >= 0 && row < chores.size() ? &chores.at(row) : nullptr;
}

// ChoreStore::markDone() works out the ticked chore as a new value, and putChore() then stores it
// together with its undo step. The argument may sit in m_due or m_upcoming, so it must not be used
// once the store has changed.
void ChoresView::markDone(const Chore& chore, const std::optional<QString>& who) {
    household_ui::putChore(this, m_store, ChoreStore::markDone(chore, who, now()), QStringLiteral("Mark Chore Done"));
}

QMenu* ChoresView::doneByMenu(const Chore& chore, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("Done by someone else"), parent);
    menu->setObjectName(QStringLiteral("doneByMenu"));
    // Each action holds its own copy of the chore, because a refresh while the menu is open would
    // invalidate a reference into the lists.
    for (const QString& name : chore.assignees)
        menu->addAction(QStringLiteral("Done by ") + name, this, [this, chore, name] { markDone(chore, name); });
    return menu;
}

QMenu* ChoresView::rowMenu(const Chore& chore, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("choreMenu"));
    menu->addAction(QStringLiteral("Mark Done"), this, [this, chore] { markDone(chore); });
    // With a single assignee there is nobody else to pick. The submenu has this menu as its parent
    // and is deleted with it.
    if (chore.assignees.size() >= 2) menu->addMenu(doneByMenu(chore, menu));
    menu->addAction(QStringLiteral("Edit…"), this, [this, chore] { editChore(chore); });
    menu->addSeparator();
    menu->addAction(symbolIcon(QStringLiteral("trash"), systemRed()), QStringLiteral("Delete"), this,
                    [this, chore] { household_ui::deleteChore(this, m_store, chore); });
    return menu;
}

// open() returns at once, so the caller gets an editor that is still on screen and has saved
// nothing yet.
ChoreEditor* ChoresView::editChore(const Chore& chore) {
    auto* editor = new ChoreEditor(chore, m_store, this);
    editor->open();
    return editor;
}

// Starts from a weekly chore worth 1 point with all current members taking turns. The store
// doesn't hold it until the editor saves.
ChoreEditor* ChoresView::newChore() {
    Chore chore;
    chore.title.clear();
    chore.frequency = ChoreFrequency::weekly;
    chore.assignees = m_store.members();
    chore.points = 1;
    return editChore(chore);
}

MembersEditor* ChoresView::editMembers() {
    auto* editor = new MembersEditor(m_store, this);
    editor->open();
    return editor;
}

void ChoresView::shareChart() {
    auto* dialog = new ShareDialog({QStringLiteral("Chore Chart"), choreRosterText(m_store.chores(), now()), {}}, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ChoresView::sendChores() {
    // refresh() hides the menu entry when no link can be made, but this method is public and so
    // checks for itself.
    const std::optional<QUrl> link = OrganizerShareLink::choresLink(m_store.members(), m_store.chores());
    if (!link) return;
    // Full encoding turns spaces and non-ASCII characters into percent codes, so the link stays in
    // one piece inside the message.
    auto* dialog = new ShareDialog({QStringLiteral("Our household chores"),
                                    QStringLiteral("Our household chores — open the link to add them in Tessaly.\n") +
                                        link->toString(QUrl::FullyEncoded),
                                    {}},
                                   this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ChoresView::refresh() {
    // One time is used for the split, the rows and the points, so a chore can't fall on different
    // sides of a limit within one pass.
    const QDateTime at = now();
    household::ChoreSplit split = household::splitChores(m_store.chores(), at);
    m_due = std::move(split.due);
    m_upcoming = std::move(split.upcoming);
    // The rows must be in the same order as m_due and m_upcoming, because choreAt() uses the row
    // number as the index.
    m_dueModel->setRows(household::choreRows(m_due, true, at));
    m_upcomingModel->setRows(household::choreRows(m_upcoming, false, at));
    QList<HouseholdRow> effort;
    bool anyPoints = false;
    for (const auto& [name, points] : effortPoints(m_store.chores(), m_store.members(), effortDays, at)) {
        anyPoints = anyPoints || points > 0;
        // The id is derived from the name, so a person's row keeps the same id from one refresh to
        // the next.
        effort.append({QUuid::createUuidV5(QUuid(), name),
                       name,
                       QString::number(points) + QStringLiteral(" pt"),
                       {},
                       {},
                       false,
                       false});
    }
    m_effortModel->setRows(effort);

    const bool noMembers = m_store.members().isEmpty();
    const bool noChores = m_store.chores().isEmpty();
    // The introduction stays until there is at least one member and one chore. With members but no
    // chores it is still shown, and its button then reads "Edit Members".
    m_introSection->setVisible(noMembers || noChores);
    m_membersButton->setText(noMembers ? QStringLiteral("Add Members") : QStringLiteral("Edit Members"));
    m_dueSection->setVisible(!m_due.isEmpty());
    m_upcomingSection->setVisible(!m_upcoming.isEmpty());
    // Points of 0 and 0 hide the whole section; 3 and 0 show both people, including the one with
    // none.
    m_effortSection->setVisible(anyPoints);
    m_shareChart->setVisible(!noChores);
    m_sendChores->setVisible(!noChores &&
                             OrganizerShareLink::choresLink(m_store.members(), m_store.chores()).has_value());
}
