// Screen windows close from the keyboard as sheets do, every window keeps inside its
// screen's work area, and a sheet's multi-line field sends Return to its default button.
#include "Tessaly/Design/Screens/ScreenWindow.h"
#include "Tessaly/Design/Screens/SheetKeys.h"
#include "Tessaly/Design/Screens/WindowFitting.h"
#include "tests/Support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <memory>
#include <gtest/gtest.h>

TEST(ScreenWindow, EscapeAndCtrlWCloseIt) {
    QWidget root;
    root.resize(400, 300);
    root.show();
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        QLabel* screen = ts::design::screenWindow<QLabel>(&root, QStringLiteral("Inbox Insights"));
        ASSERT_TRUE(screen);
        QPointer<QWidget> window = screen->window();
        ASSERT_NE(window.data(), &root);
        window->activateWindow();
        ASSERT_TRUE(ts::test::waitUntil([&] { return QApplication::activeWindow() == window; }));
        QTest::keySequence(window.data(), keys);
        EXPECT_TRUE(ts::test::waitUntil([&] { return window.isNull(); })) << keys.toString().toStdString();
        EXPECT_TRUE(root.isVisible());
    }
}

// A window that asks for more than the screen (the offscreen screen is 800 × 600) is made
// to fit when shown, a picture in it included.
TEST(WindowFitting, ATallWindowFitsTheWorkArea) {
    std::unique_ptr<QObject> fitting(ts::design::fitWindowsToScreen());
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* picture = new QLabel;
    picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(picture);
    window.resize(760, 860);
    window.show();
    const QRect area = window.screen()->availableGeometry();
    ASSERT_LT(area.height(), 860);
    EXPECT_TRUE(area.contains(window.frameGeometry())) << window.frameGeometry().height();
}

// The window manager places a window that fits lower down (below a panel, a cascade), so
// that it runs off the bottom: it is fitted again, up and smaller, until its frame is known.
TEST(WindowFitting, APlacementOffTheScreenIsFittedAgain) {
    std::unique_ptr<QObject> fitting(ts::design::fitWindowsToScreen());
    QDialog window;
    new QVBoxLayout(&window);
    window.resize(560, 760);
    window.show();
    const QRect area = window.screen()->availableGeometry();
    ASSERT_TRUE(area.contains(window.frameGeometry()));
    window.move(window.x(), area.top() + 40);
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << window.frameGeometry().y() << "+" << window.frameGeometry().height();
}

TEST(SheetKeys, ReturnInAMultiLineFieldClicksTheEnabledDefaultButton) {
    QDialog sheet;
    auto* field = new QPlainTextEdit(&sheet);
    auto* button = new QPushButton(QStringLiteral("Connect"), &sheet);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    ts::design::returnClicks(field, button);
    sheet.show();
    QTest::keyClicks(field, QStringLiteral("a"));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Enter);
    EXPECT_EQ(clicks, 2);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("a\n"));
    button->setEnabled(false);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("a\n"));
}
