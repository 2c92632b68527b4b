/*
 * Builds the screens that show tasks, meetings, reminders and expenses, and the view that puts the
 * first three under one picker. Each screen derives from a common frame and is put together in its
 * constructor: tool buttons, then whatever stands above the list, then makeList, the empty text
 * and the first refresh. Data reaches the view through an item model made on the same store that
 * the screen's add sheet and delete call work on. User actions go back to the store as record ids
 * rather than row numbers, and the store's signals then refresh the labels and buttons beside the
 * list. makeList has to run before setEmptyText, because the empty line is attached to the list it
 * creates.
 */
#include "Tessaly/Secretary/Screens/SecretaryLists.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/AccessibleRoles.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/EmptyState.h"
#include "Tessaly/Design/Screens/FocusTargets.h"
#include "Tessaly/Design/Screens/ShareDialog.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/Screens/SecretaryChanges.h"
#include "Tessaly/Secretary/Screens/SecretaryRows.h"
#include "Tessaly/Secretary/SecretaryListModels.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Sync/HouseholdPack.h"
#include "Tessaly/Sync/ReminderSyncService.h"

#include "System/Foundation/Formatters.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ts::design;

namespace {

// Makes a label without a parent; adding it to a layout gives it one. The colour goes into the
// label's own palette, so it holds for this label alone.
QLabel* textLabel(const QString& name, const QString& text, TextStyle style, const QColor& color,
                  QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    // QLabel guesses the format by default. Plain text makes a title or an error message that
    // contains something like <b> appear as it was written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(textStyleFont(style, weight));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// Holds the one name source that the reminder screens share. The static is made on the first call
// and handed out by reference, so the setter assigns through the same function that
// shareWithHousehold reads. It is empty until set, and calling an empty std::function throws, so a
// reader tests it first.
std::function<QString()>& firstNameSource() {
    static std::function<QString()> source;
    return source;
}

}  // namespace

// ---- the frame ------------------------------------------------------------------------------

SecretaryListScreen::SecretaryListScreen(const QString& designName, const QString& title, QWidget* parent)
    : QWidget(parent) {
    // The design name becomes the object name, by which the screen can be found or styled. The
    // title takes the header's stretch, which pushes m_toolbar to the trailing edge. m_body takes
    // the height left under the header, and derived screens fill it from top to bottom in the
    // order of their calls.
    setObjectName(designName);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->addWidget(
        textLabel(QStringLiteral("screenTitle"), title, TextStyle::title, primaryLabel(palette()), QFont::Bold), 1);
    m_toolbar = new QHBoxLayout;
    m_toolbar->setSpacing(4);
    header->addLayout(m_toolbar);
    outer->addLayout(header);
    m_body = new QVBoxLayout;
    m_body->setSpacing(8);
    outer->addLayout(m_body, 1);
}

// Buttons appear in the order they are added. The tip serves twice: bare as the accessible name,
// and with the shortcut in the platform's own notation as the tooltip. "New Task" with Ctrl+N
// gives the tooltip "New Task (Ctrl+N)"; without a shortcut the two are the same.
QToolButton* SecretaryListScreen::addToolButton(const QString& name, const QString& symbol, const QString& tip,
                                                const QKeySequence& shortcut) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(symbolIcon(symbol, brandPrimary(), 22));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setAccessibleName(tip);
    button->setToolTip(
        shortcut.isEmpty() ? tip : tip + QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) + u')');
    if (!shortcut.isEmpty()) button->setShortcut(shortcut);
    m_toolbar->addWidget(button);
    return button;
}

// Meant to run once per screen: m_list is overwritten, and the selection methods and the empty
// text work on whatever it points to. The view takes ownership of neither model nor delegate, so
// the caller must give both an owner that outlives their use; the screens here pass themselves as
// parent. The list takes the stretch, so cards and captions added earlier keep their own height
// above it.
QListView* SecretaryListScreen::makeList(const QString& name, QAbstractItemModel* model,
                                         QAbstractItemDelegate* delegate,
                                         std::function<void(const QList<QUuid>&)> remove) {
    m_list = new QListView;
    m_list->setObjectName(name);
    m_list->setModel(model);
    m_list->setItemDelegate(delegate);
    // Every row of a list has one height: the view never measures all of them.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    markSectionFocus(m_list);
    if (remove) {
        // The row numbers handed in are ignored. The ids are read from the selection at the moment
        // of the action, and a selection that holds no record with an id leaves the store
        // untouched.
        ts::design::addDeleteAction(m_list, [this, remove](const QList<int>&) {
            const QList<QUuid> ids = selectedIds();
            if (!ids.isEmpty()) remove(ids);
        });
    }
    m_body->addWidget(m_list, 1);
    return m_list;
}

// The selection model lists indexes in no promised order and can name a row more than once, so the
// rows are sorted and then made unique: 4, 1, 4 becomes 1, 4. The sort must come first, since
// std::unique drops only neighbouring duplicates. Before makeList has run the result is empty.
QList<int> SecretaryListScreen::selectedRows() const {
    QList<int> rows;
    if (!m_list || !m_list->selectionModel()) return rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedIndexes()) rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Follows the order of selectedRows but can be shorter: a row whose IdRole holds no valid id is
// left out, so callers never get a null id.
QList<QUuid> SecretaryListScreen::selectedIds() const {
    QList<QUuid> ids;
    for (int row : selectedRows())
        if (const QUuid id = m_list->model()->index(row, 0).data(secretary::IdRole).toUuid(); !id.isNull())
            ids.append(id);
    return ids;
}

// Takes a function instead of a fixed string, so the wording can depend on the state of the store
// and the filter when it is asked for.
void SecretaryListScreen::setEmptyText(std::function<QString()> text) {
    m_empty = new EmptyStateLabel(m_list, std::move(text));
}

// Index 0 puts the line above everything already in the body, cards included, whenever this is
// called. The manager is held by reference and must outlive the connection's use; the label is the
// connection's context, so the updates end when the label goes.
void SecretaryListScreen::showLoading(SecretaryManager& secretary) {
    QLabel* loading = textLabel(QStringLiteral("loadingState"), QStringLiteral("Loading…"), TextStyle::body,
                                secondaryLabel(palette()));
    m_body->insertWidget(0, loading);
    // The empty line is refreshed together with the loading line, because the text functions
    // return nothing while loading. Without this, a store that finishes loading with no records
    // might change no row and leave the empty list without its message.
    const auto update = [this, loading, &secretary] {
        loading->setVisible(secretary.isLoading());
        if (m_empty) m_empty->refresh();
    };
    connect(&secretary, &SecretaryManager::loadingChanged, loading, update);
    // The signal reports later changes only, so the state at construction is applied by hand.
    update();
}

// Keeps one sheet open per screen: an earlier one is closed before the new one takes its place.
// m_sheet is a QPointer, so it turns null by itself when a sheet is deleted and no stale pointer
// is closed here. Window modality blocks this window but not the application's other windows, and
// open returns without waiting for an answer.
void SecretaryListScreen::presentSheet(SecretarySheet* sheet) {
    if (m_sheet) m_sheet->close();
    m_sheet = sheet;
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

// ---- tasks ----------------------------------------------------------------------------------------

TasksListView::TasksListView(QWidget* parent) : TasksListView(SecretaryManager::shared(), parent) {}

// The manager is kept by reference and must outlive the screen. Model, delegate and sheets get the
// same one, so a screen built on a manager other than the shared one stays entirely on it.
TasksListView::TasksListView(SecretaryManager& secretary, QWidget* parent)
    : SecretaryListScreen(QStringLiteral("TasksListView"), QStringLiteral("Planner"), parent),
      m_secretary(secretary),
      m_model(new TaskListModel(secretary, this)) {
    auto* filter = addToolButton(QStringLiteral("filterMenu"), QStringLiteral("line.3.horizontal.decrease.circle"),
                                 QStringLiteral("Filter"));
    // setMenu does not take ownership of a menu, so the button is made its parent here.
    m_filterMenu = new QMenu(filter);
    auto* completed = m_filterMenu->addAction(QStringLiteral("Show Completed"));
    completed->setObjectName(QStringLiteral("showCompleted"));
    completed->setCheckable(true);
    // The action starts unchecked and sends nothing for that state, so the model has to start out
    // with completed tasks hidden for the two to agree.
    connect(completed, &QAction::toggled, m_model, &TaskListModel::setShowCompleted);
    QMenu* categories = m_filterMenu->addMenu(QStringLiteral("Filter by Category"));
    categories->setObjectName(QStringLiteral("filterByCategory"));
    auto* all = categories->addAction(QStringLiteral("All"));
    all->setObjectName(QStringLiteral("category.all"));
    // An empty optional means no category filter, which differs from any category value. The empty
    // text below tests for the same thing.
    connect(all, &QAction::triggered, m_model, [this] { m_model->setFilterCategory(std::nullopt); });
    // The menu follows the enum's own list of cases, so a new category gets an entry without a
    // change here. Each handler captures its category by value, as the loop variable is gone when
    // the menu is used.
    for (TaskCategory c : ts::allCases<TaskCategory>()) {
        auto* action = categories->addAction(symbolIcon(ts::symbolName(c), namedColor(colorName(c), palette()), 16),
                                             ts::displayText(c));
        action->setObjectName(QStringLiteral("category.") + ts::rawValue(c));
        connect(action, &QAction::triggered, m_model, [this, c] { m_model->setFilterCategory(c); });
    }
    filter->setMenu(m_filterMenu);
    // The button has no click action of its own, so a press opens the menu at once.
    filter->setPopupMode(QToolButton::InstantPopup);

    auto* add =
        addToolButton(QStringLiteral("addTask"), QStringLiteral("plus"), QStringLiteral("New Task"), QKeySequence::New);
    connect(add, &QToolButton::clicked, this, &TasksListView::showAddTask);

    // A click on the circle toggles that one row, whatever else is selected, while the Space
    // action further down toggles the whole selection. The row is turned into an id straight away,
    // because a toggle can move or hide rows.
    auto* delegate = new secretary::TaskRowDelegate(
        [this](int row) {
            secretary::toggleTasks(this, m_secretary, {m_model->index(row).data(secretary::IdRole).toUuid()});
        },
        this);
    QListView* list = makeList(QStringLiteral("taskList"), m_model, delegate,
                               [this](const QList<QUuid>& ids) { secretary::deleteTasks(this, m_secretary, ids); });
    auto* toggle = new QAction(QStringLiteral("Mark Done or Open"), list);
    toggle->setObjectName(QStringLiteral("toggleCompletion"));
    toggle->setShortcut(QKeySequence(Qt::Key_Space));
    // Space acts only while the list itself has the focus. With a wider context it would also be
    // taken from a focused button, where it means a press.
    toggle->setShortcutContext(Qt::WidgetShortcut);
    connect(toggle, &QAction::triggered, this, [this] { secretary::toggleTasks(this, m_secretary, selectedIds()); });
    // Placed before the first action the list already has, so it comes ahead of the delete action
    // that makeList added. On a list without actions value(0) is null, and insertAction then
    // appends.
    list->insertAction(list->actions().value(0), toggle);
    // The order of the tests decides the message. Loading comes first, so nothing is called empty
    // before it has been read. A category filter comes next, since it alone can explain an empty
    // list. After that, tasks in the store but none in the list mean that the rest are done and
    // hidden: three done tasks with Show Completed off give the third text. Only an empty store
    // reaches the last one.
    setEmptyText([this]() -> QString {
        if (m_secretary.isLoading()) return {};
        if (m_model->filterCategory()) return QStringLiteral("No tasks in this category.");
        if (!m_secretary.tasks().isEmpty()) return QStringLiteral("No open tasks. Show Completed lists the done ones.");
        return emptyListText(QStringLiteral("tasks"), QKeySequence::New);
    });
    showLoading(secretary);
}

void TasksListView::showAddTask() { presentSheet(new AddTaskView(m_secretary, this)); }

// ---- meetings --------------------------------------------------------------------------------------

MeetingsListView::MeetingsListView(QWidget* parent) : MeetingsListView(SecretaryManager::shared(), parent) {}

// Built in the same order as the task screen, but its model mixes section headers with meetings,
// which changes two of the settings that makeList applies.
MeetingsListView::MeetingsListView(SecretaryManager& secretary, QWidget* parent)
    : SecretaryListScreen(QStringLiteral("MeetingsListView"), QStringLiteral("Meetings"), parent),
      m_secretary(secretary),
      m_model(new MeetingListModel(secretary, this)) {
    auto* add = addToolButton(QStringLiteral("addMeeting"), QStringLiteral("plus"), QStringLiteral("New Meeting"),
                              QKeySequence::New);
    connect(add, &QToolButton::clicked, this, &MeetingsListView::showAddMeeting);
    QListView* list = makeList(QStringLiteral("meetingList"), m_model, new secretary::MeetingRowDelegate(this),
                               [this](const QList<QUuid>& ids) { secretary::deleteMeetings(this, m_secretary, ids); });
    // Section headers are taller than rows.
    list->setUniformItemSizes(false);
    // Replaces the extended selection from makeList, so a delete here passes at most one id.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    setEmptyText([this]() -> QString {
        if (m_secretary.isLoading()) return {};
        return QStringLiteral("No meetings today or ahead. Press %1 to add one.")
            .arg(QKeySequence(QKeySequence::New).toString(QKeySequence::NativeText));
    });
    showLoading(secretary);
}

void MeetingsListView::showAddMeeting() { presentSheet(new AddMeetingView(m_secretary, this)); }

// ---- reminders ----------------------------------------------------------------------------------------

void RemindersListView::setFirstNameSource(std::function<QString()> source) { firstNameSource() = std::move(source); }

RemindersListView::RemindersListView(QWidget* parent)
    : RemindersListView(SecretaryManager::shared(), ReminderSyncService::shared(), parent) {}

// The sync card and its caption go into the body before makeList, which places them above the
// list. The three sync widgets must exist before the first refreshSync, and m_share before the
// first refreshShare, as both use them without a null test.
RemindersListView::RemindersListView(SecretaryManager& secretary, ReminderSyncService& sync, QWidget* parent)
    : SecretaryListScreen(QStringLiteral("RemindersListView"), QStringLiteral("Reminders"), parent),
      m_secretary(secretary),
      m_sync(sync),
      m_model(new ReminderListModel(secretary, this)) {
    auto* add = addToolButton(QStringLiteral("addReminder"), QStringLiteral("plus"), QStringLiteral("New Reminder"),
                              QKeySequence::New);
    connect(add, &QToolButton::clicked, this, &RemindersListView::showAddReminder);
    m_share = addToolButton(QStringLiteral("shareWithHousehold"), QStringLiteral("person.2"),
                            QStringLiteral("Share with household"));
    connect(m_share, &QToolButton::clicked, this, &RemindersListView::shareWithHousehold);

    auto* card = new TSCard(12);
    auto* section = new QVBoxLayout(card);
    section->setContentsMargins(14, 10, 14, 10);
    section->setSpacing(4);
    auto* switchRow = new QHBoxLayout;
    auto* symbol = new SymbolLabel(QStringLiteral("arrow.triangle.2.circlepath"));
    symbol->setColor(brandPrimary());
    switchRow->addWidget(symbol);
    m_syncSwitch = new QCheckBox(QStringLiteral("Sync with Calendar Reminders"));
    m_syncSwitch->setObjectName(QStringLiteral("syncSwitch"));
    switchRow->addWidget(m_syncSwitch, 1);
    section->addLayout(switchRow);
    m_lastSync = textLabel(QStringLiteral("lastSync"), {}, TextStyle::caption, secondaryLabel(palette()));
    m_syncError = textLabel(QStringLiteral("syncError"), {}, TextStyle::caption, systemRed());
    section->addWidget(m_lastSync);
    section->addWidget(m_syncError);
    body()->addWidget(card);
    body()->addWidget(textLabel(QStringLiteral("syncFooter"),
                                QStringLiteral("Creates a “Tessaly” to-do list in your calendar folder and keeps it in "
                                               "sync both ways."),
                                TextStyle::caption, secondaryLabel(palette())));
    // Uses clicked and not toggled: refreshSync calls setChecked, which emits toggled but not
    // clicked. The service's own report therefore never comes back to it as a new request.
    connect(m_syncSwitch, &QCheckBox::clicked, this, [this](bool on) { m_sync.setSyncEnabled(on); });
    connect(&m_sync, &ReminderSyncService::changed, this, &RemindersListView::refreshSync);
    refreshSync();

    // The delegate gets the manager's clock as a function and asks it while painting, so the
    // relative times use the same time as the rest of the store.
    makeList(QStringLiteral("reminderList"), m_model,
             new secretary::ReminderRowDelegate([this] { return m_secretary.now(); }, this),
             [this](const QList<QUuid>& ids) { secretary::deleteReminders(this, m_secretary, ids); });
    setEmptyText([this]() -> QString {
        if (m_secretary.isLoading()) return {};
        return QStringLiteral("No upcoming reminders. Press %1 to add one.")
            .arg(QKeySequence(QKeySequence::New).toString(QKeySequence::NativeText));
    });
    // The share button depends on whether there are reminders at all, so it follows the store's
    // signal rather than the rows the model chooses to show.
    connect(&m_secretary, &SecretaryManager::remindersChanged, this, &RemindersListView::refreshShare);
    refreshShare();
    showLoading(secretary);
    // The relative times move on.
    auto* tick = new QTimer(this);
    // A repaint is enough, because the delegate works out the relative text anew each time. Model,
    // selection and scroll position stay as they are, and a text in view lags by about 30 seconds
    // at most. The overload is named because QWidget::update has several.
    connect(tick, &QTimer::timeout, listView()->viewport(), qOverload<>(&QWidget::update));
    tick->start(30 * 1000);
}

// Copies the service's state into the card; nothing is remembered here. The box ends up showing
// what the service reports, even where that differs from what was just clicked. The time needs
// both the switch on and a finished sync, while an error shows with the switch off too.
void RemindersListView::refreshSync() {
    const bool on = m_sync.isEnabled();
    m_syncSwitch->setChecked(on);
    const auto last = m_sync.lastSync();
    m_lastSync->setVisible(on && last.has_value());
    // Without a last sync the label keeps its old text, which does no harm because the line above
    // has hidden it.
    if (last) m_lastSync->setText(QStringLiteral("Last synced ") + ts::Formatters::time(*last));
    const auto error = m_sync.lastError();
    m_syncError->setVisible(error.has_value());
    m_syncError->setText(error.value_or(QString()));
}

void RemindersListView::refreshShare() { m_share->setEnabled(!m_secretary.reminders().isEmpty()); }

void RemindersListView::showAddReminder() { presentSheet(new AddReminderView(m_secretary, this)); }

// Tests for an empty store again although the button is disabled then, because this is a public
// method and can be called without the button.
void RemindersListView::shareWithHousehold() {
    if (m_secretary.reminders().isEmpty()) return;
    // The first pair of parentheses fetches the stored function and the second calls it. An unset
    // source and an empty name both end in the fallback below.
    QString name = firstNameSource() ? firstNameSource()() : QString();
    if (name.isEmpty()) name = QStringLiteral("Tessaly");
    const HouseholdPack pack = HouseholdPack::fromReminders(m_secretary.reminders(), name, m_secretary.now());
    try {
        m_packPath = pack.writeTemporaryFile();
    } catch (const HouseholdPackError&) {
        // Clears the path of an earlier share, so packPath never names an older file after a
        // failed write.
        m_packPath.reset();
        return;
    }
    auto* dialog = new ShareDialog({pack.title, {}, {*m_packPath}}, this);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

// ---- expenses ------------------------------------------------------------------------------------------

ExpenseTrackerView::ExpenseTrackerView(QWidget* parent) : ExpenseTrackerView(ExpenseTracker::shared(), parent) {}

// Reads the expense tracker instead of the secretary manager, so there is no loading line and the
// empty text has no loading case. The month card and the header of the list are added before
// makeList to stand above it.
ExpenseTrackerView::ExpenseTrackerView(ExpenseTracker& tracker, QWidget* parent)
    : SecretaryListScreen(QStringLiteral("ExpenseTrackerView"), QStringLiteral("Expenses"), parent),
      m_tracker(tracker),
      m_model(new ExpenseListModel(tracker, this)) {
    auto* add = addToolButton(QStringLiteral("addExpense"), QStringLiteral("plus"), QStringLiteral("Add Expense"),
                              QKeySequence::New);
    connect(add, &QToolButton::clicked, this, &ExpenseTrackerView::showAddExpense);

    auto* card = new TSCard(12);
    auto* month = new QVBoxLayout(card);
    month->setContentsMargins(16, 12, 16, 12);
    month->setSpacing(2);
    month->addWidget(textLabel(QStringLiteral("thisMonth"), QStringLiteral("This Month"), TextStyle::subheadline,
                               secondaryLabel(palette())));
    m_total = textLabel(QStringLiteral("monthTotal"), {}, TextStyle::title, primaryLabel(palette()), QFont::Bold);
    month->addWidget(m_total);
    body()->addWidget(card);
    body()->addSpacing(6);
    body()->addWidget(textLabel(QStringLiteral("recentHeader"), QStringLiteral("Recent Expenses"),
                                TextStyle::subheadline, secondaryLabel(palette()), QFont::DemiBold));
    makeList(QStringLiteral("expenseList"), m_model, new secretary::ExpenseRowDelegate(this),
             [this](const QList<QUuid>& ids) { secretary::deleteExpenses(this, m_tracker, ids); });
    setEmptyText([] { return emptyListText(QStringLiteral("expenses"), QKeySequence::New); });
    connect(&m_tracker, &ExpenseTracker::expensesChanged, this, &ExpenseTrackerView::refreshTotal);
    refreshTotal();
}

// Asks the tracker for the whole sum each time instead of adding up differences, so adds,
// deletions and undone changes need no separate handling. It uses the same formatter as the rows.
void ExpenseTrackerView::refreshTotal() { m_total->setText(secretary::amountText(m_tracker.totalThisMonth())); }

// Gives the formatted text on the label, not a number to calculate with.
QString ExpenseTrackerView::monthTotalText() const { return m_total->text(); }

void ExpenseTrackerView::showAddExpense() { presentSheet(new AddExpenseView(m_tracker, this)); }

// ---- the Planner's lists ---------------------------------------------------------------------------------

SecretaryListsView::SecretaryListsView(QWidget* parent)
    : SecretaryListsView(SecretaryManager::shared(), ReminderSyncService::shared(), parent) {}

// Button, stack page and enum value of a list must share one position, since showList uses the
// enum as an index for both. A new list therefore goes into the enum, the array and the addWidget
// calls at the same place.
SecretaryListsView::SecretaryListsView(SecretaryManager& secretary, ReminderSyncService& sync, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("SecretaryListsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* pickerRow = new QWidget;
    pickerRow->setObjectName(QStringLiteral("listPicker"));
    pickerRow->setAccessibleName(QStringLiteral("Planner list"));
    auto* picker = new QHBoxLayout(pickerRow);
    picker->setContentsMargins(24, 12, 24, 0);
    picker->setSpacing(0);
    const std::pair<List, QString> lists[] = {{List::tasks, QStringLiteral("Tasks")},
                                              {List::meetings, QStringLiteral("Meetings")},
                                              {List::reminders, QStringLiteral("Reminders")}};
    for (const auto& [list, title] : lists) {
        auto* button = new QPushButton(title);
        button->setObjectName(QStringLiteral("list.") + title.toLower());
        button->setCheckable(true);
        // The init-capture makes a named copy because a structured binding cannot be captured
        // directly before C++20.
        connect(button, &QPushButton::clicked, this, [this, list = list] { showList(list); });
        picker->addWidget(button);
        m_buttons.append(button);
    }
    picker->addStretch();
    ts::design::markAsTabs(pickerRow, {m_buttons.begin(), m_buttons.end()});
    layout->addWidget(pickerRow);
    m_stack = new QStackedWidget;
    // The pages are made without a parent; addWidget hands them to the stack, which then owns
    // them.
    m_tasks = new TasksListView(secretary);
    m_meetings = new MeetingsListView(secretary);
    m_reminders = new RemindersListView(secretary, sync);
    m_stack->addWidget(m_tasks);
    m_stack->addWidget(m_meetings);
    m_stack->addWidget(m_reminders);
    layout->addWidget(m_stack, 1);
    // Runs last, as it needs all buttons and pages. It also sets the first check mark, which no
    // click has set yet.
    showList(List::tasks);
}

// Each button is set explicitly, so a click on the list already shown, which can toggle its button
// off, leaves it checked. For meetings the index is 1: page 1 is shown, button 1 is checked, and 0
// and 2 are cleared.
void SecretaryListsView::showList(List list) {
    m_shown = list;
    m_stack->setCurrentIndex(int(list));
    for (int i = 0; i < m_buttons.size(); ++i) m_buttons.at(i)->setChecked(i == int(list));
}

#include "moc_SecretaryLists.cpp"
