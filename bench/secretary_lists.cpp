// The secretary's six derived lists over 10,000 tasks, 2,000 reminders and 500
// meetings: time per full recomputation (invalidate, then read every list), beside a
// plain stable sort of a copy of the same task array by priority. Prints both and the ratio.
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// Returns the mean, not a median: total nanoseconds over iterations, then over 1000. 200 calls
// taking 50,000,000 ns in all give 250 us each. The cast keeps the fraction, and iterations must
// be above zero.
template <typename F>
double microsPerCall(int iterations, F&& work) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < iterations; ++i) work();
    return static_cast<double>(clock.nsecsElapsed()) / iterations / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("TESSALY_HOME", QFile::encodeName(home.path()));

    ts::Preferences preferences(home.filePath(QStringLiteral("preferences.json")));
    ts::Keychain keychain(std::make_shared<ts::MemoryKeychainBackend>());
    ts::FileProtection protection(keychain, QStringLiteral("bench.dataprotection"));
    // The last argument ignores whatever it is handed, so nothing passed to it ever runs during
    // the timings.
    SecureStore store(home.filePath(QStringLiteral("SecureData")), preferences, protection, [](auto, auto) {});

    // One fixed instant serves both the generated records and the manager's clock, so what counts
    // as today or overdue doesn't shift while the benchmark runs.
    const QDateTime now = QDateTime(QDate(2024, 5, 6), QTime(10, 0), Qt::UTC);
    SecretaryManager manager(store, [now] { return now; });

    const QList<SecretaryTask> tasks = ts::test::randomTasks(10000, now, 7);
    const QList<SecretaryReminder> reminders = ts::test::randomReminders(2000, now, 8);
    const QList<Meeting> meetings = ts::test::randomMeetings(500, now, 9);
    manager.setTasks(tasks);
    manager.setReminders(reminders);
    manager.setMeetings(meetings);

    const int iterations = 200;
    // Collects the list sizes from every timed loop; the exit code reads it, so the results count
    // as used.
    qsizetype sink = 0;
    const double lists = microsPerCall(iterations, [&] {
        // Must stay inside the timed work: without it, later rounds would read lists already
        // built.
        manager.invalidateDerivedLists();
        sink += manager.pendingTasks().size() + manager.todayTasks().size() + manager.overdueTasks().size() +
                manager.upcomingReminders().size() + manager.todayMeetings().size() + manager.upcomingMeetings().size();
    });
    // Relies on the lists left built by the last round above. The figure covers three reads
    // together, not one.
    const double cached = microsPerCall(iterations * 10, [&] {
        sink += manager.pendingTasks().size() + manager.todayTasks().size() + manager.upcomingReminders().size();
    });
    const double peer = microsPerCall(iterations, [&] {
        // Shares the data until the non-const begin() detaches it, so the timing includes a full
        // copy and each round sorts from the original order.
        QList<SecretaryTask> copy = tasks;
        std::stable_sort(copy.begin(), copy.end(), [](const SecretaryTask& a, const SecretaryTask& b) {
            // Higher raw values come first; equal priorities keep their order.
            return ts::rawValue(a.priority) > ts::rawValue(b.priority);
        });
        sink += copy.size();
    });

    std::printf("secretary derived lists, 10000 tasks + 2000 reminders + 500 meetings\n");
    std::printf("  full recomputation of the six lists: %10.1f us\n", lists);
    std::printf("  reading three cached lists:          %10.3f us\n", cached);
    std::printf("  peer: stable sort of the task array: %10.1f us\n", peer);
    std::printf("  ratio (recomputation / peer):        %10.2f\n", lists / peer);
    return sink > 0 ? 0 : 1;
}
