// The secretary's six derived lists over 10,000 tasks, 2,000 reminders and 500
// meetings: time per full recomputation (invalidate, then read every list), beside a
// plain stable sort of a copy of the same task array by priority. Prints both and the ratio.
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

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
    SecureStore store(home.filePath(QStringLiteral("SecureData")), preferences, protection, [](auto, auto) {});

    const QDateTime now = QDateTime(QDate(2024, 5, 6), QTime(10, 0), Qt::UTC);
    SecretaryManager manager(store, [now] { return now; });

    std::mt19937 random(7);
    auto offset = [&](int days) { return now.addSecs(std::uniform_int_distribution<int>(-days * 86400, days * 86400)(random)); };
    QList<SecretaryTask> tasks;
    for (int i = 0; i < 10000; ++i) {
        SecretaryTask t;
        t.id = QUuid::createUuid();
        t.title = QStringLiteral("Task %1").arg(i);
        t.priority = static_cast<TaskPriority>(random() % 4);
        t.isCompleted = random() % 3 == 0;
        if (random() % 4 != 0) t.dueDate = offset(30);
        t.createdAt = now;
        tasks.append(t);
    }
    QList<SecretaryReminder> reminders;
    for (int i = 0; i < 2000; ++i) {
        SecretaryReminder r;
        r.id = QUuid::createUuid();
        r.title = QStringLiteral("Reminder %1").arg(i);
        r.reminderDate = offset(30);
        r.createdAt = now;
        reminders.append(r);
    }
    QList<Meeting> meetings;
    for (int i = 0; i < 500; ++i) {
        Meeting m;
        m.id = QUuid::createUuid();
        m.title = QStringLiteral("Meeting %1").arg(i);
        m.startTime = offset(30);
        m.createdAt = now;
        meetings.append(m);
    }
    manager.setTasks(tasks);
    manager.setReminders(reminders);
    manager.setMeetings(meetings);

    const int iterations = 200;
    qsizetype sink = 0;
    const double lists = microsPerCall(iterations, [&] {
        manager.invalidateDerivedLists();
        sink += manager.pendingTasks().size() + manager.todayTasks().size() + manager.overdueTasks().size() +
                manager.upcomingReminders().size() + manager.todayMeetings().size() + manager.upcomingMeetings().size();
    });
    const double cached = microsPerCall(iterations * 10, [&] {
        sink += manager.pendingTasks().size() + manager.todayTasks().size() + manager.upcomingReminders().size();
    });
    const double peer = microsPerCall(iterations, [&] {
        QList<SecretaryTask> copy = tasks;
        std::stable_sort(copy.begin(), copy.end(), [](const SecretaryTask& a, const SecretaryTask& b) {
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
