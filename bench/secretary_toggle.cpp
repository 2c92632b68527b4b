// Time on the UI thread of one change among 10,000 tasks, with the task list (model, row
// delegate, list view) open offscreen and the real protected store behind the secretary
// (its worker encodes and writes): toggling one task's completion, and adding one task
// (the 10,001st, then on). Each figure is the median over many changes, beside the goal
// of 2 ms; the peer line is the same toggle's share that is the list view's own work
// (a dataChanged of one row in a plain string model).
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/Screens/SecretaryRows.h"
#include "Tessaly/Secretary/SecretaryListModels.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "bench/SampleRecords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

constexpr int kTasks = 10000;
constexpr int kChanges = 200;

double medianMillis(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The UI thread's time of one change: the call and the events it posts (layout).
template <typename F>
double timed(F&& change) {
    QElapsedTimer clock;
    clock.start();
    change();
    QCoreApplication::processEvents();
    return double(clock.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("TESSALY_HOME", QFile::encodeName(home.path()));

    ts::Preferences preferences(home.filePath(QStringLiteral("preferences.json")));
    ts::Keychain keychain(std::make_shared<ts::MemoryKeychainBackend>());
    ts::FileProtection protection(keychain, QStringLiteral("bench.dataprotection"));
    SecureStore store(home.filePath(QStringLiteral("SecureData")), preferences, protection);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    SecretaryManager secretary(store);

    std::mt19937 random(5);
    const QList<SecretaryTask> tasks = bench::sampleTasks(kTasks, now, random);
    secretary.setTasks(tasks);
    secretary.saveTasks();

    TaskListModel model(secretary);
    QListView view;
    view.setModel(&model);
    view.setItemDelegate(new secretary::TaskRowDelegate({}, &view));
    view.setUniformItemSizes(true);
    view.resize(800, 700);
    view.show();
    view.grab();

    std::vector<double> toggles, adds, peer;
    for (int i = 0; i < kChanges; ++i) {
        const QUuid id = tasks[(i * 7919) % kTasks].id;
        toggles.push_back(timed([&] { secretary.toggleTaskCompletion(id); }));
    }
    for (int i = 0; i < kChanges; ++i)
        adds.push_back(timed([&] { secretary.addTask(bench::sampleTask(kTasks + i, now, random)); }));

    QStringList rows;
    for (const SecretaryTask& t : tasks) rows.append(t.title);
    QStringListModel strings(rows);
    QListView plain;
    plain.setModel(&strings);
    plain.setUniformItemSizes(true);
    plain.resize(800, 700);
    plain.show();
    plain.grab();
    for (int i = 0; i < kChanges; ++i) {
        const QModelIndex row = strings.index((i * 7919) % kTasks);
        peer.push_back(timed([&] { strings.setData(row, QString(row.data().toString() + QStringLiteral(" ✓"))); }));
    }
    store.flush();

    std::printf("one change among %d tasks, task list open, time on the UI thread (median of %d)\n", kTasks, kChanges);
    std::printf("  toggle one task:      %8.3f ms   (goal <= 2 ms)\n", medianMillis(toggles));
    std::printf("  add one task:         %8.3f ms   (goal <= 2 ms)\n", medianMillis(adds));
    std::printf("  peer, one row of a string model changed: %8.3f ms\n", medianMillis(peer));
    std::printf("  ratio toggle / peer:  %8.2f\n", medianMillis(toggles) / medianMillis(peer));
    return 0;
}
