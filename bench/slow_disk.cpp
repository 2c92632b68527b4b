// The longest UI-thread event of the changes a user makes in the window over 10,000 tasks
// and 2,000 reminders, on a slow disk: run it with the disk stand-in holding every fsync,
//
//   TESSALY_FSYNC_HOLD_MS=30 LD_PRELOAD=<build>/tests/libtessaly_disk_stand_in.so bench_slow_disk
//
// (bench/slow-disk does that). Ticking a task, adding one, logging a glass of water,
// undoing a task's deletion (the task put back where it stood), and each step and the
// release of a drag of an AI Settings › Advanced slider, each counted from the call until
// the window is idle again. Goal: no event longer than 16 ms.
#include "System/FileProtection/FileProtection.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AISettings/Screens/LLMAdvancedTab.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/AppWiring.h"
#include "Tessaly/App/Screens/MainWindow.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/Design/Screens/PaintedStandardIcons.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Navigation/RootSection.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "bench/LaunchedApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::longestEvent;

constexpr double kFrame = 16;
constexpr int kSettleMs = 600;  // the writer's syncs and what the change set off after them

void print(const char* label, const std::vector<double>& events) {
    std::vector<double> sorted = events;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    const double worst = sorted.empty() ? 0 : sorted.back();
    const auto over = std::count_if(sorted.begin(), sorted.end(), [](double ms) { return ms > kFrame; });
    std::printf("  %-34s median %6.1f ms, longest %6.1f ms, %2lld of %2zu over %.0f ms%s\n", label, median, worst,
                static_cast<long long>(over), sorted.size(), kFrame, over == 0 ? "" : "  OVER");
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("TESSALY_HOME", QFile::encodeName(home.path()));
    qputenv("TESSALY_KEYCHAIN", "file");
    bench::TimedApplication app(argc, argv);
    QApplication::setOrganizationDomain(QStringLiteral("app.tessaly.Tessaly"));
    QApplication::setStyle(new ts::design::PaintedStandardIcons);
    const std::unique_ptr<TessalyApp> tessaly = bench::launchOverSeededFolder(10000, 2000, 5);
    AppRouter::shared().setSection(RootSection::today);
    MainWindow window(*tessaly);
    bench::showUntilListsAreIn(window, *tessaly);
    SecretaryManager& secretary = SecretaryManager::shared();

    LLMAdvancedTab advanced(LLMSettingsView::sharedServices());
    advanced.resize(640, 900);
    advanced.show();
    QSlider* slider = advanced.findChild<QSlider*>();
    if (!slider) return 1;

    std::vector<double> ticks, adds, water, undos, steps, releases;
    const QList<SecretaryTask> tasks = secretary.pendingTasks();
    for (int i = 0; i < 10; ++i) {
        const QUuid id = tasks.at((i * 37) % tasks.size()).id;
        ticks.push_back(longestEvent([&] { secretary.toggleTaskCompletion(id); }, kSettleMs));
        SecretaryTask added;
        added.id = QUuid::createUuid();
        added.title = QStringLiteral("Call the plumber %1").arg(i);
        added.createdAt = QDateTime::currentDateTimeUtc();
        adds.push_back(longestEvent([&] { secretary.addTask(added); }, kSettleMs));
        water.push_back(longestEvent([] { HealthWellnessAgent::shared().logWater(1); }, kSettleMs));
        // Undoing a deletion: the task goes, then comes back where it stood.
        const SecretaryTask gone = tasks.at((i * 53 + 11) % tasks.size());
        const QList<SecretaryTask> now = secretary.tasks();
        const qsizetype position =
            std::find_if(now.begin(), now.end(), [&](const SecretaryTask& t) { return t.id == gone.id; }) - now.begin();
        secretary.deleteTask(gone.id);
        longestEvent([] {}, kSettleMs);
        undos.push_back(longestEvent([&] { secretary.restoreTasks({{position, gone}}); }, kSettleMs));
        // A drag of four steps, to one end and back.
        slider->setSliderDown(true);
        const int direction = slider->value() + 4 <= slider->maximum() ? 1 : -1;
        for (int step = 0; step < 4; ++step)
            steps.push_back(longestEvent([&] { slider->setValue(slider->value() + direction); }, 50));
        releases.push_back(longestEvent([&] { slider->setSliderDown(false); }, kSettleMs));
    }
    SecureStore::shared().flush();

    std::printf("longest UI-thread event per change at 10,000 tasks, fsync held %s ms\n",
                qEnvironmentVariableIsSet("TESSALY_FSYNC_HOLD_MS") ? qgetenv("TESSALY_FSYNC_HOLD_MS").constData()
                                                                   : "0 (no stand-in)");
    print("tick a task", ticks);
    print("add a task", adds);
    print("log a glass of water", water);
    print("undo a task's deletion", undos);
    print("slider: a step of a drag", steps);
    print("slider: its release (saved)", releases);
    return 0;
}
