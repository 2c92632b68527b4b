// The start-up timing modes of the real program: each ends the program and writes its
// line once what it waits for is on screen (the cold-start benchmark reads those lines).
#include "System/Preferences/Preferences.h"
#include "Tessaly/App/Screens/FirstPaint.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/ChiefOfStaff/Screens/CommandCenterSection.h"
#include "Tessaly/ChiefOfStaff/SurfaceServices.h"
#include "tests/App/AppTestSupport.h"
#include "tests/ChiefOfStaff/StaffFixture.h"
#include "tests/Support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>
#include <gtest/gtest.h>

namespace {

// The program's environment for a start in a data folder of its own, past the onboarding,
// on the given platform and in the given timing mode.
QProcessEnvironment startEnvironment(const QString& folder, const QString& platform, const char* mode) {
    const QString home = ts::test::homeFolder() + u'/' + folder;
    ts::Preferences prefs(home + QStringLiteral("/config/preferences.json"));
    prefs.set(QString::fromLatin1(TessalyApp::kHasCompletedOnboardingKey), true);
    prefs.flush();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALY_HOME"), home);
    env.insert(QStringLiteral("TESSALY_KEYCHAIN"), QStringLiteral("file"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QString::fromLatin1(mode), QStringLiteral("1"));
    return env;
}

TEST(StartTiming, EachModeWritesItsLinesAndEnds) {
    const struct {
        const char* mode;
        QList<QByteArray> lines;
    } modes[] = {{"TESSALY_EXIT_AFTER_FIRST_PAINT", {"first paint"}},
                 {"TESSALY_EXIT_AFTER_TODAY_CONTENT", {"today's content"}},
                 {"TESSALY_EXIT_AFTER_LISTS_LOADED", {"lists loaded", "longest stall "}}};
    for (const auto& [mode, lines] : modes) {
        QProcess program;
        program.setProcessEnvironment(startEnvironment(QStringLiteral("program"), QStringLiteral("offscreen"), mode));
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(apptest::tessalyProgram(), {});
        ASSERT_TRUE(program.waitForFinished(60000)) << mode << " never ended";
        EXPECT_EQ(program.exitCode(), 0) << mode;
        const QByteArray out = program.readAllStandardOutput();
        qsizetype at = 0;
        for (const QByteArray& line : lines) {
            at = out.indexOf(line, at);
            ASSERT_GE(at, 0) << mode << " wrote " << out.toStdString();
        }
    }
}

// Today's content counts as shown only once the command centre says the day's brief: not
// while it says it is getting the day ready (its refresh still on a worker), and not for a
// centre that is hidden.
TEST(StartTiming, TodaysContentWaitsForTheCommandCentresBrief) {
    staff_test::StaffFixture f;
    FocusSessionManager focus{[&] { return f.clock; }};
    QWidget window;
    EXPECT_TRUE(ts::app::commandCentreShowsBrief(window)) << "no command centre";
    auto* centre = new CommandCenterSection(
        CommandCenterSection::Services{&f.chief, &focus, &f.s.preferences, [&] { return f.clock; }, {}});
    (new QVBoxLayout(&window))->addWidget(centre);
    std::optional<ts::test::WorkersHeld> refreshHeld(std::in_place);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    EXPECT_FALSE(ts::app::commandCentreShowsBrief(window)) << centre->briefLabel()->text().toStdString();
    centre->hide();
    EXPECT_TRUE(ts::app::commandCentreShowsBrief(window));
    centre->show();
    refreshHeld.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ts::app::commandCentreShowsBrief(window); }, 30000));
}

// On an X server the program connects to the session bus on a worker while Qt starts, and
// the menu bar and the accessibility bridge on the UI thread use that connection: each
// start shows Today's content and ends. ctest runs this as DesktopStart, under xvfb-run,
// with a session bus of the test's own.
TEST(StartTiming, OnAnXServerEachStartShowsTodayAndEnds) {
    if (!qEnvironmentVariableIsSet("TESSALY_END_TO_END"))
        GTEST_SKIP() << "runs under Xvfb as the DesktopStart test of ctest";
    ts::test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QProcessEnvironment env =
        startEnvironment(QStringLiteral("desktop"), QStringLiteral("xcb"), "TESSALY_EXIT_AFTER_TODAY_CONTENT");
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    for (int start = 1; start <= 5; ++start) {
        SCOPED_TRACE(start);
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(apptest::tessalyProgram(), {});
        ASSERT_TRUE(program.waitForFinished(60000)) << "the start never ended";
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(program.readAllStandardOutput().contains("today's content"));
    }
}

// The bus says whether a global menu shows the menu bars: no while no registrar owns its
// name, yes once one does, no without a bus (as Qt finds). Only a no keeps the menu bars
// in their windows; otherwise Qt asks for itself.
TEST(StartTiming, TheGlobalMenuIsAskedOfTheBusAndOnlyItsAbsenceKeepsMenuBarsInWindows) {
    using ts::app::GlobalMenu;
    {
        ts::test::PrivateBus bus;
        ASSERT_FALSE(bus.address().isEmpty());
        const QDBusConnection asker = QDBusConnection::connectToBus(bus.address(), QStringLiteral("menu-asker"));
        QDBusConnection registrar = QDBusConnection::connectToBus(bus.address(), QStringLiteral("menu-registrar"));
        ASSERT_TRUE(asker.isConnected());
        EXPECT_EQ(ts::app::askWhetherGlobalMenuShows(asker), GlobalMenu::absent);
        ASSERT_TRUE(registrar.registerService(QStringLiteral("com.canonical.AppMenu.Registrar")));
        EXPECT_EQ(ts::app::askWhetherGlobalMenuShows(asker), GlobalMenu::present);
        EXPECT_EQ(ts::app::askWhetherGlobalMenuShows(QDBusConnection(QStringLiteral("never-connected"))),
                  GlobalMenu::absent);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("menu-asker"));
    QDBusConnection::disconnectFromBus(QStringLiteral("menu-registrar"));

    const bool before = QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar, false);
    for (const GlobalMenu answer : {GlobalMenu::unknown, GlobalMenu::present}) {
        ts::app::placeMenuBars(answer);
        EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar)) << int(answer);
    }
    ts::app::placeMenuBars(GlobalMenu::absent);
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar));
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar, before);
}

}  // namespace
