/*
 * Tests the arithmetic of life goals and the store that keeps them in a sealed JSON file. The
 * first tests work on goals in memory: progress, being on track, and when a check-in is due. The
 * store tests then change goals through LifeGoalStore and open further stores on the same path to
 * see what really reached the disk. The later ones cover files that cannot be decoded, changes
 * made during a background read, a restore from a backup, and a key that arrives late or does not
 * fit.
 */
#include "Tessaly/Life/LifeGoal.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Platform/BackupService.h"
#include "tests/Life/LifeFixture.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <limits>
#include <gtest/gtest.h>

namespace goal_test {

using life_test::at;

namespace {

// Values go in unchecked, so the tests can build key results with a zero target, a negative value,
// NaN or infinity.
KeyResult kr(double current, double target) {
    KeyResult k;
    k.title = QStringLiteral("Run");
    k.current = current;
    k.target = target;
    k.unit = QStringLiteral("km");
    return k;
}

// The creation time is fixed, so due times can be reckoned from it. The done texts are not matched
// against the milestones, which lets a case hold a stray one.
LifeGoal goal(QList<KeyResult> krs = {}, QStringList milestones = {}, QSet<QString> done = {}) {
    LifeGoal g = LifeGoal::blank(at(2026, 1, 10));
    g.title = QStringLiteral("Get fit");
    g.keyResults = std::move(krs);
    g.milestones = std::move(milestones);
    g.completedMilestones = std::move(done);
    return g;
}

// Reads through the protection and so returns the opened content. Reading the path with a plain
// QFile gives the sealed bytes instead.
QByteArray plainFile(design_test::ProtectedStore& s, const QString& path) { return s.protection.readFile(path).data; }

QStringList titles(const QList<LifeGoal>& goals) {
    QStringList out;
    for (const LifeGoal& g : goals) out << g.title;
    return out;
}

LifeGoal titled(const QString& title, LifeGoal g) {
    g.title = title;
    return g;
}

}  // namespace

// Each key result gives a share held between 0 and 1, all milestones together give one more, and
// progress is the mean of these shares. In the last case that is (1 + 0 + 0.5 + 2/4) / 4 = 0.5.
// The stray Z adds nothing, so two of four are done there. A NaN value must end as 0, because NaN
// would spread through the mean.
TEST(LifeGoal, ProgressSharesKeyResultsAndMilestones) {
    const QStringList abcd{"A", "B", "C", "D"};
    struct Case {
        const char* name;
        LifeGoal goal;
        double progress;
    } cases[] = {
        {"nothing", goal(), 0},
        {"half", goal({kr(5, 10)}), 0.5},
        {"over target", goal({kr(15, 10)}), 1},
        {"target 0", goal({kr(5, 0)}), 0},
        {"negative current", goal({kr(-5, 10)}), 0},
        {"NaN current", goal({kr(std::numeric_limits<double>::quiet_NaN(), 10)}), 0},
        {"milestones only, a stray done text", goal({}, abcd, {"A", "B", "Z"}), 0.5},
        {"duplicates count in the divisor", goal({}, {"A", "A"}, {"A"}), 0.5},
        {"milestones weigh as one key result", goal({kr(1, 1), kr(0, 1), kr(0.5, 1)}, abcd, {"A", "B"}), 0.5},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.goal.progress(), c.progress) << c.name;
}

// A goal is on track when its progress plus a slack of 0.1 reaches the share of time that has
// passed. That share is held between 0 and 1, so past the target date 90 of 100 is enough and
// before creation nothing is expected.
TEST(LifeGoal, OnTrackAtTheBoundaries) {
    LifeGoal g = goal({kr(0, 100)});
    g.createdAt = at(2026, 1, 1);
    g.targetDate = at(2026, 1, 11);
    const QDateTime halfway = at(2026, 1, 6);
    struct Case {
        double current;
        QDateTime now;
        bool onTrack;
    } cases[] = {
        {0, g.createdAt, true},                                   // nothing expected yet
        {30, halfway, false},                                     // 0.4 < 0.5
        {40, halfway, true},                                      // 0.4 + 0.1 reaches 0.5
        {39, halfway, false},       {89, at(2026, 2, 1), false},  // past the target: expected 1
        {90, at(2026, 2, 1), true}, {0, at(2025, 12, 1), true},   // before creation
    };
    for (const Case& c : cases) {
        // Every case writes both inputs anew, so the shared goal carries nothing over from one
        // case to the next.
        g.keyResults[0].current = c.current;
        EXPECT_EQ(g.isOnTrack(c.now), c.onTrack) << c.current << " at " << c.now.toString().toStdString();
    }
    // With equal dates there is no span to divide by, and the slack does not apply either: 99 of
    // 100 is not enough.
    g.targetDate = g.createdAt;  // no span: only a finished goal is on track
    g.keyResults[0].current = 99;
    EXPECT_FALSE(g.isOnTrack(halfway));
    g.keyResults[0].current = 100;
    EXPECT_TRUE(g.isOnTrack(halfway));
}

// Seven days are 604,800 seconds, and the limit itself already counts as due. The time runs from
// the last check-in, or from creation if there was none: at 700,000 with a check-in at 100,000
// only 600,000 seconds have passed, so the goal is not due.
TEST(LifeGoal, CheckInIsDueAfterSevenDaysForGoalsWithKeyResults) {
    LifeGoal withKr = goal({kr(1, 2)});
    LifeGoal milestonesOnly = goal({}, {"A"});
    const QDateTime created = withKr.createdAt;
    milestonesOnly.createdAt = created;
    struct Case {
        qint64 secondsAfter;
        std::optional<qint64> checkInAfter;
        bool due;
    } cases[] = {
        {604'799, {}, false},        {604'800, {}, true}, {700'000, 100'000, false}, {100'000 + 604'800, 100'000, true},
        {604'800, 2'000'000, false},  // a check-in in the future
    };
    for (const Case& c : cases) {
        withKr.lastCheckIn = c.checkInAfter ? std::optional(created.addSecs(*c.checkInAfter)) : std::nullopt;
        const QDateTime now = created.addSecs(c.secondsAfter);
        EXPECT_EQ(goalsDueForCheckIn({withKr}, now).size(), c.due ? 1 : 0) << c.secondsAfter;
        // Even a year later a goal with milestones alone is not asked for, since it has no key
        // result to enter a value for.
        EXPECT_TRUE(goalsDueForCheckIn({milestonesOnly}, now.addYears(1)).isEmpty());
    }
}

TEST(LifeGoal, AverageAndBlankGoal) {
    // An empty list has no mean, and the result says so instead of giving 0.
    EXPECT_FALSE(average({}).has_value());
    EXPECT_DOUBLE_EQ(*average({1, 2, 6}), 3);

    life_test::ZoneScope zone;
    const LifeGoal g = LifeGoal::blank(at(2026, 1, 31, 9));
    EXPECT_EQ(g.area, LifeGoal::Area::growth);
    EXPECT_TRUE(g.title.isEmpty());
    EXPECT_TRUE(g.why.isEmpty());
    // The target is three calendar months ahead, cut to the last day of April. Adding 90 days
    // would give 1 May. The clock time stays at 09:00 although summer time begins in between.
    EXPECT_EQ(g.targetDate, at(2026, 4, 30, 9));
    EXPECT_EQ(g.createdAt, at(2026, 1, 31, 9));
}

// The calls build on each other: positions refer to the list as the earlier calls left it, with a
// first and b second.
TEST(LifeGoalStore, OperationsChangeSaveAndSurviveAReload) {
    design_test::ProtectedStore s;
    const QString path = QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/Life/goals.json"));
    LifeGoalStore store(path, s.protection);
    QSignalSpy changed(&store, &LifeGoalStore::changed);

    LifeGoal a = goal({kr(1, 10), kr(2, 10)}, {"A", "B"});
    LifeGoal b = goal({kr(0, 5)});
    ASSERT_TRUE(store.upsert(a));
    ASSERT_TRUE(store.upsert(b));
    a.title = QStringLiteral("Renamed");
    ASSERT_TRUE(store.upsert(a));  // same id: keeps its place
    ASSERT_EQ(store.goals().size(), 2);
    EXPECT_EQ(store.goals().at(0).title, QStringLiteral("Renamed"));

    // A value below zero is stored as 0, and so is NaN in the call after it.
    store.setKeyResultValue(0, 0, -3);
    EXPECT_EQ(store.goals().at(0).keyResults.at(0).current, 0);
    store.setKeyResultValue(0, 1, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(store.goals().at(0).keyResults.at(1).current, 0);
    store.setKeyResultValue(1, 0, 4);
    // Taken after the last change that should count, so any signal from the five calls below shows
    // up as a difference.
    const int before = changed.count();
    // Infinity is handled unlike NaN: the call is ignored and the 4 stays, with no signal.
    store.setKeyResultValue(1, 0, std::numeric_limits<double>::infinity());
    store.setKeyResultValue(5, 0, 1);
    store.setKeyResultValue(1, 3, 1);
    store.toggleMilestone(7, QStringLiteral("A"));
    store.checkIn({QUuid::createUuid()}, {}, at(2026, 2, 1));
    EXPECT_EQ(changed.count(), before) << "positions and ids outside the list change nothing";
    EXPECT_EQ(store.goals().at(1).keyResults.at(0).current, 4);

    // A is switched on and off again around B, so only B is left and the two do not disturb each
    // other.
    store.toggleMilestone(0, QStringLiteral("A"));
    store.toggleMilestone(0, QStringLiteral("B"));
    store.toggleMilestone(0, QStringLiteral("A"));
    EXPECT_EQ(store.goals().at(0).completedMilestones, QSet<QString>{QStringLiteral("B")});

    const QUuid krB = store.goals().at(1).keyResults.at(0).id;
    // Values are matched by the id of the key result, not by position. The -2 is raised to 0 as in
    // a direct change, replacing the 4.
    store.checkIn({a.id, b.id}, {{krB, -2}}, at(2026, 2, 1));
    EXPECT_EQ(store.goals().at(0).lastCheckIn, at(2026, 2, 1)) << "no value entered still checks in";
    EXPECT_EQ(store.goals().at(1).keyResults.at(0).current, 0);

    LifeGoal bad = goal({kr(std::numeric_limits<double>::infinity(), 1)});
    // An infinite value cannot be written as a JSON number, so the whole goal is refused and the
    // list stays as it was.
    EXPECT_FALSE(store.upsert(bad));
    EXPECT_EQ(store.goals().size(), 2);

    // Sealed at rest, and read back whole by a new store.
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ts::FileProtection::isSealed(raw.readAll()));
    LifeGoalStore again(path, s.protection);
    // Compares whole goals, so a field that is lost or altered on the way through the file would
    // show here.
    EXPECT_EQ(again.goals(), store.goals());

    // Offset 9 lies past the end and is skipped, while the valid offset next to it still takes
    // effect.
    store.deleteAtOffsets({0, 9});
    ASSERT_EQ(store.goals().size(), 1);
    EXPECT_EQ(store.goals().at(0).id, b.id);
}

// A file that does not decode gives an empty list, and the next save would replace it. Its content
// is therefore put beside it under .unreadable first, so nothing is lost.
TEST(LifeGoalStore, UndecodableFilesAreKeptAsideBeforeTheFirstSave) {
    design_test::ProtectedStore s;
    const QString path = QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/Life/goals.json"));
    // This text must decode as it stands, because the failing cases are made from it by a single
    // replacement. It has no lastCheckIn, which shows that this field may be absent, while why may
    // not.
    const QByteArray good =
        R"([{"id":"6F1C2C54-5B2A-4C43-9E1F-3C7C1D7A0B11","title":"Read","area":"Growth","why":"",)"
        R"("targetDate":800000000,"keyResults":[{"id":"0B9E4F27-9C63-4E0B-8D3A-1E2F3A4B5C6D","title":"Books",)"
        R"("current":2,"target":12,"unit":"books"}],"milestones":["One"],"completedMilestones":[],)"
        R"("createdAt":790000000}])";
    struct Case {
        const char* name;
        QByteArray bytes;
        bool loads;
    } cases[] = {
        {"no lastCheckIn", good, true},
        {"missing why", QByteArray(good).replace(R"("why":"",)", ""), false},
        {"unknown area", QByteArray(good).replace("Growth", "Hobbies"), false},
        {"a number too large for a double", QByteArray(good).replace(R"("current":2)", R"("current":1e400)"), false},
        {"not JSON", "[{", false},
    };
    for (const Case& c : cases) {
        QFile::remove(path);
        // A copy left by the case before could satisfy the check below, so both files are removed
        // first.
        QFile::remove(path + QStringLiteral(".unreadable"));
        ASSERT_TRUE(s.protection.writeFile(path, c.bytes));
        LifeGoalStore store(path, s.protection);
        EXPECT_EQ(store.goals().size(), c.loads ? 1 : 0) << c.name;
        if (c.loads) continue;
        // The upsert is what triggers the save: the old content moves aside and a new file with
        // this one goal takes its place.
        store.upsert(goal());
        EXPECT_EQ(plainFile(s, path + QStringLiteral(".unreadable")), c.bytes) << c.name;
        EXPECT_EQ(LifeGoalStore(path, s.protection).goals().size(), 1) << c.name;
    }
}

// The application's store reads on a worker. What changes before the read is back shows
// at once and is made again, goal by goal, on what the read brings: the goals it read stay
// unless a change removed them, and nothing is written before it is back.
TEST(LifeGoalStore, ChangesWhileTheFileIsReadInTheBackgroundLandOnTopOfIt) {
    design_test::ProtectedStore s;
    const QString path = QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/Life/goals.json"));
    const LifeGoal run = titled("Run", goal({kr(1, 10)}, {"A"})), read = titled("Read", goal({kr(2, 10)}));
    // A store without the background flag writes before it returns, so the file is complete when
    // the next store starts to read it.
    ASSERT_TRUE(LifeGoalStore(path, s.protection).setGoals({run, read}));
    QByteArray stored = plainFile(s, path);

    // The last argument moves the read to a worker. Until its result is taken in, the list is
    // empty although the file holds two goals.
    LifeGoalStore store(path, s.protection, nullptr, nullptr, true);
    ASSERT_TRUE(store.isLoading());
    EXPECT_TRUE(store.goals().isEmpty());
    QSignalSpy changed(&store, &LifeGoalStore::changed);
    // A whole list set, then changes by position on it.
    LifeGoal learn = titled("Learn", goal({kr(0, 3)}, {"M"}));
    // While loading, this does not mean that Run and Read are to go: the list shown did not
    // contain them, so they were not removed by it.
    ASSERT_TRUE(store.setGoals({learn, titled("Drop", goal())}));
    store.toggleMilestone(0, QStringLiteral("M"));
    store.setKeyResultValue(0, 0, 2);
    // Drop is added and removed before the read is back, so it must not turn up in the merged
    // list.
    store.deleteAtOffsets({1});
    learn.completedMilestones = {QStringLiteral("M")};
    learn.keyResults[0].current = 2;
    EXPECT_EQ(store.goals(), QList<LifeGoal>{learn});
    EXPECT_EQ(changed.count(), 4);
    // An explicit save is held back as well. Writing the short list now would wipe out the goals
    // not yet read.
    store.save();
    EXPECT_EQ(plainFile(s, path), stored);

    ts::test::drainWorkers();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !store.isLoading(); }));
    // Goals from the file come first in their order and Learn is added after them.
    EXPECT_EQ(store.goals(), (QList<LifeGoal>{run, read, learn}));
    EXPECT_EQ(changed.count(), 5) << "what was read is told";
    EXPECT_EQ(LifeGoalStore(path, s.protection).goals(), store.goals());

    // Read again (a restore brought a goal the list shown lacks): a goal removed and one
    // changed by position, and a whole list set with one more, apply by id to what is read.
    const LifeGoal write = titled("Write", goal());
    // Goes through another store, so the file now holds Run, Read, Learn and Write while the list
    // shown still lacks Write.
    LifeGoalStore(path, s.protection).upsert(write);
    stored = plainFile(s, path);
    const int toldBefore = changed.count();
    store.reload();
    store.reload();  // the newer read is the one that counts
    ASSERT_TRUE(store.isLoading());
    // Removes Run, which makes Read the goal at position 0 for the next call. Both changes are
    // remembered by id, since positions in the file differ from those on screen.
    store.deleteAtOffsets({0});
    store.setKeyResultValue(0, 0, 9);
    const LifeGoal sleep = titled("Sleep", goal());
    // The list passed in has no Write, but it was not shown and so was not removed. It must still
    // be there after the read.
    ASSERT_TRUE(store.setGoals(store.goals() + QList<LifeGoal>{sleep}));
    EXPECT_EQ(titles(store.goals()), (QStringList{"Read", "Learn", "Sleep"}));
    EXPECT_EQ(plainFile(s, path), stored);

    ts::test::drainWorkers();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !store.isLoading(); }));
    LifeGoal readOn = read;
    readOn.keyResults[0].current = 9;
    // Run is gone, Read has its 9, Write comes from the file, and Sleep is appended as the new
    // goal.
    EXPECT_EQ(store.goals(), (QList<LifeGoal>{readOn, learn, write, sleep}));
    // The overtaken first read gives no signal of its own, otherwise this would be plus five.
    EXPECT_EQ(changed.count(), toldBefore + 4) << "three changes, then the newer read";
    EXPECT_EQ(LifeGoalStore(path, s.protection).goals(), store.goals());
}

TEST(LifeGoalStore, ARestoreThroughTheBackupIsSeenAtOnce) {
    design_test::ProtectedStore s;
    const QString support = QDir(ts::test::homeFolder()).filePath(QStringLiteral("data"));
    const QString path = support + QStringLiteral("/Life/goals.json");
    // The third argument ties this store to the reloaders run below; without it the store would
    // have no reason to read the file again.
    LifeGoalStore store(path, s.protection, &s.store);
    LifeGoal kept = goal({kr(3, 4)});
    store.upsert(kept);
    const QByteArray backup =
        BackupService::makeBackup(QStringLiteral("pw"), false, {support, QString()}, s.store, s.protection);
    // Both changes reach the file after the backup was made, so the restore has something to undo.
    store.deleteAtOffsets({0});
    store.upsert(goal());
    // Created after the edits, so the count at the end covers the reload alone.
    QSignalSpy changed(&store, &LifeGoalStore::changed);

    const auto entries = BackupService::parseArchive(BackupService::decrypt(backup, QStringLiteral("pw")));
    ASSERT_GT(BackupService::restore(entries, support, QString(), s.store, s.protection), 0);
    // The restore only replaces the files. The list in memory follows when the reloaders run, and
    // it does so before this call returns, with no waiting.
    s.store.runReloaders();
    ASSERT_EQ(store.goals().size(), 1);
    EXPECT_EQ(store.goals().at(0), kept);
    EXPECT_EQ(changed.count(), 1);
}

TEST(LifeGoalStore, AFileLockedUntilTheKeyArrivesOpensThen) {
    design_test::ProtectedStore s;
    const QString path = QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/Life/goals.json"));
    const LifeGoal kept = goal({kr(1, 2)});
    LifeGoalStore(path, s.protection).upsert(kept);

    // A second protection on the same keychain loads its key off the main thread.
    ts::FileProtection later{s.keychain, QStringLiteral("app.test.dataprotection")};
    later.setLoadInBackground(true);
    // The keychain thread is held busy until the store has read its file once.
    QSemaphore held;
    // The semaphore starts at zero, so this task blocks the keychain thread. It has to be posted
    // before the store exists, or the key could arrive before the locked state is checked.
    ts::KeychainThread::post([&held] { held.acquire(); });
    LifeGoalStore store(path, later);
    // Must stay an EXPECT: a failing ASSERT would leave the test with the keychain thread still
    // waiting on a semaphore that is being destroyed.
    EXPECT_TRUE(store.isLocked());
    held.release();
    // The store opens its file by itself once the key is there; the test calls no reload.
    EXPECT_TRUE(ts::test::waitUntil([&] { return !store.isLocked(); }));
    ASSERT_EQ(store.goals().size(), 1);
    EXPECT_EQ(store.goals().at(0), kept);
}

TEST(LifeGoalStore, ALockedFileIsNeverOverwritten) {
    design_test::ProtectedStore s;
    const QString path = QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/Life/goals.json"));
    {
        LifeGoalStore store(path, s.protection);
        store.upsert(goal({kr(1, 2)}));
    }
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The sealed bytes are kept for comparison, since any write to the file would have to leave
    // exactly these to go unnoticed.
    const QByteArray sealed = raw.readAll();
    // The same QFile is opened again at the end, and opening one that is already open fails.
    raw.close();

    // Another data key: the file cannot be opened, so the store stays empty and writes nothing.
    auto otherBackend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain otherKeychain{otherBackend};
    ts::FileProtection other{otherKeychain, QStringLiteral("app.test.other")};
    LifeGoalStore locked(path, other);
    EXPECT_TRUE(locked.isLocked());
    // The change is accepted in memory at most. Saving it would replace goals that can still be
    // read with the right key.
    locked.upsert(goal());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.readAll(), sealed);
}

}  // namespace goal_test
