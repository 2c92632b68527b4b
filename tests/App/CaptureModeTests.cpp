// The screenshot mode of the real program, and of the window built in the test:
// each root section reached by link is written as a PNG of the window.
#include "System/Preferences/Preferences.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/Screens/ContentView.h"
#include "Tessaly/App/Screens/MainWindow.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Platform/Screens/ScreenCapture.h"
#include "Tessaly/Settings/TSAccessibility.h"
#include "tests/App/AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// What one run of the program leaves behind. An exitCode of -1 stands for a run that did not end
// by itself: it crashed, or it was still running at the time limit and was stopped.
struct TessalyRun {
    int exitCode = -1;
    QString err;
    QString out;
};

// Runs the program to its end, or for at most `msecs`, with a copy of this process's environment
// pointed at the test's home folder. Because the folder is shared, the program reads the
// preferences set here and its captures land where the test looks for them.
TessalyRun runTessaly(const QStringList& arguments, int msecs = 20000) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESSALY_HOME"), ts::test::homeFolder());
    environment.insert(QStringLiteral("TESSALY_KEYCHAIN"), QStringLiteral("memory"));
    // Qt's offscreen platform draws windows without a display, so this also runs on a machine that
    // has none.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(apptest::tessalyProgram(), arguments);
    EXPECT_TRUE(process.waitForStarted(10000));
    // A run past its limit is asked to end, then killed if it is still there 5 s later. The last
    // wait collects the process before QProcess is destroyed. Only its error output is kept.
    if (!process.waitForFinished(msecs)) {
        process.terminate();
        if (!process.waitForFinished(5000)) process.kill();
        process.waitForFinished(5000);
        return {-1, QString::fromUtf8(process.readAllStandardError()), {}};
    }
    // QProcess gives a meaningful exit code only after a normal exit, so a crash becomes -1, a
    // value outside the 0 to 255 a Unix program can return.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError()), QString::fromUtf8(process.readAllStandardOutput())};
}

// Call this before runTessaly: the program is a separate process and sees only preferences that
// have reached the disk.
void completeOnboarding() {
    ts::Preferences::standard().set(QString::fromLatin1(TessalyApp::kHasCompletedOnboardingKey), true);
    ts::Preferences::flushAll();  // read by the programs these tests start
}

}  // namespace

TEST(CaptureMode, ProgramWritesOnePngPerLinkedSectionAndQuits) {
    completeOnboarding();
    const QStringList links{QStringLiteral("today"), QStringLiteral("work"), QStringLiteral("life"),
                            QStringLiteral("assistant")};
    QList<QImage> images;
    for (const QString& host : links) {
        SCOPED_TRACE(host.toStdString());
        const TessalyRun run =
            runTessaly({QStringLiteral("-CorvaneCaptureTag"), host, QStringLiteral("tessaly://") + host});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // QImage is null both for a missing file and for one it cannot decode, so one check covers
        // the two.
        QImage image(ts::capture::captureFile(host));
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(image.width(), 200);
        images.append(image);
    }
    // Each link showed its own section.
    for (int i = 0; i < images.size(); ++i)
        for (int j = i + 1; j < images.size(); ++j) EXPECT_NE(images[i], images[j]) << i << " " << j;
}

TEST(CaptureMode, NoTagWritesNothingAndABadTagIsRefused) {
    completeOnboarding();
    // The tag option as the last argument leaves the mode off: the program runs
    // on.
    EXPECT_EQ(runTessaly({QStringLiteral("tessaly://today"), QStringLiteral("-CorvaneCaptureTag")}, 2500).exitCode, -1);
    // Two tags carry a path separator; ".." has none but still names a folder instead of a file.
    for (const QString& tag : {QStringLiteral("../escaped"), QStringLiteral("a/b"), QStringLiteral("..")}) {
        const TessalyRun run =
            runTessaly({QStringLiteral("-CorvaneCaptureTag"), tag, QStringLiteral("tessaly://today")});
        // Code 2 together with the message tells a refusal from a crash (-1) and from a finished
        // capture (0).
        EXPECT_EQ(run.exitCode, 2) << tag.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("plain file name"))) << run.err.toStdString();
    }
    EXPECT_FALSE(QDir(ts::capture::captureFolder()).exists());
    EXPECT_FALSE(QFile::exists(QDir(ts::capture::captureFolder()).filePath(QStringLiteral("../escaped.png"))));
}

TEST(CaptureMode, EachRootSectionIsCapturedAtTheWindowsSize) {
    // Each object here takes references to earlier ones, so the order of declaration matters: the
    // window, declared last, is destroyed before the objects it was built on.
    ts::Preferences prefs{QDir(ts::test::homeFolder()).filePath(QStringLiteral("prefs.json"))};
    TSAccessibility accessibility{prefs};
    DisplaySettingsManager display{prefs, accessibility};
    AppHooks hooks;
    AppRouter router;
    TessalyApp app{prefs, hooks, router};
    auto* view = new ContentView(router, display, prefs, hooks);
    MainWindow window{app, view};
    window.resize(1100, 720);
    window.show();
    apptest::settle();

    // Finance has no link of its own; it is chosen in the window.
    const QList<std::pair<RootSection, QString>> sections{
        {RootSection::today, QStringLiteral("tessaly://today")},
        {RootSection::tasks, QStringLiteral("tessaly://work")},
        {RootSection::life, QStringLiteral("tessaly://life")},
        {RootSection::money, QString()},
        {RootSection::assistant, QStringLiteral("tessaly://assistant")},
    };
    for (const auto& [section, link] : sections) {
        const QString tag = ts::rawValue(section);
        SCOPED_TRACE(tag.toStdString());
        // An empty link marks a section that no link reaches, so it is selected on the view
        // directly.
        if (link.isEmpty())
            view->selectSection(section);
        else
            view->handleOpenURL(link);
        apptest::settle();
        // Stops before the capture if the router is elsewhere, as the picture would otherwise be
        // filed under the wrong section's tag.
        ASSERT_EQ(router.section(), section);
        ts::capture::ScreenCaptureRequest request;
        request.tag = tag;
        // Filled by the callback, which may run later from the event loop. It stays empty until
        // then, and the wait below gives up after 5 s.
        std::optional<QString> written;
        ts::capture::runScreenCapture(request, {}, [&](const QString& path) { written = path; });
        ASSERT_TRUE(ts::test::waitUntil([&] { return written.has_value(); }, 5000));
        const QImage image(*written);
        ASSERT_FALSE(image.isNull());
        // A window's size is in device-independent pixels and the image's in real ones: 1100x720
        // at a ratio of 2 must give 2200x1440.
        EXPECT_EQ(image.size(), window.size() * window.devicePixelRatio());
    }
}

// "tessaly --help" names the other forms of the command, and no name is broken over two
// lines.
TEST(CommandLine, HelpNamesEveryFormAndKeepsNamesWhole) {
    const TessalyRun run = runTessaly({QStringLiteral("--help")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The whole output is searched, so a name split over two lines has a line break inside it and
    // is not found.
    for (const char* whole : {"--ask PROMPT", "tessaly intent NAME", "URL|FILE", "--help"})
        EXPECT_TRUE(run.out.contains(QString::fromLatin1(whole))) << whole << "\n" << run.out.toStdString();
    // The argument's name and its description stand on one line.
    bool described = false;
    for (const QString& line : run.out.split(u'\n'))
        described = described || (line.trimmed().startsWith(QLatin1String("URL|FILE")) && line.contains(u"Links"));
    EXPECT_TRUE(described) << run.out.toStdString();
}

// scripts/capture finds the program in an absolute BUILD_DIR as in a relative one, and
// takes the screen size it is given.
TEST(CaptureScript, TakesAnAbsoluteBuildFolderAndAScreenSize) {
    completeOnboarding();
    const QString source = QString::fromUtf8(TESSALY_SOURCE_DIR);
    const QString build = QFileInfo(apptest::tessalyProgram()).absolutePath();
    const QString out = QDir(ts::test::homeFolder()).filePath(QStringLiteral("shots"));
    // Runs the script with the given build folder and returns its exit code and error output. All
    // other arguments stay the same between calls, so a different result comes from the folder.
    const auto capture = [&](const QString& buildDir) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("BUILD_DIR"), buildDir);
        environment.insert(QStringLiteral("TESSALY_HOME"), ts::test::homeFolder());
        QProcess script;
        script.setProcessEnvironment(environment);
        script.start(QStringLiteral("bash"),
                     {source + QStringLiteral("/scripts/capture"), QStringLiteral("-o"), out, QStringLiteral("-s"),
                      QStringLiteral("1366x768"), QStringLiteral("today"), QStringLiteral("tessaly://today")});
        EXPECT_TRUE(script.waitForFinished(60000));
        return std::pair(script.exitCode(), QString::fromUtf8(script.readAllStandardError()));
    };
    // The folder's name has a space in it, so the message below matches only if the script kept
    // the path in one piece.
    const QString missing = QDir(ts::test::homeFolder()).filePath(QStringLiteral("no build"));
    const auto [refused, why] = capture(missing);
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(why.contains(missing + QStringLiteral("/tessaly is missing"))) << why.toStdString();

    const auto [status, err] = capture(build);
    ASSERT_EQ(status, 0) << err.toStdString();
    const QImage image(QDir(out).filePath(QStringLiteral("today.png")));
    ASSERT_FALSE(image.isNull());
    // The screen size is a limit, not the expected size: an image 1100 wide passes, one 1920 wide
    // does not.
    EXPECT_LE(image.width(), 1366);
    EXPECT_LE(image.height(), 768);
}
