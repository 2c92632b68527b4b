// The longest UI-thread event, the repaint included, while the user works in the
// application's window as main() builds it over 10,000 tasks and 2,000 reminders, once
// the lists are in and the start has settled:
//
//   1. switching sections by keyboard (Ctrl+1..5, Ctrl+, for Settings and Escape to leave
//      it): each section's first visit from Today, then every switch from one section to
//      another (each counted from the key until the window is idle again)
//   2. ticking a task, on Today and on the Planner
//   3. typing a word into the Planner's task search, key by key, and clearing it
//   4. scrolling the Planner's task list and the Today dashboard a page at a time
//
// Each line gives the longest event and how many of the actions had one over a frame.
// Goal: no event longer than 16 ms.
//
//   bench_while_working [--trace]   (QT_QPA_PLATFORM: offscreen when unset; xcb under Xvfb)
//   --trace names every UI-thread event over 8 ms on stderr, with its end time and the UI
//   thread's CPU time in it, and each switch's longest event.
#include "System/FileProtection/FileProtection.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/AppWiring.h"
#include "Tessaly/App/Screens/MainWindow.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/Design/Screens/PaintedStandardIcons.h"
#include "Tessaly/Design/Screens/WindowFitting.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Navigation/RootSection.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Settings/Screens/TSAppearanceModifiers.h"
#include "Tessaly/Settings/TSThemeManager.h"
#include "bench/LaunchedApp.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using bench::longestEvent;
using bench::timed;

constexpr double kFrame = 16;
// How long an action's aftermath is watched for.
constexpr int kSettleMs = 400;

// The longest events of one kind of action.
struct Figures {
    std::vector<double> events;
    void add(double ms) { events.push_back(ms); }
    void print(const char* label) const {
        const double worst = events.empty() ? 0 : *std::max_element(events.begin(), events.end());
        const auto over = std::count_if(events.begin(), events.end(), [](double ms) { return ms > kFrame; });
        std::printf("  %-44s longest %6.1f ms, %3lld of %3zu over %.0f ms (goal: none)%s\n", label, worst,
                    static_cast<long long>(over), events.size(), kFrame, over == 0 ? "" : "  OVER");
    }
};

// The six places the keyboard switches between: the five sections and Settings.
constexpr int kPlaces = 6;
constexpr int kSettings = 5;
const char* placeName(int place) {
    static const char* names[] = {"Today", "Planner", "Life", "Finance", "Assistant", "Settings"};
    return names[place];
}

QWidget* keyTarget(QWidget& window) {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused : &window;
}

QDialog* openSheet() { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); }

// Goes from `from` to `to` by the keys a user presses.
void goTo(QWidget& window, int from, int to) {
    if (from == kSettings) {
        if (QDialog* sheet = openSheet()) QTest::keyClick(sheet, Qt::Key_Escape);
        // The window is active again once its sheet closes, as a window manager makes it.
        QApplication::setActiveWindow(&window);
    }
    if (to == kSettings)
        QTest::keyClick(keyTarget(window), Qt::Key_Comma, Qt::ControlModifier);
    else
        QTest::keyClick(keyTarget(window), Qt::Key(Qt::Key_1 + to), Qt::ControlModifier);
}

template <typename View>
View* shownChild(QWidget& window, const char* name = nullptr) {
    for (View* view : window.findChildren<View*>(name ? QString::fromLatin1(name) : QString()))
        if (view->isVisible()) return view;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    bool trace = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--trace") == 0) trace = true;
    QTemporaryDir home;
    qputenv("TESSALY_HOME", QFile::encodeName(home.path()));
    qputenv("TESSALY_KEYCHAIN", "file");
    bench::TimedApplication app(argc, argv);
    app.trace = trace;
    QApplication::setOrganizationDomain(QStringLiteral("app.tessaly.Tessaly"));
    QApplication::setStyle(new ts::design::PaintedStandardIcons);

    // The window as the launch sequence builds it over 10,000 tasks, on the Today section.
    const std::unique_ptr<TessalyApp> tessaly = bench::launchOverSeededFolder(10000, 2000, 5);
    ts::design::fitWindowsToScreen();
    TSThemeModifier::install(TSThemeManager::shared());
    AppRouter::shared().setSection(RootSection::today);
    MainWindow window(*tessaly);
    bench::showUntilListsAreIn(window, *tessaly);
    SecretaryManager& secretary = SecretaryManager::shared();

    // 1. Switches: the first visits, then every switch from one place to another.
    Figures firstVisits, laterSwitches;
    int at = 0;
    const auto go = [&](int to, Figures& figures) {
        const int from = at;
        const double ms = longestEvent([&window, from, to] { goTo(window, from, to); }, kSettleMs);
        figures.add(ms);
        if (trace)
            std::fprintf(stderr, "switch %s -> %s: %.1f ms (event type %d, receiver %s)\n", placeName(from),
                         placeName(to), ms, timed()->longestType, timed()->longestReceiver.constData());
        at = to;
    };
    for (int place = 1; place < kPlaces; ++place) {
        go(place, firstVisits);
        if (place != kSettings) go(0, laterSwitches);
    }
    for (int from = 0; from < kPlaces; ++from)
        for (int to = 0; to < kPlaces; ++to) {
            if (from == to) continue;
            if (at != from) go(from, laterSwitches);
            go(to, laterSwitches);
        }
    if (at == kSettings) go(0, laterSwitches);

    // 2. Ticks, on Today and on the Planner.
    Figures ticks;
    const QList<SecretaryTask> tasks = secretary.pendingTasks();
    for (int place : {0, 1}) {
        if (at != place) go(place, laterSwitches);
        for (int i = 0; i < 8; ++i) {
            const QUuid id = tasks.at((i * 37 + place) % tasks.size()).id;
            ticks.add(longestEvent([&secretary, id] { secretary.toggleTaskCompletion(id); }, kSettleMs));
        }
    }

    // 3. Typing in the Planner's task search.
    Figures typing;
    if (at != 1) go(1, laterSwitches);
    QTest::keyClick(keyTarget(window), Qt::Key_F, Qt::ControlModifier);
    QApplication::processEvents();
    QLineEdit* search = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!search) {
        std::fprintf(stderr, "Ctrl+F put the focus on no search field in the Planner\n");
        return 1;
    }
    for (const QChar c : QStringLiteral("plumber"))
        typing.add(longestEvent([search, c] { QTest::keyClick(search, c.toLatin1()); }, kSettleMs));
    for (int i = 0; i < 7; ++i)
        typing.add(longestEvent([search] { QTest::keyClick(search, Qt::Key_Backspace); }, kSettleMs));

    // 4. Scrolling a page at a time, down and back up.
    Figures scrolling;
    const auto scroll = [&](QAbstractScrollArea* area) {
        if (!area) return;
        area->setFocus(Qt::OtherFocusReason);
        for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp})
            for (int i = 0; i < 5; ++i) scrolling.add(longestEvent([area, key] { QTest::keyClick(area, key); }, 200));
    };
    scroll(shownChild<QAbstractItemView>(window));
    go(0, laterSwitches);
    scroll(shownChild<QAbstractScrollArea>(window));

    std::printf("longest UI-thread event while working over 10,000 tasks + 2,000 reminders (%s)\n",
                qgetenv("QT_QPA_PLATFORM").constData());
    firstVisits.print("1. a section's first visit by keyboard");
    laterSwitches.print("   switches between sections after it");
    ticks.print("2. ticking a task (Today, Planner)");
    typing.print("3. typing in the Planner's search");
    scrolling.print("4. scrolling a page (Planner list, Today)");
    return 0;
}
