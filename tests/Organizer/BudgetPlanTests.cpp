/*
 * Checks a monthly budget from its stored JSON to the figures and advice computed from it. The
 * first group builds BudgetPlanStore objects over the fixture's shared store, so what one object
 * writes, or the test plants as raw bytes, is what the next one loads when constructed. The second
 * group calls BudgetPlannerEngine functions, which take the plan, the spending and the current
 * time as arguments. There monthSpending turns expenses and bills into entries, spendByLine sorts
 * such entries onto plan lines, and advice compares planned with spent amounts.
 */
#include "Tessaly/Life/LifeAdminRecords.h"
#include "Tessaly/Organizer/BudgetPlan.h"
#include "Tessaly/Organizer/BudgetPlannerEngine.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include "tests/Organizer/OrganizerFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace budget_tests {

using organizer_fixture::local;
namespace E = BudgetPlannerEngine;

struct BudgetPlanStoreTest : organizer_fixture::OrganizerFixture {
    // Parses the bytes now in the store, not the plan a BudgetPlanStore holds in memory. Text that
    // isn't a JSON object comes out as an empty object.
    QJsonObject storedObject() { return QJsonDocument::fromJson(stored(BudgetPlanStore::key)).object(); }
};

// Showing the starter plan must not save it: the key still has no data after the store was built
// and read. Later tests rely on the order of these lines, because spending goes to the first line
// that matches.
TEST_F(BudgetPlanStoreTest, AFirstStartShowsTheStarterPlanAndWritesNothing) {
    BudgetPlanStore plans(&store);
    const MonthlyBudget& b = plans.budget();
    EXPECT_EQ(b.income, 0);
    EXPECT_EQ(ts::rawValue(b.method), QStringLiteral("50/30/20"));
    EXPECT_TRUE(b.goals.isEmpty());
    QStringList names;
    for (const BudgetLine& l : b.lines) {
        names << l.name;
        EXPECT_EQ(l.planned, 0);
    }
    EXPECT_EQ(names,
              (QStringList{"Rent / mortgage", "Utilities", "Groceries", "Transport", "Phone & internet", "Insurance",
                           "Eating out", "Fun & entertainment", "Shopping", "Emergency fund", "Debt payments"}));
    EXPECT_EQ(b.lines[2].keywords.size(), 8);
    EXPECT_TRUE(b.lines[9].keywords.isEmpty());
    EXPECT_EQ(b.lines[10].keywords, (QStringList{"loan", "credit card payment"}));
    EXPECT_EQ(ts::rawValue(b.lines[10].bucket), QStringLiteral("Savings & debt"));
    EXPECT_FALSE(store.data(BudgetPlanStore::key));
}

// The inner scope ends the first store before the JSON is examined, so the second one can get the
// plan only from the stored bytes. The plan sets no lines, yet the JSON has some, because a new
// MonthlyBudget already carries them.
TEST_F(BudgetPlanStoreTest, APlanIsStoredWholeReadBackEqualAndWrittenBackOnceOnLoad) {
    MonthlyBudget plan;
    plan.income = 3200.5;
    plan.method = BudgetMethod::zeroBased;
    plan.goals = {SavingsGoal{QUuid::createUuid(), QStringLiteral("Bike"), 900, 100, local(2024, 12, 1)}};
    {
        BudgetPlanStore plans(&store);
        EXPECT_TRUE(plans.setBudget(plan));
    }
    const QJsonObject o = storedObject();
    // QJsonObject returns its keys in sorted order, so these lists pin which fields exist, not the
    // order in which they were written. The method is stored as its display text, so changing that
    // text would make saved plans unreadable.
    EXPECT_EQ(o.keys(), (QStringList{"goals", "income", "lines", "method"}));
    EXPECT_EQ(o.value("method").toString(), QStringLiteral("Every dollar has a job"));
    EXPECT_EQ(o.value("lines").toArray().first().toObject().keys(),
              (QStringList{"bucket", "id", "keywords", "name", "planned"}));
    EXPECT_EQ(o.value("goals").toArray().first().toObject().keys(),
              (QStringList{"by", "id", "name", "saved", "target"}));

    // An unknown key is ignored on reading; the plan written back no longer has it.
    QJsonObject extra = o;
    extra.insert("extra", 1);
    store.setData(QJsonDocument(extra).toJson(), BudgetPlanStore::key);
    BudgetPlanStore again(&store);
    EXPECT_EQ(again.budget(), plan);
    EXPECT_FALSE(storedObject().contains("extra"));
}

// Two kinds of damage make a whole plan unreadable: a method text that matches no known value, and
// a line lacking its keywords. Nothing is filled in with a default. Income tells the outcomes
// apart, as the saved plan has 1000 and the starter plan 0.
TEST_F(BudgetPlanStoreTest, AnUnreadablePlanIsKeptAsideOnceAndTheStarterPlanShown) {
    BudgetPlanStore writer(&store);
    MonthlyBudget plan;
    plan.income = 1000;
    writer.setBudget(plan);
    QJsonObject badMethod = storedObject();
    badMethod.insert("method", "60/20/20");
    QJsonObject noKeywords = storedObject();
    QJsonArray lines = noKeywords.value("lines").toArray();
    QJsonObject first = lines.first().toObject();
    first.remove("keywords");
    lines.replace(0, first);
    noKeywords.insert("lines", lines);

    const QByteArray firstBad = QJsonDocument(badMethod).toJson();
    store.setData(firstBad, BudgetPlanStore::key);
    BudgetPlanStore one(&store);
    EXPECT_EQ(one.budget().income, 0);
    // The copy is byte for byte what was found, so the user's data can still be recovered from it.
    EXPECT_EQ(stored(BudgetPlanStore::key + ".unreadable"), firstBad);
    EXPECT_TRUE(logLines.join('\n').contains("Couldn't read organizer_budget_v1; kept a backup copy"));

    store.setData(QJsonDocument(noKeywords).toJson(), BudgetPlanStore::key);
    BudgetPlanStore two(&store);
    EXPECT_EQ(two.budget().income, 0);
    // The second bad plan doesn't replace the copy made from the first. Otherwise a later failure
    // would destroy the earliest, and perhaps most complete, data.
    EXPECT_EQ(stored(BudgetPlanStore::key + ".unreadable"), firstBad);
}

// JSON has no form for NaN or infinity, so setBudget returns false before anything changes: both
// the plan in memory and the stored bytes stay as they were.
TEST_F(BudgetPlanStoreTest, APlanWithANumberThatIsNotFiniteIsRefusedAndTheLastGoodOneKept) {
    BudgetPlanStore plans(&store);
    MonthlyBudget good;
    good.income = 2500;
    ASSERT_TRUE(plans.setBudget(good));
    const QByteArray before = stored(BudgetPlanStore::key);
    for (double bad : {std::nan(""), double(INFINITY)}) {
        MonthlyBudget changed = good;
        changed.lines[0].planned = bad;
        EXPECT_FALSE(plans.setBudget(changed));
        // Starts again from the good plan, so that the goal's target is the sole bad number and
        // the refusal can't come from the line changed above.
        changed = good;
        changed.goals = {SavingsGoal{QUuid::createUuid(), QStringLiteral("Trip"), bad, 0, local(2025, 1, 1)}};
        EXPECT_FALSE(plans.setBudget(changed));
    }
    EXPECT_EQ(plans.budget(), good);
    EXPECT_EQ(stored(BudgetPlanStore::key), before);
}

// Data replaced underneath a living store reaches it through runReloaders. Unlike construction, a
// reload that meets broken JSON doesn't fall back to the starter plan but keeps the one already in
// memory.
TEST_F(BudgetPlanStoreTest, AReloadReadsARestoredPlanAndKeepsThePlanWhenNothingReadable) {
    BudgetPlanStore plans(&store);
    MonthlyBudget restored;
    restored.income = 4100;
    store.setData(*ts::json::encode(restored), BudgetPlanStore::key);
    store.runReloaders();
    EXPECT_EQ(plans.budget(), restored);
    store.setData("{broken", BudgetPlanStore::key);
    store.runReloaders();
    EXPECT_EQ(plans.budget(), restored);
}

// ---- engine ---------------------------------------------------------------------

BudgetLine line(QString name, BudgetBucket bucket, double planned, QStringList keywords = {}) {
    return BudgetLine{QUuid::createUuid(), std::move(name), bucket, planned, std::move(keywords)};
}

struct BudgetEngineTest : organizer_fixture::OrganizerFixture {
    // The hour counts as well as the day: goals due on the 15th at 12:00 are whole months away,
    // and bills due at this very instant sit on the boundary between spent and still due.
    QDateTime now = local(2024, 5, 15, 12);
};

// The fixed method splits income whatever the lines say: 4000 gives 2000, 1200 and 800. The
// zero-based method ignores income and sums the planned amounts per bucket, so needs are 1000 +
// 400 = 1400, and savings, having no line, gets no entry.
TEST_F(BudgetEngineTest, BucketTargetsFollowTheMethod) {
    const QList<BudgetLine> lines{line("Rent", BudgetBucket::needs, 1000), line("Food", BudgetBucket::needs, 400),
                                  line("Fun", BudgetBucket::wants, 150)};
    const auto fixed = E::bucketTargets(BudgetMethod::fiftyThirtyTwenty, lines, 4000);
    EXPECT_EQ(fixed, (std::map<BudgetBucket, double>{
                         {BudgetBucket::needs, 2000}, {BudgetBucket::wants, 1200}, {BudgetBucket::savings, 800}}));
    EXPECT_EQ(E::bucketTargets(BudgetMethod::fiftyThirtyTwenty, {}, 0).size(), 3u);
    const auto zero = E::bucketTargets(BudgetMethod::zeroBased, lines, 4000);
    EXPECT_EQ(zero, (std::map<BudgetBucket, double>{{BudgetBucket::needs, 1400}, {BudgetBucket::wants, 150}}));
}

// The amount is what is still missing divided by the whole months left, with at least one month
// and never less than zero. For 1200 with 200 saved, 1000 over five months is 200, but one hour
// less leaves four whole months and 250.
TEST_F(BudgetEngineTest, GoalsSpreadWhatIsLeftOverWholeMonths) {
    struct Case {
        double target, saved;
        QDateTime by;
        double amount;
        int months;
    } cases[] = {
        {1200, 200, local(2024, 10, 15, 12), 200, 5},  // exactly five months
        {1200, 200, local(2024, 10, 15, 11), 250, 4},  // an hour short of five
        {1200, 200, local(2024, 1, 1), 1000, 1},       // past
        {1200, 200, local(2024, 5, 30), 1000, 1},      // under a month
        {500, 800, local(2025, 5, 15, 12), 0, 12},     // over-saved
    };
    for (const Case& c : cases) {
        const SavingsGoal goal{QUuid::createUuid(), QStringLiteral("Goal"), c.target, c.saved, c.by};
        const auto m = goal.monthlyAmount(now);
        EXPECT_DOUBLE_EQ(m.amount, c.amount) << c.by.toString().toStdString();
        EXPECT_EQ(m.months, c.months) << c.by.toString().toStdString();
    }
    const QList<SavingsGoal> goals{{QUuid::createUuid(), "A", 1200, 200, local(2024, 10, 15, 12)},
                                   {QUuid::createUuid(), "B", 300, 0, local(2024, 1, 1)}};
    // Goal A needs 200 a month, and B, already past its date, needs its full 300 at once, which
    // makes 500. With 1000 planned out of 3000, 1500 is left to assign.
    EXPECT_DOUBLE_EQ(E::monthlyGoalSaving(goals, now), 500);
    EXPECT_DOUBLE_EQ(E::leftToAssign({line("Rent", BudgetBucket::needs, 1000)}, goals, 3000, now), 1500);
}

// An entry goes to the first line in plan order whose keyword or name occurs in its text, even
// inside a word. The supermarket coffee therefore counts as Groceries (50 + 8 = 58) and not Eating
// out, and "Vegas" lands in Utilities before Transport is tried.
TEST_F(BudgetEngineTest, SpendingIsMatchedByKeywordOrNameInPlanOrder) {
    const QList<BudgetLine> lines = MonthlyBudget::defaultLines();
    // The name has to be that of a starter line, because the iterator found is dereferenced
    // directly.
    const auto id = [&](const char* name) {
        return std::find_if(lines.begin(), lines.end(), [&](const BudgetLine& l) { return l.name == name; })->id;
    };
    // The month is half open: its first instant belongs to it and the next month's first instant
    // doesn't.
    const auto [monthStart, nextMonth] = E::monthInterval(now);
    ASSERT_EQ(monthStart, local(2024, 5, 1));
    ASSERT_EQ(nextMonth, local(2024, 6, 1));
    const QList<E::Spend> entries{
        {"Uber ride Travel", 12, now},
        {"Coffee at the supermarket Meals", 8, now},
        {"Vegas trip Travel", 300, now},  // "gas" of Utilities
        {"Weekly groceries", 50, now},    // the line's name
        {"", 7, now},                     // matches nothing
        {"Bookshop", 20, monthStart},     // "shop", the month's first instant
        {"Refund amazon", -30, now},      // refunds count nowhere
        {"Free coffee", 0, now},
        {"Rent April", 900, local(2024, 4, 30, 23, 59)},
        {"Rent June", 900, nextMonth},  // the next month's first instant is next month
        {"Parking fine", 40, nextMonth.addMSecs(-1)},
    };
    const E::SpendByLine result = E::spendByLine(lines, entries, now);
    // 12 for the ride plus 40 for the parking fine, which falls in the last millisecond of May.
    EXPECT_EQ(result.byLine.value(id("Transport")), 52);
    EXPECT_EQ(result.byLine.value(id("Groceries")), 58);
    // The free coffee would match here, but a zero amount creates no entry, so the line is absent
    // from the map instead of present with 0.
    EXPECT_FALSE(result.byLine.contains(id("Eating out")));
    EXPECT_EQ(result.byLine.value(id("Utilities")), 300);
    EXPECT_EQ(result.byLine.value(id("Shopping")), 20);
    EXPECT_FALSE(result.byLine.contains(id("Rent / mortgage")));
    EXPECT_EQ(result.unmatched, 7);

    // A line without a name is matched through its non-empty keywords only.
    const QList<BudgetLine> nameless{line("", BudgetBucket::wants, 0, {"", "Abc"})};
    // Every text contains the empty string, so an empty name or keyword that wasn't skipped would
    // claim "xyz" too. "Abc" matches "xABCy" because case is ignored, which leaves 3 on the line
    // and 5 unmatched.
    const auto r = E::spendByLine(nameless, {{"xyz", 5, now}, {"xABCy", 3, now}}, now);
    EXPECT_EQ(r.byLine.value(nameless[0].id), 3);
    EXPECT_EQ(r.unmatched, 5);
}

// A bill counts as spent once its due time is reached, including exactly now, and as still due
// from one second later until the month ends. Water's 25 and Gym's 20 make 45, while Rent, due at
// the first instant of June, is in neither result.
TEST_F(BudgetEngineTest, ExpensesAndBillsSplitIntoSpendingAndBillsStillDue) {
    Expense lunch;
    lunch.title = "Lunch";
    lunch.amount = 14;
    lunch.category = ExpenseCategory::meals;
    // An expense from another year still comes through monthSpending. Limiting entries to the
    // month is the work of spendByLine, so callers must pass the result on through it.
    lunch.date = local(2023, 1, 1);
    const auto bill = [](const char* name, double amount, QDateTime due) {
        Bill b;
        b.name = name;
        b.amount = amount;
        b.dueDate = due;
        return b;
    };
    const QList<Bill> bills{bill("Power", 60, local(2024, 5, 2)), bill("Phone", 30, now),
                            bill("Water", 25, now.addSecs(1)), bill("Rent", 900, local(2024, 6, 1)),
                            bill("Gym", 20, local(2024, 5, 31, 23, 59))};
    const QList<E::Spend> spending = E::monthSpending({lunch}, bills, now);
    EXPECT_EQ(spending,
              (QList<E::Spend>{{"Lunch Meals", 14, lunch.date}, {"Power", 60, local(2024, 5, 2)}, {"Phone", 30, now}}));
    EXPECT_EQ(E::billsDueThisMonth(bills, now), 45);
}

// Half a dollar short of the income gives no advice, while one dollar too much does. Advice about
// unassigned money belongs to the zero-based method, so the same 1000 out of 3000 is silent under
// 50/30/20.
TEST_F(BudgetEngineTest, AdviceTexts) {
    const auto planned = [](double total) {
        return QList<BudgetLine>{line("Rent", BudgetBucket::needs, total / 2),
                                 line("Fun", BudgetBucket::wants, total / 2)};
    };
    EXPECT_TRUE(E::advice(BudgetMethod::zeroBased, planned(2999.5), {}, {}, 3000, now).isEmpty());
    EXPECT_EQ(E::advice(BudgetMethod::zeroBased, planned(3001), {}, {}, 3000, now),
              QStringList{"You've planned $1.00 more than you earn."});
    EXPECT_EQ(E::advice(BudgetMethod::zeroBased, planned(1000), {}, {}, 3000, now),
              QStringList{"$2,000.00 isn't assigned yet — give it a job (savings counts)."});
    EXPECT_TRUE(E::advice(BudgetMethod::fiftyThirtyTwenty, planned(1000), {}, {}, 3000, now).isEmpty());

    const QList<BudgetLine> lines{line("Eating out", BudgetBucket::wants, 100), line("Fun", BudgetBucket::wants, 50),
                                  line("Gifts", BudgetBucket::wants, 0)};
    // Three edges of the overspending text: 150 against 100 is over by 50, spending exactly the
    // planned 50 is not over, and a line with nothing planned isn't reported despite its 80.
    const QHash<QUuid, double> spent{{lines[0].id, 150}, {lines[1].id, 50}, {lines[2].id, 80}};
    EXPECT_EQ(E::advice(BudgetMethod::fiftyThirtyTwenty, lines, {}, spent, 5000, now),
              QStringList{"Eating out is over by $50.00."});
    // Without an income this one text replaces the others, even though Eating out is still
    // overspent.
    EXPECT_EQ(E::advice(BudgetMethod::fiftyThirtyTwenty, lines, {}, spent, 0, now),
              QStringList{"Add your monthly take-home income to start planning."});

    // Needs count the larger of plan and spending; the text starts above 60 %.
    const QList<BudgetLine> needs{line("Rent", BudgetBucket::needs, 500), line("Food", BudgetBucket::needs, 100)};
    // Rent has no spending, so its planned 500 counts, and Food adds 100, which is exactly 60 %
    // and still silent. Raising Food's spending to 110 gives 610, or 61 %.
    EXPECT_TRUE(E::advice(BudgetMethod::fiftyThirtyTwenty, needs, {}, {{needs[1].id, 100}}, 1000, now).isEmpty());
    EXPECT_EQ(E::advice(BudgetMethod::fiftyThirtyTwenty, needs, {}, {{needs[1].id, 110}}, 1000, now),
              (QStringList{"Food is over by $10.00.",
                           "Needs take 61% of income; above ~50% leaves little room for saving."}));
}

// A bare language such as "en" names no country and so no currency, which is why it gives dollars
// as well. The German text has a no-break space before the euro sign, so an ordinary space
// wouldn't compare equal.
TEST_F(BudgetEngineTest, MoneyIsInTheLocalesCurrencyAndInDollarsWithoutOne) {
    EXPECT_EQ(E::formatCurrency(1234.4), QStringLiteral("$1,234.40"));
    EXPECT_EQ(E::formatCurrency(1234.4, "en"), QStringLiteral("$1,234.40"));
    EXPECT_EQ(E::formatCurrency(1234.4, "de_DE"), QString::fromUtf8("1.234,40\u00a0€"));
}

}  // namespace budget_tests
