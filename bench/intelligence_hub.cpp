// One full refresh of the intelligence hub over 10,000 tasks, 2,000 reminders and 500
// meetings (read by the search index), 365 days of wellness data, 50 habits and 200 bills:
// the first refresh (which also rebuilds the search index) and a steady refresh (the index
// throttled, as the hub runs after any store change), beside a plain pass over the same
// data. Prints the figures and the ratio.
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "System/Search/SearchIndex.h"
#include "Tessaly/ChiefOfStaff/SpotlightIndexer.h"
#include "Tessaly/Life/DailyRitualStore.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "bench/LifeBenchData.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("TESSALY_HOME", QFile::encodeName(home.path()));

    ts::Preferences preferences(home.filePath(QStringLiteral("preferences.json")));
    ts::Keychain keychain(std::make_shared<ts::MemoryKeychainBackend>());
    ts::FileProtection protection(keychain, QStringLiteral("bench.dataprotection"));
    SecureStore store(home.filePath(QStringLiteral("SecureData")), preferences, protection, [](auto, auto) {});
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    SecretaryManager secretary(store, [now] { return now; });

    std::mt19937 random(7);
    auto offset = [&](int days) {
        return now.addSecs(std::uniform_int_distribution<int>(-days * 86400, days * 86400)(random));
    };
    QList<SecretaryTask> tasks;
    for (int i = 0; i < 10000; ++i) {
        SecretaryTask t;
        t.id = QUuid::createUuid();
        t.title = QStringLiteral("Task %1").arg(i);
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
    secretary.setTasks(tasks);
    secretary.setReminders(reminders);
    secretary.setMeetings(meetings);

    lifebench::LifeYear year(now, random);

    LifeGoalStore goals(home.filePath(QStringLiteral("Life/goals.json")), protection);
    DailyRitualStore journal(home.filePath(QStringLiteral("Life/journal.json")), protection);
    LifeReaders readers;
    readers.setHabits(&year.habits, &goals);
    readers.setWellness(&year.wellness, &goals);
    readers.setLifeAdmin(&year.admin, &goals);

    ts::search::SearchIndex index(home.filePath(QStringLiteral("cache/SearchIndex/items.json")));
    SpotlightIndexer indexer(
        index, preferences,
        {[&] { return secretary.tasks(); }, [&] { return secretary.meetings(); }, {}, {}, [now] { return now; }});
    TessalyIntelligenceHub hub(
        goals, journal, readers, preferences, [now] { return now; }, [](auto, auto) {});
    TessalyIntelligenceHub::Services services;
    services.refreshSearchIndex = [&] { indexer.refreshSpotlightIndex(false); };
    services.lifeWidgetPath = [&] { return std::optional(home.filePath(QStringLiteral("group/life-widget.json"))); };
    hub.setServices(services);

    const double first = lifebench::microsPerCall(1, [&] { hub.refresh(true); });
    const int iterations = 100;
    const double steady = lifebench::microsPerCall(iterations, [&] { hub.refresh(true); });

    double total = 0;
    const double plain = lifebench::microsPerCall(iterations, [&] {
        for (const SecretaryTask& t : secretary.tasks()) total += t.isCompleted + t.title.size();
        for (const SecretaryReminder& r : secretary.reminders()) total += r.reminderDate.toMSecsSinceEpoch() % 7;
        total += year.plainPass();
    });

    std::printf("intelligence hub, 10000 tasks + 2000 reminders + 365 days of wellness data + 200 bills\n");
    std::printf("  first refresh (search index rebuilt): %10.1f us\n", first);
    std::printf("  steady refresh:                       %10.1f us\n", steady);
    std::printf("  peer: plain pass over the same data:  %10.1f us\n", plain);
    std::printf("  ratio (steady refresh / peer):        %10.2f\n", steady / plain);
    return total > 0 && hub.lastUpdated() ? 0 : 1;
}
