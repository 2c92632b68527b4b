/*
 * Drives the travel hub, the new-trip form, the trip page and the navigation through their widgets
 * over a TravelAgent, then compares labels, models and hidden flags with the trips put in. Data
 * enters through addTrip or a clicked button and is read back from a view, often one that was open
 * before the change. Time comes from the fixture's clock, which stands still until a test moves
 * it, so dates and day counts are fixed numbers. Help requests finish asynchronously, so their
 * checks wait for the view to change state.
 */
#include "Tessaly/Design/Screens/AIResultSheet.h"
#include "Tessaly/Travel/Screens/TravelViews.h"
#include "tests/Travel/TravelFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTest>

using namespace travel_fixture;

namespace travel_views_tests {

// The agent is made after the fixture's set-up because makeAgent takes llm.get() once, at
// construction. The clock is read through a lambda instead, so a test can move it later and the
// agent sees the new time.
struct TravelViewsTest : TravelFixture {
    std::unique_ptr<TravelAgent> agent;
    void SetUp() override {
        TravelFixture::SetUp();
        clock = QDateTime(QDate(2026, 6, 10), QTime(10, 0), secretary_fixture::berlin());
        agent = makeAgent();
    }
    void TearDown() override {
        // Widgets left open may still refer to the agent, so they go before it; the agent goes
        // before the fixture whose store and engine it points to.
        for (QWidget* w : QApplication::topLevelWidgets()) delete w;
        agent.reset();
        TravelFixture::TearDown();
    }
    QDateTime now() const { return clock.toUTC(); }
    // Offsets are hours from the fixture's clock, negative for the past. With the clock at June
    // 10, 10:00, offsets of 36 and 72 give June 11, 22:00 to June 13, 10:00 in Berlin.
    Trip add(const QString& destination, qint64 startHours, qint64 endHours) {
        Trip t = makeTrip(destination, now().addSecs(startHours * 3600), now().addSecs(endHours * 3600));
        agent->addTrip(t);
        return t;
    }
    // Keeps the model's order, so a comparison checks the sorting as well as which trips are
    // there.
    static QStringList rows(const TripListModel* model) {
        QStringList out;
        for (const Trip& t : model->trips()) out << t.destination;
        return out;
    }
};

TEST_F(TravelViewsTest, HubShowsTheTripUnderWayThenUpcomingThenTheLatestFivePast) {
    {
        TravelHubView hub(*agent);
        EXPECT_FALSE(hub.emptyState()->isHidden());
        EXPECT_TRUE(hub.activeCard()->isHidden());
        EXPECT_TRUE(hub.upcomingCard()->isHidden());
        EXPECT_TRUE(hub.pastCard()->isHidden());
    }
    // Trip 0 ran from 40 to 38 days ago and trip 5 from 35 to 33 days ago, so a higher number
    // means a later trip.
    for (int i = 0; i < 6; ++i) add(QStringLiteral("Past %1").arg(i), -24 * (40 - i), -24 * (38 - i));
    {
        TravelHubView hub(*agent);
        EXPECT_TRUE(hub.emptyState()->isHidden());
        EXPECT_FALSE(hub.pastCard()->isHidden());
        EXPECT_TRUE(hub.upcomingCard()->isHidden());
        // Latest first and cut at five: Past 0, the oldest of the six, drops out.
        EXPECT_EQ(rows(hub.pastModel()), (QStringList{"Past 5", "Past 4", "Past 3", "Past 2", "Past 1"}));
    }
    // This hub is built before the trips below are added, so each check also proves that an open
    // hub follows the agent's changes.
    TravelHubView hub(*agent);
    Trip under = add(QStringLiteral("Rome"), -2, 48);
    // Only the active trip is left to come: the card shows its heading and no rows.
    EXPECT_FALSE(hub.upcomingCard()->isHidden());
    EXPECT_TRUE(hub.upcomingList()->isHidden());
    EXPECT_FALSE(hub.activeCard()->isHidden());
    EXPECT_EQ(hub.activeCardLines(), (QStringList{"Rome", "0 activities    0% packed"}));

    add(QStringLiteral("Later"), 36, 72);
    add(QStringLiteral("Also under way"), -1, 24);  // now first in the store: the active one
    EXPECT_EQ(hub.activeCardLines().first(), QStringLiteral("Also under way"));
    // Rome has started but is no longer the active trip, so it is listed here rather than lost;
    // the active trip itself is left out.
    EXPECT_EQ(rows(hub.upcomingModel()), (QStringList{"Rome", "Later"}));
    EXPECT_EQ(hub.upcomingModel()->index(1).data(TripListModel::DaysRole).toInt(), 1);
    // A trip that has already begun counts zero days, not a negative number.
    EXPECT_EQ(hub.upcomingModel()->index(0).data(TripListModel::DaysRole).toInt(), 0);
    EXPECT_EQ(hub.upcomingModel()->index(1).data(TripListModel::DateRangeRole).toString(),
              QStringLiteral("Jun 11, 2026 — Jun 13, 2026"));

    // Budget left: 100 against 120 of expenses; no budget, no figure.
    Trip over = makeTrip(QStringLiteral("Over budget"), now().addSecs(-60), now().addDays(1));
    over.budget = 100;
    for (double amount : {70.0, 50.0}) {
        TravelExpense e;
        e.amount = amount;
        over.expenses.append(e);
    }
    // One of two items is packed, which gives the 50% below.
    over.packingList = {PackingItem{QUuid::createUuid(), QStringLiteral("Hat"), PackingCategory::other, true, 1},
                        PackingItem{QUuid::createUuid(), QStringLiteral("Map"), PackingCategory::other, false, 1}};
    over.itinerary = {ItineraryItem{}};
    agent->addTrip(over);
    EXPECT_EQ(hub.activeCardLines().at(1), QStringLiteral("1 activities    50% packed    -$20.00 left"));

    hub.resize(560, 760);
    hub.show();
    ts::test::saveScreenshot(hub, QStringLiteral("travel-hub"));
    (void)under;
}

TEST_F(TravelViewsTest, NewTripReadsItsFieldsAndCreatesTheFirstTrip) {
    struct Budget {
        const char* text;
        double value;
    };
    // The whole text must be a plain number: a thousands separator, a currency sign or a space at
    // either end gives 0. A minus sign and an exponent are accepted. 1e400 is beyond the range of
    // a double and gives 0, as do inf and nan, so a budget is always finite.
    const Budget budgets[] = {{"1200.50", 1200.5}, {"", 0},    {"1,200", 0},  {"$5", 0},    {" 5", 0},  {"5 ", 0},
                              {"abc", 0},          {"-3", -3}, {"2e3", 2000}, {"1e400", 0}, {"inf", 0}, {"nan", 0}};
    for (const Budget& b : budgets) EXPECT_EQ(AddTripView::parseBudget(QString::fromUtf8(b.text)), b.value) << b.text;

    agent->addTrip(makeTrip(QStringLiteral("Already here"), now(), now().addDays(1)));
    AddTripView sheet(*agent);
    EXPECT_FALSE(sheet.createButton()->isEnabled());
    EXPECT_EQ(TripPurpose(sheet.purposePicker()->currentData().toInt()), TripPurpose::business);
    EXPECT_EQ(sheet.purposePicker()->count(), 7);
    EXPECT_EQ(sheet.purposePicker()->itemText(4), QStringLiteral("Family Visit"));
    // The end opens one week after the clock's day, June 10.
    EXPECT_EQ(sheet.endPicker()->date(), QDate(2026, 6, 17));

    // Values outside 1 to 20 are pulled to the nearer limit rather than refused.
    sheet.travelersStepper()->setValue(0);
    EXPECT_EQ(sheet.travelersStepper()->value(), 1);
    sheet.travelersStepper()->setValue(25);
    EXPECT_EQ(sheet.travelersStepper()->value(), 20);
    EXPECT_EQ(sheet.travelersLabel()->text(), QStringLiteral("Travelers: 20"));
    sheet.travelersStepper()->setValue(3);

    // The end offers no day before the start; an earlier start leaves the end alone.
    sheet.startPicker()->setDate(QDate(2026, 6, 20));
    // The end stood at June 17, before the new start, so it is carried along to June 20.
    EXPECT_EQ(sheet.endPicker()->date(), QDate(2026, 6, 20));
    sheet.endPicker()->setDate(QDate(2026, 6, 18));
    EXPECT_EQ(sheet.endPicker()->date(), QDate(2026, 6, 20));
    sheet.endPicker()->setDate(QDate(2026, 6, 24));
    sheet.startPicker()->setDate(QDate(2026, 6, 19));
    EXPECT_EQ(sheet.endPicker()->date(), QDate(2026, 6, 24));

    // Only an empty destination blocks creation. Two spaces are enough, and they reach the trip
    // untrimmed.
    QTest::keyClicks(sheet.destinationField(), QStringLiteral("  "));
    EXPECT_TRUE(sheet.createButton()->isEnabled());
    // Becomes a budget of 0 in the trip. An infinite value has no form in JSON, which matters for
    // the stored list read back below.
    sheet.budgetField()->setText(QStringLiteral("1e400"));
    sheet.notesField()->setPlainText(QStringLiteral("Aisle"));
    sheet.purposePicker()->setCurrentIndex(3);
    sheet.resize(460, 560);
    sheet.show();
    ts::test::saveScreenshot(sheet, QStringLiteral("travel-add-trip"));
    sheet.createButton()->click();

    ASSERT_EQ(agent->trips().size(), 2);
    const Trip& made = agent->trips().first();
    EXPECT_EQ(made.destination, QStringLiteral("  "));
    EXPECT_EQ(made.budget, 0.0);
    EXPECT_EQ(made.travelers, 3);
    EXPECT_EQ(made.purpose, TripPurpose::vacation);
    EXPECT_EQ(made.notes, QStringLiteral("Aisle"));
    // From the start of its first day to the end of its last, whenever the sheet opened.
    EXPECT_EQ(made.startDate, berlinTime(2026, 6, 19));
    // The last day is June 24, so the end is one millisecond before midnight of June 25 in Berlin.
    EXPECT_EQ(made.endDate, berlinTime(2026, 6, 25).addMSecs(-1));
    EXPECT_TRUE(made.itinerary.isEmpty() && made.packingList.isEmpty() && made.timezone.isEmpty());
    // Saved with its budget: the stored list reads back.
    EXPECT_EQ(ts::json::decode<QList<Trip>>(stored(TravelAgent::tripsKey))->size(), 2);

    AddTripView cancelled(*agent);
    cancelled.destinationField()->setText(QStringLiteral("Nowhere"));
    cancelled.cancelButton()->click();
    EXPECT_EQ(agent->trips().size(), 2);

    // A trip of today only, made at 10:00, is under way all day and past only after it.
    AddTripView today(*agent);
    today.destinationField()->setText(QStringLiteral("Day in Potsdam"));
    // Only the end is changed; the start keeps the day the form opened with.
    today.endPicker()->setDate(QDate(2026, 6, 10));
    today.createButton()->click();
    clock = QDateTime(QDate(2026, 6, 10), QTime(18, 0), secretary_fixture::berlin());
    ASSERT_TRUE(agent->activeTrip().has_value());
    EXPECT_EQ(agent->activeTrip()->destination, QStringLiteral("Day in Potsdam"));
    // Midnight is one millisecond after the trip's end, the first moment it counts as past.
    clock = QDateTime(QDate(2026, 6, 11), QTime(0, 0), secretary_fixture::berlin());
    EXPECT_EQ(agent->pastTrips().first().destination, QStringLiteral("Day in Potsdam"));
}

TEST_F(TravelViewsTest, TripPageShowsPackingAndExpensesAndAsksOneHelpAtATime) {
    // The trip has no budget, so the page hides the spent label even though there are expenses;
    // their total, 12.50 + 7.25 = 19.75, still shows on the expenses card.
    Trip trip = makeTrip(QStringLiteral("Kyoto"), berlinTime(2026, 7, 1, 9), berlinTime(2026, 7, 8, 9));
    trip.packingList = {
        PackingItem{QUuid::createUuid(), QStringLiteral("Rail pass"), PackingCategory::documents, false, 1},
        PackingItem{QUuid::createUuid(), QStringLiteral("Sandals"), PackingCategory::clothing, true, 1}};
    for (auto [title, amount] : {std::pair{"Taxi", 12.5}, std::pair{"Tea", 7.25}}) {
        TravelExpense e;
        e.title = QString::fromUtf8(title);
        e.amount = amount;
        e.category = TravelExpenseCategory::meals;
        trip.expenses.append(e);
    }
    agent->addTrip(trip);
    TripDetailView view(*agent, trip.id);
    EXPECT_TRUE(view.spentLabel()->isHidden());
    EXPECT_EQ(view.destinationLabel()->text(), QStringLiteral("Kyoto"));
    // The row style of dates.
    EXPECT_EQ(view.datesLabel()->text(), QStringLiteral("Jul 1, 2026 — Jul 8, 2026"));
    EXPECT_EQ(view.purposeLabel()->text(), QStringLiteral("Business"));
    EXPECT_EQ(view.expensesTotal()->text(), QStringLiteral("$19.75"));
    EXPECT_EQ(view.expenseModel()->index(0).data(TravelExpenseModel::AmountRole).toString(), QStringLiteral("$12.50"));
    EXPECT_EQ(view.expenseModel()->index(1).data(TravelExpenseModel::AmountRole).toString(), QStringLiteral("$7.25"));
    EXPECT_EQ(view.packingPercent()->text(), QStringLiteral("50%"));

    // Row 0 is the unpacked rail pass, so the share goes from one of two to two of two. The second
    // toggle takes it back, in the agent's stored trip as well as on the page.
    view.togglePacking(0);
    EXPECT_EQ(view.packingPercent()->text(), QStringLiteral("100%"));
    EXPECT_TRUE(view.packingModel()->index(0).data(PackingListModel::PackedRole).toBool());
    view.togglePacking(0);
    EXPECT_EQ(view.packingPercent()->text(), QStringLiteral("50%"));
    EXPECT_FALSE(agent->trips().first().packingList.first().isPacked);

    // A failure says why and frees the buttons; a second tap while one runs asks nothing.
    groq.setDefaultReply(FakeProviderServer::status(401));
    view.itineraryButton()->click();
    EXPECT_FALSE(view.tipsButton()->isEnabled());
    EXPECT_FALSE(view.busyBar()->isHidden());
    // click() does nothing on a disabled button, so no tips request may appear among those sent.
    view.tipsButton()->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return view.tipsButton()->isEnabled(); }));
    EXPECT_FALSE(view.errorLabel()->isHidden());
    EXPECT_FALSE(view.errorLabel()->text().isEmpty());
    EXPECT_TRUE(view.busyBar()->isHidden());
    EXPECT_FALSE(view.answerSheet());
    const qsizetype asked = groq.requests().size();
    // The number of requests is left open; what counts is that each carries the itinerary prompt
    // and none the tips prompt.
    for (qsizetype i = 0; i < asked; ++i) EXPECT_EQ(sent(i).first, TravelAgent::itinerarySystem);

    groq.setDefaultReply(FakeProviderServer::ok(QStringLiteral("Pack light.")));
    view.packingButton()->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return view.answerSheet() != nullptr; }));
    // The earlier failure's message is cleared once a new request succeeds.
    EXPECT_TRUE(view.errorLabel()->isHidden());
    auto* sheet = qobject_cast<AIResultSheet*>(view.answerSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("AI Packing List"));
    EXPECT_EQ(sheet->text(), QStringLiteral("Pack light."));
    sheet->close();

    view.resize(560, 820);
    view.show();
    ts::test::saveScreenshot(view, QStringLiteral("travel-trip-detail"));
}

TEST_F(TravelViewsTest, ANewTripShowsOnlyItsHeaderTheLinkAndTheHelp) {
    Trip trip = makeTrip(QStringLiteral("Bergen"), now().addDays(3), now().addDays(5));
    // With a budget set, the spent label appears and sets the expenses against it, here 250 of
    // 1,500. The packing card stays hidden because the list is empty.
    trip.budget = 1500;
    TravelExpense e;
    e.amount = 250;
    trip.expenses = {e};
    agent->addTrip(trip);
    TripDetailView view(*agent, trip.id);
    EXPECT_TRUE(view.packingCard()->isHidden());
    EXPECT_FALSE(view.expensesCard()->isHidden());
    EXPECT_EQ(view.spentLabel()->text(), QStringLiteral("$250.00 / $1,500.00"));

    Trip bare = makeTrip(QStringLiteral("Tromsø"), now().addDays(3), now().addDays(5));
    agent->addTrip(bare);
    TripDetailView fresh(*agent, bare.id);
    EXPECT_TRUE(fresh.packingCard()->isHidden());
    EXPECT_TRUE(fresh.expensesCard()->isHidden());
    EXPECT_TRUE(fresh.spentLabel()->isHidden());

    // Trip Prep opens what the factory makes, pushed in the travel window.
    TravelNavigation nav(*agent);
    nav.hub()->openTrip(bare.id);
    auto* page = qobject_cast<TripDetailView*>(nav.topScreen());
    ASSERT_TRUE(page);
    QString prepared;
    // The factory is static, so it applies to every trip page. The lambda refers to the local
    // string, so it is removed again right after the click, before that string goes out of scope.
    TripDetailView::setTripPrepFactory([&](const Trip& t) {
        prepared = t.destination;
        return new QLabel(QStringLiteral("prep"));
    });
    page->prepButton()->click();
    TripDetailView::setTripPrepFactory({});
    EXPECT_EQ(prepared, QStringLiteral("Tromsø"));
    ASSERT_TRUE(qobject_cast<QLabel*>(nav.topScreen()));
    // Two steps back: from the prep screen to the trip page, then to the hub.
    nav.back();
    nav.back();
    EXPECT_EQ(nav.topScreen(), nav.hub());
}

}  // namespace travel_views_tests
