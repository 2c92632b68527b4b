// The budget planner's figures and screen over a plan store that does not persist.
#include "Tessaly/Organizer/BudgetPlannerModels.h"
#include "Tessaly/Organizer/Screens/BudgetPlannerView.h"
#include "tests/Organizer/OrganizerFixture.h"
#include "tests/Support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace budget_view_tests {

using BudgetPlannerEngine::formatCurrency;
using BudgetPlannerEngine::Spend;
using organizer_fixture::local;
namespace F = BudgetPlannerFigures;

// Finds a descendant by object name and by type, so a control that keeps its name but changes its
// class is reported too. The message carries the name because the failure is recorded in this
// helper and not at the calling line.
template <typename W>
W* child(QWidget& parent, const QString& name) {
    W* w = parent.findChild<W*>(name);
    EXPECT_TRUE(w) << name.toStdString();
    return w;
}

// The amount defaults to 0 because several cases look at names and buckets alone.
BudgetLine line(QString name, BudgetBucket bucket, double planned = 0) {
    BudgetLine l;
    l.name = std::move(name);
    l.bucket = bucket;
    l.planned = planned;
    return l;
}

// A plan without lines gives spending nothing to match, so whatever is spent under it counts as
// wants.
MonthlyBudget plan(double income, BudgetMethod method, QList<BudgetLine> lines = {}) {
    MonthlyBudget p;
    p.income = income;
    p.method = method;
    p.lines = std::move(lines);
    return p;
}

// The view reads spending and bills through callbacks that capture this fixture. A test changes
// the two fields and then calls refresh() to see the new figures, since the assignment itself
// tells the view nothing. The view has to be gone before the fixture is, as the callbacks hold a
// bare pointer to it.
struct BudgetPlannerTest : organizer_fixture::OrganizerFixture {
    BudgetPlanStore plans{nullptr};
    QList<Spend> spending;
    double bills = 0;
    // The date handed to both callbacks is ignored, so the view gets the same list and sum
    // whatever month it asks about.
    std::unique_ptr<BudgetPlannerView> makeView() {
        return std::make_unique<BudgetPlannerView>(
            plans, BudgetPlannerView::Sources{[this](const QDateTime&) { return spending; },
                                              [this](const QDateTime&) { return bills; }, clockUtc(), nullptr});
    }
};

TEST_F(BudgetPlannerTest, FiguresFollowThePlanMethodAndMonth) {
    const QDateTime jan22 = local(2024, 1, 22, 15);
    const struct {
        const char* what;
        MonthlyBudget plan;
        QList<Spend> spending;
        double bills;
        QDateTime now;
        // Income less savings target, spending and bills, divided by the days left with today
        // counted. In the example 3000 − 600 − 900 − 200 = 1300, and Jan 22 to 31 is 10 days,
        // which gives 130. A negative remainder becomes 0, as with 1000 − 200 − 5000.
        double safePerDay;
        // Needs, wants and savings, in the same order as the two arrays below. 50/30/20 splits the
        // income, so 3000 gives 1500, 900 and 600. Zero-based adds up the planned lines of a
        // bucket instead: 800 and 200 at an income of 2000, and 0 for savings without a line.
        std::array<double, 3> targets;
        // Spending goes to the bucket of the line whose name it matches: "Rent January" finds the
        // line "Rent" in needs. With no matching line it goes to wants, as the example's rent of
        // 900 does.
        std::array<double, 3> spent;
        // Green below the target, orange when it is met exactly, red above it. A target of 0 is
        // the edge case: 0 spent stays green although it equals the target, while 40 spent is red.
        std::array<const char*, 3> tints;
    } cases[] = {
        {"the example",
         plan(3000, BudgetMethod::fiftyThirtyTwenty),
         {{"Rent", 900, local(2024, 1, 3)}},
         200,
         jan22,
         130,
         {1500, 900, 600},
         {0, 900, 0},
         {"green", "orange", "green"}},
        {"50/30/20 at 2000",
         plan(2000, BudgetMethod::fiftyThirtyTwenty),
         {},
         0,
         jan22,
         160,
         {1000, 600, 400},
         {0, 0, 0},
         {"green", "green", "green"}},
        {"zero-based without savings lines",
         plan(2000, BudgetMethod::zeroBased,
              {line("Rent", BudgetBucket::needs, 800), line("Fun", BudgetBucket::wants, 200)}),
         {{"Rent January", 800, local(2024, 1, 2)}},
         0,
         jan22,
         120,
         {800, 200, 0},
         {800, 0, 0},
         {"orange", "green", "green"}},
        {"matched spending on lines planned at 0",
         plan(500, BudgetMethod::zeroBased, {line("Food", BudgetBucket::needs)}),
         {{"Food market", 40, local(2024, 1, 2)}},
         0,
         jan22,
         46,
         {0, 0, 0},
         {40, 0, 0},
         {"red", "green", "green"}},
        {"the last day of the month",
         plan(1000, BudgetMethod::fiftyThirtyTwenty),
         {},
         0,
         local(2024, 1, 31, 23, 30),
         800,
         {500, 300, 200},
         {0, 0, 0},
         {"green", "green", "green"}},
        {"spending beyond the money left",
         plan(1000, BudgetMethod::fiftyThirtyTwenty),
         {{"Car", 5000, local(2024, 1, 2)}},
         0,
         jan22,
         0,
         {500, 300, 200},
         {0, 5000, 0},
         {"green", "red", "green"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const F::Figures f = F::compute(c.plan, c.spending, c.bills, c.now);
        EXPECT_DOUBLE_EQ(f.safePerDay, c.safePerDay);
        ASSERT_EQ(f.buckets.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(f.buckets[i].target, c.targets[i]) << i;
            EXPECT_DOUBLE_EQ(f.buckets[i].spent, c.spent[i]) << i;
            EXPECT_EQ(f.buckets[i].tint, QString::fromLatin1(c.tints[i])) << i;
            // The expected value comes from progressFraction() itself, so this checks that
            // compute() agrees with the helper. The helper's own result for a target of 0 is
            // checked in the next test.
            EXPECT_DOUBLE_EQ(f.buckets[i].fraction, F::progressFraction(c.spent[i], c.targets[i])) << i;
        }
    }
    // Today counts as a day left, so the last day gives 1 from its first minute and the amount per
    // day is not divided by zero there.
    EXPECT_EQ(F::daysLeftInMonth(local(2024, 1, 31, 0, 0)), 1);
    EXPECT_EQ(F::daysLeftInMonth(jan22), 10);
    // Unmatched spending counts as spent and in wants, on no line.
    const MonthlyBudget groceries =
        plan(2000, BudgetMethod::fiftyThirtyTwenty, {line("Groceries", BudgetBucket::needs, 300)});
    const F::Figures f = F::compute(groceries, {{"Cinema", 25, local(2024, 1, 5)}}, 0, jan22);
    EXPECT_DOUBLE_EQ(f.spentSoFar, 25);
    EXPECT_DOUBLE_EQ(f.byLine.unmatched, 25);
    EXPECT_TRUE(f.byLine.byLine.isEmpty());
    EXPECT_DOUBLE_EQ(f.buckets[1].spent, 25);
}

TEST_F(BudgetPlannerTest, PlanEditsAddAndDeleteWhereTheSectionSays) {
    MonthlyBudget p = plan(
        250, BudgetMethod::fiftyThirtyTwenty,
        {line("Rent", BudgetBucket::needs), line("Cinema", BudgetBucket::wants), line("Power", BudgetBucket::needs),
         line("Games", BudgetBucket::wants), line("Books", BudgetBucket::wants)});
    // The row number counts within the wants section, not within the plan. Row 1 of Cinema, Games
    // and Books is Games, which has index 3 among the five lines; index 1 of the whole plan would
    // be Cinema.
    const MonthlyBudget deleted = F::withLinesDeleted(p, BudgetBucket::wants, {1});
    QStringList names;
    for (const BudgetLine& l : deleted.lines) names << l.name;
    EXPECT_EQ(names, (QStringList{"Rent", "Cinema", "Power", "Books"}));
    // A new line goes to the end of the whole plan, whatever its bucket, which is why last() finds
    // it here and in the screen test.
    const MonthlyBudget added = F::withLineAdded(p, BudgetBucket::savings);
    EXPECT_EQ(added.lines.last().name, QStringLiteral("New line"));
    EXPECT_EQ(added.lines.last().bucket, BudgetBucket::savings);
    EXPECT_EQ(added.lines.last().planned, 0);

    const QDateTime now = local(2024, 1, 31, 12);
    // Three times the income of 250 would be 750, so the floor of 1000 applies. At 2000 the same
    // rule gives the 6000 below.
    EXPECT_EQ(F::withGoalAdded(p, now).goals.last().target, 1000);
    p.income = 2000;
    const SavingsGoal goal = F::withGoalAdded(p, now).goals.last();
    EXPECT_EQ(goal.target, 6000);
    EXPECT_EQ(goal.name, QStringLiteral("Emergency fund"));
    EXPECT_EQ(goal.by, ts::Calendar::addMonths(now, 12));
    const struct {
        // The step is a twentieth of the target, rounded to a whole number and at least 10: 5000
        // gives 250, 210 gives 10.5 and so 11, 150 gives 7.5 and so 10. The maximum is the target
        // but at least 1, so a target of 0 still leaves a range.
        double target, step, maximum;
    } steps[] = {{0, 10, 1}, {5000, 250, 5000}, {150, 10, 150}, {210, 11, 210}, {190, 10, 190}};
    for (const auto& s : steps) {
        EXPECT_EQ(F::goalStep(s.target), s.step) << s.target;
        EXPECT_EQ(F::goalMaximum(s.target), s.maximum) << s.target;
    }
    // With a target of 0 both results have to be a plain 0. A NaN from dividing zero by zero would
    // fail here, because it compares equal to nothing.
    SavingsGoal none;
    none.target = 0;
    none.by = now;
    EXPECT_EQ(F::progressFraction(none.saved, none.target), 0);
    EXPECT_EQ(none.monthlyAmount(now).amount, 0);
}

TEST_F(BudgetPlannerTest, AmountsReadAsCurrencyAndNonFiniteOnesAreRefused) {
    // The locale decides what dot and comma mean. Here the comma groups thousands; in the German
    // text the dot does and the comma starts the decimals, so both read as 1250.
    EXPECT_EQ(F::parseAmount(QStringLiteral("$1,250"), QStringLiteral("en_US")), 1250);
    EXPECT_EQ(F::parseAmount(QStringLiteral("1250.5"), QStringLiteral("en_US")), 1250.5);
    EXPECT_EQ(F::parseAmount(QStringLiteral("1.250,00 €"), QStringLiteral("de_DE")), 1250);
    // "12abc" shows that a leading number is not enough, "$" that a symbol without digits is no
    // amount, and "1e999" that a value beyond the range of a double is refused rather than taken
    // as infinity.
    for (const char* bad : {"", "abc", "12abc", "1e999", "∞", "NaN", "$"})
        EXPECT_FALSE(F::parseAmount(QString::fromUtf8(bad), QStringLiteral("en_US"))) << bad;
}

TEST_F(BudgetPlannerTest, TheScreenShowsTheMonthAndRecordsEveryEdit) {
    // Ten days of the month are left on this date, which the amounts per day further down rely on.
    clock = QDateTime(QDate(2024, 1, 22), QTime(15, 0), secretary_fixture::berlin());
    auto view = makeView();
    view->show();
    // Income 0: no month figures, but the buckets and goals.
    EXPECT_FALSE(child<QWidget>(*view, "thisMonthSection")->isVisible());
    EXPECT_FALSE(child<QWidget>(*view, "warningsSection")->isVisible());
    EXPECT_TRUE(child<QWidget>(*view, "bucketSection_needs")->isVisible());
    EXPECT_TRUE(child<QWidget>(*view, "goalsSection")->isVisible());
    spending = {{QStringLiteral("Locksmith"), 25, local(2024, 1, 5)}};
    view->refresh();
    EXPECT_TRUE(child<QWidget>(*view, "unmatchedSection")->isVisible());
    EXPECT_EQ(child<QLabel>(*view, "unmatchedSpending")->text(), formatCurrency(25));

    auto* income = child<QLineEdit>(*view, "incomeField");
    income->setText(QStringLiteral("$3,000"));
    // setText() does not emit editingFinished, so the test emits it in place of Return or of
    // leaving the field.
    Q_EMIT income->editingFinished();
    EXPECT_EQ(plans.budget().income, 3000);
    EXPECT_TRUE(child<QWidget>(*view, "thisMonthSection")->isVisible());
    EXPECT_EQ(income->text(), formatCurrency(3000));
    // A text that is no finite number keeps the stored amount.
    income->setText(QStringLiteral("1e999"));
    Q_EMIT income->editingFinished();
    EXPECT_EQ(plans.budget().income, 3000);
    EXPECT_EQ(income->text(), formatCurrency(3000));

    // 10 a day is green, 9.99 orange: 3000 − 600 saved, over 10 days.
    const struct {
        // Written as the 2400 left after savings, minus what should remain: 100 or 99.9.
        double spent;
        const char* tint;
    } days[] = {{2400 - 100, "green"}, {2400 - 99.9, "orange"}};
    for (const auto& d : days) {
        spending = {{QStringLiteral("Cinema"), d.spent, local(2024, 1, 5)}};
        view->refresh();
        EXPECT_EQ(child<QLabel>(*view, "safePerDay")->property("tint").toString(), QString::fromLatin1(d.tint));
    }
    spending.clear();
    view->refresh();
    // No method was chosen in this test, so 1500 of 3000 also shows that a fresh store splits by
    // 50/30/20.
    EXPECT_EQ(child<QLabel>(*view, "bucketAmounts_needs")->text(),
              formatCurrency(0) + QStringLiteral(" of ") + formatCurrency(1500));
    EXPECT_EQ(child<QProgressBar>(*view, "bucketBar_needs")->value(), 0);

    // Lines: a plan typed as currency, a refused one, then a delete.
    BudgetLinesModel* wants = view->linesModel(BudgetBucket::wants);
    // Checks the model's signals and indexes during the add, edits and delete below and aborts on
    // a breach. Being declared after the view, it is destroyed before it.
    QAbstractItemModelTester tester(wants, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int before = wants->rowCount();
    QTest::mouseClick(child<QPushButton>(*view, "addLine_wants"), Qt::LeftButton);
    ASSERT_EQ(wants->rowCount(), before + 1);
    // The new line is the last row, so the old row count is its index. No row is added or removed
    // until the delete, which keeps this index valid for the edits.
    const QModelIndex plannedCell = wants->index(before, BudgetLinesModel::PlanColumn);
    EXPECT_TRUE(wants->setData(plannedCell, QStringLiteral("$120")));
    EXPECT_EQ(plans.budget().lines.last().planned, 120);
    EXPECT_FALSE(wants->setData(plannedCell, QStringLiteral("∞")));
    EXPECT_EQ(plans.budget().lines.last().planned, 120);
    auto* table = child<QTableView>(*view, "lines_wants");
    // Typed into the cell's editor: the plan changes when the editor commits.
    table->edit(plannedCell);
    // The editor exists as a child of the table only while the cell is being edited, so edit() has
    // to come before this lookup.
    auto* editor = table->findChild<QLineEdit*>(QStringLiteral("linePlanEditor"));
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("$75"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::sendPostedEvents();  // the delegate commits on a queued call
    EXPECT_EQ(plans.budget().lines.last().planned, 75);
    view->show();
    QApplication::setActiveWindow(view->window());
    // A widget in an inactive window does not hold the keyboard focus, so the test waits for
    // activation before it focuses the table and sends Delete.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
    table->setFocus();
    table->selectRow(before);
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(wants->rowCount(), before);

    QTest::mouseClick(child<QPushButton>(*view, "addGoalButton"), Qt::LeftButton);
    ASSERT_EQ(plans.budget().goals.size(), 1);
    // Three times the income of 3000, the rule the plan edits test checks at 2000.
    EXPECT_EQ(plans.budget().goals[0].target, 9000);
    SavingsGoalsModel* goals = view->goalsModel();
    EXPECT_TRUE(goals->setData(goals->index(0, SavingsGoalsModel::SavedColumn), 450.0));
    EXPECT_EQ(plans.budget().goals[0].saved, 450);
    view->resize(520, 900);
    ts::test::saveScreenshot(*view, QStringLiteral("budget-planner"));
}

}  // namespace budget_view_tests
