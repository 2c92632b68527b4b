/*
 * Drives a TessalyIntelligenceHub through real goal and journal stores, in-memory readers and
 * service lambdas, then checks what it hands out: signals, ranked attention items, the assistant's
 * text and the widget snapshot. The fixture's clock stands still until a test advances it, and
 * delayed work runs inside that same call. A test therefore either changes a source and advances
 * 600 ms, or forces a refresh and looks at the result directly. The service lambdas read the
 * fixture's lists at the time of the call, so data is set first and the refresh comes after.
 * Worker results are the exception to fake time: they need a real wait or a drain.
 */
#include "System/FileProtection/FileProtection.h"
#include "System/Preferences/Preferences.h"
#include "System/Widgets/WidgetCenter.h"
#include "Tessaly/Career/CareerCoachStore.h"
#include "Tessaly/Life/DailyRitualStore.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "tests/Life/LifeFixture.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <semaphore>
#include <gtest/gtest.h>

namespace hub_test {

using A = WorkSignal::Area;
using V = WorkSignal::Severity;
using life_test::at;

namespace {

// A clock and a scheduler that move only when the test says so.
struct FakeTime {
    QDateTime now = at(2026, 3, 10, 9);
    // Due moment and work, in the order they were scheduled, which need not be the order they fall
    // due.
    QList<std::pair<QDateTime, std::function<void()>>> pending;

    // The lambda reads the member on each call and captures this, so the FakeTime must stay in
    // place for as long as the hub uses it.
    TessalyIntelligenceHub::Clock clock() {
        return [this] { return now; };
    }
    // The caller gets nothing back with which to cancel, so work that has been overtaken by a
    // later request still runs when its time comes.
    TessalyIntelligenceHub::Scheduler scheduler() {
        return [this](std::chrono::milliseconds delay, std::function<void()> work) {
            pending.append({now.addMSecs(delay.count()), std::move(work)});
        };
    }
    // The clock jumps to the end before any work runs. Work due after 600 ms therefore sees a time
    // 5000 ms on when a test advances by 5000 in one step.
    void advance(qint64 msecs) {
        now = now.addMSecs(msecs);
        // The index stays put after a run because the removal moves the next entry into its place.
        // The size is read again on each pass, so work added by other work is also looked at in
        // this call.
        for (qsizetype i = 0; i < pending.size();) {
            if (pending[i].first <= now) {
                // Moved out and taken off the list before the call, because the work may schedule
                // more and so reallocate the list it was stored in.
                auto work = std::move(pending[i].second);
                pending.removeAt(i);
                work();
            } else {
                ++i;
            }
        }
    }
};

// Member order matters: the hub is constructed from the stores, readers, clock and scheduler above
// it, so they must be built before it and destroyed after it. The lambdas capture this, so a
// fixture cannot be copied or moved.
struct Fixture {
    life_test::ZoneScope zone;
    design_test::ProtectedStore s;
    FakeTime time;
    LifeGoalStore goals{QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/Life/goals.json")), s.protection};
    DailyRitualStore journal{QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/Life/journal.json")),
                             s.protection};
    LifeReaders readers;
    InMemoryHabits habits;
    QList<WorkSignal> work, connected;
    QList<CareerAction> career;
    CareerAnalytics funnel;
    // One element per attempt, failed attempts included, so its size counts tries and not
    // successes.
    QList<QByteArray> writes;
    bool failWrites = false;
    int refreshes = 0;
    TessalyIntelligenceHub hub{goals, journal, readers, s.preferences, time.clock(), time.scheduler()};

    // Kept as a member so that a test can replace one function and pass the whole set to
    // setServices again, with the other lambdas still in place.
    TessalyIntelligenceHub::Services services;

    Fixture() {
        services.workSignals = [this] { return work; };
        services.connectionSignals = [this] { return connected; };
        services.careerAnalytics = [this](const QDateTime&) { return funnel; };
        services.careerActions = [this](const CareerAnalytics&, const QDateTime&) { return career; };
        services.lifeWidgetPath = [] {
            return std::optional(QDir(ts::test::homeFolder()).filePath(QStringLiteral("group/life-widget.json")));
        };
        // Takes the place of the disk. The bytes are recorded before the result is decided, which
        // lets a test inspect what a failed write would have stored.
        services.writeFile = [this](const QString&, const QByteArray& bytes) {
            writes.append(bytes);
            return !failWrites;
        };
        hub.setServices(services);
        QObject::connect(&hub, &TessalyIntelligenceHub::refreshed, [this] { ++refreshes; });
    }
};

// The detail is derived from the title, which is where expected texts such as "Life 1: Life 1
// detail" come from.
WorkSignal sig(A area, V severity, const QString& title) {
    return {area, severity, title, title + QStringLiteral(" detail"), std::nullopt};
}

// Numbers the titles from 0, so many(3, ..., "W") gives W0, W1 and W2. The title is part of an
// attention item's id, so these stay distinct.
QList<WorkSignal> many(int count, A area, V severity, const char* prefix) {
    QList<WorkSignal> out;
    for (int i = 0; i < count; ++i) out << sig(area, severity, QString::fromUtf8(prefix) + QString::number(i));
    return out;
}

}  // namespace

TEST(IntelligenceHub, ChangesWithinTheQuietPeriodGiveOneRefresh) {
    Fixture f;
    // Before the first refresh the hub already answers with usable defaults, while the missing
    // update time tells that nothing has been computed yet.
    EXPECT_EQ(f.hub.lifeToday().focus.icon, QStringLiteral("sparkles"));
    EXPECT_EQ(f.hub.careerAnalytics().weeklyGoal, 10);
    EXPECT_FALSE(f.hub.lastUpdated().has_value());

    // The changes fall at 0, 50, and so on up to 450 ms, and the loop ends at 500. Another 549 ms
    // makes 1049, which is 599 after the last change; one more millisecond completes the quiet
    // period.
    for (int i = 0; i < 10; ++i) {
        f.goals.upsert(LifeGoal::blank(f.time.now));
        f.time.advance(50);
    }
    f.time.advance(549);
    EXPECT_EQ(f.refreshes, 0);
    f.time.advance(1);
    EXPECT_EQ(f.refreshes, 1) << "600 ms after the last change";
    // Long enough for anything left over from the nine earlier changes to fall due, and none of it
    // may refresh again.
    f.time.advance(5000);
    EXPECT_EQ(f.refreshes, 1);

    // Changes from different sources share one quiet period. The journal's own 600 ms run out 100
    // ms after the habits are set, yet the refresh waits for 600 ms from the later change.
    f.journal.update(f.time.now, [](JournalEntry& e) { e.intention = QStringLiteral("a"); });
    f.time.advance(500);
    f.readers.setHabits(&f.habits, &f.goals);
    f.time.advance(599);
    EXPECT_EQ(f.refreshes, 1);
    f.time.advance(1);
    EXPECT_EQ(f.refreshes, 2);
    EXPECT_EQ(f.hub.lifeToday().streak, 1);
}

TEST(IntelligenceHub, StaleAfterFiveMinutesAndNeverOverlapping) {
    Fixture f;
    f.hub.refreshIfStale();
    EXPECT_EQ(f.refreshes, 1) << "never refreshed: stale";
    f.time.advance(10'000);
    // Ten seconds after a refresh, both the unforced call and the staleness check decline. The
    // forced call below goes through at the very same moment.
    f.hub.refresh(false);
    f.hub.refreshIfStale();
    EXPECT_EQ(f.refreshes, 1);
    f.hub.refresh(true);
    EXPECT_EQ(f.refreshes, 2);
    // The limit is strict: an age of 300 seconds is still fresh, and 301 seconds is stale.
    f.time.advance(300'000);
    f.hub.refreshIfStale();
    EXPECT_EQ(f.refreshes, 2) << "exactly 300 seconds is not stale";
    f.time.advance(1000);
    f.hub.refreshIfStale();
    EXPECT_EQ(f.refreshes, 3);
    EXPECT_EQ(f.hub.lastUpdated(), f.time.now);

    // Something a refresh calls asks for another: it runs after, not inside.
    int depth = 0, deepest = 0, calls = 0;
    TessalyIntelligenceHub::Services services;
    services.refreshChiefOfStaff = [&] {
        // A nested run would raise depth to 2 before the outer one lowers it again. Only the first
        // call asks for another refresh, otherwise the requests would go on without end.
        deepest = std::max(deepest, ++depth);
        if (++calls == 1) f.hub.refresh(true);
        --depth;
    };
    f.hub.setServices(services);
    // No time is advanced and no events are processed here, so the queued second run has to be
    // finished before this call returns.
    f.hub.refresh(true);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(deepest, 1);
}

TEST(IntelligenceHub, WorkFindingsMadeOnAWorkerArriveLaterAndOnlyTheLastRebuildsCount) {
    Fixture f;
    // The first rebuild's run is held on its worker until the second rebuild's has arrived.
    auto hold = std::make_shared<std::binary_semaphore>(0);
    int gathered = 0;
    f.services.workSignalsOnWorker = [&, hold] {
        // The number is fixed while the work is being gathered, so each result can be traced to
        // its rebuild whatever order the workers finish in.
        const int rebuild = ++gathered;
        const QList<WorkSignal> found = {sig(A::tasks, V::urgent, QStringLiteral("rebuild %1").arg(rebuild))};
        // Captured by value because this runs on a worker after the gathering lambda has returned.
        // The shared pointer keeps the semaphore alive for as long as a run may still wait on it.
        return std::function<QList<WorkSignal>()>([rebuild, found, hold] {
            if (rebuild == 1) hold->acquire();
            return found;
        });
    };
    f.hub.setServices(f.services);

    // The refresh does not wait for its worker: it announces itself at once, with the work signals
    // still empty.
    f.hub.refresh(true);
    EXPECT_EQ(f.refreshes, 1);
    EXPECT_TRUE(f.hub.workSignals().isEmpty()) << "the findings are still being made";
    f.hub.refresh(true);
    // Two refreshes announced themselves when called, and the arrival of the second one's findings
    // makes three. The first run is still blocked, so it cannot be the source of the third.
    ASSERT_TRUE(ts::test::waitUntil([&] { return f.refreshes == 3; }));
    EXPECT_EQ(f.hub.workSignals().value(0).title, QStringLiteral("rebuild 2"));

    // Released after the newer findings are in, which forces the order that matters: the older
    // result comes last and must neither replace the newer one nor announce a refresh.
    hold->release();
    ts::test::drainWorkers();  // the first run's findings come in now
    EXPECT_EQ(f.hub.workSignals().value(0).title, QStringLiteral("rebuild 2")) << "an older rebuild's findings";
    EXPECT_EQ(f.refreshes, 3);

    // Findings equal to the last ones are no change.
    f.services.workSignalsOnWorker = [] {
        return std::function<QList<WorkSignal>()>(
            [] { return QList<WorkSignal>{sig(A::tasks, V::urgent, QStringLiteral("rebuild 2"))}; });
    };
    f.hub.setServices(f.services);
    // The refresh itself accounts for the fourth announcement. A fifth would mean that equal
    // findings were treated as news.
    f.hub.refresh(true);
    ts::test::drainWorkers();
    EXPECT_EQ(f.refreshes, 4);
}

TEST(IntelligenceHub, ConnectionSignalsRefreshOnlyWhenTheyChangeAndFollowLifeSignals) {
    Fixture f;
    f.connected = {sig(A::tasks, V::urgent, QStringLiteral("Reply to Ana"))};
    // A changed list goes through the same 600 ms quiet period as a store change, hence the
    // advance before the count is checked.
    f.hub.connectionSignalsChanged();
    f.time.advance(600);
    EXPECT_EQ(f.refreshes, 1);
    f.hub.connectionSignalsChanged();
    f.time.advance(600);
    EXPECT_EQ(f.refreshes, 1) << "an equal list is no change";

    InMemoryLifeAdmin admin;
    // Due a day before the fake present, which makes it overdue and gives an urgent life finding.
    admin.billList = {{QUuid::createUuid(), QStringLiteral("Rent"), 900, f.time.now.addDays(-1), false}};
    f.readers.setLifeAdmin(&admin, &f.goals);
    f.time.advance(600);
    ASSERT_EQ(f.refreshes, 2);
    QStringList titles;
    // Both findings are urgent, so severity cannot decide between them. The life finding goes
    // ahead of the connected one.
    for (const WorkSignal& a : f.hub.lifeToday().actions) titles << a.title;
    EXPECT_EQ(titles, (QStringList{"1 overdue bill", "Reply to Ana"}));
}

TEST(IntelligenceHub, AttentionItemsRankAcrossAreas) {
    // Priorities on both sides of the limits: 49 is left out while 50 stays in, and 89 ranks below
    // urgent findings while 250 ranks above them.
    CareerAction c49{CareerAction::Kind::apply, QStringLiteral("Apply 49"), QString(), 49};
    CareerAction c50{CareerAction::Kind::followUp, QStringLiteral("Follow up"), QStringLiteral("d"), 50};
    CareerAction c89{CareerAction::Kind::practice, QStringLiteral("Practice"), QString(), 89};
    CareerAction c250{CareerAction::Kind::decideOffer, QStringLiteral("Decide"), QString(), 250};
    // Ten inputs and room for 20, so nothing is lost to the limit. The two that are missing from
    // the result, the info signal and the action with priority 49, were dropped for their low
    // rank.
    const QList<AttentionItem> all = rankAttentionItems(
        {sig(A::tasks, V::urgent, QStringLiteral("Work urgent")), sig(A::money, V::info, QStringLiteral("Info"))},
        {c49, c50, c89, c250},
        {sig(A::health, V::urgent, QStringLiteral("Life 1")), sig(A::habits, V::urgent, QStringLiteral("Life 2")),
         sig(A::admin, V::watch, QStringLiteral("Life watch"))},
        {sig(A::people, V::urgent, QStringLiteral("Connected"))}, 20);
    QStringList ids;
    for (const AttentionItem& i : all) ids << i.id;
    // Among urgent signals the order is work, connected, then life, and signals of one source keep
    // their given order. The id is built from source, area or kind, and title.
    EXPECT_EQ(ids, (QStringList{"career|decideOffer|Decide", "work|Tasks|Work urgent", "connected|People|Connected",
                                "life|Health|Life 1", "life|Habits|Life 2", "career|practice|Practice",
                                "career|followUp|Follow up", "life|Life Admin|Life watch"}));
    EXPECT_EQ(all[0].severity, V::urgent);
    EXPECT_EQ(all[0].tab, TessalyTab::career);
    EXPECT_EQ(all[0].suggestedTask, QStringLiteral("Decide"));
    EXPECT_EQ(all[6].severity, V::watch);
    // A connected signal has its own source in the id but opens the life tab.
    EXPECT_EQ(all[2].tab, TessalyTab::life);
    EXPECT_EQ(all[3].contextLine(), QStringLiteral("- [Life · URGENT] Life 1: Life 1 detail"));
    EXPECT_EQ(rankAttentionItems({}, {}, many(9, A::health, V::urgent, "L"), {}, 8).size(), 8);

    // Three urgent work findings do not push life findings out of the eight.
    Fixture f;
    // Three work findings and six habits make nine, one more than the limit of eight. All six
    // habits survive only if the work findings are removed before the list is cut, not after.
    f.work = many(3, A::tasks, V::urgent, "W");
    InMemoryHabits habits;
    for (int i = 0; i < 6; ++i) {
        const QUuid id = QUuid::createUuid();
        habits.habits.append({id, QStringLiteral("H%1").arg(i)});
        habits.dueToday.insert(id);
        habits.streaks.insert(id, 5);
    }
    f.readers.setHabits(&habits, &f.goals);
    f.hub.refresh(true);
    const QList<AttentionItem> items = f.hub.attentionItems();
    ASSERT_EQ(items.size(), 6);
    for (const AttentionItem& i : items) EXPECT_EQ(i.tab, TessalyTab::life);
}

TEST(IntelligenceHub, AssistantContextText) {
    Fixture f;
    f.hub.refresh(true);
    // With nothing to list, the text is this one sentence and the scores line is left out as well.
    EXPECT_EQ(f.hub.assistantContext(), QStringLiteral("Nothing urgent across work, career, or life."));

    // Work findings are not listed in the text. They show in the work score alone, the urgent one
    // taking 15 and the watch one 6.
    f.work = {sig(A::tasks, V::urgent, QStringLiteral("2 overdue tasks")),
              sig(A::projects, V::watch, QStringLiteral("Site is at risk"))};
    // Listed under Life, yet it lowers neither score: the deductions in both sums are accounted
    // for by the other findings.
    f.connected = {sig(A::people, V::watch, QStringLiteral("Ana waits"))};
    // The response rate is responded over applied, here 2 of 8, which is 25%.
    f.funnel.applied = 8;
    f.funnel.responded = 2;
    InMemoryLifeAdmin admin;
    admin.billList = {{QUuid::createUuid(), QStringLiteral("Rent"), 900, f.time.now.addDays(-1), false}};
    f.readers.setLifeAdmin(&admin, &f.goals);
    f.hub.refresh(true);
    // Life: health 25, habits 18, money 25 - 8, admin 25: 85. Work: 100 - 15 - 6.
    EXPECT_EQ(f.hub.assistantContext(),
              QStringLiteral("- [Life · URGENT] 1 overdue bill: Rent\n"
                             "- [Life · WATCH] Ana waits: Ana waits detail\n"
                             "SCORES: work health 79/100, life score 85/100, job-search response rate 25%."));
    // With no applications there is nothing to divide by, and the rate must read 0%.
    f.funnel.applied = 0;
    f.hub.refresh(true);
    EXPECT_TRUE(f.hub.assistantContext().endsWith(QStringLiteral("response rate 0%.")));
}
TEST(IntelligenceHub, LifeWidgetIsWrittenOnlyWhenItChanges) {
    Fixture f;
    InMemoryHabits habits;
    const QUuid read = QUuid::createUuid(), walk = QUuid::createUuid(), yoga = QUuid::createUuid();
    habits.habits = {{read, QStringLiteral("Read")}, {walk, QStringLiteral("Walk")}, {yoga, QStringLiteral("Yoga")}};
    // Read is due and open, walk is due and done, yoga is done but not due. This gives two due,
    // one done and one remaining; yoga must not raise the done count.
    habits.dueToday = {read, walk};
    habits.completionList = {{walk, f.time.now}, {yoga, f.time.now}};
    habits.streaks = {{read, 3}};
    f.readers.setHabits(&habits, &f.goals);
    // Taken before the first refresh because the assertion further down compares reload stamps and
    // does not expect an absent one.
    const std::optional<QDateTime> reloadBefore = ts::WidgetCenter::lastReload(QString::fromLatin1(kLifeWidgetKind));

    f.hub.refresh(true);
    ASSERT_EQ(f.writes.size(), 1) << "the first refresh after a launch always writes";
    LifeWidgetSnapshot written = *ts::json::decode<LifeWidgetSnapshot>(f.writes.last());
    // The terms stand in the order of the pillars below: health, habits, money, admin. Habits add
    // nothing here.
    EXPECT_EQ(written.lifeScore, 25 + 0 + 25 + 25);
    QStringList pillars;
    for (const auto& p : written.pillars) pillars << p.name;
    EXPECT_EQ(pillars, (QStringList{"Health", "Habits", "Money", "Admin"}));
    EXPECT_EQ(written.remainingHabits, QStringList{QStringLiteral("Read")});
    EXPECT_EQ(written.remainingHabitIDs, QStringList{ts::json::uuidText(read)});
    EXPECT_EQ(written.habitsDue, 2);
    EXPECT_EQ(written.habitsDone, 1);
    // The widget shows the task wording, while the dismissal below names the same action by its
    // area and title, "Keep your 3-day Read streak".
    EXPECT_EQ(written.nextAction, QStringLiteral("Do Read today"));
    EXPECT_TRUE(written.showDetails);
    EXPECT_NE(ts::WidgetCenter::lastReload(QString::fromLatin1(kLifeWidgetKind)), reloadBefore);

    const std::optional<QDateTime> firstReload = ts::WidgetCenter::lastReload(QString::fromLatin1(kLifeWidgetKind));
    // Gives the next snapshot a different time while its content stays the same.
    f.time.advance(1000);
    f.hub.refresh(true);
    EXPECT_EQ(f.writes.size(), 1) << "only the time differs";
    EXPECT_EQ(ts::WidgetCenter::lastReload(QString::fromLatin1(kLifeWidgetKind)), firstReload) << "and no reload";

    // Dismissing today's action moves the widget on; a failed write is tried again.
    f.s.preferences.set(
        LifeDailyFocus::dismissedActionsKey,
        LifeDailyFocus::dismiss(QString(), QStringLiteral("Habits|Keep your 3-day Read streak"), f.time.now));
    f.failWrites = true;
    f.hub.refresh(true);
    // The second element is the failed attempt. It already lacks the dismissed action, and no
    // other action takes its place.
    ASSERT_EQ(f.writes.size(), 2);
    EXPECT_FALSE(ts::json::decode<LifeWidgetSnapshot>(f.writes.last())->nextAction.has_value());
    f.failWrites = false;
    // Nothing has changed since the failure, so a third write shows that a snapshot counts as
    // written only after the write succeeded.
    f.hub.refresh(true);
    EXPECT_EQ(f.writes.size(), 3) << "the failed write is retried";
    f.hub.refresh(true);
    EXPECT_EQ(f.writes.size(), 3);

    // Turning details off removes the habit names and leaves the ids absent, not merely empty,
    // while the counts stay.
    f.s.preferences.set(TessalyIntelligenceHub::widgetDetailsKey, false);
    f.hub.refresh(true);
    ASSERT_EQ(f.writes.size(), 4);
    written = *ts::json::decode<LifeWidgetSnapshot>(f.writes.last());
    EXPECT_FALSE(written.showDetails);
    EXPECT_TRUE(written.remainingHabits.isEmpty());
    EXPECT_FALSE(written.remainingHabitIDs.has_value());
    EXPECT_EQ(written.habitsDue, 2);

    // Written off the UI thread: the refresh only hands the write over, and the snapshot is
    // remembered once the write is done, not before.
    QList<std::function<void()>> handed;
    // Stands in for a worker: the work is collected, and the test decides when it runs.
    f.services.runWrite = [&handed](std::function<void()> work) { handed << std::move(work); };
    f.hub.setServices(f.services);
    f.s.preferences.set(TessalyIntelligenceHub::widgetDetailsKey, true);
    const QString kind = QString::fromLatin1(kLifeWidgetKind);
    // Without the stamp file lastReload has no value, so the checks below can ask whether a reload
    // happened at all and need not compare two times.
    QFile::remove(ts::WidgetCenter::stampPath(kind));
    f.hub.refresh(true);
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(f.writes.size(), 4) << "nothing written in the refresh itself";
    EXPECT_FALSE(ts::WidgetCenter::lastReload(kind));
    f.hub.refresh(true);
    ASSERT_EQ(handed.size(), 2) << "not remembered before it is written: handed over again";
    // Runs the first of the two writes. The second stays in the list and is the one element still
    // counted at the end.
    handed.takeFirst()();
    EXPECT_EQ(f.writes.size(), 5);
    EXPECT_TRUE(ts::json::decode<LifeWidgetSnapshot>(f.writes.last())->showDetails);
    EXPECT_TRUE(ts::WidgetCenter::lastReload(kind)) << "the widgets reload after the write";
    // Lets events posted by the finished write be delivered before the next refresh decides
    // whether the snapshot is new.
    QCoreApplication::processEvents();
    f.hub.refresh(true);
    EXPECT_EQ(handed.size(), 1) << "remembered once written";
}

// The application's own writer seals the snapshot: habit names and the next action are
// private text.
TEST(IntelligenceHub, TheLifeWidgetFileIsSealed) {
    Fixture f;
    InMemoryHabits habits;
    // The digits are an easy marker to search for in the raw bytes of the file.
    habits.habits = {{QUuid::createUuid(), QStringLiteral("Evening meds 4471")}};
    habits.dueToday = {habits.habits.first().id};
    f.readers.setHabits(&habits, &f.goals);
    const QString path = QDir(ts::test::homeFolder()).filePath(QStringLiteral("group/life-widget.json"));
    // A fresh set with just the path filled in, so the fixture's recording writeFile is out of the
    // way and a real file is produced.
    TessalyIntelligenceHub::Services services;
    services.lifeWidgetPath = [path] { return std::optional(path); };
    f.hub.setServices(services);
    f.hub.refresh(true);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    EXPECT_TRUE(ts::FileProtection::isSealed(onDisk));
    EXPECT_FALSE(onDisk.contains("4471"));
    // Read back through the protection layer, which shows that the sealed bytes still hold the
    // full snapshot.
    const auto snapshot = ts::json::decode<LifeWidgetSnapshot>(ts::FileProtection::standard().readFile(path).data);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->remainingHabits, QStringList{QStringLiteral("Evening meds 4471")});
}

TEST(IntelligenceHub, CareerStepsComeFromTheApplicationsAndTheCoach) {
    Fixture f;
    CareerCoachStore coach(QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/Career/coach.json")),
                           f.s.protection);
    JobApplication acme;
    acme.company = QStringLiteral("Acme");
    acme.status = ApplicationStatus::interview;
    acme.dateApplied = acme.lastUpdated = f.time.now.addDays(-1);
    Interview soon;
    soon.applicationId = acme.id;
    soon.date = f.time.now.addDays(2);
    const QList<JobApplication> applications{acme};
    const QList<Interview> interviews{soon};
    TessalyIntelligenceHub::Services services;
    // Evaluated at refresh time with the captured stores, so a weekly goal changed after
    // setServices is still picked up.
    services.careerAnalytics = [&](const QDateTime& now) {
        return CareerAnalytics::compute(applications, coach.weeklyGoal(), now);
    };
    services.careerActions = [&](const CareerAnalytics& analytics, const QDateTime& now) {
        return CareerAction::nextActions(applications, interviews, coach.offers(), analytics, 0, now);
    };
    f.hub.setServices(services);
    // The signal is given by name as a string, so a misspelt or renamed signal would show up when
    // the test runs and not when it is compiled.
    f.hub.watch(&coach, SIGNAL(changed()));
    // Differs from the default of 10, so reading 3 from the hub later proves that the change
    // travelled through the watched signal and the service.
    coach.setWeeklyGoal(3);
    f.time.advance(600);  // the coach's change refreshes the hub
    EXPECT_EQ(f.hub.careerAnalytics().weeklyGoal, 3);
    ASSERT_FALSE(f.hub.careerActions().isEmpty());
    EXPECT_EQ(f.hub.careerActions()[0].title, QStringLiteral("Prepare Acme interview"));
    EXPECT_EQ(f.hub.careerActions()[0].priority, 100);
    // Ranked as an urgent career item (the hub itself keeps only the today and life tabs).
    const QList<AttentionItem> items = rankAttentionItems({}, f.hub.careerActions(), {}, {}, 8, {});
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items[0].title, QStringLiteral("Prepare Acme interview"));
    EXPECT_EQ(items[0].tab, TessalyTab::career);
    // The interview step has priority 100, which is enough to count as urgent.
    EXPECT_EQ(items[0].severity, V::urgent);
}

}  // namespace hub_test
