// The developer screenshot mode: its launch arguments, the segmented controls
// it taps, and the image it writes.
#include "Tessaly/Platform/Screens/ScreenCapture.h"
#include "tests/Support/TestSupport.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace ts::capture;

namespace {

// Puts the program name first, as in a real command line, so args({}) is a list of one entry and
// not an empty one.
QStringList args(std::initializer_list<const char*> list) {
    QStringList out{QStringLiteral("tessaly")};
    for (const char* a : list) out.append(QString::fromUtf8(a));
    return out;
}

// Labels are S0, S1 and so on. A QTabBar selects its first tab when it is added, so each bar
// starts at index 0. The parent owns the bar.
QTabBar* segments(int count, QWidget* parent) {
    auto* bar = new QTabBar(parent);
    for (int i = 0; i < count; ++i) bar->addTab(QStringLiteral("S%1").arg(i));
    return bar;
}

}  // namespace

TEST(CaptureArguments, ModeAndOptions) {
    struct Case {
        QStringList arguments;
        bool on;
        QString tag;
        // Empty when no usable number was given, which is different from a given index of 0.
        std::optional<qint64> tap;
        bool light, landscape, settings;
    };
    // An unusable tap index drops only the tap and leaves the capture on. The number must fill the
    // whole argument, so "2 " is not read, while "+4" gives 4. The largest qint64 is still
    // accepted, and one more gives no value instead of wrapping round. A negative index is passed
    // on as it stands.
    const std::vector<Case> cases{
        {args({}), false, {}, {}, false, false, false},
        {args({"-CorvaneCaptureTag"}), false, {}, {}, false, false, false},  // no value follows
        {args({"-CorvaneCaptureTag", "today"}), true, "today", {}, false, false, false},
        {args({"-CorvaneOpenSettingsSheet", "-CorvaneCaptureTag", "a", "-CorvaneCaptureTag", "b",
               "-CorvaneForceLightMode", "-CorvaneForceLandscape"}),
         true,
         "a",
         {},
         true,
         true,
         true},  // only the first tag counts; any order
        {args({"-CorvaneCaptureTag", "t", "-CorvaneTapSegmentedIndex", "2"}), true, "t", 2, false, false, false},
        {args({"-CorvaneCaptureTag", "t", "-CorvaneTapSegmentedIndex", "two"}), true, "t", {}, false, false, false},
        {args({"-CorvaneCaptureTag", "t", "-CorvaneTapSegmentedIndex"}), true, "t", {}, false, false, false},
        {args({"-CorvaneCaptureTag", "t", "-CorvaneTapSegmentedIndex", "-3"}), true, "t", -3, false, false, false},
        {args({"-CorvaneCaptureTag", "t", "-CorvaneTapSegmentedIndex", "+4"}), true, "t", 4, false, false, false},
        {args({"-CorvaneCaptureTag", "t", "-CorvaneTapSegmentedIndex", "9223372036854775807"}), true, "t",
         std::numeric_limits<qint64>::max(), false, false, false},
        {args({"-CorvaneCaptureTag", "t", "-CorvaneTapSegmentedIndex", "9223372036854775808"}),
         true,
         "t",
         {},
         false,
         false,
         false},
        {args({"-CorvaneCaptureTag", "t", "-CorvaneTapSegmentedIndex", "2 "}), true, "t", {}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CaptureArguments parsed = parseCaptureArguments(c.arguments);
        // Having no tag, or a tag option without a value, means that the mode is off. That is not
        // the same as being refused, which the next test covers.
        EXPECT_FALSE(parsed.refused);
        // Has to be fatal, because the checks below read through the optional.
        ASSERT_EQ(parsed.request.has_value(), c.on);
        if (!c.on) continue;
        EXPECT_EQ(parsed.request->tag, c.tag);
        EXPECT_EQ(parsed.request->tapIndex, c.tap);
        EXPECT_EQ(parsed.request->forceLight, c.light);
        EXPECT_EQ(parsed.request->forceLandscape, c.landscape);
        EXPECT_EQ(parsed.request->openSettings, c.settings);
    }
}

TEST(CaptureArguments, TagThatIsNoPlainFileNameIsRefused) {
    // Covers path separators, an absolute path, the two directory names, an empty tag and one with
    // an embedded null character. The tag becomes part of a file name, so none of these may get
    // through.
    const QStringList tags{QStringLiteral("../today"),
                           QStringLiteral("a/b"),
                           QStringLiteral("/tmp/x"),
                           QStringLiteral(".."),
                           QStringLiteral("."),
                           QString(),
                           QStringLiteral("a") + QChar(u'\0')};
    for (const QString& tag : tags) {
        SCOPED_TRACE(tag.toStdString());
        // Built by hand because args() takes C strings, which would end at the embedded null and
        // turn the last tag into a plain "a".
        const CaptureArguments parsed =
            parseCaptureArguments({QStringLiteral("tessaly"), QString::fromLatin1(kTagArgument), tag});
        EXPECT_TRUE(parsed.refused);
        EXPECT_FALSE(parsed.request);
    }
    // Leading dots and a space are allowed in a longer name: only the names that are exactly "."
    // or ".." are refused for their dots.
    EXPECT_FALSE(parseCaptureArguments(args({"-CorvaneCaptureTag", "..today v2"})).refused);
}

TEST(CaptureArguments, RestOfTheCommandLineKeepsLinksAndFiles) {
    // An option takes its value along even if the value is unusable, so "two" disappears with its
    // option. The program name stays, as args() on the expected side also puts it first.
    EXPECT_EQ(withoutCaptureArguments(args({"-CorvaneCaptureTag", "today", "tessaly://today", "-CorvaneForceLightMode",
                                            "-CorvaneTapSegmentedIndex", "two", "/tmp/file.txt",
                                            "-CorvaneTapSegmentedIndex", "-CorvaneOpenSettingsSheet"})),
              args({"tessaly://today", "/tmp/file.txt"}));
}

TEST(ScreenCapture, SegmentedControlsDepthFirstAndTapRule) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* group = new QWidget(&window);
    // This bar sits one level deeper than the next one but comes first in the child order, so it
    // tells a depth-first search from one that goes level by level.
    auto* inner = segments(3, group);
    new QVBoxLayout(group);
    group->layout()->addWidget(inner);
    layout->addWidget(group);
    auto* two = segments(2, &window);
    layout->addWidget(two);
    auto* tabs = new QTabWidget(&window);  // a tab widget's row is no segmented control
    tabs->addTab(new QWidget, QStringLiteral("A"));
    tabs->addTab(new QWidget, QStringLiteral("B"));
    tabs->addTab(new QWidget, QStringLiteral("C"));
    layout->addWidget(tabs);

    // The tab widget holds a QTabBar of its own, so searching by type alone would return three
    // bars.
    EXPECT_EQ(segmentedControls(&window), (QList<QTabBar*>{inner, two}));

    QSignalSpy innerChanged(inner, &QTabBar::currentChanged);
    QSignalSpy twoChanged(two, &QTabBar::currentChanged);
    ScreenCaptureRequest request;
    // Index 2 exists in inner, whose segments are 0 to 2, but not in two, which ends at 1. The tab
    // widget has a third page too and must still stay on its first.
    request.tapIndex = 2;
    applyCaptureOverrides(request, &window, {});
    EXPECT_EQ(inner->currentIndex(), 2);
    EXPECT_EQ(innerChanged.count(), 1);
    EXPECT_EQ(two->currentIndex(), 0);
    EXPECT_EQ(twoChanged.count(), 0);
    EXPECT_EQ(tabs->currentIndex(), 0);

    // Already selected: the screen still hears the tap.
    request.tapIndex = 2;
    // Setting a QTabBar to the index it already has emits nothing, so the count only reaches 2 if
    // the tap sends the signal itself.
    applyCaptureOverrides(request, &window, {});
    EXPECT_EQ(innerChanged.count(), 2);
    // The parser lets negative numbers through, so the tap has to ignore them: the selection stays
    // at 2.
    request.tapIndex = -1;
    applyCaptureOverrides(request, &window, {});
    EXPECT_EQ(inner->currentIndex(), 2);
}

TEST(ScreenCapture, OverridesLandscapeLightAndSettings) {
    QWidget tall;
    tall.resize(400, 700);
    tall.show();
    int settingsOpened = 0;
    ScreenCaptureRequest request;
    request.forceLandscape = true;
    request.forceLight = true;
    request.openSettings = true;
    applyCaptureOverrides(request, &tall, [&] { ++settingsOpened; });
    // Width and height are swapped, 400 by 700 to 700 by 400, not set to a fixed landscape size.
    EXPECT_EQ(tall.size(), QSize(700, 400));
    // Lightness runs from 0 to 1, so this accepts any light window colour without tying the test
    // to one palette.
    EXPECT_GT(tall.palette().color(QPalette::Window).lightnessF(), 0.5);
    EXPECT_EQ(settingsOpened, 1);

    // Already wide: left as it is.
    QWidget wide;
    wide.resize(800, 500);
    // The request still asks for the settings, but the callback is empty, so this also shows that
    // leaving it out is accepted.
    applyCaptureOverrides(request, &wide, {});
    EXPECT_EQ(wide.size(), QSize(800, 500));
}

TEST(ScreenCapture, WritesThePngOfTheWindowAndItsSheetAndReplacesAnEarlierOne) {
    QWidget window;
    window.setObjectName(QStringLiteral("captured"));
    // Selecting by object name keeps the blue on this window, since a style sheet also reaches the
    // widget's children.
    window.setStyleSheet(QStringLiteral("QWidget#captured { background: rgb(0, 0, 255); }"));
    window.resize(640, 400);
    window.show();
    // A child of the window but, through its flag, a window of its own. It is not shown yet, so
    // the first capture must not contain it.
    QWidget sheet(&window, Qt::Dialog);
    sheet.setStyleSheet(QStringLiteral("background: rgb(255, 0, 0);"));
    sheet.resize(200, 100);

    ScreenCaptureRequest request;
    request.tag = QStringLiteral("window");
    // The path arrives through a callback, so this waits up to five seconds for it. The optional
    // tells a callback that has not come from one that reported an empty path.
    const auto capture = [&] {
        std::optional<QString> written;
        runScreenCapture(request, {}, [&](const QString& path) { written = path; });
        EXPECT_TRUE(ts::test::waitUntil([&] { return written.has_value(); }, 5000));
        return written.value_or(QString());
    };
    const QString path = capture();
    ASSERT_EQ(path, captureFile(QStringLiteral("window")));
    QImage image(path);
    ASSERT_FALSE(image.isNull());
    // The image is measured in device pixels, so on a display with ratio 2 it is 1280 by 800.
    EXPECT_EQ(image.size(), window.size() * window.devicePixelRatio());
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(0, 0, 255));
    const QDateTime first = QFileInfo(path).lastModified();

    // The open sheet is drawn over its window; the same tag replaces the image.
    sheet.show();
    sheet.move(window.mapToGlobal(QPoint(100, 100)));
    // The condition never holds, so this is simply a 50 ms pause for the sheet to appear and move.
    ts::test::waitUntil([] { return false; }, 50);
    ASSERT_EQ(capture(), path);
    // The QImage still holds the first picture and has to be loaded again from the replaced file.
    image = QImage(path);
    const QColor dimmed(image.pixel(5, 5));  // the window behind the sheet is dimmed
    EXPECT_EQ(dimmed.red(), 0);
    // Pure blue would be 255. The bounds ask for visible dimming without fixing how strong it is.
    EXPECT_GT(dimmed.blue(), 150);
    EXPECT_LT(dimmed.blue(), 255);
    // The sheet covers 100 to 299 across and 100 to 199 down, so this point is inside it and must
    // keep its full colour.
    EXPECT_EQ(QColor(image.pixel(150, 150)), QColor(255, 0, 0));
    // Equal times are accepted because both writes may fall within one step of the file system's
    // clock.
    EXPECT_GE(QFileInfo(path).lastModified(), first);
}

// A link that opens a screen window and a modal sheet on it: the picture holds both, the
// sheet over its screen window, and the window it did not open is left out.
TEST(ScreenCapture, DrawsTheSheetOfAScreenWindowOverIt) {
    QWidget window;
    window.setObjectName(QStringLiteral("captured"));
    window.setStyleSheet(QStringLiteral("QWidget#captured { background: rgb(0, 0, 255); }"));
    window.resize(640, 400);
    window.show();
    QWidget screen(&window, Qt::Window);
    screen.setObjectName(QStringLiteral("screen"));
    screen.setStyleSheet(QStringLiteral("QWidget#screen { background: rgb(0, 255, 0); }"));
    // Windows are placed in screen coordinates, so the offset is mapped from the main window. The
    // screen covers 50 to 449 across and 50 to 349 down, and the sheet below covers 150 to 249 by
    // 150 to 209.
    screen.setGeometry(QRect(window.mapToGlobal(QPoint(50, 50)), QSize(400, 300)));
    screen.show();
    QWidget sheet(&screen, Qt::Dialog);
    sheet.setWindowModality(Qt::WindowModal);
    sheet.setStyleSheet(QStringLiteral("background: rgb(255, 0, 0);"));
    sheet.setGeometry(QRect(window.mapToGlobal(QPoint(150, 150)), QSize(100, 60)));
    sheet.show();
    QWidget other;  // another top-level window
    other.setStyleSheet(QStringLiteral("background: rgb(255, 255, 0);"));
    // Lies over the main window's top left corner, so its yellow would bring red into the pixel at
    // (5, 5) if it were drawn.
    other.setGeometry(QRect(window.mapToGlobal(QPoint(0, 0)), QSize(40, 40)));
    other.show();
    ts::test::waitUntil([] { return false; }, 50);

    // Renders straight into an image, so no file or callback is involved here.
    const QImage image = renderFrontWindow(&window);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(QColor(image.pixel(170, 170)), QColor(255, 0, 0)) << "the sheet";
    // Inside the screen window but to the left of and above the sheet.
    const QColor screenPixel(image.pixel(70, 70));  // the screen window, dimmed behind the sheet
    EXPECT_EQ(screenPixel.red(), 0);
    EXPECT_GT(screenPixel.green(), 150);
    EXPECT_LT(screenPixel.green(), 255);
    const QColor behind(image.pixel(5, 5));
    EXPECT_EQ(behind.red(), 0) << "the other window is not drawn";
    EXPECT_GT(behind.blue(), 100);
}

// "-TessalyCaptureKeys=..." types its keys before the capture as the keyboard would: a
// window's shortcut and a menu's Alt letter fire, other keys reach the focused widget.
TEST(CaptureKeys, AreReadAndTypedAsTheKeyboardWould) {
    // The keys come in one argument after the equals sign, so the link that follows is not taken
    // as their value. The double space must not produce an empty key.
    const auto parsed = parseCaptureArguments(
        args({"-CorvaneCaptureTag", "t", "-TessalyCaptureKeys=Ctrl+2 Down  Alt+H", "tessaly://today"}));
    ASSERT_TRUE(parsed.request);
    EXPECT_EQ(parsed.request->keys,
              (QStringList{QStringLiteral("Ctrl+2"), QStringLiteral("Down"), QStringLiteral("Alt+H")}));
    EXPECT_EQ(withoutCaptureArguments(args({"-TessalyCaptureKeys=Down", "tessaly://today"})),
              args({"tessaly://today"}));

    QMainWindow window;
    // The ampersand makes H the menu's Alt letter, which is what Alt+H relies on below.
    QMenu* help = window.menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("About"));
    auto* list = new QListWidget;
    list->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    window.setCentralWidget(list);
    int shortcuts = 0;
    auto* go = new QAction(&window);
    go->setShortcut(QKeySequence(QStringLiteral("Ctrl+2")));
    // The action is in no menu, so it has to be added to the window for its shortcut to work.
    window.addAction(go);
    QObject::connect(go, &QAction::triggered, [&] { ++shortcuts; });
    window.show();
    window.activateWindow();
    // Shortcuts and keyboard focus need an active window, so the test stops here if it does not
    // become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    list->setFocus();
    // Starts on the first row, so that one Down leads to row 1.
    list->setCurrentRow(0);

    // Alt+H comes last because an open menu takes the keyboard: a Down after it would move in the
    // menu and not in the list.
    typeKeys({QStringLiteral("Ctrl+2"), QStringLiteral("Down"), QStringLiteral("Alt+H")}, &window);
    EXPECT_EQ(shortcuts, 1);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(list->item(1)->isSelected());
    EXPECT_TRUE(help->isVisible());
    help->close();
}
