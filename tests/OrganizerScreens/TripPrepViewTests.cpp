// The trip preparation screen over a trip held in memory.
#include "System/Preferences/Preferences.h"
#include "Tessaly/Organizer/BudgetPlannerEngine.h"
#include "Tessaly/Organizer/Screens/TripPrepView.h"
#include "tests/Organizer/OrganizerFixture.h"
#include "tests/Support/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace trip_prep_view_tests {

using organizer_fixture::local;

// Looks a widget up by object name and by type. A wrong name or type is reported through EXPECT,
// since ASSERT cannot be used in a function that returns a value; the null pointer then goes back
// to the caller.
template <typename W>
W* child(QWidget& parent, const char* name) {
    W* w = parent.findChild<W*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}

// Stands in for the rest of the application: the view's callbacks append to these lists, and the
// tasks it adds come back to it through the getter over the same `tasks`.
struct TripPrepViewTest : organizer_fixture::OrganizerFixture {
    QList<SecretaryTask> tasks;
    QList<OrganizerList> lists;
    QList<RenewalItem> renewals;
    // Each call makes a fresh id, so a test that stores the id in the preferences has to keep one
    // trip and build its views from that. Counting both ends, 3 to 10 May is eight days.
    TripPrep::Trip lisbon() const {
        TripPrep::Trip t;
        t.id = QUuid::createUuid();
        t.destination = QStringLiteral("Lisbon");
        t.startDate = local(2026, 5, 3, 8);
        t.endDate = local(2026, 5, 10, 20);
        return t;
    }
    // The callbacks capture the fixture and read its lists when they are called, so a view must
    // not outlive the test, and a change to a list is seen at the view's next read.
    std::unique_ptr<TripPrepView> makeView(TripPrep::Trip trip) {
        return std::make_unique<TripPrepView>(
            std::move(trip),
            TripPrepView::Sources{[this] { return renewals; },
                                  [this](const QWidget*, const QList<SecretaryTask>& added) { tasks += added; },
                                  [this](const QWidget*, const OrganizerList& list) { lists << list; }, clockUtc(),
                                  [this] { return tasks; }},
            preferences);
    }
    QString stored() const { return preferences.stringValue(TripPrepScreen::internationalKey, {}); }
};

TEST_F(TripPrepViewTest, TheInternationalSwitchKeepsEveryOtherTrip) {
    const TripPrep::Trip trip = lisbon();
    const QString id = TripPrepScreen::idText(trip.id);
    const QString other = TripPrepScreen::idText(QUuid::createUuid());
    // Each row gives the stored text, the switch as first shown, the position to put it in and the
    // ids expected afterwards. Stray commas count as no id: ",,other," with the trip turned on has
    // to end as the trip and the other one.
    const struct {
        QString before;
        bool shownOn;
        bool turnOn;
        QString after;
    } cases[] = {
        {QString(), false, true, id},
        {id, true, false, QString()},
        {other + u',' + id, true, false, other},
        {QStringLiteral(",,,"), false, false, QString()},
        {QStringLiteral(",,") + other + u',', false, true, QStringList{id, other}.join(u',')},
    };
    for (const auto& c : cases) {
        // Has to come before the view is made, because the switch is compared right after
        // construction.
        preferences.set(TripPrepScreen::internationalKey, c.before);
        auto view = makeView(trip);
        auto* toggle = child<QCheckBox>(*view, "internationalSwitch");
        EXPECT_EQ(toggle->isChecked(), c.shownOn) << c.before.toStdString();
        toggle->setChecked(c.turnOn);
        // QCheckBox sends no signal when its state stays the same, as in the ",,," row, which is
        // off and stays off. The direct call makes the view write there too, so the clean-up of
        // the stored text is checked in that row as well.
        if (toggle->isChecked() == c.shownOn) view->setInternational(c.turnOn);  // unchanged: write anyway
        EXPECT_EQ(TripPrepScreen::internationalIds(stored()), TripPrepScreen::internationalIds(c.after))
            << c.before.toStdString();
        // Looks at the raw text, because the comparison above sees only parsed ids and need not
        // notice leftover separators.
        EXPECT_FALSE(stored().startsWith(u',') || stored().endsWith(u',') || stored().contains(QStringLiteral(",,")));
    }
}

TEST_F(TripPrepViewTest, BudgetRowStepsAndAddAllToTasks) {
    // More than a month before departure, so no step is past yet and adding all of them gives one
    // task per step.
    clock = QDateTime(QDate(2026, 4, 1), QTime(10, 0), secretary_fixture::berlin());
    TripPrep::Trip trip = lisbon();
    {
        // This view is not shown, so isVisible() would be false whatever the row's own state;
        // isVisibleTo() asks whether the row would appear if the view did.
        auto view = makeView(trip);
        EXPECT_FALSE(child<QWidget>(*view, "dailyBudgetRow")->isVisibleTo(view.get()));
    }
    // 800 less the 100 spent leaves 700, which over the eight days from 3 to 10 May makes 87.50 a
    // day, the figure expected below.
    trip.budget = 800;
    trip.expenses = {{100}};
    preferences.set(TripPrepScreen::internationalKey, TripPrepScreen::idText(trip.id));
    auto view = makeView(trip);
    // isVisible() is true only for widgets whose window is shown.
    view->show();
    EXPECT_TRUE(child<QWidget>(*view, "dailyBudgetRow")->isVisible());
    EXPECT_EQ(child<QLabel>(*view, "dailyBudgetLeft")->text(), BudgetPlannerEngine::formatCurrency(700.0 / 8));
    // Without a passport in the renewals the passport step is critical: red, high priority.
    const QList<TripPrep::Step> steps = view->steps();
    ASSERT_FALSE(steps.isEmpty());
    ASSERT_TRUE(steps[0].critical);
    auto* list = child<QListView>(*view, "stepsList");
    EXPECT_EQ(list->model()->rowCount(), steps.size());
    // The role UserRole + 3 carries the name of the row's colour: "red" for the critical first
    // step, "primary" for the ordinary one after it.
    EXPECT_EQ(list->model()->index(0, 0).data(Qt::UserRole + 3).toString(), QStringLiteral("red"));
    EXPECT_EQ(list->model()->index(1, 0).data(Qt::UserRole + 3).toString(), QStringLiteral("primary"));

    auto* addAll = child<QPushButton>(*view, "addAllToTasksButton");
    EXPECT_EQ(addAll->text(), QStringLiteral("Add All to Tasks"));
    // The click is delivered synchronously, so the callback has filled `tasks` by the next line,
    // in the order of the steps.
    QTest::mouseClick(addAll, Qt::LeftButton);
    ASSERT_EQ(tasks.size(), steps.size());
    EXPECT_EQ(tasks[0].title, steps[0].title + QStringLiteral(" (Lisbon)"));
    // The priority follows the critical flag: high for the critical step, medium for the one after
    // it.
    EXPECT_EQ(tasks[0].priority, TaskPriority::high);
    EXPECT_EQ(tasks[1].priority, TaskPriority::medium);
    EXPECT_EQ(tasks[0].tags, QStringList{QStringLiteral("trip")});
    EXPECT_EQ(tasks[0].description, steps[0].detail);
    EXPECT_EQ(addAll->text(), QStringLiteral("Added to Tasks"));
    // Disabling the button keeps a second click from adding the same tasks twice.
    EXPECT_FALSE(addAll->isEnabled());
    // A new visit offers it again.
    auto again = makeView(trip);
    // The "added" state belongs to the view and not to the trip: `tasks` still holds the first
    // batch, yet the button is enabled in the new view.
    EXPECT_TRUE(child<QPushButton>(*again, "addAllToTasksButton")->isEnabled());

    QTest::mouseClick(child<QPushButton>(*view, "addChecklistButton"), Qt::LeftButton);
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0].name, QStringLiteral("Before a holiday (home)"));
    view->resize(480, 760);
    QCoreApplication::processEvents();  // the list lays its rows out from the event loop
    ts::test::saveScreenshot(*view, QStringLiteral("trip-prep"));
}

// A countdown step is checked only once it is done: a passport valid long enough, a
// packing list all packed, or the step's task completed; the rest show an empty circle.
TEST_F(TripPrepViewTest, OnlyTheStepsDoneAreChecked) {
    clock = QDateTime(QDate(2026, 4, 1), QTime(10, 0), secretary_fixture::berlin());
    TripPrep::Trip trip = lisbon();
    trip.packingList = {{true}, {true}};
    preferences.set(TripPrepScreen::internationalKey, TripPrepScreen::idText(trip.id));
    RenewalItem passport;
    passport.kind = RenewalKind::passport;
    // Years after the trip ends in May 2026, so the passport step counts as done without any task.
    passport.expires = local(2030, 1, 1, 12);
    renewals = {passport};
    auto view = makeView(trip);
    // Uses the screen's own button to create the tasks, so their titles have the form that the
    // view matches against its steps.
    QTest::mouseClick(child<QPushButton>(*view, "addAllToTasksButton"), Qt::LeftButton);
    // Matched by prefix, because the task title ends in the destination, as in "Buy travel
    // insurance (Lisbon)".
    for (SecretaryTask& t : tasks)
        if (t.title.startsWith(QStringLiteral("Buy travel insurance"))) t.isCompleted = true;
    // The tasks were changed behind the view's back; refresh() makes it read them again and redraw
    // the symbols.
    view->refresh();
    auto* list = child<QListView>(*view, "stepsList");
    QStringList checked, open;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const QString symbol = index.data(Qt::UserRole + 2).toString();
        (symbol == u"checkmark.circle.fill" ? checked : open) << index.data().toString();
        // Without this check a row with some third symbol would be counted among the open ones
        // unnoticed.
        EXPECT_TRUE(symbol == u"checkmark.circle.fill" || symbol == u"circle") << symbol.toStdString();
    }
    EXPECT_EQ(checked, (QStringList{QStringLiteral("Check passport validity"), QStringLiteral("Buy travel insurance"),
                                    QStringLiteral("Pack")}));
    // With the three checked rows this makes ten steps for an international trip.
    EXPECT_EQ(open.size(), 7);
    // One item left to pack: the packing step is open again.
    trip.packingList << TripPrep::PackingItem{false};
    // The view took its own copy of the trip, so the item just appended reaches only a newly made
    // view.
    auto partly = makeView(trip);
    auto* steps = child<QListView>(*partly, "stepsList");
    for (int row = 0; row < steps->model()->rowCount(); ++row)
        if (steps->model()->index(row, 0).data().toString() == u"Pack")
            EXPECT_EQ(steps->model()->index(row, 0).data(Qt::UserRole + 2).toString(), QStringLiteral("circle"));
    view->resize(480, 760);
    QCoreApplication::processEvents();  // the list lays its rows out from the event loop
    ts::test::saveScreenshot(*view, QStringLiteral("trip-prep-done-steps"));
}

TEST_F(TripPrepViewTest, StepsOfAnEarlierDayAreSkippedAndTodaysKept) {
    // The third day of the trip, so the steps meant for the time before departure are already
    // past.
    clock = QDateTime(QDate(2026, 5, 5), QTime(10, 0), secretary_fixture::berlin());
    const TripPrep::Trip trip = lisbon();  // began on the 3rd
    const QList<TripPrep::Step> steps = makeView(trip)->steps();
    const QList<SecretaryTask> made = TripPrepScreen::tasksFor(steps, trip.destination, clock.toUTC());
    int earlier = 0;
    // Counts the steps due before today's midnight; a comparison that holds adds 1.
    for (const TripPrep::Step& s : steps) earlier += s.due < local(2026, 5, 5);
    // Guards the next check, which would prove nothing about skipping if no step were past.
    ASSERT_GT(earlier, 0);
    EXPECT_EQ(made.size(), steps.size() - earlier);
    for (const SecretaryTask& t : made) EXPECT_GE(*t.dueDate, local(2026, 5, 5));
    // A step due earlier today is kept.
    const TripPrep::Step today{QStringLiteral("Pack"), {}, local(2026, 5, 5, 0, 0), false};
    // The step is due at 00:00 and the clock says 10:00, so the cut-off is the start of the day
    // and not the present moment.
    EXPECT_EQ(TripPrepScreen::tasksFor({today}, trip.destination, clock.toUTC()).size(), 1);
}

TEST_F(TripPrepViewTest, TheItineraryText) {
    TripPrep::Trip trip = lisbon();
    // Without flights or itinerary items the text ends after the dates, with no empty heading.
    EXPECT_EQ(TripPrepScreen::itineraryText(trip), QStringLiteral("Lisbon\nMay 3, 2026 – May 10, 2026"));
    trip.flightInfo = QStringLiteral("08:15 departure");
    // Given out of order on purpose: Wednesday's dinner stands before Tuesday's tour, and the text
    // has to sort them by time. Dinner's empty last field must also leave no dangling dash.
    trip.itinerary = {{local(2026, 5, 6, 19), QStringLiteral("Dinner"), QString()},
                      {local(2026, 5, 5, 9, 30), QStringLiteral("Walking tour"), QStringLiteral("Alfama")}};
    EXPECT_EQ(TripPrepScreen::itineraryText(trip),
              // ICU puts a narrow no-break space before the day period.
              QStringLiteral("Lisbon\nMay 3, 2026 \u2013 May 10, 2026\nFlights: 08:15 departure\n"
                             "\u2022 Tue 9:30\u202fAM Walking tour \u2014 Alfama\n\u2022 Wed 7:00\u202fPM Dinner"));
}

}  // namespace trip_prep_view_tests
