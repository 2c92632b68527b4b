// The calendar access question opens over the window that asked for it.
#include "System/Calendar/CalendarStore.h"
#include "Tessaly/Platform/Screens/CalendarAccessPrompt.h"
#include "tests/Support/TestSupport.h"

#include <QApplication>
#include <QCoroTask>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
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

// The question runs its own event loop: a timer answers it from inside, noting its parent.
struct Answerer {
    QString button;
    QWidget* parent = nullptr;
    QTimer timer;
    explicit Answerer(const QString& name) : button(name) {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QDialog* prompt = openPrompt();
            if (!prompt) return;
            timer.stop();
            parent = prompt->parentWidget();
            prompt->findChild<QPushButton*>(button)->click();
        });
        timer.start();
    }
};

// Parented (transient) to the screen window, the window manager keeps that window over the
// main one once the question closes.
TEST(CalendarAccessPrompt, OpensOverTheScreenWindowThatAsked) {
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
    {
        Answerer allow(QStringLiteral("allowCalendarAccess"));
        QCoro::connect(store.requestFullAccess(EntityType::event), &screen, [&](bool answer) { granted = answer; });
        ASSERT_TRUE(ts::test::waitUntil([&] { return granted.has_value(); }));
        EXPECT_EQ(allow.parent, &screen);
    }
    EXPECT_TRUE(*granted);

    // Asked with no other window of the application active: over the installed window.
    store.setAuthorizationStatus(EntityType::reminder, AuthorizationStatus::notDetermined);
    screen.hide();
    granted.reset();
    {
        Answerer refuse(QStringLiteral("refuseCalendarAccess"));
        QCoro::connect(store.requestFullAccess(EntityType::reminder), &main, [&](bool answer) { granted = answer; });
        ASSERT_TRUE(ts::test::waitUntil([&] { return granted.has_value(); }));
        ASSERT_TRUE(refuse.parent);
        EXPECT_EQ(refuse.parent->window(), &main);
    }
    EXPECT_FALSE(*granted);
    store.setAccessPrompt(ts::calendar::CalendarStore::AccessPrompt());
}
