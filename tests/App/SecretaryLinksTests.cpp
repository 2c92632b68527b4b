#include "Tessaly/Connections/Screens/AllTasksView.h"
#include "Tessaly/Connections/Screens/MoneyOverviewView.h"
#include "Tessaly/Secretary/Screens/SecretaryLists.h"
#include "tests/App/WindowFixture.h"

#include <QDir>
#include <gtest/gtest.h>

namespace secretary_links_tests {

using apptest::settle;

using apptest::Window;

TEST(SecretaryLinks, PlannerAndFinanceLinksOpenTheirScreensAndSheets) {
    Window w;
    // Another Planner mode is remembered; the link still shows the lists.
    w.prefs.set(QStringLiteral("corvane.subtab"), 2);
    w.view->handleOpenURL(QStringLiteral("tessaly://planner/reminders"));
    settle();
    EXPECT_EQ(w.router.section(), RootSection::tasks);
    auto* lists = w.view->findChild<SecretaryListsView*>();
    ASSERT_NE(lists, nullptr);
    EXPECT_TRUE(lists->isVisible());
    EXPECT_EQ(lists->shownList(), SecretaryListsView::List::reminders);

    // Scheme and host are written in another case here and must match all the same.
    w.view->handleOpenURL(QStringLiteral("TESSALY://Planner/tasks/new"));
    settle();
    ASSERT_NE(lists->tasks()->openSheet(), nullptr);
    EXPECT_EQ(lists->tasks()->openSheet()->objectName(), QStringLiteral("AddTaskView"));
    lists->tasks()->openSheet()->reject();

    w.view->handleOpenURL(QStringLiteral("tessaly://finance/expenses/new"));
    settle();
    EXPECT_EQ(w.router.section(), RootSection::money);
    auto* expenses = w.view->findChild<ExpenseTrackerView*>();
    ASSERT_NE(expenses, nullptr);
    EXPECT_TRUE(expenses->isVisible());
    ASSERT_NE(expenses->openSheet(), nullptr);
    EXPECT_EQ(expenses->openSheet()->objectName(), QStringLiteral("AddExpenseView"));
    expenses->openSheet()->reject();

    w.view->handleOpenURL(QStringLiteral("tessaly://finance/progress"));
    settle();
    auto* finance = w.view->findChild<MoneyOverviewView*>();
    ASSERT_NE(finance, nullptr);
    EXPECT_TRUE(finance->showsOverview());
    // Mode 2 comes from the progress link. The remembered Planner mode on the next line is another
    // value that happens to be 2 as well: it was set at the start and the links have not changed
    // it.
    EXPECT_EQ(finance->financeMode(), 2);
    EXPECT_EQ(w.prefs.integerValue(QStringLiteral("corvane.subtab")), 2);

    w.view->handleOpenURL(QStringLiteral("tessaly://planner/all-tasks"));
    settle();
    EXPECT_EQ(w.router.section(), RootSection::tasks);
    auto* allTasks = w.view->findChild<AllTasksView*>();
    ASSERT_NE(allTasks, nullptr);
    EXPECT_TRUE(allTasks->isVisible());
    auto* hiddenLists = w.view->findChild<SecretaryListsView*>();
    ASSERT_NE(hiddenLists, nullptr);
    EXPECT_FALSE(hiddenLists->isVisible());

    // Other paths are not secretary links and change nothing here.
    w.router.setSection(RootSection::money);
    // The section was moved to money first because a planner link that was accepted would switch
    // it to tasks; had it stayed on tasks, the check could not tell the two apart.
    w.view->handleOpenURL(QStringLiteral("tessaly://planner/elsewhere"));
    EXPECT_EQ(w.router.section(), RootSection::money);
}

}  // namespace secretary_links_tests
