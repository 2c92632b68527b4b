// The calendar access question opens over the window that asked for it.
#include "System/Calendar/CalendarStore.h"
#include "Tessaly/Platform/Screens/CalendarAccessPrompt.h"
#include "tests/Support/TestSupport.h"

#include <QApplication>
#include <QCoroTask>
#include <QDialog>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

QDialog* openPrompt() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == u"calendarAccessPrompt" && widget->isVisible())
            return qobject_cast<QDialog*>(widget);
    return nullptr;
}

}  // namespace

TEST(CalendarAccessPrompt, OpensOverTheScreenWindowThatAskedWhichStaysInFront) {
    using ts::calendar::AuthorizationStatus;
    using ts::calendar::EntityType;
    auto& store = ts::calendar::CalendarStore::shared();
    store.setAuthorizationStatus(EntityType::event, AuthorizationStatus::notDetermined);
    QWidget main;
    main.resize(800, 500);
    main.show();
    installCalendarAccessPrompt(&main);
    QWidget screen(&main, Qt::Window);  // a screen window such as Connected Apps
    screen.resize(400, 300);
    screen.show();
    screen.activateWindow();
    ASSERT_TRUE(ts::test::waitUntil([&] { return QApplication::activeWindow() == &screen; }));

    std::optional<bool> granted;
    QCoro::connect(store.requestFullAccess(EntityType::event), &screen, [&](bool answer) { granted = answer; });
    ASSERT_TRUE(ts::test::waitUntil([] { return openPrompt() != nullptr; }));
    QDialog* prompt = openPrompt();
    EXPECT_EQ(prompt->parentWidget(), &screen);
    prompt->findChild<QPushButton*>(QStringLiteral("allowCalendarAccess"))->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return granted.has_value(); }));
    EXPECT_TRUE(*granted);
    EXPECT_TRUE(ts::test::waitUntil([&] { return QApplication::activeWindow() == &screen; }));

    // Asked with no window of the application active: over the installed window.
    store.setAuthorizationStatus(EntityType::reminder, AuthorizationStatus::notDetermined);
    screen.hide();
    granted.reset();
    QCoro::connect(store.requestFullAccess(EntityType::reminder), &main, [&](bool answer) { granted = answer; });
    ASSERT_TRUE(ts::test::waitUntil([] { return openPrompt() != nullptr; }));
    EXPECT_EQ(openPrompt()->parentWidget()->window(), &main);
    openPrompt()->findChild<QPushButton*>(QStringLiteral("refuseCalendarAccess"))->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return granted.has_value(); }));
    EXPECT_FALSE(*granted);
    store.setAccessPrompt(ts::calendar::CalendarStore::AccessPrompt());
}
