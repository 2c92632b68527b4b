// Through the real window, with no AI provider: the chat and Plan My Day say so and
// open AI Settings from their button; Escape on the calendar question decides nothing.
#include "System/Calendar/CalendarStore.h"
#include "Tessaly/AI/CorvaneAIError.h"
#include "Tessaly/Assistant/AssistantEngine.h"
#include "Tessaly/Assistant/Screens/AssistantChatView.h"
#include "Tessaly/Assistant/Screens/AssistantMessageDelegate.h"
#include "Tessaly/Assistant/Screens/PlanMyDayView.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Platform/Screens/CalendarAccessPrompt.h"
#include "Tessaly/Secretary/Screens/SecretaryDashboardView.h"
#include "tests/App/WindowFixture.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <optional>
#include <gtest/gtest.h>

namespace {
using apptest::settle;
using ts::calendar::AuthorizationStatus;
using ts::calendar::EntityType;

using apptest::Window;

// The visible AI Settings window, if one is open.
QWidget* aiSettingsWindow() {
    // The settings are a separate top-level window, so the main window's children wouldn't include
    // them. A closed window can remain in this list until it is deleted, hence the visibility
    // check.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"AISettingsWindow" && w->isVisible()) return w;
    return nullptr;
}

// Does nothing to a window that isn't open. Settling afterwards runs the pending deletions, so the
// next test doesn't find this window.
void closeAISettings() {
    if (QWidget* w = aiSettingsWindow()) w->close();
    settle();
}

}  // namespace

TEST(AISetupThroughTheWindow, ChatWithoutAProviderNamesAISettingsAndItsButtonOpensThem) {
    Window w;
    // The section's view is looked up only after the queued events have run, since the switch may
    // create it there.
    w.router.setSection(RootSection::assistant);
    settle();
    auto* chat = w.view->findChild<AssistantChatView*>();
    ASSERT_TRUE(chat);
    auto* field = chat->findChild<QPlainTextEdit*>(QStringLiteral("composerField"));
    ASSERT_TRUE(field);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("What is due today?"));
    QTest::keyClick(field, Qt::Key_Return);
    AssistantEngine& engine = AssistantEngine::shared();
    ASSERT_TRUE(ts::test::waitUntil([&] {
        const auto& messages = engine.conversation().messages;
        // The list is checked for being empty before last() is called. isError is an optional, and
        // a message without it counts as no error.
        return !engine.isProcessing() && !messages.isEmpty() && messages.last().isError.value_or(false);
    }));
    const QString error = engine.conversation().messages.last().content;
    EXPECT_EQ(error, corvane::blocked::noProvider());
    EXPECT_TRUE(error.contains(QStringLiteral("AI Settings")));
    EXPECT_FALSE(error.contains(QStringLiteral("On-Device")));

    // Its "Open AI Settings" link, clicked where the row draws it.
    settle();
    QListView* list = chat->messageList();
    // The error is the last message, so its row is the last one in the list.
    const QModelIndex row = list->model()->index(list->model()->rowCount() - 1, 0);
    QStyleOptionViewItem option;
    // The link is painted by the delegate and has no widget to click. The option has to carry the
    // list's font and the row's rectangle, because the delegate finds the link from them.
    option.initFrom(list->viewport());
    option.rect = list->visualRect(row);
    option.font = list->font();
    option.widget = list;
    std::optional<QPoint> at;
    // Tries points 4 pixels apart across and 2 down, and stops both loops at the first hit. The
    // row's rectangle is in viewport coordinates, so the point found can be clicked on the
    // viewport as it is.
    for (int y = option.rect.top(); y < option.rect.bottom() && !at; y += 2)
        for (int x = option.rect.left(); x < option.rect.right() && !at; x += 4)
            if (chat->delegate()->anchorAt(option, row, QPoint(x, y)) == u"assistant:settings") at = QPoint(x, y);
    ASSERT_TRUE(at) << "no settings link on the error row";
    // Makes sure the window that appears next was opened by this click and wasn't there before.
    ASSERT_FALSE(aiSettingsWindow());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, *at);
    ASSERT_TRUE(ts::test::waitUntil([] { return aiSettingsWindow() != nullptr; }));
    closeAISettings();
}

TEST(AISetupThroughTheWindow, PlanMyDayEscapeOnTheCalendarQuestionDecidesNothingAndOffersAISettings) {
    ts::calendar::CalendarStore& calendar = ts::calendar::CalendarStore::shared();
    // The question is put only while access is undecided, so the shared store is set to that state
    // first.
    calendar.setAuthorizationStatus(EntityType::event, AuthorizationStatus::notDetermined);
    Window w;
    installCalendarAccessPrompt(&w.window);
    w.router.setSection(RootSection::today);
    settle();
    auto* dashboard = w.view->findChild<SecretaryDashboardView*>();
    ASSERT_TRUE(dashboard);

    // Escape on the question as soon as it is up.
    int asked = 0;
    QTimer escape;
    // The question is a modal dialog, and a timer still fires while it is up. The handler ignores
    // other modal windows, so Escape goes to this question alone and the counter counts just that.
    escape.setInterval(20);
    QObject::connect(&escape, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != u"calendarAccessPrompt") return;
        ++asked;
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    escape.start();
    dashboard->findChild<QPushButton*>(QStringLiteral("planMyDay"))->click();
    auto* plan = qobject_cast<PlanMyDayView*>(dashboard->presented());
    ASSERT_TRUE(plan);
    ASSERT_TRUE(ts::test::waitUntil([&] { return plan->openSettingsButton()->isVisible(); }));
    escape.stop();
    // One Escape is enough: the question isn't put a second time, and the status below is still
    // undecided.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(calendar.authorizationStatus(EntityType::event), AuthorizationStatus::notDetermined);
    EXPECT_EQ(plan->statusTitle()->text(), QStringLiteral("Couldn't Plan Your Day"));

    // The button closes the plan and opens AI Settings.
    QPointer<PlanMyDayView> guard(plan);
    QTest::mouseClick(plan->openSettingsButton(), Qt::LeftButton);
    ASSERT_TRUE(ts::test::waitUntil([] { return aiSettingsWindow() != nullptr; }));
    // The plan may have been deleted or merely hidden by now. The QPointer becomes null on
    // deletion, so both outcomes can be checked without touching a deleted widget.
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    closeAISettings();
    // The store is shared and outlives this test's window, for which the prompt was installed, so
    // an empty prompt takes its place.
    ts::calendar::CalendarStore::shared().setAccessPrompt(ts::calendar::CalendarStore::AccessPrompt{});
}
