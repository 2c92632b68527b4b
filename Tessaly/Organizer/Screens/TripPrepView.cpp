/*
 * Shows what is left to do before a trip and lets the user add the steps as tasks, add a home
 * checklist or share the itinerary. The view reaches its data through a set of functions, so the
 * same code runs on the shared stores or on whatever a caller supplies. Nothing derived is updated
 * piecemeal: a change of the switch, of the tasks or of the preference leads to refresh(), which
 * computes the steps again and redraws. The end of the file opens the view in a window of its own,
 * directly or from a link.
 */
#include "Tessaly/Organizer/Screens/TripPrepView.h"

#include "System/Foundation/Formatters.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/ScreenWindow.h"
#include "Tessaly/Design/Screens/ShareDialog.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "Tessaly/Organizer/BudgetPlannerEngine.h"
#include "Tessaly/Organizer/ListStore.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Organizer/Screens/MoneyRows.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QUrl>
#include <QVBoxLayout>

using namespace ts::design;

namespace {

// Extra data of a step's row; the title itself is the item's ordinary text. The delegate is given
// these roles in the constructor, and refresh() fills them.
enum StepRole { DetailRole = Qt::UserRole + 1, SymbolRole, ColorRole };

// Serves both as the name by which the template is looked up and as text on the button, so
// changing it affects both.
const QString holidayChecklist = QStringLiteral("Before a holiday (home)");

// The default way to add tasks. Undo deletes them by id and redo adds the same captured tasks, ids
// included, so a later undo finds them again.
void addTasksToSecretary(const QWidget* from, const QList<SecretaryTask>& tasks) {
    SecretaryManager& secretary = SecretaryManager::shared();
    secretary.addTasks(tasks);
    recordStoreChange(
        from, QStringLiteral("Add Trip Tasks"), secretary,
        [tasks](SecretaryManager& s) {
            for (const SecretaryTask& t : tasks) s.deleteTask(t.id);
        },
        [tasks](SecretaryManager& s) { s.addTasks(tasks); });
}

// The default way to add a checklist, with the list captured by value so that undo and redo act on
// the same one.
void addListToStore(const QWidget* from, const OrganizerList& list) {
    ListStore& lists = ListStore::shared();
    lists.upsert(list);
    recordStoreChange(
        from, QStringLiteral("Add Checklist"), lists, [list](ListStore& s) { s.deleteList(list); },
        [list](ListStore& s) { s.upsert(list); });
}

// One finder for the whole process, created empty on first use. It is returned by reference so
// that setTripFinder() can replace it.
TripFinder& tripFinder() {
    static TripFinder finder;
    return finder;
}

}  // namespace

// Hands the shared stores to the other constructor. The empty entry is the clock, which makes
// now() use the system time.
TripPrepView::TripPrepView(TripPrep::Trip trip, QWidget* parent)
    : TripPrepView(std::move(trip),
                   Sources{[] { return RenewalStore::shared().items(); },
                           addTasksToSecretary,
                           addListToStore,
                           {},
                           [] { return SecretaryManager::shared().tasks(); }},
                   ts::Preferences::standard(), parent) {
    // Connected only here because a supplied set of sources has no signal to listen to; whoever
    // passes their own calls refresh() when their tasks change.
    connect(&SecretaryManager::shared(), &SecretaryManager::tasksChanged, this, &TripPrepView::refresh);
}

// The preferences are held by reference and must outlive the view. The widgets are built first and
// without content; the refresh() at the end fills them.
TripPrepView::TripPrepView(TripPrep::Trip trip, Sources sources, ts::Preferences& preferences, QWidget* parent)
    : QWidget(parent), m_trip(std::move(trip)), m_sources(std::move(sources)), m_preferences(preferences) {
    setObjectName(QStringLiteral("TripPrepView"));
    QVBoxLayout* column = money_ui::scrollingPage(this, QStringLiteral("Trip Prep"), 10);

    auto* settings = new TSCard(12);
    auto* settingsRows = new QVBoxLayout(settings);
    settingsRows->setContentsMargins(0, 0, 0, 0);
    m_international = new QCheckBox(QStringLiteral("International trip"));
    m_international->setObjectName(QStringLiteral("internationalSwitch"));
    settingsRows->addWidget(m_international);
    m_budgetRow = new QWidget;
    m_budgetRow->setObjectName(QStringLiteral("dailyBudgetRow"));
    auto* budgetLine = new QHBoxLayout(m_budgetRow);
    budgetLine->setContentsMargins(0, 0, 0, 0);
    budgetLine->addWidget(new QLabel(QStringLiteral("Daily budget left")), 1);
    m_budget = new QLabel;
    m_budget->setObjectName(QStringLiteral("dailyBudgetLeft"));
    budgetLine->addWidget(m_budget);
    settingsRows->addWidget(m_budgetRow);
    column->addWidget(settings);

    auto* countdown = new TSCard(12);
    countdown->setObjectName(QStringLiteral("countdownSection"));
    auto* countdownRows = new QVBoxLayout(countdown);
    countdownRows->setContentsMargins(0, 0, 0, 0);
    countdownRows->addWidget(money_ui::headerLabel(QStringLiteral("Countdown")));
    // Owned by the view and kept for its lifetime; refresh() replaces its rows, not the model.
    m_stepsModel = new QStandardItemModel(this);
    money_ui::RowRoles roles{-1, DetailRole, SymbolRole, ColorRole, -1, -1, true};
    m_steps = money_ui::rowList(QStringLiteral("stepsList"), m_stepsModel, new money_ui::MoneyRowDelegate(roles));
    countdownRows->addWidget(m_steps);
    m_addAll = new QPushButton;
    m_addAll->setObjectName(QStringLiteral("addAllToTasksButton"));
    countdownRows->addWidget(m_addAll, 0, Qt::AlignLeft);
    column->addWidget(countdown);

    auto* more = new TSCard(12);
    auto* moreRows = new QVBoxLayout(more);
    moreRows->setContentsMargins(0, 0, 0, 0);
    m_addChecklist = new QPushButton(symbolIcon(QStringLiteral("house"), brandPrimary()),
                                     QStringLiteral("Add “") + holidayChecklist + QStringLiteral("” checklist"));
    m_addChecklist->setObjectName(QStringLiteral("addChecklistButton"));
    moreRows->addWidget(m_addChecklist, 0, Qt::AlignLeft);
    auto* share = new QPushButton(symbolIcon(QStringLiteral("square.and.arrow.up"), brandPrimary()),
                                  QStringLiteral("Share Itinerary"));
    share->setObjectName(QStringLiteral("shareItineraryButton"));
    moreRows->addWidget(share, 0, Qt::AlignLeft);
    column->addWidget(more);
    column->addStretch();

    connect(m_international, &QCheckBox::toggled, this, &TripPrepView::setInternational);
    connect(m_addAll, &QPushButton::clicked, this, &TripPrepView::addAllToTasks);
    connect(m_addChecklist, &QPushButton::clicked, this, &TripPrepView::addChecklist);
    connect(share, &QPushButton::clicked, this, &TripPrepView::shareItinerary);
    // The view may not be the one that changed the switch, so it follows the stored value. Other
    // keys have no effect on what is shown here.
    connect(&preferences, &ts::Preferences::changed, this, [this](const QString& key) {
        if (key == TripPrepScreen::internationalKey) refresh();
    });
    refresh();
}

QDateTime TripPrepView::now() const { return m_sources.clock ? m_sources.clock() : QDateTime::currentDateTimeUtc(); }

// One preference value holds the switch for several trips, so the trip's id is needed to read its
// own state from it.
bool TripPrepView::isInternational() const {
    return TripPrepScreen::isInternational(m_preferences.stringValue(TripPrepScreen::internationalKey, {}), m_trip.id);
}

// Computed anew on each call from the trip, the switch, the passport's expiry and the time, so the
// list shown and the tasks added both follow the current state. Without a renewals function the
// expiry is worked out from an empty list.
QList<TripPrep::Step> TripPrepView::steps() const {
    const QList<RenewalItem> renewals = m_sources.renewals ? m_sources.renewals() : QList<RenewalItem>();
    return TripPrep::steps(m_trip, isInternational(), TripPrep::passportExpiry(renewals), now());
}

QString TripPrepView::itineraryText() const { return TripPrepScreen::itineraryText(m_trip); }

void TripPrepView::setInternational(bool on) {
    // The stored text is read again right before the write, because it also carries the other
    // trips' switches; writing from an older copy would undo changes made to them meanwhile.
    const QString raw = m_preferences.stringValue(TripPrepScreen::internationalKey, {});
    m_preferences.set(TripPrepScreen::internationalKey, TripPrepScreen::withInternational(raw, m_trip.id, on));
    refresh();
}

// Runs once per view: m_added blocks a second click from adding the same tasks twice, and
// refresh() shows it as a disabled button.
void TripPrepView::addAllToTasks() {
    if (m_added) return;
    const QList<SecretaryTask> tasks = TripPrepScreen::tasksFor(steps(), m_trip.destination, now());
    if (!tasks.isEmpty() && m_sources.addTasks) m_sources.addTasks(this, tasks);
    m_added = true;
    refresh();
}

void TripPrepView::addChecklist() {
    // m_checklist is set by refresh() and is empty when there is no such template, in which case
    // nothing happens.
    if (m_checklist && m_sources.addList) m_sources.addList(this, *m_checklist);
}

void TripPrepView::shareItinerary() {
    // The dialog gets the text as it is at this moment, doesn't block, and deletes itself when
    // closed.
    auto* dialog = new ShareDialog({m_trip.destination, itineraryText(), {}}, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void TripPrepView::refresh() {
    {
        // Without the blocker, setting the box would emit toggled, and setInternational() would
        // write the preference and start another refresh inside this one.
        const QSignalBlocker blocker(m_international);
        m_international->setChecked(isInternational());
    }
    // No value means there is no daily amount to show, so the whole row is hidden instead of
    // showing a zero.
    const std::optional<double> perDay = TripPrep::dailyBudgetLeft(m_trip, now());
    m_budgetRow->setVisible(perDay.has_value());
    m_budget->setText(perDay ? BudgetPlannerEngine::formatCurrency(*perDay) : QString());

    m_stepsModel->removeRows(0, m_stepsModel->rowCount());
    // Fetched once before the loop, so all steps are checked against the same state of the tasks.
    const QList<SecretaryTask> tasks = m_sources.tasks ? m_sources.tasks() : QList<SecretaryTask>();
    for (const TripPrep::Step& step : steps()) {
        // Being done wins over being critical: a critical step turns from a red triangle to a
        // green check mark once its task is completed.
        const bool done = TripPrepScreen::isDone(step, m_trip.destination, tasks);
        auto* row = new QStandardItem(step.title);
        row->setEditable(false);
        row->setData(QString(ts::Formatters::date(step.due, ts::DatePlace::row) + QStringLiteral(" · ") + step.detail),
                     DetailRole);
        // Checked only once done; a critical step still to do is a red warning.
        row->setData(done            ? QStringLiteral("checkmark.circle.fill")
                     : step.critical ? QStringLiteral("exclamationmark.triangle.fill")
                                     : QStringLiteral("circle"),
                     SymbolRole);
        // The same order of conditions as for the symbol above; keep the two in step, or the
        // colour and the symbol will contradict each other.
        row->setData(done            ? QStringLiteral("green")
                     : step.critical ? QStringLiteral("red")
                                     : QStringLiteral("primary"),
                     ColorRole);
        // Symbol and colour say nothing to a screen reader, so the state is also given as text.
        row->setAccessibleText(done ? QStringLiteral("Done") : QStringLiteral("To do"));
        m_stepsModel->appendRow(row);
    }
    // The list's height depends on its rows, so this has to follow the loop.
    money_ui::fitHeight(m_steps);
    m_addAll->setText(m_added ? QStringLiteral("Added to Tasks") : QStringLiteral("Add All to Tasks"));
    m_addAll->setEnabled(!m_added);
    // Made anew with the current time on each refresh; the button is hidden when the template
    // isn't found.
    m_checklist = OrganizerList::templateNamed(holidayChecklist, now());
    m_addChecklist->setVisible(m_checklist.has_value());
}

TripPrepView* openTripPrep(QWidget* parent, const TripPrep::Trip& trip) {
    const QString title = QStringLiteral("Trip Prep: ") + trip.destination;
    QWidget* window = parent ? parent->window()->findChild<QWidget*>(QStringLiteral("window:") + title) : nullptr;
    if (!window) {
        // With a parent, the new widget is a child of the parent's window, which lets the search
        // above find it later, while the window flag still makes it a separate window. Without a
        // parent there is nothing to search, so a new window is made each time.
        window = new QWidget(parent ? parent->window() : nullptr, Qt::Window);
        window->setObjectName(QStringLiteral("window:") + title);
        // Closing destroys the window and the view in it, so the pointer returned below is valid
        // only until then.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(title);
        window->resize(520, 720);
        closeWithKeys(window);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new TripPrepView(trip));
    }
    // Also needed for a window that was already open, which may be hidden behind others or
    // minimised.
    window->show();
    window->raise();
    window->activateWindow();
    return window->findChild<TripPrepView*>();
}

// The link handler asks for the finder when a link is opened, so it can be set before or after the
// link is registered.
void setTripFinder(TripFinder finder) { tripFinder() = std::move(finder); }

void registerTripPrepLink(QWidget* root) {
    // The handler may outlive the root widget. Once that is gone the guard reads as null, and
    // openTripPrep() accepts a null parent.
    QPointer<QWidget> guard(root);
    ts::app::registerScreenLink(QStringLiteral("trip-prep"), [guard](const QUrl& url) {
        const QUuid id(url.path().mid(1));
        if (id.isNull() || !tripFinder()) return;
        if (const std::optional<TripPrep::Trip> trip = tripFinder()(id)) openTripPrep(guard, *trip);
    });
}
