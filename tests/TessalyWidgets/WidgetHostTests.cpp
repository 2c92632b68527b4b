/*
 * Tests the parts that put widgets on the desktop: the host with its placements file, the gallery
 * that adds widgets, the launcher that starts the application, and the capture of pictures. Most
 * tests store a snapshot, place a widget through a host and read its labels back from the window's
 * view. Hosts of one test share the placements file, so a later host on it plays a restart. The
 * lock test talks to a mock screen saver on a private bus, and the last two tests run the built
 * program itself.
 */
#include "System/Widgets/WidgetCenter.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "TessalyWidgets/Host/ScreenLockWatcher.h"
#include "TessalyWidgets/Host/WidgetCapture.h"
#include "TessalyWidgets/Host/WidgetGallery.h"
#include "TessalyWidgets/Host/WidgetHost.h"
#include "TessalyWidgets/Host/WidgetLauncher.h"
#include "TessalyWidgets/Host/WidgetWindow.h"
#include "TessalyWidgets/WidgetViewParts.h"
#include "tests/Support/PrivateBus.h"
#include "tests/TessalyWidgets/WidgetFixture.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

namespace widget_host_tests {

using namespace tessaly_widgets;
using F = WidgetFamily;

// Adds the placements file to what is cleared around each test; the base TearDown calls this
// SetUp, so the file goes afterwards as well.
struct WidgetHostTest : widget_fixture::WidgetFixture {
    QString placementsFile = QDir(ts::test::homeFolder()).filePath(QStringLiteral("widget-placements.json"));
    void SetUp() override {
        WidgetFixture::SetUp();
        QFile::remove(placementsFile);
    }
    // Looks the view up anew at each call, so that a test reads what the window shows now and
    // keeps no pointer across a redraw. It gives null for an id without a window, so callers that
    // dereference the result need a placed id.
    QWidget* viewOf(WidgetHost& host, const QUuid& id) {
        WidgetWindow* window = host.window(id);
        return window ? window->view() : nullptr;
    }
};

TEST_F(WidgetHostTest, LinksAndIntentsBecomeCommandsOfTheApplication) {
    // Each argument becomes one key=value word after the intent's name; with no arguments just the
    // two leading words remain.
    EXPECT_EQ(WidgetLauncher::intentArguments(QStringLiteral("complete-habit"),
                                              {{QStringLiteral("habitID"), QStringLiteral("B")}}),
              (QStringList{QStringLiteral("intent"), QStringLiteral("complete-habit"), QStringLiteral("habitID=B")}));
    EXPECT_EQ(WidgetLauncher::intentArguments(QStringLiteral("log-glass"), {}),
              (QStringList{QStringLiteral("intent"), QStringLiteral("log-glass")}));
    // Only the application's own links are passed on; any other opens it without a route.
    const struct {
        const char* link;
        QStringList arguments;
    } links[] = {
        {"tessaly://today", {QStringLiteral("tessaly://today")}},
        {"tessaly://assistant?q=Plan%20my%20day", {QStringLiteral("tessaly://assistant?q=Plan%20my%20day")}},
        {"https://example.com/phish", {}},
        {"file:///etc/passwd", {}},
        {"--help", {}},
        {"", {}},
    };
    // An accepted link stays percent-encoded, so "Plan%20my%20day" remains part of a single
    // argument. Words such as "--help" must give an empty list, or the program could take them for
    // options.
    for (const auto& c : links)
        EXPECT_EQ(WidgetLauncher::linkArguments(QUrl(QString::fromLatin1(c.link))), c.arguments) << c.link;
    QList<QStringList> started;
    // Takes the place of starting a process: it notes the program and its arguments as one list.
    WidgetLauncher launcher(QStringLiteral("/opt/tessaly"), [&](const QString& program, const QStringList& arguments) {
        started << (QStringList{program} + arguments);
        return true;
    });
    launcher.openLink(QUrl(QStringLiteral("javascript:alert(1)")));
    // A refused link is not dropped: the program is started once, with no arguments.
    EXPECT_EQ(started, QList<QStringList>{QStringList{QStringLiteral("/opt/tessaly")}});
}

TEST_F(WidgetHostTest, PlacementsSurviveARestartAndRemoveTakesThemAway) {
    std::optional<QUuid> glanceID, lifeID;
    {
        // This host ends with the block, so the next one has only the file to go by.
        WidgetHost host(bundle, actions, placementsFile);
        // The glance widget does not come in this family: no id is given and nothing is saved, as
        // the count of two after the restart confirms.
        EXPECT_EQ(host.place(QString::fromLatin1(kGlanceKind), F::accessoryCircular), std::nullopt);
        glanceID = host.place(QString::fromLatin1(kGlanceKind), F::systemMedium, QPoint(30, 40));
        lifeID = host.place(QString::fromLatin1(kLifeKind), F::accessoryCircular, QPoint(300, 40));
        ASSERT_TRUE(glanceID && lifeID);
        ASSERT_TRUE(host.window(*glanceID));
        EXPECT_EQ(host.window(*glanceID)->size(), familySize(F::systemMedium));
        EXPECT_TRUE(host.window(*glanceID)->windowFlags() & Qt::WindowStaysOnBottomHint);
        EXPECT_TRUE(host.window(*glanceID)->windowFlags() & Qt::FramelessWindowHint);
        // A move has to be saved too: the restored position is (310, 50), not the (300, 40) of the
        // placing.
        host.moved(*lifeID, QPoint(310, 50));
    }
    WidgetHost again(bundle, actions, placementsFile);
    again.restore();
    ASSERT_EQ(again.placements().size(), 2);
    // The order of placing survives the file, so the life widget, placed second, is at index 1.
    EXPECT_EQ(again.placements()[1],
              (WidgetPlacement{*lifeID, QString::fromLatin1(kLifeKind), F::accessoryCircular, QPoint(310, 50)}));
    // Removal is asked for by the window's signal, not by a call to the host. The count on this
    // host checks its memory, and the third host checks that the file was rewritten.
    Q_EMIT again.window(*glanceID)->removeRequested(*glanceID);
    EXPECT_EQ(again.placements().size(), 1);
    WidgetHost third(bundle, actions, placementsFile);
    third.restore();
    EXPECT_EQ(third.placements().size(), 1);

    // A damaged file is kept aside, not overwritten.
    widget_fixture::writeFile(placementsFile, "[{\"id\":");
    // The bytes were sealed as usual, so what cannot be read is the cut-off JSON inside.
    WidgetHost fourth(bundle, actions, placementsFile);
    fourth.restore();
    EXPECT_TRUE(fourth.placements().isEmpty());
    EXPECT_FALSE(QFile::exists(placementsFile));
}

TEST_F(WidgetHostTest, TheGalleryOffersTheThreeWidgetsAndTheControlAndPlacesThem) {
    ts::design::loadSymbolFont();
    store(glance(4));
    WidgetHost host(bundle, actions, placementsFile);
    WidgetGallery gallery(host);
    EXPECT_EQ(gallery.widgetNames(),
              (QStringList{QStringLiteral("Life Score"), QStringLiteral("Glance"), QStringLiteral("Ask Tessaly")}));
    // The same name stands for a widget and for a control; the kinds checked below tell them
    // apart.
    EXPECT_EQ(gallery.controlNames(), QStringList{QStringLiteral("Ask Tessaly")});
    gallery.show();
    ts::test::saveScreenshot(gallery, QStringLiteral("widget-gallery"));
    // The object name of an add button joins "add", what it adds and the family.
    auto* add = gallery.findChild<QPushButton*>(QStringLiteral("add-AssistantWidget-systemSmall"));
    ASSERT_TRUE(add);
    add->click();
    // Has to be an ASSERT, because the next line indexes the list.
    ASSERT_EQ(host.placements().size(), 1);
    EXPECT_EQ(host.placements()[0].kind, QString::fromLatin1(kAssistantKind));

    // The control, placed, is a button that opens the assistant without a question.
    auto* addControl = gallery.findChild<QPushButton*>(QStringLiteral("add-AskAssistantControl-control"));
    ASSERT_TRUE(addControl);
    addControl->click();
    ASSERT_EQ(host.placements().size(), 2);
    const WidgetPlacement control = host.placements()[1];
    EXPECT_EQ(control.kind, QString::fromLatin1(kAssistantControlKind));
    // Gives null if the control has no window or its view is not a WidgetSurface.
    auto* button = qobject_cast<WidgetSurface*>(viewOf(host, control.id));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->objectName(), QStringLiteral("askAssistantControl"));
    QTest::mouseClick(button, Qt::LeftButton);
    // Comparing the whole list also checks that the click opened one link and that placing the
    // widgets opened none.
    EXPECT_EQ(actions.links, QList<QUrl>{QUrl(QStringLiteral("tessaly://assistant"))});
    // The control's kind is refused in a widget family, although the assistant widget can be
    // placed in this one.
    EXPECT_FALSE(host.place(QString::fromLatin1(kAssistantControlKind), F::systemSmall));
}

// The gallery shows what the application wrote once it can be read, not the sample it
// showed before.
TEST_F(WidgetHostTest, TheGalleryPreviewsFollowTheApplicationsFiles) {
    WidgetHost host(bundle, actions, placementsFile);
    WidgetGallery gallery(host);
    // Asks for the preview again each time, so it follows a redraw. A missing preview or ring
    // gives an empty name, which fails the comparison instead of crashing.
    auto ring = [&] {
        QWidget* preview = gallery.preview(QString::fromLatin1(kLifeKind), F::systemSmall);
        QWidget* found = preview ? preview->findChild<QWidget*>(QStringLiteral("lifeRing")) : nullptr;
        return found ? found->accessibleName() : QString();
    };
    // No snapshot is stored yet, so this score comes from the sample.
    EXPECT_EQ(ring(), QStringLiteral("Life Score 82"));
    store(life());
    // Only the host is told to reload; the gallery has to follow it.
    host.reloadKind(QString::fromLatin1(kLifeKind));
    EXPECT_EQ(ring(), QStringLiteral("Life Score 62"));
}

TEST_F(WidgetHostTest, AKindIsRedrawnWhenTheApplicationStampsIt) {
    store(glance(4));
    WidgetHost host(bundle, actions, placementsFile);
    const std::optional<QUuid> id = host.place(QString::fromLatin1(kGlanceKind), F::systemMedium);
    ASSERT_TRUE(id);
    EXPECT_EQ(text(*viewOf(host, *id), QStringLiteral("glanceValue0")), QStringLiteral("0"));
    GlanceSnapshot changed = glance(4);
    // The four rows hold the values 0 to 3, so a "9" can come only from the changed file.
    changed.rows[0].value = QStringLiteral("9");
    store(changed);
    // The stamp comes after the file is written; in the other order the host could redraw from the
    // old contents.
    ASSERT_TRUE(ts::WidgetCenter::reloadTimelines(QString::fromLatin1(kGlanceKind)));
    // The stamp is checked at least once a second.
    EXPECT_TRUE(ts::test::waitUntil(
        [&] { return text(*viewOf(host, *id), QStringLiteral("glanceValue0")) == QStringLiteral("9"); }));
}

TEST_F(WidgetHostTest, DetailsAreRedactedWhileTheScreenSaverReportsTheScreenLocked) {
    // A bus of its own keeps the test away from the session's real screen saver.
    ts::test::PrivateBus bus;
    if (bus.address().isEmpty()) TS_PEER_MISSING("dbus-daemon");
    QProcess saver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The mock finds its session bus through this variable, so it registers on the private one.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    saver.setProcessEnvironment(env);
    saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    saver.start(ts::test::systemPython(), {QStringLiteral("-m"), QStringLiteral("dbusmock"),
                                           QStringLiteral("--template"), QStringLiteral("gnome_screensaver")});
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("screen-saver-test"));
    const QString service = QStringLiteral("org.gnome.ScreenSaver");
    // The process may be running well before its service is on the bus, and a call made earlier
    // would find nobody to answer.
    if (!ts::test::waitUntil([&] { return connection.interface()->isServiceRegistered(service).value(); }, 15000))
        TS_PEER_MISSING("python3-dbusmock's screen saver");

    store(glance(4));
    WidgetHost host(bundle, actions, placementsFile);
    const std::optional<QUuid> id = host.place(QString::fromLatin1(kGlanceKind), F::systemMedium);
    ScreenLockWatcher lock(connection);
    // The widget is already placed when the watcher is set, so the lock has to reach windows that
    // exist.
    host.setLockWatcher(&lock);
    EXPECT_EQ(text(*viewOf(host, *id), QStringLiteral("glanceDetail0")), QStringLiteral("Detail 0"));

    QDBusMessage setActive = QDBusMessage::createMethodCall(service, QStringLiteral("/org/gnome/ScreenSaver"), service,
                                                            QStringLiteral("SetActive"));
    setActive << true;
    ASSERT_EQ(connection.call(setActive).type(), QDBusMessage::ReplyMessage);
    // The lock state changes through a message from the bus, so it is awaited and not read
    // straight after the call.
    EXPECT_TRUE(ts::test::waitUntil([&] { return lock.isLocked(); }));
    QWidget* view = viewOf(host, *id);
    EXPECT_TRUE(names(*view, QStringLiteral("glanceDetail")).isEmpty());
    // One redacted part for each of the four rows; values and title stay readable, as the next
    // checks show.
    EXPECT_EQ(names(*view, QStringLiteral("redacted")).size(), 4);
    EXPECT_EQ(text(*view, QStringLiteral("glanceValue0")), QStringLiteral("0"));
    EXPECT_EQ(text(*view, QStringLiteral("glanceTitle")), QStringLiteral("Today"));

    // Replaces the argument list; another << would append, and the message would carry both true
    // and false.
    setActive.setArguments({false});
    connection.call(setActive);
    EXPECT_TRUE(ts::test::waitUntil([&] { return !lock.isLocked(); }));
    EXPECT_EQ(text(*viewOf(host, *id), QStringLiteral("glanceDetail0")), QStringLiteral("Detail 0"));

    saver.terminate();
    saver.waitForFinished(3000);
    // Qt keeps a named connection open until it is disconnected by that name.
    QDBusConnection::disconnectFromBus(QStringLiteral("screen-saver-test"));
}

TEST_F(WidgetHostTest, CaptureWritesAPictureOfEveryWidgetAndFamily) {
    ts::design::loadSymbolFont();
    store(life());
    store(glance(4));
    const QString folder = QDir(ts::test::screenshotFolder()).filePath(QStringLiteral("widgets"));
    const auto written = captureWidgets(bundle, actions, folder);
    ASSERT_TRUE(written);
    ASSERT_EQ(written->size(), 9);
    EXPECT_TRUE(written->contains(QDir(folder).filePath(QStringLiteral("CorvaneGlanceWidget-systemSmall.png"))));
    const QImage medium(QDir(folder).filePath(QStringLiteral("TessalyLifeWidget-systemMedium.png")));
    // Pictures have twice the family's width and height: a family of 100 by 50 would give 200 by
    // 100 pixels.
    EXPECT_EQ(medium.size(), familySize(F::systemMedium) * 2);
    // A separate folder keeps these pictures from overwriting the ones just checked.
    EXPECT_TRUE(captureWidgets(bundle, actions, QDir(folder).filePath(QStringLiteral("locked")), true));
}

TEST_F(WidgetHostTest, TheProgramCapturesSeededFilesAndQuits) {
    store(life());
    store(glance(4));
    const QString folder = QDir(ts::test::screenshotFolder()).filePath(QStringLiteral("widgets-program"));
    // Pictures left by an earlier run would otherwise count towards the nine expected below.
    QDir(folder).removeRecursively();
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALY_KEYCHAIN"), QStringLiteral("memory"));
    program.setProcessEnvironment(env);
    // Error output goes to the test's own, so it does not mix with the standard output counted
    // below.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The build's own program: the test code is shared by the builds (cmake/Tessaly.cmake).
    const QString path = qEnvironmentVariable("TESSALY_WIDGETS_PROGRAM");
    ASSERT_FALSE(path.isEmpty()) << "TESSALY_WIDGETS_PROGRAM is not set (ctest sets it)";
    program.start(path, {QStringLiteral("--capture"), folder});
    // The program has to quit by itself within a minute; nothing here tells it to stop.
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0);
    // One line is printed for each picture; skipping empty parts ignores the one after the last
    // line break.
    EXPECT_EQ(QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size(), 9);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.png")}).size(), 9);
}

// Help and a bad option only print: without a display (and a platform that needs one)
// they are answered, not ended by the missing window system.
TEST(WidgetHostProgram, HelpAndABadOptionAnswerWithoutADisplay) {
    const QString path = qEnvironmentVariable("TESSALY_WIDGETS_PROGRAM");
    ASSERT_FALSE(path.isEmpty()) << "TESSALY_WIDGETS_PROGRAM is not set (ctest sets it)";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // xcb needs an X display, so a program that set up its window system before reading the
    // options would be aborted by Qt.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const struct {
        const char* option;
        int code;
        const char* says;
    } cases[] = {{"--help", 0, "--gallery"}, {"--no-such-option", 1, "no-such-option"}};
    for (const auto& c : cases) {
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(path, {QString::fromLatin1(c.option)});
        ASSERT_TRUE(program.waitForFinished(30000)) << c.option;
        // Checked apart from the code, because an exit code means nothing after a crash.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.option;
        EXPECT_EQ(program.exitCode(), c.code) << c.option;
        // Both streams are searched, so the test does not depend on which one carries the help or
        // the error.
        const QString said = QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
        EXPECT_TRUE(said.contains(QLatin1String(c.says))) << c.option << ": " << said.toStdString();
    }
}

}  // namespace widget_host_tests
