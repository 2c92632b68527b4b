// The budget tracker's screens over stores on the test's folder, driven through their
// named controls.
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/SheetKeys.h"
#include "Tessaly/Documents/Screens/BudgetTrackerViews.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "tests/Design/StoreFixture.h"
#include "tests/Documents/FormattingFixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {

// The month and year match the fixture's clock. The id is new on each call, so two items with the
// same values are still different items.
BudgetItem budgetItem(const QString& name, double planned, double actual,
                      ExpenseCategory category = ExpenseCategory::software) {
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

// Each call makes a new id as well. A test that needs the same plan twice keeps the returned
// value, as the plan screen test does with its first plan.
BudgetPlan budgetPlan(const QString& name, int month, int year, double total, QList<BudgetItem> items = {}) {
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

// A missing parent or control is recorded as a failure with the name that was looked for, and null
// is returned. The type has to match too: a control of that name but another class is not found.
template <typename W = QWidget>
W* named(QWidget* parent, const char* name) {
    W* w = parent ? parent->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_TRUE(w) << name;
    return w;
}

QString text(QWidget* parent, const char* name) { return named<QLabel>(parent, name)->text(); }

}  // namespace

// Members are destroyed in reverse order, so the store outlives the manager and the tracker built
// on it, and the hub, which is handed plain pointers to both, goes first.
struct BudgetScreens : FormattingFixture {
    design_test::ProtectedStore protectedStore{QStringLiteral("budget")};
    // Manager and tracker read this through a lambda each time they ask for the time, so a test
    // can move the date by assigning to it, best before the hub is built.
    QDateTime clock = QDateTime(QDate(2026, 3, 15), QTime(9, 41));
    std::unique_ptr<BudgetManager> manager;
    std::unique_ptr<ExpenseTracker> expenses;
    std::unique_ptr<BudgetTrackerHubView> hub;

    void SetUp() override {
        FormattingFixture::SetUp();
        // Set after the base fixture's own setup so that this locale is the one in force. The
        // expected amounts and month names are in US English.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        manager = std::make_unique<BudgetManager>(protectedStore.store, false, [this] { return clock; });
        expenses = std::make_unique<ExpenseTracker>(protectedStore.store, [this] { return clock; });
    }
    void TearDown() override {
        // The hub must go while the services it points to still exist.
        hub.reset();
        QLocale::setDefault(QLocale::c());
    }
    // Called by each test once its clock is set, as the screens take their month from it. The hub
    // is really shown, because isVisible on a sheet is false while its window is hidden.
    BudgetTrackerHubView& makeHub() {
        hub = std::make_unique<BudgetTrackerHubView>(
            BudgetTrackerHubView::Services{manager.get(), expenses.get(), llm.get(), {}});
        hub->resize(560, 900);
        hub->show();
        return *hub;
    }
    // Goes through the button as a user would. The result is null when the open sheet is of
    // another kind, which is why callers assert on it first.
    NewBudgetPlanView* newPlan() {
        hub->findChild<QPushButton*>(QStringLiteral("newPlanButton"))->click();
        return qobject_cast<NewBudgetPlanView*>(hub->sheet());
    }
};

TEST_F(BudgetScreens, NewPlanReadsTheAmountInTheCForm) {
    makeHub();
    // A row without a value is text that must be refused. The C form takes a point for decimals
    // and an exponent, but no blanks around the number, no currency sign and no grouping, so
    // "12,50" is not read as 12.5 or 1250. Infinity and NaN are refused although they parse as
    // numbers, and a negative total is accepted.
    const struct {
        const char* total;
        std::optional<double> stored;
    } cases[] = {
        {"250.75", 250.75},     {" 250", std::nullopt},  {"250 ", std::nullopt},
        {"$250", std::nullopt}, {"1,500", std::nullopt}, {"12,50", std::nullopt},
        {"2e3", 2000},          {"inf", std::nullopt},   {"nan", std::nullopt},
        {"-20", -20},
    };
    for (const auto& c : cases) {
        NewBudgetPlanView* sheet = newPlan();
        ASSERT_TRUE(sheet) << c.total;
        auto* create = named<QPushButton>(sheet, "createButton");
        // The button only asks whether both fields hold text. Whether the total is a number is
        // decided on the click, so a bad one leaves the button enabled and the click without
        // effect.
        EXPECT_FALSE(create->isEnabled());
        named<QLineEdit>(sheet, "nameField")->setText(QStringLiteral(" Q1 "));
        EXPECT_FALSE(create->isEnabled()) << "the total is still empty";
        named<QLineEdit>(sheet, "totalBudgetField")->setText(QString::fromLatin1(c.total));
        const qsizetype before = manager->plans().size();
        create->click();
        if (c.stored) {
            ASSERT_EQ(manager->plans().size(), before + 1) << c.total;
            const BudgetPlan& made = manager->plans().last();
            EXPECT_EQ(made.totalBudget, *c.stored);
            // The blanks around the name are kept as typed.
            EXPECT_EQ(made.name, " Q1 ");
            EXPECT_EQ(made.month, 3);
            EXPECT_EQ(made.year, 2026);
            EXPECT_TRUE(made.items.isEmpty());
            EXPECT_FALSE(sheet->isVisible()) << c.total;
        } else {
            EXPECT_EQ(manager->plans().size(), before) << c.total;
            EXPECT_TRUE(sheet->isVisible()) << c.total;
            // After a refused total the sheet stays open for another try, so it has to be closed
            // here before the next row opens its own.
            sheet->close();
        }
        // Lets the events of the closing sheet run before the next one is opened.
        QCoreApplication::processEvents();
    }
}

// Return creates the plan once it can be created, and never throws the typing away.
TEST_F(BudgetScreens, ReturnInCreatePlanCreatesIt) {
    // Installed on the application object, so the handling of Return applies to the sheet without
    // the sheet being told about it.
    ts::design::installDialogKeys(qApp);
    makeHub();
    NewBudgetPlanView* sheet = newPlan();
    ASSERT_TRUE(sheet);
    auto* name = named<QLineEdit>(sheet, "nameField");
    // The name has the focus from the start, so typing can begin at once.
    EXPECT_EQ(sheet->focusWidget(), name);
    QTest::keyClicks(name, QStringLiteral("Spring"));
    // With the total still empty the create button is disabled. Return must then do nothing at
    // all; in particular it must not fall through to a button that closes the sheet.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible()) << "no total yet: nothing to create, nothing cancelled";
    auto* total = named<QLineEdit>(sheet, "totalBudgetField");
    QTest::keyClicks(total, QStringLiteral("900"));
    const qsizetype before = manager->plans().size();
    QTest::keyClick(total, Qt::Key_Return);
    ASSERT_EQ(manager->plans().size(), before + 1);
    EXPECT_EQ(manager->plans().last().name, QStringLiteral("Spring"));
}

TEST_F(BudgetScreens, AYearOutsideTheListStillCreatesThatYear) {
    // Has to come before makeHub, so that the sheet starts out from this date.
    clock = QDateTime(QDate(2031, 7, 4), QTime(12, 0));
    makeHub();
    NewBudgetPlanView* sheet = newPlan();
    ASSERT_TRUE(sheet);
    // 2031 is not among the years offered, so nothing is selected. The plan's year must therefore
    // not depend on the selection alone, or it would be lost.
    EXPECT_EQ(named<QComboBox>(sheet, "yearPicker")->currentIndex(), -1);
    EXPECT_EQ(named<QComboBox>(sheet, "monthPicker")->currentText(), "July");
    named<QLineEdit>(sheet, "nameField")->setText(QStringLiteral("Later"));
    named<QLineEdit>(sheet, "totalBudgetField")->setText(QStringLiteral("10"));
    named<QPushButton>(sheet, "createButton")->click();
    ASSERT_EQ(manager->plans().size(), 1);
    EXPECT_EQ(manager->plans().at(0).year, 2031);
    EXPECT_EQ(manager->plans().at(0).month, 7);
}

TEST_F(BudgetScreens, OverviewCardAndItemCards) {
    // Nine items in all: 100 + 100 + 7 × 10 gives 270 planned, and 100 + 100.01 gives 200.01
    // spent, both above the total of 180.
    QList<BudgetItem> items{budgetItem("Exact", 100, 100), budgetItem("Over", 100, 100.01)};
    for (int i = 0; i < 7; ++i) items << budgetItem(QStringLiteral("Item %1").arg(i), 10, 0);
    // Three plans to pick from: the overview skips February and takes the first of the two March
    // plans.
    manager->setPlans({budgetPlan("Other month", 2, 2026, 50), budgetPlan("Launch", 3, 2026, 180, items),
                       budgetPlan("Second", 3, 2026, 1)});
    makeHub();
    // isVisibleTo asks whether the label itself is hidden below the hub, whatever the state of the
    // window.
    EXPECT_FALSE(named(hub.get(), "overviewEmpty")->isVisibleTo(hub.get()));
    EXPECT_EQ(text(hub.get(), "monthLabel"), "March 2026");
    EXPECT_EQ(text(hub.get(), "planName"), "Launch");
    // Whole amounts are written as the others are, with the locale's grouping and cents.
    EXPECT_EQ(text(hub.get(), "totalBudget"), "$180.00");
    EXPECT_EQ(text(hub.get(), "plannedText"), "$270.00 / $180.00");
    EXPECT_EQ(text(hub.get(), "spentText"), "$200.01 / $180.00");
    // What remains is the total less what is planned, 180 - 270, not less what is spent, which
    // would give -$20.01.
    EXPECT_EQ(text(hub.get(), "remainingValue"), "-$90.00");
    EXPECT_EQ(text(hub.get(), "itemsValue"), "9");
    // 270 of 180 is 1.5, held at 1 so that the bar never draws past its end. The colour tells that
    // the budget is exceeded.
    EXPECT_EQ(named<BudgetProgressBar>(hub.get(), "plannedBar")->fraction(), 1);
    EXPECT_EQ(named<BudgetProgressBar>(hub.get(), "spentBar")->color(), ts::design::systemRed());
    QAbstractItemModel* cards = named<QListView>(hub.get(), "overviewItems")->model();
    // Watches the model for broken signals and indexes from here on and aborts the test run on the
    // first one.
    QAbstractItemModelTester tester(cards, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The overview lists at most eight items, while the count above gives all nine.
    ASSERT_EQ(cards->rowCount(), 8);
    EXPECT_FALSE(cards->index(0, 0).data(BudgetItemListModel::OverPlanRole).toBool()) << "100 against 100";
    EXPECT_TRUE(cards->index(1, 0).data(BudgetItemListModel::OverPlanRole).toBool()) << "100.01 against 100";
    ts::test::saveScreenshot(*hub, QStringLiteral("budget-hub-overview"));
}

TEST_F(BudgetScreens, ABudgetOfZeroDrawsEmptyBarsAndOtherMonthsShowTheEmptyState) {
    // With a total of 0 there is no share to work out, so the bars stay empty. The colour is
    // decided separately by comparing amounts: 5 spent is more than 0, hence red.
    manager->setPlans({budgetPlan("Zero", 3, 2026, 0, {budgetItem("Paid", 0, 5)})});
    makeHub();
    EXPECT_EQ(named<BudgetProgressBar>(hub.get(), "plannedBar")->fraction(), 0);
    EXPECT_EQ(named<BudgetProgressBar>(hub.get(), "spentBar")->fraction(), 0);
    EXPECT_EQ(named<BudgetProgressBar>(hub.get(), "spentBar")->color(), ts::design::systemRed());
    // The hub is already open, so this also checks that it follows a change in the manager. 50 of
    // 50 fills the bar but is not over it, hence green.
    manager->setPlans({budgetPlan("Exact", 3, 2026, 50, {budgetItem("All", 0, 50)})});
    EXPECT_EQ(named<BudgetProgressBar>(hub.get(), "spentBar")->fraction(), 1);
    EXPECT_EQ(named<BudgetProgressBar>(hub.get(), "spentBar")->color(), ts::design::systemGreen());
    // A plan for April is none for the clock's March, so the overview is empty, while the planning
    // tab lists plans of all months.
    manager->setPlans({budgetPlan("April", 4, 2026, 50)});
    EXPECT_TRUE(named(hub.get(), "overviewEmpty")->isVisibleTo(hub.get()));
    hub->setTab(1);
    EXPECT_FALSE(named(hub.get(), "planningEmpty")->isVisibleTo(hub.get()));
    EXPECT_EQ(named<QListView>(hub.get(), "planList")->model()->rowCount(), 1);
}

// The division cuts towards zero, so 19 and 18 fall in this month, 17 and 16 in the month before,
// and so on. Within a pair the odd one is a second older. By date the order is therefore E18, E19,
// E16, E17 and on to E4 in fifteenth place, which differs from the order they are stored in, so
// the model has to sort.
TEST_F(BudgetScreens, ExpensesSegmentShowsTheFifteenNewest) {
    QList<Expense> all;
    for (int i = 0; i < 20; ++i) {
        Expense e;
        e.id = QUuid::createUuid();
        e.title = QStringLiteral("E%1").arg(i);
        e.amount = 10;
        e.category = ExpenseCategory::meals;
        // Two a month, going back ten months: the newest last.
        e.date = clock.addMonths(-(19 - i) / 2).addSecs(-(i % 2));
        all << e;
    }
    expenses->setExpenses(all);
    makeHub();
    hub->setTab(2);
    QAbstractItemModel* rows = named<QListView>(hub.get(), "recentExpenses")->model();
    QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(rows->rowCount(), 15);
    EXPECT_EQ(rows->index(0, 0).data().toString(), "E18");
    EXPECT_EQ(rows->index(14, 0).data().toString(), "E4");
    // E18 and E19 at 10 each.
    EXPECT_EQ(text(hub.get(), "monthTotal"), "$20.00") << "this month's two only";
}

TEST_F(BudgetScreens, PlanScreenItemsAddEditAndDelete) {
    // Kept in a variable because the plan is both stored and opened below, and both must carry the
    // same id.
    const BudgetPlan launch =
        budgetPlan("Launch", 3, 2026, 100, {budgetItem("A", 10, 0), budgetItem("B", 10, 30), budgetItem("C", 10, 0)});
    manager->setPlans({launch, budgetPlan("Empty", 3, 2025, -5)});
    makeHub();
    hub->setTab(1);
    hub->openPlan(manager->plans().at(1));
    QWidget* empty = hub->pushed();
    ASSERT_TRUE(empty);
    EXPECT_EQ(text(empty, "itemsHeader"), "Items (0)");
    EXPECT_EQ(text(empty, "spentValue"), "$0.00");
    // The label's colour compares spent with budget: 0 is more than -5, so it is red without an
    // expense.
    EXPECT_TRUE(named<QLabel>(empty, "spentValue")->styleSheet().contains(ts::design::systemRed().name()))
        << "a negative budget is exceeded by nothing";
    hub->back();

    hub->openPlan(launch);
    auto* detail = qobject_cast<BudgetPlanDetailView*>(hub->pushed());
    ASSERT_TRUE(detail);
    EXPECT_EQ(text(detail, "budgetValue"), "$100.00");
    EXPECT_EQ(text(detail, "spentValue"), "$30.00");
    // Lets the pushed page finish its layout before the picture is taken.
    QCoreApplication::processEvents();
    ts::test::saveScreenshot(*hub, QStringLiteral("budget-plan"));
    // Add: "inf" does nothing, 40 adds an item of today's month with nothing spent.
    named<QPushButton>(detail, "addItemButton")->click();
    auto* add = detail->findChild<AddBudgetItemView*>();
    ASSERT_TRUE(add);
    named<QLineEdit>(add, "nameField")->setText(QStringLiteral("Ads"));
    named<QLineEdit>(add, "amountField")->setText(QStringLiteral("inf"));
    named<QPushButton>(add, "addButton")->click();
    // The rejected amount leaves the form open, so the same fields are used again for the valid
    // one.
    EXPECT_EQ(manager->plans().at(0).items.size(), 3);
    named<QLineEdit>(add, "amountField")->setText(QStringLiteral("40"));
    named<QPushButton>(add, "addButton")->click();
    ASSERT_EQ(manager->plans().at(0).items.size(), 4);
    // No category was chosen in the form, and this is what it starts with.
    EXPECT_EQ(manager->plans().at(0).items.last().category, ExpenseCategory::other);
    EXPECT_EQ(manager->plans().at(0).items.last().actualAmount, 0);
    // The open page shows the new count without being opened again.
    EXPECT_EQ(text(detail, "itemsHeader"), "Items (4)");
    // Two rows deleted with the Delete key.
    QListView* list = detail->items();
    // Rows 0 and 2 are A and C of A, B, C, Ads. The two are deliberately not neighbours: removing
    // row 0 first moves the others up, and row 2 would then be Ads, leaving B and C.
    list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
    list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::Select);
    // Sent straight to the list, so the deletion is done when sendEvent returns and needs no
    // focus.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &del);
    QStringList left;
    for (const BudgetItem& i : manager->plans().at(0).items) left << i.name;
    EXPECT_EQ(left, (QStringList{"B", "Ads"}));
    EXPECT_EQ(list->model()->rowCount(), 2);
    // Edit: the category and the actual amount; "inf" in an amount field changes nothing.
    Q_EMIT list->activated(list->model()->index(0, 0));
    auto* editor = qobject_cast<EditBudgetItemView*>(hub->pushed());
    ASSERT_TRUE(editor);
    // Row 0 is now B, planned at 10 with 30 spent: the variance is planned less actual, so
    // overspending is negative.
    EXPECT_EQ(text(editor, "varianceValue"), "-$20.00");
    auto* actual = named<QLineEdit>(editor, "actualField");
    actual->setText(QStringLiteral("inf"));
    // setText does not emit textEdited, the signal of a user's typing, so the test emits it after
    // each change of the text.
    Q_EMIT actual->textEdited(actual->text());
    EXPECT_EQ(editor->item().actualAmount, 30);
    // What the field writes (grouped, with the currency) reads back.
    actual->setText(QStringLiteral("$1,234.50"));
    Q_EMIT actual->textEdited(actual->text());
    EXPECT_EQ(editor->item().actualAmount, 1234.5);
    actual->setText(QStringLiteral("$12.50"));
    Q_EMIT actual->textEdited(actual->text());
    EXPECT_EQ(text(editor, "varianceValue"), "-$2.50");
    auto* category = named<QComboBox>(editor, "categoryPicker");
    category->setCurrentIndex(category->findText("Travel"));
    // Choosing an index in code does not emit activated either, so the user's choice is completed
    // by hand.
    Q_EMIT category->activated(category->currentIndex());
    named<QPushButton>(editor, "saveButton")->click();
    // Up to here only the editor's own copy was looked at; now the saved item is read from the
    // manager.
    EXPECT_EQ(manager->plans().at(0).items.at(0).category, ExpenseCategory::travel);
    EXPECT_EQ(manager->plans().at(0).items.at(0).actualAmount, 12.5);
    EXPECT_EQ(hub->pushed(), detail) << "Save returns to the plan";
    EXPECT_EQ(list->model()->index(0, 0).data(BudgetItemListModel::CategoryRole).toInt(), int(ExpenseCategory::travel));
}

TEST_F(BudgetScreens, ReportsGenerateEachPlansOwnReport) {
    manager->setPlans(
        {budgetPlan("Launch", 3, 2026, 1000, {budgetItem("Licences", 300, 200)}), budgetPlan("Other", 2, 2026, 50)});
    makeHub();
    hub->setTab(3);
    QListView* reports = named<QListView>(hub.get(), "reportList");
    // The second row is taken first, so a screen that always reported on the first plan would fail
    // here.
    Q_EMIT reports->activated(reports->model()->index(1, 0));
    auto* sheet = qobject_cast<ReportPreviewView*>(hub->sheet());
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->reportText().startsWith("BUDGET REPORT: Other\nPeriod: February 2026\n"));
    Q_EMIT reports->activated(reports->model()->index(0, 0));
    // Activating the other row puts a new report in the sheet's place, so the pointer must be
    // fetched again and the earlier one no longer used.
    sheet = qobject_cast<ReportPreviewView*>(hub->sheet());
    ASSERT_TRUE(sheet);
    // Compared with the manager's own text, so the test holds whatever the report's wording; the
    // check is that the screen shows it unchanged.
    EXPECT_EQ(named<QPlainTextEdit>(sheet, "reportText")->toPlainText(),
              manager->generateReport(manager->plans().at(0)));
    sheet->resize(520, 420);
    ts::test::saveScreenshot(*sheet, QStringLiteral("budget-report"));
    named<QPushButton>(sheet, "doneButton")->click();
}

TEST_F(BudgetScreens, EstimatorButtonFollowsTheDescription) {
    makeHub();
    named<QPushButton>(hub.get(), "estimatorLink")->click();
    auto* view = qobject_cast<AIBudgetEstimatorView*>(hub->pushed());
    ASSERT_TRUE(view);
    auto* button = named<QPushButton>(view, "estimateButton");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->text(), "Estimate Budget");
    // Blanks count as a description: the button asks only whether the text is empty.
    named<QPlainTextEdit>(view, "descriptionEditor")->setPlainText(QStringLiteral("  "));
    EXPECT_TRUE(button->isEnabled());
    // The answer is queued before the click so that the request finds it waiting.
    groq.enqueue(FakeProviderServer::ok(QStringLiteral("Venue: $500")));
    button->click();
    // Read directly after the click, before the event loop can deliver the answer, so the busy
    // state is certain to be seen. The disabled button also keeps a second request from being
    // started meanwhile.
    EXPECT_EQ(button->text(), "Estimating...");
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view->estimator().isGenerating(); }));
    EXPECT_EQ(text(view, "resultText"), "Venue: $500");
    // One blank belongs to the prompt and two are the description, so the text is sent as typed,
    // without trimming.
    EXPECT_TRUE(sent(0).second.contains("for:   \n\n"));
}
