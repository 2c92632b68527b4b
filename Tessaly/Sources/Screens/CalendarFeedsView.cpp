/*
 * Shows the subscribed calendars above their events of the next 60 days, with a button per event
 * that turns it into a task. Both lists are refilled from the hub by rebuild(), which runs once at
 * construction and again on each changed signal; user actions call the hub and do not edit the
 * rows themselves. A stacked widget holds this list page at index 0 and, while a calendar is open,
 * its detail view on top. Showing the screen starts an unforced sync, the refresh shortcut a
 * forced one.
 */
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Sources/Screens/SourceRows.h"
#include "Tessaly/Sources/Screens/SourceScreens.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

using namespace sources_ui;
using namespace ts::design;

namespace {
QCoro::Task<> runCalendarSync(SourceHub* hub, bool force) {
    QCoro::Task<> syncing = hub->sync(force);
    co_await std::move(syncing);
}
// Shared by rebuild() and addTask(), so an event that has a button is looked up in the same span.
// The section heading spells the number out and has to change with it.
constexpr int upcomingDays = 60;
}  // namespace

CalendarFeedsView::CalendarFeedsView(SourceHub& hub, SecretaryManager* secretary, QWidget* parent)
    : QWidget(parent), m_hub(hub), m_secretary(secretary) {
    setObjectName(QStringLiteral("CalendarFeedsView"));
    QHBoxLayout* top = nullptr;
    QWidget* page = stackedScreen(this, &m_stack, QStringLiteral("Subscribed Calendars"), &top);
    // The cast relies on stackedScreen() giving its page a QVBoxLayout; listSection() does the
    // same for the cast further down.
    auto* pageLayout = static_cast<QVBoxLayout*>(page->layout());
    QVBoxLayout* column = scrolledColumn(pageLayout);
    m_calendars = new QStandardItemModel(this);
    QWidget* calendarsSection =
        listSection(QStringLiteral("Calendars"), QStringLiteral("calendarsList"), m_calendars, &m_calendarsList);
    column->addWidget(calendarsSection);
    auto* calendarsColumn = static_cast<QVBoxLayout*>(calendarsSection->layout());
    auto* subscribeButton = new QPushButton(symbolIcon(QStringLiteral("plus.circle.fill"), systemBlue()),
                                            QStringLiteral("Subscribe to a calendar"));
    subscribeButton->setObjectName(QStringLiteral("subscribeButton"));
    connect(subscribeButton, &QPushButton::clicked, this, [this] { subscribe(); });
    calendarsColumn->addWidget(subscribeButton, 0, Qt::AlignLeft);
    calendarsColumn->addWidget(
        footerLabel(QStringLiteral("Paste a calendar's subscription link (webcal:// or .ics), e.g. from a "
                                   "school, sports club, council or holiday calendar.")));

    m_eventsSection = new QWidget;
    m_eventsSection->setObjectName(QStringLiteral("eventsSection"));
    auto* eventsColumn = new QVBoxLayout(m_eventsSection);
    eventsColumn->setContentsMargins(0, 8, 0, 0);
    eventsColumn->addWidget(sectionHeader(QStringLiteral("Next 60 days")));
    m_events = new QStandardItemModel(this);
    m_eventsList = new QTreeView;
    m_eventsList->setObjectName(QStringLiteral("eventsList"));
    m_eventsList->setModel(m_events);
    // Only column 0 is painted by the row delegate; column 1 carries a real button as an index
    // widget.
    m_eventsList->setItemDelegateForColumn(0, new SourceRowDelegate(m_eventsList));
    m_eventsList->setHeaderHidden(true);
    m_eventsList->setRootIsDecorated(false);
    m_eventsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list itself never scrolls. rebuild() gives it the height of all its rows, and the
    // surrounding scroll area moves the page as a whole.
    m_eventsList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    eventsColumn->addWidget(m_eventsList);
    column->addWidget(m_eventsSection);
    column->addStretch(1);

    connect(m_calendarsList, &QListView::activated, this,
            [this](const QModelIndex& i) { openSource(QUuid::fromString(i.data(IdRole).toString())); });
    // The row numbers passed in are ignored; removeSelected() goes by the list's current index.
    addDeleteAction(
        m_calendarsList, [this](const QList<int>&) { removeSelected(); }, QStringLiteral("Remove"));
    auto* refreshKey = new QAction(QStringLiteral("Refresh"), page);
    refreshKey->setShortcut(QKeySequence::Refresh);
    // The shortcut belongs to the list page and works while focus is inside it. The detail view is
    // a sibling in the stack with a refresh shortcut of its own, so the two do not compete.
    refreshKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QAction::triggered, this, &CalendarFeedsView::refresh);
    page->addAction(refreshKey);
    auto* newKey = new QAction(QStringLiteral("Subscribe to a calendar"), page);
    newKey->setShortcut(QKeySequence::New);
    newKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(newKey, &QAction::triggered, this, [this] { subscribe(); });
    page->addAction(newKey);

    connect(&m_hub, &SourceHub::changed, this, &CalendarFeedsView::rebuild);
    rebuild();
}

// Refills both models from the hub and recreates the buttons, so pointers to rows or buttons must
// not be kept across a call.
void CalendarFeedsView::rebuild() {
    m_calendars->clear();
    for (const DataSource& s : m_hub.sources({SourceKind::calendar})) m_calendars->appendRow(sourceRowItem(m_hub, s));
    fitHeight(m_calendarsList);
    m_events->clear();
    // clear() also drops the columns. They have to exist again before the header is told how to
    // size sections 0 and 1, which is why this setup is repeated on each rebuild.
    m_events->setColumnCount(2);
    m_eventsList->header()->setStretchLastSection(false);
    m_eventsList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_eventsList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // The old buttons went with the rows they sat on, so their pointers are dropped before new
    // ones are entered.
    m_buttons.clear();
    const QList<SourceItem> events = m_hub.upcomingEvents(upcomingDays, QDateTime::currentDateTimeUtc());
    // Starts with the top and bottom frame; each event then adds its row height. With a frame of 1
    // and two rows of 64 this comes to 2 + 128 = 130, and 2 spare pixels are added at the end.
    int height = 2 * m_eventsList->frameWidth();
    for (const SourceItem& event : events) {
        auto* spacer = new QStandardItem;
        spacer->setEditable(false);
        m_events->appendRow({sourceItemRowItem(event, SourceKind::calendar), spacer});
        // m_added is not cleared here, so an event already turned into a task keeps its disabled
        // button through later rebuilds.
        const bool added = m_added.contains(event.id);
        auto* button = new QPushButton(added ? QStringLiteral("Added") : QStringLiteral("Add Task"));
        button->setObjectName(QStringLiteral("addTask:") + event.id);
        button->setEnabled(!added);
        // The handler runs long after this loop, so it captures its own copy of the id.
        const QString id = event.id;
        connect(button, &QPushButton::clicked, this, [this, id] { addTask(id); });
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* cell = new QWidget;
        auto* cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(4, 4, 4, 0);
        cellLayout->addWidget(button, 0, Qt::AlignTop);
        cellLayout->addStretch(1);
        // The row must already be in the model, since the widget is attached to its index; the
        // last row is the one just appended.
        m_eventsList->setIndexWidget(m_events->index(m_events->rowCount() - 1, 1), cell);
        m_buttons.insert(id, button);
        height +=
            m_eventsList->itemDelegateForColumn(0)->sizeHint({}, m_events->index(m_events->rowCount() - 1, 0)).height();
    }
    m_eventsList->setFixedHeight(height + 2);
    m_eventsSection->setVisible(!events.isEmpty());
}

// Gives null for an event that has no row at present.
QPushButton* CalendarFeedsView::addTaskButton(const QString& eventID) const { return m_buttons.value(eventID); }

// Looks the event up afresh by id, since the rows hold no event data beyond what they show. An id
// that has left the 60-day span, or was added before, does nothing.
void CalendarFeedsView::addTask(const QString& eventID) {
    if (m_added.contains(eventID)) return;
    for (const SourceItem& event : m_hub.upcomingEvents(upcomingDays, QDateTime::currentDateTimeUtc())) {
        if (event.id != eventID) continue;
        SecretaryTask task;
        task.id = QUuid::createUuid();
        task.title = event.title;
        if (event.location && !event.location->isEmpty()) task.description = event.location;
        task.dueDate = event.date;
        task.createdAt = QDateTime::currentDateTimeUtc();
        (m_secretary ? *m_secretary : SecretaryManager::shared()).addTask(task);
        m_added.insert(eventID);
        // The button is changed in place; the next rebuild derives the same look from m_added.
        if (QPushButton* button = m_buttons.value(eventID)) {
            button->setText(QStringLiteral("Added"));
            button->setEnabled(false);
        }
        return;
    }
}

// Opens a sheet restricted to calendars and returns at once, as open() does not block. An earlier
// sheet is closed first, so one is up at a time.
AddSourceSheet* CalendarFeedsView::subscribe() {
    if (m_sheet) m_sheet->close();
    m_sheet =
        new AddSourceSheet(m_hub, {QUuid::createUuid(), SourceKind::calendar, {}, {}}, {SourceKind::calendar}, this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
    return m_sheet;
}

// Puts a new detail view for the source on the stack, replacing an earlier one.
SourceDetailView* CalendarFeedsView::openSource(const QUuid& id) {
    if (m_detail) {
        m_stack->removeWidget(m_detail);
        m_detail->deleteLater();
    }
    m_detail = new SourceDetailView(m_hub, id);
    connect(m_detail, &SourceDetailView::backRequested, this, [this] {
        m_stack->setCurrentIndex(0);
        m_stack->removeWidget(m_detail);
        // The signal comes from a button inside the detail view, so the view may only be destroyed
        // once control is back in the event loop.
        m_detail->deleteLater();
    });
    m_stack->addWidget(m_detail);
    m_stack->setCurrentWidget(m_detail);
    return m_detail;
}

void CalendarFeedsView::removeSelected() {
    const QModelIndex index = m_calendarsList->currentIndex();
    if (index.isValid()) m_hub.remove(QUuid::fromString(index.data(IdRole).toString()));
}

void CalendarFeedsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QCoro::connect(runCalendarSync(&m_hub, false), this, [] {});
}

void CalendarFeedsView::refresh() {
    QCoro::connect(runCalendarSync(&m_hub, true), this, [] {});
}
