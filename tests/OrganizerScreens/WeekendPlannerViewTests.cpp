// The weekend planner over a weekend store that talks to a weather server on 127.0.0.1.
#include "Tessaly/Organizer/ChoreStore.h"
#include "Tessaly/Organizer/Screens/WeekendPlannerView.h"
#include "Tessaly/Organizer/WeekendStore.h"
#include "Tessaly/Secretary/Screens/SecretaryChanges.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/Organizer/OrganizerFixture.h"
#include "tests/Organizer/WeatherServer.h"
#include "tests/Support/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace weekend_view_tests {

using organizer_fixture::local;
using weather_server::WeatherServer;

// Finds a widget by object name and type; a miss is recorded as a failure and null is returned, so
// callers that dereference the result rely on the name being right.
template <typename W>
W* child(QWidget& parent, const char* name) {
    W* w = parent.findChild<W*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}

// Moves the date to the start of its day, which is how the forecast days are given throughout
// these tests. The fixed 8 does not appear in the expected rows, so only the code, the upper
// temperature and the rain chance vary.
DayWeather day(const QDateTime& date, int code = 0, double tMax = 20, int rain = 10) {
    return DayWeather{ts::Calendar::startOfDay(date), code, tMax, 8, rain};
}

// Sits in the savings bucket, so the planned amount is money set aside, which the tight budget
// test relies on.
BudgetLine savingsLine(double planned) {
    BudgetLine line;
    line.name = QStringLiteral("Savings");
    line.bucket = BudgetBucket::savings;
    line.planned = planned;
    return line;
}

// Joins a real weekend store and a real secretary to a local weather server. Members are destroyed
// in reverse order, so the weekend store goes before the server it talks to, and both go before
// the base fixture's `store`.
struct WeekendPlannerTest : organizer_fixture::OrganizerFixture {
    WeatherServer server;
    std::unique_ptr<WeekendStore> weekend;
    std::unique_ptr<SecretaryManager> secretary;
    MonthlyBudget budget;
    QList<BudgetPlannerEngine::Spend> spending;
    // The base is set up first because the objects made here use its store and clock. Clearing the
    // budget lines leaves a test with just the lines it adds itself.
    void SetUp() override {
        OrganizerFixture::SetUp();
        budget.lines.clear();
        // Both endpoints share one server; the city search and the forecast are told apart by
        // their paths, "/v1/search" and "/v1/forecast".
        weekend = std::make_unique<WeekendStore>(&store, false, clockUtc(),
                                                 WeekendStore::Endpoints{server.base(), server.base()});
        secretary = std::make_unique<SecretaryManager>(store, clockUtc());
    }
    // The sources are positional, so their order matters. The lambdas read `budget` and `spending`
    // from the fixture when called, while all views made here share one weekend store, so what one
    // view saves there carries over to the next.
    std::unique_ptr<WeekendPlannerView> makeView() {
        return std::make_unique<WeekendPlannerView>(
            *weekend,
            WeekendPlannerView::Sources{[this] { return budget; }, [this](const QDateTime&) { return spending; },
                                        [](const QDateTime&) { return 0.0; }, [] { return QList<Chore>(); },
                                        [](const QDateTime&) { return QList<SourceItem>(); },
                                        [this](const QWidget* from, const SecretaryReminder& r) {
                                            // Goes through the real secretary, so a test can check
                                            // both the stored reminder and what is left pending
                                            // for it.
                                            secretary::addReminder(from, *secretary, r);
                                        },
                                        clockUtc()});
    }
    // The value labels share one object name, so the result has one entry for each row shown.
    static QStringList weatherRows(QWidget& view) {
        QStringList out;
        for (QLabel* label : view.findChildren<QLabel*>(QStringLiteral("weatherValue"))) out << label->text();
        return out;
    }
    static QStringList pickTitles(QWidget& view) {
        QStringList out;
        for (QLabel* label : view.findChildren<QLabel*>(QStringLiteral("pickTitle"))) out << label->text();
        return out;
    }
};

TEST_F(WeekendPlannerTest, WeatherRowsForTheWeekendDaysThatHaveAForecast) {
    // Each row gives the present time, the stored forecast and the rows expected. On Sunday 12 May
    // the entry for the 11th is left out and 9.6 is shown as 10°. A rain chance of 0 is printed as
    // "0% rain", while an absent one drops that part altogether.
    const struct {
        QDateTime now;
        // May hold days outside the weekend, such as Friday 10 May in the Saturday case, which
        // must not turn into rows.
        QList<DayWeather> forecast;
        QStringList rows;
    } cases[] = {
        // Monday: the coming Saturday and Sunday.
        {local(2024, 5, 6, 10),
         {day(local(2024, 5, 11)), day(local(2024, 5, 12), 61, 14, 80)},
         {QStringLiteral("Clear, 20° · 10% rain"), QStringLiteral("Rain, 14° · 80% rain")}},
        // Saturday: today and tomorrow; a forecast for Saturday only gives one row.
        {local(2024, 5, 11, 9),
         {day(local(2024, 5, 10)), day(local(2024, 5, 11))},
         {QStringLiteral("Clear, 20° · 10% rain")}},
        // Sunday: that day only.
        {local(2024, 5, 12, 9),
         {day(local(2024, 5, 11), 3), day(local(2024, 5, 12), 45, 9.6, 0)},
         {QStringLiteral("Fog, 10° · 0% rain")}},
        // What the forecast does not say is not shown.
        {local(2024, 5, 6, 10),
         {DayWeather{ts::Calendar::startOfDay(local(2024, 5, 11))},
          DayWeather{ts::Calendar::startOfDay(local(2024, 5, 12)), 61, 14, std::nullopt, std::nullopt}},
         {QStringLiteral("No forecast"), QStringLiteral("Rain, 14°")}},
    };
    for (const auto& c : cases) {
        // Set before the view is made, because which days count as the weekend depends on the
        // present time.
        clock = c.now.toTimeZone(secretary_fixture::berlin());
        ASSERT_TRUE(weekend->setWeather(c.forecast));
        auto view = makeView();
        EXPECT_EQ(weatherRows(*view), c.rows) << c.now.toString().toStdString();
        // Matters most on a Sunday, when the Saturday of the same weekend is already over and must
        // get no ideas.
        for (const WeekendEngine::Pick& pick : view->picks()) EXPECT_GE(pick.day, ts::Calendar::startOfDay(c.now));
    }
}

TEST_F(WeekendPlannerTest, ATightBudgetLimitsTheIdeasToFreeOnes) {
    clock = QDateTime(QDate(2024, 6, 1), QTime(9, 0), secretary_fixture::berlin());  // a 30-day month
    budget.method = BudgetMethod::zeroBased;
    budget.lines = {savingsLine(600)};
    // With the planned 600 of savings taken off, an income of 3000 leaves 2400, or 80 a day over
    // 30 days, and 1000 leaves 400, about 13 a day; only the second is tight. With no income
    // entered there is nothing to judge by, so even 50000 spent does not count as tight.
    const struct {
        double income;
        double spent;
        bool tight;
    } cases[] = {{3000, 0, false}, {1000, 0, true}, {0, 50000, false}};
    for (const auto& c : cases) {
        budget.income = c.income;
        spending = {{QStringLiteral("Car"), c.spent, clock.toUTC()}};
        // The choice is kept in the store shared by all cases, and the tight case below turns it
        // on, so it is reset before each view.
        weekend->setFreeOnly(false);
        auto view = makeView();
        // The notice can only report itself visible once its window is shown.
        view->show();
        EXPECT_EQ(view->isBudgetTight(), c.tight) << c.income;
        EXPECT_EQ(child<QLabel>(*view, "tightBudgetNotice")->isVisible(), c.tight) << c.income;
        if (!c.tight) continue;
        const QList<WeekendEngine::Pick> picks = view->picks();
        // An empty list would let the loop below pass without checking a single idea.
        ASSERT_FALSE(picks.isEmpty());
        for (const WeekendEngine::Pick& pick : picks)
            EXPECT_EQ(pick.idea.cost, WeekendCost::free) << pick.idea.title.toStdString();
        // click() acts like the user and so reaches the store. Once free ideas are the user's own
        // choice the notice has nothing left to explain and goes away, while the picks stay the
        // same, because the tight budget had already limited them to free ones.
        child<QCheckBox>(*view, "freeOnlySwitch")->click();
        EXPECT_TRUE(weekend->freeOnly());
        EXPECT_FALSE(child<QLabel>(*view, "tightBudgetNotice")->isVisible());
        EXPECT_EQ(view->picks(), picks);
    }
}

TEST_F(WeekendPlannerTest, PlanItDoneShuffleAndShare) {
    clock = QDateTime(QDate(2024, 5, 6), QTime(10, 0), secretary_fixture::berlin());
    const QDateTime saturday = local(2024, 5, 11);
    // Plan times by part.
    for (const auto& [part, hour] :
         {std::pair{"Morning", 10}, std::pair{"Afternoon", 14}, std::pair{"Later", 18}, std::pair{"Evening", 18}}) {
        // The idea itself does not matter here: the hour comes from the part of the day, with
        // "Later" and "Evening" both at 18, and the date from the pick's day.
        const WeekendEngine::Pick pick{saturday, QString::fromLatin1(part), WeekendEngine::builtInIdeas()[2], {}};
        EXPECT_EQ(WeekendPlanner::planTime(pick), local(2024, 5, 11, hour)) << part;
    }
    auto view = makeView();
    view->show();
    const QList<WeekendEngine::Pick> first = view->picks();
    ASSERT_FALSE(first.isEmpty());
    QList<QPushButton*> plans = view->findChildren<QPushButton*>(QStringLiteral("planButton"));
    // One button per pick, in the same order, is what allows plans[0] to be paired with first[0]
    // below.
    ASSERT_EQ(plans.size(), first.size());
    QTest::mouseClick(plans[0], Qt::LeftButton);
    ASSERT_EQ(secretary->reminders().size(), 1);
    EXPECT_EQ(secretary->reminders()[0].title, first[0].idea.title);
    EXPECT_EQ(secretary->reminders()[0].reminderDate, WeekendPlanner::planTime(first[0]));
    EXPECT_EQ(pendingIdentifiers().size(), 1);
    // Planning rebuilds the rows, and widgets given up with deleteLater() stay children until
    // their deletion event is handled. Sending those events now keeps the next search from finding
    // the old buttons.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Searched again because the earlier pointers may belong to rows that are gone.
    plans = view->findChildren<QPushButton*>(QStringLiteral("planButton"));
    EXPECT_EQ(plans[0]->text(), QStringLiteral("Planned"));
    EXPECT_FALSE(plans[0]->isEnabled());

    // We Did This: gone from every slot for exactly 21 days.
    const QString title = first[0].idea.title;
    QTest::mouseClick(view->findChildren<QPushButton*>(QStringLiteral("doneButton"))[0], Qt::LeftButton);
    for (const WeekendEngine::Pick& pick : view->picks()) EXPECT_NE(pick.idea.title, title);
    // One second short of the period the idea is still held back; one second later, at exactly
    // recentSeconds, it is free again. The limit itself is therefore already outside.
    clock = clock.addSecs(WeekendStore::recentSeconds - 1);
    EXPECT_TRUE(weekend->recentDone().contains(title));
    clock = clock.addSecs(1);
    EXPECT_FALSE(weekend->recentDone().contains(title));
    // Puts the clock and the done marks back, so that the shuffle starts from the original Monday
    // with no idea held back.
    clock = QDateTime(QDate(2024, 5, 6), QTime(10, 0), secretary_fixture::berlin());
    weekend->setDone({});

    // Shuffle: the next seed's set, the same again for a new visit.
    const int seed = view->seed();
    // Taken after the reset and before the click; it serves as the reference both for the shuffled
    // set and for the new visit.
    const QList<WeekendEngine::Pick> before = view->picks();
    QTest::mouseClick(child<QPushButton>(*view, "shuffleButton"), Qt::LeftButton);
    EXPECT_EQ(view->seed(), seed + 1);
    EXPECT_NE(view->picks(), before);
    // The seed lives in the view and not in the store, so a new view starts again from the first
    // set.
    EXPECT_EQ(makeView()->picks(), before);

    // Built by hand, so the expected texts do not depend on the seed or the weather.
    const QList<WeekendEngine::Pick> two{{saturday, QStringLiteral("Afternoon"), WeekendEngine::builtInIdeas()[2], {}},
                                         {saturday, QStringLiteral("Later"), WeekendEngine::builtInIdeas()[14], {}}};
    EXPECT_EQ(WeekendPlanner::shareText(two),
              QStringLiteral("Weekend plan\nSat Afternoon: Bike ride\nSat Later: Board games or puzzle"));
    // With no picks only the heading remains, without a line break after it.
    EXPECT_EQ(WeekendPlanner::shareText({}), QStringLiteral("Weekend plan"));
    // The row title puts the part in lower case, unlike the shared text, which keeps "Afternoon".
    EXPECT_EQ(WeekendPlanner::rowTitle(two[0]), QStringLiteral("Sat afternoon: Bike ride"));
}

TEST_F(WeekendPlannerTest, LookUpsAgainstTheLoopbackWeatherServer) {
    const QByteArray berlin =
        R"({"results":[{"name":"Berlin","country":"Germany","latitude":52.52,"longitude":13.41}]})";
    // As the service writes it: its units, and nulls where it knows nothing.
    const QByteArray forecast = R"({"latitude":52.52,"longitude":13.419998,"timezone":"Europe/Berlin",
        "daily_units":{"time":"iso8601","weather_code":"wmo code","temperature_2m_max":"°C",
        "temperature_2m_min":"°C","precipitation_probability_max":"%"},
        "daily":{"time":["2024-05-11","2024-05-12"],"weather_code":[0,null],"temperature_2m_max":[20,null],
        "temperature_2m_min":[10,null],"precipitation_probability_max":[0,null]}})";
    auto view = makeView();
    view->show();
    auto* city = child<QLineEdit>(*view, "cityField");
    auto* set = child<QPushButton>(*view, "setCityButton");
    EXPECT_EQ(city->placeholderText(), QStringLiteral("Your city, for the forecast"));

    // A successful reply with an empty result list means that the city is unknown, which gets a
    // different message from a server that cannot be reached.
    server.replies["/v1/search"] = {200, R"({"results":[]})"};
    city->setText(QStringLiteral("Atlantis"));
    QTest::mouseClick(set, Qt::LeftButton);
    // The reply arrives through the event loop, so the error has to be waited for and cannot be
    // read right after the click.
    ASSERT_TRUE(ts::test::waitUntil([&] { return weekend->error().has_value(); }));
    EXPECT_EQ(child<QLabel>(*view, "weatherError")->text(), QString::fromUtf8("Couldn't find “Atlantis”."));
    EXPECT_TRUE(child<QLabel>(*view, "weatherError")->isVisible());

    // Spaces only: "Set" is off, Return clears the error and asks nothing.
    const int requests = server.targets.size();
    city->setText(QStringLiteral("   "));
    EXPECT_FALSE(set->isEnabled());
    // Return reaches the look-up without the button, so the blank text has to be handled there as
    // well as by disabling "Set".
    QTest::keyClick(city, Qt::Key_Return);
    EXPECT_FALSE(child<QLabel>(*view, "weatherError")->isVisible());
    // An unchanged count of requests shows that the blank text was never sent.
    EXPECT_EQ(server.targets.size(), requests);

    // Both replies have to be in place before Return is pressed, as the found city leads straight
    // on to the forecast request.
    server.replies["/v1/search"] = {200, berlin};
    server.replies["/v1/forecast"] = {200, forecast};
    city->setText(QStringLiteral("Berlin"));
    QTest::keyClick(city, Qt::Key_Return);
    // The day full of nulls still counts: it is kept as a day with nothing known, which makes two
    // entries.
    ASSERT_TRUE(ts::test::waitUntil([&] { return weekend->weather().size() == 2; }));
    // The hint shows the name as the service gave it, with the country, while the field keeps what
    // was typed.
    EXPECT_EQ(city->placeholderText(), QStringLiteral("Berlin, Germany"));
    EXPECT_EQ(city->text(), QStringLiteral("Berlin"));
    EXPECT_EQ(weatherRows(*view), (QStringList{QStringLiteral("Clear, 20° · 0% rain"), QStringLiteral("No forecast")}));
    // Collects the afternoon reasons of both days: the known clear day suggests going out, and the
    // day without data falls back to an indoor plan instead of being taken for good weather.
    QStringList reasons;
    for (const WeekendEngine::Pick& pick : view->picks())
        if (pick.part == u"Afternoon") reasons << pick.reason;
    EXPECT_EQ(reasons, (QStringList{QStringLiteral("Clear, 20° — good for being outside"),
                                    QStringLiteral("No forecast — an indoor plan")}));
    view->resize(460, 900);
    ts::test::saveScreenshot(*view, QStringLiteral("weekend-planner"));

    // Unreachable, and a look-up that outlives its screen.
    WeekendStore offline(nullptr, false, clockUtc(),
                         WeekendStore::Endpoints{weather_server::closedBase(), weather_server::closedBase()});
    // All sources are left empty here, so the view has to come up without any of the callbacks.
    auto gone = std::make_unique<WeekendPlannerView>(offline, WeekendPlannerView::Sources{});
    child<QLineEdit>(*gone, "cityField")->setText(QStringLiteral("Oslo"));
    // Starts the request, and the view is destroyed before an answer is in. The outcome therefore
    // has to reach the store without touching the screen that asked.
    gone->lookUpCity();
    gone.reset();
    ASSERT_TRUE(ts::test::waitUntil([&] { return offline.error().has_value(); }));
    EXPECT_EQ(*offline.error(), WeekendStore::unreachableMessage);
}

}  // namespace weekend_view_tests

namespace weekend_view_tests {

TEST_F(WeekendPlannerTest, CalendarItemsOnTheWeekendAndDueChoresFeedThePlan) {
    clock = QDateTime(QDate(2024, 5, 6), QTime(10, 0), secretary_fixture::berlin());
    // The id doubles as the title, so the rows can be recognised by their text.
    const auto item = [](const QString& id, const QDateTime& date) {
        SourceItem i;
        i.id = id;
        i.title = id;
        i.date = date;
        return i;
    };
    // Tuesday the 7th lies outside the coming weekend. The source hands over all three items
    // whatever date it is asked for, so leaving that one out is up to the view.
    const QList<SourceItem> upcoming{item(QStringLiteral("Tuesday practice"), local(2024, 5, 7, 17)),
                                     item(QStringLiteral("Saturday match"), local(2024, 5, 11, 10)),
                                     item(QStringLiteral("Sunday brunch"), local(2024, 5, 12, 11))};
    // Only the title is set; with no record of having been done, the chore counts as due.
    Chore chore;
    chore.title = QStringLiteral("Hoover");
    // Built directly instead of through makeView(), to supply a chore and calendar items. Both are
    // captured by value, and the callback for reminders stays empty because nothing is planned
    // here.
    WeekendPlannerView view(
        *weekend, WeekendPlannerView::Sources{[this] { return budget; },
                                              [](const QDateTime&) { return QList<BudgetPlannerEngine::Spend>(); },
                                              [](const QDateTime&) { return 0.0; },
                                              [chore] { return QList<Chore>{chore}; },
                                              [upcoming](const QDateTime&) { return upcoming; },
                                              {},
                                              clockUtc()});
    view.show();
    auto* list = child<QListView>(view, "calendarItemsList");
    // Stops the test here if the count is wrong, because the first row is read next.
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("Saturday match"));
    EXPECT_TRUE(child<QWidget>(view, "calendarSection")->isVisible());
    // A chore never done is due: the first day starts with an errand.
    const QList<WeekendEngine::Pick> picks = view.picks();
    ASSERT_FALSE(picks.isEmpty());
    EXPECT_EQ(picks[0].part, QStringLiteral("Morning"));
    // One due chore is enough to turn the first morning into an errand, and the reason gives the
    // number of chores.
    EXPECT_EQ(picks[0].reason, QStringLiteral("1 chore due — get them done early"));
}

}  // namespace weekend_view_tests
