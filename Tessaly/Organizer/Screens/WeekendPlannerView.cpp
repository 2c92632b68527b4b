/*
 * Suggests things to do at the weekend from the weather, the budget, the chores and the user's
 * switches, beside what the calendar already holds. City, forecast, switches and finished ideas
 * live in the store; the view itself keeps just the shuffle seed and which picks were planned.
 * User actions change one of these, and refresh() rebuilds the rows from them, also when the store
 * reports a change. Network look-ups run as coroutines that may finish after the view is closed,
 * so they hold guarded pointers and check them again after waiting.
 */
#include "Tessaly/Organizer/Screens/WeekendPlannerView.h"

#include "System/Foundation/Formatters.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/ShareDialog.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Organizer/BudgetPlan.h"
#include "Tessaly/Organizer/ChoreStore.h"
#include "Tessaly/Organizer/Screens/MoneyRows.h"
#include "Tessaly/Organizer/WeekendStore.h"
#include "Tessaly/Secretary/Screens/SecretaryChanges.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Sources/Screens/SourceRows.h"
#include "Tessaly/Sources/Screens/SourceScreens.h"
#include "Tessaly/Sources/SourceHub.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace ts::design;

namespace {

// The store does the look-up; the screen, while it is open, redraws after it.
QCoro::Task<void> lookUp(QPointer<WeekendPlannerView> view, QPointer<WeekendStore> store, QString city) {
    // The arguments are taken by value so that they live in the coroutine while it is suspended; a
    // reference to the caller's text could dangle by then.
    if (!store) co_return;
    QCoro::Task<void> task = store->lookUpCity(city);
    co_await std::move(task);
    // The screen may have been closed during the wait. The guarded pointer is then null and the
    // redraw is skipped, while the store keeps its result.
    if (view) view->refresh();
}

// Built like lookUp(): the store loads, and the view is redrawn only if it still exists.
QCoro::Task<void> refreshForecast(QPointer<WeekendPlannerView> view, QPointer<WeekendStore> store) {
    if (!store) co_return;
    QCoro::Task<void> task = store->loadForecast();
    co_await std::move(task);
    if (view) view->refresh();
}

// Makes a titled card and points *rows at its layout, so whatever the caller adds to `rows` next
// lands in this card. The returned box still has to be put into a layout by the caller.
QWidget* card(const QString& objectName, QVBoxLayout** rows, const QString& header) {
    auto* box = new TSCard(12);
    box->setObjectName(objectName);
    *rows = new QVBoxLayout(box);
    (*rows)->setContentsMargins(0, 0, 0, 0);
    (*rows)->addWidget(money_ui::headerLabel(header));
    return box;
}

// The colour goes through readableText() together with the label's palette instead of being used
// directly. Only the text colour changes; the rest of the palette is kept.
void colour(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, readableText(color, palette));
    label->setPalette(palette);
}

}  // namespace

// Connects the view to the shared stores. Each entry is a function and not a value, so every
// refresh reads the current data. The empty last entry is the clock, which makes now() use the
// system time.
WeekendPlannerView::WeekendPlannerView(QWidget* parent)
    : WeekendPlannerView(WeekendStore::shared(),
                         Sources{[] { return BudgetPlanStore::shared().budget(); },
                                 [](const QDateTime& now) { return BudgetPlannerEngine::monthSpending(now); },
                                 [](const QDateTime& now) { return BudgetPlannerEngine::billsDueThisMonth(now); },
                                 [] { return ChoreStore::shared().chores(); },
                                 [](const QDateTime& now) { return SourceHub::shared().upcomingEvents(8, now); },
                                 [](const QWidget* from, const SecretaryReminder& reminder) {
                                     secretary::addReminder(from, SecretaryManager::shared(), reminder);
                                 },
                                 {}},
                         parent) {}

WeekendPlannerView::WeekendPlannerView(WeekendStore& store, Sources sources, QWidget* parent)
    : QWidget(parent), m_store(&store), m_sources(std::move(sources)) {
    setObjectName(QStringLiteral("WeekendPlannerView"));
    // Set before the refresh() at the end of the constructor, which already needs a seed to choose
    // the first ideas.
    m_seed = WeekendPlanner::firstSeed(now());
    QVBoxLayout* column = money_ui::scrollingPage(this, QStringLiteral("Weekend"), 10);
    // Reused for one card after another: each call of card() redirects it, so widgets must be
    // added before the next card is made.
    QVBoxLayout* rows = nullptr;

    // This weekend.
    column->addWidget(card(QStringLiteral("weekendSection"), &rows, QStringLiteral("This weekend")));
    auto* cityRow = new QHBoxLayout;
    m_city = new QLineEdit;
    m_city->setObjectName(QStringLiteral("cityField"));
    m_set = new QPushButton(QStringLiteral("Set"));
    m_set->setObjectName(QStringLiteral("setCityButton"));
    cityRow->addWidget(m_city, 1);
    cityRow->addWidget(m_set);
    rows->addLayout(cityRow);
    m_error = plainTextLabel({}, TextStyle::caption);
    m_error->setObjectName(QStringLiteral("weatherError"));
    colour(m_error, systemRed());
    rows->addWidget(m_error);
    // Stays empty here; refresh() clears it and fills it with one row per day that has a forecast.
    m_weatherRows = new QVBoxLayout;
    rows->addLayout(m_weatherRows);
    m_kids = new QCheckBox(QStringLiteral("Kid-friendly only"));
    m_kids->setObjectName(QStringLiteral("kidFriendlySwitch"));
    m_free = new QCheckBox(QStringLiteral("Free ideas only"));
    m_free->setObjectName(QStringLiteral("freeOnlySwitch"));
    rows->addWidget(m_kids);
    rows->addWidget(m_free);
    m_tight = plainTextLabel(QStringLiteral("Your budget is tight this month, so only free ideas are shown."),
                             TextStyle::caption);
    m_tight->setObjectName(QStringLiteral("tightBudgetNotice"));
    colour(m_tight, systemOrange());
    rows->addWidget(m_tight);
    column->addWidget(
        money_ui::captionLabel(QStringLiteral("Weather data by open-meteo.com. Only the city name is "
                                              "sent to look up the forecast.")));

    // Already on the calendar.
    m_calendar = card(QStringLiteral("calendarSection"), &rows, QStringLiteral("Already on the calendar"));
    m_calendarModel = new QStandardItemModel(this);
    m_calendarList = new QListView;
    m_calendarList->setObjectName(QStringLiteral("calendarItemsList"));
    m_calendarList->setModel(m_calendarModel);
    m_calendarList->setItemDelegate(new sources_ui::SourceRowDelegate(m_calendarList));
    m_calendarList->setFrameShape(QFrame::NoFrame);
    // The list is made as tall as its rows by fitHeight() and scrolls with the page, so it needs
    // no bar of its own.
    m_calendarList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows->addWidget(m_calendarList);
    column->addWidget(m_calendar);

    // Ideas.
    QWidget* ideas = card(QStringLiteral("ideasSection"), &rows, QStringLiteral("Ideas"));
    // A layout of its own for the ideas, so that refresh() can clear it without touching the
    // header or the shuffle button below.
    m_ideaRows = new QVBoxLayout;
    rows->addLayout(m_ideaRows);
    auto* shuffle =
        new QPushButton(symbolIcon(QStringLiteral("shuffle"), brandPrimary()), QStringLiteral("Shuffle Ideas"));
    shuffle->setObjectName(QStringLiteral("shuffleButton"));
    shuffle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    shuffle->setToolTip(QStringLiteral("Shuffle Ideas (Ctrl+R)"));
    rows->addWidget(shuffle, 0, Qt::AlignLeft);
    column->addWidget(ideas);
    column->addWidget(
        money_ui::captionLabel(QStringLiteral("Ideas you mark done aren't suggested again for three weeks.")));

    auto* shareButton = new QPushButton(symbolIcon(QStringLiteral("square.and.arrow.up"), brandPrimary()),
                                        QStringLiteral("Share with the household"));
    shareButton->setObjectName(QStringLiteral("shareButton"));
    column->addWidget(shareButton, 0, Qt::AlignLeft);
    column->addStretch();

    connect(m_city, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_set->setEnabled(!text.trimmed().isEmpty()); });
    // The field starts empty and textChanged hasn't fired yet, so the button's first state is set
    // by hand.
    m_set->setEnabled(false);
    connect(m_city, &QLineEdit::returnPressed, this, &WeekendPlannerView::lookUpCity);
    connect(m_set, &QPushButton::clicked, this, &WeekendPlannerView::lookUpCity);
    // Writes the switch to the store and records it. Undo can simply store the opposite value,
    // because the check in the next line makes sure the value really changed.
    connect(m_kids, &QCheckBox::toggled, this, [this](bool on) {
        // When the box already agrees with the store there is nothing to write, and no empty undo
        // step is recorded.
        if (!m_store || m_store->withKids() == on) return;
        m_store->setWithKids(on);
        recordStoreChange(
            this, QStringLiteral("Kid-friendly only"), *m_store, [on](WeekendStore& s) { s.setWithKids(!on); },
            [on](WeekendStore& s) { s.setWithKids(on); });
    });
    // Works like the switch above. It stores only the user's own choice; a tight budget restricts
    // the ideas without altering this value.
    connect(m_free, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_store || m_store->freeOnly() == on) return;
        m_store->setFreeOnly(on);
        recordStoreChange(
            this, QStringLiteral("Free ideas only"), *m_store, [on](WeekendStore& s) { s.setFreeOnly(!on); },
            [on](WeekendStore& s) { s.setFreeOnly(on); });
    });
    connect(shuffle, &QPushButton::clicked, this, &WeekendPlannerView::shuffle);
    connect(shareButton, &QPushButton::clicked, this, &WeekendPlannerView::share);
    // Undo and redo act on the store alone, and this connection is what brings their effect back
    // to the screen.
    connect(&store, &OrganizerStore::changed, this, &WeekendPlannerView::refresh);
    refresh();
}

QDateTime WeekendPlannerView::now() const {
    return m_sources.clock ? m_sources.clock() : QDateTime::currentDateTimeUtc();
}

QList<QDateTime> WeekendPlannerView::weekendDays() const { return WeekendEngine::weekendDays(now()); }

bool WeekendPlannerView::isBudgetTight() const {
    // One moment is used for the spending, the bills and the verdict, so they can't fall into
    // different months when the call happens around midnight at a month's end.
    const QDateTime moment = now();
    // A source that wasn't supplied counts as a default budget, no spending or no bills, so the
    // question can be answered with any of them left out.
    const MonthlyBudget plan = m_sources.budget ? m_sources.budget() : MonthlyBudget{};
    const QList<BudgetPlannerEngine::Spend> spending =
        m_sources.spending ? m_sources.spending(moment) : QList<BudgetPlannerEngine::Spend>();
    return WeekendPlanner::isBudgetTight(plan, spending, m_sources.billsDue ? m_sources.billsDue(moment) : 0, moment);
}

// Chooses the ideas afresh on each call, from the built-in ones plus the user's own. The seed
// changes only in shuffle(), so a refresh for some other reason doesn't ask for a different
// selection.
QList<WeekendEngine::Pick> WeekendPlannerView::picks() const {
    if (!m_store) return {};
    QList<WeekendIdea> ideas = WeekendEngine::builtInIdeas();
    ideas += m_store->customIdeas();
    const int chores = m_sources.chores ? WeekendPlanner::choresDueCount(m_sources.chores(), now()) : 0;
    // Either condition limits the choice to free ideas. With the switch off and a tight budget the
    // argument is true, although the box on screen stays unchecked.
    return WeekendEngine::picks(weekendDays(), m_store->weather(), ideas, m_store->freeOnly() || isBudgetTight(),
                                m_store->withKids(), m_store->recentDone(), chores, m_seed);
}

// Picks again with the current seed instead of remembering what was drawn.
QString WeekendPlannerView::shareText() const { return WeekendPlanner::shareText(picks()); }

void WeekendPlannerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // exchange() returns the old value and sets the flag. The first show gets false and goes on;
    // later shows, for example after the window was hidden, get true and stop, so the forecast is
    // requested once per view.
    if (std::exchange(m_refreshedForecast, true)) return;
    // The returned task isn't awaited: the coroutine carries on by itself and redraws the view
    // when the store is finished.
    refreshForecast(this, m_store);
}

void WeekendPlannerView::lookUpCity() {
    if (!m_store) return;
    lookUp(this, m_store, m_city->text());
    // Redraws right after the look-up has started, to show what the store holds at this point;
    // lookUp() redraws again when the answer is there.
    refresh();
}

void WeekendPlannerView::plan(const WeekendEngine::Pick& pick) {
    // A pick that was already planned in this view is ignored, so its reminder can't be added
    // twice.
    if (m_added.contains(pick.id())) return;
    if (m_sources.addReminder) m_sources.addReminder(this, WeekendPlanner::reminderFor(pick, now()));
    // Must come before refresh(), which uses this set to turn the pick's button into a disabled
    // "Planned".
    m_added.insert(pick.id());
    refresh();
}

void WeekendPlannerView::markDone(const WeekendEngine::Pick& pick) {
    if (!m_store) return;
    // A copy of all finished ideas, taken before the change. Restoring it whole also brings back
    // an earlier date of the same idea, which removing the title would lose.
    const std::map<QString, QDateTime> before = m_store->done();
    m_store->markDone(pick.idea.title);
    recordStoreChange(
        this, QStringLiteral("Mark Idea Done"), *m_store,
        [before](WeekendStore& s) {
            s.setDone(before);
            s.save();
        },
        [title = pick.idea.title](WeekendStore& s) { s.markDone(title); });
}

void WeekendPlannerView::shuffle() {
    // The seed is the only input that changes, so the new selection comes from the same ideas,
    // weather and switches.
    ++m_seed;
    refresh();
}

void WeekendPlannerView::share() {
    // The text is made when the dialog opens; a later shuffle doesn't alter what is being shared.
    auto* dialog = new ShareDialog({QStringLiteral("Weekend plan"), shareText(), {}}, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void WeekendPlannerView::refresh() {
    if (!m_store) return;
    const QDateTime moment = now();
    // The city found goes into the placeholder and not into the text, so a refresh never
    // overwrites what the user is typing.
    m_city->setPlaceholderText(m_store->place() ? m_store->place()->name
                                                : QStringLiteral("Your city, for the forecast"));
    m_error->setText(m_store->error().value_or(QString()));
    m_error->setVisible(m_store->error().has_value());
    // The rows are made anew each time, so the old ones have to go first or they would pile up
    // with every refresh.
    ts::design::clearLayout(m_weatherRows);
    const QList<QDateTime> days = weekendDays();
    for (const QDateTime& day : days) {
        const std::optional<DayWeather> forecast = WeekendPlanner::forecastFor(day, m_store->weather());
        // A day without a forecast gets no row, so before a city is set this part can be empty.
        if (!forecast) continue;
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("weatherRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        // The pattern gives the full name of the weekday.
        line->addWidget(new QLabel(ts::Formatters::withSkeleton(day, QStringLiteral("EEEE"))), 1);
        auto* value = new QLabel(WeekendPlanner::weatherValue(*forecast));
        value->setObjectName(QStringLiteral("weatherValue"));
        line->addWidget(value);
        m_weatherRows->addWidget(row);
    }
    {
        // The boxes are being matched to the store, which is no action of the user, so their
        // toggled handlers must not run. The extra scope lifts both blocks right after the two
        // calls.
        const QSignalBlocker kids(m_kids), free(m_free);
        m_kids->setChecked(m_store->withKids());
        m_free->setChecked(m_store->freeOnly());
    }
    // The notice explains a limit the user didn't set. With "Free ideas only" checked the limit is
    // their own choice, so the notice stays hidden even in a tight month.
    m_tight->setVisible(isBudgetTight() && !m_store->freeOnly());

    m_calendarModel->clear();
    const QList<SourceItem> upcoming =
        m_sources.upcomingEvents ? m_sources.upcomingEvents(moment) : QList<SourceItem>();
    for (const SourceItem& item : WeekendPlanner::calendarItems(upcoming, days))
        m_calendarModel->appendRow(sources_ui::sourceItemRowItem(item, SourceKind::calendar, moment));
    // Runs once the rows are in place, since the height is taken from them; the next line then
    // hides the whole card if there are none.
    money_ui::fitHeight(m_calendarList);
    m_calendar->setVisible(m_calendarModel->rowCount() > 0);

    ts::design::clearLayout(m_ideaRows);
    for (const WeekendEngine::Pick& pick : picks()) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("pick"));
        // Carries the pick's id on the widget, so a row can be matched to its pick from outside.
        row->setProperty("pickId", pick.id());
        auto* stack = new QVBoxLayout(row);
        stack->setContentsMargins(0, 4, 0, 4);
        stack->setSpacing(4);
        auto* titleLine = plainTextLabel(WeekendPlanner::rowTitle(pick), TextStyle::subheadline, QFont::DemiBold);
        titleLine->setObjectName(QStringLiteral("pickTitle"));
        stack->addWidget(titleLine);
        stack->addWidget(money_ui::captionLabel(WeekendPlanner::rowDetail(pick), QStringLiteral("pickDetail")));
        auto* buttons = new QHBoxLayout;
        // The rows are new on each refresh, so the planned state is taken from m_added, not from
        // the old button.
        const bool planned = m_added.contains(pick.id());
        auto* planButton = new QPushButton(planned ? QStringLiteral("Planned") : QStringLiteral("Plan It"));
        planButton->setObjectName(QStringLiteral("planButton"));
        planButton->setEnabled(!planned);
        auto* done = new QPushButton(QStringLiteral("We Did This"));
        done->setObjectName(QStringLiteral("doneButton"));
        // The pick is captured by value: the loop variable refers into a temporary list that is
        // gone by the time a button is clicked.
        connect(planButton, &QPushButton::clicked, this, [this, pick] { plan(pick); });
        connect(done, &QPushButton::clicked, this, [this, pick] { markDone(pick); });
        buttons->addWidget(planButton);
        buttons->addWidget(done);
        buttons->addStretch();
        stack->addLayout(buttons);
        m_ideaRows->addWidget(row);
    }
}
