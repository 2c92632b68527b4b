/*
 * Checks ExpenseTracker's list, its cached month total and what it writes to the secure store. The
 * fixture supplies the store, a clock that the tests can move and the captured log lines. Tests
 * change the list through the tracker, or put bytes into the store behind its back, and then
 * compare memory, storage and total. A second tracker on the same store shows what was really
 * saved.
 */
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "tests/Secretary/SecretaryFixture.h"

namespace expense_tracker_tests {

using namespace ts;
using secretary_fixture::SecretaryFixture;

// Gives each expense a new id, so a test that needs duplicates has to copy an id itself.
Expense expense(double amount, const QDateTime& date, const QString& title = QStringLiteral("Lunch")) {
    Expense e;
    e.id = QUuid::createUuid();
    e.title = title;
    e.amount = amount;
    e.category = ExpenseCategory::meals;
    e.date = date;
    return e;
}

// Takes Berlin wall time and returns UTC. 1 May 0:00 in Berlin is 30 April 22:00 UTC, so a total
// that went by the UTC month would put the expense in April.
QDateTime berlinTime(int year, int month, int day, int hour = 0, int minute = 0, int msec = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, 0, msec), secretary_fixture::berlin()).toUTC();
}

struct ExpenseTrackerTest : SecretaryFixture {};

TEST_F(ExpenseTrackerTest, MonthTotalCountsThisCalendarMonthOnly) {
    ExpenseTracker tracker(store, clockFunction());
    // This first read also caches the zero, which is why the total has to be cleared after
    // setExpenses below.
    EXPECT_EQ(tracker.totalThisMonth(), 0.0);
    tracker.setExpenses({
        expense(10, berlinTime(2024, 5, 1)),                  // first instant of May in Berlin
        expense(-2.5, berlinTime(2024, 5, 31, 23, 59)),       // refunds count as they are
        expense(100, berlinTime(2023, 5, 15)),                // same month last year
        expense(1000, berlinTime(2024, 4, 30, 23, 59, 999)),  // last moment of April
        expense(7, berlinTime(2024, 6, 1)),
    });
    tracker.clearTotalThisMonth();
    // 10 - 2.5 = 7.5; the other three dates fall outside May 2024.
    EXPECT_DOUBLE_EQ(tracker.totalThisMonth(), 7.5);

    // Cached until a writer clears it ...
    tracker.setExpenses(tracker.expenses() + QList<Expense>{expense(1, berlinTime(2024, 5, 2))});
    EXPECT_DOUBLE_EQ(tracker.totalThisMonth(), 7.5);
    tracker.clearTotalThisMonth();
    EXPECT_DOUBLE_EQ(tracker.totalThisMonth(), 8.5);
    // ... or the month changes: on 1 June the total is June's.
    clock = QDateTime(QDate(2024, 6, 1), QTime(0, 0, 1), secretary_fixture::berlin());
    // Nothing was cleared here. The tracker notices the new month by the clock and counts just the
    // 7 of 1 June.
    EXPECT_DOUBLE_EQ(tracker.totalThisMonth(), 7);
}

TEST_F(ExpenseTrackerTest, WritersSaveAndDeleteRemovesEveryMatch) {
    ExpenseTracker tracker(store, clockFunction());
    const Expense coffee = expense(3.2, clock, QStringLiteral("Coffee"));
    Expense twin = expense(4.8, clock, QStringLiteral("Twin"));
    // Two entries with one id: adding does not refuse the duplicate.
    twin.id = coffee.id;
    ASSERT_TRUE(tracker.addExpense(coffee));
    EXPECT_DOUBLE_EQ(tracker.totalThisMonth(), 3.2);
    ASSERT_TRUE(tracker.addExpense(twin));
    // addExpense clears the cached total itself: 3.2 + 4.8 = 8.0.
    EXPECT_DOUBLE_EQ(tracker.totalThisMonth(), 8.0);
    ASSERT_TRUE(tracker.addExpense(expense(5, clock, QStringLiteral("Taxi"))));

    ExpenseTracker reopened(store, clockFunction());
    EXPECT_EQ(reopened.expenses().size(), 3);

    // Empties the stored list without telling the tracker. Deleting an unknown id still saves, so
    // the three entries held in memory are written back.
    store.setData(QByteArray("[]"), ExpenseTracker::expensesKey);
    tracker.deleteExpense(QUuid::createUuid());
    EXPECT_EQ(json::decode<QList<Expense>>(stored(ExpenseTracker::expensesKey))->size(), 3);
    // Removes both coffee and its twin, as they share the id, and leaves the taxi with 5.
    tracker.deleteExpense(coffee.id);
    ASSERT_EQ(tracker.expenses().size(), 1);
    EXPECT_EQ(tracker.expenses()[0].title, QStringLiteral("Taxi"));
    EXPECT_DOUBLE_EQ(tracker.totalThisMonth(), 5);
    EXPECT_EQ(json::decode<QList<Expense>>(stored(ExpenseTracker::expensesKey))->size(), 1);
}

TEST_F(ExpenseTrackerTest, ChangesWhileTheListIsReadInTheBackgroundLandOnTopOfIt) {
    const Expense rent = expense(900, clock, QStringLiteral("Rent"));
    store.setData(json::encode(QList<Expense>{rent, expense(4, clock, QStringLiteral("Bus"))}).value(),
                  ExpenseTracker::expensesKey);
    const QByteArray before = stored(ExpenseTracker::expensesKey);
    // The last argument asks for the stored list to be read in the background, so the constructor
    // returns with an empty list.
    ExpenseTracker tracker(store, clockFunction(), nullptr, true);
    ASSERT_TRUE(tracker.isLoading());
    EXPECT_TRUE(tracker.expenses().isEmpty());

    // Added, one taken back, and a stored one deleted before the read is back: they wait
    // for it, and nothing is written over what was not read yet.
    const Expense taxi = expense(12, clock, QStringLiteral("Taxi"));
    const Expense coffee = expense(3, clock, QStringLiteral("Coffee"));
    ASSERT_TRUE(tracker.addExpense(taxi));
    ASSERT_TRUE(tracker.addExpense(coffee));
    tracker.deleteExpense(coffee.id);
    tracker.deleteExpense(rent.id);
    EXPECT_TRUE(tracker.expenses().isEmpty());
    EXPECT_EQ(stored(ExpenseTracker::expensesKey), before);

    test::drainWorkers();
    ASSERT_TRUE(test::waitUntil([&] { return !tracker.isLoading(); }));
    QStringList titles;
    for (const Expense& e : tracker.expenses()) titles << e.title;
    // Rent is gone from the stored pair, Bus stays, and Taxi is appended after it; Coffee was
    // added and deleted again. The total is 4 + 12 = 16.
    EXPECT_EQ(titles, (QStringList{"Bus", "Taxi"}));
    EXPECT_DOUBLE_EQ(tracker.totalThisMonth(), 16);
    ExpenseTracker reopened(store, clockFunction());
    EXPECT_EQ(reopened.expenses().size(), 2);
}

TEST_F(ExpenseTrackerTest, ANonFiniteAmountIsRefusedAndTheStoredListKept) {
    ExpenseTracker tracker(store, clockFunction());
    ASSERT_TRUE(tracker.addExpense(expense(12, clock)));
    const QByteArray before = stored(ExpenseTracker::expensesKey);
    // JSON has no form for NaN, so the list cannot be encoded; the new entry is dropped from
    // memory again and one line is logged.
    EXPECT_FALSE(tracker.addExpense(expense(std::nan(""), clock)));
    EXPECT_EQ(tracker.expenses().size(), 1);
    ASSERT_EQ(logLines.size(), 1);

    // setExpenses takes the infinite amount into memory without saving. The failure comes with
    // saveExpenses, which must leave the old bytes in place.
    tracker.setExpenses(tracker.expenses() + QList<Expense>{expense(std::numeric_limits<double>::infinity(), clock)});
    tracker.saveExpenses();
    EXPECT_EQ(stored(ExpenseTracker::expensesKey), before);
    ASSERT_EQ(logLines.size(), 2);
    EXPECT_TRUE(logLines[1].contains(QStringLiteral("Couldn't encode secretary_expenses")));
}

TEST_F(ExpenseTrackerTest, UnreadableExpensesAreKeptAsideAndARestoreIsReloaded) {
    const QByteArray bad =
        R"([{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"x","amount":1,"category":"Food"}])";
    store.setData(bad, ExpenseTracker::expensesKey);
    ExpenseTracker tracker(store, clockFunction());
    EXPECT_TRUE(tracker.expenses().isEmpty());
    // The original bytes are copied to a second key, so a later save under the normal key cannot
    // destroy them.
    EXPECT_EQ(stored(ExpenseTracker::expensesKey + QStringLiteral(".unreadable")), bad);
    ASSERT_FALSE(logLines.isEmpty());
    EXPECT_TRUE(logLines.last().contains(QStringLiteral("Couldn't read secretary_expenses")));

    // Caches a zero total, so the 42 below also proves that a reload clears the cache.
    EXPECT_EQ(tracker.totalThisMonth(), 0.0);
    store.setData(*json::encode(QList<Expense>{expense(42, clock)}), ExpenseTracker::expensesKey);
    // The tracker does not notice a direct write to the store; the reloaders make it read again.
    store.runReloaders();
    EXPECT_EQ(tracker.expenses().size(), 1);
    EXPECT_DOUBLE_EQ(tracker.totalThisMonth(), 42);
}

}  // namespace expense_tracker_tests
