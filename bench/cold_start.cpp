// Cold start to the first painted window: the application (TESSALY_EXIT_AFTER_FIRST_PAINT
// makes it quit right after its first paint) beside an empty Qt window of the same size
// that does the same (this program run with --empty-window). Both start as new processes,
// in turn, each pair timed in the same run; prints the median times and the median of the
// pair-by-pair ratios, for an empty data folder and for one seeded with 10,000 tasks and
// 2,000 reminders. Timed to the "first paint" line both write once their first paint is
// over and, beside it, to the end of the process (which adds the tear-down, and waiting
// for work still running then, such as the lists being read on a worker).
//
//   bench_cold_start [--runs N] [--app PATH]   (PATH: the tessaly program; by default the
//                                               one of this build)
//   bench_cold_start --seed DIR                 only fills DIR as the seeded data folder
//                                               (for timing the pair with other tools)
// The platform is the environment's QT_QPA_PLATFORM (offscreen when unset; xcb under Xvfb).
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/App/Screens/FirstPaint.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "bench/SampleRecords.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

// The application's main window opens at this size.
constexpr int kWidth = 1100, kHeight = 720;

int emptyWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(kWidth, kHeight);
    ts::app::exitAfterFirstPaint(window);
    window.show();
    return app.exec();
}

// Fills the data folder of $TESSALY_HOME (file keychain) as the application keeps it.
void seed() {
    std::mt19937 random(11);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    SecureStore store(SecureStore::defaultDirectory(), ts::Preferences::standard(), ts::FileProtection::standard(),
                      [](auto, auto) {});
    SecretaryManager secretary(store);
    const QList<SecretaryTask> tasks = bench::sampleTasks(10000, now, random);
    const QList<SecretaryReminder> reminders = bench::sampleReminders(2000, now, random);
    secretary.setTasks(tasks);
    secretary.saveTasks();
    secretary.setReminders(reminders);
    secretary.saveReminders();
    store.flush();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Timing {
    double firstPaint = 0;  // to the program's "first paint" line, right after that paint
    double exit = 0;        // to the end of the process
};

Timing runOnce(const QString& program, const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    Timing timing;
    QByteArray out;
    while (!out.contains("first paint\n") && process.waitForReadyRead(60000)) out += process.readAllStandardOutput();
    timing.firstPaint = double(clock.nsecsElapsed()) / 1e6;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        !out.contains("first paint\n")) {
        std::fprintf(stderr, "%s did not finish cleanly\n", qPrintable(program));
        std::exit(1);
    }
    timing.exit = double(clock.nsecsElapsed()) / 1e6;
    return timing;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--empty-window") == 0) return emptyWindow(argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    int runs = 9;
    QString appPath, seedOnly;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--app") == 0)
            appPath = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--seed") == 0)
            seedOnly = QString::fromLocal8Bit(argv[++i]);
    }
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    if (appPath.isEmpty()) appPath = QFileInfo(self).dir().filePath(QStringLiteral("../tessaly"));
    if (!QFileInfo(appPath).isExecutable()) {
        std::fprintf(stderr, "no tessaly program at %s (give --app PATH)\n", qPrintable(appPath));
        return 2;
    }

    QTemporaryDir empty, seeded;
    for (const QTemporaryDir* home : {&empty, &seeded}) QDir(home->path()).mkpath(QStringLiteral("config"));
    // Seeded as the application writes, with the file keychain.
    qputenv("TESSALY_HOME", QFile::encodeName(seedOnly.isEmpty() ? seeded.path() : seedOnly));
    qputenv("TESSALY_KEYCHAIN", "file");
    QCoreApplication app(argc, argv);
    ts::Preferences::standard().set(QStringLiteral("hasCompletedOnboarding"), true);
    seed();
    ts::Preferences::flushAll();
    if (!seedOnly.isEmpty()) return 0;
    {
        QFile prefs(QDir(empty.path()).filePath(QStringLiteral("config/preferences.json")));
        if (!prefs.open(QIODevice::WriteOnly) ||
            prefs.write(R"({"hasCompletedOnboarding":{"type":"bool","value":true}})") < 0)
            return 1;
    }

    std::printf("cold start to the first painted window (%d runs each, median; platform %s)\n", runs,
                qgetenv("QT_QPA_PLATFORM").constData());
    for (const auto& [label, home] :
         {std::pair{"empty data folder", &empty}, std::pair{"10,000 tasks + 2,000 reminders", &seeded}}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSALY_HOME"), home->path());
        env.insert(QStringLiteral("TESSALY_KEYCHAIN"), QStringLiteral("file"));
        env.insert(QStringLiteral("TESSALY_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
        runOnce(appPath, {}, env);  // warm-up: caches, fonts, the data key
        runOnce(self, {QStringLiteral("--empty-window")}, env);
        std::vector<double> ours, peer, ratios, oursExit, peerExit, exitRatios;
        for (int i = 0; i < runs; ++i) {
            const Timing app = runOnce(appPath, {}, env);
            const Timing empty = runOnce(self, {QStringLiteral("--empty-window")}, env);
            ours.push_back(app.firstPaint);
            peer.push_back(empty.firstPaint);
            ratios.push_back(app.firstPaint / empty.firstPaint);
            oursExit.push_back(app.exit);
            peerExit.push_back(empty.exit);
            exitRatios.push_back(app.exit / empty.exit);
        }
        std::printf("  %-32s tessaly %7.1f ms   empty window %7.1f ms   ratio %.2f (goal <= 2)\n", label, median(ours),
                    median(peer), median(ratios));
        std::printf("  %-32s to the end of the process: %.1f ms vs %.1f ms, ratio %.2f\n", "", median(oursExit),
                    median(peerExit), median(exitRatios));
    }
    return 0;
}
