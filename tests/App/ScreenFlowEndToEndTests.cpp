// End to end under Xvfb: the window as main() builds it, with a profile and a provider
// stand-in on 127.0.0.1. The flow opens every section, Plan My Day, Meeting Prep, the
// profile editor and the AI settings, then quits through the menu; the stored profile
// keeps every field but the one edited. The sanitizer pass runs it too (ctest runs this
// as ScreenFlowEndToEnd, under xvfb-run).
#include "System/Foundation/Json.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneProvider.h"
#include "Tessaly/AI/CorvaneRedactor.h"
#include "Tessaly/AISettings/Screens/LLMSettingsView.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/AppWiring.h"
#include "Tessaly/App/Screens/MainWindow.h"
#include "Tessaly/App/Screens/ProfileEditorView.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/Assistant/Screens/MeetingPrepView.h"
#include "Tessaly/Assistant/Screens/PlanMyDayView.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Navigation/RootSection.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/Screens/SecretaryDashboardView.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/AI/FakeProviderServer.h"
#include "tests/App/AppTestSupport.h"
#include "tests/App/WindowFixture.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

template <typename W>
W* visible(const QString& name = {}) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* self = qobject_cast<W*>(top);
            self && self->isVisible() && (name.isEmpty() || top->objectName() == name))
            return self;
        for (W* each : top->findChildren<W*>(name))
            if (each->isVisible()) return each;
    }
    return nullptr;
}

void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

QByteArray planReply() {
    return FakeProviderServer::chatReply(
        QStringLiteral(R"({"overview":"A calm day","priorities":["Budget"],"blocks":[{"start":"13:00","end":"14:00",)"
                       R"("title":"Budget review","category":"Focus"}],"warnings":[]})"));
}

// Within the hour, but always today (the dashboard shows today's meetings).
QDateTime meetingLaterToday() {
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 toMidnight = now.secsTo(QDateTime(now.date().addDays(1), QTime(0, 0)));
    return now.addSecs(std::min<qint64>(3600, toMidnight / 2));
}

TEST(ScreenFlowEndToEnd, EverySectionAndSheetOpensAndTheProfileSurvives) {
    if (!qEnvironmentVariableIsSet("TESSALY_END_TO_END"))
        GTEST_SKIP() << "runs under Xvfb as the ScreenFlowEndToEnd test of ctest";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

    FakeProviderServer groq;
    groq.setDefaultReply({200, planReply()});
    ts::Preferences& prefs = ts::Preferences::standard();
    prefs.set(QString::fromLatin1(TessalyApp::kHasCompletedOnboardingKey), true);
    prefs.set(corvane::endpoints::apiBaseKey(CorvaneProvider::groq), groq.baseURL());
    prefs.set(QString::fromLatin1(CorvaneRedactor::kConsentKey), true);
    CorvaneAISettings::shared().keys().setKey(QStringLiteral("gsk-flow"), CorvaneProvider::groq);

    // The profile as a user leaves it: read back from its stored bytes, as at start.
    ProfileManager& profiles = ProfileManager::shared();
    profiles.update([](UserProfile& p) {
        p.firstName = QString::fromUtf8("Ada");
        p.lastName = QString::fromUtf8("Lovelace");
        p.email = QString::fromUtf8("ada@example.org");
        p.headline = QString::fromUtf8("Engineer");
    });
    profiles.load();
    UserProfile expected = profiles.profile();
    ASSERT_TRUE(SecretaryManager::shared().addMeeting(
        ts::test::makeMeeting(QStringLiteral("Budget sync"), meetingLaterToday())));

    apptest::WiredWindow wired(prefs);
    ASSERT_TRUE(wired.exposed());
    [[maybe_unused]] TessalyApp& app = wired.app;
    MainWindow& window = *wired.window;

    for (RootSection section : ts::allCases<RootSection>()) {
        SCOPED_TRACE(ts::rawValue(section).toStdString());
        auto* row = visible<QWidget>(QStringLiteral("sidebar.") + ts::rawValue(section));
        ASSERT_TRUE(row);
        click(row);
        EXPECT_TRUE(ts::test::waitUntil([&] { return AppRouter::shared().section() == section; }));
        apptest::settle();
    }

    // Plan My Day over the Today dashboard: the plan from the stand-in shows.
    click(visible<QWidget>(QStringLiteral("sidebar.today")));
    SecretaryDashboardView* dashboard = nullptr;
    ASSERT_TRUE(ts::test::waitUntil([&] { return (dashboard = visible<SecretaryDashboardView>()) != nullptr; }));
    // The cards come one a turn of the event loop.
    QPushButton* plan = nullptr;
    ASSERT_TRUE(ts::test::waitUntil(
        [&] { return (plan = dashboard->findChild<QPushButton*>(QStringLiteral("planMyDay"))) != nullptr; }));
    click(plan);
    PlanMyDayView* planner = nullptr;
    ASSERT_TRUE(ts::test::waitUntil([&] { return (planner = visible<PlanMyDayView>()) != nullptr; }));
    const auto shows = [&](QWidget* root, const QString& text) {
        for (QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == text) return true;
        return false;
    };
    EXPECT_TRUE(ts::test::waitUntil([&] { return shows(planner, QStringLiteral("A calm day")); }, 15000));
    ts::test::saveScreenshot(*planner, QStringLiteral("flow-plan-my-day"));
    planner->close();
    apptest::settle();

    // Meeting Prep for the meeting of the day.
    // The meeting's card is built once the day's lists have been read (later in a slow build).
    QPushButton* prepare = nullptr;
    ASSERT_TRUE(ts::test::waitUntil(
        [&] { return (prepare = dashboard->findChild<QPushButton*>(QStringLiteral("prepareMeeting"))) != nullptr; },
        15000));
    click(prepare);
    MeetingPrepView* prep = nullptr;
    ASSERT_TRUE(ts::test::waitUntil([&] { return (prep = visible<MeetingPrepView>()) != nullptr; }));
    EXPECT_EQ(prep->windowTitle(), QStringLiteral("Budget sync"));
    const qsizetype asked = groq.requests().size();
    ts::test::waitUntil([&] { return groq.requests().size() > asked; }, 5000);
    apptest::settle();
    prep->close();
    apptest::settle();

    // The assistant greets by name (it reads the profile too).
    click(visible<QWidget>(QStringLiteral("sidebar.assistant")));
    apptest::settle();

    // Settings: the profile editor changes one field; the AI settings open and close.
    TessalyApp::openSettingsCommand();
    QPushButton* editProfile = nullptr;
    ASSERT_TRUE(ts::test::waitUntil(
        [&] { return (editProfile = visible<QPushButton>(QStringLiteral("profileRow"))) != nullptr; }));
    click(editProfile);
    ProfileEditorView* editor = nullptr;
    ASSERT_TRUE(ts::test::waitUntil([&] { return (editor = visible<ProfileEditorView>()) != nullptr; }));
    auto* phone = editor->findChild<QLineEdit*>(QStringLiteral("profile.phone"));
    ASSERT_TRUE(phone);
    phone->setFocus();
    QTest::keyClicks(phone, QStringLiteral("+44 20"));
    expected.phone = QStringLiteral("+44 20");
    click(editor->findChild<QPushButton*>(QStringLiteral("profileDone")));
    apptest::settle();

    auto* aiSection = visible<QAbstractButton>(QStringLiteral("expandedAI"));
    ASSERT_TRUE(aiSection);
    click(aiSection);
    apptest::settle();
    auto* openAI = visible<QAbstractButton>(QStringLiteral("aiProviderRow"));
    ASSERT_TRUE(openAI);
    click(openAI);
    LLMSettingsView* aiSettings = nullptr;
    ASSERT_TRUE(ts::test::waitUntil([&] { return (aiSettings = visible<LLMSettingsView>()) != nullptr; }));
    apptest::settle();
    click(aiSettings->findChild<QPushButton*>(QStringLiteral("aiSettingsDoneButton")));
    EXPECT_TRUE(ts::test::waitUntil([&] { return visible<LLMSettingsView>() == nullptr; }));

    // Quit through the menu, as a user does; the event loop ends.
    auto* quit = window.findChild<QAction*>(QStringLiteral("command.quit"));
    ASSERT_TRUE(quit);
    QTimer::singleShot(0, quit, &QAction::trigger);
    EXPECT_EQ(QApplication::exec(), 0);

    // The stored profile: what was set, plus the one edit, byte for byte.
    const auto stored = SecureStore::shared().data(ProfileManager::key);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, *ts::json::encode(expected));
}

}  // namespace
