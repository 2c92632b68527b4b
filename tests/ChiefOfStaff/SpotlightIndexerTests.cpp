/*
 * Checks how tasks, contacts and meetings become entries of a sealed search index on disk, and
 * when that index is rebuilt or emptied. The indexer pulls its data through callbacks that read
 * plain fields of a fixture, so a test changes a field and the next refresh sees it. Time is such
 * a field too, which lets the tests cross the 600-second throttle and the 30-day expiry without
 * waiting. The fixture's own indexer does its file work before a refresh returns; the tests that
 * defer it hand in a runner that queues the work and then run the queue by hand.
 */
#include "System/Preferences/Preferences.h"
#include "Tessaly/ChiefOfStaff/SpotlightIndexer.h"
#include "tests/Design/StoreFixture.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace spotlight_test {

namespace {

// The order of the members matters, as they are built from top to bottom and destroyed in reverse:
// the index takes the address of the store's protection, and the indexer takes the index and the
// preferences. The callbacks capture this, so a fixture must stay where it was created.
struct Fixture {
    QDateTime now{QDate(2026, 3, 10), QTime(9, 0), Qt::UTC};
    QList<SecretaryTask> tasks;
    QList<Meeting> meetings;
    QList<SpotlightIndexer::Person> people;
    bool locked = false;
    bool loading = false;
    ts::Preferences preferences{QDir(ts::test::homeFolder()).filePath(QStringLiteral("prefs.json"))};
    design_test::ProtectedStore s;  // the index is sealed with the test's own data key
    ts::search::SearchIndex index{QDir(ts::test::homeFolder()).filePath(QStringLiteral("cache/SearchIndex/items.json")),
                                  &s.protection};
    // The callbacks are positional: tasks, meetings, people, locked, now, loading and the runner.
    // With an empty runner the work is done within the call, which is why tests can search right
    // after a refresh.
    SpotlightIndexer indexer{index,
                             preferences,
                             {[this] { return tasks; },
                              [this] { return meetings; },
                              [this] { return people; },
                              [this] { return locked; },
                              [this] { return now; },
                              [this] { return loading; },
                              {}}};

    SecretaryTask task(const QString& title, bool done = false, std::optional<QDateTime> due = std::nullopt) {
        SecretaryTask t;
        t.id = QUuid::createUuid();
        t.title = title;
        t.isCompleted = done;
        t.dueDate = due;
        return t;
    }
    QStringList ids() const {
        QStringList out;
        // Task ids hold a random UUID after the colon, so just the part before it is kept and
        // joined with the title. An id without a colon, such as "x", stays whole.
        for (const auto& i : index.items(now)) out << i.uniqueIdentifier.section(u':', 0, 0) + u':' + i.title;
        return out;
    }
};

}  // namespace

TEST(SpotlightIndexer, BuildsTasksPeopleAndMeetings) {
    Fixture f;
    f.tasks = {f.task(QStringLiteral("Done"), true), f.task(QStringLiteral("Call the plumber")),
               f.task(QStringLiteral("File taxes"), false, QDateTime(QDate(2026, 4, 15), QTime(12, 0), Qt::UTC))};
    // Neither role nor company, company alone, and both: the three forms that a contact's
    // description can take below.
    f.people = {{QUuid::createUuid(), QStringLiteral("Ana"), QString(), QString()},
                {QUuid::createUuid(), QStringLiteral("Ben"), QString(), QStringLiteral("Acme")},
                {QUuid::createUuid(), QStringLiteral("Cy"), QStringLiteral("CTO"), QStringLiteral("Globex")}};
    Meeting old, recent;
    old.id = QUuid::createUuid();
    old.title = QStringLiteral("Old sync");
    old.startTime = f.now.addDays(-8);
    // A copy, so the two meetings differ in id, title and start alone. The one from 8 days ago is
    // left out and the one from 6 days ago is kept.
    recent = old;
    recent.id = QUuid::createUuid();
    recent.title = QStringLiteral("Recent sync");
    recent.startTime = f.now.addDays(-6);
    f.meetings = {old, recent};

    const auto items = f.indexer.buildSpotlightItems();
    // Two open tasks, three people and one recent meeting, in that order; the checks by index
    // below rely on it.
    ASSERT_EQ(items.size(), 6);
    // The first entry comes from the second task, because the completed one is skipped.
    EXPECT_EQ(items[0].uniqueIdentifier, QStringLiteral("task:") + ts::json::uuidText(f.tasks[1].id));
    EXPECT_EQ(items[0].contentDescription, QStringLiteral("Task"));
    EXPECT_TRUE(items[1].contentDescription.startsWith(QStringLiteral("Task · due ")));
    EXPECT_EQ(items[0].keywords, (QStringList{"task", "tessaly"}));
    EXPECT_EQ(items[2].contentDescription, QStringLiteral("Contact"));
    // A contact without details still has a second keyword, an empty text.
    EXPECT_EQ(items[2].keywords, (QStringList{"contact", ""}));
    EXPECT_EQ(items[3].contentDescription, QStringLiteral("Acme"));
    EXPECT_EQ(items[4].contentDescription, QStringLiteral("CTO · Globex"));
    EXPECT_EQ(items[5].title, QStringLiteral("Recent sync"));
    EXPECT_TRUE(items[5].contentDescription.startsWith(QStringLiteral("Meeting · ")));
    // Counted from the time of indexing, not from the start of the meeting, which lies six days
    // back.
    EXPECT_EQ(items[5].expirationDate, f.now.addDays(30));
    EXPECT_EQ(items[5].domainIdentifier, SpotlightIndexer::spotlightDomainIdentifier());

    f.tasks.clear();
    // The limit of 500 applies to the combined list: 450 tasks leave room for the people P0 to
    // P49, and the meeting, last in order, is cut off.
    for (int i = 0; i < 450; ++i) f.tasks << f.task(QStringLiteral("T%1").arg(i));
    f.people.clear();
    for (int i = 0; i < 100; ++i) f.people.append({QUuid::createUuid(), QStringLiteral("P%1").arg(i), {}, {}});
    const auto capped = f.indexer.buildSpotlightItems();
    ASSERT_EQ(capped.size(), 500);
    EXPECT_EQ(capped.last().title, QStringLiteral("P49"));
}

// With the work run elsewhere (a worker), the index holds the lists and the time of the refresh.
TEST(SpotlightIndexer, AnIndexWrittenLaterHoldsTheListsOfItsRefresh) {
    Fixture f;
    std::vector<std::function<void()>> queued;
    // Writes to the fixture's index but puts its work into the queue, so the test decides when the
    // file is written.
    SpotlightIndexer deferred{f.index,
                              f.preferences,
                              {[&] { return f.tasks; }, [&] { return f.meetings; }, [&] { return f.people; },
                               [] { return false; }, [&] { return f.now; }, [] { return false; },
                               [&](std::function<void()> work) { queued.push_back(std::move(work)); }}};
    f.tasks = {f.task(QStringLiteral("Call the plumber"))};
    deferred.refreshSpotlightIndex(false);
    // Must stop the test if the queue is empty, as front() on an empty vector is undefined.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_TRUE(f.index.items(f.now).isEmpty());
    const QDateTime refreshed = f.now;
    // Both the list and the clock change between the refresh and its run; the written index must
    // show neither change.
    f.tasks = {f.task(QStringLiteral("Book dentist"))};
    f.now = f.now.addDays(1);
    queued.front()();
    EXPECT_EQ(f.ids(), QStringList{QStringLiteral("task:Call the plumber")});
    // The expiry starts at the refresh, although the work ran with the clock a day further on.
    EXPECT_EQ(f.index.items(f.now).value(0).expirationDate, refreshed.addSecs(SpotlightIndexer::expirationSeconds));
}

TEST(SpotlightIndexer, ThrottledRebuildsSearchAndPrivacy) {
    Fixture f;
    f.tasks = {f.task(QStringLiteral("Call the plumber"))};
    f.indexer.refreshSpotlightIndex(false);
    ASSERT_EQ(f.index.search(QStringLiteral("plum"), f.now).size(), 1) << "found by the start of a word";
    // "lumber" lies inside "plumber", but a match has to begin where a word begins.
    EXPECT_TRUE(f.index.search(QStringLiteral("lumber"), f.now).isEmpty());
    // "call" comes from the title, "task" from the kind of entry, and letter case is ignored.
    EXPECT_EQ(f.index.search(QStringLiteral("CALL task"), f.now).size(), 1);
    EXPECT_EQ(QFileInfo(f.index.path()).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions())
        << "never readable by other users";

    f.tasks << f.task(QStringLiteral("Book dentist"));
    // Ten seconds are well inside the throttle, so the new task stays out of the index until the
    // forced refresh.
    f.now = f.now.addSecs(10);
    f.indexer.refreshSpotlightIndex(false);
    EXPECT_TRUE(f.index.search(QStringLiteral("dentist"), f.now).isEmpty()) << "within 600 seconds";
    f.indexer.refreshSpotlightIndex(true);
    EXPECT_EQ(f.index.search(QStringLiteral("dentist"), f.now).size(), 1) << "forced";
    f.tasks.removeFirst();
    // Exactly 600 seconds after the forced refresh is already late enough for a rebuild.
    f.now = f.now.addSecs(600);
    f.indexer.refreshSpotlightIndex(false);
    EXPECT_EQ(f.ids(), QStringList{QStringLiteral("task:Book dentist")}) << "the domain is replaced whole";
    EXPECT_TRUE(f.index.search(QStringLiteral("dentist"), f.now.addDays(31)).isEmpty()) << "expired after 30 days";

    // Another domain's items stay when this one is emptied.
    f.index.indexItems({{QStringLiteral("x"), QStringLiteral("other"), QStringLiteral("Other"), {}, {}, {}}});
    f.locked = true;
    // Neither forced nor late enough for a rebuild, yet the entries go: a locked state is acted on
    // in spite of the throttle.
    f.indexer.refreshSpotlightIndex(false);
    EXPECT_EQ(f.ids(), QStringList{QStringLiteral("x:Other")});
    // The removal also clears the time of the last refresh. If it stayed, the refresh after
    // unlocking, at the same clock time, would be throttled and the index would remain empty.
    EXPECT_FALSE(f.indexer.lastSpotlightIndexDate().has_value());

    f.locked = false;
    f.indexer.refreshSpotlightIndex(false);
    EXPECT_EQ(f.ids().size(), 2) << "after a removal the next refresh rebuilds at once";
    f.preferences.set(SpotlightIndexer::privacyKey, false);
    // Forcing gets past the throttle but not past the privacy setting: the entries are removed.
    f.indexer.refreshSpotlightIndex(true);
    EXPECT_EQ(f.ids(), QStringList{QStringLiteral("x:Other")});
    // A text is not a stored false, so indexing stays allowed.
    f.preferences.set(SpotlightIndexer::privacyKey, QStringLiteral("no"));
    EXPECT_TRUE(f.indexer.isSpotlightIndexingAllowed()) << "only a stored false turns it off";
}

// At start the first refresh comes before the lists are read: it writes nothing and
// starts no throttle, so the refresh after they arrive builds the index at once.
TEST(SpotlightIndexer, TheFirstIndexWaitsForTheListsToArrive) {
    Fixture f;
    f.tasks = {f.task(QStringLiteral("Call the plumber"))};
    f.loading = true;
    f.indexer.refreshSpotlightIndex(false);
    EXPECT_TRUE(f.ids().isEmpty());
    EXPECT_FALSE(f.indexer.lastSpotlightIndexDate().has_value());
    f.loading = false;
    // Five seconds would fall within the throttle if the refresh during loading had counted.
    f.now = f.now.addSecs(5);
    f.indexer.refreshSpotlightIndex(false);
    EXPECT_EQ(f.index.search(QStringLiteral("plum"), f.now).size(), 1);
}

}  // namespace spotlight_test

namespace spotlight_test {

// The index file is read and written only where the runner puts the work, in order.
TEST(SpotlightIndexer, FileWorkGoesThroughTheRunnerInOrder) {
    Fixture f;
    QList<std::function<void()>> queued;
    // Passed as a named object here, with locked and loading tied to the fixture and the last
    // callback appending to the queue.
    SpotlightIndexer::Sources sources{[&f] { return f.tasks; },
                                      [&f] { return f.meetings; },
                                      [&f] { return f.people; },
                                      [&f] { return f.locked; },
                                      [&f] { return f.now; },
                                      [&f] { return f.loading; },
                                      [&queued](std::function<void()> work) { queued << std::move(work); }};
    SpotlightIndexer deferred(f.index, f.preferences, sources);
    f.tasks = {f.task(QStringLiteral("Call the plumber"))};
    deferred.refreshSpotlightIndex(false);
    f.tasks = {f.task(QStringLiteral("Book dentist"))};  // later changes are not what was gathered
    ASSERT_EQ(queued.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(f.index.path())) << "nothing written on the calling thread";
    // A removal goes through the runner as well; if it ran at once, the refresh still waiting
    // would write the entries back afterwards.
    deferred.removeSpotlightIndex();
    ASSERT_EQ(queued.size(), 2);
    // Takes the oldest piece of work off the queue and runs it, as a worker that keeps the order
    // would.
    queued.takeFirst()();
    EXPECT_EQ(f.ids(), QStringList{QStringLiteral("task:Call the plumber")});
    queued.takeFirst()();
    EXPECT_TRUE(f.ids().isEmpty()) << "the removal runs after the refresh queued before it";
}

}  // namespace spotlight_test
