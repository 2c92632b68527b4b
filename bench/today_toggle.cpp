// The longest event on the UI thread, the repaint included, in the application's window
// as main() builds it with the Today dashboard shown over 10,000 tasks and 2,000
// reminders: when the dashboard first appears, and after ticking one task (the change,
// the dashboard's update, the hub's refresh after it and every repaint, until the window
// is idle again). Beside it, the same measure of a plain Qt window of the same size whose
// check box is ticked: the least a tick and its repaint cost. Rounds alternate; medians.
// Goal: no event longer than 16 ms (one frame).
//
//   bench_today_toggle [--rounds N] [--trace]   (QT_QPA_PLATFORM: offscreen when unset; xcb under Xvfb)
//   --trace names every UI-thread event over 8 ms on stderr, with its end time and the
//   UI thread's CPU time in it (less swayed by other load than the wall time).
#include "System/FileProtection/FileProtection.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/AppWiring.h"
#include "Tessaly/App/Screens/MainWindow.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/Design/Screens/PaintedStandardIcons.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Navigation/RootSection.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "bench/LaunchedApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

using bench::longestEvent;
using bench::timed;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int rounds = 15;
    bool trace = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        if (std::strcmp(argv[i], "--trace") == 0) trace = true;
    }
    QTemporaryDir home;
    qputenv("TESSALY_HOME", QFile::encodeName(home.path()));
    qputenv("TESSALY_KEYCHAIN", "file");
    bench::TimedApplication app(argc, argv);
    app.trace = trace;
    QApplication::setOrganizationDomain(QStringLiteral("app.tessaly.Tessaly"));
    // The style main() sets: without it the menu bar's standard icons are read from image
    // files, which loads every image-format plug-in on the UI thread.
    QApplication::setStyle(new ts::design::PaintedStandardIcons);

    // The window as main() builds it over 10,000 tasks, on the Today section.
    const std::unique_ptr<TessalyApp> tessaly = bench::launchOverSeededFolder(10000, 2000, 5);
    MainWindow window(*tessaly);
    const QSize size = window.size();
    AppRouter::shared().setSection(RootSection::today);
    const double firstAppearance = longestEvent(
        [&] {
            window.show();
            tessaly->rootContentAppeared();
        },
        3000);
    bench::untilListsAreIn();
    SecretaryManager& secretary = SecretaryManager::shared();

    // The baseline: a plain window of the same size with a check box.
    QWidget plain;
    plain.resize(size);
    auto* layout = new QVBoxLayout(&plain);
    auto* box = new QCheckBox(QStringLiteral("Call the plumber"), &plain);
    layout->addWidget(box);
    layout->addStretch();
    plain.show();
    QApplication::processEvents();

    const QList<SecretaryTask> tasks = secretary.pendingTasks();
    std::vector<double> ours, base, ratios;
    QByteArray slowestEvent;  // the longest tick's event: its type and receiver
    double slowest = 0;
    const auto tick = [&](int round) {
        const QUuid id = tasks.at(round % tasks.size()).id;
        const double ms = longestEvent([&secretary, id] { secretary.toggleTaskCompletion(id); }, 2500);
        if (ms > slowest) {
            slowest = ms;
            slowestEvent = QByteArray::number(timed()->longestType) + ' ' + timed()->longestReceiver;
        }
        return ms;
    };
    const auto tickPlain = [&] { return longestEvent([box] { box->toggle(); }, 300); };
    for (int round = 0; round < rounds; ++round) {
        double a = 0, b = 0;
        if (round % 2 == 0) {
            a = tick(round);
            b = tickPlain();
        } else {
            b = tickPlain();
            a = tick(round);
        }
        ours.push_back(a);
        base.push_back(b);
        ratios.push_back(a / std::max(b, 0.01));
    }
    std::printf("longest UI-thread event, Today shown over 10,000 tasks + 2,000 reminders (%d rounds, medians; %s)\n",
                rounds, qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("  first appearance of the dashboard        %7.1f ms (goal <= 16)\n", firstAppearance);
    std::printf(
        "  ticking one task                          %7.1f ms   plain window tick %6.2f ms   ratio %.1f "
        "(goal <= 16 ms)%s\n",
        median(ours), median(base), median(ratios), median(ours) <= 16 ? "" : "  OVER");
    std::printf("  worst tick                                %7.1f ms (event type %s)\n",
                *std::max_element(ours.begin(), ours.end()), slowestEvent.constData());
    return 0;
}
