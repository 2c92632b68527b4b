// End to end under Xvfb: the application's window as main() builds it, with a provider
// stand-in on 127.0.0.1 set up as the AI settings leave it. The user types a reminder
// request into the Assistant's composer; the answer and the record of the added reminder
// show in the chat, and the Today dashboard then lists the reminder (ctest runs this as
// AssistantEndToEnd, under xvfb-run).
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneProvider.h"
#include "Tessaly/AI/CorvaneRedactor.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/AppWiring.h"
#include "Tessaly/App/Screens/MainWindow.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/Assistant/AssistantScreenModels.h"
#include "Tessaly/Assistant/Screens/AIHubView.h"
#include "Tessaly/Assistant/Screens/AssistantChatView.h"
#include "Tessaly/Assistant/Screens/AssistantMessageDelegate.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Navigation/RootSection.h"
#include "Tessaly/Platform/Screens/ScreenCapture.h"
#include "Tessaly/Secretary/Screens/SecretaryRows.h"
#include "tests/AI/FakeProviderServer.h"
#include "tests/App/AppTestSupport.h"
#include "tests/App/WindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

template <typename W>
W* visible(QWidget& root, const QString& name = {}) {
    for (W* each : root.findChildren<W*>(name))
        if (each->isVisible()) return each;
    return nullptr;
}

TEST(AssistantEndToEnd, AReminderAskedForInTheChatShowsItsRecordAndOnTheTodayDashboard) {
    if (!qEnvironmentVariableIsSet("TESSALY_END_TO_END"))
        GTEST_SKIP() << "runs under Xvfb as the AssistantEndToEnd test of ctest";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

    FakeProviderServer groq;
    groq.enqueue(FakeProviderServer::ok(QStringLiteral(
        "I'll remind you tomorrow.\n\n| Day | Call |\n|---|---|\n| Tuesday | Bank |\n\n- Have the "
        "account number\n- Ask about fees\n\n```\nIBAN DE00 1234\n```\nACTION: "
        "{\"kind\":\"reminder\",\"title\":\"Call the bank\",\"daysFromNow\":1,\"priority\":\"medium\"}")));
    // The provider as the AI settings leave it: a key, its address, consent to cloud AI.
    ts::Preferences& prefs = ts::Preferences::standard();
    prefs.set(QString::fromLatin1(TessalyApp::kHasCompletedOnboardingKey), true);
    prefs.set(corvane::endpoints::apiBaseKey(CorvaneProvider::groq), groq.baseURL());
    prefs.set(QString::fromLatin1(CorvaneRedactor::kConsentKey), true);
    CorvaneAISettings::shared().keys().setKey(QStringLiteral("gsk-e2e"), CorvaneProvider::groq);
    ASSERT_EQ(CorvaneAISettings::shared().keys().key(CorvaneProvider::groq), QStringLiteral("gsk-e2e"));

    // The application as main() builds it.
    apptest::WiredWindow wired(prefs);
    ASSERT_TRUE(wired.exposed());
    [[maybe_unused]] TessalyApp& app = wired.app;
    MainWindow& window = *wired.window;

    auto* assistantRow = visible<QWidget>(window, QStringLiteral("sidebar.assistant"));
    ASSERT_TRUE(assistantRow);
    QTest::mouseClick(assistantRow, Qt::LeftButton, {}, assistantRow->rect().center());
    AssistantChatView* chat = nullptr;
    ASSERT_TRUE(ts::test::waitUntil([&] { return (chat = visible<AssistantChatView>(window)) != nullptr; }));
    AssistantInputField* field = chat->composer()->field();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Remind me to call the bank tomorrow"));
    QTest::keyClick(field, Qt::Key_Return);

    // The answer, and under it the record of the reminder with its Undo.
    ASSERT_TRUE(ts::test::waitUntil([&] { return chat->model()->rowCount() == 2; }, 15000))
        << "rows: " << chat->model()->rowCount();
    const AssistantMessage shown = chat->model()->message(1);
    EXPECT_TRUE(shown.content.startsWith(QStringLiteral("I'll remind you tomorrow.")));
    EXPECT_FALSE(shown.content.contains(QStringLiteral("ACTION:")));
    ASSERT_EQ(shown.actions.size(), 1);
    const QString row = chat->delegate()->columnHtml(shown, {true, false, false}, chat->palette());
    EXPECT_TRUE(row.contains(QStringLiteral("Added reminder: Call the bank")));
    EXPECT_TRUE(row.contains(QStringLiteral("assistant:undo/")));
    ASSERT_FALSE(groq.requests().isEmpty());
    const QString sent = groq.requests()
                             .last()
                             .json()[QStringLiteral("messages")]
                             .toArray()
                             .last()[QStringLiteral("content")]
                             .toString();
    EXPECT_TRUE(sent.contains(QStringLiteral("Remind me to call the bank tomorrow"))) << sent.toStdString();
    ts::test::saveScreenshot(window, QStringLiteral("end-to-end-assistant"));

    // The Today dashboard lists it.
    auto* todayRow = visible<QWidget>(window, QStringLiteral("sidebar.today"));
    ASSERT_TRUE(todayRow);
    QTest::mouseClick(todayRow, Qt::LeftButton, {}, todayRow->rect().center());
    const auto listed = [&] {
        QWidget* card = visible<QWidget>(window, QStringLiteral("remindersCard"));
        if (!card) return false;
        for (ReminderRowView* each : card->findChildren<ReminderRowView*>())
            if (each->isVisible() && each->reminder().title == u"Call the bank") return true;
        return false;
    };
    EXPECT_TRUE(ts::test::waitUntil(listed, 10000)) << "the Today dashboard lists the reminder";
    ts::test::saveScreenshot(window, QStringLiteral("end-to-end-today"));

    // Back in the Assistant, a new chat, then the stored conversation from the list, pictured
    // by the capture mode: the table, the list and the code block rendered.
    QTest::mouseClick(assistantRow, Qt::LeftButton, {}, assistantRow->rect().center());
    AIHubView* hub = nullptr;
    ASSERT_TRUE(ts::test::waitUntil([&] { return (hub = visible<AIHubView>(window)) != nullptr; }));
    chat = hub->chat();  // the section's views are made anew when it is shown again
    ASSERT_EQ(chat->model()->rowCount(), 2);
    ASSERT_TRUE(hub->newChatButton()->isEnabled());
    hub->newChatButton()->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return chat->model()->rowCount() == 0; }));
    // The sheet is modal: a timer picks the row while it runs.
    int rowsListed = -1;
    QElapsedTimer waited;
    waited.start();
    QTimer pick;
    pick.setInterval(50);
    QObject::connect(&pick, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* sheet = qobject_cast<AssistantConversationsView*>(top); sheet && sheet->isVisible()) {
                pick.stop();
                rowsListed = sheet->model()->rowCount();
                if (rowsListed > 0) {  // a click selects, Return opens
                    QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {},
                                      sheet->list()->visualRect(sheet->model()->index(0, 0)).center());
                    QTest::keyClick(sheet->list(), Qt::Key_Return);
                }
                if (sheet->isVisible()) sheet->reject();
                return;
            }
        if (waited.hasExpired(10000) && QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
    });
    pick.start();
    hub->conversationsButton()->click();  // returns when the sheet closes
    pick.stop();
    ASSERT_EQ(rowsListed, 1);
    ASSERT_TRUE(ts::test::waitUntil([&] { return chat->model()->rowCount() == 2; }));
    const QString stored =
        chat->delegate()->columnHtml(chat->model()->message(1), {true, false, false}, chat->palette());
    EXPECT_TRUE(stored.contains(QStringLiteral("<table")));
    EXPECT_TRUE(stored.contains(QStringLiteral("•")) && stored.contains(QStringLiteral("Ask about fees")));
    EXPECT_TRUE(stored.contains(QStringLiteral("<pre")));
    window.activateWindow();
    QString captured;
    bool finished = false;
    ts::capture::ScreenCaptureRequest request;
    request.tag = QStringLiteral("stored-conversation");
    ts::capture::runScreenCapture(request, {}, [&](const QString& path) {
        captured = path;
        finished = true;
    });
    ASSERT_TRUE(ts::test::waitUntil([&] { return finished; }, 15000));
    ASSERT_FALSE(captured.isEmpty());
    const QImage picture(captured);
    EXPECT_GE(picture.width(), 1000);
    const QString copy = QDir(ts::test::screenshotFolder()).filePath(QStringLiteral("stored-conversation.png"));
    QFile::remove(copy);
    if (!QFile::copy(captured, copy)) qWarning("could not keep the picture as %s", qPrintable(copy));
}

}  // namespace
