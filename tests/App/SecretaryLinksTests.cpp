#include "System/Preferences/Preferences.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/Screens/ContentView.h"
#include "Tessaly/App/Screens/MainWindow.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Secretary/Screens/SecretaryLists.h"
#include "Tessaly/Settings/TSAccessibility.h"
#include "tests/App/AppTestSupport.h"

#include <gtest/gtest.h>
#include <QDir>

namespace secretary_links_tests {

using apptest::settle;

struct Window {
    ts::Preferences prefs{QDir(ts::test::homeFolder()).filePath(QStringLiteral("prefs.json"))};
    TSAccessibility accessibility{prefs};
    DisplaySettingsManager display{prefs, accessibility};
    AppHooks hooks;
    AppRouter router;
    TessalyApp app{prefs, hooks, router};
    ContentView* view = new ContentView(router, display, prefs, hooks);
    MainWindow window{app, view};

    Window() {
        view->setSizeClass(ts::design::SizeClass::regular);
        window.resize(1280, 800);
        window.show();
        settle();
    }
};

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

    // Other paths are not secretary links and change nothing here.
    w.view->handleOpenURL(QStringLiteral("tessaly://planner/elsewhere"));
    EXPECT_EQ(w.router.section(), RootSection::money);
}

}  // namespace secretary_links_tests
