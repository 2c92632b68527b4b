// The budget plans store, the plan report and the AI budget estimate (against a provider
// stand-in on 127.0.0.1).
#include "FormattingFixture.h"
#include "QtPrinters.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/Documents/BudgetTrackerViews.h"
#include "WorkspaceFixture.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

namespace {

// Items get a fresh id at each call, so a test that needs two items with one id copies an item.
// Month and year are fixed to March 2026, whatever plan the item goes into.
BudgetItem item(const QString& name, ExpenseCategory category, double planned, double actual) {
    BudgetItem i;
    i.id = QUuid::createUuid();
    i.name = name;
    i.category = category;
    i.plannedAmount = planned;
    i.actualAmount = actual;
    i.month = 3;
    i.year = 2026;
    return i;
}

// The creation time is the same for every plan and given in UTC, so it depends on neither the day
// nor the machine's time zone.
BudgetPlan plan(const QString& name, int month, int year, double total, QList<BudgetItem> items = {}) {
    BudgetPlan p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.month = month;
    p.year = year;
    p.totalBudget = total;
    p.items = std::move(items);
    p.dateCreated = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
    return p;
}

// Keeps the list's order, so comparing names checks the order and number of items too.
QStringList names(const QList<BudgetItem>& items) {
    QStringList out;
    for (const BudgetItem& i : items) out << i.name;
    return out;
}

// Passed explicitly where text is compared, so that month names and money do not follow the
// machine's locale.
const QLocale kUS(QLocale::English, QLocale::UnitedStates);

}  // namespace

struct BudgetStoreTest : workspace_fixture::WorkspaceFixture {
    // 15 March 2026, 9:41 local time.
    QDateTime clock = QDateTime(QDate(2026, 3, 15), QTime(9, 41));
    // The returned function reads the member at each call, so a test may move the clock later. It
    // holds a pointer to the fixture, which must outlive the manager.
    BudgetManager::Clock fixed() {
        return [this] { return clock; };
    }
    // Writes plans straight into the store under the manager's key, going around the manager, as a
    // change from outside would.
    void put(const QList<BudgetPlan>& plans) { store.setData(*ts::json::encode(plans), BudgetManager::key); }
};

TEST_F(BudgetStoreTest, CurrentMonthPlanIsTheFirstOfThisMonth) {
    BudgetManager manager(store, false, fixed());
    // Each plan matches the clock in only one of month and year, and both must match.
    manager.setPlans({plan("February", 2, 2026, 10), plan("Last year", 3, 2025, 10)});
    EXPECT_FALSE(manager.currentMonthPlan());
    manager.setPlans({plan("February", 2, 2026, 10), plan("First", 3, 2026, 10), plan("Second", 3, 2026, 20)});
    ASSERT_TRUE(manager.currentMonthPlan());
    EXPECT_EQ(manager.currentMonthPlan()->name, "First");
}

TEST_F(BudgetStoreTest, ItemChangesAndTheirSaves) {
    BudgetManager manager(store, false, fixed());
    // The tester follows the model's signals and ends the run if they do not fit its contents, so
    // the changes below check the list model as well. The manager is the model's parent and
    // deletes it.
    QAbstractItemModelTester plansTester(new BudgetPlanListModel(manager, &manager),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
    BudgetPlan a = plan("A", 3, 2026, 100);
    BudgetPlan b = plan("B", 3, 2026, 100);
    manager.addPlan(a);
    manager.addPlan(b);
    BudgetItem one = item("One", ExpenseCategory::meals, 10, 0);
    // The copy keeps the id, which gives the plan two items that only their name tells apart.
    BudgetItem twin = one;
    twin.name = QStringLiteral("Twin");
    manager.addItem(a.id, one);
    manager.addItem(a.id, twin);
    manager.addItem(a.id, item("Two", ExpenseCategory::travel, 5, 0));
    EXPECT_EQ(names(manager.plans().at(0).items), (QStringList{"One", "Twin", "Two"}));

    int before = saves();
    // The new local hides the fixture's method of the same name, hence the this-> here and below.
    const QByteArray stored = *this->stored(BudgetManager::key);
    manager.addItem(QUuid::createUuid(), one);
    // This carries the id of an item in plan A but is sent to plan B, where no item has it.
    BudgetItem elsewhere = one;
    elsewhere.name = QStringLiteral("In B?");
    manager.updateItem(b.id, elsewhere);
    EXPECT_EQ(saves(), before) << "no plan, or no item in that plan: nothing is saved";
    EXPECT_EQ(*this->stored(BudgetManager::key), stored);

    BudgetItem changed = one;
    changed.category = ExpenseCategory::software;
    changed.notes = QStringLiteral("yearly");
    manager.updateItem(a.id, changed);
    EXPECT_EQ(manager.plans().at(0).items.at(0).category, ExpenseCategory::software);
    EXPECT_EQ(manager.plans().at(0).items.at(0).notes, "yearly");
    EXPECT_EQ(manager.plans().at(0).items.at(1).name, "Twin") << "only the first with the id";

    manager.deleteItem(a.id, one.id);
    EXPECT_EQ(names(manager.plans().at(0).items), QStringList{"Two"}) << "both items with the id go";
    before = saves();
    manager.deleteItem(a.id, QUuid::createUuid());
    EXPECT_EQ(saves(), before + 1) << "the plan is found: the unchanged list is saved";
    // Reads the plans back from the stored bytes, to show that the deletion reached the store and
    // not just the manager's list.
    const auto back = ts::json::decode<QList<BudgetPlan>>(*this->stored(BudgetManager::key));
    ASSERT_TRUE(back);
    EXPECT_EQ(names(back->at(0).items), QStringList{"Two"});
}

TEST_F(BudgetStoreTest, StoredFormAndFigures) {
    BudgetItem noted = item("Noted", ExpenseCategory::other, 1, 2);
    noted.notes = QStringLiteral("n");
    BudgetManager manager(store, false, fixed());
    manager.addPlan(plan("P", 12, 2024, 0, {item("Bare", ExpenseCategory::meals, 1, 0), noted}));
    const QJsonArray array = QJsonDocument::fromJson(*stored(BudgetManager::key)).array();
    const QJsonObject bare = array[0][u"items"][0].toObject();
    // Notes that were never set leave no key at all in the stored form.
    EXPECT_FALSE(bare.contains(u"notes"));
    EXPECT_EQ(bare[u"category"], "Meals");
    EXPECT_EQ(array[0][u"items"][1][u"notes"], "n");
    // Ids are stored in upper case and without braces, unlike what QUuid's toString gives by
    // default.
    EXPECT_EQ(array[0][u"id"].toString(), manager.plans().at(0).id.toString(QUuid::WithoutBraces).toUpper());

    const BudgetPlan empty = plan("E", 12, 2024, 0);
    EXPECT_EQ(empty.plannedTotal(), 0);
    EXPECT_EQ(empty.spent(), 0);
    // Spending equal to the budget, here zero of zero, does not count as over it.
    EXPECT_FALSE(empty.isOverBudget());
    EXPECT_EQ(empty.monthLabel(kUS), "December 2024");
    EXPECT_EQ(plan("M", 3, 2025, 0).monthLabel(kUS), "March 2025");
    // The order is that of the labels, from Entertainment to Travel, and the report's sections
    // follow it too.
    EXPECT_EQ(budget::categoriesByLabel().first(), ExpenseCategory::entertainment);
    EXPECT_EQ(budget::categoriesByLabel().last(), ExpenseCategory::travel);
}

TEST_F(BudgetStoreTest, UndecodableBytesAreKeptAsideAndARestoreIsSeen) {
    QJsonArray array =
        QJsonDocument::fromJson(
            *ts::json::encode(QList<BudgetPlan>{plan("Good", 3, 2026, 1, {item("x", ExpenseCategory::meals, 1, 1)})}))
            .array();
    // Qt's JSON values are copies, so the changed item has to be put back level by level: into the
    // items, the plan and then the array.
    QJsonObject p = array[0].toObject();
    QJsonArray items = p[u"items"].toArray();
    QJsonObject bad = items[0].toObject();
    // The stored spelling is "Meals", so the lower-case word names no category. One such item is
    // enough to make the whole list undecodable.
    bad[u"category"] = QStringLiteral("meals");
    items[0] = bad;
    p[u"items"] = items;
    array[0] = p;
    const QByteArray spoilt = QJsonDocument(array).toJson();
    // The bytes must be in place before the manager is built, since it reads the store as it
    // starts.
    store.setData(spoilt, BudgetManager::key);

    BudgetManager manager(store, false, fixed());
    EXPECT_TRUE(manager.plans().isEmpty());
    EXPECT_EQ(store.data(BudgetManager::key + QStringLiteral(".unreadable")), spoilt);

    QSignalSpy changed(&manager, &BudgetManager::changed);
    put({plan("Restored", 3, 2026, 5)});
    // Once the reloaders have run, the manager must hold the plan that was put into the store
    // behind its back, and must have told its listeners.
    store.runReloaders();
    ASSERT_EQ(manager.plans().size(), 1);
    EXPECT_EQ(manager.plans().at(0).name, "Restored");
    EXPECT_GE(changed.size(), 1);
    EXPECT_EQ(store.data(BudgetManager::key + QStringLiteral(".unreadable")), spoilt) << "the copy stays";
}

TEST_F(BudgetStoreTest, ReportWorkedExampleAndEdgeCases) {
    BudgetManager manager(store, false, fixed());
    // ICU writes the space before "AM" as a narrow no-break space.
    const QString stamp = ts::Formatters::dateTime(clock, ts::DateStyle::Long, ts::TimeStyle::Short, "en_US");
    // Only this check evens out the space. The reports below are compared with the stamp as it
    // came, so they hold whichever space is written.
    EXPECT_EQ(QString(stamp).replace(QChar(0x202F), u' '), "March 15, 2026 at 9:41 AM");
    const BudgetPlan launch = plan("Launch", 3, 2026, 1000,
                                   {item("Team lunch", ExpenseCategory::meals, 200, 150.5),
                                    item("Licences", ExpenseCategory::software, 300, 200)});
    // Spent is 150.50 + 200.00 = 350.50, and the variance is the total budget less that, 1000.00 -
    // 350.50 = 649.50. The planned amounts, 500.00 in all, play no part in it.
    EXPECT_EQ(manager.generateReport(launch, kUS),
              "BUDGET REPORT: Launch\nPeriod: March 2026\nTotal Budget: $1,000.00\nSpent: $350.50\n"
              "Variance: $649.50\n\nMeals: Planned $200.00 | Actual $150.50\n  • Team lunch — $150.50/$200.00\n"
              "Software: Planned $300.00 | Actual $200.00\n  • Licences — $200.00/$300.00\n\n"
              "Generated by Tessaly • " +
                  stamp);
    // Without items the sections are empty and just the blank lines around them remain.
    EXPECT_EQ(manager.generateReport(plan("Empty", 3, 2026, 250), kUS),
              "BUDGET REPORT: Empty\nPeriod: March 2026\nTotal Budget: $250.00\nSpent: $0.00\nVariance: $250.00\n\n"
              "\nGenerated by Tessaly • " +
                  stamp);
    // Spent is 400 + 120 + 100 + 0 = 620, which is 120 over the 500. The two travel items stand
    // apart in the list but must share one section, and the percent sign in a name must come
    // through as it is.
    const QString over = manager.generateReport(
        plan("Over", 3, 2026, 500,
             {item("Travel a", ExpenseCategory::travel, 100, 400), item("50% deposit", ExpenseCategory::other, 1, 120),
              item("Travel b", ExpenseCategory::travel, 0, 100), item("Big", ExpenseCategory::entertainment, 0, 0)}),
        kUS);
    EXPECT_TRUE(over.contains("\nVariance: -$120.00\n")) << over.toStdString();
    EXPECT_TRUE(
        over.contains("Entertainment: Planned $0.00 | Actual $0.00\n  • Big — $0.00/$0.00\n"
                      "Other: Planned $1.00 | Actual $120.00\n  • 50% deposit — $120.00/$1.00\n"
                      "Travel: Planned $100.00 | Actual $500.00\n  • Travel a — $400.00/$100.00\n"
                      "  • Travel b — $100.00/$0.00\n"))
        << over.toStdString();
    // The report's money follows its locale: grouping, decimals and the sign's place.
    EXPECT_TRUE(manager.generateReport(plan("Big", 3, 2026, 1234567.891), kUS)
                    .contains("Total Budget: $1,234,567.89\nSpent: $0.00\n"));
    // German money groups with a dot, takes a comma for the decimals and puts the sign last, after
    // a no-break space.
    EXPECT_TRUE(manager.generateReport(plan("Euro", 3, 2026, 1234.5), QLocale(QLocale::German, QLocale::Germany))
                    .contains(QString::fromUtf8("Total Budget: 1.234,50\u00A0€\n")));
}

// The whole text must be one finite number in plain C form. Spaces around it, a currency sign or a
// comma refuse it, and so does 1e999, which is too large for a double.
TEST(BudgetAmounts, TheCReadingOfWholeText) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"250", 250},
        {"250.75", 250.75},
        {"-20", -20},
        {"2e3", 2000},
        {"0", 0},
        {"+5", 5},
        {" 250", std::nullopt},
        {"250 ", std::nullopt},
        {"$250", std::nullopt},
        {"1,500", std::nullopt},
        {"12,50", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"-inf", std::nullopt},
        {"1e999", std::nullopt},
        {"", std::nullopt},
        {"+-1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(budget::readAmount(QString::fromLatin1(c.text)), c.value) << c.text;
    // A total of zero gives an empty bar, with no division by it. Other results are held between 0
    // and 1: -5 of 10 gives 0, and 150 of 100 gives 1.
    EXPECT_EQ(budget::fillFraction(5, 0), 0);
    EXPECT_EQ(budget::fillFraction(-5, 10), 0);
    EXPECT_EQ(budget::fillFraction(150, 100), 1);
}

struct BudgetEstimate : FormattingFixture {};

TEST_F(BudgetEstimate, PromptSystemTextErrorsAndOneRequestAtATime) {
    BudgetEstimator estimator(*llm);
    // Three spaces are not an empty description: they are sent as they stand and show up in the
    // prompt checked below.
    estimator.description = QStringLiteral("   ");
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("Venue: $500\n")));
    // The task runs as soon as it is called, up to its first wait, so the estimator is already
    // generating before anything awaits it.
    QCoro::Task<void> first = estimator.estimate();
    EXPECT_TRUE(estimator.isGenerating());
    ts::test::run(estimator.estimate());  // a second tap while the first runs does nothing
    // Only now is the first request awaited to its end; the second call had to return while it was
    // still open.
    ts::test::run(std::move(first));
    ASSERT_EQ(groq.requests().size(), 1);
    EXPECT_EQ(sent(0).first, "You are a financial planning expert. Provide realistic budget estimations.");
    EXPECT_EQ(sent(0).second,
              "Create a detailed budget estimation with categories and amounts for:    \n\nFormat as "
              "a clear budget breakdown with category, item, and estimated cost.");
    EXPECT_EQ(estimator.result(), "Venue: $500");  // as the engine cleaned it
    EXPECT_FALSE(estimator.isGenerating());

    groq.enqueue(FakeProviderServer::status(401, "bad key"));
    ts::test::run(estimator.estimate());
    // A failure lands in the same result text as an answer would, replacing the earlier one. The
    // refused key is told in the app's own words, without the server's "bad key".
    EXPECT_EQ(estimator.result(),
              "Error: Every connected AI failed — Groq: API key rejected. Check AI Settings > Diagnostics.");
    estimator.description.clear();
    ts::test::run(estimator.estimate());
    // The two requests are the one that was answered and the one that was refused.
    EXPECT_EQ(groq.requests().size(), 2) << "an empty description sends nothing";
}
