// Cold start of the application as the user runs it (the tessaly program, a new process
// each time), each figure beside its baseline timed in the same run, in alternating rounds
// (the order of the pair swapped every round); prints the medians and the median of the
// round-by-round ratios:
//
//   1. to the first painted window, empty data folder, beside a plain Qt window of the
//      same size (bench_baseline_window: Qt Widgets alone)              goal <= 1.25
//   2. the same with 10,000 tasks and 2,000 reminders                    goal <= 1.3
//   3. to the end of the list read with 100,000 tasks, beside the plain window's first
//      paint, with the longest stall of the event loop from the window's first paint
//      until the work the lists' arrival started is done                goal <= 3,
//                                                                        stall <= 32 ms
//   4. to the first painted window while the keyring asks for a password (a private
//      session bus whose Secret Service stand-in never answers its prompt), beside the
//      same start with no keyring (the private file)                    goal <= 1.2
//   5. the text baseline: the plain window showing a title, six labels, four buttons
//      and two lists of 30 and 60 rows (bench_baseline_window --text), beside the empty
//      plain window
//   6. to Today's content, empty data folder, beside the text baseline    goal for the
//                                                                        median <= 1.3
//   7. the same with 10,000 tasks and 2,000 reminders                    goal <= 1.6
//   8. the longest stall of the event loop from the first paint until the start has
//      settled (as in 3), empty data folder and 10,000 tasks             stall <= 16 ms
//
// Timed to the "first paint" (or "today's content", "lists loaded") line the programs
// write; under X11, figures 5 to 7 are timed by the screen instead: from the start to the
// last change either program made to the frame buffer before the screen stayed still for
// a second (bench/ScreenChanges.h; the program is then ended; BENCH_SCREEN_TRACE set
// writes each run's changes to the standard error). Figure 4 needs dbus-daemon
// and /usr/bin/python3 with python3-dbusmock.
//
//   bench_cold_start [--runs N] [--app PATH] [--only 1,2,...]
// The platform is the environment's QT_QPA_PLATFORM (offscreen when unset; xcb under Xvfb).
#include "System/Preferences/Preferences.h"
#include "bench/ScreenChanges.h"
#include "bench/SeededFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Run {
    double millis = 0;  // to the awaited line
    QByteArray line;    // that line
    QByteArray after;   // what the program wrote after it
};

// Starts the program and times it to the first line containing `awaited`; the process is
// then left to end (or killed after a while: one blocked on a keyring is not waited for).
Run runOnce(const QString& program, const QProcessEnvironment& env, const QByteArray& awaited,
            const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    QByteArray out;
    Run run;
    while (process.waitForReadyRead(60000)) {
        out += process.readAllStandardOutput();
        const qsizetype at = out.indexOf(awaited);
        if (at < 0) continue;
        run.millis = double(clock.nsecsElapsed()) / 1e6;
        const qsizetype end = out.indexOf('\n', at);
        run.line = out.mid(at, end < 0 ? -1 : end - at);
        break;
    }
    if (run.line.isEmpty()) {
        std::fprintf(stderr, "%s never wrote \"%s\"\n", qPrintable(program), awaited.constData());
        std::exit(1);
    }
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.after = out.mid(out.indexOf(awaited) + awaited.size()) + process.readAllStandardOutput();
    return run;
}

// The screen's watcher under X11 (none offscreen).
bench::ScreenChanges* screen = nullptr;
// How long the screen stays still before a start counts as settled.
constexpr auto kSettled = std::chrono::seconds(1);

// Starts the program and times it to the last change of the screen before the screen
// stayed still for kSettled; the program is then ended.
Run runByScreen(const QString& program, const QProcessEnvironment& env, const QStringList& arguments) {
    using Clock = bench::ScreenChanges::Clock;
    // The last run's window has gone from the screen.
    for (int i = 0; i < 400 && !screen->quietFor(std::chrono::milliseconds(100)) && screen->last(); ++i)
        QThread::msleep(5);
    screen->clear();
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const Clock::time_point started = Clock::now();
    process.start(program, arguments);
    while (!screen->quietFor(kSettled) && Clock::now() - started < std::chrono::seconds(30))
        if (process.waitForFinished(10)) {
            std::fprintf(stderr, "%s ended before its screen settled\n", qPrintable(program));
            std::exit(1);
        }
    const auto last = screen->last();
    if (qEnvironmentVariableIsSet("BENCH_SCREEN_TRACE")) {
        QByteArray times;
        const auto changes = screen->all();
        const auto areas = screen->areas();
        for (std::size_t i = 0; i < changes.size() && i < areas.size(); ++i)
            times +=
                QByteArray::number(std::chrono::duration<double, std::milli>(changes[i] - started).count(), 'f', 1) +
                QStringLiteral(" (%1x%2+%3+%4) ")
                    .arg(areas[i].width)
                    .arg(areas[i].height)
                    .arg(areas[i].x)
                    .arg(areas[i].y)
                    .toLatin1();
        std::fprintf(stderr, "screen changes of %s: %s\n", qPrintable(QFileInfo(program).fileName()),
                     times.constData());
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (!last) {
        std::fprintf(stderr, "%s never changed the screen\n", qPrintable(program));
        std::exit(1);
    }
    Run run;
    run.millis = std::chrono::duration<double, std::milli>(*last - started).count();
    run.line = "screen settled";
    return run;
}

struct Side {
    QString program;
    QProcessEnvironment env;
    QByteArray awaited = "first paint";
    QStringList arguments = {};
    // Timed by the screen (under X11): no exit is asked of the program.
    bool byScreen = false;

    Run run() const {
        if (byScreen && screen) {
            QProcessEnvironment shown = env;
            for (const char* exitAfter : {"TESSALY_EXIT_AFTER_FIRST_PAINT", "TESSALY_EXIT_AFTER_TODAY_CONTENT"})
                shown.remove(QString::fromLatin1(exitAfter));
            return runByScreen(program, shown, arguments);
        }
        return runOnce(program, env, awaited, arguments);
    }
};

struct Pair {
    std::vector<double> ours, base, ratios;
    std::vector<QByteArray> lines;
};

// Rounds of both sides, the order swapped every round, after one warm-up of each.
Pair timePair(const Side& ours, const Side& base, int runs) {
    ours.run();
    base.run();
    Pair pair;
    for (int i = 0; i < runs; ++i) {
        Run a, b;
        if (i % 2 == 0) {
            a = ours.run();
            b = base.run();
        } else {
            b = base.run();
            a = ours.run();
        }
        pair.ours.push_back(a.millis);
        pair.base.push_back(b.millis);
        pair.ratios.push_back(a.millis / b.millis);
        pair.lines.push_back(a.line + a.after);
    }
    return pair;
}

// The goal holds for the median ratio, or for the worst round's with `everyRound`; no
// goal is printed for a NaN one.
void print(const QByteArray& label, const char* oursName, const char* baseName, const Pair& pair, double goal,
           bool everyRound = false) {
    const double ratio = median(pair.ratios);
    const double worst = *std::max_element(pair.ratios.begin(), pair.ratios.end());
    QByteArray judged;
    if (!std::isnan(goal))
        judged = QByteArray(everyRound ? " (goal <= " : " (goal for the median <= ") +
                 QByteArray::number(goal, 'f', 2) + (everyRound ? " in every round)" : ")") +
                 ((everyRound ? worst : ratio) <= goal ? "" : "  OVER");
    std::printf("  %-52s %s %8.1f ms   %s %8.1f ms   ratio %.2f, worst %.2f%s\n", label.constData(), oursName,
                median(pair.ours), baseName, median(pair.base), ratio, worst, judged.constData());
}

// The "longest stall N ms" the program wrote after "lists loaded", in each round.
std::vector<double> longestStalls(const std::vector<QByteArray>& outputs) {
    std::vector<double> stalls;
    for (const QByteArray& output : outputs) {
        const qsizetype at = output.indexOf("longest stall ");
        if (at < 0) {
            std::fprintf(stderr, "tessaly never wrote its longest stall\n");
            std::exit(1);
        }
        stalls.push_back(output.mid(at + 14).split(' ').value(0).toDouble());
    }
    return stalls;
}

void printStalls(const char* label, const std::vector<double>& stalls, double goal) {
    const double worst = *std::max_element(stalls.begin(), stalls.end());
    std::printf(
        "  %-52s longest stall of the event loop, first paint to settled: median %.0f ms, worst %.0f ms "
        "(goal <= %.0f ms in every round)%s\n",
        label, median(stalls), worst, goal, worst <= goal ? "" : "  OVER");
}

// A private session bus with the Secret Service stand-in whose prompt nobody answers.
struct PromptingKeyring {
    QProcess daemon, service;
    QString address;

    bool start() {
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000)) return false;
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        service.setProcessEnvironment(env);
        service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        service.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--session"),
                       QStringLiteral("--template"),
                       QStringLiteral(TESSALY_SOURCE_DIR "/tests/App/data/prompting_secret_service.py")});
        if (!service.waitForStarted(5000)) return false;
        // Up once the stand-in owns the name. The bus is asked who owns it: a call to the
        // name itself would have the bus start the installed keyring, which then holds it.
        for (int i = 0; i < 100; ++i) {
            QProcess probe;
            probe.setProcessEnvironment(env);
            probe.start(QStringLiteral("dbus-send"),
                        {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                         QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                         QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                         QStringLiteral("string:org.freedesktop.secrets")});
            if (probe.waitForFinished(2000) && probe.exitCode() == 0 && probe.readAllStandardOutput().contains("true"))
                return true;
            QThread::msleep(100);
        }
        return false;
    }
    ~PromptingKeyring() {
        // The bus first: with the stand-in gone, a start still running would have the bus
        // start the installed keyring in its place.
        for (QProcess* p : {&daemon, &service}) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int runs = 11;
    QString appPath;
    QStringList only;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--app") == 0)
            appPath = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--only") == 0)
            only = QString::fromLocal8Bit(argv[++i]).split(u',');
    }
    const auto wanted = [&](int figure) { return only.isEmpty() || only.contains(QString::number(figure)); };
    const QDir here = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteDir();
    if (appPath.isEmpty()) appPath = here.filePath(QStringLiteral("../tessaly"));
    const QString baseline = here.filePath(QStringLiteral("bench_baseline_window"));
    for (const QString& program : {appPath, baseline})
        if (!QFileInfo(program).isExecutable()) {
            std::fprintf(stderr, "no program at %s (build it, or give --app PATH)\n", qPrintable(program));
            return 2;
        }

    // The data folders, seeded as the application writes them, with the file keychain.
    QTemporaryDir empty, seeded, large, keyring;
    const auto prepare = [&](const QTemporaryDir& home, int tasks, int reminders) {
        qputenv("TESSALY_HOME", QFile::encodeName(home.path()));
        QProcess seeder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSALY_HOME"), home.path());
        env.insert(QStringLiteral("TESSALY_KEYCHAIN"), QStringLiteral("file"));
        seeder.setProcessEnvironment(env);
        seeder.setProcessChannelMode(QProcess::ForwardedChannels);
        seeder.start(QString::fromLocal8Bit(argv[0]),
                     {QStringLiteral("--seed"), QString::number(tasks), QString::number(reminders)});
        seeder.waitForFinished(600000);
    };
    for (int i = 1; i + 2 < argc; ++i)
        if (std::strcmp(argv[i], "--seed") == 0) {
            qputenv("TESSALY_KEYCHAIN", "file");
            QCoreApplication app(argc, argv);
            ts::Preferences::standard().set(QStringLiteral("hasCompletedOnboarding"), true);
            if (const int tasks = std::atoi(argv[i + 1]); tasks > 0)
                bench::seedDataFolder(tasks, std::atoi(argv[i + 2]), 11);
            ts::Preferences::flushAll();
            return 0;
        }
    QCoreApplication app(argc, argv);
    prepare(empty, 0, 0);
    prepare(keyring, 0, 0);
    if (wanted(2) || wanted(7) || wanted(8)) prepare(seeded, 10000, 2000);
    if (wanted(3)) prepare(large, 100000, 0);

    const auto environment = [](const QTemporaryDir& home, const char* exitAfter) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSALY_HOME"), home.path());
        env.insert(QStringLiteral("TESSALY_KEYCHAIN"), QStringLiteral("file"));
        env.insert(QString::fromLatin1(exitAfter), QStringLiteral("1"));
        return env;
    };
    const Side plain{baseline, environment(empty, "TESSALY_EXIT_AFTER_FIRST_PAINT")};

    std::printf("cold start, %d alternating rounds each, medians (platform %s)\n", runs,
                qgetenv("QT_QPA_PLATFORM").constData());
    if (wanted(1))
        print("1. first paint, empty data folder", "tessaly", "plain window",
              timePair({appPath, environment(empty, "TESSALY_EXIT_AFTER_FIRST_PAINT")}, plain, runs), 1.25);
    if (wanted(2))
        print("2. first paint, 10,000 tasks + 2,000 reminders", "tessaly", "plain window",
              timePair({appPath, environment(seeded, "TESSALY_EXIT_AFTER_FIRST_PAINT")}, plain, runs), 1.3);
    if (wanted(3)) {
        const Pair read =
            timePair({appPath, environment(large, "TESSALY_EXIT_AFTER_LISTS_LOADED"), "lists loaded"}, plain, runs);
        print("3. end of the list read, 100,000 tasks", "tessaly", "plain window", read, 3);
        printStalls("", longestStalls(read.lines), 32);
    }
    bench::ScreenChanges changes;
    if (qgetenv("QT_QPA_PLATFORM") == "xcb") {
        if (!changes.start()) {
            std::fprintf(stderr, "no X server with the DAMAGE extension at $DISPLAY\n");
            return 2;
        }
        screen = &changes;
    }
    const char* timedBy = screen ? "(timed by the screen)" : "(timed by the program's line)";
    const Side text{baseline, plain.env, "first paint", {QStringLiteral("--text")}, true};
    const Side plainByScreen{baseline, plain.env, "first paint", {}, true};
    if (wanted(5))
        print(QByteArray("5. the text baseline ") + timedBy, "text window", "plain window",
              timePair(text, plainByScreen, runs), NAN);
    const auto content = [&](const QTemporaryDir& home) {
        return Side{appPath, environment(home, "TESSALY_EXIT_AFTER_TODAY_CONTENT"), "today's content", {}, true};
    };
    if (wanted(6))
        print(QByteArray("6. Today's content, empty data folder ") + timedBy, "tessaly", "text window",
              timePair(content(empty), text, runs), 1.3);
    if (wanted(7))
        print(QByteArray("7. Today's content, 10,000 tasks + 2,000 reminders ") + timedBy, "tessaly", "text window",
              timePair(content(seeded), text, runs), 1.6);
    if (wanted(8))
        for (const auto& [label, home] : {std::pair{"8. empty data folder", &empty}, {"   10,000 tasks", &seeded}}) {
            const Side settled{appPath, environment(*home, "TESSALY_EXIT_AFTER_LISTS_LOADED"), "lists loaded"};
            settled.run();
            std::vector<QByteArray> outputs;
            for (int i = 0; i < runs; ++i) {
                const Run run = settled.run();
                outputs.push_back(run.line + run.after);
            }
            printStalls(label, longestStalls(outputs), 16);
        }
    if (wanted(4)) {
        PromptingKeyring prompting;
        if (!prompting.start()) {
            std::printf("  4. skipped: no dbus-daemon, or no python3-dbusmock for /usr/bin/python3\n");
            return 0;
        }
        QProcessEnvironment asks = environment(keyring, "TESSALY_EXIT_AFTER_FIRST_PAINT");
        asks.remove(QStringLiteral("TESSALY_KEYCHAIN"));
        asks.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), prompting.address);
        print("4. first paint, the keyring asking for a password", "asking", "no keyring",
              timePair({appPath, asks}, {appPath, environment(keyring, "TESSALY_EXIT_AFTER_FIRST_PAINT")}, runs), 1.2);
    }
    return 0;
}
