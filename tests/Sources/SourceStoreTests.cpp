// The source store: its stored record, loading and reloading, queries and small changes.
#include "Tessaly/Platform/StoredValue.h"
#include "Tessaly/Sources/SourceHub.h"
#include "tests/Sources/SourcesFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <atomic>

using namespace sources_test;

namespace {

using SourceStoreTest = StoreFixture;

// Goes through the real encoder and parses the result, so records are compared by content and the
// order or spacing of the JSON text plays no part.
QJsonObject storedObject(const SourceStorage& storage) {
    return QJsonDocument::fromJson(ts::json::encode(storage).value()).object();
}

}  // namespace

// Checks the record both ways: the keys it is written with, then a hub that loads it. The plain
// source and its item leave their optional fields unset, while the watched source and its job fill
// theirs.
TEST_F(SourceStoreTest, RecordRoundTripsAndLeavesAbsentOptionalsOut) {
    DataSource plain = source(SourceKind::feed, "Plain");
    DataSource watched = source(SourceKind::webPage, "Watched");
    watched.lastSynced = t0.addSecs(60);
    watched.lastError = "The source answered with an error (404).";
    watched.pageHash = QString(64, u'a');
    SourceItem job = item(watched, "gh-1", t0);
    job.link = QUrl("https://example.com/jobs/1");
    job.location = "Remote - US";
    job.job = JobListing{"gh-1",
                         "Engineer",
                         "Acme",
                         "Remote - US",
                         QUrl("https://example.com/jobs/1"),
                         "Greenhouse",
                         t0,
                         {},
                         {},
                         true,
                         "Build things",
                         0,
                         {}};
    // The three parts are the sources, the items and the page texts keyed by source id.
    const SourceStorage storage{{plain, watched}, {item(plain, "a"), job}, {{watched.id, "line one"}}};

    const QJsonObject json = storedObject(storage);
    const QJsonObject plainJson = json["sources"].toArray()[0].toObject();
    // keys() returns names in sorted order. The whole list is compared, so an unset lastSynced,
    // lastError or pageHash written as null would fail here.
    EXPECT_EQ(plainJson.keys(), (QStringList{"addedAt", "enabled", "id", "input", "kind", "name"}));
    EXPECT_EQ(plainJson["kind"].toString(), "feed");
    EXPECT_EQ(plainJson["id"].toString(), ts::json::uuidText(plain.id));
    const QJsonObject bareItem = json["items"].toArray()[0].toObject();
    EXPECT_EQ(bareItem.keys(), (QStringList{"allDay", "firstSeen", "id", "isRead", "sourceID", "summary", "title"}));
    // An item id is its source's UUID text, a bar and the item's own key, which keeps equal keys
    // from two sources apart.
    EXPECT_EQ(bareItem["id"].toString(), ts::json::uuidText(plain.id) + "|a");
    EXPECT_EQ(json["pageTexts"].toObject()[ts::json::uuidText(watched.id)].toString(), "line one");

    // The record has to be in place before the hub is made, since the hub reads it while being
    // constructed.
    store.setData(ts::json::encode(storage).value(), SourceHub::key);
    SourceHub hub(true, &store);
    EXPECT_EQ(hub.sources(), storage.sources);
    EXPECT_EQ(hub.items(), storage.items);
    EXPECT_EQ(hub.pageTexts(), storage.pageTexts);
    // The source is enabled already, so this leaves the content as it was and the stored record
    // must still equal the JSON taken at the start.
    hub.setEnabled(plain.id, true);  // saves
    EXPECT_EQ(storedObject(ts::json::decode<SourceStorage>(*stored(SourceHub::key)).value()), json);
}

TEST_F(SourceStoreTest, AnUnreadableRecordIsKeptAsideAndTheStoreStartsEmpty) {
    const DataSource feed = source(SourceKind::feed, "Feed");
    const QJsonObject good = storedObject(SourceStorage{{feed}, {item(feed, "a")}, {}});
    // Builds a copy of the good record with one change to its first source. Qt's JSON types are
    // values, so the edited source has to be put back into the array, and the array into the
    // record.
    const auto withSource = [&](const std::function<void(QJsonObject&)>& change) {
        QJsonObject record = good;
        QJsonArray sources = record["sources"].toArray();
        QJsonObject s = sources[0].toObject();
        change(s);
        sources[0] = s;
        record["sources"] = sources;
        return record;
    };
    struct Case {
        const char* what;
        QJsonObject record;
    };
    QJsonObject noPageTexts = good;
    noPageTexts.remove("pageTexts");
    QJsonObject badPageKey = good;
    badPageKey["pageTexts"] = QJsonObject{{"not-a-uuid", "text"}};
    // Each row differs from the readable record in one place, so a failure points at one rule. One
    // missing field or one bad page key makes the whole record unreadable, and kinds are matched
    // with case: "Feed" is not "feed".
    const Case cases[] = {
        {"no enabled", withSource([](QJsonObject& s) { s.remove("enabled"); })},
        {"unknown kind", withSource([](QJsonObject& s) { s["kind"] = "podcast"; })},
        {"kind in other case", withSource([](QJsonObject& s) { s["kind"] = "Feed"; })},
        {"no pageTexts", noPageTexts},
        {"page text key not a UUID", badPageKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the copy set aside by the previous row, which could otherwise stand in for one
        // this row failed to make.
        store.setData(std::nullopt, SourceHub::key + ".unreadable");
        const QByteArray bytes = QJsonDocument(c.record).toJson(QJsonDocument::Compact);
        store.setData(bytes, SourceHub::key);
        SourceHub hub(true, &store);
        EXPECT_TRUE(hub.sources().isEmpty());
        EXPECT_TRUE(hub.items().isEmpty());
        // The copy is compared byte for byte: what is kept aside is the stored text itself and not
        // a re-encoded version of it.
        EXPECT_EQ(stored(SourceHub::key + ".unreadable"), bytes);
        EXPECT_EQ(stored(SourceHub::key), bytes);  // not overwritten by loading
    }
}

TEST_F(SourceStoreTest, AReloadReplacesTheRecordButKeepsSyncing) {
    const DataSource first = source(SourceKind::feed, "First");
    const DataSource second = source(SourceKind::calendar, "Second");
    store.setData(ts::json::encode(SourceStorage{{first}, {}, {}}).value(), SourceHub::key);
    SourceHub hub(true, &store);
    // The syncing set is not part of the stored record, so a reload has nothing to replace it
    // with. It still holds the first source after that source has gone from the list.
    hub.setSyncing({first.id});

    store.setData(ts::json::encode(SourceStorage{{second}, {item(second, "e")}, {{second.id, "t"}}}).value(),
                  SourceHub::key);
    store.runReloaders();
    EXPECT_EQ(hub.sources(), QList<DataSource>{second});
    EXPECT_EQ(hub.items().size(), 1);
    EXPECT_EQ(hub.syncing(), QSet<QUuid>{first.id});

    // A reload that cannot read the record keeps what the store has.
    store.setData("{}", SourceHub::key);
    store.runReloaders();
    EXPECT_EQ(hub.sources(), QList<DataSource>{second});
}

// Guards against a lost update. If the early change were saved from the hub's still empty lists,
// it would overwrite the record that the background read is about to bring in.
TEST_F(SourceStoreTest, AChangeBeforeABackgroundReadArrivesIsMadeOnWhatItBrings) {
    const DataSource feed = source(SourceKind::feed, "Feed");
    SourceHub persisting(true, &store);  // nothing stored yet
    store.setData(ts::json::encode(SourceStorage{{feed}, {item(feed, "a")}, {}}).value(), SourceHub::key);
    persisting.loadInBackground();
    // The hub was made while nothing was stored, so the id is built from the source and key
    // instead of being taken from the hub's items.
    persisting.markRead(sourceItemID(feed.id, "a"));  // before the queued publish
    // Asserted, not merely expected, because the lines below index into the lists and would read
    // past the end of an empty one.
    ASSERT_TRUE(ts::test::waitUntil([&] { return !persisting.isLoading(); }));
    ASSERT_EQ(persisting.items().size(), 1);
    EXPECT_TRUE(persisting.items()[0].isRead);
    // Reads the stored record as well as the hub: the mark must be saved, and the source that came
    // with the read must still be there.
    const auto back = ts::json::decode<SourceStorage>(*stored(SourceHub::key)).value();
    ASSERT_EQ(back.items.size(), 1);
    EXPECT_TRUE(back.items[0].isRead);
    EXPECT_EQ(back.sources, QList<DataSource>{feed});
}

TEST_F(SourceStoreTest, RemovingASourceTakesItsItemsAndPageTextAlong) {
    const DataSource page = source(SourceKind::webPage, "Page");
    const DataSource feed = source(SourceKind::feed, "Feed");
    SourceHub hub(true, &store);
    hub.setSources({page, feed});
    hub.setItems({item(page, "p"), item(feed, "f")});
    hub.setPageTexts({{page.id, "text"}});
    hub.remove(page.id);

    // A second hub reads from the store, so this shows that the removal was saved and not only
    // made in the first hub's memory.
    SourceHub again(true, &store);
    EXPECT_EQ(again.sources(), QList<DataSource>{feed});
    EXPECT_EQ(titles(again.items()), QStringList{"f"});
    EXPECT_TRUE(again.pageTexts().isEmpty());

    // An unknown id still saves; a store in memory never touches the protected store.
    store.setData(std::nullopt, SourceHub::key);
    // The record was just cleared, so finding one afterwards proves that removing an unknown id
    // wrote it again.
    again.remove(QUuid::createUuid());
    EXPECT_TRUE(stored(SourceHub::key));
    store.setData(ts::json::encode(SourceStorage{{page}, {}, {}}).value(), SourceHub::key);
    const QByteArray before = *stored(SourceHub::key);
    // With false as its first argument the hub ignores the record that is in the store, and its
    // own changes leave those bytes as they were.
    SourceHub memory(false, &store);
    EXPECT_TRUE(memory.sources().isEmpty());
    memory.setSources({feed});
    memory.remove(feed.id);
    EXPECT_EQ(stored(SourceHub::key), before);
}

TEST_F(SourceStoreTest, LatestItemsAreNewestFirstFromEnabledSourcesOfTheKinds) {
    const DataSource feed = source(SourceKind::feed, "Feed");
    const DataSource news = source(SourceKind::news, "News");
    const DataSource paused = source(SourceKind::feed, "Paused", false);
    const DataSource calendar = source(SourceKind::calendar, "Calendar");
    SourceItem undated = item(feed, "undated, seen at 12:00");
    // An item without a date is ranked by when it was first seen: 10:00 plus two hours puts it at
    // 12:00, ahead of the news item from 11:00.
    undated.firstSeen = t0.addSecs(2 * 3600);
    SourceHub hub(false);
    hub.setSources({feed, news, paused, calendar});
    hub.setItems({item(feed, "tie 1", t0), item(paused, "paused", t0.addDays(1)),
                  item(news, "news 11:00", t0.addSecs(3600)), undated, item(calendar, "event", t0.addDays(2)),
                  item(news, "tie 2", t0), item(feed, "old", t0.addDays(-1))});

    // The paused item is dated a day later than t0 and would come first if its source were
    // enabled. The two ties share 10:00 and keep the order in which they were set.
    EXPECT_EQ(titles(hub.latestItems({SourceKind::feed, SourceKind::news}, 10)),
              (QStringList{"undated, seen at 12:00", "news 11:00", "tie 1", "tie 2", "old"}));
    EXPECT_EQ(titles(hub.latestItems({SourceKind::feed, SourceKind::news}, 2)),
              (QStringList{"undated, seen at 12:00", "news 11:00"}));
    EXPECT_TRUE(hub.latestItems({SourceKind::feed, SourceKind::news}, 0).isEmpty());
    EXPECT_EQ(titles(hub.latestItems({SourceKind::calendar}, 5)), QStringList{"event"});
    // Unlike latestItems(), the query for sources includes those that are disabled.
    EXPECT_EQ(hub.sources({SourceKind::feed}), (QList<DataSource>{feed, paused}));
    // The undated item, "tie 1" and "old" make three. The paused item belongs to another source,
    // although the kind is the same.
    EXPECT_EQ(hub.unreadCount(feed.id), 3);
}

TEST_F(SourceStoreTest, UpcomingEventsOverlapTheWindowSoonestFirst) {
    const DataSource calendar = source(SourceKind::calendar, "Calendar");
    const DataSource paused = source(SourceKind::calendar, "Paused", false);
    const DataSource feed = source(SourceKind::feed, "Feed");
    SourceHub hub(false);
    hub.setSources({calendar, paused, feed});
    // With a one-day window from t0, both edges count: an event starting exactly at the end is in,
    // and so is one ending exactly at the start. An event that began earlier and has no end is
    // treated as over. Items without a date, from a paused source or from a feed are left out.
    hub.setItems({
        item(calendar, "tomorrow", t0.addDays(1)),
        item(calendar, "multi-day", t0.addDays(-1), t0.addDays(1)),
        item(calendar, "started an hour ago, no end", t0.addSecs(-3600)),
        item(calendar, "no date"),
        item(calendar, "in two days", t0.addDays(2)),
        item(calendar, "at the window's end", t0.addDays(1).addSecs(0)),
        item(calendar, "ended at the start", t0.addSecs(-3600), t0),
        item(paused, "paused", t0.addSecs(60)),
        item(feed, "feed item", t0.addSecs(60)),
    });
    // Order follows the start, so the multi-day event that began yesterday leads. The two events
    // that start at the same moment keep their list order.
    EXPECT_EQ(titles(hub.upcomingEvents(1, t0)),
              (QStringList{"multi-day", "ended at the start", "tomorrow", "at the window's end"}));
    // Three days add only "in two days" to the four above.
    EXPECT_EQ(titles(hub.upcomingEvents(3, t0)).size(), 5);
}

TEST_F(SourceStoreTest, ChangesThatChangeNothingWriteNothing) {
    const DataSource feed = source(SourceKind::feed, "Feed");
    SourceItem read = item(feed, "read");
    read.isRead = true;
    SourceHub hub(true, &store);
    hub.setSources({feed});
    hub.setItems({read});
    // The spy is attached after the setup calls, so their signals are not counted.
    QSignalSpy changes(&hub, &SourceHub::changed);
    std::atomic<int> writes = 0;  // counted on the store's writer
    store.setBeforeFileWriteForTesting([&](const QString&) { ++writes; });

    // A name of white space only is ignored. The calls after it name an unknown id, or mark
    // something that is read already.
    hub.rename(feed.id, " \t ");
    hub.rename(QUuid::createUuid(), "Other");
    hub.markRead(read.id);
    hub.markRead("no such item");
    hub.markAllRead(feed.id);
    hub.setEnabled(QUuid::createUuid(), false);
    // Writes happen on another thread, so the counter means something only once the writer has
    // finished.
    store.waitForWrites();
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(changes.count(), 0);

    // The blank check looks past outer spaces, but the name itself is stored untrimmed.
    hub.rename(feed.id, "  Spaced  ");
    EXPECT_EQ(hub.sources()[0].name, "  Spaced  ");
    store.waitForWrites();
    EXPECT_EQ(writes, 1);
    // The hook holds a reference to the local counter, and the fixture's store outlives this
    // function, so the hook has to be cleared first.
    store.setBeforeFileWriteForTesting({});
}

// A preset's id is built from its kind and input alone, so a new name or description leaves it the
// same preset.
TEST(SourcePresetTest, IdentityIsKindAndInput) {
    const SourcePreset a{"Home", SourceKind::appLink, "shortcut:Home Routine", "Runs it"};
    const SourcePreset b{"Other name", SourceKind::appLink, "shortcut:Home Routine", ""};
    EXPECT_EQ(a.id(), "appLink|shortcut:Home Routine");
    EXPECT_EQ(a.id(), b.id());
    EXPECT_EQ(sourceKindTitle(SourceKind::jobBoard), "Company job board");
}
