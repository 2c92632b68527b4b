// Stores that read their records on a worker, changed before the read is back, in a folder
// that holds some of their lists: what the read brings, with each change made over it
// once, is what they show and what they write.
#include "Tessaly/Documents/BudgetTrackerViews.h"
#include "Tessaly/Documents/ProjectTrackerViews.h"
#include "Tessaly/Life/HabitTracker.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Platform/StoredValue.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "tests/Design/StoreFixture.h"
#include "tests/Support/TestSupport.h"

#include <memory>
#include <gtest/gtest.h>

namespace background_read_tests {

namespace {

const QDateTime kNow = QDateTime(QDate(2024, 5, 6), QTime(9, 0), Qt::UTC);

template <typename T>
void seed(SecureStore& store, const QList<T>& records, const QString& key) {
    ASSERT_TRUE(saveStoredValue(records, key, store));
}

template <typename T, typename Id>
qsizetype countOf(const QList<T>& records, const Id& id) {
    return std::count_if(records.begin(), records.end(), [&](const T& r) { return r.id == id; });
}

// Makes the store reading on a worker, adds the record before the read is back, and
// checks that the record is there once, in the store and in what a later start reads.
template <typename Make, typename Add, typename Count>
void addedOnce(const char* what, Make make, Add add, Count count) {
    SCOPED_TRACE(what);
    auto store = make(true);
    ASSERT_TRUE(store->isLoading());
    add(*store);
    ASSERT_TRUE(ts::test::waitUntil([&] { return !store->isLoading(); }));
    EXPECT_EQ(count(*store), 1) << "in the store";
    store.reset();
    EXPECT_EQ(count(*make(false)), 1) << "written";
}

}  // namespace

// Each store holds one of its other lists (so its read brings something) but not the one
// the record goes to: the read brings nothing for that list.
TEST(BackgroundRead, ARecordAddedWhileTheReadIsOutIsStoredOnce) {
    design_test::ProtectedStore s;
    const auto clock = [] { return kNow; };

    HabitCompletion done;
    done.habitId = QUuid::createUuid();
    done.date = kNow;
    seed(s.store, QList<HabitCompletion>{done}, HabitTracker::completionsKey);
    Habit walk;
    walk.name = QStringLiteral("Walk");
    addedOnce(
        "habit",
        [&](bool background) {
            return std::make_unique<HabitTracker>(s.store, clock, HabitTracker::Ask{}, HabitTracker::ProfileSource{},
                                                  nullptr, background);
        },
        [&](HabitTracker& t) { ASSERT_FALSE(t.addHabit(walk)); },
        [&](const HabitTracker& t) { return countOf(t.habits(), walk.id); });

    Subscription music;
    music.name = QStringLiteral("Music");
    seed(s.store, QList<Subscription>{music}, LifeAdminAgent::subsKey);
    Bill rent;
    rent.name = QStringLiteral("Rent");
    rent.amount = 900;
    rent.dueDate = kNow.addDays(3);
    Warranty kettle;
    kettle.productName = QStringLiteral("Kettle");
    kettle.purchaseDate = kNow;
    const auto admin = [&](bool background) {
        return std::make_unique<LifeAdminAgent>(s.store, clock, LifeAdminAgent::Ask{}, LifeAdminAgent::Headline{},
                                                nullptr, background);
    };
    addedOnce(
        "bill", admin, [&](LifeAdminAgent& a) { ASSERT_FALSE(a.addBill(rent)); },
        [&](const LifeAdminAgent& a) { return countOf(a.bills(), rent.id); });
    addedOnce(
        "warranty", admin, [&](LifeAdminAgent& a) { a.addWarranty(kettle); },
        [&](const LifeAdminAgent& a) { return countOf(a.warranties(), kettle.id); });

    MoodEntry calm;
    calm.date = kNow;
    seed(s.store, QList<MoodEntry>{calm}, HealthWellnessAgent::moodKey);
    addedOnce(
        "water log",
        [&](bool background) {
            return std::make_unique<HealthWellnessAgent>(s.store, s.preferences, clock, HealthWellnessAgent::Ask{},
                                                         nullptr, background);
        },
        [&](HealthWellnessAgent& w) { ASSERT_TRUE(w.logWater(2)); },
        [&](const HealthWellnessAgent& w) { return w.waterLogs().size(); });

    Expense taxi;
    taxi.id = QUuid::createUuid();
    taxi.title = QStringLiteral("Taxi");
    taxi.amount = 12;
    taxi.date = kNow;
    addedOnce(
        "expense",
        [&](bool background) { return std::make_unique<ExpenseTracker>(s.store, clock, nullptr, background); },
        [&](ExpenseTracker& e) { ASSERT_TRUE(e.addExpense(taxi)); },
        [&](const ExpenseTracker& e) { return countOf(e.expenses(), taxi.id); });
}

// A change to a record the read has not brought yet is made on it once it is there, not
// dropped because the record was looked for in the list still empty.
TEST(BackgroundRead, AChangeToARecordNotReadYetIsMadeOnItOnceItIsRead) {
    design_test::ProtectedStore s;

    ProjectTask draft{QUuid::createUuid(), QStringLiteral("Draft"), false, {}, {}, ProjectPriority::medium};
    Milestone alpha;
    alpha.id = QUuid::createUuid();
    alpha.name = QStringLiteral("Alpha");
    alpha.dueDate = kNow.addDays(7);
    alpha.tasks = {draft};
    Project launch;
    launch.id = QUuid::createUuid();
    launch.name = QStringLiteral("Launch");
    launch.startDate = launch.dateCreated = kNow;
    launch.targetEndDate = kNow.addDays(30);
    launch.milestones = {alpha};
    seed(s.store, QList<Project>{launch}, ProjectManager::key);
    ASSERT_TRUE(s.store.data(ProjectManager::key));
    {
        ProjectManager projects(s.store, true);
        ASSERT_TRUE(projects.isLoading());
        Project renamed = launch;
        renamed.name = QStringLiteral("Launch, renamed");
        projects.updateProject(renamed);
        Milestone beta;
        beta.id = QUuid::createUuid();
        beta.name = QStringLiteral("Beta");
        beta.dueDate = kNow.addDays(14);
        projects.addMilestone(launch.id, beta);
        projects.toggleTask(launch.id, alpha.id, draft.id);
        ASSERT_TRUE(ts::test::waitUntil([&] { return !projects.isLoading(); }));
    }
    const QList<Project> projects = *loadStoredValue<QList<Project>>(ProjectManager::key, s.store);
    ASSERT_EQ(projects.size(), 1);
    EXPECT_EQ(projects[0].name, QStringLiteral("Launch, renamed"));
    ASSERT_EQ(projects[0].milestones.size(), 2);
    EXPECT_EQ(projects[0].milestones[1].name, QStringLiteral("Beta"));
    EXPECT_TRUE(projects[0].milestones[0].tasks[0].isCompleted);

    BudgetItem food{QUuid::createUuid(), QStringLiteral("Food"), ExpenseCategory::meals, 300, 120, {}};
    BudgetPlan may;
    may.id = QUuid::createUuid();
    may.name = QStringLiteral("May");
    may.month = 5;
    may.year = 2024;
    may.totalBudget = 1000;
    may.dateCreated = kNow;
    may.items = {food};
    seed(s.store, QList<BudgetPlan>{may}, BudgetManager::key);
    ASSERT_TRUE(s.store.data(BudgetManager::key));
    {
        BudgetManager budgets(s.store, true);
        ASSERT_TRUE(budgets.isLoading());
        BudgetItem spent = food;
        spent.actualAmount = 180;
        budgets.updateItem(may.id, spent);
        budgets.addItem(may.id,
                        BudgetItem{QUuid::createUuid(), QStringLiteral("Bus"), ExpenseCategory::travel, 50, 0, {}});
        ASSERT_TRUE(ts::test::waitUntil([&] { return !budgets.isLoading(); }));
    }
    const QList<BudgetPlan> plans = *loadStoredValue<QList<BudgetPlan>>(BudgetManager::key, s.store);
    ASSERT_EQ(plans.size(), 1);
    ASSERT_EQ(plans[0].items.size(), 2);
    EXPECT_EQ(plans[0].items[0].actualAmount, 180);
    EXPECT_EQ(plans[0].items[1].name, QStringLiteral("Bus"));
}

}  // namespace background_read_tests
