// A month of records, read back from the screens' labels: a figure that two screens show
// reads the same on both, and figures that only sound alike say what they count.
#include "System/Foundation/Calendar.h"
#include "Tessaly/Connections/Screens/MoneyOverviewView.h"
#include "Tessaly/Documents/BudgetTrackerViews.h"
#include "Tessaly/Documents/Screens/BudgetTrackerViews.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/LifeAreas.h"
#include "Tessaly/Life/LifeDaily.h"
#include "Tessaly/Life/LifeSnapshot.h"
#include "Tessaly/Life/Screens/LifeAdminViews.h"
#include "Tessaly/Life/Screens/LifeScreenParts.h"
#include "Tessaly/Life/Screens/WellnessViews.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/App/WindowFixture.h"
#include "tests/Design/StoreFixture.h"
#include "tests/Support/SecretaryRecordBuilders.h"
#include "tests/Support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString labelText(const QWidget& screen, const char* name) {
    const auto* label = screen.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// The first decimal number in a text ("7.2h", "7.2 h sleep", "Avg: 5.3 glasses").
double firstNumber(const QString& text) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("[0-9]+(\\.[0-9]+)?")).match(text);
    return m.hasMatch() ? m.captured().toDouble() : -1;
}

struct Month {
    design_test::ProtectedStore s;
    // Mid-month at midday, so that no zone moves a record into another month or day.
    QDateTime now = QDateTime(QDate(2027, 1, 15), QTime(12, 0), Qt::UTC);
    std::function<QDateTime()> clock = [this] { return now; };
    ExpenseTracker expenses{s.store, clock};
    BudgetManager budgets{s.store, false, clock};
    LifeAdminAgent admin{s.store, clock};
    HealthWellnessAgent wellness{s.store, s.preferences, clock};

    Month() {
        ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
        const auto day = [this](int back, int hour) { return now.addDays(-back).addSecs((hour - 12) * 3600); };
        QList<Expense> spent;
        for (const auto& [amount, back] : {std::pair{40.5, 1}, std::pair{30.2, 4}, std::pair{16.25, 9}}) {
            Expense e;
            e.id = QUuid::createUuid();
            e.title = QStringLiteral("Lunch");
            e.amount = amount;
            e.date = day(back, 12);
            spent << e;
        }
        Expense december;
        december.id = QUuid::createUuid();
        december.amount = 500;
        december.date = day(30, 12);
        expenses.setExpenses(spent + QList<Expense>{december});

        // The work budget of the month: its items record nothing spent yet.
        BudgetPlan plan;
        plan.id = QUuid::createUuid();
        plan.name = QStringLiteral("Q1 team");
        plan.month = 1;
        plan.year = 2027;
        plan.totalBudget = 1321.45;
        BudgetItem travel;
        travel.id = QUuid::createUuid();
        travel.name = QStringLiteral("Travel");
        travel.plannedAmount = 600;
        plan.items = {travel};
        budgets.setPlans({plan});

        Subscription weekly;
        weekly.name = QStringLiteral("Veg box");
        weekly.amount = 10;
        weekly.billingCycle = SubscriptionCycle::weekly;
        Subscription monthly;
        monthly.name = QStringLiteral("Streamly");
        monthly.amount = 9.99;
        admin.setSubscriptions({weekly, monthly});

        // A month of water and nights; on one day a nap besides the night. Nothing yet today.
        QList<WaterLog> water;
        QList<SleepLog> sleep;
        for (int back = 1; back <= 30; ++back) {
            water << WaterLog{QUuid::createUuid(), back % 2 ? 5.0 : 6.0, day(back, 10)};
            SleepLog night;
            night.wakeTime = day(back, 7);
            night.duration = back % 3 ? 7.5 : 6.5;
            night.bedtime = night.wakeTime.addSecs(qint64(-night.duration * 3600));
            sleep << night;
        }
        SleepLog nap;
        nap.wakeTime = day(2, 15);
        nap.duration = 1;
        nap.bedtime = nap.wakeTime.addSecs(-3600);
        sleep << nap;
        wellness.setWaterLogs(water);
        wellness.setSleepLogs(sleep);
    }
    ~Month() { ts::Calendar::setDefaultLocale(QString()); }

    MoneyOverviewView::Stores finance() {
        MoneyOverviewView::Stores stores;
        stores.expenses = &expenses;
        stores.admin = &admin;
        // As the application hands the work budget plans to the finance view.
        stores.readers.budgetPlans = [this] {
            QList<workspace::BudgetPlan> plans;
            for (const BudgetPlan& p : budgets.plans()) {
                workspace::BudgetPlan plan{p.month, p.year, p.totalBudget, {}};
                for (const BudgetItem& i : p.items) plan.items.append(workspace::BudgetItem{i.actualAmount});
                plans << plan;
            }
            return plans;
        };
        stores.preferences = &s.preferences;
        stores.clock = clock;
        return stores;
    }
};

}  // namespace

TEST(FiguresAgree, MoneyReadsTheSameOnFinanceBudgetsAndBills) {
    Month m;
    MoneyOverviewView finance(m.finance());
    BudgetTrackerHubView::Services services;
    services.manager = &m.budgets;
    services.expenses = &m.expenses;
    BudgetTrackerHubView tracker(services);
    LifeAdminHubView bills(m.admin, m.clock);

    // This month's spending: one sum on both screens.
    EXPECT_EQ(labelText(finance, "tile.spent.value"), QStringLiteral("$86.95"));
    EXPECT_EQ(labelText(tracker, "monthTotal"), labelText(finance, "tile.spent.value"));

    // The work budget: Finance counts the month's spending against it, the tracker what its
    // items record; each label says which, and Finance names the tracker's figure too.
    EXPECT_EQ(labelText(finance, "budgetText"), QStringLiteral("Work budget: $86.95 of $1,321.45"));
    EXPECT_EQ(labelText(tracker, "spentText"), QStringLiteral("$0.00 / $1,321.45"));
    EXPECT_TRUE(labelText(finance, "budgetBasis").endsWith(QStringLiteral("record $0.00")))
        << labelText(finance, "budgetBasis").toStdString();
    EXPECT_EQ(labelText(tracker, "totalBudget"), QStringLiteral("$1,321.45"));

    // A weekly subscription is 52/12 of it a month on both screens: 43.33 + 9.99.
    EXPECT_EQ(labelText(finance, "tile.subscriptions.value"), QStringLiteral("$53.32"));
    const QWidget* subs = bills.findChild<QWidget*>(QStringLiteral("stat.subscriptions"));
    ASSERT_NE(subs, nullptr);
    EXPECT_EQ(subs->accessibleName(), QStringLiteral("Subs: ") + labelText(finance, "tile.subscriptions.value"));
    finance.resize(1100, 700);
    finance.show();
    ts::test::saveScreenshot(finance, QStringLiteral("figures-finance"));
    tracker.resize(1100, 700);
    tracker.show();
    ts::test::saveScreenshot(tracker, QStringLiteral("figures-budget-tracker"));
}

TEST(FiguresAgree, WellnessReadsTheSameOnWellnessAndLife) {
    Month m;
    WellnessHubView hub(m.wellness);
    hub.resize(683, 900);
    hub.show();

    // No check-in today: no score, rather than a red 0.
    EXPECT_EQ(hub.scoreRing()->text(), QStringLiteral("\u2014"));

    // Sleep: the life hub's tile and the wellness card average the same nights, the nap included.
    LifeInputs inputs;
    inputs.wellness = &m.wellness.reading();
    inputs.clock = m.now;
    const LifeSnapshot snapshot = makeLifeSnapshot(m.now, inputs);
    const LifeTodayState today = makeLifeTodayState(snapshot, {}, {}, {}, {});
    const QString tile = LifeAreas::wellnessText(today.sleepAverage7, today.stepsAverage7);
    EXPECT_TRUE(tile.endsWith(QStringLiteral(" h sleep"))) << tile.toStdString();
    EXPECT_DOUBLE_EQ(firstNumber(tile), firstNumber(hub.sleepAverage()->text())) << tile.toStdString();
    EXPECT_EQ(hub.sleepAverage()->text(), QStringLiteral("6.3h"));  // (4 × 7.5 + 2 × 6.5 + 1) ÷ 7

    // Water: the week's average stays as it was when today's first glass is logged.
    const QString before = hub.waterAverage()->text();
    EXPECT_DOUBLE_EQ(firstNumber(before.section(u':', 1)), 5.4) << before.toStdString();
    QTest::mouseClick(hub.glassButton(), Qt::LeftButton);
    ASSERT_EQ(m.wellness.todayWaterTotal(), 1);
    EXPECT_EQ(hub.waterAverage()->text(), before);
    ts::test::saveScreenshot(hub, QStringLiteral("figures-wellness"));
    EXPECT_DOUBLE_EQ(snapshot.waterAverage7, m.wellness.weeklyWaterAverage());
}

namespace {

// The first count a pattern's first group reads in the texts, or -1.
int countIn(const QStringList& texts, const QRegularExpression& pattern) {
    for (const QString& text : texts)
        if (const QRegularExpressionMatch m = pattern.match(text); m.hasMatch()) return m.captured(1).toInt();
    return -1;
}

}  // namespace

// Today's two cards count today's meetings alike, and still do once a meeting is added: the
// chief of staff's brief puts its new figure in place, and the focus stays where it was.
TEST(FiguresAgree, TodaysMeetingsReadTheSameOnBothCardsAfterOneIsAdded) {
    SecretaryManager& secretary = SecretaryManager::shared();
    const QDateTime day = ts::Calendar::startOfDay(QDateTime::currentDateTimeUtc());
    // The shared store outlives the test: what it adds goes again at its end.
    struct Added {
        QList<QUuid> ids;
        ~Added() {
            for (const QUuid& id : ids) SecretaryManager::shared().deleteMeeting(id);
        }
    } seeded;
    for (int hour : {9, 11}) {
        Meeting m = ts::test::makeMeeting(QStringLiteral("Review %1").arg(hour), day.addSecs(hour * 3600));
        m.duration = 1800;
        ASSERT_TRUE(secretary.addMeeting(m));
        seeded.ids << m.id;
    }
    apptest::Window w;
    w.router.setSection(RootSection::today);
    apptest::settle();
    QApplication::setActiveWindow(&w.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    auto* brief = w.view->findChild<QLabel*>(QStringLiteral("brief"));
    ASSERT_NE(brief, nullptr);
    const QRegularExpression inBrief(QStringLiteral("(\\d+) meetings? \\((\\d+\\.\\d) h\\)"));
    const QRegularExpression onDay(QStringLiteral("(\\d+) meetings? scheduled today"));
    const auto briefCount = [&] { return countIn({brief->text()}, inBrief); };
    const auto dayCount = [&] {
        QStringList lines;
        for (QLabel* line : w.view->findChildren<QLabel*>(QStringLiteral("briefingHighlight")))
            if (line->isVisible()) lines << line->text();
        return countIn(lines, onDay);
    };
    const auto briefHours = [&] { return inBrief.match(brief->text()).captured(2).toDouble(); };
    ASSERT_TRUE(ts::test::waitUntil([&] { return briefCount() >= 2 && briefCount() == dayCount(); }))
        << brief->text().toStdString() << " / " << dayCount();
    const int before = briefCount();
    const double hoursBefore = briefHours();

    auto* planMyDay = w.view->findChild<QWidget*>(QStringLiteral("planMyDay"));
    ASSERT_NE(planMyDay, nullptr);
    planMyDay->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(planMyDay->hasFocus());
    Meeting added = ts::test::makeMeeting(QStringLiteral("Design review"), day.addSecs(14 * 3600));
    added.duration = 3600;
    ASSERT_TRUE(secretary.addMeeting(added));
    seeded.ids << added.id;
    ASSERT_TRUE(ts::test::waitUntil([&] { return briefCount() == before + 1 && dayCount() == before + 1; }))
        << brief->text().toStdString() << " / " << dayCount();
    EXPECT_NEAR(briefHours(), hoursBefore + 1, 0.051);
    EXPECT_EQ(QApplication::focusWidget(), planMyDay);
    ts::test::saveScreenshot(w.window, QStringLiteral("figures-today-meetings"));
    secretary.deleteMeeting(added.id);
    EXPECT_TRUE(ts::test::waitUntil([&] { return briefCount() == before && dayCount() == before; }))
        << brief->text().toStdString() << " / " << dayCount();
}
