// Time on the UI thread of one change among 10,000 tasks, with the task list (model, row
// delegate, list view) open offscreen and the real protected store behind the secretary
// (the change is on disk when the call returns): toggling one task's completion, and
// adding one task (the 10,001st, then on). Each figure is the median over many changes,
// beside the goal of 2 ms; the peer line is the same toggle's share that is the list
// view's own work (a dataChanged of one row in a plain string model). Last, the time and
// bytes written of one toggle (its journal entry) beside a whole write of the list, at
// 10,000 and 100,000 tasks.
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/Screens/SecretaryRows.h"
#include "Tessaly/Secretary/SecretaryListModels.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "bench/SampleRecords.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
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

    // The write of one change: a toggle (written as it is made) beside a save of the whole
    // list.
    const auto folderBytes = [](const QString& folder) {
        qint64 total = 0;
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) total += f.size();
        return total;
    };
    for (const int size : {kTasks, 10 * kTasks}) {
        QTemporaryDir writes;
        SecureStore manual(writes.filePath(QStringLiteral("SecureData")), preferences, protection, [](auto, auto) {});
        SecretaryManager big(manual);
        const QList<SecretaryTask> many = bench::sampleTasks(size, now, random);
        big.setTasks(many);
        big.saveTasks();
        manual.flush();
        std::vector<double> journal, whole;
        std::vector<double> journalBytes;
        for (int i = 0; i < 7; ++i) {
            QElapsedTimer clock;
            const qint64 before = QFileInfo(manual.journalPath(SecretaryManager::tasksKey)).size();
            clock.start();
            big.toggleTaskCompletion(many[(i * 7919) % size].id);
            manual.flush();
            journal.push_back(double(clock.nsecsElapsed()) / 1e6);
            journalBytes.push_back(double(QFileInfo(manual.journalPath(SecretaryManager::tasksKey)).size() - before));
            clock.restart();
            big.saveTasks();
            manual.flush();
            whole.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        const double file = double(folderBytes(writes.filePath(QStringLiteral("SecureData"))));
        std::printf(
            "  %6d tasks: one toggle written %8.3f ms, %6.0f bytes;  whole list %8.1f ms, %9.0f bytes;"
            "  ratio %.4f\n",
            size, medianMillis(journal), medianMillis(journalBytes), medianMillis(whole), file,
            medianMillis(journal) / medianMillis(whole));
    }
    return 0;
}
