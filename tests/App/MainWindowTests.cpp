/*
 * Shows the main window and checks its title, the order of the sidebar entries and that choosing a
 * row brings up its page.
 */
#include "Tessaly/App/Screens/MainWindow.h"

#include <QLabel>
#include <QListWidget>
#include <gtest/gtest.h>

TEST(MainWindow, ShowsTheFiveRootSections) {
    MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tessaly"));
    auto* sidebar = window.findChild<QListWidget*>(QStringLiteral("sidebar"));
    ASSERT_NE(sidebar, nullptr);
    QStringList titles;
    for (int i = 0; i < sidebar->count(); ++i) titles << sidebar->item(i)->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Today"), QStringLiteral("Planner"), QStringLiteral("Life"),
                                   QStringLiteral("Finance"), QStringLiteral("Assistant")}));
    // Rows count from zero, so 3 is Finance, whose page goes by the name moneyPlaceholder.
    sidebar->setCurrentRow(3);
    auto* page = window.findChild<QLabel*>(QStringLiteral("moneyPlaceholder"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
}
