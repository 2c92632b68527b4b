/*
 * Checks that `markAsTabs` makes a container and the buttons handed to it present themselves to
 * assistive tools as a tab list with tabs. The test marks two of three checkable buttons in a row,
 * reads role, name and state back through Qt's accessibility interfaces, then presses one there
 * and expects the real button to change.
 */
#include "Tessaly/Design/Screens/AccessibleRoles.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

// A row of checkable buttons that switches pages reads as a tab list of tabs: named by
// their text, selected while checked, pressed by the press action.
TEST(AccessibleRoles, MarkedButtonsReadAsTabsOfATabList) {
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* first = new QPushButton(QStringLiteral("&Overview"));
    auto* second = new QPushButton(QStringLiteral("Flex && Leaks"));
    auto* plain = new QPushButton(QStringLiteral("Remember"));
    for (QPushButton* b : {first, second, plain}) {
        b->setCheckable(true);
        layout->addWidget(b);
    }
    first->setChecked(true);
    ts::design::markAsTabs(&row, {first, second});

    // Qt reports a checkable push button as a check box, so the unmarked one shows what marking
    // replaces.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(plain)->role(), QAccessible::CheckBox) << "left as it is";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&row)->role(), QAccessible::PageTabList);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(first);
    QAccessibleInterface* b = QAccessible::queryAccessibleInterface(second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->role(), QAccessible::PageTab);
    EXPECT_EQ(b->role(), QAccessible::PageTab);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Overview"));
    // A single ampersand marks a shortcut and is dropped from the name, while a doubled one stands
    // for a real "&".
    EXPECT_EQ(b->text(QAccessible::Name), QStringLiteral("Flex & Leaks"));
    EXPECT_TRUE(a->state().selected);
    EXPECT_FALSE(b->state().selected);
    EXPECT_FALSE(a->state().checkable) << "no check box state";

    ASSERT_NE(b->actionInterface(), nullptr);
    b->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(second->isChecked());
    EXPECT_TRUE(b->state().selected);
}
