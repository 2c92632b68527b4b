// One full refresh of the intelligence hub over 10,000 tasks, 2,000 reminders and 500
// meetings (read by the search index), 365 days of wellness data, 50 habits and 200 bills:
// a refresh that rebuilds the search index (as the first one after the lists arrive does)
// and a steady refresh (the index throttled, as the hub runs after any store change),
// each beside a plain pass over the same data, in alternating rounds. Prints the medians
// and the ratios.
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
#include <algorithm>
#include <cstdio>
#include <random>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir home;
    // Set before the stores are built, so that a lookup of this variable during their construction
    // finds the temporary folder.
    qputenv("TESSALY_HOME", QFile::encodeName(home.path()));

    ts::Preferences preferences(home.filePath(QStringLiteral("preferences.json")));
    ts::Keychain keychain(std::make_shared<ts::MemoryKeychainBackend>());
    ts::FileProtection protection(keychain, QStringLiteral("bench.dataprotection"));
    SecureStore store(home.filePath(QStringLiteral("SecureData")), preferences, protection, [](auto, auto) {});
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    SecretaryManager secretary(store, [now] { return now; });

    // The seed is fixed, but the ids come from createUuid and differ from run to run. The
    // distribution's algorithm is also left to the standard library, so dates may differ between
    // toolchains.
    std::mt19937 random(7);
    // Gives a time up to the given number of days before or after now, both ends included:
    // offset(30) adds between -2,592,000 and 2,592,000 seconds.
    auto offset = [&](int days) {
        return now.addSecs(std::uniform_int_distribution<int>(-days * 86400, days * 86400)(random));
    };
    QList<SecretaryTask> tasks;
    for (int i = 0; i < 10000; ++i) {
        SecretaryTask t;
        t.id = QUuid::createUuid();
        t.title = QStringLiteral("Task %1").arg(i);
        t.isCompleted = random() % 3 == 0;
        // About a quarter of the tasks get no due date, so the refresh also meets tasks without
        // one.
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

    // Built from the generator after the lists have drawn from it, so changing their counts or
    // draws changes the year's data as well.
    lifebench::LifeYear year(now, random);

    LifeGoalStore goals(home.filePath(QStringLiteral("Life/goals.json")), protection);
    DailyRitualStore journal(home.filePath(QStringLiteral("Life/journal.json")), protection);
    LifeReaders readers;
    // The readers are given pointers into year and to goals, so both must outlive them; declaring
    // them earlier in main ensures this, as locals are destroyed in reverse order.
    readers.setHabits(&year.habits, &goals);
    readers.setWellness(&year.wellness, &goals);
    readers.setLifeAdmin(&year.admin, &goals);

    ts::search::SearchIndex index(home.filePath(QStringLiteral("cache/SearchIndex/items.json")));
    // The sources are functions that ask the secretary for its lists when called, so the indexer
    // holds no list from this point. The {} entries are left empty.
    SpotlightIndexer indexer(index, preferences,
                             {[&] { return secretary.tasks(); },
                              [&] { return secretary.meetings(); },
                              {},
                              {},
                              [now] { return now; },
                              {},
                              {}});
    TessalyIntelligenceHub hub(
        goals, journal, readers, preferences, [now] { return now; }, [](auto, auto) {});
    TessalyIntelligenceHub::Services services;
    bool rebuildIndex = false;
    // Captures rebuildIndex by reference, so the value paired sets before its rounds is the one
    // each refresh passes to the indexer.
    services.refreshSearchIndex = [&] { indexer.refreshSpotlightIndex(rebuildIndex); };
    services.lifeWidgetPath = [&] { return std::optional(home.filePath(QStringLiteral("group/life-widget.json"))); };
    hub.setServices(services);

    double total = 0;
    const auto plain = [&] {
        for (const SecretaryTask& t : secretary.tasks()) total += t.isCompleted + t.title.size();
        // The remainder keeps each addend small, 0 to 6 for dates after 1970, while the date is
        // still read.
        for (const SecretaryReminder& r : secretary.reminders()) total += r.reminderDate.toMSecsSinceEpoch() % 7;
        total += year.plainPass();
    };
    // Takes its vector by value, so sorting leaves the caller's order alone. It needs at least one
    // value; with an odd count it returns the true middle, index 10 of 21 or 50 of 101.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    // Alternating rounds of the refresh and the plain pass; medians in microseconds.
    const auto paired = [&](bool rebuild, int rounds) {
        rebuildIndex = rebuild;
        std::vector<double> ours, base;
        for (int round = 0; round < rounds; ++round) {
            double a = 0, b = 0;
            // Swapping the order each round shares out the effect of running second, on caches the
            // other has just filled, and of slow drift in the machine's speed. Over 21 rounds the
            // refresh goes first 11 times and second 10 times.
            if (round % 2 == 0) {
                a = lifebench::microsPerCall(1, [&] { hub.refresh(true); });
                b = lifebench::microsPerCall(1, plain);
            } else {
                b = lifebench::microsPerCall(1, plain);
                a = lifebench::microsPerCall(1, [&] { hub.refresh(true); });
            }
            ours.push_back(a);
            base.push_back(b);
        }
        return std::pair{median(ours), median(base)};
    };
    // The rebuilding rounds come first, so the steady rounds start after the index has been
    // through 21 refreshes with rebuilding requested. Swapping these two lines would let the
    // steady figure include first-time work.
    const auto [rebuilt, rebuiltPeer] = paired(true, 21);
    const auto [steady, steadyPeer] = paired(false, 101);

    std::printf("intelligence hub, 10000 tasks + 2000 reminders + 365 days of wellness data + 200 bills\n");
    // The ratio divides one median by the other; it is not the median of the ratios of single
    // rounds.
    std::printf("  refresh with the search index rebuilt: %10.1f us   plain pass %8.1f us   ratio %.2f\n", rebuilt,
                rebuiltPeer, rebuilt / rebuiltPeer);
    std::printf("  steady refresh:                        %10.1f us   plain pass %8.1f us   ratio %.2f\n", steady,
                steadyPeer, steady / steadyPeer);
    // Succeeds when the plain pass summed something and the hub reports an update time; the
    // timings have no say in the exit code.
    return total > 0 && hub.lastUpdated() ? 0 : 1;
}
