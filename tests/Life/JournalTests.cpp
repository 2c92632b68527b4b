/*
 * Checks the day streak calculation and a DailyRitualStore that keeps one journal entry per day in
 * a protected JSON file. Tests change a store and then open a second one on the same path, so
 * equality shows what really reached the disk. With background reading, changes made before the
 * file is in are held and merged with its entries afterwards. After a file is replaced behind a
 * running store, runReloaders() has to be called before the store shows the new content.
 */
#include "Tessaly/Life/DailyRitualStore.h"
#include "Tessaly/Life/LifeDaily.h"
#include "tests/Life/LifeFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace journal_test {

using life_test::at;
using life_test::day;

namespace {

// Shared by all stores of a test, which is how a second store, or one in another process, sees the
// first one's writes.
QString journalPath() { return QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/Life/journal.json")); }

// Midnight in Berlin of `count` dates ending on `last`, counted by the date, not by hours.
DaySet daysFrom(QDate last, int count) {
    DaySet days;
    // Going back 24 hours from midnight on 30 March 2026 would land at 23:00 on 28 March, because
    // the 29th has 23 hours in Berlin. That would miss a day in the spring case.
    for (int i = 0; i < count; ++i) days.insert(ts::Calendar::dateAt(last.addDays(-i), 0, 0, 0, life_test::berlin()));
    return days;
}

}  // namespace

TEST(Journal, DayStreak) {
    life_test::ZoneScope zone;
    // A streak may end today or yesterday, so a day not yet written does not break it; with the
    // latest entry two days back it is 0. The two clock change cases span 29 March and 25 October,
    // and the month end case runs from 28 February to 2 March.
    struct Case {
        const char* name;
        DaySet days;
        QDateTime moment;
        int streak;
    } cases[] = {
        {"today and three before", daysFrom(QDate(2026, 3, 10), 4), at(2026, 3, 10, 8), 4},
        {"ending yesterday", daysFrom(QDate(2026, 3, 9), 2), at(2026, 3, 10, 23, 59), 2},
        {"latest two days ago", daysFrom(QDate(2026, 3, 8), 5), at(2026, 3, 10), 0},
        {"across the spring clock change", daysFrom(QDate(2026, 3, 31), 5), at(2026, 3, 31), 5},
        {"across the autumn clock change", daysFrom(QDate(2026, 10, 27), 4), at(2026, 10, 27, 0, 30), 4},
        {"across a month end", daysFrom(QDate(2026, 3, 2), 3), at(2026, 3, 2), 3},
        {"capped at 3650", daysFrom(QDate(2026, 3, 10), 4000), at(2026, 3, 10), 3650},
        {"empty", {}, at(2026, 3, 10), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(dayStreak(c.days, c.moment), c.streak) << c.name;
}

TEST(Journal, UpdatesKeepOneEntryPerDayAndSurviveAReload) {
    life_test::ZoneScope zone;
    design_test::ProtectedStore s;
    DailyRitualStore store(journalPath(), s.protection, &s.store);
    QSignalSpy changed(&store, &DailyRitualStore::changed);

    // Two minutes apart but on either side of midnight, so these make two entries.
    store.update(at(2026, 3, 9, 23, 59), [](JournalEntry& e) { e.mood = MoodLevel::good; });
    store.update(at(2026, 3, 10, 0, 1), [](JournalEntry& e) { e.intention = QStringLiteral("Ship it"); });
    ASSERT_EQ(store.entries().size(), 2);
    EXPECT_EQ(store.entries().at(0).date, day(2026, 3, 10)) << "newest first";
    EXPECT_FALSE(store.entries().at(1).hasMorningCheckIn()) << "a mood alone is no morning check-in";
    // Yesterday has nothing but a mood, which is no morning check-in but still counts as a day of
    // the streak.
    EXPECT_EQ(store.streak(at(2026, 3, 10)), 2);

    const QUuid id = store.entries().at(0).id;
    // A later time on the same day changes the existing entry, which keeps its id.
    store.update(at(2026, 3, 10, 20), [](JournalEntry& e) { e.reflection = QStringLiteral(" "); });
    ASSERT_EQ(store.entries().size(), 2);
    EXPECT_EQ(store.entries().at(0).id, id);
    EXPECT_TRUE(store.entries().at(0).hasEveningCheckIn()) << "a space is not empty";
    // JSON has no way to write infinity. The change is turned down and is not announced, which
    // matters for the signal count at the end.
    store.update(at(2026, 3, 10, 21), [](JournalEntry& e) { e.sleepHours = qInf(); });
    EXPECT_FALSE(store.entries().at(0).sleepHours) << "an unsaveable number is refused";

    DailyRitualStore again(journalPath(), s.protection);
    EXPECT_EQ(again.entries(), store.entries());

    // The mood was this entry's sole content. A check-in time without any content is not enough to
    // keep it.
    store.update(at(2026, 3, 9, 10), [](JournalEntry& e) {
        e.mood.reset();
        e.morningAt = QDateTime::currentDateTimeUtc();
    });
    EXPECT_EQ(store.entries().size(), 1) << "an update that empties the entry removes it";
    // Five updates were made; the refused sleep value is the one without a signal.
    EXPECT_EQ(changed.count(), 4);
}

TEST(Journal, TwoEntriesOfOneDayCollapseIntoTheLaterOne) {
    life_test::ZoneScope zone;
    design_test::ProtectedStore s;
    JournalEntry early, late;
    // Two times on one date, as the store itself would not leave them. They are written through
    // the protection layer to bypass its rule of one entry per day.
    early.date = at(2026, 3, 10, 1);
    early.intention = QStringLiteral("early");
    late.date = at(2026, 3, 10, 2);
    late.intention = QStringLiteral("late");
    ASSERT_TRUE(s.protection.writeFile(journalPath(), *ts::json::encode(QList<JournalEntry>{early, late})));
    DailyRitualStore store(journalPath(), s.protection);
    EXPECT_EQ(store.entry(at(2026, 3, 10))->intention, QStringLiteral("late"));
    // The update must land on the later entry: its id remains and the early one does not come
    // back.
    store.update(at(2026, 3, 10), [](JournalEntry& e) { e.gratitude = QStringLiteral("tea"); });
    ASSERT_EQ(store.entries().size(), 1);
    EXPECT_EQ(store.entries().at(0).id, late.id);
}

// The application's journal reads on a worker: what changes before the read is back lands
// on the entries it brings, each day's stored texts kept, and nothing is written before.
TEST(Journal, ChangesWhileTheFileIsReadInTheBackgroundLandOnTopOfIt) {
    life_test::ZoneScope zone;
    design_test::ProtectedStore s;
    const auto stored = [](QDateTime date, QString intention, QString reflection) {
        JournalEntry e;
        e.date = date;
        e.mood = MoodLevel::okay;
        e.intention = intention;
        e.reflection = reflection;
        return e;
    };
    const JournalEntry monday = stored(day(2026, 3, 9), QStringLiteral("Plan"), QStringLiteral("Calm"));
    const JournalEntry sunday = stored(day(2026, 3, 8), {}, QStringLiteral("Rest"));
    const JournalEntry saturday = stored(day(2026, 3, 7), QStringLiteral("Gone"), {});
    ASSERT_TRUE(
        s.protection.writeFile(journalPath(), *ts::json::encode(QList<JournalEntry>{monday, sunday, saturday})));
    // The unsealed content, used to show that the file stays untouched and later put back as the
    // restore.
    const QByteArray before = s.protection.readFile(journalPath()).data;

    // The last argument moves the read to a worker, so the constructor returns with no entries and
    // isLoading() set.
    DailyRitualStore store(journalPath(), s.protection, &s.store, nullptr, true);
    ASSERT_TRUE(store.isLoading());
    EXPECT_TRUE(store.entries().isEmpty());
    QSignalSpy changed(&store, &DailyRitualStore::changed);

    // Before the read is back: Monday's mood (the day is stored), Tuesday's intention (a
    // new day), Saturday removed, and a Friday entry made and removed again.
    store.update(at(2026, 3, 9, 8), [](JournalEntry& e) { e.mood = MoodLevel::great; });
    store.update(at(2026, 3, 10, 7), [](JournalEntry& e) { e.intention = QStringLiteral("New"); });
    store.update(at(2026, 3, 6, 9), [](JournalEntry& e) { e.gratitude = QStringLiteral("brief"); });
    // Monday, Tuesday and Friday are entries made from the updates alone; nothing from the file is
    // visible yet.
    ASSERT_EQ(store.entries().size(), 3);
    EXPECT_EQ(store.entry(at(2026, 3, 9))->mood, MoodLevel::great) << "shown at once";
    // Saturday's id is not among the visible entries. The removal has to be remembered and applied
    // when the file brings that entry in. Three updates and this removal make four signals.
    store.remove({saturday.id, store.entry(at(2026, 3, 6))->id});
    EXPECT_EQ(store.entries().size(), 2);
    EXPECT_EQ(changed.count(), 4);
    store.save();
    EXPECT_EQ(s.protection.readFile(journalPath()).data, before) << "nothing written over what was not read";

    // Draining finishes the read on the worker. The wait after it covers the delivery of the
    // result to the store.
    ts::test::drainWorkers();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !store.isLoading(); }));
    EXPECT_EQ(changed.count(), 5) << "the entries read are announced";
    // The expected Monday keeps the stored id, intention and reflection and takes nothing but the
    // mood from the early update.
    JournalEntry moody = monday;
    moody.mood = MoodLevel::great;
    ASSERT_EQ(store.entries().size(), 3);
    EXPECT_EQ(store.entries().at(0).intention, QStringLiteral("New"));
    EXPECT_EQ(store.entries().at(1), moody) << "the stored entry of the day, with the mood on it";
    EXPECT_EQ(store.entries().at(2), sunday);

    // This store reads in its constructor, so equality also shows that the merged entries were
    // saved without a further call.
    DailyRitualStore again(journalPath(), s.protection);
    EXPECT_EQ(again.entries(), store.entries());

    // A restore is read again in the background too.
    ASSERT_TRUE(s.protection.writeFile(journalPath(), before));
    s.store.runReloaders();
    EXPECT_TRUE(store.isLoading());
    ts::test::drainWorkers();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !store.isLoading(); }));
    // Exactly the restored entries: Saturday is back and Tuesday is gone, so the changes merged
    // earlier are not applied a second time.
    EXPECT_EQ(store.entries(), (QList<JournalEntry>{monday, sunday, saturday}));
}

TEST(Journal, UndecodableFileIsKeptAsideAndARestoreIsSeen) {
    design_test::ProtectedStore s;
    const QByteArray bad =
        R"([{"id":"6F1C2C54-5B2A-4C43-9E1F-3C7C1D7A0B11","date":790000000,"intention":"","gratitude":""}])";
    ASSERT_TRUE(s.protection.writeFile(journalPath(), bad));
    DailyRitualStore store(journalPath(), s.protection, &s.store);
    EXPECT_TRUE(store.entries().isEmpty()) << "a missing reflection rejects the file";
    // The store stays usable after the rejected read. Once it has taken an update, the original
    // bytes must still exist beside the journal under the .unreadable name.
    store.update(QDateTime::currentDateTimeUtc(), [](JournalEntry& e) { e.intention = QStringLiteral("x"); });
    EXPECT_EQ(s.protection.readFile(journalPath() + QStringLiteral(".unreadable")).data, bad);

    // A file put back while the app runs (a restore) is read again by the reloaders.
    JournalEntry restored;
    restored.date = day(2025, 1, 1);
    restored.gratitude = QStringLiteral("back");
    ASSERT_TRUE(s.protection.writeFile(journalPath(), *ts::json::encode(QList<JournalEntry>{restored})));
    s.store.runReloaders();
    // The restored file replaces what was in memory, including the entry with "x"; the two are not
    // merged.
    ASSERT_EQ(store.entries().size(), 1);
    EXPECT_EQ(store.entries().at(0), restored);
}

TEST(Journal, ACheckInSurvivesAKilledProcess) {
    design_test::ProtectedStore s;
    ASSERT_TRUE(s.protection.prepareKey().ok());  // the child inherits the data key
    // Taken once before the fork, so parent and child mean the same day even if midnight passes in
    // between.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child has its own copy of the memory, so the file is the sole way its entry can reach
    // the parent. It must also end inside this block and not go on running the remaining tests.
    if (child == 0) {
        DailyRitualStore store(journalPath(), s.protection);
        // There is no call to save(): the update has to put the entry on disk before it returns.
        store.update(now, [](JournalEntry& e) { e.intention = QStringLiteral("Survive"); });
        // This signal cannot be caught, so no destructor or exit handler gets a chance to write
        // late.
        kill(getpid(), SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Confirms that the child died by the kill. Reaching _exit(1) would count as a normal exit and
    // fail here.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    DailyRitualStore store(journalPath(), s.protection);
    ASSERT_TRUE(store.entry(now).has_value());
    EXPECT_EQ(store.entry(now)->intention, QStringLiteral("Survive"));
}

}  // namespace journal_test
